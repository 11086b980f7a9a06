#pragma once
// What the combat aspect asks of the attack chains a figure runs (melee,
// ranged, rod and cast-spell chains), to tell whether the running chain
// already serves its decision: the target, the attack and the spell.

#include <cstdint>

#include "gd/job/GdJobChain.h"

class CGdEntity;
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

// The frame the attack chains share: interruptible and cancelable as their
// running job, an end request passed on to it, the combat aspect told when
// an attack ends, and on finishing the target let go and the combat switched
// back on when the chain switched it off.
class CGdJobChainCombatBase : public CGdJobChain, public IGdJobChainCombat {
 public:
  using CGdJobChain::CGdJobChain;

  bool IsInterruptible() const override;
  bool IsCancelable() const override;
  int RequestEnd() override;
  // A resumed attack is over: the combat aspect hears of it (not while a
  // game loads) and the chain finishes.
  void Resume() override;
  void Finish(uint32_t result) override;

 protected:
  // Stops listening to the target and gives back what the chain holds of it.
  virtual void ReleaseTarget() = 0;
  void TellCombat(uint32_t reason);
  // The registered entity of a target; null for the world and points.
  static CGdEntity* EntityOf(const CGdTarget& target);

  uint32_t m_combatSwitchedOff = 0;
};
