#pragma once
// The headless skirmish: two computer players on hostile teams, on a
// generated map (open ground, one obstacle, deposits of goods 1, 4 and 5
// near each base and in the centre, a headquarters in each player kit,
// a defence and a no-build area, neutral creatures), started through the
// session's map start with a game setup as the start-up generators fill it,
// run step by step with the checksum after each step, and tallied per clan.
// A library that the tool, the benchmark and the tests share.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/GeoVector3.h"

class CGdMain;
class CGdWorld;
class CLogCmdSender;
class CLogMapDescription;
class CLogTeamSetup;
class CLogGameStart;
class ILogClock;
class CTestTempFolder;
class CTestWorkingFolder;
class CTestPluginScope;
namespace resbuild {
struct GameData;
}

// The harness scene's forces, placed by the map writer for display and
// frame-time runs: a side's figures in ranks facing the other side across the
// centre (melee warriors in front, then ranged warriors, workers last), and
// its buildings in two rows behind them, some of them damaged.
struct SSkirmishHarness {
  uint32_t figures = 100;   // a side: a fifth workers, the rest melee and ranged warriors
  uint32_t buildings = 10;  // a side
  // Of a side's buildings, at 40 % of their health. Maps keep no health:
  // the map's own script sets it in the first step, so that the map's
  // replays re-simulate the game (the map writer tags those buildings and
  // writes the script beside the map).
  uint32_t damaged = 5;
};

// The forest scene's vegetation, placed by the map writer for display: trees
// of the three dev species on a hill in the north-west, and the three grass
// layers with their density maps around it and a bare path through the
// stencil. Trees are map objects of no one; nothing of the game's rules
// reads them.
struct SSkirmishForest {
  uint32_t trees = 200;
  // The forest's middle; unset: SkirmishForestCentre of the map.
  std::optional<CGeoVector3> centre;
};
// The forest's middle on a map of `cells` cells (the forest scene's focus).
CGeoVector3 SkirmishForestCentre(uint16_t cells);

struct SSkirmishOptions {
  uint32_t seed = 1;
  // 3 player versus player, 1 single player.
  uint32_t gameMode = 3;
  // Writes ".\ai.off" into the working folder: the clans stay idle.
  bool aiOff = false;
  // Neutral creatures on the map: a pack between the bases (wider with its
  // size) and one in four near the bases.
  uint32_t creatures = 12;
  // The map's side in world cells (a power of two); smaller maps scale every
  // distance of the standard map (256).
  uint16_t cells = 256;
  // Tally the clans after every step (the summary); off for timing.
  bool tally = true;
  // A third, human player of its own team ("pl_Human", global player 100,
  // the local player) with a headquarters in the fourth corner; hostile to
  // all. Commands for it are scripted with At.
  bool human = false;
  // Records the game to this replay file (relative to the folder) when set.
  std::string replayPath;
  // The working folder that receives the content, the map and savegames;
  // empty: a fresh temporary folder, removed at the end.
  std::string folder;
  // The harness scene's forces on the map (and no creatures: the front
  // stands where they would walk).
  std::optional<SSkirmishHarness> harness;
  // The forest scene's trees and grass on the map.
  std::optional<SSkirmishForest> forest;
  // The water scene's ground, waters and props on the map (SkirmishWaterScene).
  bool water = false;
  // Records added to the content's game data (after the forest's).
  std::function<void(resbuild::GameData&)> addRecords;
};

// The water scene, in metres on a map of `cells` (128 or more; made for
// 128): a plain 3 m high whose ground falls over the last 24 m of the east
// to a coast 7 m lower, into the sea that the visuals draw at 2 m below 0
// beyond it (the coast's depth also lines the first column, which the
// ground wraps to);
// basins hold a lake (water kind 1), a winding river (2), a lava pool (3,
// lava set "Lava1") and a pond (4), sand on their shores; a row of props,
// one for each effect material, stands between the lake and the coast; a
// creature (the wader) stands dry at the lake's western shore.
struct SSkirmishWaterScene {
  struct SBasin {
    float x, z;     // centre
    float radius;   // where the ground meets the plain
    float depth;    // at the centre
    float level;    // of the water
    uint32_t kind;  // water kind
  };
  float size = 0.0f;  // of the map
  float plain = 3.0f;  // the ground's height away from the waters and the coast
  SBasin lake{}, pool{}, pond{};
  // The river: its course winds about x = riverX from riverZ0 to riverZ1.
  float riverX = 0.0f, riverZ0 = 0.0f, riverZ1 = 0.0f, riverWidth = 0.0f, riverDepth = 0.0f, riverLevel = 0.0f;
  float coastWidth = 24.0f, coastDepth = 7.0f;
  float propX = 0.0f, propZ0 = 0.0f, propSpacing = 0.0f;
  float waderX = 0.0f, waderZ = 0.0f;
  // The ground's height (before the basins' water) at (x, z).
  float GroundAt(float x, float z) const;
  // The river's course: its centre's x at z.
  float RiverCentre(float z) const;
};
SSkirmishWaterScene SkirmishWaterScene(uint16_t cells);

