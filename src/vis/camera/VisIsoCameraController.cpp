/*
 * Drives a camera whose zoom is an index into a table of distance and pitch pairs. Callers choose
 * a step, a pan target or a yaw, and Update glides distance, pitch and focus towards those goals,
 * turns a released yaw back to zero, builds the transform, adds a running shake and applies the
 * result. The table is copied into each instance so that its steps can be tuned, and m_currentStep
 * has to stay between 0 and m_stepCount - 1, because it indexes the table unchecked.
 */
#include "vis/camera/VisIsoCameraController.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "base/BaseStream.h"
#include "base/Config.h"
#include "base/DbgLogger.h"
#include "vis/camera/VisCameraShake.h"

namespace {

constexpr float kDistances[CVisIsoCameraController::kStepTableSize] = {18, 23, 28, 32, 36, 44, 52, 62, 62};
// Radians, negative looking down: from about 23 degrees at the nearest step to 46 at the farthest.
// Steps 7 and 8 share both distance and pitch, so moving between them changes nothing on screen.
constexpr float kPitches[CVisIsoCameraController::kStepTableSize] = {
    -0.40142572f, -0.48869219f, -0.48869219f, -0.59341192f, -0.59341192f,
    -0.73303831f, -0.73303831f, -0.80285144f, -0.80285144f};
constexpr float kPi = 3.14159265358979323846f;
constexpr float kYawHome = 1e-6f;

// "distnum" indexes the nine-step table: outside 1-9 it would read past it.
uint8_t ReadStepCount() {
  // A configured 0 becomes 1 and 12 becomes 9, so m_stepCount - 1 is a valid index everywhere
  // below.
  const uint32_t count = CConfig::Instance()->GetUInt("iso_camera", "distnum", 9);
  return static_cast<uint8_t>(std::clamp<uint32_t>(count, 1, CVisIsoCameraController::kStepTableSize));
}

float ReadFiniteIso(CBaseStreamInput& in) {
  const float v = StreamRead<float>(in);
  if (!std::isfinite(v)) throw std::runtime_error("CVisIsoCameraController: non-finite value in the camera record");
  return v;
}

}  // namespace

// The step count and the table must be set before SetSampleOffsetRange, which reads the first and
// last distance in use. The camera starts on the farthest step with distance and pitch already
// there, so the first Update has no zoom to glide.
CVisIsoCameraController::CVisIsoCameraController(CDspView* view, const char* name, const CGeoVector3& start,
                                                 const CTrnHeightField* heights)
    : CVisLookAtCameraController(kVisCameraIso, view, name, start, heights) {
  m_stepCount = ReadStepCount();
  m_currentStep = static_cast<int8_t>(m_stepCount - 1);
  InitTable();
  SetSampleOffsetRange(0.0f, 15.0f);
  m_fov = 0.8f;
  m_distance = m_distances[m_currentStep];
  m_pitch = m_pitches[m_currentStep];
  BuildRotation();
  ApplyCamera();
}

CVisIsoCameraController::CVisIsoCameraController(CDspView* view, CBaseStreamInput& in, const CTrnHeightField* heights)
    : CVisLookAtCameraController(kVisCameraIso, view, in, heights) {
  m_stepCount = ReadStepCount();
  InitTable();
  SetSampleOffsetRange(0.0f, 15.0f);
  const uint8_t version = StreamRead<uint8_t>(in);
  if (version != 0)
    throw std::runtime_error("CVisIsoCameraController: unknown record version " + std::to_string(version));
  // Read in exactly the order WriteIsoFields writes. m_takeOverTime is not in the record, so a
  // restored takeover counts its time from zero again.
  m_yawHold = StreamRead<uint32_t>(in);
  m_panScaleNear = ReadFiniteIso(in);
  m_panScaleFar = ReadFiniteIso(in);
  // A saved step beyond the steps in use (another "distnum") is clamped.
  m_currentStep = static_cast<int8_t>(std::clamp<int32_t>(StreamRead<int8_t>(in), 0, m_stepCount - 1));
  m_takeOver = StreamRead<uint32_t>(in);
  BuildRotation();
  ApplyCamera();
}

CVisIsoCameraController::~CVisIsoCameraController() = default;

