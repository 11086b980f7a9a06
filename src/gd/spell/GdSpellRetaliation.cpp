/*
 * Answers hits that involve a spell's bearer with damage of its own. Casting reads the amounts
 * from numbered spell parameters, and the timed spells schedule a trigger that does nothing but
 * end them. In between, the damage hooks read the passing list, leave it as it is and deal a
 * separate list to the attacker or the bearer. Holy revenge and edged armor answer with fixed
 * amounts until their time is up, while the red cloud, blood curse and pet contingent draw on a
 * stored pool and end once it is empty. The life-stealer effect is made through a plug-in slot
 * instead of the factory table.
 */
#include "gd/spell/GdSpellRetaliation.h"

#include "gd/GdPlugins.h"
#include "gd/ability/GdAbilityLifeStealer.h"
#include "gd/aspect/GdAspectAttributesBase.h"
#include "gd/core/GdDump.h"
#include "gd/core/GdServices.h"
#include "gd/core/GdTriggerManager.h"
#include "gd/entity/GdDamageList.h"
#include "gd/entity/GdEntityPositioned.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/spell/GdSpellRegister.h"

namespace {
using C = EGdSpellClass;
constexpr uint32_t kRetaliationAbilityUndead = 54;
// The kill goes through TakeDamage like another hit, so it works only while this exceeds the
// health a pet can have.
constexpr float kRetaliationKillDamage = 300000.0f;

SGdDamageList RetaliationOne(uint32_t type, float amount) { return SGdDamageList{{{type, amount}}}; }

// Gives null without a registry, and also when the reference leads to nothing or to an entity that
// is not positioned, because dynamic_cast passes null on. Callers have to test the result.
CGdEntityPositioned* ByRef(const CGdSpellBase& spell) {
  CGdIdAdministration* registry = GetGdIdAdministration();
  return registry ? dynamic_cast<CGdEntityPositioned*>(registry->GetEntityByRef(spell.GetSpellTarget().ref))
                  : nullptr;
}

// The same lookup by plain id; id 0 counts as no entity and is not looked up.
CGdEntityPositioned* ById(uint32_t id) {
  CGdIdAdministration* registry = GetGdIdAdministration();
  return registry && id ? dynamic_cast<CGdEntityPositioned*>(registry->GetEntity(id)) : nullptr;
}

// An entity without a health aspect is left alone. The entity itself must not be null, as it is
// used untested.
void GainHealth(CGdEntity* e, float amount) {
  if (auto* health = static_cast<CGdAspectAttributesBase*>(e->GetAspect(kGdAspectTypeHealth))) {
    health->ModifyCurrent(amount);
  }
}

// Takes up to the pool's rest of the total off the pool; returns it.
float Spend(float& pool, float total) {
  // When the pool is the smaller side, e is the pool itself, so the subtraction leaves exactly 0
  // and callers may compare with 0.0f. Pool 30 and total 50 give 30 and leave 0; pool 80 and total
  // 50 give 50 and leave 30.
  const float e = pool > total ? total : pool;
  pool -= e;
  return e;
}
}  // namespace

// --- holy revenge ---

CGdSpellHolyRevenge::CGdSpellHolyRevenge(uint32_t source, uint8_t team, float power, const CGdTarget& target,
                                         uint32_t spellId)
    : CGdSpellBase(source, team, spellId, power, target, true) {
  CGdEntityPositioned* bearer = ByRef(*this);
  if (!bearer) {
    End();
    return;
  }
  // Both amounts are fixed at casting and saved, so a loaded spell goes on with the values it was
  // cast with.
  m_normalDamage = GetParam(9);
  m_undeadDamage = GetParam(23);
  ScheduleTrigger(GetParamSteps(21), kTrigger);
  ShowBuffEffect(bearer);
}

