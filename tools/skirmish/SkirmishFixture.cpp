#include "SkirmishFixture.h"

#include <string>
#include <tuple>
#include <utility>

#include "SkirmishVisualContent.h"
#include "res/ResFactionTables.h"
#include "content/GdTestGameData.h"
#include "content/GdTestGameRecords.h"
#include "content/ResContentBuilder.h"
#include "content/ResGameDataWriter.h"

namespace skirmish {
namespace {
using gdtest::kRaceAnimal;
using gdtest::kRaceHuman;

resbuild::UnitBase UnitBase(uint32_t id, uint32_t kind, uint16_t health, uint8_t race) {
  resbuild::UnitBase u = resbuild::BaseOfKind(kind);
  u.id = id;
  u.health = health;
  u.mana = 10;
  u.ac = 2;
  u.race = race;
  u.size = 2;
  u.sizeClass = 1;
  u.rotationSpeed = 180;
  return u;
}

resbuild::Attack Attack(uint8_t weapon, float range, float minimum, float maximum) {
  resbuild::Attack a;
  a.fightDuration = 1000;
  a.weaponType = weapon;
  a.range[1] = range;
  a.rightHanded = 1;
  a.damage = {{1, minimum, maximum}};
  return a;
}

resbuild::UnitRTS Warrior(uint32_t id, const resbuild::Attack& attack, resbuild::CostList costs, uint16_t needs) {
  resbuild::UnitRTS u;
  u.base = UnitBase(id, 2, 40, kRaceHuman);
  u.fraction = kFaction;
  u.unitSlots = 1;
  u.productionTime = 3000;
  u.costs = std::move(costs);
  u.attacks.attacks = {attack};
  // The building that must stand (the first list names building types).
  u.requirements.unitTypes = {needs};
  return u;
}

// Where a worker's bar shows each building: one place each.
std::pair<uint8_t, uint8_t> ButtonPlace(uint16_t type) {
  switch (type) {
    case kHeadquarters: return {0, 0};
    case kStoneHouse: return {0, 1};
    case kSilverHouse: return {0, 2};
    case kVerdinHouse: return {0, 3};
    case kHousing: return {0, 4};
    case kTower: return {0, 5};
    case kBarracks: return {0, 6};
    case kStable: return {0, 7};
    default: return {1, 0};  // the shrine
  }
}

resbuild::BuildingRTS Building(uint16_t type, uint16_t health, resbuild::CostList costs, uint32_t work) {
  resbuild::BuildingRTS b;
  std::tie(b.buttonRow, b.buttonColumn) = ButtonPlace(type);
  b.icon = BuildingIconOf(type);
  b.base.buildingType = type;
  b.base.health = health;
  b.base.ac = 2;
  b.fraction = kFaction;
  b.parameter = work;  // units of construction
  b.costs = std::move(costs);
  resbuild::Model model;
  model.kind = 1;
  model.fileName = BuildingModelOf(type);
  b.base.models = {model};
  return b;
}

resbuild::BuildingUpgrade Upgrade(uint16_t id, uint16_t slots, uint32_t time, resbuild::CostList costs, uint8_t row,
                                  uint8_t column) {
  resbuild::BuildingUpgrade u;
  u.id = id;
  u.buttonRow = row;
  u.buttonColumn = column;
  u.texts[0] = UpgradeIconOf(id);
  u.unitSlots = slots;
  u.upgradeTime = time;
  u.costs = std::move(costs);
  return u;
}

resbuild::GameData Records() {
  resbuild::GameData data;
  data.races = gdtest::Races();
  // The record of the humans' race ability: the figures' tooltips read it.
  resbuild::Ability guard;
  guard.id = 72;
  data.abilities.push_back(guard);

  resbuild::BuildingRTS hq = Building(kHeadquarters, 400, {{1, 400}}, 200);
  hq.unitSlots = 10;
  hq.producibleUnits = {kWorker};
  // The bar of the headquarters: the worker, the resource workers (lower
  // row, columns 1-3) and the upgrade after them.
  hq.upgrades = {Upgrade(11, 10, 20000, {{1, 100}, {4, 50}}, 1, 4)};
  resbuild::BuildingRTS housing = Building(kHousing, 150, {{1, 60}}, 60);
  housing.unitSlots = 10;
  housing.upgrades = {Upgrade(71, 10, 20000, {{1, 60}, {5, 20}}, 0, 0)};
  // Three production buildings, one after the other: the barracks (melee
  // and ranged warriors), then the stable (riders) and the shrine (adepts),
  // both behind the barracks. Warriors cost mostly the rarer goods and
  // buildings mostly stone, so that the economy gathers all three.
  resbuild::BuildingRTS barracks = Building(kBarracks, 250, {{1, 80}, {4, 30}}, 100);
  barracks.producibleUnits = {kMelee, kRanged};
  barracks.requirements.unitTypes = {kHeadquarters};
  resbuild::BuildingRTS stable = Building(kStable, 250, {{1, 100}, {4, 60}}, 100);
  stable.producibleUnits = {kRider};
  stable.requirements.unitTypes = {kBarracks};
  resbuild::BuildingRTS shrine = Building(kShrine, 200, {{1, 80}, {5, 60}}, 100);
  shrine.producibleUnits = {kAdept};
  shrine.requirements.unitTypes = {kBarracks};
  data.buildingsRTS = {hq,
                       Building(kStoneHouse, 150, {{1, 40}}, 50),
                       Building(kSilverHouse, 150, {{1, 40}}, 50),
                       Building(kVerdinHouse, 150, {{1, 40}}, 50),
                       housing,
                       stable,
                       Building(kTower, 200, {{1, 60}, {4, 20}}, 80),
                       shrine,
                       barracks};

  resbuild::UnitRTS worker;
  worker.base = UnitBase(kWorker, 2, 25, kRaceHuman);
  worker.fraction = kFaction;
  worker.unitSlots = 1;
  worker.productionTime = 2000;
  worker.costs = {{1, 20}};
  // The melee warrior needs the headquarters standing, the others the
  // building that trains them.
  data.unitsRTS = {worker,
                   Warrior(kMelee, Attack(1, 2.0f, 4.0f, 10.0f), {{1, 10}, {4, 20}}, kHeadquarters),
                   Warrior(kRanged, Attack(3, 14.0f, 3.0f, 8.0f), {{1, 10}, {5, 20}}, kBarracks),
                   Warrior(kAdept, Attack(3, 10.0f, 5.0f, 9.0f), {{4, 15}, {5, 30}}, kShrine),
                   Warrior(kRider, Attack(1, 2.5f, 6.0f, 12.0f), {{1, 15}, {4, 40}}, kStable)};

  resbuild::UnitNPC creature;
  creature.base = UnitBase(kCreature, 1, 50, kRaceAnimal);
  creature.base.ac = 1;
  creature.base.sizeClass = 2;
  creature.attacks.attacks = {Attack(1, 2.0f, 3.0f, 9.0f)};
  data.unitsNPC = {creature};

  for (const auto& [id, good] : {std::pair<uint32_t, uint8_t>{kStoneDeposit, 1}, {kSilverDeposit, 4},
                                {kVerdinDeposit, 5}}) {
    resbuild::Resource deposit;
    deposit.id = id;
    deposit.resourceKind = good;
    deposit.amount = 4000;
    deposit.height = 2.0f;
    deposit.radius = 1.5f;
    data.resources.push_back(deposit);
  }
  return data;
}


const char kGroups[] = R"(<?xml version="1.0"?>
<AiGroups>
  <Group Name="Standard"><Entry Category="Ranged" Percent="30"/><Entry Category="Random" Percent="0"/></Group>
  <Group Name="Defend"><Entry Category="Random" Percent="0"/></Group>
  <Group Name="LongRange"><Entry Category="Ranged" Percent="50"/><Entry Category="Random" Percent="0"/></Group>
  <Group Name="RiderOnly"><Entry Category="Rider" Percent="100"/><Entry Category="Stop" Percent="0"/></Group>
  <Group Name="FlyerOnly"><Entry Category="Airborn" Percent="100"/><Entry Category="Stop" Percent="0"/></Group>
</AiGroups>
)";

const char kUnits[] = R"(<?xml version="1.0"?>
<List>
  <Unit Id="300" Weight="3"/>
  <Unit Id="301" Weight="2"/>
  <Unit Id="302" Weight="2"/>
  <Unit Id="303" Weight="2"/>
</List>
)";

