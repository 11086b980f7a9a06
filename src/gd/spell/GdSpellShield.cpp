/*
 * Takes damage off the hits on a shield's bearer and, for some spells, turns it into damage or
 * healing. A constructor resolves the bearer or caster, fills a pool from spell parameters and
 * schedules the end. The OnTargetTakesDamage hook then edits the damage list in place, so what
 * stays in the list is what the shield lets through. CGdSpellAmountBase gives the spells with one
 * stored amount their pool, its saving and the ending trigger; endure and channel damage stream a
 * block of their own. A pool of exactly 0 means spent, and the hooks rely on reaching that value
 * exactly.
 */
#include "gd/spell/GdSpellShield.h"

#include <algorithm>
#include <vector>

#include "gd/aspect/GdAspectAttributesBase.h"
#include "gd/aspect/GdAspectHate.h"
#include "gd/core/GdDump.h"
#include "gd/core/GdServices.h"
#include "gd/core/GdTriggerManager.h"
#include "gd/entity/GdDamageList.h"
#include "gd/entity/GdEntityPositioned.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/spell/GdSpellRegister.h"
#include "gd/spell/GdSpellTargetCollector.h"

namespace {
using C = EGdSpellClass;
// Shared by all classes built on CGdSpellAmountBase, also those outside this source, so a new
// layout changes the saved block of all of them.
constexpr uint8_t kAmountVersion = 1;
constexpr uint32_t kShieldFigureMask = 1u << kGdCategoryFigure;
// Endure's hate for its caster around it: 20 x 100.
constexpr float kEndureHate = 20.0f;

// The pools' test: only exactly 0 is empty.
bool IsZero(float x) { return x == 0.0f; }

// Takes up to `factor` of each entry off into the pool until it is empty;
// returns what was taken. Ends the spell when the pool runs dry.
float AbsorbShare(CGdSpellBase& spell, float& pool, float factor, SGdDamageList& damage) {
  // With a pool of 30, a factor of 0.5 and entries of 40 and 40, the first gives 20 and the second
  // the last 10. The entries end at 20 and 30, 30 is returned and the spell ends.
  float absorbed = 0.0f;
  for (SGdDamage& d : damage.damage) {
    const float x = d.amount * factor;
    // When the pool does not exceed the share, e is the pool itself, so the subtraction gives
    // exactly 0 and the IsZero test below holds without a tolerance.
    const float e = pool > x ? x : pool;
    pool -= e;
    d.amount -= e;
    absorbed += e;
    if (IsZero(pool)) {
      spell.End();
      break;
    }
  }
  return absorbed;
}

// Accepts null and returns null for it, or for an entity without a health aspect. The cast relies
// on the aspect stored under this type being an attributes aspect.
CGdAspectAttributesBase* Health(CGdEntity* e) {
  return e ? static_cast<CGdAspectAttributesBase*>(e->GetAspect(kGdAspectTypeHealth)) : nullptr;
}


CGdEntityPositioned* Positioned(CGdEntity* e) { return dynamic_cast<CGdEntityPositioned*>(e); }

// Only resolves the spell's target; it does not ask IsAlive, and it gives null if the target is
// not a positioned entity.
CGdEntityPositioned* LiveBearer(const CGdSpellBase& spell) {
  return Positioned(spell.GetSpellTarget().GetEntity());
}
}  // namespace

// --- one stored amount ---

CGdSpellAmountBase::CGdSpellAmountBase(const char* className, const char* fieldName, uint32_t source, uint8_t team,
                                       float power, const CGdTarget& target, uint32_t spellId)
    : CGdSpellBase(source, team, spellId, power, target, true), m_className(className), m_fieldName(fieldName) {}

// The two names only label errors and the dump, and are not in the saved block, so each derived
// class has to pass the same ones from both of its constructors.
CGdSpellAmountBase::CGdSpellAmountBase(const char* className, const char* fieldName, CBaseStreamInputSeekable& in,
                                       uint32_t mode, CGdListenerLoadSaveLoad* load, uint32_t spellId)
    : CGdSpellBase(in, mode, load, spellId), m_className(className), m_fieldName(fieldName) {
  // Save writes the version and amount in savegame mode only, so reading them in another mode
  // would take bytes that belong to something else.
  if (mode != kGdModeSavegame) return;
  if (StreamRead<uint8_t>(in) != kAmountVersion) ThrowWrongVersion(className);
  m_amount = StreamRead<float>(in);
}

