#pragma once
// The files of the test game data (GdTestGameData.h), by their path below
// the working folder: the game-data database, the ability parameters and the
// base values. Plain writers without the test framework, so that fuzz
// targets can load the same data.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace resbuild {
struct GameData;
struct Race;
}  // namespace resbuild

namespace gdtest {
std::vector<std::pair<std::string, std::string>> GameDataFiles();
// The records of its database, for a test that changes one before writing it.
resbuild::GameData GameDataRecords();
// The two races of the test data (kRaceHuman, kRaceAnimal), for other game
// data built on the same rules.
std::vector<resbuild::Race> Races();
// Spells the detail view lists beside kSpellListedBusy and kSpellListedMana
// (GdTestGameData.h): one against enemies, and a pet spell (flag bit 1) that
// summons a plain figure.
inline constexpr uint32_t kSpellListedHostile = 3204;
inline constexpr uint32_t kSpellListedPet = 357;
}  // namespace gdtest

// The model file (".drs") of a building: a square floor of half side `half`
// metres with a wall 3 m high on its north edge (collision mesh and box),
// work places `work` m east and west and a place to shoot from `shoot` m
// north.
// With a spawn height, also a spawn point (kind 1) that high above the centre;
// the box tree is written in the file version given.
std::string GdTestBuildingModel(float half, float work, float shoot, float spawnHeight = 0.0f,
                                uint32_t treeVersion = 1);
