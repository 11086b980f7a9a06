/*
 * Deals damage to one target again and again, in eight variants that differ in when the first hit
 * falls, how ticks are counted and which numbers are fixed at the start. Making a spell runs
 * Start, which ticks at once or schedules the first trigger. Trigger then picks the variant's tick
 * method, which hits and either schedules the next trigger or ends the spell. Some variants count
 * m_count up to parameter 11, others down from it, and the soul variant keeps no count. Loading
 * restores the stored fields without running Start.
 */
#include "gd/spell/GdSpellDamageOverTime.h"

#include <string>

#include "base/BaseChecksum32.h"
#include "gd/core/GdDump.h"
#include "gd/entity/GdDamageList.h"
#include "gd/entity/GdEntityPositioned.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/core/GdServices.h"

// The kind is declared in the header, so its enums are its own rather than
// file-local (a unity batch would see a global type built of local ones).
struct SGdDOTKind {
  // kUp and kHallow tick at once and count up. The others count down, kPoison from a tick at once,
  // kIceComet, kElemental, kFreeze and kBleed after one period. kSoul ticks at once and goes on
  // without a count.
  enum EVariant : uint8_t { kUp, kIceComet, kElemental, kFreeze, kPoison, kBleed, kSoul, kHallow };
  // Stored fields, in their order.
  enum EField : uint8_t { kNone, kCount, kSteps, kAmount };
  EGdSpellClass cls;
  const char* name;
  EVariant variant;
  uint32_t damageType;
  uint32_t trigger;
  // Compared with the first stored byte on load. It is kept per row, so one spell's layout can
  // change without making the others' savegames unreadable.
  uint8_t version;
  // Places a row leaves out become kNone, which the read, write and dump loops pass over. The
  // order is the byte order: the freeze stores its amount before its steps, the ice comet the
  // other way round.
  EField fields[3];
  const char* fieldNames[3];
};

namespace {
using C = EGdSpellClass;
using EField = SGdDOTKind::EField;
using enum SGdDOTKind::EVariant;
using enum SGdDOTKind::EField;
const SGdDOTKind kDamageOverTimeKinds[] = {
    {C::AcidBreathDOT, "CGdSpellAcidBreathDOT", kUp, 8, 98, 1, {kCount}, {"TriggerCount"}},
    {C::FireBreathDOT, "CGdSpellFireBreathDOT", kUp, 4, 96, 1, {kCount}, {"TriggerCount"}},
    {C::IceBreathDOT, "CGdSpellIceBreathDOT", kUp, 5, 100, 1, {kCount}, {"TriggerCount"}},
    {C::FireBallDOT, "CGdSpellFireBallDOT", kUp, 4, 26, 2, {kCount}, {"TriggerCount"}},
    {C::FireStormDOT, "CGdSpellFireStormDOT", kUp, 4, 26, 2, {kCount}, {"TriggerCount"}},
    {C::IceCometDOT, "CGdSpellIceCometDOT", kIceComet, 5, 39, 1, {kCount, kSteps, kAmount},
     {"TriggerCount", "DOTSteps", "IceDamageDOT"}},
    {C::ElementalProjectileDOT, "CGdSpellElementalProjectileDOT", kElemental, 4, 36, 1, {kCount, kSteps, kAmount},
     {"TriggerCount", "DOTSteps", "FireDamageDOT"}},
    {C::Freeze, "CGdSpellFreeze", kFreeze, 5, 36, 1, {kCount, kAmount, kSteps},
     {"TriggerCount", "DamageDOT", "DOTSteps"}},
    {C::PoisonStingDOT, "CGdSpellPoisonStingDOT", kPoison, 3, 74, 1, {kCount}, {"TriggerCount"}},
    {C::BleedEffect, "CGdSpellBleedEffect", kBleed, 3, 72, 1, {kCount}, {"TriggerCount"}},
    {C::SoulExchangeDOT, "CGdSpellSoulExchangeDOT", kSoul, 8, 94, 1, {kSteps, kAmount}, {"TriggerSteps", "DamageDOT"}},
    {C::Hallow, "CGdSpellHallow", kHallow, 3, 22, 2, {kCount}, {"TriggerCount"}},
};
// Used for the first scheduled tick alone; TickDown schedules later ones with the row's trigger.
// Trigger ignores the reason, so both lead to the same tick.
constexpr uint32_t kElementalFirstTrigger = 37;
constexpr uint32_t kAbilityUndead = 54;

const SGdDOTKind* FindDOTKind(EGdSpellClass cls) {
  for (const SGdDOTKind& k : kDamageOverTimeKinds) {
    if (k.cls == cls) return &k;
  }
  return nullptr;
}

SGdDamageList DamageOverTimeOne(uint32_t type, float amount) { return SGdDamageList{{{type, amount}}}; }

template <EGdSpellClass Cls>
CGdEntity* DamageOverTimeCreate(uint32_t source, uint8_t team, float power, const CGdTarget& target, uint32_t spellId, uint32_t) {
  return new CGdSpellDamageOverTime(Cls, source, team, power, target, spellId);
}
template <EGdSpellClass Cls>
CGdEntity* DamageOverTimeLoad(CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load, uint32_t spellId) {
  return new CGdSpellDamageOverTime(Cls, in, mode, load, spellId);
}
}  // namespace