// Any trigger ends the spell, whatever its reason, so a derived class that wants a periodic
// trigger must override this.
int CGdSpellAmountBase::Trigger(uint32_t /*reason*/) {
  End();
  return 1;
}

void CGdSpellAmountBase::Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) {
  CGdSpellBase::Save(out, mode, save);
  if (mode != kGdModeSavegame) return;
  StreamWrite<uint8_t>(out, kAmountVersion);
  StreamWrite<float>(out, m_amount);
}

void CGdSpellAmountBase::ComputeChecksum(CBaseStreamOutput& out) {
  CGdSpellBase::ComputeChecksum(out);
  StreamWrite<float>(out, m_amount);
}

void CGdSpellAmountBase::DumpDesync(CBaseStreamTextOutput& out) {
  DumpOpen(out, m_className);
  GdDumpLine(out, m_fieldName, m_amount);
  DumpClose(out, m_className);
}

CGdEntityPositioned* CGdSpellAmountBase::Bearer() const {
  CGdIdAdministration* registry = GetGdIdAdministration();
  return registry ? Positioned(registry->GetEntityByRef(GetSpellTarget().ref)) : nullptr;
}

// Common start of the spells that stir up hate when cast. It runs from the derived constructors:
// the caller names the parameter that fills the pool, while parameter 21 gives the duration for
// all of them. If the bearer is gone the spell ends with no hate changed, no trigger and no effect
// shown.
void CGdSpellAmountBase::StartProvoking(uint32_t amountKey, uint32_t trigger) {
  CGdEntityPositioned* bearer = Bearer();
  if (!bearer) {
    End();
    return;
  }
  ChangeHate(2, bearer);
  m_amount = GetParam(amountKey);
  ScheduleTrigger(GetParamSteps(21), trigger);
  ShowBuffEffect(bearer);
}

// --- elemental shield ---

CGdSpellElementalShield::CGdSpellElementalShield(uint32_t source, uint8_t team, float power, const CGdTarget& target,
                                                 uint32_t spellId)
    : CGdSpellAmountBase("CGdSpellElementalShield", "CurrentShieldStrength", source, team, power, target, spellId) {
  CGdEntityPositioned* bearer = LiveBearer(*this);
  if (!bearer) {
    End();
    return;
  }
  m_amount = GetParam(9);
  ScheduleTrigger(GetParamSteps(21), kTrigger);
  ShowBuffEffect(bearer);
}

CGdSpellElementalShield::CGdSpellElementalShield(CBaseStreamInputSeekable& in, uint32_t mode,
                                                 CGdListenerLoadSaveLoad* load, uint32_t spellId)
    : CGdSpellAmountBase("CGdSpellElementalShield", "CurrentShieldStrength", in, mode, load, spellId) {}

void CGdSpellElementalShield::OnTargetTakesDamage(CGdEntityPositioned* /*attacker*/, uint32_t /*attackKind*/,
                                                  SGdDamageList& damage) {
  // A hit that empties the pool does not end the spell; the next hit does so here and passes in
  // full, unless the timer came first.
  if (IsZero(m_amount)) {
    End();
    return;
  }
  for (SGdDamage& d : damage.damage) {
    m_amount -= d.amount;
    d.amount = 0.0f;
    // An overdrawn pool gives the excess back to the entry. With a pool of 50 and entries of 30
    // and 40, the first drops to 0 and leaves 20; the second takes the pool to -20, so 20 passes
    // and the pool is set to 0. Later entries are not touched.
    if (m_amount < 0.0f) {
      d.amount = -m_amount;
      m_amount = 0.0f;
      break;
    }
  }
}

// --- endure ---

CGdSpellEndure::CGdSpellEndure(uint32_t source, uint8_t team, float power, const CGdTarget& target,
                               uint32_t spellId)
    : CGdSpellBase(source, team, spellId, power, target, true) {
  CGdEntity* caster = GetSourceEntity();
  if (!caster) {
    End();
    return;
  }
  // All fields must be set before the Check call at the end, which reads the end time, period and
  // range and sends out the first wave of hate at casting.
  m_checkSteps = GetParamCount(26);
  m_range = GetParam(10);
  m_absorbFactor = GetParam(31) * 0.01f;
  m_shieldStrength = GetParam(9);
  m_endTime = GdCurrentStep() + GdMsToStepsCoarse(GetParam(21));
  ShowBuffEffect(caster);
  Check();
}

