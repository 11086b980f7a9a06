/*
 * Runs a look-at camera whose distance and focus glide after their goals. SetDistance changes only
 * the distance goal; Update brings the current distance nearer to it and the focus nearer to the
 * target, then recomputes the transform from them and applies it. The record follows that of the
 * base class and is read in the order Save writes it.
 */
#include "vis/camera/VisFreeCameraController.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "base/BaseStream.h"
#include "geo/TrnHeightField.h"
#include "vis/camera/VisCameraRecord.h"

namespace {
constexpr double kFreeDeg = 57.29577951308232;
}

CVisFreeCameraController::CVisFreeCameraController(CDspView* view, const char* name, const CGeoVector3& start,
                                                   const CTrnHeightField* heights)
    : CVisLookAtCameraController(kVisCameraFree, view, name, start, heights) {
  // The same value as the initial m_distanceGoal, so a new camera does not zoom on its first
  // Update.
  m_distance = 30.0f;
  m_pitch = -0.5235988f;
  BuildRotation();
  ApplyCamera();
  FocusFromView();
}

CVisFreeCameraController::CVisFreeCameraController(CDspView* view, CBaseStreamInput& in,
                                                   const CTrnHeightField* heights)
    : CVisLookAtCameraController(kVisCameraFree, view, in, heights) {
  const uint8_t version = StreamRead<uint8_t>(in);
  if (version != 0)
    throw std::runtime_error("CVisFreeCameraController: unknown record version " + std::to_string(version));
  m_free = StreamRead<uint32_t>(in);
  // Held to the same lower limit as in SetDistance: a stored -5 becomes 0.
  m_distanceGoal = std::max(VisCameraReadFinite(in, "CVisFreeCameraController"), 0.0f);
  (void)StreamRead<uint32_t>(in);  // the debug page of the saving game
  ApplyCamera();
}

void CVisFreeCameraController::Save(CBaseStreamOutput& out) const {
  CVisLookAtCameraController::Save(out);
  StreamWrite<uint8_t>(out, 0);
  StreamWrite<uint32_t>(out, m_free);
  StreamWrite<float>(out, m_distanceGoal);
  StreamWrite<uint32_t>(out, m_debugPage);
}

void CVisFreeCameraController::SetDistance(float distance) { m_distanceGoal = std::max(distance, 0.0f); }

void CVisFreeCameraController::Update() {
  const float dt = FrameDelta();
  // Distance and focus must both be moved before UpdateTransform, or the eye would lag a frame
  // behind them.
  m_distance = ApproachValue(dt, 0.3f, m_distance, m_distanceGoal);
  m_focus = ApproachPoint(dt, 0.05f, m_focus, m_target);
  UpdateTransform();
  ApplyCamera();
}

std::string CVisFreeCameraController::GetDebugText() const {
  char text[384];
  const CGeoVector3& e = m_transform.translation;
  std::snprintf(text, sizeof text, "FREE CAMERA DEBUG\npos:(%f/%f/%f)\nlookAt:(%f/%f/%f)\neuler angles:(%f/%f/%f)", e.x,
                e.y, e.z, m_focus.x, m_focus.y, m_focus.z, m_pitch * kFreeDeg, m_yaw * kFreeDeg, m_roll * kFreeDeg);
  return text;
}
