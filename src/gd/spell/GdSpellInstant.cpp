/*
 * Applies one of ten single-shot effects, chosen by spell class, while the spell object is being
 * constructed. The constructor switches to the method for the class, and each method fetches its
 * own target or caster and gives up quietly when something it needs is absent. Control then
 * returns to the constructor, which ends the spell whatever happened. The drains share one
 * pattern: test resistance, cap the amount at what the target has, take it, then hand it to the
 * receiver. Registration at the bottom binds each class to its own creator function.
 */
#include "gd/spell/GdSpellInstant.h"

#include "gd/aspect/GdAspect.h"
#include "gd/aspect/GdAspectAttributesBase.h"
#include "gd/core/GdServices.h"
#include "gd/core/GtRandom.h"
#include "gd/entity/GdDamageList.h"
#include "gd/entity/GdEntityPositioned.h"
#include "gd/entity/GdIdAdministration.h"
#include "res/GtAttack.h"

namespace {
using C = EGdSpellClass;
constexpr uint32_t kInstantAbilityNoMagic = 442;
constexpr uint32_t kSpellMeditate = 16;
constexpr uint32_t kSpellFakeDemonElfSuck = 65;
constexpr uint32_t kSpellNeverResistedByLevel = 234;

CGdAspectAttributesBase* InstantAttribute(CGdEntity* e, uint16_t type) {
  // The cast is unchecked, so pass only aspect types that are attributes. A null entity gives
  // null, which lets callers look up the aspect first and test the target afterwards.
  return e ? static_cast<CGdAspectAttributesBase*>(e->GetAspect(type)) : nullptr;
}


// Two classes ignore the id they are given: Meditate always runs as 16 and FakeDemonElfSuck as 65.
// The base is constructed with the result, so GetSpellId reports the fixed id.
uint32_t FixedId(C cls, uint32_t spellId) {
  if (cls == C::Meditate) return kSpellMeditate;
  if (cls == C::FakeDemonElfSuck) return kSpellFakeDemonElfSuck;
  return spellId;
}
}  // namespace

CGdSpellInstant::CGdSpellInstant(EGdSpellClass cls, uint32_t source, uint8_t team, float power,
                                 const CGdTarget& target, uint32_t spellId, uint32_t attackKind)
    : CGdSpellBase(source, team, FixedId(cls, spellId), power, target, true) {
  switch (cls) {
    case C::Heal:
      Heal();
      break;
    case C::SelfHeal:
      SelfHeal();
      break;
    case C::Death:
      Death();
      break;
    case C::SimpleDamage:
      SimpleDamage(attackKind);
      break;
    case C::Shock:
      Shock();
      break;
    case C::LifeTap:
      LifeTap();
      break;
    case C::LifeTapPetLeech:
      PetLeech();
      break;
    case C::ManaTap:
      ManaTap();
      break;
    case C::Meditate:
      Meditate();
      break;
    case C::FakeDemonElfSuck:
      // This class changes no health or mana; it only notifies the registry of the hit.
      if (CGdIdAdministration* registry = GetGdIdAdministration()) {
        registry->NotifySpellHit(GetSourceEntity(), GetSpellTarget().GetEntity(), GetSpellId());
      }
      break;
    default:
      break;
  }
  // The early returns sit inside the effect methods, so this line is reached even when the effect
  // did nothing.
  End();
}

CGdEntityPositioned* CGdSpellInstant::AttackableTarget() const {
  auto* target = dynamic_cast<CGdEntityPositioned*>(GetSpellTarget().GetEntity());
  return target && target->IsAlive() && target->IsAttackable() ? target : nullptr;
}

void CGdSpellInstant::Heal() {
  CGdEntity* target = GetSpellTarget().GetEntity();
  if (!target) return;
  // Unlike the damage spells, this does not go through AttackableTarget, so a target that can't be
  // attacked can still be healed. A refused heal shows as resisted.
  if (ApplyHeal(target, GetParam(9), false)) {
    ShowHitEffect(target);
  } else {
    ShowResistEffect(target);
  }
}

void CGdSpellInstant::SelfHeal() {
  CGdEntity* caster = GetSourceEntity();
  // Ignores the spell's target, and a refused heal shows nothing.
  if (caster && caster->IsAlive() && ApplyHeal(caster, GetParam(9), false)) ShowHitEffect(caster);
}

