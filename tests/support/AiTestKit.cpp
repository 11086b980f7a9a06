/*
 * Builds small artificial games for the computer player tests: game data with one unit per case to
 * classify, a world and chiefs that record or answer from tables, and ready-made clans.
 * CAiTestData comes first: it writes the data files, makes their folder current, renews CResMain
 * and installs the plugins, and a CGdMain made afterwards picks these up. CAiTestGame adds teams,
 * clans, figures and buildings to such a game by hand, CAiTestBattle sets up or loads a fight of
 * two clans, and SAiTestBuilderWorld prepares one active clan that can build.
 */
#include "support/AiTestKit.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "ai/AiActivity.h"
#include "ai/AiClan.h"
#include "ai/AiMain.h"
#include "base/BaseMemoryStream.h"
#include "base/BaseStream.h"
#include "gd/aspect/GdAspectBuildingUpgrade.h"
#include "gd/entity/GdEntity.h"
#include "gd/GdMain.h"
#include "gd/core/GdTriggerManager.h"
#include "gd/core/GtGameSettings.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdTeamManager.h"
#include "res/ResMain.h"
#include "content/GdTestEntities.h"
#include "support/GdTestGame.h"
#include "base/CnkFileInput.h"
#include "base/CnkFileOutput.h"
#include "gd/entity/GdBuilding.h"
#include "res/ResFactionTables.h"
#include "content/ResGameDataWriter.h"