// One player entry of a map written by WriteSkirmishMap: the team-setup
// entry and the base its kit starts with (a headquarters, the goods, the
// start workers; with `deposits` six deposits of each good around it and a
// defence zone named after the team).
struct SSkirmishMapSlot {
  std::string name;
  uint32_t type = 2;  // 1 human, 2 computer, 3 open
  uint32_t race = 1;
  uint8_t color = 0;  // player number, 0-based
  std::string kit;  // each place its own (a closed place's kit goes at the start)
  bool deposits = true;
  uint16_t stone = 1500;
  uint16_t silver = 800;
  uint16_t verdin = 600;
  uint32_t startWorkers = 0;  // 0: the kit's default
};
struct SSkirmishMapTeam {
  std::string name;
  std::vector<SSkirmishMapSlot> slots;
};
// A skirmish map: open ground, an obstacle, deposits in the centre, a no-build
// area, neutral creatures, and a base for every slot (at most two with
// deposits, in opposite corners, and two without, in the others); every team
// is hostile to every other.
struct SSkirmishMapSpec {
  uint32_t seed = 1;
  uint16_t cells = 256;
  uint32_t creatures = 12;
  std::vector<SSkirmishMapTeam> teams;
  // The team setup's name, which the host set-ups list.
  std::string setupName = "skirmish";
  std::string title;          // the description's title tag (chunk 9010)
  uint8_t kind = 1;           // the description's map kind: 1 versus, 2 cooperative
  uint32_t minLevel = 0;      // the description's avatar levels
  uint32_t maxLevel = 30;
  uint32_t previewSize = 0;   // a square preview of the painted ground of this size; 0: none
  bool groundPicture = false;  // the minimap's ground picture beside it (WriteMapGroundPicture)
  // Forces of the first two bases' slots (in slot order) in the centre.
  std::optional<SSkirmishHarness> harness;
  std::optional<SSkirmishForest> forest;
  // The water scene's ground, waters and props (SkirmishWaterScene).
  bool water = false;
  // The map's opening and day music and its atmosphere sets (day first,
  // night third); empty: a silent map.
  std::string musicOpener;
  std::string musicLoop;
  std::array<std::string, 4> atmosphere;
};
// A map file as the game reads it: the world, the one team setup and the
// description. Throws std::runtime_error naming the path when it cannot.
void WriteMapFile(CGdMain& main, const CLogTeamSetup& teams, const CLogMapDescription& description,
                  const std::string& path);
// The map's ground as the minimap shows it, 256 x 256 (a map that is not
// square centred between black bands, as the minimap fits it): each cell in
// its ground texture's colour, lit from above, water blue, the far end of
// the map (the largest z) at the top. Written as a TGA named
// kToolMapGroundPicture into the map's picture folder ("<folder>/<map name>/UI/"),
// where devdata turns it into the game's JPEG. Throws std::runtime_error.
void WriteMapGroundPicture(const CGdWorld& world, const std::string& mapPath);
// The same picture as ARGB rows of `size` x `size`, the far end first.
std::vector<uint32_t> PaintMapGround(const CGdWorld& world, uint32_t size);
// Writes the map file; needs the skirmish's content loaded (CSkirmishContent).
// Throws std::runtime_error when it cannot.
void WriteSkirmishMap(const SSkirmishMapSpec& spec, const std::string& path);

