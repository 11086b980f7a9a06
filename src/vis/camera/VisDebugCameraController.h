#pragma once
// A camera that flies freely with smoothed movement: input moves its goal
// eye and goal angles, the camera glides after them. Two exist: the debug
// camera and the out-of-character camera.

#include <cstdint>
#include <string>

#include "vis/camera/VisCameraController.h"

class CVisDebugCameraController : public CVisCameraController {
 public:
  CVisDebugCameraController(CDspView* view, const char* name, const CGeoVector3& start,
                            const CTrnHeightField* heights = nullptr);
  // The base record, then version 0, the goal angles and word and the goal
  // transform.
  CVisDebugCameraController(CDspView* view, CBaseStreamInput& in, const CTrnHeightField* heights = nullptr);

  void Save(CBaseStreamOutput& out) const override;
  void Pan(float right, float up, float forward) override;
  void Update() override;
  // The goal angles fall by the delta.
  void Rotate(const CGeoVector3& delta) override;
  void SetAngles(float* pitch, float* yaw, float* roll) override;
  void SetOrientation(const SVisCameraOrientation& orientation) override;
  void SetPosition(const CGeoVector3& point) override;

  const SVisCameraOrientation& GetGoalAngles() const { return m_goal; }
  const CGeoTransform& GetGoalTransform() const { return m_goalTransform; }
  std::string GetDebugText() const;

 private:
  SVisCameraOrientation m_goal;
  CGeoTransform m_goalTransform;
  uint32_t m_debugPage = 0;
};