namespace aitest {
namespace {
// Replaces the characters that would end or break an attribute value in double quotes. Working one
// character at a time keeps the ampersands it writes itself from being escaped again.
std::string Escape(const std::string& s) {
  std::string out;
  for (const char c : s) {
    if (c == '"') {
      out += "&quot;";
    } else if (c == '&') {
      out += "&amp;";
    } else if (c == '<') {
      out += "&lt;";
    } else {
      out += c;
    }
  }
  return out;
}

// The common ground of all units here. A unit then differs from the plain one just in the fields
// set after this call, so a test can tell what its classification rests on.
resbuild::UnitRTS Unit(uint32_t id) {
  resbuild::UnitRTS u;
  u.base.id = id;
  u.base.race = 1;  // produced units are created with their race
  u.base.sizeClass = 1;
  u.unitSlots = 1;  // each takes a place of the owner's limit
  u.fraction = 1;
  return u;
}

// With the default rodSpell of 0 the attack carries no spell.
resbuild::Attack AttackOfKind(uint8_t kind, uint32_t rodSpell = 0) {
  resbuild::Attack a;
  a.weaponType = kind;
  a.rodSpell = rodSpell;
  a.range[1] = 10.0f;
  return a;
}

resbuild::GameData ClassificationData() {
  resbuild::GameData data;
  resbuild::Race race;
  race.id = 1;
  data.races.push_back(race);
  // The kind, 1 or 2, goes into factionType, and the classification cases below rest on it. Units
  // name spells by id, so an id used by a unit further down has to be in one of the two lists.
  const auto spell = [](uint32_t id, uint8_t kind) {
    resbuild::Spell s;
    s.id = id;
    s.factionType = kind;
    return s;
  };
  for (const uint32_t id : {kSpellKind1, 117u}) data.spells.push_back(spell(id, 1));
  for (const uint32_t id : {kSpellKind2, 2u, 199u}) data.spells.push_back(spell(id, 2));
  data.unitsRTS.push_back(Unit(kUnitPlain));
  data.unitsRTS.push_back(Unit(kUnitWorker));
  data.unitsRTS.push_back(Unit(kUnitSpecial));
  // Has both ability 92 and a spell of kind 2.
  auto rider = Unit(kUnitHealingRider);
  rider.base.abilities = {92};
  rider.base.spells.spells = {{.spellId = 2}};
  data.unitsRTS.push_back(rider);
  // Shares flag 0x2 with the flyer below but has ability 93 in addition, which tells the two
  // apart.
  auto catapult = Unit(kUnitFlyingCatapult);
  catapult.base.abilities = {93};
  catapult.base.flags = 0x2;
  data.unitsRTS.push_back(catapult);
  auto archer = Unit(kUnitArcher);
  archer.attacks.attacks = {AttackOfKind(3)};
  data.unitsRTS.push_back(archer);
  auto mage = Unit(kUnitMage);
  mage.base.spells.spells = {{.spellId = kSpellKind2}};
  data.unitsRTS.push_back(mage);
  // Two spells of kind 1 and no attack at all, so nothing but the spells can decide.
  auto spellRanged = Unit(kUnitSpellRanged);
  spellRanged.base.spells.spells = {{.spellId = kSpellKind1}, {.spellId = 117}};
  data.unitsRTS.push_back(spellRanged);
  // The same spells as the unit before, plus an attack of type 9 whose rod spell is of kind 1 too.
  auto rodRanged = Unit(kUnitRodRanged);
  rodRanged.base.spells.spells = {{.spellId = kSpellKind1}, {.spellId = 117}};
  rodRanged.attacks.attacks = {AttackOfKind(9, kSpellKind1)};
  data.unitsRTS.push_back(rodRanged);
  // Has no spells of its own: the kind 2 shows up solely through spell 199 on its attack.
  auto rodHealer = Unit(kUnitRodHealer);
  rodHealer.attacks.attacks = {AttackOfKind(9, 199)};
  data.unitsRTS.push_back(rodHealer);
  auto flyer = Unit(kUnitFlyer);
  flyer.base.flags = 0x2;
  data.unitsRTS.push_back(flyer);
  auto bit3 = Unit(kUnitBit3);
  bit3.base.flags = 0x8;
  bit3.base.abilities = {101, 102};
  data.unitsRTS.push_back(bit3);
  // The deposits' object type, so that a savegame with deposits loads.
  resbuild::Resource deposit;
  deposit.id = 1;
  data.resources.push_back(deposit);
  // The first three, and faction 1's headquarters and gathering buildings.
  for (const uint16_t type : {kBuildingPvP, kBuildingNever, kBuildingPlain, uint16_t{131}, uint16_t{115},
                              uint16_t{116}, uint16_t{118}}) {
    resbuild::BuildingRTS b;
    b.base.buildingType = type;
    b.fraction = 1;
    if (type == kBuildingPlain) b.producibleUnits = {kUnitPlain, kUnitArcher};
    // The headquarters must be able to produce workers and plain units; without an entry here a
    // building produces nothing.
    if (type == 131) b.producibleUnits = {kUnitWorker, kUnitPlain};
    data.buildingsRTS.push_back(b);
  }
  // A barracks after the headquarters: the military branch to warriors.
  resbuild::BuildingRTS barracks;
  barracks.base.buildingType = kBuildingBarracks;
  barracks.fraction = 1;
  // Type 131 is the headquarters from the loop above. The barracks can be placed after it has been
  // built, and it opens the plain and the archer unit.
  barracks.requirements.unitTypes = {131};
  barracks.producibleUnits = {kUnitPlain, kUnitArcher};
  data.buildingsRTS.push_back(barracks);
  resbuild::BuildingRTS gated;
  gated.base.buildingType = kBuildingGated;
  gated.fraction = 1;
  gated.requirements.unitTypes = {131};  // the first list names building types
  gated.costs = {{4, 20}};
  resbuild::BuildingUpgrade upgrade;
  upgrade.id = kUpgradeGated;
  upgrade.upgradeTime = 500;
  // push_back copies, so the same object can serve the housing further down with a new id. The
  // upgrade time of 500 goes along with it.
  gated.upgrades.push_back(upgrade);
  resbuild::BuildingRTS housing;
  housing.base.buildingType = kBuildingHousing;
  housing.fraction = 1;
  upgrade.id = kUpgradeHousing;
  housing.upgrades.push_back(upgrade);
  data.buildingsRTS.push_back(housing);
  resbuild::UnitUpgrade unitUpgrade;
  unitUpgrade.id = kUnitUpgradePlain;
  unitUpgrade.buildingType = kBuildingGated;
  unitUpgrade.unitId = kUnitPlain;
  data.unitUpgrades.push_back(unitUpgrade);
  // A second record for the same unit at the same building, different in its id alone.
  unitUpgrade.id = kUnitUpgradePlainOther;
  data.unitUpgrades.push_back(unitUpgrade);
  // Added last, as a copy that already contains its costs, requirement and upgrade. Changes to the
  // local object after this line would be lost.
  data.buildingsRTS.push_back(gated);
  return data;
}
}  // namespace

// An empty name or category leaves the attribute out instead of writing an empty one, so tests can
// produce entries that lack it. The percentage is written in any case, 0 included.
std::string GroupsXml(const std::vector<SGroup>& groups) {
  std::string xml = "<?xml version=\"1.0\"?>\n<AiGroups>\n";
  for (const SGroup& g : groups) {
    xml += g.name.empty() ? "  <Group>\n" : "  <Group Name=\"" + Escape(g.name) + "\">\n";
    for (const SGroupEntry& e : g.entries) {
      xml += "    <Entry";
      if (!e.category.empty()) xml += " Category=\"" + Escape(e.category) + "\"";
      xml += " Percent=\"" + std::to_string(e.percent) + "\"/>\n";
    }
    xml += "  </Group>\n";
  }
  return xml + "</AiGroups>\n";
}

// A negative id writes an entry without its Id attribute. The list {7, -1} gives two Building
// entries, the second one bare.
std::string BlackListXml(const std::vector<int>& ids) {
  std::string xml = "<?xml version=\"1.0\"?>\n<BlackList>\n";
  for (const int id : ids) {
    xml += id < 0 ? "  <Building/>\n" : "  <Building Id=\"" + std::to_string(id) + "\"/>\n";
  }
  return xml + "</BlackList>\n";
}
// Each group closes with an entry of 0 percent: Random in the first three, Stop in the last two,
// where the entry before already asks for 100.
std::vector<SGroup> MilitaryGroups() {
  return {{"Standard", {{"Ranged", 30}, {"Random", 0}}},
          {"Defend", {{"Random", 0}}},
          {"LongRange", {{"Ranged", 50}, {"Random", 0}}},
          {"RiderOnly", {{"Rider", 100}, {"Stop", 0}}},
          {"FlyerOnly", {{"Airborn", 100}, {"Stop", 0}}}};
}
}  // namespace aitest