void CVisIsoCameraController::InitTable() {
  std::copy(std::begin(kDistances), std::end(kDistances), m_distances);
  std::copy(std::begin(kPitches), std::end(kPitches), m_pitches);
}

void CVisIsoCameraController::WriteIsoFields(CBaseStreamOutput& out) const {
  StreamWrite<uint32_t>(out, m_yawHold);
  StreamWrite<float>(out, m_panScaleNear);
  StreamWrite<float>(out, m_panScaleFar);
  StreamWrite<int8_t>(out, m_currentStep);
  StreamWrite<uint32_t>(out, m_takeOver);
}

// Has no version byte between the two parts, unlike Save, whose layout is the one the stream
// constructor expects.
void CVisIsoCameraController::WriteState(CBaseStreamOutput& out) const {
  CVisLookAtCameraController::WriteState(out);
  WriteIsoFields(out);
}

void CVisIsoCameraController::Save(CBaseStreamOutput& out) const {
  CVisLookAtCameraController::Save(out);
  StreamWrite<uint8_t>(out, 0);
  WriteIsoFields(out);
}

// The tilt belongs to the zoom step, so delta.x is dropped and SetAngles ignores the pitch it is
// handed.
void CVisIsoCameraController::Rotate(const CGeoVector3& delta) {
  float pitch = m_pitch;
  float yaw = m_yaw + delta.y;
  float roll = m_roll + delta.z;
  SetAngles(&pitch, &yaw, &roll);
}

void CVisIsoCameraController::SetAngles(float* /*pitch*/, float* yaw, float* roll) {
  float y = *yaw;
  // Brings a yaw between pi and two pi back by one full turn, so that the spring home takes the
  // shorter way: 3.5 leaves a remainder of 0.358 and becomes -2.783.
  if (std::fabs(y) > kPi) {
    const float r = std::fmod(y, kPi);
    y = y > 0.0f ? r - kPi : r + kPi;
  }
  m_yaw = y;
  m_roll = *roll;
}

// The pan speed grows linearly with the current, gliding distance. With nine steps and the default
// scales, a distance of 40 gives 0.5 + 22 / 44 * 1.0 = 1.0.
void CVisIsoCameraController::Pan(float right, float up, float forward) {
  const float d0 = m_distances[0];
  const float dLast = m_distances[m_stepCount - 1];
  // One step in use: no range to interpolate over, the near scale.
  const float s = dLast > d0 ? m_panScaleNear + (m_distance - d0) / (dLast - d0) * (m_panScaleFar - m_panScaleNear)
                             : m_panScaleNear;
  PanTarget(right, up, forward, s);
}

// Picks the first step at least as far as the request: 30 selects step 3 at 32, and anything above
// the other steps falls to the last one. Only the index changes here; Update does the moving.
void CVisIsoCameraController::SetDistance(float distance) {
  int32_t step = m_stepCount - 1;
  for (int32_t i = 0; i <= m_stepCount - 2; ++i) {
    if (distance <= m_distances[i]) {
      step = i;
      break;
    }
  }
  m_currentStep = static_cast<int8_t>(step);
}

void CVisIsoCameraController::SetZoomStep(int8_t step) {
  m_currentStep = static_cast<int8_t>(std::clamp<int32_t>(step, 0, m_stepCount - 1));
}

// Stores a line, slope times distance plus bias, that gives nearOffset at the first step and
// farOffset at the last. For 0 to 15 over 18 to 62 the slope is about 0.341 and the bias about
// -6.14.
void CVisIsoCameraController::SetSampleOffsetRange(float nearOffset, float farOffset) {
  const float d0 = m_distances[0];
  const float dLast = m_distances[m_stepCount - 1];
  // One step in use: a flat offset at the near value.
  m_offsetSlope = dLast > d0 ? (farOffset - nearOffset) / (dLast - d0) : 0.0f;
  m_offsetBias = nearOffset - d0 * m_offsetSlope;
}

