#include "Skirmish.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <stdexcept>


#include "ReplayCheck.h"
#include "SkirmishFixture.h"
#include "SkirmishVisualContent.h"
#include "ToolTerrainTextures.h"
#include "ai/AiActivity.h"
#include "ai/AiActivityAttack.h"
#include "ai/AiBlackboard.h"
#include "ai/AiClan.h"
#include "ai/AiGroup.h"
#include "app/AppPlugins.h"
#include "base/CnkFileInput.h"
#include "base/CnkFileOutput.h"
#include "base/FsFileSystem.h"
#include "gd/core/GdComputerPlayers.h"
#include "gd/GdMain.h"
#include "gd/aspect/GdAspectBuildingUpgrade.h"
#include "gd/aspect/GdAspectHealth.h"
#include "gd/aspect/GdAspectNPCTag.h"
#include "gd/aspect/GdAspectPlayerKit.h"
#include "gd/core/GdTriggerManager.h"
#include "gd/entity/GdBuilding.h"
#include "gd/entity/GdEntityArea.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdObject.h"
#include "gd/entity/GdObjectResource.h"
#include "gd/entity/GdPlayerBase.h"
#include "gd/entity/GdPlayerKit.h"
#include "gd/entity/GdTeamManager.h"
#include "gd/world/GdGrass.h"
#include "gd/world/GdWater.h"
#include "gd/world/GdWorld.h"
#include "geo/TrnHeightField.h"
#include "log/LogClock.h"
#include "log/LogCmdSender.h"
#include "log/LogGameSetup.h"
#include "log/LogGameStart.h"
#include "log/LogTeamSetup.h"
#include "log/LogTrigger.h"
#include "log/LogTypeBase.h"
#include "res/ResMain.h"
#include "res/ResMeshCache.h"
#include "rpg/RPGData.h"
#include "content/GdTestPlugins.h"
#include "content/TempFolder.h"

namespace {
// The standard map: 256 cells of 1.4 m a side (358 m), the bases in
// opposite corners; smaller maps scale every distance.
constexpr float kStandardSize = 256.0f * CGdWorld::kCellMetres;
constexpr float kBaseInset = 70.0f;
constexpr uint32_t kCreaturesOnTheWay = 12;
constexpr const char* kMapFile = "skirmish.map";
// The two profiles, which name the teams and with them the clans.
constexpr const char* kProfiles[2] = {"Warlord", "Steward"};
constexpr const char* kKits[2] = {"pk_kit1", "pk_kit2"};
constexpr const char* kHumanKit = "pk_kit3";
constexpr uint32_t kHumanGlobalPlayer = 100;
constexpr float kKillRadius = 25.0f;
constexpr int kDepositsPerGood = 6;
constexpr uint32_t kStartStone = 1500;
constexpr uint32_t kStartSilver = 800;
constexpr uint32_t kStartVerdin = 600;

// The activities of every attack group (also the "attack there" of a found
// base and the guards of defence zones).
bool IsAttack(uint32_t type) {
  return type == kAiActivityAttackPlayer || type == kAiActivityAttackThing || type == kAiActivityAttackUnit ||
         type == kAiActivityAttackAll || type == kAiActivityAttackBase;
}
// The military's main attack: its choice of target, a group that goes home
// afterwards (the guards of defence zones stay).
bool IsMainAttack(const CAiActivity* activity) {
  const auto* attack = dynamic_cast<const CAiActivityAttackBase*>(activity);
  if (!attack || attack->GetGoHome() != 1) return false;
  const uint32_t type = activity->GetType();
  return type == kAiActivityAttackPlayer || type == kAiActivityAttackThing || type == kAiActivityAttackUnit ||
         type == kAiActivityAttackAll;
}


// A figure's kind by its task: 0 worker, 1 warrior, 2 hero (the avatar too).
int FigureKind(const CGdFigure& f) {
  const uint32_t task = f.GetTask();
  if (task == CGdFigure::kTaskWorker) return 0;
  return task == CGdFigure::kTaskHero || task == CGdFigure::kTaskAvatar ? 2 : 1;
}

// The map's own draws, apart from the game's generator.
struct SMapRandom {
  uint32_t state;
  uint32_t Next(uint32_t n) {
    state = state * 1103515245u + 12345u;
    return n == 0 ? 0 : (state >> 8) % n;
  }
  float Jitter(float amplitude) {
    return (static_cast<float>(Next(2001)) / 1000.0f - 1.0f) * amplitude;
  }
};
}  // namespace

class CSkirmish::CClock : public ILogClock {
 public:
  float GetTime() override { return time; }
  void Update() override {}
  float time = 0.0f;
};

// Polls the game after every step: what it reads changes nothing.
struct CSkirmish::STally {
  struct SFigure {
    uint32_t owner;
    float x, z;
    float health;
  };
  std::vector<SSkirmishClanSummary> clans;
  std::map<uint32_t, SFigure> figures;  // the living ones seen last step
  std::map<uint32_t, SFigure> buildings;  // the standing ones seen last step
  std::set<uint32_t> finished;
  // Each clan's stock of goods 1, 4 and 5 last step.
  std::map<uint32_t, std::array<uint32_t, 3>> stock;
  std::map<uint32_t, uint32_t> upgraders;  // building -> running upgrade start step
  std::map<uint32_t, uint32_t> groupActivity;
  bool primed = false;

  // The clan other than `owner` with a living figure nearest to (x, z)
  // within the kill radius: whoever did the deed.
  SSkirmishClanSummary* NearestOtherClan(const std::map<uint32_t, SFigure>& living, uint32_t owner, float x,
                                         float z) {
    SSkirmishClanSummary* found = nullptr;
    float best = kKillRadius * kKillRadius;
    for (const auto& [id, o] : living) {
      SSkirmishClanSummary* c = Clan(o.owner);
      if (!c || o.owner == owner) continue;
      const float d = (o.x - x) * (o.x - x) + (o.z - z) * (o.z - z);
      if (d < best) {
        best = d;
        found = c;
      }
    }
    return found;
  }
  SSkirmishClanSummary* Clan(uint32_t id) {
    for (SSkirmishClanSummary& c : clans) {
      if (c.id == id) return &c;
    }
    return nullptr;
  }
};

