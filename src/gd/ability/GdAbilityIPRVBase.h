#pragma once
// The abilities that scale one kind of incoming damage by a rule of their
// type: immunity cancels it, protection lowers it to a quarter, vulnerability
// triples it, and resistance lowers it by a share the game data give. Each
// class keeps one table of rules by ability type; the first three are
// constant, the resistance rules belong to the running game.

#include <cstdint>
#include <map>

#include "gd/ability/GdAbilityBase.h"
#include "gd/core/GdGameValues.h"

using GdDamageRuleTable = std::map<uint32_t, SGdDamageRule>;

class CGdAbilityIPRVBase : public CGdAbilityBase {
 public:
  using CGdAbilityBase::CGdAbilityBase;
  // Every entry of the rule's damage type (0: all) becomes (1 - factor) x
  // amount when the rule's attack kind (0: any) is the hit's.
  void OnDamageReceived(CGdEntityPositioned* attacker, uint32_t attackKind, SGdDamageList& damage) override;
  // The class's rules; null when there are none.
  virtual const GdDamageRuleTable* GetModifierTable() const = 0;
};

class CGdAbilityImmuneX : public CGdAbilityIPRVBase {
 public:
  using CGdAbilityIPRVBase::CGdAbilityIPRVBase;
  const GdDamageRuleTable* GetModifierTable() const override;
};

class CGdAbilityProtectionX : public CGdAbilityIPRVBase {
 public:
  using CGdAbilityIPRVBase::CGdAbilityIPRVBase;
  const GdDamageRuleTable* GetModifierTable() const override;
};

class CGdAbilityVulnerableX : public CGdAbilityIPRVBase {
 public:
  using CGdAbilityIPRVBase::CGdAbilityIPRVBase;
  const GdDamageRuleTable* GetModifierTable() const override;
};

// Both constructors enter the rule of their type into the running game's
// table, once per type, from its "AbilityResistance" entry; a type without
// one has no rule and changes nothing.
class CGdAbilityResistantX : public CGdAbilityIPRVBase {
 public:
  CGdAbilityResistantX(CGdEntity* owner, uint32_t type);
  CGdAbilityResistantX(CGdEntity* owner, uint32_t type, CBaseStreamInputSeekable& in, uint32_t mode,
                       CGdListenerLoadSaveLoad* load);
  const GdDamageRuleTable* GetModifierTable() const override;

 private:
  void EnterRule() const;
};
