#pragma once
// A free look-at camera with a continuously adjustable distance (the
// developers' camera that N cycles to).

#include <cstdint>
#include <string>

#include "vis/camera/VisCameraController.h"

class CVisFreeCameraController : public CVisLookAtCameraController {
 public:
  CVisFreeCameraController(CDspView* view, const char* name, const CGeoVector3& start,
                           const CTrnHeightField* heights = nullptr);
  CVisFreeCameraController(CDspView* view, CBaseStreamInput& in, const CTrnHeightField* heights = nullptr);

  void Save(CBaseStreamOutput& out) const override;
  void Update() override;
  // The goal never goes below 0.
  void SetDistance(float distance) override;
  float GetDistanceGoal() const { return m_distanceGoal; }
  std::string GetDebugText() const;

 private:
  uint32_t m_free = 1;
  float m_distanceGoal = 30.0f;
  uint32_t m_debugPage = 0;
};
