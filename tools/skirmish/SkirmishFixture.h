#pragma once
// The skirmish's content, built here because the game ships none to tests:
// the game data of faction 1 (its buildings by role, the worker, four kinds
// of warrior from three production buildings, a neutral creature, three
// kinds of deposit), the
// computer player's data files and the building models (one footprint, four looks).
// Plain writers without the test framework, so that the tool, the
// benchmarks and the fuzz seeds build the same game.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace resbuild {
struct GameData;
}

namespace skirmish {
// Faction 1's buildings by role.
inline constexpr uint32_t kFaction = 1;
inline constexpr uint16_t kHeadquarters = 131;  // role 9
inline constexpr uint16_t kStoneHouse = 115;    // role 12, good 1
inline constexpr uint16_t kSilverHouse = 116;   // role 11, good 4
inline constexpr uint16_t kVerdinHouse = 118;   // role 1, good 5
inline constexpr uint16_t kHousing = 130;       // role 7
inline constexpr uint16_t kTower = 120;         // role 14
inline constexpr uint16_t kBarracks = 128;      // role 2
inline constexpr uint16_t kStable = 119;        // role 4
inline constexpr uint16_t kShrine = 122;        // role 8, player versus player only
inline constexpr uint32_t kWorker = 69;
inline constexpr uint32_t kMelee = 300;
inline constexpr uint32_t kRanged = 301;
inline constexpr uint32_t kAdept = 302;   // trained at the shrine
inline constexpr uint32_t kRider = 303;   // trained at the stable
inline constexpr uint32_t kCreature = 43;
// Deposit types by good.
inline constexpr uint32_t kStoneDeposit = 7;
inline constexpr uint32_t kSilverDeposit = 9;
inline constexpr uint32_t kVerdinDeposit = 8;
// The forest's trees: map objects of the conifer, the broadleaf and the bush.
inline constexpr uint32_t kTreeObjects[3] = {900, 901, 902};
// The houses' model; the other looks add a suffix (BuildingModelOf).
inline constexpr const char* kBuildingModel = "models/skirmish_house";

// Every file of the content, by its path below the working folder;
// `addRecords` puts further records into its game data (the dev game
// folder's avatars share the one database file).
std::vector<std::pair<std::string, std::string>> ContentFiles(
    const std::function<void(resbuild::GameData&)>& addRecords = nullptr);
// The role (1 to 14) of a faction-1 building type; 0 for another type.
uint32_t BuildingRole(uint16_t type);
}  // namespace skirmish
