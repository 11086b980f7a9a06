/*
 * A single class carries eight timed spells that change or tally the damage lists their bearer
 * takes or deals, with a table row giving each its trigger and stored numbers. Making one runs
 * Start, which reads the parameters and schedules one trigger, or ends the spell when the bearer
 * it needs is missing or unfit. The damage hooks then work on the list in place and draw on the
 * running pools. The trigger or an emptied pool leads to End, which takes back what Start put on
 * the bearer. Loading skips Start.
 */
#include "gd/spell/GdSpellDamageModifier.h"

#include "gd/ability/GdAbilityBase.h"
#include "gd/ability/GdAbilityFactory.h"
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
constexpr uint32_t kAbilityOutOfControl = 91;
constexpr uint32_t kSpellFrenzy = 360;
constexpr uint32_t kSpellRapidFire[] = {123, 297};
}  // namespace

// One row per class: its name, trigger id and saved fields in their order
// (no fields: no class block at all).
struct SGdDamageModifierKind {
  using Field = float CGdSpellDamageModifier::*;
  EGdSpellClass cls;
  const char* name;
  uint32_t trigger;
  // Filled from the front with the unused rest null: HasFields looks at the first entry alone and
  // the dump stops at the first null. The order is also the byte order in savegames and checksums.
  Field fields[5];
  const char* labels[5];
};

namespace {
// Compared on load before any field is read. A change to a row's fields needs a new number, or old
// blocks would be read into the wrong members.
constexpr uint8_t kDamageModifierBlockVersion = 1;

bool HasFields(const SGdDamageModifierKind& k) { return k.fields[0] != nullptr; }

CGdIdAdministration* DamageModifierRegistry() { return GetGdIdAdministration(); }

uint32_t DamageModifierCurrentStep() {
  const CGdTriggerManager* triggers = GetGdTriggerManager();
  return triggers ? triggers->GetCurrentStep() : 0;
}

bool IsSelf(const CGdEntityPositioned* other, uint32_t bearerId) { return other && other->GetId() == bearerId; }

// The factory's functions get no class argument, so the class is bound as a template parameter.
template <EGdSpellClass Cls>
CGdEntity* DamageModifierCreate(uint32_t source, uint8_t team, float power, const CGdTarget& target, uint32_t spellId, uint32_t) {
  return new CGdSpellDamageModifier(Cls, source, team, power, target, spellId);
}
template <EGdSpellClass Cls>
CGdEntity* DamageModifierLoad(CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load, uint32_t spellId) {
  return new CGdSpellDamageModifier(Cls, in, mode, load, spellId);
}
}  // namespace

// A class without a row gives null, and the code that follows uses the row unchecked, so a newly
// registered class needs its row first.
const SGdDamageModifierKind* CGdSpellDamageModifier::FindKind(EGdSpellClass cls) {
  using M = CGdSpellDamageModifier;
  static const SGdDamageModifierKind kKinds[] = {
    {C::BitingWrath, "CGdSpellBitingWrath", 87, {&M::m_shield, &M::m_percent}, {"DamageShield", "DamageAdditionalPercent"}},
    {C::Frailty, "CGdSpellFrailty", 85, {&M::m_shield, &M::m_percent}, {"DamageShield", "DamageAdditionalPercent"}},
    {C::MarkOfDraveth, "CGdSpellMarkOfDraveth", 86, {&M::m_shield, &M::m_percent},
     {"DamageShield", "DamageAdditionalPercent"}},
    {C::Frenzy, "CGdSpellFrenzy", 90, {&M::m_cap, &M::m_current, &M::m_increment, &M::m_contingent, &M::m_speedBonus},
     {"DamageAdditionalCap", "DamageAdditionalCurrent", "DamageAdditionalIncrement", "DamageContingent",
      "FightSpeedBonusPercent"}},
    {C::WarCryEffect, "CGdSpellWarCryEffect", 29, {}, {}},
    {C::Rage, "CGdSpellRage", 66, {}, {}},
    {C::Deathblows, "CGdSpellDeathblows", 46, {&M::m_strength}, {"CurrentShieldStrength"}},
    {C::Berserk, "CGdSpellBerserk", 67, {}, {}},
};
  for (const SGdDamageModifierKind& k : kKinds) {
    if (k.cls == cls) return &k;
  }
  return nullptr;
}


// The row is set before Start picks its case from it. Start may call End, so a freshly made spell
// can already be over.
CGdSpellDamageModifier::CGdSpellDamageModifier(EGdSpellClass cls, uint32_t source, uint8_t team, float power,
                                               const CGdTarget& target, uint32_t spellId)
    : CGdSpellBase(source, team, spellId, power, target, true), m_kind(FindKind(cls)) {
  Start();
}

