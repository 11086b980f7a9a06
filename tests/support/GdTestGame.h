#pragma once
// A headless game for simulation tests: a game root (CGdMain) on a generated
// map with figures of two hostile teams (the human player's warriors and
// beasts of no one) and stand-in actors (positioned objects with the game's
// aspects and abilities) that draw from the game's generator every step,
// walk the terrain, make figures strike each other (so that they hate,
// are stunned and die, through the kit's idle chain and death hand-off),
// let them cast, bring new figures in, schedule one-off triggers, cast
// spells on themselves that end later, and listen to a figure and to the
// registry. A human player and a computer player
// own goods, buildings and upgrades; the computer player deals with both
// players' goods, buildings, upgrades and counters as it draws from the
// generator, listens to the human player and takes over a kit with goods and
// a headquarters. The game data it needs is loaded while it lives. It steps the
// game, saves and loads it, and gives the checksum and the text dump of the
// whole state, so that runs, saves and loads can be compared. The stand-in
// classes are installed as plug-ins while a game lives.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gd/GdMain.h"
#include "content/GdTestGameData.h"
#include "content/GdTestPlugins.h"

class CGdBuilding;

class CTestGame {
 public:
  struct SOptions {
    uint16_t width = 32;
    uint16_t height = 32;
    // Draws the map and its content, and seeds the game's generator as the
    // session does when it starts a map.
    uint32_t seed = 1;
    // The figures the game starts with, half of each team.
    uint32_t actors = 16;
    // The stand-in actors that spawn figures and order them to fight through
    // the game's generator; a quiet world goes without them.
    bool standIns = true;
    // The side of the square (from the origin, in metres) the figures start
    // in; benchmarks widen it with the count to keep the density.
    float spread = 40.0f;
    // Adds, after everything else (so that no other id moves), the world's
    // zones (music, atmosphere, script), a portal point and water in a
    // hollow. Portal, travel-stone and merchant objects cannot be among them:
    // the test game reads every object record as its stand-in actor.
    bool interactions = false;
  };

  // A new game on a generated map.
  explicit CTestGame(const SOptions& options);
  // A map file (mode 1) or savegame (mode 2), as the session loads it.
  CTestGame(const std::string& path, uint32_t mode, uint16_t seed);
  ~CTestGame();
  CTestGame(const CTestGame&) = delete;
  CTestGame& operator=(const CTestGame&) = delete;

  CGdMain& Main() { return *m_main; }
  uint32_t GetStep();

  // Runs the next step and returns the checksum after it.
  uint32_t Step();
  // The checksums after each of `steps` steps.
  std::vector<uint32_t> Run(uint32_t steps);
  void Save(const std::string& path, uint32_t mode);

  // Of the whole state: step, generator, weather, teams and every entity.
  uint32_t Checksum();
  static uint32_t Checksum(CGdMain& main);
  // Every entity's dump with its listeners (by id) and pending triggers, the
  // teams, the weather, the step and the next id; the generator only when asked.
  std::string Dump(bool withRandom = true);
  static std::string Dump(CGdMain& main, bool withRandom = true);

  // How many actors, figures and spells the game holds.
  uint32_t CountActors();
  uint32_t CountFigures();
  uint32_t CountSpells();

 private:
  CTestGameData m_data;
  CTestPluginScope m_plugins;
  std::unique_ptr<CGdMain> m_main;
};

// Installs the test game's content classes (the acting objects and their
// spell), for games that others load from the test game's maps.
void GdTestRegisterGameContent(SGdPlugins& plugins);
// A building of the test game's content class, registered, owned by no one:
// the kind a test game's map stores and loads.
CGdBuilding* GdTestGameBuilding(float x, float z, uint16_t type, uint8_t flags);

// The chunks of a container by id (sub-id 0), as stored.
struct STestChunk {
  uint16_t type = 0;
  std::string content;
  bool operator==(const STestChunk&) const = default;
};
std::map<uint16_t, STestChunk> GdTestReadChunks(const std::string& path);
// The listener links of a savegame (chunk 2001), counted by the description
// of their source list and of their sink (the saving sites, which name the
// classes).
std::map<std::pair<std::string, std::string>, uint32_t> GdTestListenerLinkCounts(const std::string& path);
// Chunk ids in file order.
std::vector<uint16_t> GdTestChunkOrder(const std::string& path);
