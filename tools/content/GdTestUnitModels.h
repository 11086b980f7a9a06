#pragma once
// The modelled units of the test game data: NPC records whose locator
// lists name the files that the unit content builder (VisTestUnit.h)
// writes, for the figure visuals. The simulation treats them like any
// other NPC; only the visual side opens the files.

#include <cstdint>
#include <vector>

#include "content/ResContentBuilder.h"
#include "resbuild/ResGameDataWriter.h"

namespace gdtest {
// A melee unit of the animal race: a skinned box body (kind 5), a sword
// (kind 7) and a shield (kind 8) on its hands, a wreck for its death (kind
// 24), a blood effect (kind 52) and a rider on its back (kind 55);
// animation set "units/box", sound set "box".
inline constexpr uint32_t kUnitModelled = 1901;
// Its body entry names a file with an extension: no body is found.
inline constexpr uint32_t kUnitBodyWithExtension = 1902;
// A body whose only wreck entry is a female variant (flag bit 0).
inline constexpr uint32_t kUnitFlaggedWreck = 1903;
// An effect body part (kind 5 ".xml") and a part of kind 16.
inline constexpr uint32_t kUnitEffectParts = 1904;
// The unit the attachment table may hang on a modelled unit: a body alone.
inline constexpr uint32_t kUnitModelledRider = 1905;
// A body alone whose record names the detail view below: the interface's
// preview looks at it from the camera that view gives.
inline constexpr uint32_t kUnitDetailViewed = 1906;
inline constexpr uint32_t kDetailViewModelled = 1906;

inline constexpr const char* kUnitBody = "units/box_body";
inline constexpr const char* kUnitSword = "units/box_sword";
inline constexpr const char* kUnitShield = "units/box_shield";
inline constexpr const char* kUnitWreck = "units/box_wreck";
inline constexpr const char* kUnitRider = "units/box_rider";
inline constexpr const char* kUnitBlood = "units/box_blood.xml";
inline constexpr const char* kUnitAnimationSet = "units/box";

// Campaign-figure content for the avatar model: a head (animation set
// "units/box", the skinned body as head and hair), the head 93, a male-only
// armour body, a sword (weapon type 1), a bow (ranged, weapon type 9), a
// shield, a helmet that hides the hair and a mount whose kind-55 locator is
// the skinned body.
inline constexpr uint16_t kAvatarHead = 1901;
inline constexpr uint16_t kAvatarHeadIlwen = 93;
inline constexpr uint32_t kAvatarArmourMale = 1910;
inline constexpr uint32_t kAvatarSword = 1911;
inline constexpr uint32_t kAvatarBow = 1912;
inline constexpr uint32_t kAvatarShield = 1913;
inline constexpr uint32_t kAvatarHelmet = 1914;
inline constexpr uint32_t kAvatarMount = 1915;
inline constexpr const char* kAvatarArmourBody = "units/box_armour";
void AddAvatarModelRecords(resbuild::GameData& data);

// The records, each a copy of `like` (race, health, attacks) with its own
// id, models and sets.
std::vector<resbuild::UnitNPC> ModelledUnits(const resbuild::UnitNPC& like);
// The detail view of kUnitDetailViewed: eye (1, 2, -6) looking at (0, 1, 0).
resbuild::UIDetailView ModelledDetailView();
}  // namespace gdtest
