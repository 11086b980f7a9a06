#pragma once
// The computer player's test kit: writers of the AI data files
// ("AiGroups.xml", "AiBuildingBlackList.xml", "Ranking.lua"), a game-data
// set of units, spells and buildings for classification, a fake of the
// world seam (deposits, rally points, position lists, defence areas), and a
// running game with the computer players plugged in, on a generated map,
// where tests add clans and figures.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ai/AiChiefBase.h"
#include "ai/AiSeams.h"
#include "content/GdTestPlugins.h"
#include "content/TempFolder.h"

class CAiActivity;
class CAiClan;
class CAiMain;
class CGdMain;
class CTestFigure;
class CTestBuilding;
class CTestPathGrid;

namespace aitest {
struct SGroupEntry {
  std::string category;  // empty: no "Category" attribute
  int percent = 0;
};
struct SGroup {
  std::string name;  // empty: no "Name" attribute
  std::vector<SGroupEntry> entries;
};
std::string GroupsXml(const std::vector<SGroup>& groups);
// Ids; a negative id writes an element without "Id".
std::string BlackListXml(const std::vector<int>& ids);

// Units of the classification set (RTS unless said otherwise).
inline constexpr uint32_t kUnitPlain = 500;
inline constexpr uint32_t kUnitWorker = 69;  // produced by the headquarters (131)
inline constexpr uint32_t kUnitHealingRider = 501;    // ability 92, spell 2
inline constexpr uint32_t kUnitFlyingCatapult = 502;  // ability 93, flag bit 1
inline constexpr uint32_t kUnitArcher = 503;          // attack kind 3
inline constexpr uint32_t kUnitMage = 504;            // spell 300 (kind 2)
inline constexpr uint32_t kUnitSpellRanged = 505;     // spell 301 (kind 1), then 117
inline constexpr uint32_t kUnitRodRanged = 506;       // rod attack of spell 301 (kind 1), then spell 117
inline constexpr uint32_t kUnitRodHealer = 507;       // rod attack of spell 199
inline constexpr uint32_t kUnitFlyer = 508;           // flag bit 1 only
inline constexpr uint32_t kUnitSpecial = 80;          // a special unit type, plain otherwise
inline constexpr uint32_t kUnitBit3 = 509;            // flag bit 3, abilities 101 and 102
inline constexpr uint32_t kSpellKind1 = 301;
inline constexpr uint32_t kSpellKind2 = 300;
// Buildings of faction 1 by role; 122 is a player-versus-player type.
inline constexpr uint16_t kBuildingPvP = 122;
inline constexpr uint16_t kBuildingNever = 184;
inline constexpr uint16_t kBuildingPlain = 600;  // produces kUnitPlain and kUnitArcher
// Needs a headquarters (131); produces kUnitPlain and kUnitArcher.
inline constexpr uint16_t kBuildingBarracks = 602;
// Needs a headquarters (131) standing and costs 20 of good 4; offers the
// free building upgrade kUpgradeGated, which runs 500 steps.
inline constexpr uint16_t kBuildingGated = 601;
inline constexpr uint16_t kUpgradeGated = 70;
// Faction 1's housing (role 7) offers kUpgradeHousing, 500 steps.
inline constexpr uint16_t kBuildingHousing = 130;
inline constexpr uint16_t kUpgradeHousing = 71;
// The two alternative unit upgrades of kUnitPlain, partners of each other,
// researched at kBuildingGated, without requirements or costs.
inline constexpr uint16_t kUnitUpgradePlain = 9;
inline constexpr uint16_t kUnitUpgradePlainOther = 10;

// The data files and the game data, below a fresh temporary folder.
struct SDataFiles {
  std::vector<SGroup> groups;
  bool writeGroups = true;
  std::vector<int> blackList;
  bool writeBlackList = true;
  std::string ranking = "-- ranking\nfunction Rank(x) return x end\n";
  bool writeRanking = true;
  // Every new CAiMain gets a CAiTestWorldSeam and a CAiTestChiefFactory
  // (also those that loads create); with `realChiefs` it keeps its own
  // chief factory.
  bool testParts = true;
  bool realChiefs = false;
};
// The compositions the military names, over the classification units.
std::vector<SGroup> MilitaryGroups();
}  // namespace aitest

// An activity's record as its group stores it (type, then record), and the
// activity read back from such bytes, which must all be used.
std::string AiActivityRecord(const CAiActivity& activity);
std::unique_ptr<CAiActivity> AiLoadActivityRecord(const std::string& bytes);

// A fake of what the AI reads of deposits, areas and building positions.
class CAiTestWorldSeam : public IAiWorldSeam {
 public:
  std::vector<SAiDeposit> GetDeposits() const override { return deposits; }
  bool IsInNoBuildArea(float x, float z) const override;
  std::vector<SGdEntityRef> GetDefenseAreas(const std::string& name) const override;
  bool GetRallyPoint(uint32_t buildingId, SAiPoint& point) const override;
  std::vector<SAiPoint> GetPositionPoints(uint32_t buildingId) const override;

