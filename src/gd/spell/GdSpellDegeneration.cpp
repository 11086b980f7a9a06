/*
 * Casting collects the enemy figures around a point, tests each one's resistance and gives those
 * that take the curse an effect of their own with a fixed part of the damage budget. The area does
 * all of this in its constructor and ends there, while the effect lives on through scheduled ticks
 * that deal blood damage. An effect learns its share only after it is built, through SetMaxDamage,
 * so that call has to come before its first tick. Regeneration stops in the effect's constructor
 * and returns in End, which the last tick and the destructor both reach.
 */
#include "gd/spell/GdSpellDegeneration.h"

#include <vector>

#include "gd/aspect/GdAspect.h"
#include "gd/aspect/GdAspectAttributesBase.h"
#include "gd/core/GdDump.h"
#include "gd/core/GdServices.h"
#include "gd/entity/GdDamageList.h"
#include "gd/entity/GdEntityPositioned.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/spell/GdSpellArea.h"
#include "gd/spell/GdSpellRegister.h"
#include "gd/spell/GdSpellTargetCollector.h"

namespace {
constexpr uint32_t kDegenerationFigures = 1u << kGdCategoryFigure;

SGdDamageList Blood(float amount) { return SGdDamageList{{{kGdDamageBlood, amount}}}; }
}  // namespace

// --- the area ---

CGdSpellDegenerationArea::CGdSpellDegenerationArea(uint32_t source, uint8_t team, float power,
                                                   const CGdTarget& target, uint32_t spellId)
    : CGdSpellBase(source, team, spellId, power, target, true) {
  CGdEntity* caster = GetSourceEntity();
  CGdTarget aim = GetSpellTarget();
  const SGdPoint2 centre = aim.GetPosition(true);
  CGdIdAdministration* registry = GetGdIdAdministration();
  // Without a caster, a registry or a point on the map nobody is collected, and the area still
  // ends below.
  if (caster && registry && GdIsInsideMap(centre)) {
    const uint32_t effectId = GetParamCount(19);
    const float budget = GetParam(8);
    const auto highest = static_cast<uint16_t>(GetParamCount(22));
    std::vector<SGdSpellTarget> found;
    CCollectorEnemy enemies(GetTeam());
    enemies.Collect(centre, GetParam(10), GetParamCount(17), found, kDegenerationFigures);
    // Shared by all found, not by those it takes: resisted shares are lost.
    const float share = DivideAmount(budget, static_cast<uint32_t>(found.size()), 0.0f);
    for (const SGdSpellTarget& t : found) {
      CGdEntityPositioned* victim = t.entity;
      // A level equal to the limit still passes. One above it is refused before the resistance
      // test and gives ChangeHate a 0, as a plain resistance does; only immunity gives a 1.
      if (victim->GetLevel() > highest) {
        ShowResistEffect(victim);
        ChangeHate(0, victim);
        continue;
      }
      // Tested with an amount of 0, since the damage itself comes later, from the effect's ticks.
      const uint32_t answer = TestResistance(victim, kGdAttackKindSpell, Blood(0.0f), caster, true);
      if (answer != kHit) {
        ChangeHate(answer == kImmune ? 1 : 0, victim);
        ShowResistEffect(victim);
        continue;
      }
      GdCreateSpellById(GetSource(), GetTeam(), GetSpellPower(), effectId, victim->GetTarget());
      // The newest of that id comes first in the bearer's list.
      const uint32_t id = victim->GetSpellEntityId(effectId);
      // The effect id comes from the spell's parameters, so the cast checks that the entity really
      // is of this class; otherwise no share is handed over.
      if (auto* effect = dynamic_cast<CGdSpellDegenerationEffect*>(id ? registry->GetEntity(id) : nullptr)) {
        // A new effect holds 0 and would end at its first tick, so the share must be set right
        // after creation.
        effect->SetMaxDamage(share);
      }
    }
  }
  End();
}

// --- the effect ---

CGdSpellDegenerationEffect::CGdSpellDegenerationEffect(uint32_t source, uint8_t team, float power,
                                                       const CGdTarget& target, uint32_t spellId)
    : CGdSpellBase(source, team, spellId, power, target, true) {
  auto* figure = dynamic_cast<CGdFigure*>(GetSpellTarget().ref.category == kGdCategoryWorld ? nullptr
                                                                                             : GetTargetEntity());
  // End is safe to reach this early: with no figure, GiveRegenerationBack finds no bearer and
  // changes nothing.
  if (!figure) {
    End();
    return;
  }
  m_count = GetParamCount(11);
  m_steps = GetParamSteps(12);
  // A period of 0 becomes 1, so that a tick is scheduled at least one step ahead.
  if (m_steps == 0) m_steps = 1;
  ScheduleTrigger(m_steps, kTriggerTick);
  ShowBuffEffect(figure);
  if (auto* health = static_cast<CGdAspectAttributesBase*>(figure->GetAspect(kGdAspectTypeHealth))) {
    // The argument tells whether regeneration runs: false stops it here, true in
    // GiveRegenerationBack restores it.
    health->SwitchOffRegen(false);
  }
}