CGdSpellEndure::CGdSpellEndure(CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load,
                               uint32_t spellId)
    : CGdSpellBase(in, mode, load, spellId) {
  // Range and factor are not in the saved block, so they are read from the parameters in every
  // mode, before the early return.
  m_range = GetParam(10);
  m_absorbFactor = GetParam(31) * 0.01f;
  if (mode != kGdModeSavegame) return;
  if (StreamRead<uint8_t>(in) != kVersion) ThrowWrongVersion("CGdSpellEndure");
  m_endTime = StreamRead<uint32_t>(in);
  m_checkSteps = StreamRead<uint32_t>(in);
  m_shieldStrength = StreamRead<float>(in);
}

int CGdSpellEndure::Trigger(uint32_t /*reason*/) {
  Check();
  return 1;
}

void CGdSpellEndure::Check() {
  // The subtraction is unsigned, so the end step must not be passed. The schedule below ensures
  // this by never waiting longer than the steps left: with 25 left and a period of 10, checks come
  // after 10, 10 and 5 steps, and the last finds 0 and ends the spell.
  const uint32_t remaining = m_endTime - GdCurrentStep();
  CGdEntity* caster = GetSourceEntity();
  // Without its caster the taunt has no centre: the spell ends.
  if (remaining == 0 || !caster) {
    End();
    return;
  }
  // A check period of 0 would reschedule within the same step for ever.
  ScheduleTrigger(std::max<uint32_t>(std::min(remaining, m_checkSteps), 1), kTrigger);
  // The next check is already scheduled, so a caster without a position skips this wave of hate
  // but the spell still runs to its end.
  auto* centre = Positioned(caster);
  if (!centre) return;
  CCollectorEnemy enemies(GetTeam());
  std::vector<SGdSpellTarget> found;
  enemies.Collect({centre->GetPosition().x, centre->GetPosition().z}, m_range, 0, found, kShieldFigureMask);
  for (const SGdSpellTarget& t : found) {
    if (!t.entity->IsAlive()) continue;
    // Figures without a hate aspect cannot be taunted and are passed over.
    if (auto* hate = static_cast<CGdAspectHate*>(t.entity->GetAspect(kGdAspectTypeHate))) {
      hate->AddScaledHate(caster->GetRef(), kEndureHate);
    }
  }
}

void CGdSpellEndure::OnTargetTakesDamage(CGdEntityPositioned* /*attacker*/, uint32_t /*attackKind*/,
                                         SGdDamageList& damage) {
  if (IsZero(m_shieldStrength)) {
    End();
    return;
  }
  for (SGdDamage& d : damage.damage) {
    // The pool takes the part that the factor leaves over. With a factor of 0.25 and a pool of 50,
    // an entry of 40 costs the pool 30 and passes 10; an entry of 60 then asks for 45 of the
    // remaining 20, so it passes at 60 and the pool becomes 0.
    const float x = (1.0f - m_absorbFactor) * d.amount;
    m_shieldStrength -= x;
    d.amount -= x;
    if (m_shieldStrength < 0.0f) {
      // The entry that overdraws the pool passes whole.
      d.amount += x;
      m_shieldStrength = 0.0f;
      break;
    }
  }
}

void CGdSpellEndure::Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) {
  CGdSpellBase::Save(out, mode, save);
  if (mode != kGdModeSavegame) return;
  StreamWrite<uint8_t>(out, kVersion);
  StreamWrite<uint32_t>(out, m_endTime);
  StreamWrite<uint32_t>(out, m_checkSteps);
  StreamWrite<float>(out, m_shieldStrength);
}

// Range and factor are included here although Save leaves them out, because they also steer the
// hate and the absorbing.
void CGdSpellEndure::ComputeChecksum(CBaseStreamOutput& out) {
  CGdSpellBase::ComputeChecksum(out);
  StreamWrite<uint32_t>(out, m_endTime);
  StreamWrite<uint32_t>(out, m_checkSteps);
  StreamWrite<float>(out, m_range);
  StreamWrite<float>(out, m_absorbFactor);
  StreamWrite<float>(out, m_shieldStrength);
}