CGdSpellHolyRevenge::CGdSpellHolyRevenge(CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load,
                                         uint32_t spellId)
    : CGdSpellBase(in, mode, load, spellId) {
  // In other modes no class block was written by Save, so nothing may be read here and both
  // amounts stay 0.
  if (mode != kGdModeSavegame) return;
  if (StreamRead<uint8_t>(in) != kVersion) ThrowWrongVersion("CGdSpellHolyRevenge");
  m_normalDamage = StreamRead<float>(in);
  m_undeadDamage = StreamRead<float>(in);
}

int CGdSpellHolyRevenge::Trigger(uint32_t /*reason*/) {
  End();
  return 1;
}

void CGdSpellHolyRevenge::OnTargetTakesDamage(CGdEntityPositioned* attacker, uint32_t attackKind,
                                              SGdDamageList& /*damage*/) {
  // Only melee is answered. The answer itself goes out as a spell hit, so two bearers of this
  // spell do not strike back at each other without end.
  if (attackKind != kGdAttackKindMelee || !attacker) return;
  const float amount = attacker->HasAbility(kRetaliationAbilityUndead) ? m_undeadDamage : m_normalDamage;
  CGdEntityPositioned* bearer = ByRef(*this);
  if (!bearer || !bearer->IsAlive() || !attacker->IsAttackable()) return;
  SGdDamageList back = RetaliationOne(kGdDamageHoly, amount);
  ApplyDamage(attacker, kGdAttackKindSpell, back, bearer, true);
}

// The order of base block, version byte, normal damage and undead damage is the order the load
// constructor reads. A change to one side needs the same change on the other and a new kVersion.
void CGdSpellHolyRevenge::Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) {
  CGdSpellBase::Save(out, mode, save);
  if (mode != kGdModeSavegame) return;
  StreamWrite<uint8_t>(out, kVersion);
  StreamWrite<float>(out, m_normalDamage);
  StreamWrite<float>(out, m_undeadDamage);
}

void CGdSpellHolyRevenge::ComputeChecksum(CBaseStreamOutput& out) {
  CGdSpellBase::ComputeChecksum(out);
  StreamWrite<float>(out, m_normalDamage);
  StreamWrite<float>(out, m_undeadDamage);
}

void CGdSpellHolyRevenge::DumpDesync(CBaseStreamTextOutput& out) {
  DumpOpen(out, "CGdSpellHolyRevenge");
  GdDumpLine(out, "NormalDamage", m_normalDamage);
  GdDumpLine(out, "UndeadDamage", m_undeadDamage);
  DumpClose(out, "CGdSpellHolyRevenge");
}

// --- edged armor ---

CGdSpellEdgedArmor::CGdSpellEdgedArmor(uint32_t source, uint8_t team, float power, const CGdTarget& target,
                                       uint32_t spellId)
    : CGdSpellBase(source, team, spellId, power, target, true) {
  CGdEntityPositioned* bearer = ByRef(*this);
  if (!bearer) {
    End();
    return;
  }
  m_armorDamage = GetParam(9);
  ShowBuffEffect(bearer);
  // Parameter 21 gives the duration: the trigger set for that step ends the spell.
  ScheduleTriggerAt(GdCurrentStep() + GetParamSteps(21), kTrigger);
}

CGdSpellEdgedArmor::CGdSpellEdgedArmor(CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load,
                                       uint32_t spellId)
    : CGdSpellBase(in, mode, load, spellId), m_armorDamage(GetParam(9)) {}

int CGdSpellEdgedArmor::Trigger(uint32_t /*reason*/) {
  End();
  return 1;
}

void CGdSpellEdgedArmor::OnTargetTakesDamage(CGdEntityPositioned* attacker, uint32_t attackKind,
                                             SGdDamageList& /*damage*/) {
  if (attackKind != kGdAttackKindMelee || !attacker || !attacker->IsAttackable()) return;
  SGdDamageList back = RetaliationOne(kGdDamageHoly, m_armorDamage);
  // The damage is dealt in the name of the spell's source, where holy revenge names the bearer.
  ApplyDamage(attacker, kGdAttackKindSpell, back, GetSourceEntity(), false);
}

// --- red cloud ---

