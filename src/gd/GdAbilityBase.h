#pragma once
// Base of the abilities of figures and buildings, identified by their
// game-data ability type. Only what the simulation core needs of them so far;
// the ability classes derive from it and enter themselves into their owner.

#include <cstdint>

#include "gd/GdTriggerBase.h"

class CGdEntity;

class CGdAbilityBase : public CGdTriggerBase {
 public:
  CGdAbilityBase(CGdEntity* owner, uint32_t type)
      : CGdTriggerBase(kGdTriggerKindAbility), m_owner(owner), m_type(type) {}
  ~CGdAbilityBase() override = default;

  CGdEntity* GetOwner() const { return m_owner; }
  uint32_t GetAbilityType() const { return m_type; }

 private:
  CGdEntity* m_owner;
  uint32_t m_type;
};