void CGdSpellEndure::DumpDesync(CBaseStreamTextOutput& out) {
  DumpOpen(out, "CGdSpellEndure");
  GdDumpLine(out, "EndTime", m_endTime);
  GdDumpLine(out, "CheckSteps", m_checkSteps);
  GdDumpLine(out, "Range", m_range);
  DumpClose(out, "CGdSpellEndure");
}

// --- channel damage ---

CGdSpellChannelDamage::CGdSpellChannelDamage(uint32_t source, uint8_t team, float power, const CGdTarget& target,
                                             uint32_t spellId)
    : CGdSpellBase(source, team, spellId, power, target, true) {
  CGdIdAdministration* registry = GetGdIdAdministration();
  // The bearer is resolved from the constructor's own target argument; if it is gone, the spell
  // ends before any field is filled.
  CGdEntity* bearer = registry ? registry->GetEntityByRef(target.ref) : nullptr;
  if (!bearer) {
    End();
    return;
  }
  m_shieldStrength = GetParam(9);
  m_maxTargets = GetParamCount(17);
  m_range = GetParam(10);
  m_absorbFactor = GetParam(31) * 0.01f;
  ShowBuffEffect(bearer);
  ScheduleTrigger(GetParamSteps(21), kTrigger);
}

CGdSpellChannelDamage::CGdSpellChannelDamage(CBaseStreamInputSeekable& in, uint32_t mode,
                                             CGdListenerLoadSaveLoad* load, uint32_t spellId)
    : CGdSpellBase(in, mode, load, spellId) {
  // The factor is the one field taken from the parameters again; pool, target count and range
  // continue from the saved values.
  m_absorbFactor = GetParam(31) * 0.01f;
  if (mode != kGdModeSavegame) return;
  if (StreamRead<uint8_t>(in) != kVersion) ThrowWrongVersion("CGdSpellChannelDamage");
  m_shieldStrength = StreamRead<float>(in);
  m_maxTargets = StreamRead<uint32_t>(in);
  m_range = StreamRead<float>(in);
}

int CGdSpellChannelDamage::Trigger(uint32_t /*reason*/) {
  End();
  return 1;
}

void CGdSpellChannelDamage::OnTargetTakesDamage(CGdEntityPositioned* /*attacker*/, uint32_t /*attackKind*/,
                                                SGdDamageList& damage) {
  if (IsZero(m_shieldStrength)) {
    End();
    return;
  }
  // The bearer's damage is lowered here first, and stays lowered even if no enemy is found to
  // receive the absorbed part.
  const float absorbed = AbsorbShare(*this, m_shieldStrength, m_absorbFactor, damage);
  // Amounts below 1 are not passed on. The empty test also protects the front() call below.
  if (absorbed < 1.0f || damage.damage.empty()) return;
  CGdEntityPositioned* bearer = LiveBearer(*this);
  if (!bearer) return;
  // Everything passed on takes the type of the first entry, even when the hit mixed several types.
  const uint32_t type = damage.damage.front().type;
  CCollectorEnemy enemies(GetTeam());
  std::vector<SGdSpellTarget> found;
  enemies.Collect({bearer->GetPosition().x, bearer->GetPosition().z}, m_range, m_maxTargets, found, kShieldFigureMask);
  if (found.empty()) return;
  // The share is worked out from the number of enemies found. A victim skipped in the loop loses
  // its share; it is not spread over the others.
  const float share = DivideAmount(absorbed, static_cast<uint32_t>(found.size()), 0.0f);
  // The passes below may end the bearer: look it up by reference each time.
  for (const SGdSpellTarget& t : found) {
    CGdIdAdministration* registry = GetGdIdAdministration();
    CGdEntity* source = registry->GetEntityByRef(GetSpellTarget().ref);
    // Once the bearer is gone there is no one to deal the damage for, so the remaining enemies are
    // spared.
    if (!source) return;
    CGdEntity* victim = registry->GetEntityByRef(t.entity->GetRef());
    if (!victim || !victim->IsAttackable()) continue;
    SGdDamageList hit = SGdDamageList::Single(type, share);
    ApplyDamage(static_cast<CGdEntityPositioned*>(victim), kGdAttackKindSpell, hit, source, true);
  }
}

