#pragma once
// A camera on a sphere around a target point (yaw, pitch, distance), used to
// frame previews; and the helper that brings derived angles into [0, 2 pi).

#include "base/GeoTransform.h"
#include "base/GeoVector3.h"

class CDrwOrbitCamera {
 public:
  static constexpr float kMinDistance = 0.001f;
  static constexpr float kPitchLimit = 1.4922565f;  // 85.5 degrees

  CDrwOrbitCamera(const CGeoVector3& eye, const CGeoVector3& target);

  // Yaw 0 puts the eye on the +x side of the target, growing yaw towards +z;
  // the angles come from the unclamped difference, the distance is clamped.
  void SetFromEyeAndTarget(const CGeoVector3& eye, const CGeoVector3& target);
  // The remainder of truncated division by 2 pi: a negative sum stays negative.
  void AddYaw(float delta);
  // Clamped to +- the pitch limit.
  void AddPitch(float delta);
  // The look-at transform from the eye on the sphere towards the target.
  CGeoTransform& GetTransform(CGeoTransform& out) const;

  CGeoVector3 target;
  float yaw = 0.0f;
  float pitch = 0.0f;
  float distance = 1.0f;
  float minDistance = kMinDistance;
  float pitchLimit = kPitchLimit;
};

// Adds 2 pi once to each angle below 0; no upper wrap.
void MakeAnglesPositive(float& a0, float& a1, float& a2);
