/*
 * A new spell runs Start, which checks the bearer, marks the figure's attack manager dirty and
 * schedules the first triggers; the manager then passes its attack list through ModifyAttacks.
 * Combat shooting and trueshot wait for one trigger that ends them. The ravage effect keeps two
 * repeating triggers, one that deals damage and one that raises m_damagePercent, the value the
 * damage is worked out from. That percentage is the only state this class adds to a savegame.
 */
#include "gd/spell/GdSpellAttackModifier.h"

#include "gd/aspect/GdAspect.h"
#include "gd/aspect/GdAspectAttributesBase.h"
#include "gd/core/GdDump.h"
#include "gd/core/GdServices.h"
#include "gd/core/GdTriggerManager.h"
#include "gd/entity/GdDamageList.h"
#include "gd/entity/GdEntityPositioned.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "res/GtAttack.h"

namespace {
using C = EGdSpellClass;
constexpr uint32_t kTriggerCombatShooting = 60;
constexpr uint32_t kTriggerTrueshot = 47;
// The two ravage reasons run on separate schedules, and Trigger tells them apart by these values.
constexpr uint32_t kTriggerRavageTick = 69;
constexpr uint32_t kTriggerRavageGrowth = 70;
constexpr uint8_t kRavageVersion = 1;
constexpr float kCombatShootingRange = 10.0f;

// Combat shooting and trueshot leave attacks with any other weapon type unchanged.
bool IsRangedWeapon(uint8_t type) { return type == 3 || type == 4 || type == 10; }

const char* NameOf(EGdSpellClass cls) { return GdSpellClassName(cls); }

uint32_t AttackModifierCurrentStep() {
  const CGdTriggerManager* triggers = GetGdTriggerManager();
  return triggers ? triggers->GetCurrentStep() : 0;
}

template <EGdSpellClass Cls>
CGdEntity* AttackModifierCreate(uint32_t source, uint8_t team, float power, const CGdTarget& target, uint32_t spellId, uint32_t) {
  return new CGdSpellAttackModifier(Cls, source, team, power, target, spellId);
}
template <EGdSpellClass Cls>
CGdEntity* Load(CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load, uint32_t spellId) {
  return new CGdSpellAttackModifier(Cls, in, mode, load, spellId);
}
}  // namespace


CGdSpellAttackModifier::CGdSpellAttackModifier(EGdSpellClass cls, uint32_t source, uint8_t team, float power,
                                               const CGdTarget& target, uint32_t spellId)
    : CGdSpellBase(source, team, spellId, power, target, true), m_cls(cls) {
  Start();
}

// Start is not run for a loaded spell: it would hit the bearer with another ravage tick and
// schedule triggers afresh. The combat shooting bonus is not stored and is read from the
// parameters again.
CGdSpellAttackModifier::CGdSpellAttackModifier(EGdSpellClass cls, CBaseStreamInputSeekable& in, uint32_t mode,
                                               CGdListenerLoadSaveLoad* load, uint32_t spellId)
    : CGdSpellBase(in, mode, load, spellId), m_cls(cls) {
  if (cls == C::CombatShooting) m_damageBonus = GetParam(9);
  // This condition must mirror the one in Save. If they differ, the reader takes bytes that belong
  // to the next object, or leaves some behind.
  if (mode != kGdModeSavegame || cls != C::RavageEffect) return;
  if (StreamRead<uint8_t>(in) != kRavageVersion) ThrowWrongVersion(NameOf(cls));
  m_damagePercent = StreamRead<float>(in);
}

// The base data comes first, then the version byte, then the percentage, in the order the loading
// constructor reads them.
void CGdSpellAttackModifier::Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) {
  CGdSpellBase::Save(out, mode, save);
  if (mode != kGdModeSavegame || m_cls != C::RavageEffect) return;
  StreamWrite<uint8_t>(out, kRavageVersion);
  StreamWrite<float>(out, m_damagePercent);
}

void CGdSpellAttackModifier::ComputeChecksum(CBaseStreamOutput& out) {
  CGdSpellBase::ComputeChecksum(out);
  // The percentage changes while the spell runs and decides the damage dealt, so it belongs in the
  // checksum.
  if (m_cls == C::RavageEffect) StreamWrite<float>(out, m_damagePercent);
}

void CGdSpellAttackModifier::DumpDesync(CBaseStreamTextOutput& out) {
  DumpOpen(out, NameOf(m_cls));
  if (m_cls == C::RavageEffect) GdDumpLine(out, "DamagePercent", m_damagePercent);
  DumpClose(out, NameOf(m_cls));
}

// Turns milliseconds into steps of 100 ms, dropping the rest: 2500 gives 25 and 1999 gives 19. The
// float 0.001 widened to double lies slightly above 0.001, so whole multiples of 100 do not fall
// one step short.
uint32_t CGdSpellAttackModifier::RavageSteps(uint32_t key) const {
  return GdParamToCount(static_cast<double>(GetParam(key)) * static_cast<double>(0.001f) *
                        static_cast<double>(10.0f));
}