void CGdSpellChannelDamage::Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) {
  CGdSpellBase::Save(out, mode, save);
  if (mode != kGdModeSavegame) return;
  StreamWrite<uint8_t>(out, kVersion);
  StreamWrite<float>(out, m_shieldStrength);
  StreamWrite<uint32_t>(out, m_maxTargets);
  StreamWrite<float>(out, m_range);
}

void CGdSpellChannelDamage::ComputeChecksum(CBaseStreamOutput& out) {
  CGdSpellBase::ComputeChecksum(out);
  StreamWrite<float>(out, m_shieldStrength);
  StreamWrite<uint32_t>(out, m_maxTargets);
  StreamWrite<float>(out, m_range);
}

void CGdSpellChannelDamage::DumpDesync(CBaseStreamTextOutput& out) {
  DumpOpen(out, "CGdSpellChannelDamage");
  GdDumpLine(out, "CurrentShieldStrength", m_shieldStrength);
  GdDumpLine(out, "MaxTargets", m_maxTargets);
  GdDumpLine(out, "Range", m_range);
  DumpClose(out, "CGdSpellChannelDamage");
}

// --- voodoo ---

CGdSpellVoodoo::CGdSpellVoodoo(uint32_t source, uint8_t team, float power, const CGdTarget& target,
                               uint32_t spellId)
    : CGdSpellAmountBase("CGdSpellVoodoo", "CurrentShieldStrength", source, team, power, target, spellId) {
  if (!Bearer()) {
    End();
    return;
  }
  m_amount = GetParam(9);
  m_absorbFactor = GetParam(31) * 0.01f;
  ScheduleTrigger(GetParamSteps(21), kTrigger);
}

CGdSpellVoodoo::CGdSpellVoodoo(CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load,
                               uint32_t spellId)
    : CGdSpellAmountBase("CGdSpellVoodoo", "CurrentShieldStrength", in, mode, load, spellId),
      m_absorbFactor(GetParam(31) * 0.01f) {}

void CGdSpellVoodoo::OnTargetTakesDamage(CGdEntityPositioned* attacker, uint32_t attackKind, SGdDamageList& damage) {
  // Tested before the attack kind, so that a hit of any kind ends a spent spell.
  if (IsZero(m_amount)) {
    End();
    return;
  }
  // Other kinds of attack pass in full and cost the pool nothing.
  if (attackKind != kGdAttackKindSpell) return;
  const float absorbed = AbsorbShare(*this, m_amount, m_absorbFactor, damage);
  CGdEntityPositioned* bearer = LiveBearer(*this);
  // Sends the absorbed amount back as mental damage, dealt by the bearer. The bearer keeps its
  // protection even when nothing goes back, as with an absorbed amount of 1 or less or no
  // attackable attacker.
  if (absorbed > 1.0f && bearer && attacker && attacker->IsAttackable()) {
    SGdDamageList back = SGdDamageList::Single(kGdDamageMental, absorbed);
    ApplyDamage(attacker, kGdAttackKindSpell, back, bearer, true);
  }
}

// --- riposte ---

CGdSpellRiposte::CGdSpellRiposte(uint32_t source, uint8_t team, float power, const CGdTarget& target,
                                 uint32_t spellId)
    : CGdSpellAmountBase("CGdSpellRiposte", "CurrentShieldStrength", source, team, power, target, spellId) {
  if (!Bearer()) {
    End();
    return;
  }
  m_amount = GetParam(9);
  ScheduleTrigger(GetParamSteps(21), kTrigger);
}

CGdSpellRiposte::CGdSpellRiposte(CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load,
                                 uint32_t spellId)
    : CGdSpellAmountBase("CGdSpellRiposte", "CurrentShieldStrength", in, mode, load, spellId) {}

