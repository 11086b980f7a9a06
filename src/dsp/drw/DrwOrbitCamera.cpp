/*
 * Turns an eye and target pair into yaw, pitch and distance, lets the angles be changed, and
 * rebuilds a look-at transform from them.
 */
#include "dsp/drw/DrwOrbitCamera.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kOrbitTwoPi = 6.2831854820251465f;

}  // namespace

CDrwOrbitCamera::CDrwOrbitCamera(const CGeoVector3& eye, const CGeoVector3& targetPoint) {
  SetFromEyeAndTarget(eye, targetPoint);
}

void CDrwOrbitCamera::SetFromEyeAndTarget(const CGeoVector3& eye, const CGeoVector3& targetPoint) {
  target = targetPoint;
  const CGeoVector3 d = eye - target;
  distance = std::sqrt(d.y * d.y + d.z * d.z + d.x * d.x);
  yaw = std::atan2(d.z, d.x);
  // Eye on the target: no elevation can be derived, so the eye stays level.
  pitch = distance > 0.0f ? std::asin(std::clamp(d.y / distance, -1.0f, 1.0f)) : 0.0f;
  if (distance < minDistance) distance = minDistance;
}

void CDrwOrbitCamera::AddYaw(float delta) {
  const float s = yaw + delta;
  // A sum of 7 becomes about 0.717, and -7 becomes about -0.717.
  yaw = s - kOrbitTwoPi * std::trunc(s / kOrbitTwoPi);
}

void CDrwOrbitCamera::AddPitch(float delta) {
  pitch += delta;
  // The limit stops short of a vertical view, where the direction would line up with the up vector
  // used in GetTransform.
  pitch = std::min(pitch, pitchLimit);
  pitch = std::max(pitch, -pitchLimit);
}

CGeoTransform& CDrwOrbitCamera::GetTransform(CGeoTransform& out) const {
  const float cp = std::cos(pitch);
  const CGeoVector3 direction(cp * std::cos(yaw), std::sin(pitch), cp * std::sin(yaw));
  out.LookAt(target + direction * distance, target, CGeoVector3(0, 1, 0));
  return out;
}

void MakeAnglesPositive(float& a0, float& a1, float& a2) {
  for (float* a : {&a0, &a1, &a2}) {
    // For example, -0.5 becomes about 5.783.
    if (*a < 0.0f) *a += kOrbitTwoPi;
  }
}
