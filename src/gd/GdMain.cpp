/*
 * Owns one game's managers and settings and runs its life: new game, load, step, save and end.
 * Other code finds the managers through one global service set, so the constructors, Step, Save
 * and the scaling and loot passes begin with a CEntry that installs this game's set. Construction
 * publishes each manager as soon as it exists, and Teardown takes the parts down in a fixed order.
 * Savegames go through extra steps that restore links between objects and the order of triggers
 * and spatial queries.
 */
#include "gd/GdMain.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/CnkFileInput.h"
#include "base/CnkFileOutput.h"
#include "base/DbgLogger.h"
#include "base/FsFileSystem.h"
#include "gd/GdPlugins.h"
#include "gd/aspect/GdAspectHealth.h"
#include "gd/aspect/GdAspectLoot.h"
#include "gd/aspect/GdAspectPlayerKit.h"
#include "gd/command/GdCommandsScript.h"
#include "gd/core/GdComputerPlayers.h"
#include "gd/core/GdListenerLoadSave.h"
#include "gd/core/GdScriptRuntime.h"
#include "gd/core/GdServices.h"
#include "gd/core/GdTriggerManager.h"
#include "gd/core/GdWeatherManager.h"
#include "gd/core/GtGameSettings.h"
#include "gd/entity/GdBuilding.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdPlayerBase.h"
#include "gd/entity/GdPlayerKit.h"
#include "gd/world/GdPathGrid.h"
#include "gd/world/GdSpatialIndex.h"
#include "gd/world/GdWorld.h"
#include "platform/PlatformFloat.h"

// One entry into the game: the floating-point mode, this game made current,
// and what the entry added to the service set (the world's spatial index and
// path grid) taken back into the game when it ends, also by an exception.
class CGdMain::CEntry {
 public:
  explicit CEntry(CGdMain& game) : m_game(game) {
    plat::SetSimulationFloatMode();
    game.MakeCurrent();
  }
  // The global set is left as it is; what was current before the entry does not come back here.
  ~CEntry() { m_game.m_services = GdGetServices(); }
  CEntry(const CEntry&) = delete;
  CEntry& operator=(const CEntry&) = delete;

 private:
  CGdMain& m_game;
};

void CGdMain::MakeCurrent() {
  // The game's own copy is completed first and then replaces the global set as a whole, so nothing
  // of another game remains in it.
  m_services.game = this;
  m_services.values = &m_values;
  GdGetServices() = m_services;
}

// Null before the id administration exists and again after Teardown.
CGdWorld* CGdMain::GetWorld() const { return m_ids ? m_ids->GetWorld() : nullptr; }

void CGdMain::CreateTriggerManager(std::unique_ptr<CGdTriggerManager> triggers) {
  m_triggers = std::move(triggers);
  // Published at once, so that objects built later can look the manager up in the service set.
  GdGetServices().triggerManager = m_triggers.get();
}

void CGdMain::CreateIdAdministration() {
  m_ids = std::make_unique<CGdIdAdministration>(1);
  GdGetServices().idAdministration = m_ids.get();
}

void CGdMain::CreateWeatherManager(std::unique_ptr<CGdWeatherManager> weather) {
  m_weather = std::move(weather);
  GdGetServices().weatherManager = m_weather.get();
}

void CGdMain::CreateRandom(std::unique_ptr<CGtGameSettings> settings) {
  m_settings = std::move(settings);
  GdGetServices().settings = m_settings.get();
  GdGetServices().random = &m_settings->GetRandom();
}