// Puts the type in front of what Save writes, because Save does not store it in a form the loader
// could choose a class by. The length is passed along, so zero bytes inside the record survive in
// the string.
std::string AiActivityRecord(const CAiActivity& activity) {
  CBaseMemoryStreamOutput out;
  StreamWrite<uint32_t>(out, activity.GetType());
  activity.Save(out);
  return std::string(reinterpret_cast<const char*>(out.GetData()), out.GetSize());
}

// The counterpart of AiActivityRecord: the type is read first and picks the class that reads the
// rest.
std::unique_ptr<CAiActivity> AiLoadActivityRecord(const std::string& bytes) {
  CBaseMemoryStreamInput in(bytes.data(), static_cast<uint32_t>(bytes.size()), false);
  auto loaded = AiCreateActivityFromStream(StreamRead<uint32_t>(in), in);
  // Bytes left over mean that Save wrote more than loading reads. In a real savegame this would
  // shift all that follows, so the helper fails loudly here.
  if (!in.IsEof()) throw std::runtime_error("AiLoadActivityRecord: bytes left over");
  return loaded;
}

namespace {
// A stand-in building stored in the game's own building format, so that
// games holding stand-ins, the kit's CTestBuilding and buildings the clans
// placed save and load alike: every building of a loaded test game comes
// back as this stand-in.
class CAiTestBuilding : public CGdBuilding {
 public:
  // A box 4 wide, 4 deep and 5 high around the given point, at height 0.
  CAiTestBuilding(float x, float z, uint16_t type, uint8_t flags)
      : CGdBuilding(CGeoVector3(x, 0.0f, z), 0.0f, CGeoBox(-2, 0, -2, 2, 5, 2)) {
    SetBuildingFlags(flags);
    SetType(type, true);  // after the flags, which hold the record's bit
  }
  // Used by the entity factory entry that CAiTestData registers, so a loaded building arrives here
  // whatever class it was saved from.
  CAiTestBuilding(CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load)
      : CGdBuilding(in, mode, load) {}
  int Trigger(uint32_t /*reason*/) override { return 1; }
  CGdTarget GetTarget() const override { return GdTestTarget(*this); }
  // A plain positioned entity but for its owner, team, type and flags.
  void SetOwner(uint32_t owner) override { SetOwnerField(owner); }
  bool IsAlive() const override { return CGdEntityPositioned::IsAlive(); }
  float TakeDamage(uint32_t attackerId, uint32_t attackKind, SGdDamageList& damage) override {
    return CGdEntityPositioned::TakeDamage(attackerId, attackKind, damage);
  }
  void SetPosition(const CGeoVector3& position) override { CGdEntityPositioned::SetPosition(position); }
};
}  // namespace

