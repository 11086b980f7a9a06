// The base values of CResMain from the XML files of each data folder: job
// durations and walk speeds ("GdBaseValues.xml"), ability parameters and the
// ability-to-skill binding ("AbilityParameters.xml"), and the projectile start
// positions of heroes and avatars ("projectileStartPositions.xml").
// Missing files, elements and attributes are skipped without report.

#include <cstring>

#include "base/FsFileSystem.h"
#include "base/StringConversion.h"
#include "base/XmlFile.h"
#include "base/XmlHandle.h"
#include "res/ResMain.h"

namespace {

// Processes the element the handle stands on and each following sibling,
// skipping comments.
template <class Fn>
void VisitSiblings(CXmlHandle handle, Fn&& fn) {
  // The body runs before the first ToNext, so the handle must already stand on a node;
  // VisitElements makes sure of that by returning when either search fails. The handle is a copy,
  // so walking it does not move the caller's. A return inside fn ends one element only, and the
  // walk goes on with the next sibling.
  do {
    if (!handle.IsComment()) fn(static_cast<const CXmlHandle&>(handle));
  } while (handle.ToNext());
}

// Searches from `from` for `container`, then from there for `element`, and
// visits the siblings of the element found.
template <class Fn>
void VisitElements(const CXmlHandle& from, const char* container, const char* element, Fn&& fn) {
  // ToChild moves the handle it is called on, so the search runs on a copy and `from` stays where
  // it was. LoadAbilityParameters depends on this when it starts one section after another from
  // the same handle. Only the first element is found by name; later siblings reach fn whatever
  // they are called, and drop out there if their attributes are missing.
  CXmlHandle handle(from);
  if (!handle.GetNode() || !handle.ToChild(container) || !handle.ToChild(element)) return;
  VisitSiblings(handle, fn);
}

// Reads a signed number and keeps its bits, so "-1" arrives as 4294967295. `out` is written only
// on success, which lets callers preset a default.
bool Int(const CXmlHandle& h, const char* name, uint32_t& out) {
  int32_t v = 0;
  if (!h.GetAttribute(name, v)) return false;
  out = static_cast<uint32_t>(v);
  return true;
}

bool Float(const CXmlHandle& h, const char* name, float& out) { return h.GetAttribute(name, out); }

bool Text(const CXmlHandle& h, const char* name, std::string& out) { return h.GetAttribute(name, out); }

// The name is lowered before the comparison, so "VeryFast" gives kWalkTypeVeryFast. An unknown
// name answers false and leaves `type` untouched.
bool WalkTypeOfName(const std::string& name, uint32_t& type) {
  static const struct {
    const char* name;
    uint32_t type;
  } kNames[] = {{"slow", kWalkTypeSlow},
                {"normal", kWalkTypeNormal},
                {"fast", kWalkTypeFast},
                {"veryfast", kWalkTypeVeryFast},
                {"titan", kWalkTypeTitan}};
  const std::string lower = StringToLower(name);
  for (const auto& n : kNames) {
    if (lower == n.name) {
      type = n.type;
      return true;
    }
  }
  return false;
}

// The result is the position in the list, for example 1 for "ICE" in kResistanceTypes. The
// comparison is exact, so ignoring letter case is up to the caller. The index is stored in 8 bits,
// which limits a list to 256 names.
template <size_t N>
bool IndexOf(const char* const (&names)[N], const std::string& text, uint8_t& index) {
  for (size_t i = 0; i < N; ++i) {
    if (text == names[i]) {
      index = static_cast<uint8_t>(i);
      return true;
    }
  }
  return false;
}

// The position of a name is what ends up in the record: "BUILDING" is 0, "RIDING" is 1, "DEMONIC"
// is 19. Inserting or reordering names renumbers the types that readers of the records see.
const char* const kDamagegainTypes[] = {"BUILDING", "RIDING",  "FLYING",    "UNDEAD", "DEMON",   "BEAST",   "ANIMAL",
                                        "ELEMENTAL", "HUMAN",  "ELF",       "DWARF",  "ORC",     "TROLL",   "BARBARIAN",
                                        "DARKELF",  "SHADOW",  "GARGOYLE",  "MALAR",  "BLADE",   "DEMONIC"};
const char* const kEffectbonusTypes[] = {"HEALTH", "FIRE",   "ICE",    "MENTAL",      "BLACK", "MELEE",
                                         "RANGED", "BLOOD",  "RECAST", "ARMORPIERCE", "ALL"};
// The index has a meaning only together with the parameter kind: "FIRE" is 0 here but 1 in
// kEffectbonusTypes.
const char* const kResistanceTypes[] = {"FIRE", "ICE", "MENTAL", "BLACK", "MELEE", "PROJECTILE", "BLOOD"};

using ParameterReader = bool (*)(const CXmlHandle&, uint32_t& abilityId, SResAbilityParameter& out);

// value × 0.01 in single precision, optionally plus 1.
float Percent(float value) { return value * 0.01f; }
// Turns a change in percent into a multiplier: 25 becomes 1.25 and -20 becomes 0.8, where Percent
// gives 0.25 and -0.2.
float Factor(float value) { return 1.0f + value * 0.01f; }

// `plusOne` chooses between a multiplier and a plain fraction. On failure `id` may already be set
// while `p` is not, so the caller has to test the result before using either.
bool ReadPercentA(const CXmlHandle& h, uint32_t& id, SResAbilityParameter& p, bool plusOne) {
  float value = 0.0f;
  if (!Int(h, "abilityid", id) || !Float(h, "value", value)) return false;
  p = SResAbilityParameter::FromFloats(0, plusOne ? Factor(value) : Percent(value));
  return true;
}

// The spell id goes into the third member, the same place the aura reader uses, and the first two
// stay 0.
bool ReadSpellB(const CXmlHandle& h, uint32_t& id, SResAbilityParameter& p) {
  uint32_t spell = 0;
  if (!Int(h, "abilityid", id) || !Int(h, "spellid", spell)) return false;
  p = {0, 0, spell};
  return true;
}

// Only the low 16 bits of the count are kept, so 65537 would be stored as 1.
bool ReadTargetsA(const CXmlHandle& h, uint32_t& id, SResAbilityParameter& p) {
  uint32_t targets = 0;
  if (!Int(h, "abilityid", id) || !Int(h, "targets", targets)) return false;
  p = {0, targets & 0xFFFF, 0};
  return true;
}

// value × 0.01 with a type index named by `attribute` in upper case.
template <size_t N>
bool ReadTypedPercent(const CXmlHandle& h, uint32_t& id, SResAbilityParameter& p, const char* attribute,
                      const char* const (&types)[N]) {
  // A value of 15 with the type "Ice" in the resistance list gives index 1 and 0.15. An element
  // with an unknown type name is dropped, not stored under a default index.
  float value = 0.0f;
  std::string type;
  uint8_t index = 0;
  if (!Int(h, "abilityid", id) || !Float(h, "value", value) || !Text(h, attribute, type)) return false;
  if (!IndexOf(types, StringToUpper(type), index)) return false;
  p = SResAbilityParameter::FromFloats(index, Percent(value));
  return true;
}

// One row ties a place in the XML file to the table it fills and to the function that turns an
// element into a record.
struct SParameterSection {
  const char* section;
  const char* element;
  EResAbilityParameterKind kind;
  ParameterReader read;
};

// The kind in each row selects the table, so the order of the rows does not matter. Element names
// may repeat, as "Parameter" does, because the section is searched first. The lambdas must stay
// without captures, or they no longer convert to the plain function pointer ParameterReader.
const SParameterSection kParameterSections[] = {
    {"AbilityLifestealer", "LifestealerParameter", kParamLifestealer,
     [](const CXmlHandle& h, uint32_t& id, SResAbilityParameter& p) { return ReadPercentA(h, id, p, false); }},
    {"AbilityRegeneration", "RegenerationParameter", kParamRegeneration,
     [](const CXmlHandle& h, uint32_t& id, SResAbilityParameter& p) {
       float mana = 0.0f, health = 0.0f;
       if (!Int(h, "abilityid", id) || !Float(h, "ManaValue", mana) || !Float(h, "HealthValue", health)) return false;
       // Mana comes first and health second, both as fractions: 5 and 10 are passed on as 0.05 and
       // 0.1.
       p = SResAbilityParameter::FromFloats(0, Percent(mana), Percent(health));
       return true;
     }},
    {"AbilityDamagegain", "DamagegainParameter", kParamDamagegain,
     [](const CXmlHandle& h, uint32_t& id, SResAbilityParameter& p) {
       float value = 0.0f;
       std::string type;
       uint8_t index = 0;
       if (!Int(h, "abilityid", id) || !Float(h, "value", value) || !Text(h, "DamagegainType", type)) return false;
       // Matched with its letter case, unlike the other type names.
       if (!IndexOf(kDamagegainTypes, type, index)) return false;
       // Stored as a multiplier, unlike the bonus and resistance types: a value of 20 gives 1.2,
       // not 0.2.
       p = SResAbilityParameter::FromFloats(index, Factor(value));
       return true;
     }},
    {"AbilityHitback", "HitbackParameter", kParamHitback, ReadSpellB},
    {"AbilityOnFigureDie", "Parameter", kParamOnFigureDie, ReadSpellB},
    {"AbilityOnBuildingCrush", "Parameter", kParamOnBuildingCrush, ReadSpellB},
    {"AbilitySalvoSpell", "SalvoSpellParameter", kParamSalvoSpell, ReadTargetsA},
    {"AbilityAuraSpell", "AuraSpellParameter", kParamAuraSpell,
     [](const CXmlHandle& h, uint32_t& id, SResAbilityParameter& p) {
       uint32_t recast = 0, range = 0, spell = 0;
       if (!Int(h, "abilityid", id) || !Int(h, "recasttime", recast) || !Int(h, "range", range) ||
           !Int(h, "spellid", spell)) {
         return false;
       }
       // Recast time and range share the middle member, in that order, which leaves the third for
       // the spell id.
       p = {0, SResAbilityParameter::Halves(recast, range), spell};
       return true;
     }},
    {"AbilityPermaSpell", "PermaSpellParameter", kParamPermaSpell, ReadSpellB},
    {"AbilityKillResult", "KillresultParameter", kParamKillResult,
     [](const CXmlHandle& h, uint32_t& id, SResAbilityParameter& p) {
       float mana = 0.0f, health = 0.0f;
       std::string type;
       if (!Int(h, "abilityid", id) || !Float(h, "ManaValue", mana) || !Float(h, "HealthValue", health) ||
           !Text(h, "type", type)) {
         return false;
       }
       // Any other text, including "current" in lower case, becomes 2, so an unknown type keeps
       // its record here instead of dropping it.
       const uint8_t kind = type == "CURRENT" ? 0 : (type == "PERMANENT" ? 1 : 2);
       // These amounts are passed on as written, without the scaling by 0.01 that regeneration
       // applies: 10 stays 10.
       p = SResAbilityParameter::FromFloats(kind, mana, health);
       return true;
     }},
    {"AbilityHateModifier", "HateModfierParameter", kParamHateModifier,
     [](const CXmlHandle& h, uint32_t& id, SResAbilityParameter& p) { return ReadPercentA(h, id, p, true); }},
    {"AbilityDeathSummoning", "DeathSummoningParameter", kParamDeathSummoning,
     [](const CXmlHandle& h, uint32_t& id, SResAbilityParameter& p) {
       uint32_t unit = 0, count = 0;
       if (!Int(h, "abilityid", id) || !Int(h, "npc_unit_id", unit) || !Int(h, "count", count)) return false;
       // The unit id is the first argument and the count the second; code that unpacks the member
       // has to keep this order.
       p = {0, SResAbilityParameter::Halves(unit, count), 0};
       return true;
     }},
    {"AbilitySalvoProjectiles", "SalvoProjectilesParameter", kParamSalvoProjectiles, ReadTargetsA},
    {"AbilityEffectbonus", "Effectbonus", kParamEffectbonus,
     [](const CXmlHandle& h, uint32_t& id, SResAbilityParameter& p) {
       return ReadTypedPercent(h, id, p, "BonusType", kEffectbonusTypes);
     }},
    {"AbilityResistance", "ResistanceParameter", kParamResistance,
     [](const CXmlHandle& h, uint32_t& id, SResAbilityParameter& p) {
       return ReadTypedPercent(h, id, p, "ResistanceType", kResistanceTypes);
     }},
};

}  // namespace