CGdMain::CGdMain(uint16_t width, uint16_t height, bool networked) {
  // Declared outside the try block so that it outlives the handler: Teardown empties the service
  // set first, and the entry then copies that empty set back.
  CEntry entry(*this);
  try {
    CreateTriggerManager(std::make_unique<CGdTriggerManager>());
    CreateIdAdministration();
    CreateWeatherManager(std::make_unique<CGdWeatherManager>());
    CreateRandom(std::make_unique<CGtGameSettings>());
    const SGdPlugins& plugins = GdGetPlugins();
    m_script = plugins.createScriptRuntime ? plugins.createScriptRuntime() : std::make_unique<CGdScriptRuntime>();
    m_ids->SetState(kGdStateNewGame);
    CreateWorld(width, height);
    CreatePlayerKit("pk_kit1");
    CreatePlayerKit("pk_kit2");
    // Networked games ignore the file, as it may be present on one peer and not on another.
    if (!networked && CFsFileSystem::Instance()->FileExists(kAiOffFile)) {
      CDbgLogger::Instance()->LogFormatted(kLogInfo, "GD", "[%i] \n\n\t!! AI.OFF !!\n",
                                           static_cast<int>(m_triggers->GetCurrentStep()));
      GetAiMain()->SetState(CGdComputerPlayers::kStateOff);
    }
    m_ids->SetState(kGdStateRunning);
    if (IGdPathGrid* grid = GetGdPathGrid()) grid->FlushPendingBlockers(false);
  } catch (...) {
    // A constructor that throws gets no destructor call, so the parts built so far are taken down
    // here.
    Teardown();
    throw;
  }
}

CGdMain::CGdMain(CCnkFileInput& container, uint32_t mode, uint32_t skipScripts, CGtLoadProgressListener* progress,
                 uint16_t seed, bool networkedScripts) {
  CEntry entry(*this);
  try {
    CreateTriggerManager(std::make_unique<CGdTriggerManager>(container, mode));
    CreateIdAdministration();
    if (mode == kGdModeMap) {
      m_ids->SetState(kGdStateLoadingMap);
    } else if (mode == kGdModeSavegame) {
      m_ids->SetState(kGdStateLoadingSavegame);
    }
    // The settings and their generator come into the service set before the
    // weather reads its table: a map's weather makes its first choice while it
    // loads.
    auto settings = std::make_unique<CGtGameSettings>(container, mode);
    GdGetServices().settings = settings.get();
    GdGetServices().random = &settings->GetRandom();
    CreateWeatherManager(std::make_unique<CGdWeatherManager>(container, mode));
    // Moving the pointer does not move the object, so the addresses published above stay valid.
    CreateRandom(std::move(settings));
    // The saved generator words give way to the seed of this start (the
    // session's seed for maps, 0 for savegames), in both modes.
    m_settings->GetRandom().Reseed(seed);
    std::unique_ptr<CGdListenerLoadSaveLoad> relink;
    // For maps this stays null, and the loaders below are handed that null.
    if (mode == kGdModeSavegame) relink = std::make_unique<CGdListenerLoadSaveLoad>(container);
    const SGdPlugins& plugins = GdGetPlugins();
    m_script = plugins.loadScriptRuntime ? plugins.loadScriptRuntime(container, mode, relink.get())
                                         : std::make_unique<CGdScriptRuntime>();
    // The map's scripts run below, each peer on its own: a box there would be
    // answered by every peer for itself and the peers' scripts could differ.
    m_script->SetNetworked(networkedScripts);
    m_ids->Load(container, mode, relink.get(), progress);
    GetAiMain()->Load(container, mode, relink.get());
    if (relink) {
      // Comes after the entities and computer players have loaded, since a link may point to an
      // object that is read later than its source.
      relink->AllEntitiesLoaded();
      relink.reset();
    }
    if (!skipScripts && mode != kGdModeSavegame) {
      const std::string& file = container.GetFileName();
      m_script->PostScriptLoad(PathGetDirectory(file) + PathGetFileName(file));
    }
    m_ids->SetState(kGdStateRunning);
    if (IGdPathGrid* grid = GetGdPathGrid()) grid->FlushPendingBlockers(false);
    // A savegame holds the points as the running game left them (valid or
    // not): moving them now would make the loaded game differ from the saved
    // one. Maps get theirs checked against the ground they load on.
    if (mode != kGdModeSavegame) m_ids->ValidateBuildingPoints();
    // Entities read their own triggers while they load, so the order among them can be set only
    // now.
    if (mode == kGdModeSavegame) m_triggers->LoadOrder(container);
    // Older savegames lack the chunk: their queries then come in load order.
    CGdSpatialIndex* index = GetGdSpatialIndex();
    if (mode == kGdModeSavegame && index && container.FindChunk(CGdSpatialIndex::kChunkOrder, 0, 1)) {
      index->LoadOrder(*container.GetChunk(CGdSpatialIndex::kChunkOrder, 0, 1));
      container.CloseChunk();
    }
    if (mode == kGdModeMap) {
      if (CGdWorld* world = GetWorld()) world->SetMapName(container.GetFileName());
    }
  } catch (...) {
    Teardown();
    throw;
  }
}