void CGdSpellInstant::Death() {
  if (CGdEntityPositioned* target = AttackableTarget()) {
    SGdDamageList damage = SGdDamageList::Single(kGdDamageBlack, GetParam(9));
    ApplyDamage(target, kGdAttackKindSpell, damage, GetSourceEntity(), true);
  }
}

void CGdSpellInstant::SimpleDamage(uint32_t attackKind) {
  CGdEntityPositioned* target = AttackableTarget();
  uint32_t type = 0;
  // Without a damage type from the spell nothing is dealt.
  if (!target || !GetDamageType(type)) return;
  SGdDamageList damage;
  if (type != kGdDamageWeapon) {
    damage = SGdDamageList::Single(type, GetParam(9));
  } else {
    CGtAttack attack;
    attack.Damage.push_back({kGdDamageWeapon, GetParam(9), GetParam(23)});
    const CGdAspectAttributesBase* armour = InstantAttribute(target, kGdAspectTypeArmorClass);
    // Only weapon damage is worked out against armour here; a target with no armour aspect counts
    // as 0.
    damage.Fill(attack, armour ? armour->GetCurrent() : 0.0f);
  }
  ApplyDamage(target, attackKind, damage, GetSourceEntity(), true);
}

void CGdSpellInstant::Shock() {
  CGdEntityPositioned* target = AttackableTarget();
  // Ability 442 stops the spell silently here, with neither the hate change nor the resist effect
  // that PassesDrainTests gives.
  if (!target || target->HasAbility(kInstantAbilityNoMagic)) return;
  const CGdAspectAttributesBase* mana = InstantAttribute(target, kGdAspectTypeMana);
  const CGdAspectAttributesBase* health = InstantAttribute(target, kGdAspectTypeHealth);
  // No mana aspect or no health maximum would give no number: the lowest
  // ratio holds. A positive mana over a health maximum of 0 is the highest.
  float ratio = 0.4f;
  if (mana && health && health->GetMaximum() != 0.0f) {
    ratio = mana->GetMaximum() / health->GetMaximum();
  } else if (mana && health && mana->GetMaximum() > 0.0f) {
    ratio = 3.0f;
  }
  // The limits also hold for a computed ratio. With parameter 18 at 50, maximum mana 200 and
  // health 100 give 2 and so 100 damage; mana 20 gives 0.2, raised to 0.4, so 20 damage.
  if (ratio > 3.0f) ratio = 3.0f;
  if (ratio < 0.4f) ratio = 0.4f;
  SGdDamageList damage = SGdDamageList::Single(kGdDamageMental, GetParam(18) * ratio);
  ApplyDamage(target, kGdAttackKindSpell, damage, GetSourceEntity(), false);
}

bool CGdSpellInstant::PassesDrainTests(CGdEntityPositioned& target, uint32_t damageType, bool immune442) {
  // Immunity is asked with an amount of 0, as only the type matters. It comes before the roll, so
  // an immune target uses up no random number.
  if (target.IsImmune(kGdAttackKindSpell, SGdDamageList::Single(damageType, 0.0f)) != 0 ||
      (immune442 && target.HasAbility(kInstantAbilityNoMagic))) {
    ChangeHate(1, &target);
    ShowResistEffect(&target);
    return false;
  }
  const uint32_t chance = GdSpellResistChance(GetSourceEntity(), &target);
  if (GetGdRandom()->Next(100) < chance) {
    ChangeHate(0, &target);
    ShowResistEffect(&target);
    return false;
  }
  return true;
}

void CGdSpellInstant::LifeTap() {
  CGdEntityPositioned* target = AttackableTarget();
  CGdAspectAttributesBase* health = InstantAttribute(target, kGdAspectTypeHealth);
  if (!target || !health || !PassesDrainTests(*target, kGdDamageBlack, true)) return;
  // Health is read before the blow because the heal is the difference between the two readings,
  // not the amount requested.
  const float old = health->GetCurrent();
  const float p9 = GetParam(9);
  const float amount = old < p9 ? old : p9;
  ShowHitEffect(target);
  SGdDamageList damage = SGdDamageList::Single(kGdDamageBlack, amount);
  target->TakeDamage(GetSource(), kGdAttackKindSpell, damage);
  CGdEntity* caster = GetSourceEntity();
  if (!caster || !caster->IsAlive()) return;
  // A dead target counts as 0 health. With 30 health and parameter 9 at 50, the blow is 30 and a
  // kill heals 30; if 10 health remains, the heal is 20.
  const float now = target->IsAlive() ? health->GetCurrent() : 0.0f;
  ApplyHeal(caster, old - now, false);
}

