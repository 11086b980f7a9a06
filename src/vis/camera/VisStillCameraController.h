#pragma once
// A camera with a fixed eye that looks at a fixed point (a script places it).

#include "vis/camera/VisCameraController.h"

class CVisStillCameraController : public CVisLookAtCameraController {
 public:
  // The eye at the origin, looking at (0, 0, 1).
  CVisStillCameraController(CDspView* view, const char* name, const CTrnHeightField* heights = nullptr);
  CVisStillCameraController(CDspView* view, CBaseStreamInput& in, const CTrnHeightField* heights = nullptr);

  void Save(CBaseStreamOutput& out) const override;
  void Update() override;
  // The point looked at.
  void MoveTo(const CGeoVector3& point) override;
};
