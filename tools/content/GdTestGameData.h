#pragma once
// Game data for simulation tests that look records up: spells with their
// ordering values, parameters and rules, races, walk speeds, job durations,
// the ability parameters of the ability classes, a few strategy buildings,
// unit upgrades, and the units figures are made of. While an instance lives the database holds exactly these
// records; instances may overlap (two test games side by side): the first
// loads the database from a temporary data folder, the last releases it.

#include <cstdint>

namespace gdtest {
// Spells and their ordering values.
inline constexpr uint32_t kSpellUnattackable = 85;         // ordering 1
inline constexpr uint32_t kSpellUnattackableByTeams = 449;  // ordering 2
inline constexpr uint32_t kSpellFrenzy = 360;               // ordering 3
inline constexpr uint32_t kSpellCharm = 168;                // ordering 5
inline constexpr uint32_t kSpellCharmLater = 319;           // ordering 5
inline constexpr uint32_t kSpellHeal = 2;                   // ordering 5
inline constexpr uint32_t kSpellLifeStealer = 112;          // ordering 9
inline constexpr uint32_t kSpellCriticalStrike = 90;        // ordering 5: its bearer's hits are critical
// Heal-class spells for casting: cooldown (parameter 7) 5000 ms and mana
// cost (parameter 3) 5 per level, both constants except for the power-bound
// cooldown of kSpellCastPower (5000 x power). Stacking rules 1, 3 and 2;
// the shared-cooldown spells carry cast flag 0x4, the one-instance spell 0x2.
inline constexpr uint32_t kSpellCast = 2;
inline constexpr uint32_t kSpellStackStronger = 52;
inline constexpr uint32_t kSpellStackOnce = 66;
inline constexpr uint32_t kSpellStackAlways = 104;
inline constexpr uint32_t kSpellShared1 = 199;   // cooldown 5000 ms
inline constexpr uint32_t kSpellShared2 = 245;   // cooldown 1000 ms
inline constexpr uint32_t kSpellOneInstance = 264;
inline constexpr uint32_t kSpellShortCooldown = 271;  // 1000 ms
inline constexpr uint32_t kSpellTinyCooldown = 337;   // 100 ms
inline constexpr uint32_t kSpellCastPower = 401;
// A spell of another class (a party resurrection) that salvos never widen.
inline constexpr uint32_t kSpellNeverWidened = 38;
// A hostile spell at figures of the resistance school 0x08.
inline constexpr uint32_t kSpellSchool08 = 140;

// Spells of the spell fights, all ordering 5, stacking free, parameters
// constant: a fire-ball burn (3 ticks of 4 every 500 ms), an ice-comet frost
// (3 of 2 every 1500 ms), a soul-exchange decay (1 every 50 ms), a poison
// sting (2 of 1 every 1000 ms), a freeze (2 of 1 every 1000 ms, frozen
// 0 ms, levels up to 20) and a hallow (2 of 3 every 1000 ms, 2 more against
// ability 54).
inline constexpr uint32_t kSpellFireBallDOT = 36;
inline constexpr uint32_t kSpellIceCometDOT = 83;
inline constexpr uint32_t kSpellSoulExchangeDOT = 394;
inline constexpr uint32_t kSpellPoisonStingDOT = 211;
inline constexpr uint32_t kSpellFreeze = 59;
inline constexpr uint32_t kSpellHallow = 34;
// Instant ones: a life tap (p9 50), a shock (p18 10), a mana tap (p14 20),
// and simple damage of the holy school (5) under the ids 11 and 234.
inline constexpr uint32_t kSpellLifeTap = 33;
inline constexpr uint32_t kSpellPetLeech = 384;  // p9 50, as the life tap
inline constexpr uint32_t kSpellTeleport = 451;  // gathers up to 5 friends within 8 m
inline constexpr uint32_t kSpellShock = 35;
inline constexpr uint32_t kSpellManaTap = 48;
inline constexpr uint32_t kSpellSimpleDamage = 11;
inline constexpr uint32_t kSpellSimpleDamageByMelee = 234;
// Projectile spells: a rock (direct 10, splash 4, radius 5, up to 6), a fire
// ball (total 40, cap 5, radius 6, up to 4), a tower arrow (12) and the
// penetration that takes 15 off the armour its bearer's arrows meet.
inline constexpr uint32_t kSpellRock = 144;
inline constexpr uint32_t kSpellFireBall = 25;
inline constexpr uint32_t kSpellTowerArrow = 148;
inline constexpr uint32_t kSpellPenetrate = 91;
// The salvo effect: the next shot also hits up to 3 more within 5 m, and
// ranged attacks deal 2 more.
inline constexpr uint32_t kSpellSalvoEffect = 299;
// Casting times (parameter 6): a 1200 ms cast and a 1000 ms war cry.
inline constexpr uint32_t kSpellSlowCast = 21;
inline constexpr uint32_t kSpellWarCry = 46;
// Blows the cast chain dispatches (instant-cast value 1), each with p9 5,
// p23 8, p31 50: the bare blow (68, no spell object), the blow with its
// spell on the caster (347) and the one with its spell on the target (355).
inline constexpr uint32_t kSpellBlowBonus = 68;
inline constexpr uint32_t kSpellBlowBonusSpell = 347;
inline constexpr uint32_t kSpellBlowOnTarget = 355;
// Dispatched without parameters: the evisceration, a special-ability cast,
// the salvo (the effect above) and a plain instant cast.
inline constexpr uint32_t kSpellEvisceration = 125;
inline constexpr uint32_t kSpellAbilityCast = 96;
inline constexpr uint32_t kSpellSalvo = 298;
inline constexpr uint32_t kSpellInstantPlain = 2002;
// Acid breath, fire breath, ice breath, fire storm, elemental projectile and
// bleeding: damage over time, 2 three times a second apart.
inline constexpr uint32_t kSpellMoreDOTs[] = {432, 391, 430, 41, 62, 209};
inline constexpr uint32_t kSpellBleed = 209;
// The shadow blow (instant-cast value 1): a 1000 ms swing dealing 5 holy damage.
inline constexpr uint32_t kSpellShadowBlow = 115;
// A spell that needs two equipment items.
inline constexpr uint32_t kSpellNeedsItems = 2001;
inline constexpr uint32_t kItemHeld = 900;
inline constexpr uint32_t kItemMissing = 901;
// Quick-slot spells of the action bars: three cast on nobody (target flag
// 0x80) and one at enemy figures (kind 1, flag 0x01). The mounted avatar's
// fire breath, 397, is kind 1 with flag 0x01 too (the arena's
// kSpellFireBreathThree).
inline constexpr uint32_t kSpellUntargeted[] = {3101, 3102, 3103};
inline constexpr uint32_t kSpellAtEnemyFigures = 3104;
// Kind 1 at enemy figures or the ground (flags 0x01 and 0x08): the
// cast-spell tool's target choice.
inline constexpr uint32_t kSpellAtFiguresOrGround = 3105;
// At the ground only (flag 0x08).
inline constexpr uint32_t kSpellAtGround = 3106;
// A quick-slot spell at enemy figures that costs: 5 mana, a 5000 ms cool-down,
// a reach of 40 m.
inline constexpr uint32_t kSpellBoltAtEnemies = 3107;
// The silence state that blocks casting.
inline constexpr uint32_t kSpellSilence = 94;
// The attack-this effect: a marker without parameters.
inline constexpr uint32_t kSpellAttackThis = 95;
// The two states that halve the melee hit chance against their bearer (the
// second lasts 50 steps as a dodging marker).
inline constexpr uint32_t kSpellHalfHitChance = 215;
inline constexpr uint32_t kSpellHalfHitChanceToo = 292;
// Launchers without parameters: the lobbed fire ball, an ice comet and an
// elemental bolt (kind 11).
inline constexpr uint32_t kSpellFireBallLobbed = 145;
inline constexpr uint32_t kSpellIceComet = 82;
inline constexpr uint32_t kSpellElementalBolt = 435;
// A rock-like projectile spell (direct 10, splash 4, radius 5, up to 6)
// whose record names an effect file in each of the slots 1 to 6:
// "fx/spell_<slot>.xml". The visual world shows them.
inline constexpr uint32_t kSpellShownEffects = 470;
// Spells the detail view lists (flag bit 0): one without mana cost that
// binds its caster 4000 ms with a 1000 ms recast, one that costs 20 mana with
// a 3000 ms recast, and one that is never listed.
inline constexpr uint32_t kSpellListedBusy = 3201;
inline constexpr uint32_t kSpellListedMana = 3202;
inline constexpr uint32_t kSpellUnlisted = 3203;

// Races: humans (aggro range 15 m, help share 50 %) and an animal race
// (12 m, 80 %).
inline constexpr uint8_t kRaceHuman = 1;
inline constexpr uint8_t kRaceAnimal = 9;

// Abilities with parameters: resistance (72 MELEE 40, 73 FIRE 50), effect
// bonus (210 ALL 25, 211 RECAST 25, 212 ARMORPIERCE 20, 213 HEALTH 10 bound to
// skill 160), damage gain (230 BUILDING 50, 231 HUMAN 100, 232 ANIMAL 100,
// 233 BEAST 100), regeneration (240 health 20 mana 10, 241 health 30, 242
// health 40 bound to skill 160), kill result (250 PERMANENT health 10, 251
// CURRENT mana 50 health 20), life stealer (260, 50), hate modifier (270, 100),
// recast bonus 214 RECAST 20.
inline constexpr uint32_t kAbilityRecast20 = 214;
inline constexpr uint32_t kBoundSkill = 160;
// Walk speeds: slow (42) 0.5 / 1.0, normal (66) 1.5 / 4.0 with acceleration
// 2.0, fast (44) 3.0 / 6.0.
// Job durations: the critical-hit stun (15) 1500 ms, the ranged recovery (7)
// 500 ms.
inline constexpr uint32_t kStunSteps = 15;

// The strategy buildings of faction 1 (types of the fixed faction tables):
// the headquarters provides 10 unit slots while it is built, its upgrades
// 11 and 12 (two of the faction's limit upgrades) 20 and 30; the drop-off
// buildings of Stone and Silver 5 and 0.
inline constexpr uint32_t kFaction = 1;
inline constexpr uint16_t kHeadquarters = 131;
inline constexpr uint16_t kStoneDropOff = 115;
inline constexpr uint16_t kSilverDropOff = 116;
// The Stone drop-off costs 200 Stone (then an entry of good 0 and 50
// Silver) and takes 100 units of construction; health per level: the
// headquarters 100, the Stone drop-off 50. An NPC building of 40 health.
inline constexpr uint16_t kNpcBuilding = 60;
// Map objects: a prop and a switch (0x3) without model, and a gate (record
// flag 0x2) of the modelled house's shape; a Stone deposit (good 1) of 25 units, 2 m high, 1.5 m wide.
inline constexpr uint32_t kObjectType = 42;
inline constexpr uint32_t kGateType = 43;
inline constexpr uint32_t kSwitchType = 44;
// Objects whose records make them a portal and a travel stone.
inline constexpr uint32_t kPortalType = 46;
inline constexpr uint32_t kTravelStoneType = 47;
// Miscellaneous items for trading: value (the buying price of a piece) 10 and
// trade price (the selling price) 7; value 3, trade price 2.
inline constexpr uint32_t kTradeItem = 501;
inline constexpr uint32_t kTradeItemCheap = 502;
inline constexpr uint32_t kDepositType = 7;
inline constexpr uint32_t kVerdinDepositType = 8;  // good 5, otherwise alike
// A strategy building with a model (the Verdin drop-off type): its file,
// which CTestHouseModel lays out, gives a 4 m square collision shape 3 m
// high with a box tree, work places 3 m east and west of its centre (in that
// order; their points for the larger size classes lie 0.3 and 0.6 m south
// on open ground) and a ranged place 8 m north. Health 30 per level, no
// armour.
inline constexpr uint16_t kModelledHouse = 118;
inline constexpr const char* kModelledHouseModel = "models/house";
// A second producing building, of no faction role (the computer players never
// build it): it trains warriors and the titan.
inline constexpr uint16_t kBarracks = 127;
// A resurrection building (a type the resurrection commands accept), 40
// health, named "Shrine".
inline constexpr uint16_t kShrine = 122;
// Upgrade 11 takes no time and costs nothing; 12 takes 1000 ms and 125 Stone.
inline constexpr uint16_t kLimitUpgrade1 = 11;
inline constexpr uint16_t kLimitUpgrade2 = 12;
// The guardian hall: removed with its upgrade 62 finished, it gives its
// owner a guardian (unit 196, 30 Stone) or, after the unit upgrade 105, the
// upgraded guardian 197 (50 Stone); 106 is 105's partner.
inline constexpr uint16_t kGuardianHall = 210;
inline constexpr uint32_t kGuardianUpgrade = 62;
// Its upgrade 65 starts only while the game's count of its starts is not above 0.
inline constexpr uint16_t kGatedUpgrade = 65;
inline constexpr uint32_t kUnitGuardian = 196;
inline constexpr uint32_t kUnitGuardianUpgraded = 197;
inline constexpr uint32_t kGuardianUnitUpgrade = 105;
// Unit upgrades in partner pairs: 101 and 102 turn unit 12 into 13 or 14,
// 103 and 104 unit 20 into 21 or 22. The headquarters researches 101 (1000 ms).
inline constexpr uint32_t kUnitUpgradeA = 101;
inline constexpr uint32_t kUnitUpgradeB = 102;
inline constexpr uint32_t kUnitUpgradeC = 103;
inline constexpr uint32_t kUnitUpgradeD = 104;

// The headquarters trains warriors (10 Stone, 50 ms) and workers (20 Stone,
// scaled by the player's workforce; 2000 ms).
// Units. RTS: a warrior (health 30, mana 10, armour 2, size class 1, 2 m
// high, a right-handed melee attack of 4 to 12 and the cast spell), the
// worker 188 and the plain unit 189 (no attacks), and the titan 80. NPC: a
// beast of the animal race (health 60, armour 1, size class 2, a melee and a
// ranged attack), a flying bird (flag 0x2, size class 1) and the fighter of
// NPC id 1120, which starts without mana, a unit of a race the game data
// lacks, and a wolf of the animal race (health 50, armour 1, size class 2, a
// right-handed melee bite of 3 to 9). Human figures walk with the human
// race's ability 72.
inline constexpr uint32_t kUnitWarrior = 30;
inline constexpr uint32_t kUnitWorker = 188;
inline constexpr uint32_t kUnitPlain = 189;
inline constexpr uint32_t kUnitTitan = 80;
// The worker a headquarters of type 131 starts its player with.
inline constexpr uint32_t kUnitFirstWorker = 69;
inline constexpr uint32_t kUnitBeast = 40;
inline constexpr uint32_t kUnitBird = 41;
inline constexpr uint32_t kUnitManaless = 1120;
inline constexpr uint32_t kUnitRaceless = 42;
inline constexpr uint32_t kUnitWolf = 43;
// A wolf that melee attackers strike from 6.0 to 6.5 m.
inline constexpr uint32_t kUnitFarReach = 1692;
// A beast that only spits (the beast's ranged attack), twice its size, whose
// spit leaves it 0.5 m to its side, 1.5 m up and 0.25 m behind (unscaled).
inline constexpr uint32_t kUnitSpitter = 44;
// Campaign figures: an avatar (health 100, mana 50) and a hero (health 80,
// mana 40, tag "Hero"), size class 1; a skill whose abilities are the
// regeneration 240 and the hate modifier 270.
inline constexpr uint32_t kUnitAvatar = 4100;
inline constexpr uint32_t kUnitHero = 4101;
inline constexpr uint32_t kSkillRegeneration = 170;
// Skills of the skill tree's lines, icons "base/gfx/ui/skilltree/skill_<id>.tga":
// the starting skill 5; Fight 6, 7 and 8, each level needing the one
// before; HeavyWarfare 9 and Magic 75, both needing Fight 6.
inline constexpr uint32_t kSkillStarting = 5;
inline constexpr uint32_t kSkillFight1 = 6;
inline constexpr uint32_t kSkillFight2 = 7;
inline constexpr uint32_t kSkillFight3 = 8;
inline constexpr uint32_t kSkillHeavyWarfare1 = 9;
inline constexpr uint32_t kSkillMagic1 = 75;
}  // namespace gdtest

class CTestGameData {
 public:
  CTestGameData();
  ~CTestGameData();
  CTestGameData(const CTestGameData&) = delete;
  CTestGameData& operator=(const CTestGameData&) = delete;
};