CGdSpellRedCloud::CGdSpellRedCloud(uint32_t source, uint8_t team, float power, const CGdTarget& target,
                                   uint32_t spellId)
    : CGdSpellAmountBase("CGdSpellRedCloud", "DamageShield", source, team, power, target, spellId) {
  // Parameter 8 fills the pool; parameter 9 is read later as the most that one hit may draw from
  // it. Without a bearer StartProvoking ends the spell at once.
  StartProvoking(8, kTrigger);
}

CGdSpellRedCloud::CGdSpellRedCloud(CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load,
                                   uint32_t spellId)
    : CGdSpellAmountBase("CGdSpellRedCloud", "DamageShield", in, mode, load, spellId) {}

void CGdSpellRedCloud::OnTargetTakesDamage(CGdEntityPositioned* attacker, uint32_t attackKind,
                                           SGdDamageList& /*damage*/) {
  CGdEntityPositioned* bearer = ById(GetTargetId());
  // A bearer that hits itself is ignored, otherwise it would drain its own health to heal itself.
  if (!attacker || attackKind != kGdAttackKindMelee || !bearer || attacker->GetRef() == GetSpellTarget().ref) return;
  // The list has amount 0 because only its damage type is being tested. An immune or resisted
  // result returns before the pool is touched.
  switch (TestResistance(bearer, kGdAttackKindSpell, RetaliationOne(kGdDamageBlood, 0.0f), attacker, true)) {
    case kImmune:
      ChangeHate(1, bearer);
      ShowResistEffect(bearer);
      return;
    case kResisted:
      ChangeHate(0, bearer);
      ShowResistEffect(bearer);
      return;
    default:
      break;
  }
  // The drain depends on the parameter and not on the size of the hit. With a pool of 25 and a
  // parameter of 10, three hits drain 10, 10 and 5, and the third ends the spell.
  const float e = Spend(m_amount, GetParam(9));
  if (m_amount == 0.0f) End();
  // The share was taken before End, so the hit that empties the pool still drains and heals in
  // full.
  if (e != 0.0f && bearer->IsAlive()) {
    SGdDamageList drain = RetaliationOne(kGdDamageBlood, e);
    attacker->TakeDamage(bearer->GetId(), kGdAttackKindSpell, drain);
    ShowHitEffect(attacker);
    GainHealth(bearer, e);
  }
}

// --- blood curse ---

CGdSpellBloodCurse::CGdSpellBloodCurse(uint32_t source, uint8_t team, float power, const CGdTarget& target,
                                       uint32_t spellId)
    : CGdSpellAmountBase("CGdSpellBloodCurse", "DamageShield", source, team, power, target, spellId) {
  StartProvoking(9, kTrigger);
}

CGdSpellBloodCurse::CGdSpellBloodCurse(CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load,
                                       uint32_t spellId)
    : CGdSpellAmountBase("CGdSpellBloodCurse", "DamageShield", in, mode, load, spellId) {}

void CGdSpellBloodCurse::OnTargetDealsDamage(CGdEntityPositioned* victim, uint32_t /*attackKind*/,
                                             SGdDamageList& damage) {
  if (!victim || victim->GetRef() == GetSpellTarget().ref) return;
  // The whole blow counts against the pool, whatever its damage types. With a pool of 100, a blow
  // of 70 hurts the bearer for 70, and a following blow of 50 hurts it for the remaining 30 and
  // ends the curse.
  const float e = Spend(m_amount, damage.Sum());
  if (m_amount == 0.0f) End();
  CGdEntityPositioned* bearer = ById(GetTargetId());
  if (e != 0.0f && bearer && bearer->IsAlive()) {
    ShowHitEffect(bearer);
    SGdDamageList back = RetaliationOne(kGdDamageBlood, e);
    bearer->TakeDamage(0, kGdAttackKindSpell, back);
  }
}

// --- pet contingent ---

