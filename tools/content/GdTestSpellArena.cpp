/*
 * Merges the arena's spell records into the test game data, and runs the arena in which tests cast
 * those spells. The constructor sets up the sides and the default caster; the spawn methods then
 * place figures and buildings, and Cast and CastAt hand a spell id with caster, side, power and
 * target to the spell factory. A spell can be cast only if its record is in the loaded game data,
 * so the table and the id constants have to stay in step. Health reads back the result of a cast.
 */
#include "content/GdTestSpellArena.h"

#include <cassert>
#include <vector>

#include "gd/aspect/GdAspectArmorClass.h"
#include "gd/aspect/GdAspectAttackable.h"
#include "gd/aspect/GdAspectAttributesBase.h"
#include "gd/aspect/GdAspectCombat.h"
#include "gd/aspect/GdAspectHealth.h"
#include "gd/entity/GdFigure.h"
#include "gd/spell/GdSpellBase.h"
#include "gd/spell/GdSpellFactory.h"
#include "res/ResMain.h"
#include "content/GdTestEntities.h"
#include "content/GdTestSpells.h"
#include "content/ResContentBuilder.h"
#include "content/ResGameDataWriter.h"

namespace gdtest {
// Safe to run after other records were added, since rows are matched by id. The order matters the
// other way round: code that appends blindly after this call could leave two records with one id.
void AddArenaSpellRecords(resbuild::GameData& data) {
  const struct {
    uint32_t id;
    // Triples are key, value and formula. Formula 1 scales by the cast's power: the area pain's
    // {2, 30, 1} gives a p2 of 60 at power 2, while formula 3 keeps the number as written. A p19
    // names another spell by id; 209, 211, 391, 432 and 41 have no row in this table, so their
    // records must come from elsewhere in the data.
    std::vector<resbuild::SpellParameter> parameters;
  } spells[] = {
      {kSpellAreaPain, {{10, 10, 3}, {8, 100, 3}, {2, 30, 1}, {17, 0, 3}}},
      {kSpellAreaHeal, {{10, 10, 3}, {8, 60, 3}, {2, 0, 3}, {17, 0, 3}}},
      {kSpellAreaShock, {{10, 10, 3}, {8, 40, 3}, {2, 0, 3}, {17, 0, 3}}},
      {kSpellAreaLifeTap, {{10, 10, 3}, {8, 25, 3}, {2, 0, 3}, {17, 0, 3}}},
      {kSpellDivineBolt, {{10, 10, 3}, {8, 20, 3}, {2, 0, 3}, {17, 0, 3}, {1, 7, 3}}},
      {kSpellThunderFlash, {{10, 10, 3}, {2, 5, 3}, {17, 3, 3}}},
      {kSpellBenefaction, {{10, 10, 3}, {9, 10, 3}, {17, 2, 1}}},
      {kSpellExtinct, {{10, 10, 3}, {9, 20, 3}}},
      {kSpellExtinctNearest, {{10, 10, 3}, {9, 20, 3}}},
      {kSpellShakingEarth, {{10, 10, 3}, {44, 10, 3}, {45, 20, 3}, {17, 0, 3}}},
      {kSpellFrailty, {{31, 50, 3}, {9, 30, 3}, {22, 10, 3}, {21, 10000, 3}}},
      {kSpellMarkOfDraveth, {{31, 50, 3}, {9, 1000, 3}, {22, 10, 3}, {21, 10000, 3}}},
      {kSpellBitingWrath, {{31, 40, 3}, {9, 1000, 3}, {21, 10000, 3}}},
      {kSpellFrenzyArena, {{50, 1000, 3}, {51, 12, 3}, {52, 5, 3}, {31, 20, 3}, {21, 10000, 3}}},
      {kSpellBerserk, {{9, 5, 3}, {6, 1000, 3}, {21, 10000, 3}}},
      {kSpellDeathblows, {{9, 100, 3}, {21, 10000, 3}}},
      {kSpellRage, {{9, 7, 3}, {21, 10000, 3}}},
      {kSpellWarCryEffect, {{9, 4, 3}, {20, 1000, 3}}},
      {kSpellCombatShooting, {{9, 3, 3}, {21, 1000, 3}}},
      {kSpellTrueshot, {{9, 2, 3}, {23, 4, 3}, {21, 1000, 3}}},
      {kSpellTrueshotToo, {{9, 2, 3}, {23, 4, 3}, {21, 1000, 3}}},
      {kSpellStun, {{16, 1000, 3}, {22, 10, 3}}},
      {kSpellBloodFreeze, {{16, 1000, 3}, {22, 10, 3}}},
      {kSpellScythe, {{16, 1000, 3}}},
      {kSpellBleedBlow, {{19, 209, 3}}},
      {kSpellPoisonSting, {{19, 211, 3}, {46, 2, 3}, {21, 10000, 3}}},
      {kSpellThunderstrike, {{19, kSpellDivineBolt, 3}}},
      {kSpellSimpleStun, {{16, 1000, 3}, {22, 10, 3}}},
      {kSpellStunMarker, {}},
      {kSpellScytheMarker, {}},
      {kSpellBloodFreezeMarker, {}},
      {kSpellHypnotize, {{22, 10, 3}, {16, 1000, 3}}},
      {kSpellHypnotizeShort, {{22, 10, 3}, {16, 50, 3}}},
      {kSpellInvisible, {{21, 10000, 3}}},
      {kSpellSlowWalk, {{31, 40, 3}, {22, 50, 3}, {21, 1000, 3}}},
      {kSpellFastWalk, {{21, 1000, 3}}},
      {kSpellManaFreeze, {{21, 1000, 3}}},
      {kSpellManaFreezeArea, {{10, 10, 3}, {17, 0, 3}, {19, kSpellManaFreeze, 3}, {22, 10, 3}}},
      {kSpellWillPower, {{9, 100, 3}, {21, 1000, 3}}},
      {kSpellWillPowerArea, {{10, 10, 3}, {17, 1, 3}, {19, kSpellWillPower, 3}}},
      {kSpellSteadfast, {{11, 4, 3}, {12, 1000, 3}, {31, 40, 3}, {32, 5, 3}}},
      {kSpellSteadfastBare, {{11, 0, 3}, {12, 1000, 3}, {31, 40, 3}, {32, 0, 3}}},
      {kSpellRapidFire, {{21, 1000, 3}}},
      {kSpellDieToo, {}},
      {kSpellACEffect, {}},
      {kSpellAreaHypnotize, {{10, 10, 3}, {17, 0, 3}, {22, 10, 3}, {16, 1000, 3}}},
      {kSpellAreaDecay, {{10, 10, 3}, {17, 0, 3}, {19, kSpellACEffect, 3}, {21, 1000, 3}, {31, 30, 3}, {32, 10, 3}}},
      {kSpellAreaShield, {{10, 10, 3}, {17, 3, 3}, {19, kSpellACEffectToo, 3}, {21, 1000, 3}, {9, 5, 3}}},
      {kSpellACEffectToo, {}},
      {kSpellWarCry403, {{10, 10, 3}, {17, 1, 1}, {19, kSpellWarCryEffect, 3}}},
      {kSpellWarCry408, {{10, 10, 3}, {17, 5, 3}, {19, kSpellWarCryEffect408, 3}}},
      {kSpellWarCryEffect408, {{9, 8, 3}, {20, 1000, 3}}},
      {kSpellWarCryEffect47, {{9, 2, 3}, {20, 1000, 3}}},
      {kSpellRavage, {{10, 10, 3}, {19, kSpellRavageEffect, 3}}},
      {kSpellSilenceArea, {{10, 10, 3}, {17, 0, 3}, {21, 100, 3}, {27, 100, 3}}},
      {kSpellFireBreath, {{20, 1000, 3}, {10, 10, 3}, {9, 5, 3}, {17, 10, 3}, {19, 391, 3}}},
      {kSpellFireBreathThree, {{20, 1000, 3}, {10, 10, 3}, {9, 5, 3}, {17, 3, 3}, {19, 391, 3}}},
      {kSpellAcidBreath, {{20, 1000, 3}, {10, 10, 3}, {9, 5, 3}, {17, 10, 3}, {19, 432, 3}}},
      {kSpellFireStorm, {{20, 1000, 3}, {10, 10, 3}, {9, 5, 3}, {19, 41, 3}}},
      {kSpellRavageEffect, {{31, 50, 3}, {9, 4, 3}, {23, 10, 3}, {7, 2500, 3}, {12, 1000, 3}}},
      {kSpellDegeneration, {{10, 10, 3}, {17, 0, 3}, {19, kSpellDegenerationEffect, 3}, {8, 100, 3}, {22, 10, 3}}},
      {kSpellDegenerationEffect, {{11, 10, 3}, {12, 1000, 3}}},
      {kSpellManaFrost, {{22, 10, 3}, {21, 2000, 3}, {31, 50, 1}}},
      {kSpellReserve, {{11, 4, 3}, {12, 1000, 3}, {31, 40, 1}}},
      {kSpellReserveOnce, {{11, 0, 3}, {12, 1000, 3}, {31, 40, 3}}},
      {kSpellPeace, {{10, 10, 3}, {26, 10, 3}, {21, 1000, 1}, {25, 10, 3}}},
      {kSpellPeaceLongCheck, {{10, 10, 3}, {26, 100, 3}, {21, 1000, 3}, {25, 10, 3}}},
  };
  for (const auto& s : spells) {
    // A record other tests already use keeps its values and gains the
    // parameters the arena's spells read.
    resbuild::Spell* record = nullptr;
    // The search does not stop at the first hit, so among records with the same id the last one is
    // changed.
    for (resbuild::Spell& r : data.spells) {
      if (r.id == s.id) record = &r;
    }
    if (!record) {
      // Growing the vector can move its records, so a pointer from an earlier row may be stale. It
      // is looked up afresh for each row, and nothing is added to data.spells while it is in use.
      record = &data.spells.emplace_back();
      record->id = s.id;
      record->ordering = 5;
    }
    // Merges key by key. If the area heal's record already held p8 and p7, p8 would become 60, p7
    // would stay, and p10, p2 and p17 would be appended.
    for (const resbuild::SpellParameter& p : s.parameters) {
      bool replaced = false;
      for (resbuild::SpellParameter& q : record->parameters) {
        if (q.key == p.key) {
          // Value and formula are replaced together, so a parameter can also change between plain
          // and power-scaled here.
          q = p;
          replaced = true;
        }
      }
      if (!replaced) record->parameters.push_back(p);
    }
    // Invisibilities of different strength stay side by side.
    if (s.id == kSpellInvisible) record->stacking = 1;
  }
}
}  // namespace gdtest

