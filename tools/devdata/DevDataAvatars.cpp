#include "DevDataAvatars.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "resbuild/ResGameDataWriter.h"

void DevAddAvatarContent(resbuild::GameData& data) {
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
