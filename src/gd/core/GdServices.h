#pragma once
// The running game as simulation code finds it: the game root, scheduler,
// entity registry, spatial index, weather, path grid, game settings with the
// game's random generator, and the game's own values. The game root creates
// and destroys them and installs this set on every entry into the game;
// simulation classes reach them through the accessors. The set is per thread
// and swapped with CGdServicesScope, so games in one process stay apart. It is
// the only "current game" there is.

#include <cstdint>

class CGdMain;
class CGdTriggerManager;
class CGdEntity;
class CGdIdAdministration;
class CGdSpatialIndex;
class CGdWeatherManager;
class CGtGameSettings;
class CGtRandom;
class IGdPathGrid;
struct SGdGameValues;

struct SGdServices {
  CGdMain* game = nullptr;
  CGdTriggerManager* triggerManager = nullptr;
  CGdIdAdministration* idAdministration = nullptr;
  CGdSpatialIndex* spatialIndex = nullptr;
  CGdWeatherManager* weatherManager = nullptr;
  IGdPathGrid* pathGrid = nullptr;
  CGtGameSettings* settings = nullptr;
  CGtRandom* random = nullptr;  // every simulation draw
  SGdGameValues* values = nullptr;
};

SGdServices& GdGetServices();

inline CGdTriggerManager* GetGdTriggerManager() { return GdGetServices().triggerManager; }
inline CGdIdAdministration* GetGdIdAdministration() { return GdGetServices().idAdministration; }
// The registered entity of the id in the running game; null outside a game,
// for id 0 and for an id that is gone.
CGdEntity* EntityById(uint32_t id);
inline CGdWeatherManager* GetGdWeatherManager() { return GdGetServices().weatherManager; }
inline IGdPathGrid* GetGdPathGrid() { return GdGetServices().pathGrid; }
inline CGtGameSettings* GetGdGameSettings() { return GdGetServices().settings; }
inline CGtRandom* GetGdRandom() { return GdGetServices().random; }
inline SGdGameValues* GetGdGameValues() { return GdGetServices().values; }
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