// m_data is declared before m_sim, so the game data is set up before the simulation starts. The
// sides are prepared before the first figure joins one.
CGdTestSpellArena::CGdTestSpellArena() {
  GdTestSpellTeams(m_sim.Teams());
  m_caster = Figure(kGdTestWest, {30, 20}, 30);
}

// Members are destroyed in reverse order: the simulation ends while the game data still exists.
CGdTestSpellArena::~CGdTestSpellArena() = default;

CGdFigure* CGdTestSpellArena::Figure(uint8_t team, SGdPoint2 at, uint16_t level, float health) {
  CGdFigure* f = GdTestSpellFigure(gdtest::kUnitWarrior, 0, at, team);
  f->SetLevel(level);
  // Without this the figure's own blows could change the health a test measures. The combat aspect
  // may be missing, but the health aspect is used unchecked below, so the unit must have one.
  if (CGdAspectCombat* combat = f->GetAspectCombat()) combat->SwitchOn(false);
  f->GetAspectHealth()->SwitchOffRegen(false);
  // Base and current get the same number, so a figure given 300 starts unhurt at 300 of 300. Zero
  // or less leaves the values the unit has at its level.
  if (health > 0.0f) {
    f->GetAspectHealth()->SetBase(health);
    f->GetAspectHealth()->SetCurrent(health);
  }
  return f;
}