void CGdSpellInstant::PetLeech() {
  CGdEntityPositioned* target = AttackableTarget();
  CGdEntity* caster = GetSourceEntity();
  CGdAspectAttributesBase* health = InstantAttribute(target, kGdAspectTypeHealth);
  // The pet aspect's figure takes what is drained.
  const CGdAspect* petAspect = caster ? caster->GetAspect(kGdAspectTypePet) : nullptr;
  CGdEntity* pet = petAspect ? petAspect->GetOwner() : nullptr;
  if (!target || !health || !pet) return;
  // Tested as blood, dealt as black: immunity to black damage does not stop it.
  const uint32_t resist = TestResistance(target, kGdAttackKindSpell, SGdDamageList::Single(kGdDamageBlood, GetParam(9)), caster, true);
  if (resist == kImmune || resist == kResisted) {
    ChangeHate(resist == kImmune ? 1 : 0, target);
    ShowResistEffect(target);
  }
  // Results other than a hit, an immunity or a resist stop here with no effect shown.
  if (resist != kHit) return;
  const float old = health->GetCurrent();
  const float p9 = GetParam(9);
  const float amount = old < p9 ? old : p9;
  ShowHitEffect(target);
  ShowHitEffect(pet);
  SGdDamageList damage = SGdDamageList::Single(kGdDamageBlack, amount);
  target->TakeDamage(GetSource(), kGdAttackKindSpell, damage);
  if (!pet->IsAlive()) return;
  const float now = target->IsAlive() ? health->GetCurrent() : 0.0f;
  ApplyHeal(pet, old - now, false);
}

void CGdSpellInstant::ManaTap() {
  CGdEntityPositioned* target = AttackableTarget();
  CGdAspectAttributesBase* mana = InstantAttribute(target, kGdAspectTypeMana);
  // Having mana is not enough: a target without a spell memory aspect is left alone.
  if (!target || !mana || !target->HasAspect(kGdAspectTypeSpellMemory)) return;
  if (!PassesDrainTests(*target, kGdDamageMental, false)) return;
  const float p14 = GetParam(14);
  // The amount is fixed before the target's mana changes, so both sides move by the same figure:
  // with 20 mana left and parameter 14 at 35, 20 is taken and 20 is given.
  const float amount = mana->GetCurrent() < p14 ? mana->GetCurrent() : p14;
  ShowHitEffect(target);
  mana->ModifyCurrent(amount * -1.0f);
  // A caster that is gone or has no mana takes nothing.
  if (CGdAspectAttributesBase* own = InstantAttribute(GetSourceEntity(), kGdAspectTypeMana)) own->ModifyCurrent(amount);
  ChangeHate(2, target);
}

void CGdSpellInstant::Meditate() {
  CGdEntity* caster = GetSourceEntity();
  CGdAspectAttributesBase* mana = InstantAttribute(caster, kGdAspectTypeMana);
  // Also covers a missing caster, for whom the lookup gives null.
  if (!mana) return;
  mana->ModifyCurrent(GetParam(14));
  ShowHitEffect(caster);
}

namespace {
template <EGdSpellClass Cls>
CGdEntity* CreateInstant(uint32_t source, uint8_t team, float power, const CGdTarget& target, uint32_t spellId,
                         uint32_t) {
  // Spell 234 is tested as a melee attack. The kind is passed for every class, but only
  // SimpleDamage reads it.
  const uint32_t kind = Cls == C::SimpleDamage && spellId == kSpellNeverResistedByLevel
                            ? kGdAttackKindMelee
                            : CGdSpellInstant::kGdAttackKindSpellTest;
  return new CGdSpellInstant(Cls, source, team, power, target, spellId, kind);
}
}  // namespace

namespace {
template <EGdSpellClass... Cls>
void RegisterInstantSpells(CGdSpellFactory::Table& table) {
  (CGdSpellFactory::Register(table, Cls, {&CreateInstant<Cls>, nullptr}), ...);
}
}  // namespace

void GdRegisterInstantSpells(CGdSpellFactory::Table& table) {
  // A class needs an entry here and a case in the constructor's switch; without the case its spell
  // would end with no effect.
  RegisterInstantSpells<C::Heal, C::SelfHeal, C::Death, C::SimpleDamage, C::Shock, C::LifeTap, C::LifeTapPetLeech,
                        C::ManaTap, C::Meditate, C::FakeDemonElfSuck>(table);
}
