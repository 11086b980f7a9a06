#pragma once
// Heals its owner by the share of its "AbilityLifestealer" entry of the
// damage it deals to figures in melee, with projectiles and thrown rocks:
// each such hit puts a life-stealer effect (spell 112) on the victim, which
// drains the damage the victim then takes back to this ability.

#include "gd/ability/GdAbilityBase.h"

class CGdAbilityLifeStealer : public CGdAbilityBase {
 public:
  static constexpr uint32_t kEffectSpell = 112;

  using CGdAbilityBase::CGdAbilityBase;
  void OnDamageDealt(CGdEntityPositioned* victim, uint32_t attackKind, SGdDamageList& damage) override;
  // The owner's health gains the entry's share of the amount (none without
  // an entry), within 0 .. its maximum.
  void Drain(float amount);
};