CGdSpellDamageModifier::CGdSpellDamageModifier(EGdSpellClass cls, CBaseStreamInputSeekable& in, uint32_t mode,
                                               CGdListenerLoadSaveLoad* load, uint32_t spellId)
    : CGdSpellBase(in, mode, load, spellId), m_kind(FindKind(cls)) {
  // Rage has no stored block, so its bonus is read from the parameters again in every mode;
  // without this a loaded rage would add 0.
  if (cls == C::Rage) m_bonus = GetParam(9);
  if (mode != kGdModeSavegame || !HasFields(*m_kind)) return;
  // A throw destroys the built base, which leaves the scheduler.
  if (StreamRead<uint8_t>(in) != kDamageModifierBlockVersion) ThrowWrongVersion(m_kind->name);
  for (SGdDamageModifierKind::Field f : m_kind->fields) {
    if (f) this->*f = StreamRead<float>(in);
  }
}

void CGdSpellDamageModifier::WriteFields(CBaseStreamOutput& out) const {
  for (SGdDamageModifierKind::Field f : m_kind->fields) {
    if (f) StreamWrite<float>(out, this->*f);
  }
}

void CGdSpellDamageModifier::Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) {
  CGdSpellBase::Save(out, mode, save);
  if (mode != kGdModeSavegame || !HasFields(*m_kind)) return;
  StreamWrite<uint8_t>(out, kDamageModifierBlockVersion);
  WriteFields(out);
}

void CGdSpellDamageModifier::ComputeChecksum(CBaseStreamOutput& out) {
  CGdSpellBase::ComputeChecksum(out);
  WriteFields(out);
}

void CGdSpellDamageModifier::DumpDesync(CBaseStreamTextOutput& out) {
  DumpOpen(out, m_kind->name);
  for (size_t i = 0; i < 5 && m_kind->fields[i]; ++i) {
    const float value = this->*m_kind->fields[i];
    // The frenzy's cap line has always been written without its colon.
    if (m_kind->cls == C::Frenzy && i == 0) {
      out.Write(std::string(m_kind->labels[i]) + " " + GdFormatFloat(value) + "\n");
    } else {
      GdDumpLine(out, m_kind->labels[i], value);
    }
  }
  DumpClose(out, m_kind->name);
}

// Inside the switch a return leaves the spell running, while a break leads to End at the bottom. A
// case must have scheduled its trigger before it returns, or its time would never run out.
void CGdSpellDamageModifier::Start() {
  CGdIdAdministration* registry = DamageModifierRegistry();
  CGdEntity* bearer = registry ? registry->GetEntityByRef(GetSpellTarget().ref) : nullptr;
  if (GetSpellTarget().ref.category == kGdCategoryWorld) bearer = nullptr;
  const uint32_t trigger = m_kind->trigger;
  switch (m_kind->cls) {
    case C::BitingWrath:
      if (!bearer || bearer->GetCategory() != kGdCategoryFigure) break;
      m_shield = GetParam(9);
      m_percent = GetParam(31);
      ScheduleTrigger(GetParamSteps(21), trigger);
      ShowBuffEffect(bearer);
      return;
    case C::Frailty:
    case C::MarkOfDraveth: {
      if (!bearer || bearer->GetCategory() != kGdCategoryFigure) break;
      const auto level = static_cast<uint16_t>(static_cast<CGdFigure*>(bearer)->GetLevel());
      // Both sides are cut to 16 bits first. With parameter 22 at 10, a bearer of level 10 is
      // still cursed and one of level 11 makes the spell end at once.
      if (level > static_cast<uint16_t>(GetParamCount(22))) {
        ChangeHate(0, bearer);
        if (m_kind->cls == C::Frailty) ShowResistEffect(bearer);
        break;
      }
      ChangeHate(2, bearer);
      m_shield = GetParam(9);
      m_percent = GetParam(31);
      ScheduleTrigger(GetParamSteps(21), trigger);
      ShowBuffEffect(bearer);
      return;
    }
    case C::Frenzy:
      if (!bearer) break;
      if (auto* figure = dynamic_cast<CGdFigure*>(bearer)) figure->SetFlags(figure->GetFlags() | CGdFigure::kFlagFightSpeed);
      m_cap = GetParam(51);
      m_increment = GetParam(52);
      m_contingent = GetParam(50);
      m_speedBonus = GetParam(31);
      m_current = 0.0f;
      ScheduleTrigger(GetParamSteps(21), trigger);
      ShowBuffEffect(bearer);
      return;
    case C::WarCryEffect:
      // A missing or dead bearer costs only the effect here: the spell is scheduled all the same
      // and runs its time.
      if (bearer && bearer->IsAlive()) ShowBuffEffect(bearer);
      ScheduleTrigger(GetParamSteps(20), trigger);
      return;
    case C::Rage:
      if (!bearer) break;
      m_bonus = GetParam(9);
      ShowBuffEffect(bearer);
      ScheduleTriggerAt(DamageModifierCurrentStep() + GetParamSteps(21), trigger);
      return;
    case C::Deathblows:
      if (!bearer || !bearer->IsAlive()) break;
      m_strength = GetParam(9);
      ScheduleTrigger(GetParamSteps(21), trigger);
      ShowBuffEffect(bearer);
      return;
    case C::Berserk:
      if (!bearer) break;
      // Each term truncated by itself.
      ScheduleTriggerAt(DamageModifierCurrentStep() + GetParamSteps(6) + GetParamSteps(21), trigger);
      ShowBuffEffect(bearer);
      CGdAbilityFactory::Create(bearer, kAbilityOutOfControl);
      return;
    default:
      break;
  }
  End();
}

