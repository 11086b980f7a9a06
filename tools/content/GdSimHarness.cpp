/*
 * Sets up a simulation in stages and takes it down again. The plug-ins and services come first,
 * then the teams, then either a bare spatial index or a world with terrain; the options decide at
 * which stage the constructor returns.
 */
#include "content/GdSimHarness.h"

#include "geo/TrnHeightField.h"
#include "content/GdTestTrigger.h"

CGdSimHarness::CGdSimHarness(const SOptions& options)
    : m_random(options.seed), m_registry(std::make_unique<CGdIdAdministration>(1)) {
  m_plugins.Edit(&GdTestRegisterRPGRecord);
  m_services = std::make_unique<CGdServicesScope>(SGdServices{.triggerManager = &m_scheduler,
                                                              .idAdministration = m_registry.get(),
                                                              .random = &m_random,
                                                              .values = &m_values});
  if (options.registryOnly) return;
  m_registry->GetTeamManager()->AddStandardTeams();
  if (!options.world) {
    CreateGdSpatialIndex(options.sizeX, options.sizeY);
    return;
  }
  // Installed before the world is made, as nothing else here creates the grid that GetGdPathGrid
  // returns below.
  m_plugins.Edit([&](SGdPlugins& p) { p.createPathGrid = options.pathGrid ? options.pathGrid : &CTestPathGrid::Create; });
  m_world = new CGdWorld(options.sizeX, options.sizeY);
  m_registry->RegisterEntity(m_world);
  if (options.hills > 0.0f) {
    m_world->EditHeightField().Generate(options.hills, 0.5f, 2, 1.0f, static_cast<int32_t>(options.seed));
    // Drawn from a generator of its own, so the game's starts at the seed.
    CGtRandom terrain(options.seed);
    CGdByteGrid& types = m_world->GetTypes();
    for (uint32_t y = 0; y < types.GetHeight(); ++y) {
      for (uint32_t x = 0; x < types.GetWidth(); ++x) types.Set(x, y, static_cast<uint8_t>(terrain.Next(7)));
    }
    m_world->SetTextureBlocked(3, 1);
    // Runs after the cell types and the blocked texture are set, because the merged blocking is
    // derived from them.
    m_world->RecomputeBlockMerged();
    m_world->RebuildAviaticHeightField();
  }
  if (options.pathGrid) GetGdPathGrid()->FlushPendingBlockers(false);
}

CGdSimHarness::~CGdSimHarness() {
  // Goes first, while the services, spatial index and path grid still exist for the entities being
  // deleted.
  m_registry.reset();  // deletes the entities, the world among them
  DestroyGdSpatialIndex();
  GdDestroyPathGrid();
}

void CGdSimHarness::StepTo(uint32_t step) { GdTestStep(m_scheduler, step); }
