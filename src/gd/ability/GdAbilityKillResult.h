#pragma once
// After each kill its living owner regains, or permanently gains, the
// shares of its mana and health maxima that its "AbilityKillResult" entry gives.

#include "gd/ability/GdAbilityBase.h"

class CGdAbilityKillResult : public CGdAbilityBase {
 public:
  using CGdAbilityBase::CGdAbilityBase;
  void OnKill(CGdEntityPositioned* victim) override;
  bool IsKillResult() const override { return true; }
};