// Reads the fields in the order in which Save writes them. It schedules no tick and does not touch
// regeneration itself, and in modes other than a savegame the fields keep their defaults.
CGdSpellDegenerationEffect::CGdSpellDegenerationEffect(CBaseStreamInputSeekable& in, uint32_t mode,
                                                       CGdListenerLoadSaveLoad* load, uint32_t spellId)
    : CGdSpellBase(in, mode, load, spellId) {
  if (mode != kGdModeSavegame) return;
  if (StreamRead<uint8_t>(in) != kDegenerationVersion) ThrowWrongVersion("CGdSpellDegenerationEffect");
  m_count = StreamRead<uint32_t>(in);
  m_steps = StreamRead<uint32_t>(in);
  m_maxDamage = StreamRead<float>(in);
}

CGdSpellDegenerationEffect::~CGdSpellDegenerationEffect() {
  const CGdIdAdministration* registry = GetGdIdAdministration();
  // An effect destroyed before it ended must still give regeneration back. During shutdown, or
  // without a registry, the bearer is no longer looked up.
  if (!IsEnded() && registry && registry->GetState() != kGdStateShuttingDown) CGdSpellDegenerationEffect::End();
}

void CGdSpellDegenerationEffect::GiveRegenerationBack() {
  auto* figure = dynamic_cast<CGdFigure*>(GetSpellTarget().ref.category == kGdCategoryWorld ? nullptr
                                                                                             : GetTargetEntity());
  if (auto* health = figure ? static_cast<CGdAspectAttributesBase*>(figure->GetAspect(kGdAspectTypeHealth))
                            : nullptr) {
    health->SwitchOffRegen(true);
  }
}

// Drains the smaller of the remaining share and twice the bearer's level. With a share of 50 and a
// level of 10 the ticks deal 20, 20 and 10; the last one subtracts the share from itself, so the
// comparison with 0 below is exact. If the bearer is gone, the tick deals nothing but still
// counts.
int CGdSpellDegenerationEffect::Trigger(uint32_t /*reason*/) {
  CGdEntity* target = GetSpellTarget().ref.category == kGdCategoryWorld ? nullptr : GetTargetEntity();
  if (auto* figure = dynamic_cast<CGdFigure*>(target)) {
    const float cap = 2.0f * static_cast<float>(figure->GetLevel());
    const float damage = m_maxDamage <= cap ? m_maxDamage : cap;
    m_maxDamage -= damage;
    SGdDamageList list = Blood(damage);
    figure->TakeDamage(GetSource(), kGdAttackKindSpell, list);
    if (m_maxDamage == 0.0f) End();
  }
  // A count of 0 would wrap: it ends with this tick.
  if (m_count > 0) --m_count;
  // The effect may have ended above, so the flag is tested too and no further tick is scheduled
  // for it.
  if (m_count == 0 || IsEnded()) {
    End();
  } else {
    ScheduleTrigger(m_steps, kTriggerTick);
  }
  return 1;
}

void CGdSpellDegenerationEffect::End() {
  if (IsEnded()) return;
  // Comes before the base class ends the spell, and the test above keeps a second End from
  // switching regeneration on again.
  GiveRegenerationBack();
  CGdSpellBase::End();
}

void CGdSpellDegenerationEffect::Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) {
  CGdSpellBase::Save(out, mode, save);
  if (mode != kGdModeSavegame) return;
  StreamWrite<uint8_t>(out, kDegenerationVersion);
  StreamWrite<uint32_t>(out, m_count);
  StreamWrite<uint32_t>(out, m_steps);
  StreamWrite<float>(out, m_maxDamage);
}

// Covers the same three fields as the savegame, but in every mode and without the version byte. A
// new field that steers the ticks belongs in both.
void CGdSpellDegenerationEffect::ComputeChecksum(CBaseStreamOutput& out) {
  CGdSpellBase::ComputeChecksum(out);
  StreamWrite<uint32_t>(out, m_count);
  StreamWrite<uint32_t>(out, m_steps);
  StreamWrite<float>(out, m_maxDamage);
}

void CGdSpellDegenerationEffect::DumpDesync(CBaseStreamTextOutput& out) {
  DumpOpen(out, "CGdSpellDegenerationEffect");
  GdDumpLine(out, "DOTCount", m_count);
  GdDumpLine(out, "DOTSteps", m_steps);
  GdDumpLine(out, "MaxDamage", m_maxDamage);
  DumpClose(out, "CGdSpellDegenerationEffect");
}

void GdRegisterDegenerationSpells(CGdSpellFactory::Table& table) {
  // The area has no loader, in line with the factory's load tables, which list the effect class
  // but not the area.
  GdSpellRegisterUnsaved<CGdSpellDegenerationArea>(table, EGdSpellClass::DegenerationArea);
  GdSpellRegister<CGdSpellDegenerationEffect>(table, EGdSpellClass::DegenerationEffect);
}
