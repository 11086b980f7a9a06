/*
 * Reads the combat tuning values from XML and maps their names to constants and modes.
 * GdReadCombatValues walks the root's children in step with the key table, then takes the avatar
 * mode from the node it ends on. It leaves the loaded flag untouched, so the caller keeps track of
 * that.
 */
#include "gd/aspect/GdCombatValues.h"

#include "base/FsException.h"
#include "base/XmlFile.h"
#include "base/XmlHandle.h"

namespace {
struct SKey {
  const char* key;
  const char* constant;
};
// The row number is the index into SGdCombatValues::values, so rows must stay in the order of
// EGdCombatValue; it also decides which node of the file a key is read from.
constexpr SKey kKeys[kGdCombatValueCount] = {
    {"StickinessTarget", "kGdCombatValueStickinessTarget"},
    {"BasepointDistancePlayer", "kGdCombatValueBasepointDistancePlayer"},
    {"BasepointDistanceCreep", "kGdCombatValueBasepointDistanceCreep"},
    {"MaxPathlengthPlayer", "kGdCombatValueMaxPathlengthPlayer"},
    {"MaxPathlengthAi", "kGdCombatValueMaxPathlengthAi"},
    {"MaxPathlengthCreep", "kGdCombatValueMaxPathlengthCreep"},
    {"MaxDistanceThirdPersonAvatar", "kGdCombatValueMaxDistanceThirdPersonAvatar"},
    {"Hearrange", "kGdCombatValueHearrange"},
    {"VisrangeUnit", "kGdCombatValueVisrangeUnit"},
    {"VisrangeTower", "kGdCombatValueVisrangeTower"},
    {"VisrangeCatapult", "kGdCombatValueVisrangeCatapult"},
    {"RankFactorMelee", "kGdCombatValueRankFactorMelee"},
    {"RankFactorRanged", "kGdCombatValueRankFactorRanged"},
    {"RankFactorStaff", "kGdCombatValueRankFactorStaff"},
    {"RankFactorPositiveSpell", "kGdCombatValueRankFactorPositiveSpell"},
    {"RankFactorNegativeSpell", "kGdCombatValueRankFactorNegativeSpell"},
    {"RankFactorAgainstBuildingNotCatapult", "kGdCombatValueRankFactorAgainstBuildingNotCatapult"},
    {"RankFactorCatapultAgainstUnit", "kGdCombatValueRankFactorCatapultAgainstUnit"},
};
}  // namespace


const char* GdCombatValueConstant(uint32_t value) {
  return value < kGdCombatValueCount ? kKeys[value].constant : "";
}

// The comparison is exact, so a name in other letter case also ends as kGdAvatarNoMoveIntoFight.
uint32_t GdAvatarThirdPersonMode(const std::string& text) {
  if (text == "SameAsIso") return kGdAvatarSameAsIso;
  if (text == "RestrictedAttackRadius") return kGdAvatarRestrictedAttackRadius;
  if (text == "RestrictedWalkRadius") return kGdAvatarRestrictedWalkRadius;
  return kGdAvatarNoMoveIntoFight;
}

bool GdReadCombatValues(const std::string& path, SGdCombatValues& values) {
  try {
    CXmlFile file(path);
    if (!file.IsLoaded()) return false;
    CXmlHandle node(file);
    if (!node.GetNode() || !node.ToFirstChild()) return false;
    for (uint32_t i = 0; i < kGdCombatValueCount; ++i) {
      float value = 0.0f;
      if (!node.GetAttribute(kKeys[i].key, value)) value = 0.0f;
      // Stored at once, by position: the node's own name is never checked, so swapping two nodes
      // in the file makes both keys miss and read 0.0.
      values.values[i] = value;
      // Past the last node the remaining keys come from it.
      node.ToNext();
    }
    std::string mode;
    node.GetAttribute("AvatarThirdPerson", mode);
    values.avatarThirdPerson = GdAvatarThirdPersonMode(mode);
    return true;
  } catch (const CFsException&) {
    return false;
  }
}
