/*
 * Resolves script tags to entities through the id registry at each call and keeps nothing between
 * calls. A player's tag leads two ways: to the avatar's figure entity, for its level and running
 * job, or to the player's role-playing record, for skills, equipment, spells and skill points. The
 * helpers in the unnamed namespace turn a failed lookup into null, and the questions turn that
 * null into false or 0, so a wrong tag ends in an ordinary answer.
 */
#include "script/ScriptTutorialGameData.h"

#include <cmath>

#include "base/GeoVector3.h"
#include "gd/aspect/GdAspect.h"
#include "gd/aspect/GdAspectFollower.h"
#include "gd/aspect/GdAspectRallyPoint.h"
#include "gd/core/GdServices.h"
#include "gd/entity/GdBuilding.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdPlayerBase.h"
#include "gd/job/GdJobChain.h"
#include "gd/job/GdJobManager.h"
#include "rpg/RPGData.h"
#include "script/ScriptWorld.h"

namespace {

constexpr uint16_t kEquipmentSlots = 9;
constexpr uint16_t kSpellMemorySlots = 8;
// Figure numbers of the questions: 0 the avatar, 1 to 7 the heroes.
constexpr uint8_t kLastFigure = 7;

// Without a registry the result is null, so a non-null entity also tells the callers below that
// GetGdIdAdministration() may be dereferenced.
CGdEntity* Tagged(const std::string& tag) {
  const CGdIdAdministration* registry = GetGdIdAdministration();
  return registry ? registry->GetEntityByScriptTag(tag) : nullptr;
}

CGdPlayerBase* TaggedPlayer(const std::string& tag) { return dynamic_cast<CGdPlayerBase*>(Tagged(tag)); }

const CGdFigure* AvatarFigure(const std::string& playerTag) {
  const CGdPlayerBase* player = TaggedPlayer(playerTag);
  // A figure id of 0 means that the player has no avatar.
  if (!player || player->GetAvatarFigure() == 0) return nullptr;
  return dynamic_cast<const CGdFigure*>(GetGdIdAdministration()->GetEntity(player->GetAvatarFigure()));
}

// Passing true lets the tag of a computer clan through as well as a player's. ScriptGetPlayerData
// takes the null of a failed lookup.
const CRPGData* PlayerData(const std::string& playerTag) { return ScriptGetPlayerData(Tagged(playerTag), true); }

// The avatar (0) or the hero at position figure - 1; null for a missing hero
// or a number past the heroes.
const CRPGFigureBase* PartyFigure(const std::string& playerTag, uint8_t figure) {
  // The number is tested before the tag, so figure 8 ends in null without a lookup.
  const CRPGData* data = figure <= kLastFigure ? PlayerData(playerTag) : nullptr;
  if (!data) return nullptr;
  if (figure == 0) return &data->GetAvatar();
  // Figure is at least 1 here, so the subtraction cannot go below 0: figure 1 is position 0,
  // figure 7 is position 6.
  return data->FindHero(static_cast<uint16_t>(figure - 1));
}

}  // namespace

bool CScriptTutorialGameData::AvatarHasMinLevel(const std::string& playerTag, uint16_t level) {
  const CGdFigure* avatar = AvatarFigure(playerTag);
  // The level is read from the figure entity, so an avatar without one answers false even when
  // level 0 is asked.
  return avatar && avatar->GetLevel() >= level;
}

bool CScriptTutorialGameData::AvatarHasSkill(const std::string& playerTag, uint32_t skill) {
  const CRPGData* data = PlayerData(playerTag);
  // Skills come from the record, so this answer does not depend on AvatarFigure finding an entity.
  return data && data->GetAvatar().GetSkills().HasSkill(skill);
}

bool CScriptTutorialGameData::AvatarHasItemEquipped(const std::string& playerTag, uint32_t item) {
  const CRPGData* data = PlayerData(playerTag);
  if (!data) return false;
  for (const auto& [slot, held] : data->GetAvatar().GetEquipment().GetSlots(0, kEquipmentSlots)) {
    // Emptiness is tested first, so an empty slot cannot match, whatever ItemID it holds.
    if (!RPGIsEmptyItem(held) && held.ItemID == item) return true;
  }
  return false;
}

bool CScriptTutorialGameData::AvatarIsCastingSpell(const std::string& playerTag) {
  const CGdFigure* avatar = AvatarFigure(playerTag);
  // A figure may have no current job chain, which counts as not casting.
  const CGdJobChain* chain = avatar ? avatar->GetJobManager().GetCurrentJobChain() : nullptr;
  return chain && chain->GetType() == kGdJobChainCastSpell;
}

bool CScriptTutorialGameData::IsFigureFollowing(const std::string& followerTag, const std::string& targetTag) {
  const CGdEntity* follower = Tagged(followerTag);
  const CGdEntity* target = Tagged(targetTag);
  if (!follower || !target) return false;
  const auto* aspect = dynamic_cast<const CGdAspectFollower*>(follower->GetAspect(kGdAspectTypeFollower));
  // The master is compared by entity id. A follower without the follow aspect answers false.
  return aspect && aspect->GetMaster() == target->GetId();
}

bool CScriptTutorialGameData::IsRallyPointInRange(const std::string& playerTag, uint16_t buildingType,
                                                  const CGeoVector3& position, float range) {
  const CGdPlayerBase* player = TaggedPlayer(playerTag);
  // The registry is dereferenced only once a player was found, which proves that it exists.
  const CGdIdAdministration::EntityMap* buildings =
      player ? GetGdIdAdministration()->FindCategory(kGdCategoryBuilding) : nullptr;
  if (!buildings) return false;
  for (const auto& [id, entity] : *buildings) {
    const auto* building = dynamic_cast<const CGdBuilding*>(entity);
    if (!building || building->GetOwner() != player->GetId() || building->GetTypeId() != buildingType) continue;
    const auto* rally = dynamic_cast<const CGdAspectRallyPoint*>(building->GetAspect(kGdAspectTypeRallyPoint));
    // A matching building without a rally point does not settle the question; a later one may
    // still have its point in range.
    if (!rally) continue;
    // The rally point lies on the ground: its height is not compared, the
    // asked point's is, in full.
    const CGeoVector3& r = rally->GetRallyPoint();
    // For a rally point at the origin, the position (3, 0, 4) is 5 away and in range 5, while (3,
    // 12, 4) is 13 away.
    const float dx = position.x - r.x;
    const float dz = position.z - r.z;
    if (std::sqrt(dx * dx + position.y * position.y + dz * dz) <= range) return true;
  }
  return false;
}

bool CScriptTutorialGameData::IsSpellMemorized(const std::string& playerTag, uint8_t figure, uint32_t spell) {
  const CRPGFigureBase* member = PartyFigure(playerTag, figure);
  if (!member) return false;
  for (const auto& [slot, held] : member->GetSpellMemory().GetSlots(0, kSpellMemorySlots)) {
    if (held == spell) return true;
  }
  return false;
}

uint32_t CScriptTutorialGameData::GetSkillPointsLeft(const std::string& playerTag, uint8_t figure) {
  const CRPGFigureBase* member = PartyFigure(playerTag, figure);
  // A result of 0 can mean that no points are left or that the player or hero was not found.
  return member ? member->GetSkillPointsLeft() : 0;
}