// --- the world seam fake -------------------------------------------------------------

bool CAiTestWorldSeam::IsInNoBuildArea(float x, float z) const {
  for (const SArea& a : noBuild) {
    const float dx = x - a.x, dz = z - a.z;
    // Compares squares and so needs no root. The rim itself is free: with a radius of 5, a point 3
    // and 4 away gives 25 < 25, which is false.
    if (dx * dx + dz * dz < a.radius * a.radius) return true;
  }
  return false;
}

// Returns all areas of that name, as several may share one. An unknown name gives an empty list.
std::vector<SGdEntityRef> CAiTestWorldSeam::GetDefenseAreas(const std::string& name) const {
  std::vector<SGdEntityRef> out;
  for (const auto& [n, ref] : defenseAreas) {
    if (n == name) out.push_back(ref);
  }
  return out;
}

// A point entered by the test wins, even for an id that no entity has. Otherwise the building's
// own position serves. If the id leads to no positioned entity, the result is false and the point
// is left as it was.
bool CAiTestWorldSeam::GetRallyPoint(uint32_t buildingId, SAiPoint& point) const {
  const auto it = rallyPoints.find(buildingId);
  if (it != rallyPoints.end()) {
    point = it->second;
    return true;
  }
  // A dynamic_cast of null gives null, so an unknown id and an entity of the wrong kind end in the
  // same check.
  const auto* b = dynamic_cast<const CGdEntityPositioned*>(GetGdIdAdministration()->GetEntity(buildingId));
  if (!b) return false;
  point = {b->GetWorldPosition().x, b->GetWorldPosition().z};
  return true;
}

// A list entered by the test is returned as it is, even when empty. Without one, the rally point
// is the single position, and an unknown building has none.
std::vector<SAiPoint> CAiTestWorldSeam::GetPositionPoints(uint32_t buildingId) const {
  const auto it = positions.find(buildingId);
  if (it != positions.end()) return it->second;
  SAiPoint p;
  if (!GetRallyPoint(buildingId, p)) return {};
  return {p};
}

// --- the test chief ---------------------------------------------------------------------