// The dev game folder's skirmish: the content (skirmish::ContentFiles) and
// one map, base/map/PVP/Duel_1vs1.map: two teams of race 1, the first with
// one open entry (the human), the second with one computer entry, each with
// a base of faction 1 (a headquarters, start workers and goods), and a
// description with a title tag and a preview; `addRecords` as for
// skirmish::ContentFiles. Also the networked games' maps: a versus map of
// two teams of two places for humans or computers, and a cooperative map
// (levels 1 to 30) of two human places against a computer. Throws
// std::runtime_error.
inline constexpr const char* kSkirmishDevMap = "base/map/PVP/Duel_1vs1.map";
inline constexpr const char* kSkirmishDevFourMap = "base/map/PVP/Four_2vs2.map";
inline constexpr const char* kSkirmishDevCoopMap = "base/map/Coop/Keep_Coop.map";
inline constexpr const char* kSkirmishDevMapTitle = "MapTitleDuel1vs1";
// `writeMaps` writes further maps into the folder while the content is loaded.
void StageSkirmishGame(const std::string& gameFolder,
                       const std::function<void(resbuild::GameData&)>& addRecords = nullptr,
                       const std::function<void(const std::string& gameFolder)>& writeMaps = nullptr);

// What a clan did, tallied from the game after every step.
struct SSkirmishClanSummary {
  std::string name;
  uint32_t id = 0;
  // Buildings finished, by role (1 to 14).
  std::map<uint32_t, uint32_t> finishedByRole;
  uint32_t workersProduced = 0;
  uint32_t warriorsProduced = 0;
  // Goods the stock gained (deliveries and refunds), by good.
  std::map<uint32_t, uint32_t> delivered;
  uint32_t upgradesStarted = 0;
  uint32_t attackGroupsLaunched = 0;
  uint32_t mainAttacks = 0;
  // Step of the first main attack; 0: none.
  uint32_t firstMainAttack = 0;
  // Figures of others (clan or creature) that died next to this clan's
  // fighters; figures of this clan that died.
  uint32_t kills = 0;
  uint32_t losses = 0;
  // Buildings of others destroyed next to this clan's figures; own buildings lost.
  uint32_t buildingsDestroyed = 0;
  uint32_t buildingsLost = 0;
  // Step at which a figure of this clan first lost health; 0: never.
  uint32_t firstFight = 0;
  // Step at which the clan was first provoked (attacked or enemies sighted,
  // its blackboard's junction 0); 0: never.
  uint32_t provoked = 0;
  // Step at which the game declared the clan defeated, and at which it
  // declared it the winner (its end-of-game flags); 0: never.
  uint32_t defeated = 0;
  uint32_t won = 0;

  // The clan as it stands after the last step: living figures by kind,
  // complete buildings by role, goods in stock by good.
  uint32_t workers = 0;
  uint32_t warriors = 0;
  uint32_t heroes = 0;
  std::map<uint32_t, uint32_t> standingByRole;
  std::map<uint32_t, uint32_t> stock;
};

// The skirmish's content in a working folder, the folder as the working
// folder, a fresh database and the game's own plug-ins, while it lives: what
// a skirmish game, or a replay or savegame of one, runs on.
// Writes one content file at `path` below `folder`, making its folders.
// Throws std::runtime_error.
void WriteSkirmishContentFile(const std::string& folder, const std::string& path, const std::string& bytes);

class CSkirmishContent {
 public:
  // `folder` empty: a fresh temporary folder, removed at the end.
  CSkirmishContent(const std::string& folder, bool aiOff,
                   const std::function<void(resbuild::GameData&)>& addRecords = nullptr);
  ~CSkirmishContent();
  CSkirmishContent(const CSkirmishContent&) = delete;
  CSkirmishContent& operator=(const CSkirmishContent&) = delete;
  const std::string& Folder() const { return m_folder; }

 private:
  std::unique_ptr<CTestTempFolder> m_temp;
  std::unique_ptr<CTestWorkingFolder> m_cwd;
  std::unique_ptr<CTestPluginScope> m_plugins;
  std::string m_folder;
};

// A clan's forces as they stand: living figures by kind.
struct SSkirmishForces {
  std::string name;
  uint32_t workers = 0;
  uint32_t warriors = 0;
  uint32_t heroes = 0;
};

class CSkirmish {
 public:
  using Command = std::function<void(CLogCmdSender&)>;

