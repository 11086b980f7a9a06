#pragma once
// Scales the hate its owner gains by the multiplier of its "AbilityHateModifier" entry.

#include "gd/ability/GdAbilityBase.h"

class CGdAbilityHateModifier : public CGdAbilityBase {
 public:
  using CGdAbilityBase::CGdAbilityBase;
  bool IsHateModifier() const override { return true; }
  // Unchanged without an entry.
  void ModifyHate(float& amount) const;
};