int CGdSpellDamageModifier::Trigger(uint32_t /*reason*/) {
  End();
  return 1;
}

// Reached from the trigger, from an emptied pool and from Start, so a second call returns at once.
// The bearer is looked up before the base class ends the spell, and the clean-up on it comes last.
void CGdSpellDamageModifier::End() {
  if (IsEnded()) return;
  // A bearer being destroyed (its spells end from its destructor) is no
  // longer positioned: nothing to give back.
  CGdEntity* bearer = dynamic_cast<CGdEntityPositioned*>(GetTargetEntity());
  CGdSpellBase::End();
  if (!bearer) return;
  if (m_kind->cls == C::Frenzy) {
    // This has to follow the base end: a frenzy still listed on the figure would make
    // ReleaseFightSpeedFlag keep the flag.
    if (auto* figure = dynamic_cast<CGdFigure*>(bearer)) ReleaseFightSpeedFlag(*figure);
  } else if (m_kind->cls == C::Berserk) {
    // However it ends (its time, stacking, the bearer's death): a bearer
    // left marked could never again be charmed or made amok.
    bearer->RemoveAbility(kAbilityOutOfControl);
  }
}

// Ability types 61 to 64 count as needing the flag. A further source of it must be added to these
// tests, or the end of a frenzy would strip the flag too early.
void CGdSpellDamageModifier::ReleaseFightSpeedFlag(CGdFigure& figure) {
  for (const CGdAbilityBase* ability : figure.GetAbilities()) {
    if (ability->GetType() >= 61 && ability->GetType() <= 64) return;
  }
  if (figure.HasSpell(kSpellFrenzy)) return;
  for (uint32_t id : kSpellRapidFire) {
    if (figure.HasSpell(id)) return;
  }
  figure.ClearFlags(CGdFigure::kFlagFightSpeed);
}

bool CGdSpellDamageModifier::IsForcedBehaviour() const { return m_kind->cls == C::Berserk; }

float CGdSpellDamageModifier::GetCurrentValue() const {
  return m_kind->cls == C::Frenzy && !IsEnded() ? m_speedBonus : 0.0f;
}

// Raises each fitting entry by m_percent of itself, paid from the shield pool. With 50 percent and
// a pool of 30, two entries of 40 become 60 and 50: the first takes 20, the second only the 10
// left, and the spell ends.
void CGdSpellDamageModifier::Pool(SGdDamageList& damage, bool onlyBlood) {
  for (SGdDamage& d : damage.damage) {
    if (onlyBlood && d.type != kGdDamageBlood) continue;
    const float x = d.amount * m_percent * 0.01f;
    const float e = m_shield > x ? x : m_shield;
    m_shield -= e;
    d.amount += e;
    // The exact comparison works because the last draw takes the pool's own value, which leaves a
    // true 0.
    if (m_shield == 0.0f) {
      End();
      return;
    }
  }
}

void CGdSpellDamageModifier::OnTargetTakesDamage(CGdEntityPositioned* attacker, uint32_t /*attackKind*/,
                                                 SGdDamageList& damage) {
  if (IsEnded()) return;
  switch (m_kind->cls) {
    case C::Frailty:
    case C::MarkOfDraveth:
      // Damage without an attacker, or dealt by the bearer to itself, leaves the pool alone.
      if (!attacker || IsSelf(attacker, GetTargetId())) return;
      Pool(damage, m_kind->cls == C::MarkOfDraveth);
      return;
    case C::Berserk:
      for (SGdDamage& d : damage.damage) d.amount *= 0.5f;
      return;
    default:
      return;
  }
}

