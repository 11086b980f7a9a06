// Whole maps and savegames of the test game through the game root (see
// GdFuzzGameLoad.h): objects, script groups, no-build areas, charms,
// buildings, computer players and the players' role-playing records are read
// as the test game stores them (positioned objects with their aspects and
// abilities), so that its maps and savegames serve as seeds; human players,
// kits and figures are the game's own (with their combat aspects, melee
// chains and blows), with the test kit's idle and die chains, over the test
// game data. The game's own classes over the skirmish's content, computer
// players included, are GdSkirmishLoadFuzz's: each target loads its database
// once (switching between the two for every other input was most of the
// time an input took). The test game's classes: GdFuzzTestGameClasses.h.
#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "FuzzQuietLogger.h"
#include "FuzzScratch.h"
#include "GdFuzzGameData.h"
#include "GdFuzzGameLoad.h"
#include "GdFuzzTestGameClasses.h"
#include "gd/GdPlugins.h"

namespace {
// Made once a process: the data and the classes (every input gets its own
// game over them) and the file an input is loaded from.
struct SFuzzSetUp {
  CFuzzScratch scratch{"GdGameLoadFuzz"};
  std::filesystem::path file = scratch.Path() / "input";
  SFuzzSetUp() {
    FuzzLoadTestGameData();
    GdInstallPlugins(FuzzTestGameClasses());
  }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzQuietLogger("GdGameLoadFuzz");
  static SFuzzSetUp setUp;
  FuzzLoadGame(data, size, setUp.file);
  return 0;
}