void WriteSkirmishContentFile(const std::string& folder, const std::string& path, const std::string& bytes) {
  const std::filesystem::path full = std::filesystem::path(folder) / path;
  std::error_code ec;
  std::filesystem::create_directories(full.parent_path(), ec);
  std::ofstream out(full, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("could not write " + full.string());
}

CSkirmishContent::CSkirmishContent(const std::string& folder, bool aiOff,
                                   const std::function<void(resbuild::GameData&)>& addRecords) {
  if (folder.empty()) {
    m_temp = std::make_unique<CTestTempFolder>();
    m_folder = m_temp->Path();
  } else {
    m_folder = folder;
  }
  // The content goes below the folder, which stays the working folder while
  // the game runs: the database and models are read from it.
  for (const auto& [path, content] : skirmish::ContentFiles(addRecords)) WriteSkirmishContentFile(m_folder, path, content);
  // The switch file, as the game names it (".\\ai.off": "ai.off" in the
  // working folder).
  const std::string aiOffPath = m_folder + "/ai.off";
  std::remove(aiOffPath.c_str());
  if (aiOff) std::ofstream(aiOffPath) << "off\n";
  m_cwd = std::make_unique<CTestWorkingFolder>(m_folder);
  CResMain::Destroy();
  CResMeshCache::Destroy();
  CResMain::Instance();
  m_plugins = std::make_unique<CTestPluginScope>();
  InstallGamePlugins();
}

CSkirmishContent::~CSkirmishContent() {
  CResMain::Destroy();
  CResMeshCache::Destroy();
  m_cwd.reset();
  m_plugins.reset();
}

CSkirmish::CSkirmish(const SSkirmishOptions& options) {
  Prepare(options);
  WriteMap(options, kMapFile);
  SGameSetup setup;
  setup.Seed = static_cast<uint16_t>(options.seed);
  setup.GameMode = options.gameMode;
  setup.LocalPlayer = options.human ? kHumanGlobalPlayer : 0;
  CCnkFileInput map(kMapFile);
  const CLogTeamSetupList teams = CLogTeamSetupList::Load(map);
  setup.TeamManager = teams.GetTeam(0).GetTeamManager();
  for (uint8_t k = 0; k < 2; ++k) {
    const uint8_t team = static_cast<uint8_t>(4 + k);
    setup.Players.emplace_back(kProfiles[k], 0, static_cast<uint8_t>(k + 1), team, 0, skirmish::kFaction, 2,
                               CRPGData());
  }
  if (options.human) {
    setup.Players.emplace_back("Human", kHumanGlobalPlayer, 3, 6, 0, skirmish::kFaction, 1, CRPGData());
  }
  m_game = CLogGameStart::StartMap(kMapFile, setup, options.replayPath, m_clock.get());
  // Only a new empty game reads the switch file; a game started from a map
  // file does not, so the tool applies it as a single-player start would.
  if (CFsFileSystem::Instance()->FileExists(CGdMain::kAiOffFile)) {
    Main().GetAiMain()->SetState(CGdComputerPlayers::kStateOff);
  }
  Observe();
}

CSkirmish::CSkirmish(const SSkirmishOptions& options, const std::string& savegame) {
  Prepare(options);
  m_game = CLogGameStart::QuickLoad(savegame, SGameSetup(), m_clock.get());
  Observe();
}

CSkirmish::~CSkirmish() {
  m_game.reset();
  m_content.reset();
}

void CSkirmish::Prepare(const SSkirmishOptions& options) {
  m_clock = std::make_unique<CClock>();
  m_tallying = options.tally;
  m_tally = std::make_unique<STally>();
  std::function<void(resbuild::GameData&)> records;
  if (options.forest || options.addRecords) {
    records = [forest = options.forest.has_value(), extra = options.addRecords](resbuild::GameData& data) {
      if (forest) skirmish::AddForestRecords(data);
      if (extra) extra(data);
    };
  }
  m_content = std::make_unique<CSkirmishContent>(options.folder, options.aiOff, records);
}

void CSkirmish::Adopt(std::unique_ptr<CLogGameStart> game) {
  m_game.reset();
  m_game = std::move(game);
  m_tally = std::make_unique<STally>();
  Observe();
}

ILogClock& CSkirmish::Clock() { return *m_clock; }

void CSkirmish::WriteMap(const SSkirmishOptions& options, const std::string& path) {
  SSkirmishMapSpec spec;
  spec.seed = options.seed;
  spec.cells = options.cells;
  spec.creatures = options.harness ? 0 : options.creatures;
  spec.harness = options.harness;
  spec.forest = options.forest;
  spec.water = options.water;
  spec.title = "skirmish";
  for (uint8_t k = 0; k < 2; ++k) {
    SSkirmishMapSlot slot{std::string("pl_") + kProfiles[k], 2, skirmish::kFaction, static_cast<uint8_t>(k + 1),
                          kKits[k]};
    spec.teams.push_back({kProfiles[k], {slot}});
  }
  if (options.human) {
    SSkirmishMapSlot human{"pl_Human", 1, skirmish::kFaction, 3, kHumanKit};
    human.deposits = false;
    human.verdin = 0;
    spec.teams.push_back({"Player", {human}});
  }
  WriteSkirmishMap(spec, path);
}

namespace {
// The harness scene's forces: the two sides face each other across the
// centre on the diagonal between the bases, 16 m between their front ranks,
// each side's buildings in two rows of five (9 m apart) behind its ranks.
// Returns the script tags of the damaged buildings.
std::vector<std::string> PlaceHarness(const SSkirmishHarness& harness, const SSkirmishMapSlot& first,
                                      const SSkirmishMapSlot& second, CLogTeamSetup& teams, float size) {
  std::vector<std::string> damaged;
  constexpr float kGap = 16.0f, kRankSpacing = 1.8f, kFileSpacing = 1.6f, kPerRank = 20.0f;
  constexpr float kBuildingSpacing = 9.0f, kBuildingsBehind = 14.0f;
  // Buildings of every kind but the headquarters, in turn.
  const uint16_t kinds[] = {skirmish::kHousing,    skirmish::kBarracks,   skirmish::kTower,
                            skirmish::kStoneHouse, skirmish::kSilverHouse, skirmish::kVerdinHouse,
                            skirmish::kStable};
  const float centre = size * 0.5f;
  const float diagonal = std::sqrt(0.5f);
  const SSkirmishMapSlot* slots[2] = {&first, &second};
  for (int side = 0; side < 2; ++side) {
    const SSkirmishMapSlot& slot = *slots[side];
    uint8_t team = 0;
    for (uint8_t n = 1; n <= 8 && team == 0; ++n) {
      for (const SLogTeamSlot& s : teams.TeamGet(n).Slots) {
        if (s.Name == slot.name) team = n;
      }
    }
    // Towards the other side (the first side's base is at the low corner).
    const float toward = side == 0 ? 1.0f : -1.0f;
    const float dx = toward * diagonal, dz = toward * diagonal;  // forwards
    const float px = diagonal, pz = -diagonal;                  // along the front
    // The side's front rank, half the gap from the centre.
    const float frontX = centre - dx * kGap * 0.5f, frontZ = centre - dz * kGap * 0.5f;
    const float yaw = side == 0 ? 0.785398f : 3.926991f;
    const uint32_t workers = harness.figures / 5;
    const uint32_t warriors = harness.figures - workers;
    for (uint32_t n = 0; n < harness.figures; ++n) {
      // Melee then ranged warriors rank by rank, the workers behind.
      const bool worker = n >= warriors;
      const uint32_t unit = worker ? skirmish::kWorker : (n < (warriors + 1) / 2 ? skirmish::kMelee : skirmish::kRanged);
      const float rank = std::floor(static_cast<float>(n) / kPerRank);
      const float file = static_cast<float>(n % static_cast<uint32_t>(kPerRank)) - (kPerRank - 1.0f) * 0.5f;
      const float back = rank * kRankSpacing;
      SGdFigureCreateInfo info;
      info.x = frontX - dx * back + px * file * kFileSpacing;
      info.z = frontZ - dz * back + pz * file * kFileSpacing;
      info.unit = &CResMain::Instance()->UnitGetRTS(unit);
      info.task = worker ? CGdFigure::kTaskWorker : CGdFigure::kTaskUnit;
      info.team = team;
      CGdFigure* figure = GdGetPlugins().createFigure(info);
      if (!figure) throw std::runtime_error("WriteSkirmishMap: a harness figure cannot be placed");
      figure->SetAngle(yaw, true);
      new CGdAspectPlayerKit(figure, slot.kit);
    }
    const float ranks = std::ceil(static_cast<float>(harness.figures) / kPerRank);
    const float rows = (ranks - 1.0f) * kRankSpacing + kBuildingsBehind;
    const uint32_t perRow = (harness.buildings + 1) / 2;
    for (uint32_t n = 0; n < harness.buildings; ++n) {
      const float back = rows + static_cast<float>(n / perRow) * kBuildingSpacing;
      const float along = (static_cast<float>(n % perRow) - (static_cast<float>(perRow) - 1.0f) * 0.5f) * kBuildingSpacing;
      const float x = frontX - dx * back + px * along;
      const float z = frontZ - dz * back + pz * along;
      CGdBuilding* building = CGdBuilding::Create(CGeoVector3(x, 0.0f, z), 0.0f, kinds[n % std::size(kinds)], false,
                                                  1, 0, true, team);
      if (!building) throw std::runtime_error("WriteSkirmishMap: a harness building cannot be placed");
      new CGdAspectPlayerKit(building, slot.kit);
      // The damaged ones spread evenly over the rows.
      if ((n + 1) * harness.damaged / harness.buildings != n * harness.damaged / harness.buildings) {
        damaged.push_back("bd_harness_" + std::to_string(side) + "_" + std::to_string(n));
        new CGdAspectNPCTag(building, damaged.back());
      }
    }
  }
  return damaged;
}

// The map's script ("<map>/script/_<map>.lua" beside the map file): the
// damaged buildings of the harness at 40 % of their health in the first step.
// A map without them has no script (one left by an earlier map goes).
void WriteHarnessScript(const std::string& mapPath, const std::vector<std::string>& damaged) {
  const std::filesystem::path map(mapPath);
  const std::string name = map.stem().string();
  const std::string file = name + "/script/_" + name + ".lua";
  if (damaged.empty()) {
    std::error_code ignored;
    std::filesystem::remove(map.parent_path() / file, ignored);
    return;
  }
  std::string script =
      "-- The harness scene's damaged buildings, at 40 % of their health from the first step.\n"
      "local m = ScriptMain:CreateStateMachine(\"harness\", 0)\n"
      "local t = m:AddState(\"Start\"):AddTransition(\"damage\", m:AddState(\"Done\"))\n";
  for (const std::string& tag : damaged) {
    script += "t:AddAction(CScriptActionHealthModify(\"" + tag +
              "\", CScriptActionHealthModify.Assign, 40, CScriptActionHealthModify.Health))\n";
  }
  WriteSkirmishContentFile(map.parent_path().string(), file, script);
}
}  // namespace

CGeoVector3 SkirmishForestCentre(uint16_t cells) {
  // North-west of the map, by the free corner: clear of both bases, the way
  // between them and the deposits.
  const float size = static_cast<float>(cells) * CGdWorld::kCellMetres;
  return {size * 0.28f, 0.0f, size * 0.72f};
}

namespace {

// The forest: a hill under the trees, the trees of the three species on it,
// and the grass around them with a bare path through the stencil.
void PlaceForest(const SSkirmishForest& forest, CGdWorld& world, CGdIdAdministration& registry, uint16_t cells,
                 SMapRandom& draw) {
  const CGeoVector3 centre = forest.centre.value_or(SkirmishForestCentre(cells));
  const float size = static_cast<float>(cells) * CGdWorld::kCellMetres;
  const float radius = std::min(size * 0.2f, 36.0f);
  CTrnHeightField& heights = world.EditHeightField();
  const uint32_t columns = heights.GetLevelWidth(0), rows = heights.GetLevelHeight(0);
  for (uint32_t r = 0; r < rows; ++r) {
    for (uint32_t c = 0; c < columns; ++c) {
      const float dx = static_cast<float>(c) * heights.GetCellSizeX() - centre.x;
      const float dz = static_cast<float>(r) * heights.GetCellSizeY() - centre.z;
      const float t = std::max(0.0f, 1.0f - std::sqrt(dx * dx + dz * dz) / (radius * 1.6f));
      heights.Sample(c, r) = 9.0f * t * t;
    }
  }
  heights.UpdateMaxima();
  world.RebuildAviaticHeightField();
  for (uint32_t n = 0; n < forest.trees; ++n) {
    float x = 0.0f, z = 0.0f;
    do {
      x = centre.x + draw.Jitter(radius);
      z = centre.z + draw.Jitter(radius);
    } while ((x - centre.x) * (x - centre.x) + (z - centre.z) * (z - centre.z) > radius * radius);
    // Fewer bushes than trees of either kind.
    const uint32_t pick = draw.Next(5);
    const uint32_t species = pick < 2 ? 0 : pick < 4 ? 1 : 2;
    const float yaw = static_cast<float>(draw.Next(628)) / 100.0f;
    auto* tree = new CGdObject(skirmish::kTreeObjects[species], CGeoVector3(x, world.GetHeightAt(x, z), z), yaw);
    registry.RegisterEntity(tree);
  }
  CGdGrass& grass = world.GetGrass();
  SGdGrassLayer meadow = SGdGrassLayer::MakeDefault();
  SGdGrassLayer tall = meadow;
  tall.LayerValue = 24;
  tall.HeightScale = 3.0f;
  tall.BladeColorRed = 0.45f;
  tall.BladeColorGreen = 0.6f;
  tall.BladeColorBlue = 0.1f;
  SGdGrassLayer low = meadow;
  low.LayerValue = 60;
  low.Width = 1.2f;
  low.HeightScale = 1.0f;
  low.BladeColorRed = 0.1f;
  low.BladeColorGreen = 0.45f;
  grass.SetLayer(0, meadow);
  grass.SetLayer(1, tall);
  grass.SetLayer(2, low);
  // Density by the distance from the forest's middle: the meadow all over
  // it, the tall grass in a ring at its edge, the low grass in its heart.
  for (uint32_t layer = 0; layer < CGdGrass::kLayerCount; ++layer) {
    CGdByteGrid& grid = grass.GetDensityGrid(layer);
    const float cell = size / static_cast<float>(std::max<uint32_t>(grid.GetWidth(), 1));
    for (uint32_t y = 0; y < grid.GetHeight(); ++y) {
      for (uint32_t x = 0; x < grid.GetWidth(); ++x) {
        const float dx = (static_cast<float>(x) + 0.5f) * cell - centre.x;
        const float dz = (static_cast<float>(y) + 0.5f) * cell - centre.z;
        const float d = std::sqrt(dx * dx + dz * dz) / radius;
        float density = 0.0f;
        if (layer == 0) density = d < 1.5f ? 100.0f * std::min(1.0f, 1.5f - d) + 30.0f : 0.0f;
        if (layer == 1) density = d > 0.8f && d < 1.3f ? 80.0f : 0.0f;
        if (layer == 2) density = d < 0.6f ? 100.0f : 0.0f;
        grid.GetData()[size_t(y) * grid.GetWidth() + x] = static_cast<uint8_t>(std::min(density, 255.0f));
      }
    }
  }
  // A bare path north-south through the forest, three cells wide.
  CGdBitGrid& stencil = grass.GetStencil();
  const uint32_t path = static_cast<uint32_t>(centre.x / size * static_cast<float>(stencil.GetWidth()));
  for (uint32_t y = 0; y < stencil.GetHeight(); ++y) {
    for (uint32_t x = path - 1; x <= path + 1 && x < stencil.GetWidth(); ++x) stencil.Set(x, y, false);
  }
}

}  // namespace

SSkirmishWaterScene SkirmishWaterScene(uint16_t cells) {
  SSkirmishWaterScene w;
  const float s = static_cast<float>(cells) * CGdWorld::kCellMetres;
  w.size = s;
  // The plain stands 3 m high, so that the waters (and every entity) stay
  // above the world's floor at 0, and 5 m above the sea (2 m below 0). The
  // lake's ground lies 1.8 m below the plain in its middle, its water 0.6 m
  // below: wadeable (up to 0.5 m deep) between 7.5 and 9.8 m from the
  // centre. Every basin stays above the sea.
  w.lake = {s - 52.0f, 34.0f, 12.0f, 1.8f, w.plain - 0.6f, 1};
  w.pool = {s - 40.0f, 60.0f, 5.0f, 1.2f, w.plain - 0.3f, 3};
  w.pond = {s - 44.0f, 10.0f, 4.5f, 1.4f, w.plain - 0.5f, 4};
  w.riverX = s - 74.0f;
  w.riverZ0 = 8.0f;
  w.riverZ1 = 60.0f;
  w.riverWidth = 3.5f;
  w.riverDepth = 1.4f;
  w.riverLevel = w.plain - 0.5f;
  w.propX = s - 30.0f;
  w.propZ0 = 16.0f;
  w.propSpacing = 6.0f;
  w.waderX = w.lake.x - w.lake.radius - 1.5f;
  w.waderZ = w.lake.z;
  return w;
}

float SSkirmishWaterScene::RiverCentre(float z) const { return riverX + 3.0f * std::sin((z - riverZ0) / 8.0f); }

float SSkirmishWaterScene::GroundAt(float x, float z) const {
  // Bowls: the depth falls with the square of the distance to the rim.
  const auto bowl = [](float distance, float radius, float depth) {
    const float q = distance / radius;
    return q < 1.0f ? depth * (1.0f - q * q) : 0.0f;
  };
  float dip = 0.0f;
  for (const SBasin* b : {&lake, &pool, &pond})
    dip = std::max(dip, bowl(std::hypot(x - b->x, z - b->z), b->radius, b->depth));
  const float along = std::clamp(z, riverZ0, riverZ1);
  dip = std::max(dip, bowl(std::hypot(x - RiverCentre(along), z - along), riverWidth, riverDepth));
  const float t = std::clamp((x - (size - coastWidth)) / coastWidth, 0.0f, 1.0f);
  return plain - std::max(dip, coastDepth * t * t * (3.0f - 2.0f * t));
}

namespace {
void AddWaterBody(CGdIdAdministration& registry, float x, float z, float level, uint32_t kind, const char* lava) {
  SGdWaterDescription water;
  water.WaterLevel = level;
  water.Kind = kind;
  water.LavaParameterSet = lava;
  if (!CGdWater::IsPlacable(x, z, level, CGdWater::kVersion))
    throw std::runtime_error("WriteSkirmishMap: a water of the water scene cannot be placed");
  registry.RegisterEntity(new CGdWater(CGeoVector3(x, 0.0f, z), water, CGdWater::kVersion));
}

// The water scene's ground, textures, waters, props and wader.
void ShapeWaterScene(CGdWorld& world, CGdIdAdministration& registry, uint16_t cells, uint8_t creep) {
  const SSkirmishWaterScene w = SkirmishWaterScene(cells);
  CTrnHeightField& field = world.EditHeightField();
  for (uint32_t r = 0; r < field.GetRows(); ++r) {
    for (uint32_t c = 0; c < field.GetColumns(); ++c) {
      // The first column is the last cell's east corner too (the field wraps).
      const float x = c == 0 ? w.size : static_cast<float>(c) * CGdWorld::kCellMetres;
      field.Sample(c, r) = w.GroundAt(x, static_cast<float>(r) * CGdWorld::kCellMetres);
    }
  }
  field.UpdateMaxima();
  // Sand where the ground dips, rock about the lava (the ground textures'
  // slots 3 and 2).
  CGdByteGrid& types = world.GetTypes();
  for (uint32_t y = 0; y < types.GetHeight(); ++y) {
    for (uint32_t x = 0; x < types.GetWidth(); ++x) {
      const float cx = (static_cast<float>(x) + 0.5f) * CGdWorld::kCellMetres;
      const float cz = (static_cast<float>(y) + 0.5f) * CGdWorld::kCellMetres;
      if (std::hypot(cx - w.pool.x, cz - w.pool.z) < w.pool.radius + 2.0f)
        types.Set(x, y, 2);
      else if (std::min({w.GroundAt(cx, cz), w.GroundAt(cx - 1.5f, cz), w.GroundAt(cx + 1.5f, cz)}) < w.plain - 0.05f)
        types.Set(x, y, 3);
    }
  }
  for (const SSkirmishWaterScene::SBasin* b : {&w.lake, &w.pool, &w.pond})
    AddWaterBody(registry, b->x, b->z, b->level, b->kind, b->kind == 3 ? "Lava1" : "");
  const float middle = (w.riverZ0 + w.riverZ1) * 0.5f;
  AddWaterBody(registry, w.RiverCentre(middle), middle, w.riverLevel, 2, "");
  for (uint32_t n = 0; n < skirmish::kEffectPropCount; ++n) {
    auto* prop = new CGdObject(skirmish::kEffectPropFirst + n,
                               CGeoVector3(w.propX, 0.0f, w.propZ0 + w.propSpacing * static_cast<float>(n)), 0.0f);
    registry.RegisterEntity(prop);
  }
  SGdFigureCreateInfo info;
  info.x = w.waderX;
  info.z = w.waderZ;
  info.unit = &CResMain::Instance()->UnitGetNPC(skirmish::kCreature);
  info.team = creep;
  if (!GdGetPlugins().createFigure(info)) throw std::runtime_error("WriteSkirmishMap: the wader cannot be placed");
}
}  // namespace

void WriteSkirmishMap(const SSkirmishMapSpec& spec, const std::string& path) {
  SMapRandom draw{spec.seed * 2654435761u + 17u};
  CLogTeamSetup teams(spec.setupName);
  std::vector<uint8_t> sides;
  // A closed place's kit goes at the start, with every building and figure
  // of that name: a kit that two places shared would take the other's base.
  std::set<std::string> kits;
  for (const SSkirmishMapTeam& team : spec.teams) {
    for (const SSkirmishMapSlot& slot : team.slots) {
      if (!kits.insert(slot.kit).second) {
        throw std::runtime_error("WriteSkirmishMap: two places share the kit " + slot.kit);
      }
    }
  }
  for (const SSkirmishMapTeam& team : spec.teams) {
    const uint8_t number = teams.AddTeam(team.name, 1);
    if (number == 0) throw std::runtime_error("WriteSkirmishMap: too many teams");
    for (const SSkirmishMapSlot& slot : team.slots) {
      teams.TeamGet(number).Slots.push_back(SLogTeamSlot{slot.name, slot.race, slot.type, slot.color, slot.kit});
    }
    sides.push_back(number);
  }
  CGdTeamManager& relations = teams.GetTeamManager();
  const uint8_t creep = 3;
  // The creatures' team after the first two, as the relations were always set.
  sides.insert(sides.begin() + static_cast<std::ptrdiff_t>(std::min<size_t>(2, sides.size())), creep);
  for (const uint8_t a : sides) {
    for (const uint8_t b : sides) {
      if (a != b && !(a == creep && b == creep)) relations.SetRelation(a, b, kGdRelationHostile);
    }
  }
  // Bases with deposits take the opposite corners, in slot order; bases
  // without them the free corners.
  std::vector<const SSkirmishMapSlot*> withDeposits, without;
  for (const SSkirmishMapTeam& team : spec.teams) {
    for (const SSkirmishMapSlot& slot : team.slots) (slot.deposits ? withDeposits : without).push_back(&slot);
  }
  if (withDeposits.size() > 2 || without.size() > 2) throw std::runtime_error("WriteSkirmishMap: at most four bases");
  // The water scene's lake lies in the fourth corner.
  if (spec.water && without.size() > 1) throw std::runtime_error("WriteSkirmishMap: the water scene takes three bases");
  if (spec.water && spec.cells < 128) throw std::runtime_error("WriteSkirmishMap: the water scene needs 128 cells");

  auto main = std::make_unique<CGdMain>(spec.cells, spec.cells, false);
  main->MakeCurrent();
  CGdIdAdministration& registry = main->GetIdAdministration();
  *registry.GetTeamManager() = relations;
  if (spec.water) ShapeWaterScene(*main->GetWorld(), registry, spec.cells, creep);
  const float size = static_cast<float>(spec.cells) * CGdWorld::kCellMetres;
  const float k = size / kStandardSize;
  const float bases[2][2] = {{kBaseInset * k, kBaseInset * k}, {size - kBaseInset * k, size - kBaseInset * k}};
  const float freeCorners[2][2] = {{kBaseInset * k, size - kBaseInset * k}, {size - kBaseInset * k, kBaseInset * k}};
  const float centre = size * 0.5f;
  // The obstacle: a wall of blocking buildings of no one north-west of the
  // centre, beside the open way between the bases.
  for (int n = -2; n <= 2; ++n) {
    const float x = centre + (-45.0f + static_cast<float>(n) * 7.0f) * k;
    const float z = centre + (45.0f + static_cast<float>(n) * 7.0f) * k;
    CGdBuilding::Create(CGeoVector3(x, 0.0f, z), 0.0f, skirmish::kTower, false, 1, 0, true, 1);
  }
  const uint32_t deposits[3] = {skirmish::kStoneDeposit, skirmish::kSilverDeposit, skirmish::kVerdinDeposit};
  const uint32_t goods[3] = {1, 4, 5};
  auto deposit = [&](int kind, float x, float z) {
    auto* d = new CGdObjectResource(deposits[kind], CGeoVector3(x, 0.0f, z), 0.0f, 4000, 4000, goods[kind]);
    registry.RegisterEntity(d);
  };
  auto base = [&](const SSkirmishMapSlot& slot, float bx, float bz, CGdPlayerKit* kit) {
    if (slot.stone) kit->AddGood(CGdPlayerBase::kGoodStone, slot.stone);
    if (slot.silver) kit->AddGood(CGdPlayerBase::kGoodSilver, slot.silver);
    if (slot.verdin) kit->AddGood(CGdPlayerBase::kGoodVerdin, slot.verdin);
    if (slot.startWorkers) kit->SetStartWorkers(slot.startWorkers);
    CGdBuilding* hq =
        CGdBuilding::Create(CGeoVector3(bx, 0.0f, bz), 0.0f, skirmish::kHeadquarters, false, 1, 0, true, 1);
    if (!hq) throw std::runtime_error("WriteSkirmishMap: the headquarters cannot be placed");
    new CGdAspectPlayerKit(hq, slot.kit);
  };
  for (size_t side = 0; side < withDeposits.size(); ++side) {
    const SSkirmishMapSlot& slot = *withDeposits[side];
    const float sign = side == 0 ? 1.0f : -1.0f;
    const float bx = bases[side][0], bz = bases[side][1];
    // Six of each good around the base, 21 to 46 m out: the computer
    // player sizes its workforce by the deposits within reach of its
    // headquarters, so these let it grow past its first sixteen workers.
    for (int kind = 0; kind < 3; ++kind) {
      const float angle = static_cast<float>(kind) * 2.1f + 0.4f;
      for (int n = 0; n < kDepositsPerGood; ++n) {
        const float r = (21.0f + 5.0f * static_cast<float>(n) + draw.Jitter(1.5f)) * k;
        const float a = angle + 0.22f * static_cast<float>(n);
        deposit(kind, bx + sign * r * std::cos(a), bz + sign * r * std::sin(a));
      }
    }
    // Goods for a start, not for the whole game: the clans live on what
    // their workers gather.
    CGdPlayerKit* kit = static_cast<CGdPlayerKit*>(registry.GetEntityByScriptTag(slot.kit));
    if (!kit) kit = CGdPlayerKit::Create(slot.kit);
    base(slot, bx, bz, kit);
    std::string defended;
    for (const SSkirmishMapTeam& team : spec.teams) {
      for (const SSkirmishMapSlot& s : team.slots) {
        if (&s == &slot) defended = team.name;
      }
    }
    registry.RegisterEntity(new CGdEntityAreaDefense(CGeoVector3(bx, 0.0f, bz), 30.0f * k, defended));
  }
  for (size_t n = 0; n < without.size(); ++n) {
    base(*without[n], freeCorners[n][0], freeCorners[n][1], CGdPlayerKit::Create(without[n]->kit));
  }
  // The centre's deposits, south-east of the way between the bases.
  for (int kind = 0; kind < 3; ++kind) {
    deposit(kind, centre + (4.0f + 12.0f * static_cast<float>(kind)) * k, centre - 22.0f * k);
  }
  // No building on the open ground south-east of the centre.
  registry.RegisterEntity(new CGdEntityAreaNoBuild(CGeoVector3(centre + 30.0f * k, 0.0f, centre - 30.0f * k), 12.0f * k));
  main->GetWorld()->SetMusicOpener(spec.musicOpener);
  main->GetWorld()->SetMusicLoop(spec.musicLoop);
  main->GetWorld()->SetAtmosphereNames(spec.atmosphere);
  // Neutral creatures: the first dozen in a pack on the way between the
  // bases, one in four of them near a base; any further ones in two packs in
  // the free corners, where a crowd keeps no clan from building.
  const float pack = (8.0f + 1.5f * std::sqrt(static_cast<float>(spec.creatures))) * k;
  const float cornerPack = (8.0f + 1.5f * std::sqrt(static_cast<float>(spec.creatures) * 0.5f)) * k;
  const CResUnitBase* creature = &CResMain::Instance()->UnitGetNPC(skirmish::kCreature);
  for (uint32_t n = 0; n < spec.creatures; ++n) {
    float x = 0.0f, z = 0.0f;
    if (n >= kCreaturesOnTheWay) {
      const bool east = n % 2 == 0;
      x = (east ? size - kBaseInset * k : kBaseInset * k) + draw.Jitter(cornerPack);
      z = (east ? kBaseInset * k : size - kBaseInset * k) + draw.Jitter(cornerPack);
    } else {
      x = centre + 25.0f * k + draw.Jitter(pack);
      z = centre + 25.0f * k + draw.Jitter(pack);
      if (n % 4 == 1) {
        x = bases[0][0] + (45.0f + draw.Jitter(4.0f)) * k;
        z = bases[0][1] + (20.0f + draw.Jitter(4.0f)) * k;
      } else if (n % 4 == 3) {
        x = bases[1][0] - (45.0f + draw.Jitter(4.0f)) * k;
        z = bases[1][1] - (20.0f + draw.Jitter(4.0f)) * k;
      }
    }
    SGdFigureCreateInfo info;
    info.x = x;
    info.z = z;
    info.unit = creature;
    info.team = creep;
    GdGetPlugins().createFigure(info);
  }
  if (spec.forest) PlaceForest(*spec.forest, *main->GetWorld(), registry, spec.cells, draw);
  std::vector<std::string> damaged;
  if (spec.harness) {
    if (withDeposits.size() != 2) throw std::runtime_error("WriteSkirmishMap: the harness needs two bases");
    damaged = PlaceHarness(*spec.harness, *withDeposits[0], *withDeposits[1], teams, size);
  }
  CLogMapDescription description;
  description.SetTitle(spec.title);
  description.SetKind(spec.kind);
  description.SetMinLevel(spec.minLevel);
  description.SetMaxLevel(spec.maxLevel);
  if (spec.previewSize) {
    // The menus show a stored preview turned upside down: its rows go in
    // from the near end, so the far end of the map shows at the top.
    const uint32_t n = spec.previewSize;
    const std::vector<uint32_t> painted = PaintMapGround(*main->GetWorld(), n);
    std::vector<uint32_t> flipped(painted.size());
    for (uint32_t row = 0; row < n; ++row) {
      std::copy_n(painted.begin() + size_t(n - 1 - row) * n, n, flipped.begin() + size_t(row) * n);
    }
    const std::string tga = ToolTgaBytes(n, n, flipped);
    description.SetPreview({n, n, std::vector<uint8_t>(tga.begin(), tga.end())});
  }
  WriteMapFile(*main, teams, description, path);
  if (spec.groundPicture) WriteMapGroundPicture(*main->GetWorld(), path);
  WriteHarnessScript(path, damaged);
}

std::vector<uint32_t> PaintMapGround(const CGdWorld& world, uint32_t size) {
  const uint32_t kSize = size;
  constexpr uint32_t kWater = 0xFF3A64B4;
  constexpr uint32_t kBlocked = 0xFF3C3C3C;
  const CTrnHeightField& field = world.GetHeightField();
  const CGdByteGrid& types = world.GetTypeGrid();
  const uint32_t w = field.GetColumns(), h = field.GetRows();
  std::vector<uint32_t> argb(size_t(kSize) * kSize, 0xFF000000u);
  if (w >= 2 && h >= 2) {
    // The map's rectangle in the picture, as the minimap fits its shape.
    uint32_t left = 0, top = 0, right = kSize, bottom = kSize;
    if (w > h) {
      top = (kSize - kSize * h / w) / 2;
      bottom = top + kSize * h / w;
    } else if (h > w) {
      left = (kSize - kSize * w / h) / 2;
      right = left + kSize * w / h;
    }
    const float sx = float(w - 1) / float(right - left), sz = float(h - 1) / float(bottom - top);
    for (uint32_t j = top; j < bottom; ++j) {
      const auto cz = static_cast<int32_t>(sz * (float(bottom - j) - 0.5f));
      for (uint32_t i = left; i < right; ++i) {
        const auto cx = static_cast<int32_t>(sx * (float(i - left) + 0.5f));
        const uint8_t flags = world.GetWorldFlag(cx, cz);
        uint32_t colour = kBlocked;
        if (flags & (kGdWorldFlagWater | kGdWorldFlagDeepWater)) {
          colour = kWater;
        } else if (!(flags & kGdWorldFlagBlocked)) {
          // Lit from above and aside: flat ground keeps its colour, slopes
          // facing away darken.
          const CGeoVector3 n = field.GetNormal(static_cast<uint32_t>(cx), static_cast<uint32_t>(cz));
          const float shade = std::clamp(n.x + n.y + n.z, 0.4f, 1.25f);
          const uint32_t ground =
              ToolGroundColour(types.Contains(cx, cz) ? types.Get(uint32_t(cx), uint32_t(cz)) % 32u : 0u);
          colour = 0xFF000000u;
          for (int c = 0; c < 3; ++c) {
            const float v = float((ground >> (16 - 8 * c)) & 0xFF) * shade;
            colour |= uint32_t(std::min(v, 255.0f)) << (16 - 8 * c);
          }
        }
        argb[size_t(j) * kSize + i] = colour;
      }
    }
  }
  return argb;
}

void WriteMapGroundPicture(const CGdWorld& world, const std::string& mapPath) {
  constexpr uint32_t kSize = 256;
  const std::vector<uint32_t> argb = PaintMapGround(world, kSize);
  std::filesystem::path folder(mapPath);
  folder = folder.parent_path() / folder.stem() / "UI";
  std::filesystem::create_directories(folder);
  std::ofstream out(folder / kToolMapGroundPicture, std::ios::binary | std::ios::trunc);
  const std::string bytes = ToolTgaBytes(kSize, kSize, argb);
  if (!out.write(bytes.data(), static_cast<std::streamsize>(bytes.size())) || !out.flush()) {
    throw std::runtime_error("cannot write the ground picture of " + mapPath);
  }
}

void WriteMapFile(CGdMain& main, const CLogTeamSetup& teams, const CLogMapDescription& description,
                  const std::string& path) {
  CCnkFileOutput out(path, 0, 1, false);
  main.Save(out, 1);
  CLogTeamSetupList list;
  list.Add(teams);
  list.Save(out);
  description.Save(out);
  if (!out.Close()) throw std::runtime_error("cannot write the map " + path);
}

void StageSkirmishGame(const std::string& gameFolder, const std::function<void(resbuild::GameData&)>& addRecords,
                       const std::function<void(const std::string& gameFolder)>& writeMaps) {
  CSkirmishContent content(gameFolder, false, addRecords);
  SSkirmishMapSpec spec;
  spec.title = kSkirmishDevMapTitle;
  spec.previewSize = 128;
  spec.groundPicture = true;
  // The tracks and sets the dev folder's sound files provide.
  spec.musicOpener = "base/sound/00_music/mb2_duel_opening.mp3";
  spec.musicLoop = "base/sound/00_music/mb2_duel_day.mp3";
  spec.atmosphere = {"base/sound/04_atmosphere/atmo_day.xml", "", "base/sound/04_atmosphere/atmo_night.xml", ""};
  SSkirmishMapSlot human{"pl_Human", 3, skirmish::kFaction, 0, "pk_kit1"};
  SSkirmishMapSlot computer{"pl_Computer", 2, skirmish::kFaction, 1, "pk_kit2"};
  human.startWorkers = computer.startWorkers = 4;
  spec.teams = {{"Team1", {human}}, {"Team2", {computer}}};
  // The host set-ups show it: one human against the computer.
  spec.setupName = "1 human vs computer";
  std::filesystem::create_directories(std::filesystem::path(gameFolder) / "base/map/PVP");
  WriteSkirmishMap(spec, (std::filesystem::path(gameFolder) / kSkirmishDevMap).string());

  // Four places for humans or computers, two of them with deposits.
  // The world's own two kits for the bases with deposits, two more for the others.
  static constexpr const char* kFourKits[] = {"pk_kit1", "pk_kit3", "pk_kit2", "pk_kit4"};
  SSkirmishMapSpec four = spec;
  four.title = "MapTitleFour2vs2";
  four.setupName = "2 vs 2, up to 4 humans";
  four.teams.clear();
  for (uint8_t t = 0; t < 2; ++t) {
    SSkirmishMapTeam& team = four.teams.emplace_back();
    team.name = t == 0 ? "Team1" : "Team2";
    for (uint8_t p = 0; p < 2; ++p) {
      SSkirmishMapSlot slot{"pl_Player" + std::to_string(2 * t + p + 1), 3, skirmish::kFaction,
                            static_cast<uint8_t>(2 * t + p), kFourKits[2 * t + p]};
      slot.deposits = p == 0;
      slot.startWorkers = 4;
      team.slots.push_back(slot);
    }
  }
  WriteSkirmishMap(four, (std::filesystem::path(gameFolder) / kSkirmishDevFourMap).string());

  SSkirmishMapSpec coop = spec;
  coop.title = "MapTitleKeepCoop";
  coop.kind = 2;
  coop.minLevel = 1;
  coop.maxLevel = 30;
  coop.setupName = "2 humans vs computer";
  SSkirmishMapSlot first{"pl_Hero1", 1, skirmish::kFaction, 0, "pk_kit1"};
  SSkirmishMapSlot second{"pl_Hero2", 1, skirmish::kFaction, 1, "pk_kit3"};
  SSkirmishMapSlot foe{"pl_Foe", 2, skirmish::kFaction, 2, "pk_kit2"};
  second.deposits = false;
  first.startWorkers = second.startWorkers = foe.startWorkers = 4;
  coop.teams = {{"Heroes", {first, second}}, {"Foes", {foe}}};
  std::filesystem::create_directories(std::filesystem::path(gameFolder) / "base/map/Coop");
  WriteSkirmishMap(coop, (std::filesystem::path(gameFolder) / kSkirmishDevCoopMap).string());
  if (writeMaps) writeMaps(gameFolder);
}

uint32_t CSkirmish::Step(bool checksum) {
  CLogTypeBase& session = m_game->GetSession();
  const uint32_t next = m_game->GetTrigger().GetStep() + 1;
  session.GetGdMain()->MakeCurrent();
  if (const auto it = m_commands.find(next); it != m_commands.end()) {
    for (const Command& c : it->second) c(*session.GetCmdSender());
  }
  // Just past the next step's time on the trigger's clock: exactly one step
  // is due.
  float start = 0.0f, rate = 10.0f;
  m_game->GetTrigger().GetTiming(start, rate);
  m_clock->time = LogStepDueTime(start, rate, next);
  const auto begin = std::chrono::steady_clock::now();
  m_game->Tick();
  m_lastTickMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
  // A game that stopped advancing (its end, or a time base that no longer
  // reaches the next step) would leave a caller's run loop spinning.
  if (m_game->GetTrigger().GetStep() != next) {
    throw std::runtime_error("step " + std::to_string(next) + " did not run: the game stopped at step " +
                             std::to_string(m_game->GetTrigger().GetStep()));
  }
  if (m_tallying) Observe();
  return checksum ? ReplayComputeSums(*session.GetGdMain()).full : 0;
}

std::vector<uint32_t> CSkirmish::Run(uint32_t steps) {
  std::vector<uint32_t> sums;
  sums.reserve(steps);
  for (uint32_t n = 0; n < steps; ++n) sums.push_back(Step());
  return sums;
}

uint32_t CSkirmish::GetStep() const { return m_game->GetTrigger().GetStep(); }

void CSkirmish::Save(const std::string& path) { m_game->Save(path, 2); }

CGdMain& CSkirmish::Main() { return *m_game->GetSession().GetGdMain(); }

std::vector<uint32_t> CSkirmish::Clans() const {
  std::vector<uint32_t> ids;
  for (const SSkirmishClanSummary& c : m_tally->clans) ids.push_back(c.id);
  return ids;
}

std::vector<SSkirmishClanSummary> CSkirmish::Summary() const { return m_tally->clans; }

uint32_t CSkirmish::CountFigures() {
  Main().MakeCurrent();
  uint32_t n = 0;
  CGdEntityIterator it(Main().GetIdAdministration(), kGdCategoryFigure);
  while (it.Next()) ++n;
  return n;
}

std::vector<SSkirmishForces> CSkirmish::Forces() {
  CGdMain& main = Main();
  main.MakeCurrent();
  CGdIdAdministration& registry = main.GetIdAdministration();
  std::vector<SSkirmishForces> forces;
  std::vector<uint32_t> ids;
  CGdEntityIterator players(registry, kGdCategoryAiClan);
  while (CGdEntity* e = players.Next()) {
    ids.push_back(e->GetId());
    SSkirmishForces clan;
    clan.name = registry.GetTeamManager()->GetTeamName(static_cast<CGdPlayerBase*>(e)->GetTeam());
    forces.push_back(clan);
  }
  CGdEntityIterator figures(registry, kGdCategoryFigure);
  while (CGdEntity* e = figures.Next()) {
    auto* f = static_cast<CGdFigure*>(e);
    if (!f->IsAlive()) continue;
    for (size_t i = 0; i < ids.size(); ++i) {
      if (ids[i] != f->GetOwner()) continue;
      const int kind = FigureKind(*f);
      ++(kind == 0 ? forces[i].workers : kind == 2 ? forces[i].heroes : forces[i].warriors);
    }
  }
  return forces;
}

SSkirmishGrown SkirmishGrowArmies(const SSkirmishOptions& options, const std::string& savegame, uint32_t maxSteps) {
  CSkirmish game(options);
  SSkirmishGrown grown;
  std::pair<uint32_t, uint32_t> best{0, 0};
  for (uint32_t step = 1; step <= maxSteps; ++step) {
    game.Step(false);
    if (step % 100 != 0) continue;
    std::vector<SSkirmishForces> forces = game.Forces();
    uint32_t smaller = UINT32_MAX, sum = 0;
    for (const SSkirmishForces& f : forces) {
      smaller = std::min(smaller, f.warriors);
      sum += f.warriors;
    }
    if (forces.empty()) smaller = 0;
    if (std::make_pair(smaller, sum) > best) {
      best = {smaller, sum};
      grown = {step, std::move(forces)};
      game.Save(savegame);
    }
    if (smaller >= CGdPlayerBase::kComputerWarriorLimit) break;
  }
  return grown;
}

std::vector<SSkirmishHarnessSide> SkirmishHarnessSides(CSkirmish& game) {
  CGdMain& main = game.Main();
  main.MakeCurrent();
  CGdIdAdministration& registry = main.GetIdAdministration();
  std::vector<SSkirmishHarnessSide> sides;
  CGdEntityIterator players(registry, kGdCategoryAiClan);
  while (CGdEntity* e = players.Next()) sides.push_back({e->GetId(), {}, {}});
  const auto side = [&](uint32_t owner) -> SSkirmishHarnessSide* {
    for (SSkirmishHarnessSide& s : sides) {
      if (s.clan == owner) return &s;
    }
    return nullptr;
  };
  CGdEntityIterator figures(registry, kGdCategoryFigure);
  while (CGdEntity* e = figures.Next()) {
    auto* f = static_cast<CGdFigure*>(e);
    if (SSkirmishHarnessSide* s = f->IsAlive() ? side(f->GetOwner()) : nullptr) s->figures.push_back(f->GetId());
  }
  CGdEntityIterator buildings(registry, kGdCategoryBuilding);
  while (CGdEntity* e = buildings.Next()) {
    auto* b = static_cast<CGdBuilding*>(e);
    if (SSkirmishHarnessSide* s = b->IsAlive() ? side(b->GetOwner()) : nullptr) s->buildings.push_back(b->GetId());
  }
  for (SSkirmishHarnessSide& s : sides) {
    std::sort(s.figures.begin(), s.figures.end());
    std::sort(s.buildings.begin(), s.buildings.end());
  }
  return sides;
}

std::string SkirmishForcesText(const std::vector<SSkirmishForces>& forces) {
  std::string out;
  for (const SSkirmishForces& f : forces) {
    if (!out.empty()) out += "; ";
    out += f.name + ": " + std::to_string(f.workers) + " workers, " + std::to_string(f.warriors) + " warriors, " +
           std::to_string(f.heroes) + " heroes";
  }
  return out;
}

void CSkirmish::Observe() {
  CGdMain& main = Main();
  main.MakeCurrent();
  CGdIdAdministration& registry = main.GetIdAdministration();
  STally& t = *m_tally;
  const uint32_t step = main.GetTriggerManager().GetCurrentStep();
  if (t.clans.empty()) {
    CGdEntityIterator players(registry, kGdCategoryAiClan);
    while (CGdEntity* e = players.Next()) {
      SSkirmishClanSummary c;
      c.id = e->GetId();
      auto* player = static_cast<CGdPlayerBase*>(e);
      c.name = registry.GetTeamManager()->GetTeamName(player->GetTeam());
      t.clans.push_back(c);
    }
  }
  const bool counting = t.primed;
  t.primed = true;

  // Goods: what the stock gains is handed in (spending only takes).
  for (SSkirmishClanSummary& c : t.clans) {
    const CGdPlayerBase* player = CGdPlayerBase::GetPlayerById(c.id);
    if (!player) continue;
    if (const auto* clan = dynamic_cast<const CAiClan*>(player); clan && clan->GetBlackboard() && c.provoked == 0) {
      const auto& junctions = clan->GetBlackboard()->GetJunctions();
      const auto attacked = junctions.find(CAiBlackboard::kJunctionAttacked);
      if (attacked != junctions.end() && attacked->second != 0) c.provoked = step;
    }
    std::array<uint32_t, 3>& last = t.stock[c.id];
    const uint32_t goods[3] = {1, 4, 5};
    for (int g = 0; g < 3; ++g) {
      const uint32_t amount = player->GetGoodAmount(goods[g]);
      if (counting && amount > last[g]) c.delivered[goods[g]] += amount - last[g];
      last[g] = amount;
      c.stock[goods[g]] = amount;
    }
    c.workers = c.warriors = c.heroes = 0;
    c.standingByRole.clear();
  }

  // Figures: births, deaths, loads handed in, health lost.
  std::map<uint32_t, STally::SFigure> now;
  CGdEntityIterator figures(registry, kGdCategoryFigure);
  while (CGdEntity* e = figures.Next()) {
    auto* f = static_cast<CGdFigure*>(e);
    if (!f->IsAlive()) continue;
    const CGdAspectHealth* health = f->GetAspectHealth();
    STally::SFigure s{f->GetOwner(), f->GetPosition().x, f->GetPosition().z, health ? health->GetCurrent() : 0.0f};
    now[f->GetId()] = s;
    SSkirmishClanSummary* clan = t.Clan(s.owner);
    const auto before = t.figures.find(f->GetId());
    if (clan) {
      const int kind = FigureKind(*f);
      ++(kind == 0 ? clan->workers : kind == 2 ? clan->heroes : clan->warriors);
    }
    if (clan && counting && before == t.figures.end()) {
      if (f->GetTask() == CGdFigure::kTaskWorker) {
        ++clan->workersProduced;
      } else {
        ++clan->warriorsProduced;
      }
    }
    if (clan && before != t.figures.end() && s.health < before->second.health && clan->firstFight == 0) {
      clan->firstFight = step;
    }
  }
  for (const auto& [id, s] : t.figures) {
    if (now.count(id)) continue;
    if (SSkirmishClanSummary* clan = t.Clan(s.owner)) ++clan->losses;
    if (SSkirmishClanSummary* killer = t.NearestOtherClan(now, s.owner, s.x, s.z)) ++killer->kills;
  }
  t.figures = std::move(now);

  // Buildings: finished, lost, upgrades started.
  std::map<uint32_t, STally::SFigure> standing;
  CGdEntityIterator buildings(registry, kGdCategoryBuilding);
  while (CGdEntity* e = buildings.Next()) {
    auto* b = static_cast<CGdBuilding*>(e);
    if (!b->IsAlive()) continue;
    standing[b->GetId()] = {b->GetOwner(), b->GetPosition().x, b->GetPosition().z, 0.0f};
    SSkirmishClanSummary* clan = t.Clan(b->GetOwner());
    if (!clan) continue;
    if (b->IsComplete() && t.finished.insert(b->GetId()).second && counting) {
      ++clan->finishedByRole[skirmish::BuildingRole(b->GetTypeId())];
    }
    if (b->IsComplete()) ++clan->standingByRole[skirmish::BuildingRole(b->GetTypeId())];
    const auto* upgrades =
        static_cast<const CGdAspectBuildingUpgrade*>(b->GetAspectConst(kGdAspectTypeBuildingUpgrade));
    if (upgrades && upgrades->GetRunningUpgrader() != 0) {
      auto [it, fresh] = t.upgraders.emplace(b->GetId(), upgrades->GetStartStep());
      if (fresh || it->second != upgrades->GetStartStep()) {
        it->second = upgrades->GetStartStep();
        if (counting) ++clan->upgradesStarted;
      }
    }
  }
  for (const auto& [id, b] : t.buildings) {
    if (standing.count(id)) continue;
    t.upgraders.erase(id);
    if (SSkirmishClanSummary* clan = t.Clan(b.owner)) ++clan->buildingsLost;
    if (SSkirmishClanSummary* killer = t.NearestOtherClan(t.figures, b.owner, b.x, b.z)) ++killer->buildingsDestroyed;
  }
  t.buildings = std::move(standing);

  // Defeat and victory are the game's own verdict (its end-of-game flags):
  // a count of what is left would disagree with the game's rules, under
  // which warriors alone do not keep a clan in the game.
  for (SSkirmishClanSummary& c : t.clans) {
    const CGdPlayerBase* player = CGdPlayerBase::GetPlayerById(c.id);
    if (!player) continue;
    if (c.defeated == 0 && player->GetGameOver() != 0) c.defeated = step;
    if (c.won == 0 && player->GetGameWon() != 0) c.won = step;
  }

  // Groups that take up an attack.
  std::map<uint32_t, uint32_t> activities;
  CGdEntityIterator groups(registry, kGdCategoryAiGroup);
  while (CGdEntity* e = groups.Next()) {
    auto* g = static_cast<CAiGroup*>(e);
    const uint32_t type = g->GetActivity() ? g->GetActivity()->GetType() : 0;
    activities[g->GetId()] = type;
    const auto before = t.groupActivity.find(g->GetId());
    const uint32_t old = before == t.groupActivity.end() ? 0 : before->second;
    SSkirmishClanSummary* clan = t.Clan(g->GetClan().id);
    if (clan && IsAttack(type) && !IsAttack(old)) {
      ++clan->attackGroupsLaunched;
      if (IsMainAttack(g->GetActivity())) {
        ++clan->mainAttacks;
        if (clan->firstMainAttack == 0) clan->firstMainAttack = step;
      }
    }
  }
  t.groupActivity = std::move(activities);
}

namespace {
void JsonMap(std::string& out, const char* name, const std::map<uint32_t, uint32_t>& values) {
  out += std::string("\"") + name + "\": {";
  bool first = true;
  for (const auto& [k, v] : values) {
    out += (first ? "\"" : ", \"") + std::to_string(k) + "\": " + std::to_string(v);
    first = false;
  }
  out += "}";
}
}  // namespace

std::string SkirmishWinner(const std::vector<SSkirmishClanSummary>& clans) {
  std::string won;
  for (const SSkirmishClanSummary& c : clans) {
    if (c.won != 0) won += (won.empty() ? "" : ", ") + c.name;
  }
  if (!won.empty()) return won;
  // Modes without a victory rule: the one clan the game has not defeated.
  const SSkirmishClanSummary* standing = nullptr;
  for (const SSkirmishClanSummary& c : clans) {
    if (c.defeated != 0) continue;
    if (standing) return {};
    standing = &c;
  }
  return standing && clans.size() > 1 ? standing->name : std::string();
}

std::string SkirmishSummaryJson(uint32_t step, const std::vector<SSkirmishClanSummary>& clans) {
  std::string out = "{\"step\": " + std::to_string(step) + ", \"winner\": \"" + SkirmishWinner(clans) +
                    "\", \"clans\": [";
  for (size_t i = 0; i < clans.size(); ++i) {
    const SSkirmishClanSummary& c = clans[i];
    if (i) out += ", ";
    // Clan names are the map's team names: letters only.
    out += "{\"name\": \"" + c.name + "\", \"id\": " + std::to_string(c.id) + ", ";
    JsonMap(out, "finishedByRole", c.finishedByRole);
    out += ", ";
    JsonMap(out, "delivered", c.delivered);
    const std::pair<const char*, uint32_t> fields[] = {
        {"workersProduced", c.workersProduced},   {"warriorsProduced", c.warriorsProduced},
        {"upgradesStarted", c.upgradesStarted},   {"attackGroupsLaunched", c.attackGroupsLaunched},
        {"mainAttacks", c.mainAttacks},           {"kills", c.kills},
        {"losses", c.losses},                     {"buildingsDestroyed", c.buildingsDestroyed},
        {"buildingsLost", c.buildingsLost},       {"firstFight", c.firstFight},
        {"firstMainAttack", c.firstMainAttack},   {"provoked", c.provoked},
        {"defeated", c.defeated},                 {"won", c.won}};
    for (const auto& [name, value] : fields) out += std::string(", \"") + name + "\": " + std::to_string(value);
    out += "}";
  }
  return out + "]}\n";
}

std::string SkirmishSummaryText(const std::vector<SSkirmishClanSummary>& clans) {
  std::string out;
  for (const SSkirmishClanSummary& c : clans) {
    out += c.name + " (" + std::to_string(c.id) + "): finished";
    for (const auto& [role, n] : c.finishedByRole) out += " role" + std::to_string(role) + "=" + std::to_string(n);
    out += "; workers " + std::to_string(c.workersProduced) + ", warriors " + std::to_string(c.warriorsProduced) +
           "; delivered";
    for (const auto& [good, n] : c.delivered) out += " good" + std::to_string(good) + "=" + std::to_string(n);
    out += "; upgrades " + std::to_string(c.upgradesStarted) + ", attack groups " +
           std::to_string(c.attackGroupsLaunched) + " (main " + std::to_string(c.mainAttacks) + ", first at " +
           std::to_string(c.firstMainAttack) + "), kills " +
           std::to_string(c.kills) + ", losses " + std::to_string(c.losses) + ", buildings destroyed " +
           std::to_string(c.buildingsDestroyed) + ", lost " + std::to_string(c.buildingsLost) + ", first fight " +
           std::to_string(c.firstFight) + ", provoked " + std::to_string(c.provoked) + ", defeated " +
           std::to_string(c.defeated) + ", won " + std::to_string(c.won) + "\n";
  }
  const std::string winner = SkirmishWinner(clans);
  return out + "winner: " + (winner.empty() ? std::string("none") : winner) + "\n";
}

std::string SkirmishSeriesRow(uint32_t step, double tickMs, double meanTickMs,
                              const std::vector<SSkirmishClanSummary>& clans) {
  char times[96];
  std::snprintf(times, sizeof times, "\"tickMs\": %.3f, \"meanTickMs\": %.3f", tickMs, meanTickMs);
  std::string out = "{\"step\": " + std::to_string(step) + ", " + times + ", \"clans\": [";
  for (size_t i = 0; i < clans.size(); ++i) {
    const SSkirmishClanSummary& c = clans[i];
    if (i) out += ", ";
    out += "{\"name\": \"" + c.name + "\", \"workers\": " + std::to_string(c.workers) +
           ", \"warriors\": " + std::to_string(c.warriors) + ", \"heroes\": " + std::to_string(c.heroes) + ", ";
    JsonMap(out, "standingByRole", c.standingByRole);
    out += ", ";
    JsonMap(out, "stock", c.stock);
    out += ", ";
    JsonMap(out, "delivered", c.delivered);
    out += ", \"kills\": " + std::to_string(c.kills) + ", \"losses\": " + std::to_string(c.losses) + "}";
  }
  return out + "]}\n";
}
