#pragma once
// A small campaign in game data for the role-playing tests: a player
// template, an avatar and heroes with skill plans, starting equipment and
// quick-slot tiers, equipment and generic items, an item set, skills that
// grant and take away spells, quests with rewards and kill goals, and an
// experience table. WriteRPGTestGameData lays it out below a folder.

#include <cstdint>
#include <string>

#include "content/ResGameDataWriter.h"

class CTestTempFolder;

namespace rpgdata {

// Experience table: level 1 needs 0, then 100, 250, 450, 700, 1000, 1400,
// 1900, 2500 and level 10 (the last) 3200.
inline constexpr uint16_t kLastLevel = 10;
inline constexpr uint32_t kLastLevelXP = 3200;

// Skills. 100 grants spell 1000 (+2 armour, +3 health, +4 mana, ability 500);
// 101 needs 100 and grants 1001; 102 takes 1000 away and grants 1002; 103
// needs three skills learned before; 105 grants 1005.
inline constexpr uint32_t kSkillBasic = 100;
inline constexpr uint32_t kSkillFollowUp = 101;
inline constexpr uint32_t kSkillReplacing = 102;
inline constexpr uint32_t kSkillNeedsThree = 103;
inline constexpr uint32_t kSkillTier2 = 105;
inline constexpr uint32_t kSpellBasic = 1000;
inline constexpr uint32_t kSpellFollowUp = 1001;
inline constexpr uint32_t kSpellReplacement = 1002;
inline constexpr uint32_t kSpellTier2 = 1005;

// Equipment items (level 1 unless said otherwise).
inline constexpr uint32_t kSword = 1;  // one-handed, melee attack 4-8; set member
inline constexpr uint32_t kAxe = 2;  // two-handed
inline constexpr uint32_t kShield = 3;  // set member, a melee attack of its own
inline constexpr uint32_t kRing = 4;
inline constexpr uint32_t kArmour = 5;  // armour 10; set member
inline constexpr uint32_t kHelmet = 6;
inline constexpr uint32_t kBow = 7;  // ranged attack
inline constexpr uint32_t kRod = 8;
inline constexpr uint32_t kDualBlade = 9;
inline constexpr uint32_t kHighSword = 10;  // one-handed, level 20
inline constexpr uint32_t kOwnSlotItem = 11;  // type 11
inline constexpr uint32_t kAmulet = 12;
inline constexpr uint32_t kIlwenArmour = 1233;
// Set 50 of sword, shield and armour: armour +7 from 2 worn, health +8 from
// 3, mana +9 from 4; ability 600 from 2, 601 from 4; the weapon bonus (proc
// spell 700, chance 25, factor 1.5) from 3.
inline constexpr uint32_t kItemSet = 50;
inline constexpr uint32_t kPotion = 300;  // miscellaneous

// Generic items: base 1 (one-handed), 41 (shield) and 42 (two-handed) of the
// base game, 11 and 21 of the add-ons; prefix 2 and suffix 3.
inline constexpr uint32_t kGenericSwordBase = 1;
inline constexpr uint32_t kGenericShieldBase = 41;
inline constexpr uint32_t kGenericTwoHandedBase = 42;

// Units. The avatar: level 1, 100 health, 50 mana, armour 5, head 3, 2 skill
// points, named "Arin", knows skill 100, wears the sword, spell 1000 in a
// quick slot.
inline constexpr uint32_t kAvatarUnit = 4000;
// "HeroIlwen": 1 skill point, plan {100 always}, wears 1233 and the sword
// (offered a helmet too), tiers 1 {1000} and 2 {1005}.
inline constexpr uint32_t kHeroIlwen = 3001;
// "HeroBran": 2 skill points, no plan, no equipment.
inline constexpr uint32_t kHeroBran = 3002;
// "HeroSpecial": special (positions 5 and 6).
inline constexpr uint32_t kHeroSpecial = 3003;
// "HeroPlanner": 3 skill points, plan {100 always, 101 if AutoSkill}.
inline constexpr uint32_t kHeroPlanner = 3004;

// Buildings, upgrades: building 10 (faction 1) with upgrade 5, building 90
// (faction 9) with upgrade 6. Unit 77 (faction 2) with unit upgrades 7 and
// 8, unit 78 (faction 9) with 9 and 10.
inline constexpr uint16_t kRealmBuilding = 10;
inline constexpr uint32_t kRealmBuildingUpgrade = 5;
inline constexpr uint16_t kDemonBuilding = 90;
inline constexpr uint32_t kClanUnitUpgrade = 7;
inline constexpr uint32_t kDemonUnitUpgrade = 9;
inline constexpr uint32_t kClanUnit = 77;

// Quest 20: 150 experience, 30 coins, 2 potions, the ring and a generic item
// of level 5; counts 3 kills of unit 77 (kind 2). Quest 21: 5 coins.
inline constexpr uint32_t kQuestWithRewards = 20;
inline constexpr uint32_t kQuestSimple = 21;

// Template 1: plans {10, 0} and {0, 5}, unit upgrade 7, 5 potions, the
// avatar, quest 21 completed, Bran at position 0.
inline constexpr uint32_t kPlayerTemplate = 1;

// The base game's data.
resbuild::GameData BaseGameData();
// Writes the game data of "base", "addon1" and "addon2" below the folder.
void WriteRPGTestGameData(const CTestTempFolder& folder);

}  // namespace rpgdata