CGdSpellPetDamageContingent::CGdSpellPetDamageContingent(uint32_t source, uint8_t team, float power,
                                                         const CGdTarget& target, uint32_t spellId)
    : CGdSpellAmountBase("CGdSpellPetDamageContingent", "DamageContingent", source, team, power, target, spellId) {
  if (!GetTargetEntity()) {
    End();
    return;
  }
  // This is the total damage the pet may deal. No timer runs beside it, so the spell lasts until
  // the amount is used up or something else ends it.
  m_amount = GetParam(50);
}

CGdSpellPetDamageContingent::CGdSpellPetDamageContingent(CBaseStreamInputSeekable& in, uint32_t mode,
                                                         CGdListenerLoadSaveLoad* load, uint32_t spellId)
    : CGdSpellAmountBase("CGdSpellPetDamageContingent", "DamageContingent", in, mode, load, spellId) {}

void CGdSpellPetDamageContingent::OnTargetDealsDamage(CGdEntityPositioned* /*victim*/, uint32_t /*attackKind*/,
                                                      SGdDamageList& damage) {
  auto* bearer = dynamic_cast<CGdEntityPositioned*>(GetTargetEntity());
  // The spell may already have ended while its hook is still called; without this test a spent
  // pool would kill the bearer again.
  if (IsEnded() || !bearer) return;
  // Only the pool matters here, so the returned share is dropped. A contingent of 100 stands at 40
  // after a blow of 60, and a blow of 70 brings it to 0 and kills the pet.
  Spend(m_amount, damage.Sum());
  if (m_amount != 0.0f) return;
  // Ended before the kill, so that a hook set off by the killing hit finds IsEnded true.
  End();
  SGdDamageList kill = RetaliationOne(kGdDamageHoly, kRetaliationKillDamage);
  bearer->TakeDamage(0, kGdAttackKindMelee, kill);
}

// --- life-stealer effect ---

CGdSpellLifeStealerEffect::CGdSpellLifeStealerEffect(uint32_t source, uint8_t team, float power,
                                                     const CGdTarget& target, uint32_t spellId, uint32_t abilityType)
    : CGdSpellBase(source, team, spellId, power, target, true), m_abilityType(abilityType) {
  ScheduleTrigger(1, 0);
}

int CGdSpellLifeStealerEffect::Trigger(uint32_t /*reason*/) {
  End();
  return 1;
}

void CGdSpellLifeStealerEffect::OnTargetTakesDamage(CGdEntityPositioned* /*attacker*/, uint32_t /*attackKind*/,
                                                    SGdDamageList& damage) {
  // One hit uses the effect up, even if the owner or its ability can no longer be found and
  // nothing is drained.
  End();
  CGdEntity* owner = GetSourceEntity();
  auto* ability = owner ? dynamic_cast<CGdAbilityLifeStealer*>(owner->GetAbility(m_abilityType)) : nullptr;
  if (ability) ability->Drain(damage.Sum());
}

void GdRegisterRetaliationSpells(SGdPlugins& plugins) {
  CGdSpellFactory::Table& table = plugins.spells;
  GdSpellRegister<CGdSpellHolyRevenge>(table, C::HolyRevenge);
  GdSpellRegister<CGdSpellEdgedArmor>(table, C::EdgedArmor);
  GdSpellRegister<CGdSpellRedCloud>(table, C::RedCloud);
  GdSpellRegister<CGdSpellBloodCurse>(table, C::BloodCurse);
  GdSpellRegister<CGdSpellPetDamageContingent>(table, C::PetDamageContingent);
  // This effect needs an ability type as an extra argument, which the factory's usual constructor
  // signature has no place for. Without an ability the slot returns null and no spell is made.
  plugins.createLifeStealerEffect = [](uint32_t casterId, uint32_t casterTeam, float power, const CGdTarget& target,
                                       uint32_t spellId, CGdAbilityLifeStealer* ability) -> CGdEntity* {
    if (!ability) return nullptr;
    return new CGdSpellLifeStealerEffect(casterId, static_cast<uint8_t>(casterTeam), power, target, spellId,
                                         ability->GetType());
  };
}
