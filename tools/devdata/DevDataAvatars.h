#pragma once
// The avatar content of the dev game data: the player templates the avatar
// panels and the skirmish offer, each with its avatar unit, and heads of both
// genders flagged for avatars in the base game and both add-ons.

#include <cstdint>
#include <string>
#include <vector>

namespace resbuild {
struct GameData;
}

// Player templates 46, 56-58, 97-105, 108-111, 127 and 128.
inline constexpr uint32_t kDevPlayerTemplates[] = {46,  56,  57,  58,  97,  98,  99,  100, 101, 102,
                                                   103, 104, 105, 108, 109, 110, 111, 127, 128};
// The templates a human player's avatar comes from (the avatar panel's new
// avatar, and the base game's template list that the skirmish set-up offers),
// each with the realm's building plans.
inline constexpr uint32_t kDevSkirmishTemplate = 46;
inline constexpr uint32_t kDevHumanTemplates[] = {kDevSkirmishTemplate, 97, 98, 99, 100, 101, 102, 103, 104, 105,
                                                  109, 110, 111};
// Avatar heads: male and female of the base game, the first and the second add-on.
inline constexpr uint32_t kDevAvatarHeads[] = {1, 2, 3, 4, 5, 6};

// Adds the templates, their avatar units and the heads.
void DevAddAvatarContent(resbuild::GameData& data);

// The skill tree's skills: a record for each level of each of its lines
// (level 2 needs level 1, level 3 level 2), each with an icon of its own
// ("base/gfx/ui/icon/skills/skill_<line>_<level>.tga"). DevAddAvatarContent adds them.
void DevAddSkillContent(resbuild::GameData& data);
struct SDevSkill {
  uint32_t id = 0;
  std::string icon;
  std::u16string name;         // "Fire Magic 2"
  std::u16string description;  // what the level is
};
std::vector<SDevSkill> DevSkills();
