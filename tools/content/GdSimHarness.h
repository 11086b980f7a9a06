#pragma once
// A small running simulation for tests: scheduler, registry with the
// standard teams, the game's random generator and values, and a generated
// world with its spatial index and a path grid (a recording one, or the real
// one of path finding given as its factory). Steps advance as the
// game root advances them. The registry-only form has the scheduler, an empty
// registry, the generator and the values, and nothing else. Players of
// either form get test records (CTestRPGRecord) for their role-playing data.

#include <cstdint>
#include <memory>
#include <utility>

#include "gd/core/GdGameValues.h"
#include "gd/core/GdServices.h"
#include "gd/core/GdTriggerManager.h"
#include "gd/core/GtRandom.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/world/GdSpatialIndex.h"
#include "gd/world/GdWorld.h"
#include "content/GdTestEntities.h"
#include "content/GdTestPlugins.h"

class CGdSimHarness {
 public:
  struct SOptions {
    uint16_t sizeX = 64;
    uint16_t sizeY = 64;
    uint32_t seed = 1;
    bool world = true;
    // Terrain: random hills up to this height, and every cell of texture
    // slot 3 blocking.
    float hills = 20.0f;
    // No teams, world or spatial index.
    bool registryOnly = false;
    // The world's path grid; null: the recording CTestPathGrid. A grid made
    // here gets its rects built once the terrain is in place, as when a game
    // starts.
    GdPathGridFactory pathGrid = nullptr;
  };
  static SOptions RegistryOnly() { return SOptions{.world = false, .registryOnly = true}; }

  CGdSimHarness() : CGdSimHarness(SOptions()) {}
  explicit CGdSimHarness(const SOptions& options);
  ~CGdSimHarness();
  CGdSimHarness(const CGdSimHarness&) = delete;
  CGdSimHarness& operator=(const CGdSimHarness&) = delete;

  CGdTriggerManager& Scheduler() { return m_scheduler; }
  CGdIdAdministration& Registry() { return *m_registry; }
  CGdTeamManager& Teams() { return *m_registry->GetTeamManager(); }
  CGdSpatialIndex& Index() { return *GetGdSpatialIndex(); }
  CGtRandom& Random() { return m_random; }
  SGdGameValues& Values() { return m_values; }
  CGdWorld& World() { return *m_world; }
  // The recording grid (not with a factory of the options).
  CTestPathGrid& PathGrid() { return *static_cast<CTestPathGrid*>(GetGdPathGrid()); }

  // The next step.
  void Step() { StepTo(m_scheduler.GetCurrentStep() + 1); }
  // A step that does not advance by 0 or 1 first moves the overdue triggers
  // to the step after it.
  void StepTo(uint32_t step);

  // Creates an entity and registers it.
  template <class T, class... Args>
  T* Spawn(Args&&... args) {
    return GdTestSpawn<T>(std::forward<Args>(args)...);
  }

 private:
  CTestPluginScope m_plugins;
  CGdTriggerManager m_scheduler;
  CGtRandom m_random;
  SGdGameValues m_values;
  std::unique_ptr<CGdIdAdministration> m_registry;
  std::unique_ptr<CGdServicesScope> m_services;
  CGdWorld* m_world = nullptr;  // owned by the registry
};
