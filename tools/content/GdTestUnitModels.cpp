/*
 * Builds test records in memory for the figure visuals. The unit records and the detail view are
 * returned for the caller to store, while the avatar records are appended straight to the game
 * data passed in. A unit refers to its files by name and to its detail view by id, so the view has
 * to be stored beside the units for that id to be found.
 */
#include "content/GdTestUnitModels.h"

#include <string>

namespace gdtest {

std::vector<resbuild::UnitNPC> ModelledUnits(const resbuild::UnitNPC& like) {
  // Copies the whole of `like` first and then overwrites the id, the first two texts and the
  // models, so every other field stays as the caller gave it.
  auto unit = [&](uint32_t id, resbuild::ModelList models) {
    resbuild::UnitNPC u = like;
    u.base.id = id;
    u.base.texts[0] = kUnitAnimationSet;
    u.base.texts[1] = "box";
    u.base.models = std::move(models);
    return u;
  };
  auto model = [](uint8_t kind, const std::string& file, uint8_t flags = 0) {
    resbuild::Model m;
    m.kind = kind;
    m.flags = flags;
    m.fileName = file;
    return m;
  };
  return {
      unit(kUnitModelled, {model(5, kUnitBody), model(7, kUnitSword), model(8, kUnitShield), model(24, kUnitWreck),
                           model(52, kUnitBlood), model(55, kUnitRider)}),
      unit(kUnitBodyWithExtension, {model(5, std::string(kUnitBody) + ".drs"), model(7, kUnitSword)}),
      unit(kUnitFlaggedWreck, {model(5, kUnitBody), model(24, kUnitWreck, 1)}),
      unit(kUnitEffectParts, {model(5, kUnitBody), model(5, "units/box_aura.xml"), model(16, kUnitSword),
                              model(16, "units/box_never.xml")}),
      unit(kUnitModelledRider, {model(5, kUnitRider)}),
      [&] {
        // Only this unit needs a field beyond what the helper sets, so it is built in a lambda
        // called on the spot. The other units keep the detailViewId of `like`.
        resbuild::UnitNPC u = unit(kUnitDetailViewed, {model(5, kUnitBody)});
        u.base.detailViewId = kDetailViewModelled;
        return u;
      }(),
  };
}

resbuild::UIDetailView ModelledDetailView() {
  resbuild::UIDetailView view;
  view.id = kDetailViewModelled;
  view.cameraPosition = {1.0f, 2.0f, -6.0f};
  view.cameraTarget = {0.0f, 1.0f, 0.0f};
  return view;
}

// Appends without looking for existing ids, so a second call on the same data adds every record
// twice.
void AddAvatarModelRecords(resbuild::GameData& data) {
  auto model = [](uint8_t kind, const std::string& file, uint8_t flags = 0) {
    resbuild::Model m;
    m.kind = kind;
    m.flags = flags;
    m.fileName = file;
    return m;
  };
  for (uint16_t id : {kAvatarHead, kAvatarHeadIlwen}) {
    resbuild::Head head;
    head.id = id;
    head.animationSet = kUnitAnimationSet;
    head.models = {model(6, kUnitBody), model(12, kUnitBody)};
    data.heads.push_back(head);
  }
  // A weapon of 0 means no attack is added, as for the helmet. Any other value becomes the weapon
  // type of a single attack: the sword passes 1, the bow 9.
  auto item = [&](uint32_t id, uint8_t type, uint8_t weapon, resbuild::ModelList models) {
    resbuild::ItemEquipment e;
    e.id = id;
    e.equipmentType = type;
    e.level = 1;
    if (weapon != 0) {
      resbuild::Attack a;
      a.fightDuration = 1000;
      a.weaponType = weapon;
      a.damage = {{1, 1.0f, 2.0f}};
      e.attacks.attacks = {a};
    }
    e.models = std::move(models);
    return e;
  };
  resbuild::ItemEquipment helmet = item(kAvatarHelmet, 1, 0, {model(9, kUnitShield)});
  helmet.unnamedWord = 1;
  data.equipment.push_back(item(kAvatarArmourMale, 4, 0, {model(5, kAvatarArmourBody, 0)}));
  data.equipment.push_back(item(kAvatarSword, 5, 1, {model(8, kUnitSword)}));
  data.equipment.push_back(item(kAvatarBow, 7, 9, {model(7, kUnitSword)}));
  data.equipment.push_back(item(kAvatarShield, 8, 0, {model(10, kUnitShield)}));
  data.equipment.push_back(helmet);
  // Both entries are of kind 55 and differ in flag bit 0, so each variant of the rider gets its
  // own body. The armour above has only the entry with flag 0.
  data.equipment.push_back(item(kAvatarMount, 11, 0, {model(55, kUnitBody, 0), model(55, kAvatarArmourBody, 1)}));
}

}  // namespace gdtest
