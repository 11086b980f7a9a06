#pragma once
// The tuning values of the combat aspects of one game: ranges, path limits
// and rank factors, with built-in defaults, read once per game from the
// tuning file by the first combat aspect made. The values, the flag that the
// file was read and the number of live combat aspects belong to the game
// (its SGdGameValues), so that two games in one process stay apart.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

enum EGdCombatValue : uint32_t {
  kGdCombatStickinessTarget,
  kGdCombatBasepointDistancePlayer,
  kGdCombatBasepointDistanceCreep,
  kGdCombatMaxPathlengthPlayer,
  kGdCombatMaxPathlengthAi,
  kGdCombatMaxPathlengthCreep,
  kGdCombatMaxDistanceThirdPersonAvatar,
  kGdCombatHearrange,
  kGdCombatVisrangeUnit,
  kGdCombatVisrangeTower,
  kGdCombatVisrangeCatapult,
  kGdCombatRankFactorMelee,
  kGdCombatRankFactorRanged,
  kGdCombatRankFactorStaff,
  kGdCombatRankFactorPositiveSpell,
  kGdCombatRankFactorNegativeSpell,
  kGdCombatRankFactorAgainstBuildingNotCatapult,
  kGdCombatRankFactorCatapultAgainstUnit,
  kGdCombatValueCount
};

// Modes of the third-person avatar's fighting.
enum EGdAvatarThirdPerson : uint32_t {
  kGdAvatarNoMoveIntoFight = 0,
  kGdAvatarSameAsIso = 1,
  kGdAvatarRestrictedAttackRadius = 2,
  kGdAvatarRestrictedWalkRadius = 3,
};

struct SGdCombatValues {
  // In the order of the file's nodes (and of the checksum and dump).
  std::array<float, kGdCombatValueCount> values{0.1f, 35.0f, 60.0f, 35.0f, 80.0f, 80.0f, 4.0f, 5.0f, 20.0f,
                                                25.0f, 35.0f, 0.25f, 0.5f, 1.0f, 1.0f, 0.25f, 0.5f, 0.5f};
  uint32_t avatarThirdPerson = kGdAvatarNoMoveIntoFight;
  // The file has been read (or tried): it is not read again in this game.
  uint32_t loaded = 0;
  // Combat aspects that exist; when the last goes, the file is read again by
  // the next one and combat is allowed again.
  uint32_t liveAspects = 0;

  float operator[](EGdCombatValue v) const { return values[v]; }
};

// The constant that names a value in dumps ("kGdCombatValueStickinessTarget").
const char* GdCombatValueConstant(uint32_t value);
// "SameAsIso" 1, "RestrictedAttackRadius" 2, "RestrictedWalkRadius" 3, any
// other text (also "NoMoveIntoFight") 0.
uint32_t GdAvatarThirdPersonMode(const std::string& text);

// The tuning file of the game data.
inline constexpr const char* kGdCombatValuesFile = "base\\data\\AI\\AiCombatValues.xml";

// Reads the tuning file: the root's child nodes in document order, one per
// key in table order; each float is the attribute of the key's name on its
// node (0.0 when missing or when the node is no element), the mode the text
// attribute "AvatarThirdPerson" of the node after the last float. When the
// nodes run out the remaining keys are read from the last one. False, and
// nothing changed, when the document does not load or the root has no child;
// a file-system error ends the read with false and the values read so far.
bool GdReadCombatValues(const std::string& path, SGdCombatValues& values);