// Entries are assigned by key and the tables are never cleared, so a further call replaces the ids
// its file names and keeps the others. Both sections are searched from the same top handle, so
// neither depends on the other being present.
void CResMain::LoadBaseValues(const std::string& path) {
  CXmlFile xml(path);
  const CXmlHandle top(xml);
  VisitElements(top, "JobData", "Job", [&](const CXmlHandle& h) {
    uint32_t id = 0, duration = 0;
    if (Int(h, "id", id) && Int(h, "duration", duration)) m_jobDurations[id] = duration;
  });
  VisitElements(top, "WalkSpeeds", "WalkType", [&](const CXmlHandle& h) {
    std::string name;
    SResWalkSpeed speed;
    uint32_t type = 0;
    if (!Text(h, "name", name) || !Float(h, "speedwalk", speed.Walk) || !Float(h, "speedrun", speed.Run)) return;
    // The result is ignored on purpose, since acceleration is optional. `speed` is created anew
    // for each element, so no value carries over from the one before.
    Float(h, "acceleration", speed.Acceleration);  // 0 when the file gives none
    if (WalkTypeOfName(name, type)) m_walkSpeeds[type] = speed;
  });
}

void CResMain::LoadAbilityParameters(const std::string& folderPath) {
  const std::string path = folderPath + "AbilityParameters.xml";
  // A data folder may come without this file; the tables then keep what earlier folders put there.
  if (!CFsFileSystem::Instance()->FileExists(path)) return;
  CXmlFile xml(path);
  if (!xml.IsLoaded()) return;
  CXmlHandle parameters(xml);
  if (!parameters.GetNode() || !parameters.ToChild("parameters")) return;
  for (const SParameterSection& s : kParameterSections) {
    // Each search starts again at the "parameters" element, so a missing section does not affect
    // the rows after it.
    VisitElements(parameters, s.section, s.element, [&](const CXmlHandle& h) {
      uint32_t id = 0;
      SResAbilityParameter p;
      // The record is stored only after a complete read, and it replaces an earlier one of the
      // same ability whole, so members of two elements never mix.
      if (s.read(h, id, p)) m_abilityParameters[s.kind][id] = p;
    });
  }
  VisitElements(parameters, "BindAbilityToSkill", "BindAbilityToSkillParameter", [&](const CXmlHandle& h) {
    uint32_t id = 0, skill = 0;
    // An ability has one skill at most, and the last binding read wins. A skill id of 0 looks the
    // same as no binding to AbilityBoundSkillGet.
    if (Int(h, "abilityid", id) && Int(h, "skillid", skill)) m_abilitySkills[id] = skill;
  });
}