void CGdSpellDamageModifier::OnTargetDealsDamage(CGdEntityPositioned* victim, uint32_t attackKind,
                                                 SGdDamageList& damage) {
  switch (m_kind->cls) {
    case C::BitingWrath: {
      if (IsEnded() || !victim || IsSelf(victim, GetTargetId())) return;
      if (attackKind != kGdAttackKindMelee && attackKind != kGdAttackKindProjectile) return;
      for (SGdDamage& d : damage.damage) {
        if (d.type != kGdDamageWeapon) continue;
        // With 25 percent and a pool of 100, a weapon entry of 40 gives x = 10: the pool falls to
        // 90, the entry becomes 10 and the other 30 go to the bearer as healing.
        const float x = d.amount * m_percent * 0.01f;
        const float e = m_shield > x ? x : m_shield;
        m_shield -= e;
        const float rest = d.amount - e;
        d.amount = e;
        if (rest >= 0.0f) ApplyHeal(GetTargetEntity(), rest, false);
        if (m_shield == 0.0f) End();
      }
      return;
    }
    case C::Frenzy: {
      if (IsEnded() || !victim || IsSelf(victim, GetTargetId())) return;
      for (SGdDamage& d : damage.damage) {
        if (d.type != kGdDamageWeapon) continue;
        // The bonus is at most what is left of the contingent. With an increment of 5, a cap of 12
        // and a contingent of 20, blows with one weapon entry gain 0, 5, 10 and then the last 5,
        // which ends the spell.
        const float e = m_contingent > m_current ? m_current : m_contingent;
        m_contingent -= e;
        d.amount += e;
        if (m_contingent == 0.0f) {
          End();
          break;
        }
      }
      ShowHitEffect(victim);
      // Grows once per call, after the entries are done, so several weapon entries of one blow
      // work from the same bonus.
      m_current += m_increment;
      if (m_current > m_cap) m_current = m_cap;
      return;
    }
    case C::WarCryEffect: {
      if (IsEnded() || attackKind != kGdAttackKindMelee) return;
      const float bonus = GetParam(9);
      for (SGdDamage& d : damage.damage) {
        if (d.type == kGdDamageWeapon) d.amount += bonus;
      }
      return;
    }
    case C::Rage:
      if (attackKind == kGdAttackKindMelee && !damage.damage.empty()) damage.damage.front().amount += m_bonus;
      return;
    case C::Deathblows:
      // The list is only summed, not changed. A strength of 50 less blows of 30 and 19.5 leaves
      // 0.5, which is under 1 and ends the spell.
      m_strength -= damage.Sum();
      if (m_strength < 1.0f) End();
      return;
    case C::Berserk: {
      if (attackKind != kGdAttackKindMelee) return;
      auto* caster = dynamic_cast<CGdFigure*>(GetSourceEntity());
      CGtAttack melee;
      if (!caster || !caster->GetAttackManager().GetFirstMeleeAttack(melee, false)) return;
      float limit = GetParam(9);
      for (const SGtAttackDamage& d : melee.Damage) limit += d.MaxDamage;
      const float before = damage.Sum();
      for (SGdDamage& d : damage.damage) d.amount *= 2.0f;
      // After the doubling this equals the sum before it. A blow of 100 against a limit of 60 goes
      // to 200, is scaled by 60 / 100 and comes out at 120, twice the limit.
      const float added = damage.Sum() - before;
      if (added > limit) {
        for (SGdDamage& d : damage.damage) d.amount *= limit / added;
      }
      return;
    }
    default:
      return;
  }
}

void CGdSpellDamageModifier::OnTargetHits(CGdEntityPositioned* victim, uint32_t /*attackKind*/) {
  if (m_kind->cls == C::Rage && victim) ShowHitEffect(victim);
}

namespace {
template <EGdSpellClass... Cls>
void RegisterDamageModifierSpells(CGdSpellFactory::Table& table) {
  (CGdSpellFactory::Register(table, Cls, {&DamageModifierCreate<Cls>, &DamageModifierLoad<Cls>}), ...);
}
}  // namespace

// A class left out here is not registered, even if it has a row in the table.
void GdRegisterDamageModifierSpells(CGdSpellFactory::Table& table) {
  RegisterDamageModifierSpells<C::BitingWrath, C::Frailty, C::MarkOfDraveth, C::Frenzy, C::WarCryEffect, C::Rage,
                               C::Deathblows, C::Berserk>(table);
}
