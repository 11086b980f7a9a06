/*
 * Flies a camera by keeping two poses, the current one and a goal. Pan and Rotate change only the
 * goal; Update moves the current eye and angles towards it, rebuilds the rotation and applies the
 * result to the view. Both poses have to be set together where no glide is wanted, as the first
 * constructor, SetOrientation and SetPosition do. Save and the stream constructor handle the
 * fields in the same order and must change together.
 */
#include "vis/camera/VisDebugCameraController.h"

#include <cstdio>
#include <stdexcept>

#include "base/BaseStream.h"
#include "vis/camera/VisCameraRecord.h"

namespace {
// Degrees per radian, for the debug text: -0.5235988 shows as -30.
constexpr double kDebugDeg = 57.29577951308232;
constexpr const char* kDebugRecord = "CVisDebugCameraController";
}  // namespace

CVisDebugCameraController::CVisDebugCameraController(CDspView* view, const char* name, const CGeoVector3& start,
                                                     const CTrnHeightField* heights)
    : CVisCameraController(kVisCameraDebug, view, name, start, heights) {
  m_pitch = -0.5235988f;
  BuildRotation();
  // Copied only after BuildRotation, so that the goal starts equal to the current pose and the
  // first Update has nothing to glide to.
  m_goalTransform = m_transform;
  m_goal.pitch = m_pitch;
  m_goal.yaw = m_yaw;
  ApplyCamera();
}

CVisDebugCameraController::CVisDebugCameraController(CDspView* view, CBaseStreamInput& in,
                                                     const CTrnHeightField* heights)
    : CVisCameraController(kVisCameraDebug, view, in, heights) {
  const uint8_t version = StreamRead<uint8_t>(in);
  // Checked before any goal field is read, as the layout below holds for version 0 only.
  if (version != 0) throw std::runtime_error(std::string(kDebugRecord) + ": unknown record version " + std::to_string(version));
  m_goal.pitch = VisCameraReadFinite(in, kDebugRecord);
  m_goal.yaw = VisCameraReadFinite(in, kDebugRecord);
  m_goal.roll = VisCameraReadFinite(in, kDebugRecord);
  m_goal.word = StreamRead<uint32_t>(in);
  for (int row = 0; row < 3; ++row) m_goalTransform.rotation.SetRow(row, VisCameraReadFiniteVector(in, kDebugRecord));
  m_goalTransform.translation = VisCameraReadFiniteVector(in, kDebugRecord);
  ApplyCamera();
}

void CVisDebugCameraController::Save(CBaseStreamOutput& out) const {
  CVisCameraController::Save(out);
  StreamWrite<uint8_t>(out, 0);
  StreamWrite<float>(out, m_goal.pitch);
  StreamWrite<float>(out, m_goal.yaw);
  StreamWrite<float>(out, m_goal.roll);
  StreamWrite<uint32_t>(out, m_goal.word);
  for (int row = 0; row < 3; ++row) VisCameraWriteVector(out, m_goalTransform.rotation.Row(row));
  VisCameraWriteVector(out, m_goalTransform.translation);
}

void CVisDebugCameraController::Pan(float right, float up, float forward) {
  // The axes come from the current rotation, not the goal's, so input follows what is on screen
  // even while the camera is still turning. Up is the world's y axis whatever the pitch.
  m_goalTransform.translation += VisCameraHorizontal(m_transform.rotation.Row(0)) * right;
  m_goalTransform.translation += CGeoVector3(0.0f, 1.0f, 0.0f) * up;
  m_goalTransform.translation += VisCameraHorizontal(m_transform.rotation.Row(2)) * forward;
}

void CVisDebugCameraController::Rotate(const CGeoVector3& delta) {
  m_goal.pitch -= delta.x;
  m_goal.yaw -= delta.y;
  m_goal.roll -= delta.z;
}

void CVisDebugCameraController::SetAngles(float* pitch, float* yaw, float* roll) {
  // The pointers must not be null. The goal angles keep their values, so the next Update starts
  // from these angles and heads for the old goal.
  m_pitch = *pitch;
  m_yaw = *yaw;
  m_roll = *roll;
}

void CVisDebugCameraController::SetOrientation(const SVisCameraOrientation& orientation) {
  CVisCameraController::SetOrientation(orientation);
  m_goal = orientation;
}

void CVisDebugCameraController::SetPosition(const CGeoVector3& point) {
  m_transform.translation = point;
  // Without this line Update would pull the eye back to the former goal.
  m_goalTransform.translation = point;
}

void CVisDebugCameraController::Update() {
  const float dt = FrameDelta();
  m_transform.translation = ApproachPoint(dt, 0.05f, m_transform.translation, m_goalTransform.translation);
  m_pitch = ApproachValue(dt, 0.05f, m_pitch, m_goal.pitch);
  m_yaw = ApproachValue(dt, 0.05f, m_yaw, m_goal.yaw);
  m_roll = ApproachValue(dt, 0.05f, m_roll, m_goal.roll);
  // Has to follow the three angles and precede ApplyCamera, or the view would get the rotation of
  // the frame before.
  BuildRotation();
  ApplyCamera();
}

std::string CVisDebugCameraController::GetDebugText() const {
  char text[384];
  const CGeoVector3& e = m_transform.translation;
  // The look-at point shown is the eye plus the rotation's third row, the axis Pan uses for
  // forward.
  const CGeoVector3 at = e + m_transform.rotation.Row(2);
  std::snprintf(text, sizeof text, "DEBUG CAMERA DEBUG\npos:(%f/%f/%f)\neuler angles:(%f/%f/%f\nlookAt:(%f/%f/%f)", e.x,
                e.y, e.z, m_pitch * kDebugDeg, m_yaw * kDebugDeg, m_roll * kDebugDeg, at.x, at.y, at.z);
  return text;
}