const char kRanking[] = "-- ranking\nfunction Rank(x) return x end\n";

// The base script library that a map start runs first: the skirmish map has
// no scripts, so its two entry points do nothing.
// A map's own script runs; the skirmish's entities have none.
const char kBaseScript[] = "function DoScript(t) dofile(t.sScriptFile) end\nfunction PostScriptLoad() end\n";
}  // namespace

std::vector<std::pair<std::string, std::string>> ContentFiles(
    const std::function<void(resbuild::GameData&)>& addRecords) {
  std::vector<std::pair<std::string, std::string>> files;
  // The ability parameters and base values (walk speeds, job times) are the
  // test game's.
  for (auto& [path, content] : gdtest::GameDataFiles()) {
    if (path != resbuild::DataFile("base", "GameData.cff")) files.emplace_back(path, content);
  }
  resbuild::GameData records = Records();
  AddVisualRecords(records);
  if (addRecords) addRecords(records);
  AddAvatarRecords(records);
  AddTwinRecords(records);
  files.emplace_back(resbuild::DataFile("base", "GameData.cff"), resbuild::GameDataFile(records));
  // A 6 m square; work places 4 m east and west, a place to shoot from 9 m north.
  for (EBuildingLook look : {EBuildingLook::kHouse, EBuildingLook::kHall, EBuildingLook::kTower, EBuildingLook::kKeep}) {
    static const uint16_t kTypeOf[] = {kHousing, kBarracks, kTower, kHeadquarters};
    files.emplace_back(BuildingModelOf(kTypeOf[static_cast<int>(look)]) + ".drs", BuildingModelFile(3, 4, 9, look));
  }
  files.emplace_back("base/data/AI/AiGroups.xml", kGroups);
  files.emplace_back("base/data/AI/RealmUnits.xml", kUnits);
  files.emplace_back("base/data/AI/Ranking.lua", kRanking);
  files.emplace_back("base/script/GDS/GdsBase.lua", kBaseScript);
  for (auto& file : VisualContentFiles()) files.push_back(std::move(file));
  return files;
}

uint32_t BuildingRole(uint16_t type) {
  for (uint32_t role = 1; role <= 14; ++role) {
    if (GetFactionTypeIdForRole(role, kFaction) == type) return role;
  }
  return 0;
}
}  // namespace skirmish