void CAiTestChief::Decide() {
  ++decisions;
  calls.push_back("decide");
}
CAiTestChief::CAiTestChief(const SGdEntityRef& clan, uint32_t kind, CBaseStreamInput& in, uint32_t mode,
                           CGdListenerLoadSaveLoad* load)
    : CAiChiefBase(clan, kind, in, mode, load) {
  // Has to mirror Save: the base part first, then the counter, and that in savegame mode alone.
  // Any difference would leave the stream at the wrong place for whatever is loaded next.
  if (mode == kGdModeSavegame) decisions = StreamRead<uint32_t>(in);
}
void CAiTestChief::OnFigureAdded(CGdFigure& figure) {
  // Noted before the base class acts, so the list keeps the order in which the calls came in.
  calls.push_back("figure " + std::to_string(figure.GetId()));
  CAiChiefBase::OnFigureAdded(figure);
}
// Recorded without passing it on to the base class, unlike a new figure.
void CAiTestChief::OnBuildingAdded(CGdBuilding& building) {
  calls.push_back("building " + std::to_string(building.GetId()));
}
void CAiTestChief::OnBuildingUpgradeAdded(uint32_t upgrade) { calls.push_back("upgrade " + std::to_string(upgrade)); }
void CAiTestChief::Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) const {
  CAiChiefBase::Save(out, mode, save);
  if (mode == kGdModeSavegame) StreamWrite<uint32_t>(out, decisions);
}
// The counter is part of the checksum, so two games whose test chiefs decided a different number
// of times do not compare as equal.
void CAiTestChief::WriteCrc(CBaseStreamOutput& out) const {
  CAiChiefBase::WriteCrc(out);
  StreamWrite<uint32_t>(out, decisions);
}

// Returns null for the kinds listed in refused, which lets a test run a clan without that chief.
// Load does not look at the list.
std::unique_ptr<CAiChiefBase> CAiTestChiefFactory::Create(uint32_t kind, const SGdEntityRef& clan) {
  if (std::count(refused.begin(), refused.end(), kind) != 0) return nullptr;
  return std::make_unique<CAiTestChief>(clan, kind);
}

std::unique_ptr<CAiChiefBase> CAiTestChiefFactory::Load(uint32_t kind, const SGdEntityRef& clan,
                                                        CBaseStreamInputSeekable& in, uint32_t mode,
                                                        CGdListenerLoadSaveLoad* load) {
  return std::make_unique<CAiTestChief>(clan, kind, in, mode, load);
}

// --- data and game ---------------------------------------------------------------------

CAiTestData::CAiTestData(const aitest::SDataFiles& files) {
  if (files.writeGroups) m_folder.WriteFile("base/data/AI/AiGroups.xml", aitest::GroupsXml(files.groups));
  if (files.writeBlackList) m_folder.WriteFile("base/data/AI/AiBuildingBlackList.xml", aitest::BlackListXml(files.blackList));
  if (files.writeRanking) m_folder.WriteFile("base/data/AI/Ranking.lua", files.ranking);
  // Written whatever the options say; just the three files in the AI folder can be left out, to
  // test how their absence is handled.
  m_folder.WriteFile(resbuild::DataFile("base", "GameData.cff"), resbuild::GameDataFile(aitest::ClassificationData()));
  m_cwd = std::make_unique<CTestWorkingFolder>(m_folder.Path());
  // Without this, an instance from an earlier test could stay and answer with that test's data.
  CResMain::Destroy();
  CResMain::Instance();
  SGdPlugins plugins = GdCorePlugins();
  GdTestRegisterRPGRecord(plugins);
  AiRegisterPlugins(plugins);
  // Three cases: test parts with real chiefs replace the world seam alone, test parts without them
  // replace the chief factory too, and without test parts the creator from AiRegisterPlugins
  // stays. Set without testParts, realChiefs changes nothing here.
  if (files.testParts && files.realChiefs) {
    plugins.createComputerPlayers = []() -> std::unique_ptr<CGdComputerPlayers> {
      auto ai = std::make_unique<CAiMain>();
      ai->SetWorldSeam(std::make_unique<CAiTestWorldSeam>());
      return ai;
    };
  } else if (files.testParts) {
    plugins.createComputerPlayers = []() -> std::unique_ptr<CGdComputerPlayers> {
      auto ai = std::make_unique<CAiMain>();
      ai->SetWorldSeam(std::make_unique<CAiTestWorldSeam>());
      ai->SetChiefFactory(std::make_unique<CAiTestChiefFactory>());
      return ai;
    };
  }
  CGdEntityFactory::Register(
      plugins.entities, kGdCategoryBuilding,
      {[](uint32_t, CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load) -> CGdEntity* {
         return new CAiTestBuilding(in, mode, load);
       },
       [](CGdEntity* e) { CGdBuilding::ApplyFootprint(static_cast<CGdBuilding*>(e)); }});
  // CAiTestGame::PathGrid casts to CTestPathGrid without a check and relies on this line.
  plugins.createPathGrid = &CTestPathGrid::Create;
  m_plugins.Install(plugins);
}