// The ravage effect accepts any living bearer and touches the attack manager only if that is a
// figure. The other two exist to change a figure's attacks, so they end at once on anything else.
void CGdSpellAttackModifier::Start() {
  CGdEntity* bearer = GetTargetEntity();
  auto* figure = dynamic_cast<CGdFigure*>(bearer);
  if (m_cls == C::RavageEffect) {
    if (!bearer || !bearer->IsAlive()) {
      End();
      return;
    }
    if (figure) figure->GetAttackManager().SetDirty();
    ShowBuffEffect(bearer);
    // The first damage falls at once, at the starting 1 percent, and RavageTick schedules the next
    // tick itself.
    RavageTick();
    ScheduleTrigger(RavageSteps(7), kTriggerRavageGrowth);
    return;
  }
  if (!figure) {
    End();
    return;
  }
  if (m_cls == C::CombatShooting) m_damageBonus = GetParam(9);
  ShowBuffEffect(figure);
  // Parameter 21 gives the duration, counted from the current step; the trigger at its end closes
  // the spell.
  ScheduleTriggerAt(AttackModifierCurrentStep() + GetParamSteps(21),
                    m_cls == C::CombatShooting ? kTriggerCombatShooting : kTriggerTrueshot);
  figure->GetAttackManager().SetDirty();
}

// Combat shooting and trueshot end on whatever trigger arrives. For ravage no trigger stands for
// an end of its duration; the end comes from RavageTick when the bearer is missing or dead.
int CGdSpellAttackModifier::Trigger(uint32_t reason) {
  if (m_cls != C::RavageEffect) {
    End();
  } else if (reason == kTriggerRavageTick) {
    RavageTick();
  } else if (reason == kTriggerRavageGrowth) {
    // Growth adds one percentage point and does no damage itself; the next tick uses the new
    // value.
    m_damagePercent += 1.0f;
    ScheduleTrigger(RavageSteps(7), kTriggerRavageGrowth);
  }
  return 1;
}

void CGdSpellAttackModifier::RavageTick() {
  auto* bearer = dynamic_cast<CGdEntityPositioned*>(GetTargetEntity());
  if (!bearer || !bearer->IsAlive()) {
    End();
    return;
  }
  const auto* health = static_cast<const CGdAspectAttributesBase*>(bearer->GetAspect(kGdAspectTypeHealth));
  // The share is taken of maximum health, so ticks do not weaken as the bearer loses health. At
  // 800 maximum health, 1 percent takes 8, and after two growth triggers 3 percent takes 24.
  // Without a health aspect the amount is 0.
  const float amount = health ? health->GetMaximum() * m_damagePercent * 0.01f : 0.0f;
  SGdDamageList damage{{{kGdDamageHoly, amount}}};
  bearer->TakeDamage(GetSource(), kGdAttackKindSpell, damage);
  // The damage just dealt may have killed the bearer, so life is checked again before the next
  // tick is scheduled.
  if (bearer->IsAlive()) {
    ScheduleTrigger(RavageSteps(12), kTriggerRavageTick);
  } else {
    End();
  }
}

// The changes are added in place, so the list must start from the base attacks on each rebuild;
// running the same spell twice over one list would add its bonus twice.
void CGdSpellAttackModifier::ModifyAttacks(std::vector<CGtAttack>& attacks) {
  switch (m_cls) {
    case C::CombatShooting:
      for (CGtAttack& a : attacks) {
        if (IsRangedWeapon(a.WeaponType)) a.Range[1] += kCombatShootingRange;
      }
      return;
    case C::Trueshot: {
      const float toMinimum = GetParam(9);
      const float toMaximum = GetParam(23);
      for (CGtAttack& a : attacks) {
        if (!IsRangedWeapon(a.WeaponType)) continue;
        for (SGtAttackDamage& d : a.Damage) {
          d.MinDamage += toMinimum;
          d.MaxDamage += toMaximum;
        }
      }
      return;
    }
    case C::RavageEffect: {
      // Parameter 31 is a percentage, while 9 and 23 cap the additions here; for trueshot the same
      // two keys are the additions themselves.
      const float p = GetParam(31) * 0.01f;
      const float capMinimum = GetParam(9);
      const float capMaximum = GetParam(23);
      for (CGtAttack& a : attacks) {
        for (SGtAttackDamage& d : a.Damage) {
          // Minimum and maximum are capped separately. For damage 20 to 40 at 25 percent with caps
          // 4 and 12, the additions are 5 cut to 4 and a full 10, giving 24 to 50.
          const float addMinimum = d.MinDamage * p > capMinimum ? capMinimum : d.MinDamage * p;
          const float addMaximum = d.MaxDamage * p > capMaximum ? capMaximum : d.MaxDamage * p;
          d.MinDamage += addMinimum;
          d.MaxDamage += addMaximum;
        }
      }
      return;
    }
    default:
      return;
  }
}

void CGdSpellAttackModifier::OnTargetDealsDamage(CGdEntityPositioned* /*victim*/, uint32_t attackKind,
                                                 SGdDamageList& damage) {
  // The check for an empty list guards front() below, which needs at least one entry.
  if (m_cls != C::CombatShooting || damage.damage.empty()) return;
  if (attackKind == kGdAttackKindProjectile || attackKind == kGdAttackKindThrown) {
    // The flat bonus goes to the first damage entry alone, so it takes that entry's damage type
    // and is not multiplied by the number of entries.
    damage.damage.front().amount += m_damageBonus;
  }
}

void GdRegisterAttackModifierSpells(CGdSpellFactory::Table& table) {
  // These spells last, so unlike the area effect spells they register a loader beside the creator.
  CGdSpellFactory::Register(table, C::CombatShooting, {&AttackModifierCreate<C::CombatShooting>, &Load<C::CombatShooting>});
  CGdSpellFactory::Register(table, C::Trueshot, {&AttackModifierCreate<C::Trueshot>, &Load<C::Trueshot>});
  CGdSpellFactory::Register(table, C::RavageEffect, {&AttackModifierCreate<C::RavageEffect>, &Load<C::RavageEffect>});
}
