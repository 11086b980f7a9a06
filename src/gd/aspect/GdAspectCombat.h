#pragma once
// What figures, hate, the stun, the walks and the orders ask of an entity's
// combat (aspect type 5): its fighting state, the nested switch, whether it
// is on, and the target operations of attack orders. The combat
// aspect derives from this and is created for new figures through the
// plug-in record (createCombatAspect); until it exists figures go without.

#include <cstdint>

#include "gd/aspect/GdAspect.h"
#include "gd/entity/GdEntityRef.h"

class CGdTarget;

class CGdAspectCombat : public CGdAspect {
 public:
  // State bits: 1 idle, 2 alert, 4 engaged, 8 pursuing, 16 leaving combat.
  static constexpr uint32_t kStateEngaged = 4;
  static constexpr uint32_t kStatePursuing = 8;

  explicit CGdAspectCombat(CGdEntity* owner) : CGdAspect(owner, kGdAspectTypeCombat) {}
  CGdAspectCombat(CGdEntity* owner, CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load)
      : CGdAspect(owner, kGdAspectTypeCombat, in, mode, load) {}

  virtual void SetState(uint32_t state) = 0;
  virtual uint32_t GetStateFlags() const = 0;
  // Nested: every switch-off needs its switch-on; the second value is not used.
  virtual void SwitchOn(bool on, uint32_t unused) = 0;
  virtual bool IsOn() const = 0;
  // Leaves a fighting state and forgets the targets.
  virtual void Reset() = 0;
  virtual bool CanAttackTarget(const CGdTarget& target) = 0;
  virtual bool PrepareUserAttack(CGdEntity* target, uint32_t option) = 0;
  // Starts the ordered attack.
  virtual void SetUserTarget(const CGdTarget& target, uint32_t option) = 0;
  virtual float GetAttackRange() const = 0;
  virtual SGdEntityRef GetTargetRef() const = 0;
};