CGdSpellDamageOverTime::CGdSpellDamageOverTime(EGdSpellClass cls, uint32_t source, uint8_t team, float power,
                                               const CGdTarget& target, uint32_t spellId)
    : CGdSpellBase(source, team, spellId, power, target, true), m_kind(FindDOTKind(cls)) {
  Start();
}

CGdSpellDamageOverTime::CGdSpellDamageOverTime(EGdSpellClass cls, CBaseStreamInputSeekable& in, uint32_t mode,
                                               CGdListenerLoadSaveLoad* load, uint32_t spellId)
    : CGdSpellBase(in, mode, load, spellId), m_kind(FindDOTKind(cls)) {
  if (mode != kGdModeSavegame) return;
  // A throw destroys the built base, which leaves the scheduler.
  if (StreamRead<uint8_t>(in) != m_kind->version) ThrowWrongVersion(m_kind->name);
  for (EField f : m_kind->fields) {
    if (f == kCount) m_count = StreamRead<uint32_t>(in);
    if (f == kSteps) m_steps = StreamRead<uint32_t>(in);
    if (f == kAmount) m_amount = StreamRead<float>(in);
  }
}

void CGdSpellDamageOverTime::WriteFields(CBaseStreamOutput& out) const {
  for (EField f : m_kind->fields) {
    if (f == kCount) StreamWrite<uint32_t>(out, m_count);
    if (f == kSteps) StreamWrite<uint32_t>(out, m_steps);
    if (f == kAmount) StreamWrite<float>(out, m_amount);
  }
}

void CGdSpellDamageOverTime::Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) {
  CGdSpellBase::Save(out, mode, save);
  if (mode != kGdModeSavegame) return;
  StreamWrite<uint8_t>(out, m_kind->version);
  WriteFields(out);
}

void CGdSpellDamageOverTime::ComputeChecksum(CBaseStreamOutput& out) {
  CGdSpellBase::ComputeChecksum(out);
  WriteFields(out);
}

void CGdSpellDamageOverTime::DumpDesync(CBaseStreamTextOutput& out) {
  DumpOpen(out, m_kind->name);
  for (size_t i = 0; i < 3; ++i) {
    const EField f = m_kind->fields[i];
    if (f == kCount) GdDumpLine(out, m_kind->fieldNames[i], m_count);
    if (f == kSteps) GdDumpLine(out, m_kind->fieldNames[i], m_steps);
    if (f == kAmount) GdDumpLine(out, m_kind->fieldNames[i], m_amount);
  }
  DumpClose(out, m_kind->name);
}

// Null when the target is gone or is not a positioned entity. It does not ask whether the target
// is alive or attackable, so callers test that where it matters.
CGdEntityPositioned* CGdSpellDamageOverTime::LiveTarget() const {
  return dynamic_cast<CGdEntityPositioned*>(GetSpellTarget().GetEntity());
}

void CGdSpellDamageOverTime::Hit(CGdEntityPositioned& target, uint32_t attacker, uint32_t type, float amount) {
  SGdDamageList damage = DamageOverTimeOne(type, amount);
  target.TakeDamage(attacker, kGdAttackKindSpell, damage);
}

