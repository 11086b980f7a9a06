/*
 * Fills game data with fixed building, object and deposit records whose model entries name files
 * by kind. Each record is built in a local variable and appended as a copy, so later changes to
 * that variable do not reach the stored one. Several records start as copies of an earlier one and
 * replace only what differs, so editing a base record also changes those derived from it. The data
 * passed in keeps what it already holds.
 */
#include "content/GdTestBuildingModels.h"

#include <string>

namespace gdtest {
namespace {

// Buildings number their parts so that an upgrade can refer to one; the objects and deposits below
// pass 0 throughout. The second file is the clip that goes with the model, empty for none.
resbuild::Model Entry(uint32_t part, uint8_t kind, const std::string& file, const std::string& second = "",
                      uint8_t flags = 0) {
  resbuild::Model m;
  m.value = part;
  m.kind = kind;
  m.flags = flags;
  m.fileName = file;
  m.second = second;
  return m;
}

}  // namespace
}  // namespace gdtest

void GdTestAddBuildingModels(resbuild::GameData& data) {
  using namespace gdtest;
  resbuild::BuildingRTS hall;
  hall.base.buildingType = kVisHall;
  hall.base.health = 100;
  hall.parameter = 100;
  hall.base.models = {Entry(1, 1, kVisHallModel),
                      Entry(1, 1, kVisHallEffect),
                      Entry(2, 5, kVisHallRoof),
                      Entry(3, 6, kVisHallMill, kVisSpin),
                      Entry(4, 7, "vis/missing"),
                      Entry(5, 8, kVisHallRoof, "vis/missing_clip"),
                      Entry(0, 3, kVisHallSite),
                      Entry(0, 44, kVisHallFlag, kVisSpin),
                      Entry(0, 42, kVisNightLight),
                      Entry(0, 51, kVisTorch),
                      Entry(0, 2, kVisDecal),
                      // Left out of every visual (flag bit 0).
                      Entry(6, 5, kVisHallRoof, "", 1)};
  resbuild::BuildingUpgrade upgrade;
  upgrade.id = static_cast<uint16_t>(kVisHallUpgrade);
  upgrade.upgradeTime = 1000;
  upgrade.models = {Entry(10, 5, kVisHallTower, "", 0)};
  // In an upgrade's entries the last argument is the mode: 1 replaces the part of the same number,
  // here the hall's roof (part 2), whereas the tower's 0 adds a part.
  upgrade.models2 = {Entry(2, 5, kVisHallRoof, "", 1)};
  resbuild::BuildingUpgrade atOnce;
  atOnce.id = static_cast<uint16_t>(kVisHallUpgradeAtOnce);
  atOnce.models = {Entry(11, 5, kVisHallSpire, "", 0)};
  // Must be set before the hall is appended below, since the stored copy would not see it
  // afterwards.
  hall.upgrades = {upgrade, atOnce};

  resbuild::BuildingRTS noMain;
  noMain.base.buildingType = kVisHallNoMain;
  noMain.base.health = 100;
  // This name differs from kVisHallEffect only in its upper-case ending, and it is the only kind-1
  // entry, which leaves the building without a main model.
  noMain.base.models = {Entry(1, 1, "vis/hall_smoke.XML"), Entry(2, 5, kVisHallRoof)};

  resbuild::BuildingRTS tower;
  tower.base.buildingType = kVisTower;
  tower.base.health = 100;
  tower.base.models = {Entry(1, 1, kVisHallModel), Entry(0, 16, kVisArrow)};
  data.buildingsRTS.push_back(hall);
  data.buildingsRTS.push_back(noMain);
  data.buildingsRTS.push_back(tower);

  resbuild::Object prop;
  prop.id = kVisProp;
  prop.models = {Entry(0, 1, kVisPropModel),     Entry(0, 41, kVisPropView),       Entry(0, 5, kVisHallMill, kVisSpin),
                 Entry(0, 6, kVisHallFlag, kVisSpin), Entry(0, 7, kVisHallRoof), Entry(0, 42, kVisNightLight)};
  resbuild::Object portal;
  portal.id = kVisPortal;
  portal.objectFlags = 0x04;
  portal.models = {Entry(0, 1, kVisPropModel), Entry(0, 43, kVisGate)};
  // Copied once the portal's models are set, so the stone has the same two entries and differs in
  // id and flags alone.
  resbuild::Object stone = portal;
  stone.id = kVisTravelStone;
  stone.objectFlags = 0x20;
  data.objects.push_back(prop);
  data.objects.push_back(portal);
  data.objects.push_back(stone);
  resbuild::Object wisp;
  wisp.id = kVisWisp;
  wisp.models = {Entry(0, 1, kVisWispEffect)};
  data.objects.push_back(wisp);
  resbuild::Object tree;
  tree.id = kVisTreeObject;
  tree.models = {Entry(0, 1, kVisPropModel), Entry(0, 13, kVisTree)};
  data.objects.push_back(tree);
  resbuild::Object large;
  large.id = kVisLargeProp;
  large.objectFlags = 0x08;
  large.models = {Entry(0, 1, kVisLever9), Entry(0, 7, kVisHallRoof)};
  data.objects.push_back(large);
  // The first record is already stored, so the variable is reused: the flag 0x08 and the roof
  // entry stay, and only the id and the main model change.
  large.id = kVisLargeFlaggedSmallProp;
  large.models[0] = Entry(0, 1, kVisLever8);
  data.objects.push_back(large);
  resbuild::Object lever;
  lever.id = kVisLever;
  lever.objectFlags = 0x01;
  lever.models = {Entry(0, 1, kVisHallFlag, kVisSpin), Entry(0, 7, kVisHallRoof), Entry(0, 2, kVisDecal)};
  data.objects.push_back(lever);
  resbuild::Object gateLever = lever;
  gateLever.id = kVisGateLever;
  gateLever.objectFlags = 0x02;
  // Replaces the whole first entry, so the lever's clip goes with it and this model is static. The
  // roof and decal entries are kept.
  gateLever.models[0] = Entry(0, 1, kVisLever9);
  data.objects.push_back(gateLever);
  // Keeps the switch flag 0x01 of the lever, unlike the gate above.
  resbuild::Object tallLever = lever;
  tallLever.id = kVisTallLever;
  tallLever.models[0] = Entry(0, 1, kVisLever8);
  data.objects.push_back(tallLever);
  resbuild::Object decalProp;
  decalProp.id = kVisDecalProp;
  decalProp.models = {Entry(0, 2, kVisDecal)};
  data.objects.push_back(decalProp);
  resbuild::Object cover;
  cover.id = kVisCoverProp;
  cover.objectFlags = 0x40;
  cover.models = {Entry(0, 1, kVisCoverModel)};
  data.objects.push_back(cover);

  resbuild::Resource deposit;
  deposit.id = kVisDeposit;
  deposit.resourceKind = 1;
  deposit.amount = 400;
  deposit.height = 2.0f;
  deposit.radius = 1.5f;
  deposit.models = {Entry(0, 1, kVisRock)};
  // Kind and file number rise together: s = 0 gives kind 19 with "vis/rock_0", s = 3 gives kind 22
  // with "vis/rock_3".
  for (uint8_t s = 0; s < 4; ++s) deposit.models.push_back(Entry(0, 19 + s, kVisRockStage + std::to_string(s)));
  resbuild::Resource fallback = deposit;
  fallback.id = kVisDepositFallback;
  // Assigning the list drops all five copied entries, leaving the kind-1 model and stage 0; the
  // amount of 400, the height and the radius carry over from the deposit.
  fallback.models = {Entry(0, 1, kVisRock), Entry(0, 19, std::string(kVisRockStage) + "0")};
  data.resources.push_back(deposit);
  data.resources.push_back(fallback);
  resbuild::Resource wood = deposit;
  wood.id = kVisTreeDeposit;
  wood.models = {Entry(0, 13, kVisTree), Entry(0, 19, std::string(kVisRockStage) + "0")};
  data.resources.push_back(wood);
}
