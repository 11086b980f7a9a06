#pragma once
// Weapon and holy damage that is not a spell hits a ghost at a quarter.

#include "gd/ability/GdAbilityBase.h"

class CGdAbilityGhost : public CGdAbilityBase {
 public:
  using CGdAbilityBase::CGdAbilityBase;
  void OnDamageReceived(CGdEntityPositioned* attacker, uint32_t attackKind, SGdDamageList& damage) override;
};