CAiTestData::~CAiTestData() {
  // Goes while its data folder is still current. The working folder is put back next, before the
  // members, with the temporary folder among them, are destroyed after this body.
  CResMain::Destroy();
  m_cwd.reset();
}

// The data is set up in the initializer list, so files and plugins are in place when the body
// creates the CGdMain.
CAiTestGame::CAiTestGame(const SOptions& options) : m_data(options.files) {
  m_main = std::make_unique<CGdMain>(options.width, options.height, false);
  m_main->GetGameSettings().SetGameMode(options.gameMode);
  m_main->GetGameSettings().SetHumanPlayerCount(options.humans);

}

// Ends the game explicitly while m_data is still alive, in whatever order the members are
// declared.
CAiTestGame::~CAiTestGame() { m_main.reset(); }

// Makes this game the current one first, so a test may hold several games and switch between them
// by calling the accessors.
CAiMain& CAiTestGame::Ai() {
  m_main->MakeCurrent();
  return *dynamic_cast<CAiMain*>(m_main->GetAiMain());
}

// Null if the game runs without test parts. The getter hands out a const pointer, and the cast
// lets tests fill the tables of the seam.
CAiTestWorldSeam* CAiTestGame::Seam() {
  return const_cast<CAiTestWorldSeam*>(dynamic_cast<const CAiTestWorldSeam*>(Ai().GetWorldSeam()));
}

// Null if the game runs with the real chiefs, because their factory is of another type.
CAiTestChiefFactory* CAiTestGame::Chiefs() { return dynamic_cast<CAiTestChiefFactory*>(Ai().GetChiefFactory()); }

CTestPathGrid& CAiTestGame::PathGrid() {
  m_main->MakeCurrent();
  return *static_cast<CTestPathGrid*>(GetGdPathGrid());
}

uint32_t CAiTestGame::GetStep() { return m_main->GetTriggerManager().GetCurrentStep(); }

void CAiTestGame::Run(uint32_t steps) {
  // CGdMain::Step takes the number of the step to reach, not a count, so it is read afresh each
  // time: from step 5, Run(3) asks for 6, 7 and 8.
  for (uint32_t n = 0; n < steps; ++n) m_main->Step(GetStep() + 1);
}

uint8_t CAiTestGame::AddTeam(const std::string& name) {
  m_main->MakeCurrent();
  CGdTeamManager& teams = *m_main->GetIdAdministration().GetTeamManager();
  // Takes the lowest number from 1 up that has no name yet: with teams 1 and 2 present it returns
  // 3. The number goes to AddClan, AddFigure and AddBuilding.
  uint8_t number = 1;
  while (!teams.GetTeamName(number).empty()) ++number;
  SGdTeam team;
  team.number = number;
  teams.AddTeam(name, team);
  return number;
}

// Goes through the installed plugins, as the game itself would. The clan is not activated; the
// caller does that once its surroundings are ready.
CAiClan* CAiTestGame::AddClan(const std::string& name, uint8_t team, uint32_t faction) {
  m_main->MakeCurrent();
  const CTestRPGRecord rpg;
  auto* clan = static_cast<CAiClan*>(GdGetPlugins().createComputerClan(name.c_str(), rpg, faction, team, 0));
  return clan;
}

