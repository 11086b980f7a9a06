#pragma once
// Raises the damage its owner deals by the share of its "AbilityEffectbonus"
// entry, for the damage kind the entry names; the armour-piercing, healing
// and recast bonuses only feed the three queries. The skill-bound form counts
// only while the owner's campaign figure has an item equipped that lists the
// ability's bound skill.

#include "gd/ability/GdAbilityBase.h"

class CGdAbilityEffectBonus : public CGdAbilityBase {
 public:
  using CGdAbilityBase::CGdAbilityBase;
  void OnDamageDealt(CGdEntityPositioned* victim, uint32_t attackKind, SGdDamageList& damage) override;
  bool IsEffectBonus() const override { return true; }
  // The entry's value when its bonus type is ARMORPIERCE, HEALTH or RECAST;
  // 0 otherwise and without an entry.
  virtual float GetArmorPierceBonus() const;
  virtual float GetHealthBonus() const;
  virtual float GetRecastBonus() const;
};

class CGdAbilityEffectBonusSkillBound : public CGdAbilityEffectBonus {
 public:
  using CGdAbilityEffectBonus::CGdAbilityEffectBonus;
  void OnDamageDealt(CGdEntityPositioned* victim, uint32_t attackKind, SGdDamageList& damage) override;
  float GetHealthBonus() const override;
};

// Whether the ability's bound skill is among the equipment of its owner's
// campaign figure: the avatar's, or the hero's of the owner's hero aspect.
bool GdAbilityIsSkillBoundActive(const CGdAbilityBase& ability);
