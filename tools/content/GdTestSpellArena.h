#pragma once
// The arena of the area, breath and lasting-effect spell tests: the test
// game data's records of those spells, and a small running simulation on
// flat ground with two sides (west casts, east suffers) where tests place
// allies, enemies, fliers, a building and archers and cast spells by id.

#include <cstdint>

#include "gd/core/GdPoint2.h"
#include "content/GdSimHarness.h"
#include "content/GdTestGameData.h"

class CGdBuilding;
class CGdEntity;
class CGdFigure;
class CGdSpellBase;
namespace resbuild {
struct GameData;
}

namespace gdtest {
// Area spells (parameters: p10 radius, p8 total, p2 cap, p17 count, with
// formula 1 for those a test scales by the cast's power).
inline constexpr uint32_t kSpellAreaPain = 54;        // p10 10, p8 100, p2 30 x power, p17 0
inline constexpr uint32_t kSpellAreaHeal = 53;        // p10 10, p8 60, p2 0, p17 0
inline constexpr uint32_t kSpellAreaShock = 92;       // p10 10, p8 40, p2 0, p17 0
inline constexpr uint32_t kSpellAreaLifeTap = 275;    // p10 10, p8 25, p2 0, p17 0
inline constexpr uint32_t kSpellDivineBolt = 152;     // p10 10, p8 20, p2 0, p17 0, p1 7
inline constexpr uint32_t kSpellThunderFlash = 50;    // p10 10, p2 5, p17 3
inline constexpr uint32_t kSpellBenefaction = 23;     // p10 10, p9 10, p17 2 x power
inline constexpr uint32_t kSpellExtinct = 55;         // p10 10, p9 20
inline constexpr uint32_t kSpellExtinctNearest = 119; // p10 10, p9 20
inline constexpr uint32_t kSpellShakingEarth = 138;   // p10 10, p44 10, p45 20, p17 0
// Damage modifiers (p21 duration 10000 ms unless said).
inline constexpr uint32_t kSpellFrailty = 355;        // p31 50, p9 30, p22 10 (also a dispatched blow)
inline constexpr uint32_t kSpellMarkOfDraveth = 356;  // p31 50, p9 1000, p22 10
inline constexpr uint32_t kSpellBitingWrath = 358;    // p31 40, p9 1000
inline constexpr uint32_t kSpellFrenzyArena = 360;    // p50 1000, p51 12, p52 5, p31 20
inline constexpr uint32_t kSpellBerserk = 127;        // p9 5, p6 1000
inline constexpr uint32_t kSpellDeathblows = 89;      // p9 100
inline constexpr uint32_t kSpellRage = 99;            // p9 7
inline constexpr uint32_t kSpellWarCryEffect = 403;   // p9 4, p20 1000
// Attack modifiers (p21 1000 ms).
inline constexpr uint32_t kSpellCombatShooting = 124;  // p9 3
inline constexpr uint32_t kSpellTrueshot = 90;         // p9 2, p23 4
inline constexpr uint32_t kSpellTrueshotToo = 296;     // p9 2, p23 4
inline constexpr uint32_t kSpellRavageEffect = 170;    // p31 50, p9 4, p23 10, p7 2500, p12 1000
// Special attacks.
inline constexpr uint32_t kSpellStun = 67;            // p16 1000, p22 10
inline constexpr uint32_t kSpellBloodFreeze = 347;    // p16 1000, p22 10 (also a dispatched blow)
inline constexpr uint32_t kSpellScythe = 130;         // p16 1000
inline constexpr uint32_t kSpellBleedBlow = 129;      // p19 209
inline constexpr uint32_t kSpellPoisonSting = 210;    // p19 211, p46 2, p21 10000
inline constexpr uint32_t kSpellThunderstrike = 128;  // p19 152 (the divine bolt above)
inline constexpr uint32_t kSpellSimpleStun = 174;     // p16 1000, p22 10
// The stun markers they leave.
inline constexpr uint32_t kSpellStunMarker = 160;
inline constexpr uint32_t kSpellScytheMarker = 166;
inline constexpr uint32_t kSpellBloodFreezeMarker = 348;
// Hypnosis, peace and invisibility.
inline constexpr uint32_t kSpellHypnotize = 86;       // p22 10, p16 1000
inline constexpr uint32_t kSpellHypnotizeShort = 208; // p22 10, p16 50
inline constexpr uint32_t kSpellInvisible = 449;      // p21 10000
// Lasting state effects (p21 1000 ms unless said).
inline constexpr uint32_t kSpellSlowWalk = 388;        // p31 40, p22 50
inline constexpr uint32_t kSpellFastWalk = 450;
inline constexpr uint32_t kSpellManaFreeze = 376;
inline constexpr uint32_t kSpellManaFreezeArea = 361;  // p10 10, p17 0, p19 376, p22 10
inline constexpr uint32_t kSpellWillPower = 349;       // p9 100
inline constexpr uint32_t kSpellWillPowerArea = 350;   // p10 10, p17 1, p19 349
inline constexpr uint32_t kSpellSteadfast = 122;       // p11 4, p12 1000, p31 40, p32 5
inline constexpr uint32_t kSpellSteadfastBare = 283;   // p11 0, p12 1000, p31 40, p32 0
inline constexpr uint32_t kSpellRapidFire = 123;
inline constexpr uint32_t kSpellDieToo = 134;
inline constexpr uint32_t kSpellACEffect = 98;
// Area spells that hand out effects.
inline constexpr uint32_t kSpellAreaHypnotize = 87;  // p10 10, p17 0, p22 10, p16 1000
inline constexpr uint32_t kSpellAreaDecay = 143;     // p10 10, p17 0, p19 98, p21 1000, p31 30, p32 10
inline constexpr uint32_t kSpellAreaShield = 19;     // p10 10, p17 3, p19 105, p21 1000, p9 5
inline constexpr uint32_t kSpellACEffectToo = 105;
inline constexpr uint32_t kSpellWarCry403 = 255;     // p10 10, p17 1 x power, p19 403
inline constexpr uint32_t kSpellWarCry408 = 402;     // p10 10, p17 5, p19 408
inline constexpr uint32_t kSpellWarCryEffect408 = 408;  // p9 8, p20 1000
inline constexpr uint32_t kSpellWarCryEffect47 = 47;    // p9 2, p20 1000
inline constexpr uint32_t kSpellRavage = 169;        // p10 10, p19 170
inline constexpr uint32_t kSpellSilenceArea = 93;    // p10 10, p17 0, p21 100, p27 100
// Breaths and the fire storm: p20 1000 ms, p10 10 m, p9 5 damage.
inline constexpr uint32_t kSpellFireBreath = 390;      // p17 10, p19 391
inline constexpr uint32_t kSpellFireBreathThree = 397; // p17 3, p19 391
inline constexpr uint32_t kSpellAcidBreath = 431;      // p17 10, p19 432
inline constexpr uint32_t kSpellFireStorm = 40;        // p19 41
// Degeneration, mana frost, reserve and peace.
inline constexpr uint32_t kSpellDegeneration = 354;        // p10 10, p17 0, p19 379, p8 100, p22 10
inline constexpr uint32_t kSpellDegenerationEffect = 379;  // p11 10, p12 1000
inline constexpr uint32_t kSpellManaFrost = 389;           // p22 10, p21 2000, p31 50 x power
inline constexpr uint32_t kSpellReserve = 121;             // p11 4, p12 1000, p31 40 x power
inline constexpr uint32_t kSpellReserveOnce = 285;         // p11 0, p12 1000, p31 40
inline constexpr uint32_t kSpellPeace = 84;                // p10 10, p26 10, p21 1000 x power, p25 10
inline constexpr uint32_t kSpellPeaceLongCheck = 342;      // p10 10, p26 100, p21 1000, p25 10

// Adds the records above to the test game data.
void AddArenaSpellRecords(resbuild::GameData& data);
}  // namespace gdtest

