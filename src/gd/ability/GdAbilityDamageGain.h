#pragma once
// Raises all damage its owner deals to one class of victim (buildings, a
// race, undead, flyers ...) by the multiplier of its "AbilityDamagegain" entry.

#include "gd/ability/GdAbilityBase.h"

class CGdAbilityDamageGain : public CGdAbilityBase {
 public:
  using CGdAbilityBase::CGdAbilityBase;
  void OnDamageDealt(CGdEntityPositioned* victim, uint32_t attackKind, SGdDamageList& damage) override;
  // Whether the victim is of the class the game data's gain type names.
  static bool Matches(uint8_t gainType, const CGdEntityPositioned& victim);
};