void CGdSpellDamageOverTime::Start() {
  CGdEntityPositioned* target = LiveTarget();
  switch (m_kind->variant) {
    case kUp:
      TickUp();
      return;
    case kHallow:
      TickHallow();
      return;
    case kSoul: {
      CGdIdAdministration* registry = GetGdIdAdministration();
      if (!registry || !registry->GetEntityByRef(GetSpellTarget().ref)) {
        End();
        return;
      }
      // Keeps at least one step between ticks, even when the period comes out as 0.
      m_steps = std::max<uint32_t>(Period(), 1);
      m_amount = GetParam(13);
      ShowBuffEffect(registry->GetEntityByRef(GetSpellTarget().ref));
      TickSoul();
      return;
    }
    default:
      break;
  }
  // The variants left by now share this test; the three handled above make it in their own tick
  // methods.
  if (!target || !target->IsAttackable()) {
    End();
    return;
  }
  // Frost and elemental fire: immune targets hate the caster and the spell
  // ends; otherwise the count, period and amount are fixed now.
  if (m_kind->variant == kIceComet || m_kind->variant == kElemental) {
    const bool elemental = m_kind->variant == kElemental;
    // The lists of amount 0 only carry the type to ask about. Ice immunity stops both variants,
    // and fire immunity alone is enough to stop the elemental one.
    if (target->IsImmune(kGdAttackKindSpell, DamageOverTimeOne(kGdDamageIce, 0.0f)) != 0 ||
        (elemental && target->IsImmune(kGdAttackKindSpell, DamageOverTimeOne(kGdDamageFire, 0.0f)) != 0)) {
      ChangeHate(1, target);
      if (!elemental) {
        ShowResistEffect(target);
      } else if (CGdIdAdministration* registry = GetGdIdAdministration()) {
        registry->NotifyEntityEffect(GetSourceEntity(), target, GetSpellId());
      }
      End();
      return;
    }
    m_count = GetParamCount(11);
    m_steps = Period();
    m_amount = GetParam(13);
    ShowBuffEffect(target);
  }
  switch (m_kind->variant) {
    case kIceComet:
      ScheduleTrigger(m_steps, m_kind->trigger);
      return;
    case kElemental: {
      // The ice and weapon damage is applied once, now; m_amount is for the later ticks, the first
      // of which comes a full period on.
      SGdDamageList first{{{kGdDamageIce, GetParam(9)}, {kGdDamageWeapon, GetParam(23)}}};
      ApplyDamage(target, kGdAttackKindSpell, first, GetSourceEntity(), false);
      ScheduleTrigger(m_steps, kElementalFirstTrigger);
      return;
    }
    case kFreeze: {
      m_amount = GetParam(13);
      m_count = GetParamCount(11);
      m_steps = Period();
      const uint16_t highest = static_cast<uint16_t>(GetParamCount(22));
      // A level above parameter 22 ends the spell before the resistance test and without a change
      // of hate; a level equal to it goes on.
      if (target->GetLevel() > highest) {
        ShowResistEffect(target);
        End();
        return;
      }
      const uint32_t r = TestResistance(target, kGdAttackKindSpell, DamageOverTimeOne(kGdDamageIce, 0.0f), GetSourceEntity(), true);
      if (r != kHit) {
        ChangeHate(r == kImmune ? 1 : 0, target);
        ShowResistEffect(target);
        End();
        return;
      }
      // The freeze time comes from parameter 16, apart from the tick count and period, so the
      // damage may outlast the freeze or stop before it.
      const uint32_t freezeSteps = GetParamSteps(16);
      ShowBuffEffect(target);
      ProvokeTarget(target, false);
      ShowHitEffect(target);
      if (target->GetRef().category == kGdCategoryFigure) FreezeFigure(static_cast<CGdFigure*>(target), freezeSteps);
      ScheduleTrigger(m_steps, m_kind->trigger);
      return;
    }
    case kPoison: {
      // The new spell is already in the list: another entry of the id that
      // is not this one is the earlier sting.
      for (const SGdSpellEntry& e : target->GetSpellList()) {
        if (e.spellId != GetSpellId() || e.spellEntityId == GetId()) continue;
        // An entry whose entity is no longer registered does not count. If the earlier sting is
        // still there, the new one ends and the old runs on without being renewed.
        if (GetGdIdAdministration()->GetEntity(e.spellEntityId)) {
          End();
          return;
        }
      }
      m_count = GetParamCount(11);
      ShowBuffEffect(target);
      TickDown(true);
      return;
    }
    case kBleed:
      m_count = GetParamCount(11);
      ShowBuffEffect(target);
      // Unlike poison, which ticks within Start, the first bleed tick waits one period.
      ScheduleTrigger(Period(), m_kind->trigger);
      return;
    default:
      return;
  }
}

