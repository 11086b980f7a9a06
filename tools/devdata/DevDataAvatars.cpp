#include "DevDataAvatars.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "resbuild/ResGameDataWriter.h"
#include "rpg/RPGSkillTreeLines.h"

std::vector<SDevSkill> DevSkills() {
  std::vector<SDevSkill> skills;
  const auto add = [&](const char* const* lines, const uint32_t (*ids)[3], size_t count, const char* page) {
    for (size_t l = 0; l < count; ++l) {
      // "FireMagic" reads "Fire Magic".
      std::u16string words;
      const std::u16string pageName(page, page + std::char_traits<char>::length(page));
      for (const char* c = lines[l]; *c; ++c) {
        if (c != lines[l] && *c >= 'A' && *c <= 'Z') words.push_back(u' ');
        words.push_back(static_cast<char16_t>(*c));
      }
      for (int level = 1; level <= 3; ++level) {
        SDevSkill skill;
        skill.id = ids[l][level - 1];
        skill.icon = std::string("base/gfx/ui/icon/skills/skill_") + lines[l] + "_" + std::to_string(level) + ".tga";
        const std::u16string number(1, static_cast<char16_t>(u'0' + level));
        skill.name = words + u" " + number;
        skill.description = u"Level " + number + u" of " + words + u" (" + pageName + u" skills).";
        skills.push_back(skill);
      }
    }
  };
  add(kFightLines, kFightIds, std::size(kFightLines), "fight");
  add(kMagicLines, kMagicIds, std::size(kMagicLines), "magic");
  add(kDravethLines, kDravethIds, std::size(kDravethLines), "Draveth");
  return skills;
}

void DevAddSkillContent(resbuild::GameData& data) {
  const std::vector<SDevSkill> skills = DevSkills();
  for (size_t k = 0; k < skills.size(); ++k) {
    resbuild::Skill skill;
    skill.id = skills[k].id;
    // Each line's levels come in order, three to a line.
    skill.prerequisite = k % 3 == 0 ? 0 : skills[k - 1].id;
    skill.iconName = skills[k].icon;
    data.skills.push_back(skill);
  }
}

void DevAddAvatarContent(resbuild::GameData& data) {
  DevAddSkillContent(data);
  // Heads 1 and 2 of the base game, 3 and 4 of the first add-on (head kind 2),
  // 5 and 6 of the second (kind 3); odd ids male, even ids female.
  for (const uint32_t id : kDevAvatarHeads) {
    resbuild::Head head;
    head.id = id;
    head.headKind = static_cast<uint8_t>((id + 1) / 2);
    head.selectable = 1;
    head.female = id % 2 == 0 ? 1 : 0;
    data.heads.push_back(head);
  }
  for (const uint32_t id : kDevPlayerTemplates) {
    // Each template has an avatar of its own: unit 5000 + template id.
    resbuild::UnitAvatar avatar;
    avatar.base.id = 5000 + id;
    // Race 1, the skirmish's own: a figure of a race the game data lacks
    // cannot be made (a computer player raising its avatar ended the game).
    avatar.base.race = 1;
    avatar.head = 1;
    avatar.level = 1;
    const std::string name = "Avatar " + std::to_string(id);
    avatar.name.assign(name.begin(), name.end());
    data.avatars.push_back(avatar);
    resbuild::PlayerTemplate templ;
    templ.id = id;
    templ.avatarUnitId = avatar.base.id;
    templ.title = name;
    if (std::find(std::begin(kDevHumanTemplates), std::end(kDevHumanTemplates), id) != std::end(kDevHumanTemplates)) {
      // The skirmish's realm: plans for its houses, housing, tower, barracks,
      // stable and shrine, so that workers offer them; and the plans of the
      // headquarters' and the housing's upgrades (11, 71).
      for (const uint16_t building : {115, 116, 118, 130, 120, 128, 119, 122}) {
        templ.buildingPlans.push_back({building, 0});
      }
      for (const uint32_t upgrade : {11u, 71u}) templ.buildingPlans.push_back({0, upgrade});
    }
    data.playerTemplates.push_back(templ);
  }
}