  // A new skirmish.
  explicit CSkirmish(const SSkirmishOptions& options);
  // A savegame of a skirmish, loaded through the session's start path.
  CSkirmish(const SSkirmishOptions& options, const std::string& savegame);
  ~CSkirmish();
  CSkirmish(const CSkirmish&) = delete;
  CSkirmish& operator=(const CSkirmish&) = delete;

  // Runs the next step; the game's full checksum after it (0 without).
  // Throws when the step does not run (the game stopped advancing).
  uint32_t Step(bool checksum = true);
  // Milliseconds the game took for the last step (the session's tick alone).
  double GetLastTickMs() const { return m_lastTickMs; }
  uint32_t GetStep() const;
  // Runs n steps; the checksums after each.
  std::vector<uint32_t> Run(uint32_t steps);
  // A savegame through the session's save.
  void Save(const std::string& path);
  // Commands given at a step: sent before the tick that runs it.
  void At(uint32_t step, Command command) { m_commands[step].push_back(std::move(command)); }
  // Takes a game started elsewhere on this content (a campaign load, say)
  // in place of the running one; the tally starts afresh.
  void Adopt(std::unique_ptr<CLogGameStart> game);
  ILogClock& Clock();

  CGdMain& Main();
  CLogGameStart& Game() { return *m_game; }
  const std::string& Folder() const { return m_content->Folder(); }
  // The ids of the two clans, in slot order.
  std::vector<uint32_t> Clans() const;
  std::vector<SSkirmishClanSummary> Summary() const;
  // How many figures the game holds (alive or not).
  uint32_t CountFigures();
  // Each clan's living figures by kind, in slot order (without the tally).
  std::vector<SSkirmishForces> Forces();

 private:
  class CClock;
  struct STally;
  void Prepare(const SSkirmishOptions& options);
  void WriteMap(const SSkirmishOptions& options, const std::string& path);
  void Observe();

  std::unique_ptr<CSkirmishContent> m_content;
  std::unique_ptr<CClock> m_clock;
  std::unique_ptr<CLogGameStart> m_game;
  std::unique_ptr<STally> m_tally;
  std::map<uint32_t, std::vector<Command>> m_commands;
  bool m_tallying = true;
  double m_lastTickMs = 0.0;
};

// Grows a new game of these options until both clans' warriors stand at the
// computer players' cap, or for `maxSteps`, and saves it where both armies
// were largest together (checked every 100 steps: the larger smaller army,
// then the larger sum): armies at their cap and in the field, for the
// benchmarks. The forces at the step it was saved.
struct SSkirmishGrown {
  uint32_t step = 0;
  std::vector<SSkirmishForces> forces;
};
SSkirmishGrown SkirmishGrowArmies(const SSkirmishOptions& options, const std::string& savegame, uint32_t maxSteps);
// The harness scene's entities of each clan, in slot order: its living
// figures and its standing buildings, by ascending id.
struct SSkirmishHarnessSide {
  uint32_t clan = 0;
  std::vector<uint32_t> figures;
  std::vector<uint32_t> buildings;
};
std::vector<SSkirmishHarnessSide> SkirmishHarnessSides(CSkirmish& game);

// "Warlord: 24 workers, 100 warriors, 0 heroes; Steward: ...".
std::string SkirmishForcesText(const std::vector<SSkirmishForces>& forces);

// The clan the game declared the winner (several of one team: their names
// joined by ", "); in a mode without a victory rule the one clan the game has
// not defeated when it defeated every other; "" while there is none.
std::string SkirmishWinner(const std::vector<SSkirmishClanSummary>& clans);
// The summaries as a JSON document: {"step": n, "winner": "...", "clans": [...]}.
std::string SkirmishSummaryJson(uint32_t step, const std::vector<SSkirmishClanSummary>& clans);
// The summaries as lines of text, the winner's line last.
std::string SkirmishSummaryText(const std::vector<SSkirmishClanSummary>& clans);
// One row of the time series, a JSON line: the step, the last step's
// milliseconds and the mean over the steps since the previous row, and per
// clan its figures by kind, complete buildings by role, goods in stock and
// delivered, kills and losses.
std::string SkirmishSeriesRow(uint32_t step, double tickMs, double meanTickMs,
                              const std::vector<SSkirmishClanSummary>& clans);
