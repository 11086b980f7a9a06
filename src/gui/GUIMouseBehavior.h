#pragma once
// The orders of a right click: every frame the selection tool asks its ten
// behaviours in a fixed order whether they can act on what lies under the
// cursor for the active selection; the first that can is remembered and a
// right click lets it act. Each sends one command through the command sender.
// The questions only read: they run every frame, and a state change or a
// random draw there would make peers and replays diverge.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/GeoVector3.h"

class CGdEntity;
class CGUIGameControls;
class CGUIMouseToolSelection;
class CGUISelection;
class CUIMouseEvent;

class CGUIMouseBehavior {
 public:
  explicit CGUIMouseBehavior(CGUIGameControls* controls) : m_controls(controls) {}
  virtual ~CGUIMouseBehavior() = default;
  // The selection is slot 0; a not-possible cursor may be left in `cursor`
  // even when the answer is no.
  virtual bool CanAct(CGUISelection& selection, std::string& cursor) = 0;
  virtual void Act(const CUIMouseEvent* e, CGUISelection& selection, int32_t repeat) = 0;

 protected:
  // The entity of the first filtered pick under the cursor, or null.
  CGdEntity* Target() const;
  uint32_t LocalPlayerId() const;
  bool HasLocalPlayer() const;

  CGUIGameControls* m_controls;
};

class CGUIMouseBehaviorGoto : public CGUIMouseBehavior {
 public:
  using CGUIMouseBehavior::CGUIMouseBehavior;
  bool CanAct(CGUISelection& selection, std::string& cursor) override;
  void Act(const CUIMouseEvent* e, CGUISelection& selection, int32_t repeat) override;
  bool CanActOnMiniMap(CGUISelection& selection) const;
  void ActOnMiniMap(const CGeoVector3& point, CGUISelection& selection);
  void SendGoto(CGUISelection& selection, const CGeoVector3& point);
};

#define MB2_GUI_BEHAVIOR(Name)                                                  \
  class Name : public CGUIMouseBehavior {                                      \
   public:                                                                      \
    using CGUIMouseBehavior::CGUIMouseBehavior;                                 \
    bool CanAct(CGUISelection& selection, std::string& cursor) override;        \
    void Act(const CUIMouseEvent* e, CGUISelection& selection, int32_t repeat) override; \
  };
MB2_GUI_BEHAVIOR(CGUIMouseBehaviorDialog)
MB2_GUI_BEHAVIOR(CGUIMouseBehaviorWorkAtBuilding)
MB2_GUI_BEHAVIOR(CGUIMouseBehaviorAttack)
MB2_GUI_BEHAVIOR(CGUIMouseBehaviorMine)
MB2_GUI_BEHAVIOR(CGUIMouseBehaviorLoot)
MB2_GUI_BEHAVIOR(CGUIMouseBehaviorRallyPoint)
MB2_GUI_BEHAVIOR(CGUIMouseBehaviorLever)
MB2_GUI_BEHAVIOR(CGUIMouseBehaviorPortal)
MB2_GUI_BEHAVIOR(CGUIMouseBehaviorMerchant)
#undef MB2_GUI_BEHAVIOR

// The ten behaviours in the order they are asked.
std::vector<std::unique_ptr<CGUIMouseBehavior>> GUIMakeMouseBehaviors(CGUIGameControls* controls);
