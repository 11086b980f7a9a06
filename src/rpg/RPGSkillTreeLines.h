#pragma once
// The skill tree's lines: on each of its three pages (fight, magic and the
// Draveth's), the line's name (its button is "gui_skill_tree_dialog_<name>_skill_button")
// and the skill ids of its three levels. The dialog binds them; the dev game
// data makes a skill record for each.

#include <cstdint>
#include <iterator>

constexpr const char* kFightLines[] = {
    "Fight",         "HeavyWarfare",   "CleverWarfare",    "HeavyWeapon",   "HeavyArmor",      "FastWeapon",
    "RangedAttack",  "TwoHandedSword", "TwoHandedAxe",     "Warhammer",     "PlateArmor",      "ChainArmor",
    "TowerShield",   "TwoHandedDagger", "TwoHandedFencing", "FightStaff",   "Longbow",         "Fastbow",
    "WarCrossbow"};
constexpr uint32_t kFightIds[][3] = {{6, 7, 8},    {9, 10, 11},  {42, 43, 44}, {12, 13, 14}, {27, 28, 29},
                                     {45, 46, 47}, {60, 61, 62}, {15, 16, 17}, {19, 20, 21}, {23, 24, 25},
                                     {30, 31, 32}, {34, 35, 36}, {38, 39, 40}, {48, 49, 50}, {52, 53, 54},
                                     {56, 57, 58}, {63, 64, 65}, {67, 68, 69}, {71, 72, 73}};
constexpr const char* kMagicLines[] = {
    "Magic",        "WorldMagic",  "GodMagic",    "ElementalMagic", "MentalMagic",     "BlackMagic", "WhiteMagic",
    "FireMagic",    "IceMagic",    "EarthMagic",  "Enchantment",    "Domination",      "Illusion",   "Necromancy",
    "DeathMagic",   "Demonology",  "ProtectionMagic", "LifeMagic",  "NatureMagic"};
constexpr uint32_t kMagicIds[][3] = {{75, 76, 77},    {78, 79, 80},    {111, 112, 113}, {96, 97, 98},
                                     {81, 82, 83},    {114, 115, 116}, {129, 130, 131}, {99, 100, 101},
                                     {103, 104, 105}, {107, 108, 109}, {84, 85, 86},    {88, 89, 90},
                                     {92, 93, 94},    {117, 118, 119}, {121, 122, 123}, {125, 126, 127},
                                     {132, 133, 134}, {136, 137, 138}, {140, 141, 142}};
// The Draveth line's own ids skip 151 and 152.
constexpr const char* kDravethLines[] = {"Draveth",           "DravethMelee",         "DravethMagic",
                                         "DravethHeavyCombat", "DravethSwiftCombat", "DravethBloodTransfer",
                                         "DravethPets"};
constexpr uint32_t kDravethIds[][3] = {{150, 153, 154}, {155, 156, 157}, {158, 159, 160}, {161, 162, 163},
                                       {164, 165, 166}, {167, 168, 169}, {170, 171, 172}};
static_assert(std::size(kFightLines) == std::size(kFightIds) && std::size(kMagicLines) == std::size(kMagicIds) &&
              std::size(kDravethLines) == std::size(kDravethIds));
