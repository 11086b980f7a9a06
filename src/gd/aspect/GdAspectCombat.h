#pragma once
// What figures, hate and the stun ask of an entity's combat (aspect type 5):
// its fighting state, the nested switch, and whether it is on. The combat
// aspect derives from this and is created for new figures through the
// plug-in record (createCombatAspect); until it exists figures go without.

#include <cstdint>

#include "gd/aspect/GdAspect.h"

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
};
