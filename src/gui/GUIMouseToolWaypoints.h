#pragma once
// The crusade, scout and patrol tools: right clicks on the ground collect
// way points for the selected own figures, a left click adds the last one
// and sends the route as one group goto order, then the selection tool is
// current again. The three differ only in the mode they send, the one-way
// flag and the cursor.

#include <cstdint>
#include <vector>

#include "gd/core/GdPoint2.h"
#include "gui/GUIMouseToolScroll.h"

class CGUIMouseToolWaypoints : public CGUIMouseToolScroll {
 public:
  static constexpr size_t kMaxPoints = 10;
  static constexpr float kSpotRadius = 15.0f;
  static constexpr const char* kGotoSound = "base/sound/07_ui/ui_goto.wav";

  explicit CGUIMouseToolWaypoints(CGUIGameControls* controls) : CGUIMouseToolScroll(controls) {}

  virtual uint8_t GetWaypointMode() const = 0;
  virtual uint32_t IsOneWay() const = 0;
  // The cursor of the tool's mode ("Waypoint_Cursor" for another mode).
  const char* GetWaypointCursor() const;
  const std::vector<SGdPoint2>& GetWaypoints() const { return m_points; }

  void Update() override;
  int32_t OnKeyUp(const CUIKeyboardEvent* e) override;
  int32_t OnClick(const CUIMouseEvent* e) override;
  void OnBroadcast(void* data) override;
  void Activate() override;

 private:
  // A free spot for the selection's first figure within 15 m of the ground
  // under the point joins the list.
  void AddPoint(float x, float y);
  void Send();

  std::vector<SGdPoint2> m_points;
};

// The configuration listener's registration of a concrete tool.
class CGUIMouseToolWaypointsRegistered : public CGUIMouseToolWaypoints {
 public:
  CGUIMouseToolWaypointsRegistered(CGUIGameControls* controls, const char* tag);
  ~CGUIMouseToolWaypointsRegistered() override;
};

class CGUIMouseToolCrusade : public CGUIMouseToolWaypointsRegistered {
 public:
  explicit CGUIMouseToolCrusade(CGUIGameControls* controls)
      : CGUIMouseToolWaypointsRegistered(controls, "CGUIMouseToolCrusade::CGUIMouseToolCrusade (config)") {}
  uint8_t GetWaypointMode() const override { return 3; }
  uint32_t IsOneWay() const override { return 1; }
};

class CGUIMouseToolScout : public CGUIMouseToolWaypointsRegistered {
 public:
  explicit CGUIMouseToolScout(CGUIGameControls* controls)
      : CGUIMouseToolWaypointsRegistered(controls, "CGUIMouseToolScout::CGUIMouseToolScout (config)") {}
  uint8_t GetWaypointMode() const override { return 4; }
  uint32_t IsOneWay() const override { return 1; }
};

class CGUIMouseToolPatrol : public CGUIMouseToolWaypointsRegistered {
 public:
  explicit CGUIMouseToolPatrol(CGUIGameControls* controls)
      : CGUIMouseToolWaypointsRegistered(controls, "CGUIMouseToolPatrol::CGUIMouseToolPatrol (config)") {}
  uint8_t GetWaypointMode() const override { return 5; }
  uint32_t IsOneWay() const override { return 0; }
};