// Unlike the other loaders here, this one never overwrites: a key already filled by an earlier
// call keeps its position, so the folder loaded first decides.
void CResMain::LoadProjectileStartPositions(const std::string& path) {
  CXmlFile xml(path);
  if (!xml.IsLoaded()) return;
  CXmlHandle handle(xml);
  if (!handle.GetNode()) return;
  handle.ToChild("projectileStartPositionsTable");  // stays on the top element without one
  if (!handle.ToFirstChild()) return;
  // A coordinate an element leaves out keeps the previous element's value.
  CGeoVector3 position;
  // In a do-while loop `continue` jumps to the condition, so skipped elements still advance the
  // handle. With `position` living outside the loop, an element (1, 2, 3) followed by one that
  // gives only x = 5 yields (5, 2, 3). Coordinates are read before the key is checked, so even an
  // element without a full key passes its values on.
  do {
    if (handle.GetName() != "position") continue;
    Float(handle, "x", position.x);
    Float(handle, "y", position.y);
    Float(handle, "z", position.z);
    uint32_t race = 0, female = 0, type = 0;
    // Without its full key the element has no place in the table.
    if (!Int(handle, "race", race) || !Int(handle, "isFemale", female) || !Int(handle, "type", type)) continue;
    // Race and type are cut to 8 bits to match the getter's parameters. isFemale is kept as the
    // number in the file and compared exactly, so a lookup has to pass that same number.
    const SResProjectileStartKey key{static_cast<uint8_t>(race), static_cast<uint8_t>(type),
                                     static_cast<int32_t>(female)};
    m_projectileStartPositions.emplace(key, position);  // the first position of a key stays
  } while (handle.ToNext());
}