  std::vector<SAiDeposit> deposits;
  struct SArea {
    float x, z, radius;
  };
  std::vector<SArea> noBuild;
  std::vector<std::pair<std::string, SGdEntityRef>> defenseAreas;
  // Missing: the building's own position (read from the registry).
  std::map<uint32_t, SAiPoint> rallyPoints;
  std::map<uint32_t, std::vector<SAiPoint>> positions;
};

// A chief that records what the clan tells it ("decide", "figure 12",
// "building 9", "upgrade 4"), for clans that need one; its factory makes
// it for every kind not refused and reads back its u32 count of decisions.
class CAiTestChief : public CAiChiefBase {
 public:
  CAiTestChief(const SGdEntityRef& clan, uint32_t kind) : CAiChiefBase(clan, kind) {}
  CAiTestChief(const SGdEntityRef& clan, uint32_t kind, CBaseStreamInput& in, uint32_t mode,
               CGdListenerLoadSaveLoad* load);
  void Decide() override;
  void OnFigureAdded(CGdFigure& figure) override;
  void OnBuildingAdded(CGdBuilding& building) override;
  void OnBuildingUpgradeAdded(uint32_t upgrade) override;
  void ResetRanks() override { calls.push_back("ranks"); }
  void AddToTechtree(uint32_t id, uint32_t upgrade) override {
    calls.push_back("techtree " + std::to_string(id) + " " + std::to_string(upgrade));
  }
  void Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) const override;
  void WriteCrc(CBaseStreamOutput& out) const override;
  std::vector<std::string> calls;
  uint32_t decisions = 0;
};
class CAiTestChiefFactory : public IAiChiefFactory {
 public:
  // Kinds that get no chief.
  std::vector<uint32_t> refused;
  std::unique_ptr<CAiChiefBase> Create(uint32_t kind, const SGdEntityRef& clan) override;
  std::unique_ptr<CAiChiefBase> Load(uint32_t kind, const SGdEntityRef& clan, CBaseStreamInputSeekable& in,
                                     uint32_t mode, CGdListenerLoadSaveLoad* load) override;
};

// The AI data files and game data in a temporary working folder, and the
// computer players plugged in, while it lives.
class CAiTestData {
 public:
  explicit CAiTestData(const aitest::SDataFiles& files = {});
  ~CAiTestData();
  CAiTestData(const CAiTestData&) = delete;
  CAiTestData& operator=(const CAiTestData&) = delete;
  const CTestTempFolder& Folder() const { return m_folder; }

 private:
  CTestTempFolder m_folder;
  std::unique_ptr<CTestWorkingFolder> m_cwd;
  CTestPluginScope m_plugins;
};

// Two hostile clans (faction 1, the real chiefs) with a headquarters each
// and armies of mixed units around them, on a 358 m map, activated; a few
// of the second clan's warriors stand in the first clan's base. Stored
// buildings make the game savable.
class CAiTestBattle {
 public:
  explicit CAiTestBattle(int figuresPerClan = 30);
  // A savegame of the battle, as the session loads it.
  explicit CAiTestBattle(const std::string& savegame);
  CGdMain& Main() { return *m_main; }
  // The next step; the whole game's checksum after it when asked.
  uint32_t Step(bool checksum = true);
  void Save(const std::string& path);
  static aitest::SDataFiles Files();

 private:
  std::unique_ptr<CGdMain> m_main;
};

// A new game with the computer players on a flat generated map of
// width × height world cells; mode and human players set as the session
// sets them. Clans and figures are added by the test.
class CAiTestGame {
 public:
  struct SOptions {
    uint16_t width = 64;
    uint16_t height = 64;
    uint32_t gameMode = 1;
    uint8_t humans = 1;
    aitest::SDataFiles files;
  };
  CAiTestGame() : CAiTestGame(SOptions()) {}
  explicit CAiTestGame(const SOptions& options);
  ~CAiTestGame();

  CGdMain& Main() { return *m_main; }
  CAiMain& Ai();
  CAiTestWorldSeam* Seam();
  CAiTestChiefFactory* Chiefs();
  // The recording path grid of the world: sectors and clearances are settable.
  CTestPathGrid& PathGrid();
  uint32_t GetStep();
  // Runs the next n steps.
  void Run(uint32_t steps);

  // A registered team of that name (hostile to all others).
  uint8_t AddTeam(const std::string& name);
  CAiClan* AddClan(const std::string& name, uint8_t team, uint32_t faction = 1);
  // A registered figure of the owner; set up before registration so that
  // the clans see it as it is born.
  CTestFigure* AddFigure(uint32_t owner, uint8_t team, uint32_t task, float x, float z, uint32_t unit = 0,
                         uint32_t kind = 2, uint32_t flags = 0);
  CTestBuilding* AddBuilding(uint32_t owner, uint8_t team, uint16_t type, float x, float z, bool complete = true);

 private:
  CAiTestData m_data;
  std::unique_ptr<CGdMain> m_main;
};

// An active clan "builder" of faction 1 on a 256 x 256 map, for the tests of
// its contractors and planners.
struct SAiTestBuilderWorld {
  SAiTestBuilderWorld();
  ~SAiTestBuilderWorld();
  // A finished building of the clan with a building-upgrade aspect.
  CTestBuilding* AddUpgradable(uint16_t type, float x);

  std::unique_ptr<CAiTestGame> game;
  uint8_t team = 0;
  CAiClan* clan = nullptr;
};