CGdFigure* CGdTestSpellArena::Ally(SGdPoint2 at, uint16_t level, float health) {
  return Figure(kGdTestWest, at, level, health);
}

CGdFigure* CGdTestSpellArena::Enemy(SGdPoint2 at, uint16_t level, float health) {
  return Figure(kGdTestEast, at, level, health);
}

CGdFigure* CGdTestSpellArena::Flier(SGdPoint2 at) {
  CGdFigure* f = Enemy(at);
  // The flag is added to those already set, so the figure's other flags survive.
  f->SetFlags(f->GetFlags() | CGdFigure::kFlagFlying);
  return f;
}

CGdBuilding* CGdTestSpellArena::Building(SGdPoint2 at, float health, float armour) {
  // The point's y is the world's z; height 0 fits the arena's ground, which is built without
  // hills.
  auto* b = GdTestSpawn<CTestBuilding>(CGeoVector3(at.x, 0.0f, at.y));
  b->SetTeam(kGdTestEast);
  // Each aspect receives the building as its owner and no pointer is kept here. The health aspect
  // is what Health later looks up.
  new CGdAspectHealth(b, health, 0.0f, 0.0f);
  new CGdAspectArmorClass(b, armour, 0.0f, 0.0f);
  new CGdAspectAttackable(b);
  return b;
}

