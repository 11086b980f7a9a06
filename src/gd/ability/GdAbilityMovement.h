#pragma once
// The abilities that act on their owner only when they are given: walk
// speed, fight speed and the catapult's terrain alignment. Restored ones
// change nothing: the owner's own record holds what they set. The markers
// that other rules only ask for (undead, riding, not attackable ...) have no
// behaviour at all.

#include "gd/ability/GdAbilityBase.h"

// Types 42, 44, 45, 46: the owner figure's run and walk speed become those of
// the walk type of the same number. Not restored when it goes.
class CGdAbilityWalkSpeed : public CGdAbilityBase {
 public:
  CGdAbilityWalkSpeed(CGdEntity* owner, uint32_t type);
  using CGdAbilityBase::CGdAbilityBase;
};

// Types 61 to 64: sets the owner figure's fight-speed flag, which the last of
// them to go clears.
class CGdAbilityFightSpeed : public CGdAbilityBase {
 public:
  CGdAbilityFightSpeed(CGdEntity* owner, uint32_t type);
  using CGdAbilityBase::CGdAbilityBase;
  ~CGdAbilityFightSpeed() override;
};

// Type 93: its owner stands on the terrain normal from now on.
class CGdAbilityCatapult : public CGdAbilityBase {
 public:
  CGdAbilityCatapult(CGdEntity* owner, uint32_t type);
  using CGdAbilityBase::CGdAbilityBase;
};

class CGdAbilitySimpleReusable : public CGdAbilityBase {
 public:
  using CGdAbilityBase::CGdAbilityBase;
};