CTestFigure* CAiTestGame::AddFigure(uint32_t owner, uint8_t team, uint32_t task, float x, float z, uint32_t unit,
                                    uint32_t kind, uint32_t flags) {
  m_main->MakeCurrent();
  auto* figure = new CTestFigure(CGeoVector3(x, 0.0f, z));
  // Owner, team, task and unit are set before registration, so whoever hears of the new figure
  // finds them filled in.
  figure->SetOwnerId(owner);
  figure->SetTeam(team);
  figure->SetTask(task);
  figure->SetUnit(unit, kind);
  figure->SetFlags(flags);
  m_main->GetIdAdministration().RegisterEntity(figure);
  return figure;
}

CTestBuilding* CAiTestGame::AddBuilding(uint32_t owner, uint8_t team, uint16_t type, float x, float z,
                                        bool complete) {
  m_main->MakeCurrent();
  // An unfinished building simply gets no flags.
  auto* building = new CTestBuilding(CGeoVector3(x, 0.0f, z), type, complete ? CGdBuilding::kFlagComplete : 0);
  // Called by its full name to get the base class's owner handling, whatever the test class
  // overrides.
  building->CGdBuilding::SetOwner(owner);
  building->SetTeam(team);
  m_main->GetIdAdministration().RegisterEntity(building);
  // The player is told after the registration and gets the building's id. If the owner is no
  // player, the building stands in the world without being in anyone's list.
  if (CGdPlayerBase* player = CGdPlayerBase::GetPlayerById(owner)) player->AddBuilding(building->GetId(), type);
  return building;
}

// --- the battle --------------------------------------------------------------------------

aitest::SDataFiles CAiTestBattle::Files() {
  aitest::SDataFiles files;
  files.groups = aitest::MilitaryGroups();
  files.realChiefs = true;
  return files;
}

CAiTestBattle::CAiTestBattle(int figuresPerClan) {
  m_main = std::make_unique<CGdMain>(256, 256, false);
  m_main->MakeCurrent();
  m_main->GetGameSettings().SetGameMode(1);
  // A fixed seed before anything is placed: two battles with the same number of figures start from
  // the same random state, so their checksums can be compared step by step.
  m_main->GetGameSettings().GetRandom().Reseed(7);
  CGdIdAdministration& registry = m_main->GetIdAdministration();
  CGdTeamManager& teams = *registry.GetTeamManager();
  const CTestRPGRecord rpg;
  const uint32_t units[] = {aitest::kUnitPlain, aitest::kUnitArcher, aitest::kUnitMage, aitest::kUnitHealingRider,
                            aitest::kUnitFlyer};
  struct SSide {
    const char* name;
    float x, z;
  };
  const SSide sides[] = {{"tm_West", 60.0f, 60.0f}, {"tm_East", 290.0f, 290.0f}};
  std::vector<CAiClan*> clans;
  // Both teams are entered before the first clan is created, so neither clan comes up in a game
  // that lacks its opponent's team.
  for (uint8_t k = 0; k < 2; ++k) {
    SGdTeam team;
    team.number = static_cast<uint8_t>(k + 1);
    teams.AddTeam(sides[k].name, team);
  }
  for (uint8_t k = 0; k < 2; ++k) {
    const uint8_t team = static_cast<uint8_t>(k + 1);
    auto* clan = static_cast<CAiClan*>(
        GdGetPlugins().createComputerClan(k == 0 ? "west" : "east", rpg, 1, team, k));
    clans.push_back(clan);
    auto* hq = new CAiTestBuilding(sides[k].x, sides[k].z, GetFactionTypeId09(1), CGdBuilding::kFlagComplete);
    // The override in CAiTestBuilding would set the field alone; the full name reaches the
    // handling in CGdBuilding.
    hq->CGdBuilding::SetOwner(clan->GetId());
    hq->SetTeam(team);
    registry.RegisterEntity(hq);
    clan->AddBuilding(hq->GetId(), hq->GetTypeId());
    for (int n = 0; n < figuresPerClan; ++n) {
      // Rows of ten, 2 apart. Figure 13 is in the second row at x - 4 and z + 8. The integer
      // division n / 10 is done before the cast, so a row stays straight.
      const float x = sides[k].x + static_cast<float>(n % 10) * 2.0f - 10.0f;
      const float z = sides[k].z + static_cast<float>(n / 10) * 2.0f + 6.0f;
      auto* figure = new CTestFigure(CGeoVector3(x, 0.0f, z));
      figure->SetOwnerId(clan->GetId());
      figure->SetTeam(team);
      // The first five figures get task 1 and the rest task 2. As the units repeat after five, the
      // first group has one of each.
      figure->SetTask(n < 5 ? 1 : 2);
      figure->SetUnit(units[n % 5], 2);
      // The flag in the unit data does not set the figure's own, so the flyers get it here.
      if (units[n % 5] == aitest::kUnitFlyer) figure->SetFlags(CGdFigure::kFlagFlying);
      registry.RegisterEntity(figure);
    }
  }
  // Done after both sides are complete, so the clan activated first already finds the other's
  // headquarters and figures.
  for (CAiClan* clan : clans) clan->Activate();
  // Raiders of the east in the west's base.
  for (int n = 0; n < 3; ++n) {
    // Placed about 11 from the western headquarters and after the activation, so the clans meet
    // them as new arrivals in a running game.
    auto* figure = new CTestFigure(CGeoVector3(70.0f + static_cast<float>(n), 0.0f, 55.0f));
    figure->SetOwnerId(clans[1]->GetId());
    figure->SetTeam(2);
    figure->SetTask(2);
    figure->SetUnit(aitest::kUnitPlain, 2);
    registry.RegisterEntity(figure);
  }
}