CGdMain::~CGdMain() {
  const SGdServices previous = GdGetServices();
  {
    CEntry entry(*this);
    Teardown();
  }
  // Another game that was current stays current; this one leaves nothing.
  GdGetServices() = previous.game != this ? previous : SGdServices();
}

// Works on a half-built game too, where later parts are still null. The order matters: the script
// goes first, then the entities while the trigger manager and id administration still exist,
// because entity destructors call both. The managers follow in the reverse order of their
// creation.
void CGdMain::Teardown() {
  if (m_ids) m_ids->SetState(kGdStateShuttingDown);
  m_script.reset();
  if (m_ids) m_ids->DeleteAllEntities();
  m_ai.reset();
  DestroyGdSpatialIndex();
  GdDestroyPathGrid();
  // Here and below, a service pointer is cleared before its object is destroyed, so a lookup
  // during the destruction finds null and not a dying object.
  GdGetServices().settings = nullptr;
  GdGetServices().random = nullptr;
  m_settings.reset();
  GdGetServices().weatherManager = nullptr;
  m_weather.reset();
  GdGetServices().idAdministration = nullptr;
  m_ids.reset();
  GdGetServices().triggerManager = nullptr;
  m_triggers.reset();
  // Nothing of this game stays current.
  GdGetServices() = SGdServices();
}

bool CGdMain::Step(uint32_t step) {
  CEntry entry(*this);
  // From step 10 to 11 the difference is 1 and nothing is moved. A jump from 10 to 14 skips steps,
  // so overdue triggers are moved, with 15 as the argument, before 14 becomes current. The
  // subtraction is unsigned, so a step below the current one also counts as a jump.
  if (step - m_triggers->GetCurrentStep() > 1) m_triggers->MoveOverdueTriggers(step + 1);
  m_triggers->SetCurrentStep(step);
  m_triggers->ProcessTick();
  return true;
}

void CGdMain::Save(CCnkFileOutput& container, uint32_t mode) {
  CEntry entry(*this);
  std::unique_ptr<CGdListenerLoadSaveSave> relink;
  if (mode == kGdModeSavegame) relink = std::make_unique<CGdListenerLoadSaveSave>();
  m_triggers->Save(container, mode);
  // Entities write their triggers through SaveObjectTriggers between this call and SaveOrder, so
  // the two must stay on either side of saving the entities.
  if (mode == kGdModeSavegame) m_triggers->BeginSaveOrder();
  m_weather->Save(container, mode);
  m_settings->Save(container, mode);
  m_script->Save(container, mode, relink.get());
  m_ids->Save(container, mode, relink.get());
  GetAiMain()->Save(container, mode, relink.get());
  // The links go out once script, entities and computer players have had their turn to report
  // them.
  if (relink) relink->AllEntitiesSaved(container);
  if (mode == kGdModeSavegame) {
    m_triggers->SaveOrder(container);
    if (const CGdSpatialIndex* index = GetGdSpatialIndex()) {
      CBaseMemoryStreamOutput* out = container.BeginChunk(CGdSpatialIndex::kChunkOrder, 0, 1);
      if (!out) throw std::runtime_error("CGdMain::Save: no buffer for chunk 1025");
      index->SaveOrder(*out);
      container.EndChunk();
    }
  }
}

namespace {
// Null health is skipped; a base of 200 with factor 4 becomes 800.
void ScaleHealth(CGdAspectHealth* health, float factor) {
  if (health) health->SetBase(factor * health->GetBase());
}
}  // namespace

