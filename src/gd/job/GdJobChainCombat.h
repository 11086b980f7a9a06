#pragma once
// What the combat aspect asks of the attack chains a figure runs (melee,
// ranged, rod and cast-spell chains), to tell whether the running chain
// already serves its decision: the target, the attack and the spell.

#include <cstdint>

class CGdTarget;
class CGtAttack;

class IGdJobChainCombat {
 public:
  virtual ~IGdJobChainCombat() = default;
  virtual const CGdTarget& GetCombatTarget() const = 0;
  // The chain's attack (empty for a cast) and spell (0 for an attack).
  virtual const CGtAttack& GetCombatAttack() const = 0;
  virtual uint32_t GetCombatSpell() const = 0;
};
