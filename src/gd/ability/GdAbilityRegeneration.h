#pragma once
// Raises the health and mana regeneration of its owner by the shares of its
// "AbilityRegeneration" entry (1.0 each without one). The skill-bound form
// adds nothing while the owner's campaign figure lacks the bound skill.

#include "gd/ability/GdAbilityBase.h"

class CGdAbilityRegeneration : public CGdAbilityBase {
 public:
  using CGdAbilityBase::CGdAbilityBase;
  bool IsRegeneration() const override { return true; }
  virtual float GetHealthRegeneration() const;
  virtual float GetManaRegeneration() const;
};

class CGdAbilityRegenerationSkillBound : public CGdAbilityRegeneration {
 public:
  using CGdAbilityRegeneration::CGdAbilityRegeneration;
  float GetHealthRegeneration() const override;
  float GetManaRegeneration() const override;
};