// Strengthens the enemies in a cooperative game by the player count n. For n = 3, tagged hostile
// figures and attacking buildings get 4 times their base health, other hostile buildings 3 times,
// and each untagged hostile figure that is not a worker gets two copies at its position. For n = 2
// the first factor is 2. Nothing marks a scaled entity, so a second call would multiply again.
void CGdMain::ScaleHostilesForPlayers() {
  CEntry entry(*this);
  if (m_settings->GetGameMode() != kGdGameModeCoop) return;
  uint8_t humanTeam = kGdNoTeam;
  bool found = false;
  CGdEntityIterator players(*m_ids, kGdCategoryPlayer);
  while (CGdEntity* e = players.Next()) {
    // The first human player's team stands for all humans in the hostility tests below.
    if (!static_cast<CGdPlayerBase*>(e)->IsComputerPlayer()) {
      humanTeam = e->GetTeam();
      found = true;
      break;
    }
  }
  if (!found) return;
  const uint32_t n = m_settings->GetPlayerCount();
  if (n < 2) return;
  const CGdTeamManager& teams = *m_ids->GetTeamManager();
  const float tagged = static_cast<float>(2 * n - 2);

  // Snapshots: the copies spawned here are not scaled again.
  CGdEntityIterator figures(*m_ids, kGdCategoryFigure);
  while (CGdEntity* e = figures.Next()) {
    auto* figure = static_cast<CGdFigure*>(e);
    if (!teams.IsHostile(humanTeam, figure->GetTeam())) continue;
    if (figure->HasAspect(kGdAspectTypeNPCTag)) {
      ScaleHealth(figure->GetAspectHealth(), tagged);
      continue;
    }
    if (figure->GetTask() == CGdFigure::kTaskWorker) continue;
    const auto* kit = static_cast<const CGdAspectPlayerKit*>(figure->GetAspect(kGdAspectTypePlayerKit));
    const auto* loot = static_cast<const CGdAspectLoot*>(figure->GetAspect(kGdAspectTypeLoot));
    // A figure without a kit or loot aspect passes on an empty name or table.
    const std::string kitName = kit ? kit->GetName() : std::string();
    const std::vector<SGdLootEntry> lootTable = loot ? loot->GetLootTable() : std::vector<SGdLootEntry>();
    const CResUnitID unit(figure->GetUnitId(), figure->GetUnitKind());
    const std::string teamName = teams.GetTeamName(figure->GetTeam());
    const SGdPoint2 position{figure->GetPosition().x, figure->GetPosition().z};
    // Starts at 1 because the figure itself is the first of the n.
    for (uint32_t copy = 1; copy < n; ++copy) {
      CGdCommandsScript::DoCmdScriptSpawnUnit(unit, teamName, position, std::string(), kitName, figure->GetLevel(),
                                              lootTable, 0);
    }
  }

  CGdEntityIterator buildings(*m_ids, kGdCategoryBuilding);
  while (CGdEntity* e = buildings.Next()) {
    auto* building = static_cast<CGdBuilding*>(e);
    if (!teams.IsHostile(humanTeam, building->GetTeam())) continue;
    ScaleHealth(building->GetAspectHealth(), GdIsAttackingBuildingType(*building) ? tagged : static_cast<float>(n));
  }
}

void CGdMain::RollInitialLoot(uint8_t value) {
  CEntry entry(*this);
  CGdEntityIterator figures(*m_ids, kGdCategoryFigure);
  while (CGdEntity* e = figures.Next()) {
    auto* loot = static_cast<CGdAspectLoot*>(e->GetAspect(kGdAspectTypeLoot));
    if (!loot) continue;
    loot->CreateLoot(value);
    // The aspect's destructor takes it out of the figure, so deleting it here leaves no stale
    // entry in the owner.
    if (loot->IsEmpty()) delete loot;
  }
  // Chests keep their loot aspect even when nothing dropped.
  CGdEntityIterator objects(*m_ids, kGdCategoryObject);
  while (CGdEntity* e = objects.Next()) {
    if (auto* loot = static_cast<CGdAspectLoot*>(e->GetAspect(kGdAspectTypeLoot))) loot->CreateLoot(value);
  }
}

// Made on the first call, by the plugin's creator if one is set. The game keeps ownership, and the
// pointer ends with Teardown.
CGdComputerPlayers* CGdMain::GetAiMain() {
  if (!m_ai) {
    const GdComputerPlayersCreator create = GdGetPlugins().createComputerPlayers;
    m_ai = create ? create() : std::make_unique<CGdComputerPlayers>(CGdComputerPlayers::kStateOn);
  }
  return m_ai.get();
}

CGdWorld* CGdMain::CreateWorld(uint16_t width, uint16_t height) {
  auto* world = new CGdWorld(width, height);
  // From here on GetWorld can find the world through the registry, and Teardown ends it through
  // DeleteAllEntities.
  m_ids->RegisterEntity(world);
  return world;
}

CGdEntity* CGdMain::CreatePlayerKit(const std::string& name) {
  return CGdPlayerKit::Create(name);
}