// Starts from the other camera's focus, distance and viewing direction, so the picture does not
// jump, and then lets Update glide to the farthest step. The target is set to the focus too, or
// the view would drift to the old target.
void CVisIsoCameraController::TakeOver(const CVisLookAtCameraController& other) {
  m_takeOver = 1;
  m_takeOverTime = 0.0;
  m_focus = other.GetFocus();
  m_target = m_focus;
  m_distance = other.GetDistance();
  m_currentStep = static_cast<int8_t>(m_stepCount - 1);
  // Row 2 is the viewing direction; yaw and pitch are recovered from it because the other camera
  // may have built its rotation differently.
  const CGeoVector3 f = other.GetTransform().rotation.Row(2);
  m_yaw = -std::atan2(f.x, f.z);
  m_pitch = std::atan2(f.y, std::sqrt(f.x * f.x + f.z * f.z));
}

// Skips the glide that Update would otherwise make to the chosen step.
void CVisIsoCameraController::SnapToZoomStep() {
  m_distance = m_distances[m_currentStep];
  m_pitch = m_pitches[m_currentStep];
}

void CVisIsoCameraController::Update() {
  const float dt = FrameDelta();
  m_distance = ApproachValue(dt, 0.3f, m_distance, m_distances[m_currentStep]);
  m_pitch = std::clamp(ApproachValue(dt, 0.3f, m_pitch, m_pitches[m_currentStep]), -6.2831855f, 6.2831855f);
  m_focus = ApproachPoint(dt, 0.05f, m_focus, m_target);
  if (m_takeOver) {
    m_takeOverTime += dt;
    if (m_takeOverTime >= 0.30000001192092896) m_takeOver = 0;
  }
  if (m_yawReturn == 1 && m_yawHold == 0) {
    // Two radians per second while the yaw is beyond one radian, then slowing in proportion: at
    // 0.5 the rate is 1.0. A step that would cross zero lands on zero, so the heading cannot swing
    // past home.
    const float rate = std::min(2.0f * std::fabs(m_yaw), 2.0f);
    const float step = dt * rate;
    // The exponential tail would stall in float (a step that no longer moves
    // the yaw): a micro-radian from home is home.
    if (std::fabs(m_yaw) < kYawHome)
      m_yaw = 0.0f;
    else if (m_yaw + step < 0.0f)
      m_yaw += step;
    else if (m_yaw - step > 0.0f)
      m_yaw -= step;
    else
      m_yaw = 0.0f;
  }
  UpdateTransform();
  // The shake shifts the eye along the view's own side and up rows. The focus is left alone, so
  // the shake does not feed into the next frame's glide.
  if (m_shake && m_shake->IsRunning()) {
    float offset[2] = {0.0f, 0.0f};
    m_shake->Evaluate(offset, m_clock);
    m_transform.translation +=
        m_transform.rotation.Row(0) * offset[0] + m_transform.rotation.Row(1) * offset[1];
  }
  ApplyCamera();
}

// Changes this instance's table only, at the current step; Update then glides to the new values.
void CVisIsoCameraController::SetStepParameters(float distance, float pitch) {
  if (!std::isfinite(distance) || !std::isfinite(pitch)) return;
  m_distances[m_currentStep] = distance;
  m_pitches[m_currentStep] = pitch;
}

void CVisIsoCameraController::DumpPosition() const {
  char text[256];
  const CGeoVector3& e = m_transform.translation;
  std::snprintf(text, sizeof text, "iso camera pos:(%f/%f/%f) lookAt:(%f/%f/%f) step:%d", e.x, e.y, e.z, m_focus.x,
                m_focus.y, m_focus.z, m_currentStep);
  CDbgLogger::Instance()->Log(kLogInfo, "Vis", text);
}

std::string CVisIsoCameraController::GetDebugText() const {
  constexpr double kDeg = 57.29577951308232;
  char text[512];
  const CGeoVector3& e = m_transform.translation;
  // Distance and angle are the step's table values, the goals of the glide, while the Euler angles
  // are the live ones. They differ while a zoom is under way.
  std::snprintf(text, sizeof text,
                "ISO CAMERA DEBUG\npos:(%f/%f/%f)\nlookAt:(%f/%f/%f)\nstep:%d distance:%f angle:%f\nneuler "
                "angles:(%f/%f/%f)",
                e.x, e.y, e.z, m_focus.x, m_focus.y, m_focus.z, m_currentStep, m_distances[m_currentStep],
                m_pitches[m_currentStep] * kDeg, m_pitch * kDeg, m_yaw * kDeg, m_roll * kDeg);
  return text;
}