// Does not go through Figure, so combat, regeneration, level and health stay as GdTestSpellFigure
// leaves them.
CGdFigure* CGdTestSpellArena::Archer(uint8_t team, SGdPoint2 at) {
  return GdTestSpellFigure(gdtest::kUnitBeast, 0, at, team);
}

// The target must not be null, as it is asked for its target description. Without a from, the
// arena's level 30 caster casts.
CGdSpellBase* CGdTestSpellArena::Cast(uint32_t spellId, CGdEntity* target, float power, CGdEntity* from) {
  assert(CResMain::Instance()->SpellExists(spellId) && "a spell of the arena without its record");
  if (!from) from = m_caster;
  // Id 0 and the west side are used only while there is no caster at all. The cast is unchecked,
  // so the factory's class for the id must derive from CGdSpellBase.
  return static_cast<CGdSpellBase*>(
      GdCreateSpellById(from ? from->GetId() : 0, from ? from->GetTeam() : kGdTestWest, power, spellId,
                        target->GetTarget()));
}

// Same caster rules as Cast, but the spell is aimed at a point on the ground and no entity is
// handed over as target.
CGdSpellBase* CGdTestSpellArena::CastAt(uint32_t spellId, SGdPoint2 point, float power, CGdEntity* from) {
  assert(CResMain::Instance()->SpellExists(spellId) && "a spell of the arena without its record");
  if (!from) from = m_caster;
  return static_cast<CGdSpellBase*>(GdCreateSpellById(from ? from->GetId() : 0, from ? from->GetTeam() : kGdTestWest,
                                                      power, spellId, CGdTarget::AtPoint(point)));
}

// Returns 0 for an entity without a health aspect too, so a 0 alone does not tell a dead figure
// from one that has no health.
float CGdTestSpellArena::Health(const CGdEntity* e) {
  const auto* h = static_cast<const CGdAspectAttributesBase*>(e->GetAspect(kGdAspectTypeHealth));
  return h ? h->GetCurrent() : 0.0f;
}
