#pragma once
// The simulation services of the game that runs on this thread: scheduler,
// entity registry, spatial index, weather, path grid and the game's random
// generator. The game root creates
// and destroys them and fills these pointers; simulation classes reach them
// through the accessors. The set is per thread and swapped with
// CGdServicesScope, so games in one process stay apart.

class CGdTriggerManager;
class CGdIdAdministration;
class CGdSpatialIndex;
class CGdWeatherManager;
class CGdPathGrid;
class CGtRandom;

struct SGdServices {
  CGdTriggerManager* triggerManager = nullptr;
  CGdIdAdministration* idAdministration = nullptr;
  CGdSpatialIndex* spatialIndex = nullptr;
  CGdWeatherManager* weatherManager = nullptr;
  CGdPathGrid* pathGrid = nullptr;
  CGtRandom* random = nullptr;  // every simulation draw
};

SGdServices& GdGetServices();

inline CGdTriggerManager* GetGdTriggerManager() { return GdGetServices().triggerManager; }
inline CGdIdAdministration* GetGdIdAdministration() { return GdGetServices().idAdministration; }
inline CGdWeatherManager* GetGdWeatherManager() { return GdGetServices().weatherManager; }
inline CGdPathGrid* GetGdPathGrid() { return GdGetServices().pathGrid; }
inline CGtRandom* GetGdRandom() { return GdGetServices().random; }
// The game's generator; outside a game std::logic_error naming `who`.
CGtRandom& GdRequireRandom(const char* who);

// Installs a service set for its lifetime and restores the previous one.
class CGdServicesScope {
 public:
  explicit CGdServicesScope(const SGdServices& services);
  ~CGdServicesScope();
  CGdServicesScope(const CGdServicesScope&) = delete;
  CGdServicesScope& operator=(const CGdServicesScope&) = delete;

 private:
  SGdServices m_previous;
};