// --- lookups -----------------------------------------------------------------------

uint32_t CResMain::JobDurationGet(uint16_t jobKind) const {
  // A stored duration of 0 and a missing job kind give the same answer.
  const auto it = m_jobDurations.find(jobKind);
  return it == m_jobDurations.end() ? 0 : it->second;
}

void CResMain::WalkSpeedGet(uint32_t walkType, SResWalkSpeed& speed) const {
  const auto it = m_walkSpeeds.find(walkType);
  if (it != m_walkSpeeds.end()) {
    // A hit overwrites all three members, acceleration included, even when the file gave none and
    // it is 0.
    speed = it->second;
    return;
  }
  speed.Walk = 2.0f;
  speed.Run = 2.0f;
}

CGeoVector3 CResMain::ProjectileStartPositionGet(uint8_t race, int32_t female, uint8_t projectileType) const {
  // The key lists the projectile type before the sex, the reverse of this function's parameters.
  const auto it = m_projectileStartPositions.find({race, projectileType, female});
  return it == m_projectileStartPositions.end() ? CGeoVector3() : it->second;
}

uint32_t CResMain::AbilityBoundSkillGet(uint32_t abilityId) const {
  const auto it = m_abilitySkills.find(abilityId);
  return it == m_abilitySkills.end() ? 0 : it->second;
}

bool CResMain::AbilityParameterExists(EResAbilityParameterKind kind, uint32_t abilityId) const {
  // The range test has to come first, because kParamKindCount is also the size of the array
  // indexed after it.
  return kind < kParamKindCount && m_abilityParameters[kind].count(abilityId) != 0;
}

bool CResMain::AbilityParameterGet(EResAbilityParameterKind kind, uint32_t abilityId,
                                   SResAbilityParameter& out) const {
  if (kind >= kParamKindCount) return false;
  // Uses find because operator[] of a map would insert an empty record for a missing ability,
  // which a const method cannot do.
  const auto it = m_abilityParameters[kind].find(abilityId);
  if (it == m_abilityParameters[kind].end()) return false;
  out = it->second;
  return true;
}