int CGdSpellDamageOverTime::Trigger(uint32_t /*reason*/) {
  switch (m_kind->variant) {
    case kUp:
      TickUp();
      break;
    case kIceComet:
    case kElemental:
    case kFreeze:
      TickDown(false);
      break;
    case kPoison:
    case kBleed:
      TickDown(true);
      break;
    case kSoul:
      TickSoul();
      break;
    case kHallow:
      TickHallow();
      break;
  }
  return 1;
}

// Amount, period and limit are read anew at each tick. With parameter 11 at 3 the hits fall at the
// start and after one and two periods; at 0 or 1 there is just the first hit, as the count is
// compared after it is raised.
void CGdSpellDamageOverTime::TickUp() {
  CGdEntityPositioned* target = LiveTarget();
  if (!target || !target->IsAttackable()) {
    End();
    return;
  }
  const float amount = GetParam(13);
  if (m_count == 0) ShowBuffEffect(target);
  Hit(*target, GetSource(), m_kind->damageType, amount);
  ++m_count;
  if (m_count < GetParamCount(11)) {
    ScheduleTrigger(Period(), m_kind->trigger);
  } else {
    End();
  }
}

// With reRead the amount and period come from the parameters at each tick, otherwise from the
// values fixed in Start. A count of 3 gives three hits. A missing target sets the count to 0, so
// the spell ends by the same path.
void CGdSpellDamageOverTime::TickDown(bool reRead) {
  if (CGdEntityPositioned* target = LiveTarget()) {
    const float amount = reRead ? GetParam(13) : m_amount;
    NotifySpellOnEntity(target);
    Hit(*target, GetSource(), m_kind->damageType, amount);
    // A count of 0 from the data ticks once, not for ever.
    if (m_count != 0) --m_count;
  } else {
    m_count = 0;
  }
  if (m_count != 0) {
    ScheduleTrigger(reRead ? Period() : m_steps, m_kind->trigger);
  } else {
    End();
  }
}

void CGdSpellDamageOverTime::TickSoul() {
  CGdEntityPositioned* target = LiveTarget();
  if (!target || !target->IsAttackable()) {
    End();
    return;
  }
  // Passes 0 instead of the caster's id, so the damage does not name the caster as its attacker.
  // No count is kept, so the ticks go on until the test above fails.
  Hit(*target, 0, m_kind->damageType, m_amount);
  ScheduleTrigger(m_steps, m_kind->trigger);
}

void CGdSpellDamageOverTime::TickHallow() {
  // Raised before the tests, so 1 marks the first tick, the only one that tests resistance. As the
  // count is stored, a loaded spell that has passed is not tested again.
  ++m_count;
  CGdEntityPositioned* target = LiveTarget();
  if (!target || !target->IsAttackable()) {
    End();
    return;
  }
  if (m_count == 1) {
    const uint32_t r = TestResistance(target, kGdAttackKindSpell, DamageOverTimeOne(kGdDamageHoly, 0.0f), GetSourceEntity(), true);
    if (r != kHit) {
      ChangeHate(r == kImmune ? 1 : 0, target);
      End();
      return;
    }
  }
  float amount = GetParam(13);
  // Added to the base amount, not in place of it: 10 from parameter 13 and 5 from parameter 48
  // make 15 against a target with this ability.
  if (target->HasAbility(kAbilityUndead)) amount += GetParam(48);
  ShowHitEffect(target);
  Hit(*target, GetSource(), m_kind->damageType, amount);
  if (m_count >= GetParamCount(11)) {
    End();
  } else {
    ScheduleTrigger(Period(), m_kind->trigger);
  }
}

namespace {
template <EGdSpellClass... Cls>
void RegisterDamageOverTimeSpells(CGdSpellFactory::Table& table) {
  (CGdSpellFactory::Register(table, Cls, {&DamageOverTimeCreate<Cls>, &DamageOverTimeLoad<Cls>}), ...);
}
}  // namespace

// Each class listed needs a row in kDamageOverTimeKinds, since the constructors use the row
// without a null test.
void GdRegisterDOTSpells(CGdSpellFactory::Table& table) {
  RegisterDamageOverTimeSpells<C::AcidBreathDOT, C::FireBreathDOT, C::IceBreathDOT, C::FireBallDOT, C::FireStormDOT,
                               C::IceCometDOT, C::ElementalProjectileDOT, C::Freeze, C::PoisonStingDOT,
                               C::BleedEffect, C::SoulExchangeDOT, C::Hallow>(table);
}