void CGdSpellRiposte::OnTargetTakesDamage(CGdEntityPositioned* attacker, uint32_t attackKind, SGdDamageList& damage) {
  if (attackKind != kGdAttackKindMelee) return;
  float absorbed = 0.0f;
  for (SGdDamage& d : damage.damage) {
    // The entry is booked in full first and corrected if the pool is overdrawn. With a pool of 50
    // and an entry of 80, absorbed becomes 80 and the pool -30; absorbed is then set back to 50,
    // 30 passes and the pool is 0. A spent pool thus absorbs nothing, and the spell stays until
    // its timer ends it.
    absorbed += d.amount;
    m_amount -= d.amount;
    d.amount = 0.0f;
    if (m_amount < 0.0f) {
      absorbed += m_amount;
      d.amount = -m_amount;
      m_amount = 0.0f;
      break;
    }
  }
  // The strike back is itself a melee hit, so an attacker with the same spell could answer it.
  // While m_striking is set, such an answer is still absorbed here but not returned, which stops
  // two ripostes from calling each other without end.
  if (absorbed > 0.0f && !m_striking && attacker && attacker->GetRef().category == kGdCategoryFigure &&
      attacker->IsAttackable()) {
    SGdDamageList back = SGdDamageList::Single(kGdDamageHoly, absorbed);
    m_striking = true;
    attacker->TakeDamage(GetSource(), kGdAttackKindMelee, back);
    m_striking = false;
  }
}

// --- blood of ancestors ---

CGdSpellBloodOfAncestors::CGdSpellBloodOfAncestors(uint32_t source, uint8_t team, float power,
                                                   const CGdTarget& target, uint32_t spellId)
    : CGdSpellAmountBase("CGdSpellBloodOfAncestors", "DamageContingent", source, team, power, target, spellId) {
  // Parameter 50 is the total this spell can absorb over its whole life.
  StartProvoking(50, kTrigger);
}

CGdSpellBloodOfAncestors::CGdSpellBloodOfAncestors(CBaseStreamInputSeekable& in, uint32_t mode,
                                                   CGdListenerLoadSaveLoad* load, uint32_t spellId)
    : CGdSpellAmountBase("CGdSpellBloodOfAncestors", "DamageContingent", in, mode, load, spellId) {}

void CGdSpellBloodOfAncestors::OnTargetTakesDamage(CGdEntityPositioned* attacker, uint32_t attackKind,
                                                   SGdDamageList& damage) {
  CGdIdAdministration* registry = GetGdIdAdministration();
  CGdEntity* bearer = registry ? registry->GetEntity(GetTargetId()) : nullptr;
  // Only melee hits by someone other than the bearer count; all else passes unchanged.
  if (IsEnded() || !attacker || attackKind != kGdAttackKindMelee || !bearer ||
      attacker->GetRef() == GetSpellTarget().ref) {
    return;
  }
  // The attacker's resistance to blood damage decides, tested with amount 0 since only the type
  // matters. Anything but a hit leaves both the damage and the pool as they were.
  if (TestResistance(attacker, kGdAttackKindSpell, SGdDamageList::Single(kGdDamageBlood, 0.0f), bearer, true) != kHit) return;
  const float total = damage.Sum();
  const float e = m_amount > total ? total : m_amount;
  m_amount -= e;
  // The pool covers the whole hit, so the list is emptied. Otherwise e is all that was left in the
  // pool, and it is taken from the entries in order: with 50 left, entries of 30 and 40 become 0
  // and 20.
  if (total <= e) {
    damage.damage.clear();
  } else {
    float rest = e;
    for (SGdDamage& d : damage.damage) {
      const float taken = std::min(rest, d.amount);
      d.amount -= taken;
      rest -= taken;
      if (IsZero(rest)) break;
    }
  }
  if (IsZero(m_amount)) End();
  // Works with the amount already taken, so the hit that empties the pool and ends the spell still
  // heals.
  if (!IsZero(e) && bearer->IsAlive()) {
    ApplyHeal(bearer, e, false);
    ShowHitEffect(bearer);
    if (CGdAspectAttributesBase* health = Health(bearer)) health->ModifyCurrent(e);
  }
}

// GdSpellRegister instantiates both the casting and the savegame constructor, so a class added
// here must have both with the usual arguments.
void GdRegisterShieldSpells(CGdSpellFactory::Table& table) {
  GdSpellRegister<CGdSpellElementalShield>(table, C::ElementalShield);
  GdSpellRegister<CGdSpellEndure>(table, C::Endure);
  GdSpellRegister<CGdSpellChannelDamage>(table, C::ChannelDamage);
  GdSpellRegister<CGdSpellVoodoo>(table, C::Voodoo);
  GdSpellRegister<CGdSpellRiposte>(table, C::Riposte);
  GdSpellRegister<CGdSpellBloodOfAncestors>(table, C::BloodOfAncestors);
}
