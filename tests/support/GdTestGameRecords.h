#pragma once
// The files of the test game data (GdTestGameData.h), by their path below
// the working folder: the game-data database, the ability parameters and the
// base values. Plain writers without the test framework, so that fuzz
// targets can load the same data.

#include <string>
#include <utility>
#include <vector>

namespace resbuild {
struct Race;
}  // namespace resbuild

namespace gdtest {
std::vector<std::pair<std::string, std::string>> GameDataFiles();
// The two races of the test data (kRaceHuman, kRaceAnimal), for other game
// data built on the same rules.
std::vector<resbuild::Race> Races();
}  // namespace gdtest
