#pragma once
// Spell records of the test game data for the shields, retaliation,
// take-over, forced-attack, pet and summoning spells (the first id of each
// class). Durations in milliseconds, parameters as the comments say.

#include <cstdint>

namespace resbuild {
struct GameData;
}  // namespace resbuild

namespace gdtest {
// p9 50, p21 10000.
inline constexpr uint32_t kSpellElementalShield = 56;
// p9 100, p31 25, p10 10, p26 10, p21 15000 (149 steps).
inline constexpr uint32_t kSpellEndure = 126;
// As endure with p26 0.
inline constexpr uint32_t kSpellEndureNoPeriod = 282;
// p9 1000, p31 50, p10 10, p17 0, p21 10000.
inline constexpr uint32_t kSpellChannelDamage = 81;
// p9 100, p31 100, p21 10000.
inline constexpr uint32_t kSpellVoodoo = 58;
// p9 50, p21 10000.
inline constexpr uint32_t kSpellRiposte = 63;
// p50 100, p21 10000.
inline constexpr uint32_t kSpellBloodOfAncestors = 359;
// p9 5, p23 15, p21 10000.
inline constexpr uint32_t kSpellHolyRevenge = 57;
// p9 3, p21 5000.
inline constexpr uint32_t kSpellEdgedArmor = 120;
// p8 25, p9 10, p21 10000.
inline constexpr uint32_t kSpellRedCloud = 351;
// p9 50, p21 10000.
inline constexpr uint32_t kSpellBloodCurse = 346;
// p50 100.
inline constexpr uint32_t kSpellPetDamageContingent = 409;
// The charm (p21 4000: 39 steps, p22 12); the later charm id alike.
inline constexpr uint32_t kSpellCharmP = 168;
// p17 3, p21 4000, p22 12.
inline constexpr uint32_t kSpellGrandMasterCharm = 452;
// p21 6000, p22 12.
inline constexpr uint32_t kSpellAmok = 49;
// Taunts with p17 5: the announced one (type 1) and another (type 0).
inline constexpr uint32_t kSpellTauntAnnounced = 164;
inline constexpr uint32_t kSpellTaunt = 280;
// p10 10, p22 12.
inline constexpr uint32_t kSpellEvade = 80;
inline constexpr uint32_t kSpellEvadeEffect = 161;
// A mana-bound pet of the plain unit holding p3 1 x sub-index of mana.
inline constexpr uint32_t kSpellPetManaBound = 352;
// An assisting pet (flag bit 1) of the plain unit for p30 60 s, casting the
// elemental shield (p19) on itself.
inline constexpr uint32_t kSpellPetAssisting = 353;
// A self-cast spell that waits while a summon is pending, with a cooldown.
inline constexpr uint32_t kSpellSelfSummonWait = 2003;
// A summoning spell with a unit-count limit p46 2.
inline constexpr uint32_t kSpellSummonLimited = 131;
inline constexpr uint32_t kSpellLimitUnitCount = 173;
inline constexpr uint32_t kSpellLimitLifetime = 110;
// Raising and resurrecting: p10 10, p17 3, p22 5, p29 the plain unit, p30 30.
inline constexpr uint32_t kSpellRaiseDead = 108;
inline constexpr uint32_t kSpellResurrect = 106;
inline constexpr uint32_t kSpellAwaken = 392;
inline constexpr uint32_t kSpellPartyResurrection = 38;
inline constexpr uint32_t kSpellPartyResurrectionToo = 424;
inline constexpr uint32_t kSpellSummonHero = 76;
// p29 the plain unit, p19 the soul-exchange decay.
inline constexpr uint32_t kSpellSoulExchange = 393;
// Spell-casting abilities of the test data: hitback with the simple damage
// (300), a perma spell of the short shield (301), salvos of 3 and of any
// number of targets (302, 303) for the salvo spell, death summoning of four
// wolves (304), an aura taking its spell from the spell memory (305).
inline constexpr uint32_t kAbilityHitBack = 300;
inline constexpr uint32_t kAbilityPermaShield = 301;
inline constexpr uint32_t kAbilitySalvo3 = 302;
inline constexpr uint32_t kAbilitySalvoAll = 303;
inline constexpr uint32_t kAbilityDeathSummoning = 304;
inline constexpr uint32_t kAbilityAura = 305;
// Casting the area heal (53) at their owner: when it dies, when it falls.
inline constexpr uint32_t kAbilityOnFigureDie = 306;
inline constexpr uint32_t kAbilityOnBuildingCrush = 307;
// p21 500, p9 10: an elemental shield of 4 steps' period when cast by a perma spell.
inline constexpr uint32_t kSpellShortShield = 135;
// An enemy spell (kind 1) at figures with range p5 20, for salvos.
inline constexpr uint32_t kSpellSalvoBolt = 2004;
// A simple damage of 5 at enemy figures, for auras.
inline constexpr uint32_t kSpellAuraBolt = 13;
// The undead marker ability.
inline constexpr uint32_t kAbilityUndead = 54;

// Adds the records to the test game data.
void AddProtectSummonRecords(resbuild::GameData& data);
}  // namespace gdtest
