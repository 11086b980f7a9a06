#pragma once
// The visual objects of a scene that stop the third-person camera (their
// node kind says so).

#include "vis/camera/VisThirdPersonCameraController.h"

class CVisScene;

class CVisSceneCameraBlockers final : public IVisCameraBlockers {
 public:
  explicit CVisSceneCameraBlockers(CVisScene* scene) : m_scene(scene) {}
  bool FirstHit(const CGeoRay& ray, float& distance) const override;

 private:
  CVisScene* m_scene;
};