CAiTestBattle::CAiTestBattle(const std::string& savegame) {
  CCnkFileInput in(savegame);
  m_main = std::make_unique<CGdMain>(in, kGdModeSavegame, 1, nullptr, 0);
}

// Without the checksum it returns 0, which then is no result and must not be compared.
uint32_t CAiTestBattle::Step(bool checksum) {
  m_main->MakeCurrent();
  m_main->Step(m_main->GetTriggerManager().GetCurrentStep() + 1);
  return checksum ? CTestGame::Checksum(*m_main) : 0;
}

void CAiTestBattle::Save(const std::string& path) {
  m_main->MakeCurrent();
  CCnkFileOutput out(path, 0, 0, false);
  m_main->Save(out, kGdModeSavegame);
  // Closed here so that the file is finished when the caller opens it to load.
  out.Close();
}

// --- a clan that builds ------------------------------------------------------------------

SAiTestBuilderWorld::SAiTestBuilderWorld() {
  CAiTestGame::SOptions options;
  options.width = options.height = 256;
  game = std::make_unique<CAiTestGame>(options);
  team = game->AddTeam("tm_Own");
  clan = game->AddClan("builder", team);
  // AddClan leaves the clan inactive. The team has to exist before that call, which takes its
  // number.
  clan->Activate();
}

SAiTestBuilderWorld::~SAiTestBuilderWorld() = default;

CTestBuilding* SAiTestBuilderWorld::AddUpgradable(uint16_t type, float x) {
  CTestBuilding* b = game->AddBuilding(clan->GetId(), team, type, x, 40.0f);
  // The first flag marks the building as finished. Both are set in one call, which replaces the
  // flags given at creation.
  b->SetBuildingFlags(CGdBuilding::kFlagComplete | CGdBuilding::kFlagRTSRecord);
  // The aspect gets its building through the constructor and is not kept here; the building is
  // returned with it in place.
  new CGdAspectBuildingUpgrade(b, clan->GetId());
  return b;
}