class CGdTestSpellArena {
 public:
  CGdTestSpellArena();
  ~CGdTestSpellArena();
  CGdTestSpellArena(const CGdTestSpellArena&) = delete;
  CGdTestSpellArena& operator=(const CGdTestSpellArena&) = delete;

  // A warrior of the side at (x, z), without its own fighting and with its
  // health regeneration off, of the level and health (0: the unit's).
  CGdFigure* Figure(uint8_t team, SGdPoint2 at, uint16_t level = 1, float health = 0.0f);
  CGdFigure* Ally(SGdPoint2 at, uint16_t level = 1, float health = 0.0f);
  CGdFigure* Enemy(SGdPoint2 at, uint16_t level = 1, float health = 0.0f);
  // An enemy on the flying height layer.
  CGdFigure* Flier(SGdPoint2 at);
  // An enemy building with health and armour.
  CGdBuilding* Building(SGdPoint2 at, float health, float armour);
  // An archer of the side (the beast, whose second attack shoots).
  CGdFigure* Archer(uint8_t team, SGdPoint2 at);
  // The caster of the west, at (30, 20), level 30.
  CGdFigure* Caster() const { return m_caster; }

  // Casts through the spell factory; the id must have a record.
  CGdSpellBase* Cast(uint32_t spellId, CGdEntity* target, float power = 1.0f, CGdEntity* from = nullptr);
  CGdSpellBase* CastAt(uint32_t spellId, SGdPoint2 point, float power = 1.0f, CGdEntity* from = nullptr);

  static float Health(const CGdEntity* e);
  CGdSimHarness& Sim() { return m_sim; }

 private:
  CTestGameData m_data;
  CGdSimHarness m_sim{{.hills = 0.0f}};
  CGdFigure* m_caster = nullptr;
};
