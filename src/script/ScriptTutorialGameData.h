#pragma once
// The tutorial's questions about the game itself (an avatar's level, skills,
// equipment, spells and skill points, who follows whom, where a rally point
// lies), answered from the running game's entities and role-playing records.
// They are asked inside a step and read only simulation state, so every
// peer, a replay and a headless run get the same answer whether or not an
// interface is attached. A tag that names nothing, a player without avatar or
// a missing hero answers 0.

#include <cstdint>
#include <string>

class CGeoVector3;

class CScriptTutorialGameData {
 public:
  // The avatar figure of the tagged player has at least the level.
  static bool AvatarHasMinLevel(const std::string& playerTag, uint16_t level);
  static bool AvatarHasSkill(const std::string& playerTag, uint32_t skill);
  // Equipment slots 0 to 8 of the avatar.
  static bool AvatarHasItemEquipped(const std::string& playerTag, uint32_t item);
  // The avatar figure's running job chain casts a spell; which spell does not
  // matter.
  static bool AvatarIsCastingSpell(const std::string& playerTag);
  // The follower's follow aspect has the target as its master.
  static bool IsFigureFollowing(const std::string& followerTag, const std::string& targetTag);
  // A building of the type owned by the player, with a rally point within
  // the range of the position; the rally point's height counts as 0.
  static bool IsRallyPointInRange(const std::string& playerTag, uint16_t buildingType, const CGeoVector3& position,
                                  float range);
  // Figure 0 is the avatar, 1 to 7 the heroes at positions 0 to 6; spell
  // memory slots 0 to 7.
  static bool IsSpellMemorized(const std::string& playerTag, uint8_t figure, uint32_t spell);
  // The unspent skill points of the figure (numbered as above).
  static uint32_t GetSkillPointsLeft(const std::string& playerTag, uint8_t figure);
};
