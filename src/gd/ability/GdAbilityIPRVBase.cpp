/*
 * Applies one damage rule per ability type to the list of an incoming hit. The base class does the
 * arithmetic and asks the virtual GetModifierTable for the rules, so the subclasses differ only in
 * their tables. Resistance rules are not constant: the constructors of that class enter them into
 * the shared game values, which must exist by then for the rule to be entered.
 */
#include "gd/ability/GdAbilityIPRVBase.h"

#include <iterator>

#include "gd/core/GdServices.h"
#include "gd/entity/GdDamageList.h"
#include "res/ResMain.h"

namespace {
// Wildcard for both the attack kind and the damage type of a rule.
constexpr uint32_t kAny = 0;

// The rules by resistance type of the game data: FIRE, ICE, MENTAL, BLACK,
// MELEE, PROJECTILE, BLOOD.
constexpr SGdDamageRule kResistanceKinds[] = {
    {kAny, kGdDamageFire, 0.0f},          {kAny, kGdDamageIce, 0.0f},   {kAny, kGdDamageMental, 0.0f},
    {kAny, kGdDamageBlack, 0.0f},         {kGdAttackKindMelee, kAny, 0.0f},
    {kGdAttackKindProjectile, kAny, 0.0f}, {kAny, kGdDamageBlood, 0.0f},
};
}  // namespace

void CGdAbilityIPRVBase::OnDamageReceived(CGdEntityPositioned* /*attacker*/, uint32_t attackKind,
                                          SGdDamageList& damage) {
  const GdDamageRuleTable* table = GetModifierTable();
  if (!table) return;
  const auto it = table->find(GetType());
  if (it == table->end()) return;
  const SGdDamageRule& rule = it->second;
  // Attack kind and damage type must both fit: type 86 cancels weapon damage from projectiles, but
  // not weapon damage in melee.
  if (rule.attackKind != kAny && rule.attackKind != attackKind) return;
  for (SGdDamage& d : damage.damage) {
    // With an amount of 40, factor 1.0 leaves 0, 0.75 leaves 10, and -2.0 gives 120.
    if (rule.damageType == kAny || rule.damageType == d.type) d.amount = (1.0f - rule.factor) * d.amount;
  }
}

const GdDamageRuleTable* CGdAbilityImmuneX::GetModifierTable() const {
  // Built on the first call and kept until the program ends, so the returned pointer stays valid.
  static const GdDamageRuleTable table = {
      {82, {kAny, kGdDamageBlack, 1.0f}},  {83, {kAny, kGdDamageFire, 1.0f}},
      {84, {kAny, kGdDamageIce, 1.0f}},    {85, {kAny, kGdDamageMental, 1.0f}},
      {86, {kGdAttackKindProjectile, kGdDamageWeapon, 1.0f}}, {499, {kAny, kGdDamageBlood, 1.0f}},
  };
  return &table;
}

const GdDamageRuleTable* CGdAbilityProtectionX::GetModifierTable() const {
  static const GdDamageRuleTable table = {
      {67, {kAny, kGdDamageFire, 0.75f}},  {68, {kAny, kGdDamageIce, 0.75f}},
      {69, {kAny, kGdDamageBlack, 0.75f}}, {70, {kAny, kGdDamageMental, 0.75f}},
      {71, {kGdAttackKindProjectile, kGdDamageWeapon, 0.725f}},
  };
  return &table;
}

const GdDamageRuleTable* CGdAbilityVulnerableX::GetModifierTable() const {
  static const GdDamageRuleTable table = {
      {77, {kAny, kGdDamageBlack, -2.0f}},  {78, {kAny, kGdDamageFire, -2.0f}},
      {79, {kAny, kGdDamageIce, -2.0f}},    {80, {kAny, kGdDamageMental, -2.0f}},
      {81, {kGdAttackKindProjectile, kGdDamageWeapon, -2.0f}}, {500, {kAny, kGdDamageBlood, -2.0f}},
  };
  return &table;
}

CGdAbilityResistantX::CGdAbilityResistantX(CGdEntity* owner, uint32_t type) : CGdAbilityIPRVBase(owner, type) {
  EnterRule();
}

CGdAbilityResistantX::CGdAbilityResistantX(CGdEntity* owner, uint32_t type, CBaseStreamInputSeekable& in,
                                           uint32_t mode, CGdListenerLoadSaveLoad* load)
    : CGdAbilityIPRVBase(owner, type, in, mode, load) {
  // Loading enters the rule as well, so a restored ability does not depend on a new one of its
  // type having been made.
  EnterRule();
}

void CGdAbilityResistantX::EnterRule() const {
  SGdGameValues* values = GetGdGameValues();
  // The first ability of a type enters the rule; later ones leave it as it is.
  if (!values || values->resistanceRules.count(GetType())) return;
  SResAbilityParameter p;
  if (!CResMain::Instance()->ResistanceParameterGet(GetType(), p)) return;
  // Kind indexes the array above, so a value beyond its seven rows enters no rule.
  if (p.Kind >= std::size(kResistanceKinds)) return;
  SGdDamageRule rule = kResistanceKinds[p.Kind];
  // The copied row carries a factor of 0 until this line. Kind 4 with a value of 0.25 gives a rule
  // that takes a quarter off all melee damage.
  rule.factor = p.GetFloatA();
  values->resistanceRules[GetType()] = rule;
}

const GdDamageRuleTable* CGdAbilityResistantX::GetModifierTable() const {
  const SGdGameValues* values = GetGdGameValues();
  return values ? &values->resistanceRules : nullptr;
}
