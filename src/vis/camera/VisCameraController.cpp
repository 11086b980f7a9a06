/*
 * Keeps a camera's angles, position and field of view, saves and reads them, and hangs the look-at
 * camera on a focus point over the terrain. The angles are plain numbers until BuildRotation turns
 * them into rotation rows, which panning, the focus ray and the eye placement read. Panning moves
 * m_target, while UpdateTransform places the eye from m_focus and does not close the gap between
 * the two. ApplyCamera sends the transform as it stands, so it belongs after UpdateTransform. The
 * stream constructors and Save must agree field by field, with a version byte in front of each
 * class's part.
 */
#include "vis/camera/VisCameraController.h"

#include "vis/camera/VisCameraRecord.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "base/BaseStream.h"
#include "base/BaseTimer.h"
#include "base/GeoRay.h"
#include "dsp/DspView.h"
#include "geo/TrnHeightField.h"
#include "vis/base/VisManager.h"

// Records come from savegames: a non-finite number would reach float to
// integer conversions in the height look-ups.
float VisCameraReadFinite(CBaseStreamInput& in, const char* record) {
  const float v = StreamRead<float>(in);
  if (!std::isfinite(v)) throw std::runtime_error(std::string(record) + ": non-finite value in the camera record");
  return v;
}

CGeoVector3 VisCameraReadFiniteVector(CBaseStreamInput& in, const char* record) {
  CGeoVector3 v;
  v.x = VisCameraReadFinite(in, record);
  v.y = VisCameraReadFinite(in, record);
  v.z = VisCameraReadFinite(in, record);
  return v;
}

void VisCameraWriteVector(CBaseStreamOutput& out, const CGeoVector3& v) {
  StreamWrite<float>(out, v.x);
  StreamWrite<float>(out, v.y);
  StreamWrite<float>(out, v.z);
}

// A row that points almost straight up or down has no usable heading. It comes back nearly zero
// instead of being divided by a tiny length.
CGeoVector3 VisCameraHorizontal(const CGeoVector3& row) {
  CGeoVector3 h(row.x, 0.0f, row.z);
  const float len = h.Length();
  if (len >= 1.1920929e-7f) h *= 1.0f / len;
  return h;
}

// With dt 0.1, period 0.5, current 10 and target 20 the result is 12. The first test also catches
// a zero period with a positive dt before the division, and the clamp turns a negative dt into no
// movement.
float ApproachValue(float dt, float period, float current, float target) {
  if (dt > period || current == target) return target;
  return current + (target - current) * std::clamp(dt / period, 0.0f, 1.0f);
}

CGeoVector3 ApproachPoint(float dt, float period, const CGeoVector3& current, const CGeoVector3& target) {
  if (dt > period || current == target) return target;
  return current + (target - current) * std::clamp(dt / period, 0.0f, 1.0f);
}

CVisCameraController::CVisCameraController(uint8_t kind, CDspView* view, const char* /*name*/, const CGeoVector3& start,
                                           const CTrnHeightField* heights)
    : m_heightField(heights), m_view(view), m_kind(kind) {
  m_transform.translation = start;
}

// Reads in the order Save writes: the version byte, then the fields of WriteState. The rotation
// rows are stored beside the angles and taken as read, not rebuilt from them.
CVisCameraController::CVisCameraController(uint8_t kind, CDspView* view, CBaseStreamInput& in,
                                           const CTrnHeightField* heights)
    : m_heightField(heights), m_view(view), m_kind(kind) {
  static const char* const kRecord = "CVisCameraController";
  const uint8_t version = StreamRead<uint8_t>(in);
  if (version != 0) throw std::runtime_error("CVisCameraController: unknown record version " + std::to_string(version));
  m_pitch = VisCameraReadFinite(in, kRecord);
  m_yaw = VisCameraReadFinite(in, kRecord);
  m_roll = VisCameraReadFinite(in, kRecord);
  m_orientationWord = StreamRead<uint32_t>(in);
  for (int row = 0; row < 3; ++row) m_transform.rotation.SetRow(row, VisCameraReadFiniteVector(in, kRecord));
  m_transform.translation = VisCameraReadFiniteVector(in, kRecord);
  m_fov = VisCameraReadFinite(in, kRecord);
}

CVisCameraController::~CVisCameraController() = default;

// The field order is the savegame layout. A change here needs the same change in the stream
// constructor and a new version number.
void CVisCameraController::WriteState(CBaseStreamOutput& out) const {
  StreamWrite<float>(out, m_pitch);
  StreamWrite<float>(out, m_yaw);
  StreamWrite<float>(out, m_roll);
  StreamWrite<uint32_t>(out, m_orientationWord);
  for (int row = 0; row < 3; ++row) VisCameraWriteVector(out, m_transform.rotation.Row(row));
  VisCameraWriteVector(out, m_transform.translation);
  StreamWrite<float>(out, m_fov);
}

void CVisCameraController::Save(CBaseStreamOutput& out) const {
  StreamWrite<uint8_t>(out, 0);
  // The qualified name switches off virtual dispatch. A plain WriteState call on a look-at camera
  // would run the override and put the look-at fields here, ahead of their own version byte, and
  // the derived Save would then write them a second time.
  CVisCameraController::WriteState(out);
}

// The sums go through the virtual SetAngles so that the derived class applies its own limits.
// Nothing is stored here directly.
void CVisCameraController::Rotate(const CGeoVector3& delta) {
  float pitch = m_pitch + delta.x;
  float yaw = m_yaw + delta.y;
  float roll = m_roll + delta.z;
  SetAngles(&pitch, &yaw, &roll);
}

// Copies the angles without limits and leaves the rotation rows alone; they follow at the next
// BuildRotation.
void CVisCameraController::SetOrientation(const SVisCameraOrientation& orientation) {
  m_pitch = orientation.pitch;
  m_yaw = orientation.yaw;
  m_roll = orientation.roll;
  m_orientationWord = orientation.word;
}

void CVisCameraController::SetPosition(const CGeoVector3& point) { m_transform.translation = point; }

// Each row is the image of one unit axis, turned by pitch about x, then yaw about y, then roll
// about z. The order matters. Without roll, row 2 becomes (-cos(pitch) * sin(yaw), sin(pitch),
// cos(pitch) * cos(yaw)), so a negative pitch looks down.
void CVisCameraController::BuildRotation() {
  const float ca = std::cos(m_pitch), sa = std::sin(m_pitch);
  const float cb = std::cos(m_yaw), sb = std::sin(m_yaw);
  const float cc = std::cos(m_roll), sc = std::sin(m_roll);
  for (int i = 0; i < 3; ++i) {
    CGeoVector3 r;
    r[i] = 1.0f;
    r = CGeoVector3(r.x, r.y * ca + r.z * sa, r.z * ca - r.y * sa);
    r = CGeoVector3(r.x * cb - r.z * sb, r.y, r.x * sb + r.z * cb);
    r = CGeoVector3(r.x * cc + r.y * sc, r.y * cc - r.x * sc, r.z);
    m_transform.rotation.SetRow(i, r);
  }
}

void CVisCameraController::SetFov(float fov) {
  // At 0 or pi the projection's scale is infinite or 0.
  if (std::isfinite(fov) && fov > 0.0f && fov < 3.14159265f) m_fov = fov;
}

void CVisCameraController::ApplyCamera() {
  // The scale is the cotangent of half the angle: a field of view of 0.8 gives 1 / tan(0.4), about
  // 2.37.
  if (m_view) m_view->SetPerspectiveCamera(m_transform, 1.0f / std::tan(m_fov * 0.5f), -1.0f);
}

// Without a timer the delta is 0, which makes the Approach functions hold the current value for
// any positive period.
float CVisCameraController::FrameDelta() {
  return CBaseTimer::HasInstance() ? CBaseTimer::Instance()->GetFrameTime() : 0.0f;
}

// --- look-at controller ---

CVisLookAtCameraController::CVisLookAtCameraController(uint8_t kind, CDspView* view, const char* name,
                                                       const CGeoVector3& start, const CTrnHeightField* heights)
    : CVisCameraController(kind, view, name, start, heights) {}

CVisLookAtCameraController::CVisLookAtCameraController(uint8_t kind, CDspView* view, CBaseStreamInput& in,
                                                       const CTrnHeightField* heights)
    : CVisCameraController(kind, view, in, heights) {
  static const char* const kRecord = "CVisLookAtCameraController";
  const uint8_t version = StreamRead<uint8_t>(in);
  if (version > 1)
    throw std::runtime_error("CVisLookAtCameraController: unknown record version " + std::to_string(version));
  m_distance = VisCameraReadFinite(in, kRecord);
  m_focus = VisCameraReadFiniteVector(in, kRecord);
  m_target = VisCameraReadFiniteVector(in, kRecord);
  m_weightSlope = VisCameraReadFinite(in, kRecord);
  m_weightBias = VisCameraReadFinite(in, kRecord);
  // A version 0 record ends before these two values, so the members keep their initialisers.
  // UpdateTransform then samples the ground exactly m_distance behind the focus.
  if (version != 0) {
    m_offsetSlope = VisCameraReadFinite(in, kRecord);
    m_offsetBias = VisCameraReadFinite(in, kRecord);
  }
}

// Shared by WriteState and Save so that both use one field order, the one the stream constructor
// reads.
void CVisLookAtCameraController::WriteLookAtFields(CBaseStreamOutput& out) const {
  StreamWrite<float>(out, m_distance);
  VisCameraWriteVector(out, m_focus);
  VisCameraWriteVector(out, m_target);
  StreamWrite<float>(out, m_weightSlope);
  StreamWrite<float>(out, m_weightBias);
  StreamWrite<float>(out, m_offsetSlope);
  StreamWrite<float>(out, m_offsetBias);
}

// Carries no version bytes, so the stream constructor cannot read this output back; only Save
// produces a loadable record.
void CVisLookAtCameraController::WriteState(CBaseStreamOutput& out) const {
  CVisCameraController::WriteState(out);
  WriteLookAtFields(out);
}

void CVisLookAtCameraController::Save(CBaseStreamOutput& out) const {
  CVisCameraController::Save(out);
  StreamWrite<uint8_t>(out, 1);
  WriteLookAtFields(out);
}

void CVisLookAtCameraController::SetOrientation(const SVisCameraOrientation& orientation) {
  CVisCameraController::SetOrientation(orientation);
  FocusFromView();
}

// The focus and the target are both found again from the new eye, so a target set earlier is lost.
void CVisLookAtCameraController::SetPosition(const CGeoVector3& point) {
  CVisCameraController::SetPosition(point);
  FocusFromView();
}

// Pitch stays between -85 and -10 degrees, so this camera looks down but never straight down. fmod
// keeps the sign of the yaw: -7 becomes about -0.717, not a positive angle. The arguments are only
// read; the limited values go to the members.
void CVisLookAtCameraController::SetAngles(float* pitch, float* yaw, float* roll) {
  m_pitch = std::clamp(*pitch, -1.4835298f, -0.17453292f);
  m_yaw = std::fmod(*yaw, 6.2831855f);
  m_roll = *roll;
}

// The inverse of BuildRotation for a roll of 0, hence the minus sign on d.x. Only the angles
// change: the pitch is not limited here, and the rows need a BuildRotation afterwards.
void CVisLookAtCameraController::LookAtPoint(const CGeoVector3& point) {
  const CGeoVector3 d = point - m_transform.translation;
  m_pitch = std::atan2(d.y, std::sqrt(d.z * d.z + d.x * d.x));
  m_yaw = std::atan2(-d.x, d.z);
}

float CVisLookAtCameraController::WorldWidth() const {
  return m_heightField ? static_cast<float>(m_heightField->GetColumns()) * m_heightField->GetCellSizeX() : 0.0f;
}

float CVisLookAtCameraController::WorldDepth() const {
  return m_heightField ? static_cast<float>(m_heightField->GetRows()) * m_heightField->GetCellSizeY() : 0.0f;
}

float CVisLookAtCameraController::GroundHeight(const CGeoVector3& point) const {
  if (!m_heightField) return 0.0f;
  const float u = point.x * m_heightField->GetInvCellSizeX();
  const float v = point.z * m_heightField->GetInvCellSizeY();
  // The test is written as a negated "inside" because comparisons with NaN are false, so a NaN
  // coordinate also ends at 0 and never reaches GetHeight.
  if (!(u >= 0.0f && v >= 0.0f && u < static_cast<float>(m_heightField->GetColumns()) &&
        v < static_cast<float>(m_heightField->GetRows())))
    return 0.0f;
  return m_heightField->GetHeight(u, v);
}

float CVisLookAtCameraController::SmoothingRadius() const {
  // The view's horizontal half-extent at the focus distance, in cells. A
  // radius from the view's own reference direction could be 0 or negative
  // (a division by zero below).
  const float cell = m_heightField ? m_heightField->GetCellSizeX() : 1.0f;
  // With a field of view of 0.8, a distance of 50 and cells of 2 the radius is about 0.423 * 50 /
  // 2, or 10.6 cells. A distance below 1 counts as 1.
  const float radius = std::tan(m_fov * 0.5f) * std::max(m_distance, 1.0f) / cell;
  return std::isfinite(radius) && radius > 1e-3f ? radius : 1e-3f;
}

// Averages the vertices around the nearest one, each weighted by its distance from the point. Only
// x and z of the point are used, so the caller may pass any y.
float CVisLookAtCameraController::SmoothedTerrainHeight(const CGeoVector3& point) const {
  if (!m_heightField) return 0.0f;
  const CTrnHeightField& field = *m_heightField;
  const float u = point.x * field.GetInvCellSizeX();
  const float v = point.z * field.GetInvCellSizeY();
  if (!std::isfinite(u) || !std::isfinite(v)) return 0.0f;
  // Adding a half makes the later truncation round to the nearest vertex: u = 3.6 gives 4.1 and so
  // column 4.
  const float cu = u + 0.5f, cv = v + 0.5f;
  const int32_t width = static_cast<int32_t>(field.GetColumns());
  const int32_t depth = static_cast<int32_t>(field.GetRows());
  // Far outside the field the truncation would overflow: outside is 0.
  if (!(cu >= 0.0f && cv >= 0.0f && cu < static_cast<float>(width) && cv < static_cast<float>(depth))) return 0.0f;
  const int32_t i0 = static_cast<int32_t>(cu);
  const int32_t j0 = static_cast<int32_t>(cv);
  const float radius = SmoothingRadius();
  const float* h = field.GetLevel(0);
  // The masks need power-of-two field sizes. For such sizes they change nothing here, as the loops
  // below stay inside the field.
  auto at = [&](int32_t i, int32_t j) { return h[(j & (depth - 1)) * width + (i & (width - 1))]; };
  const float h0 = at(i0, j0);
  float sumW = 0.0f, sumWH = 0.0f;
  // At most 13 by 13 vertices are visited, however large the radius is. At the border the window
  // is cut off, so heights from the opposite edge do not mix in.
  for (int32_t j = std::max(0, j0 - 6); j <= std::min(depth - 1, j0 + 6); ++j) {
    for (int32_t i = std::max(0, i0 - 6); i <= std::min(width - 1, i0 + 6); ++i) {
      // The larger of the two axis distances, so equal weights form squares. It is measured from
      // the exact point and not from the rounded vertex, which lets the weights change gradually
      // as the point moves.
      const float d = std::max(std::fabs(static_cast<float>(j) - v), std::fabs(static_cast<float>(i) - u));
      // With the default slope -5 and bias 2 the weight is 1 up to 0.2 of the radius and 0 from
      // 0.4 on. For a radius of 10 cells that means full weight within 2 cells and none beyond 4.
      const float w = std::clamp(d / radius * m_weightSlope + m_weightBias, 0.0f, 1.0f);
      sumW += w;
      sumWH += w * (at(i, j) - h0);
    }
  }
  // The sums hold differences from h0: two equally weighted vertices of 100 and 104 with h0 = 100
  // give 100 + 4 / 2 = 102. If no vertex has weight, as can happen with a tiny radius, the nearest
  // vertex stands in and 0 / 0 is avoided.
  return sumW == 0.0f ? h0 : h0 + sumWH / sumW;
}

// The ray follows the stored rotation rows, not the angles. On a miss, or without terrain, focus
// and target fall back to the eye itself. The returned hit keeps the exact ground point, while the
// focus takes the smoothed height.
STrnRayHit CVisLookAtCameraController::FocusFromView() {
  STrnRayHit hit;
  const CGeoVector3 eye = m_transform.translation;
  if (m_heightField) hit = m_heightField->IntersectRay(CGeoRay(eye, m_transform.rotation.Row(2) * 1000.0f));
  if (hit.hit) {
    m_focus = hit.point;
    m_focus.y = SmoothedTerrainHeight(hit.point);
  } else {
    m_focus = eye;
  }
  m_target = m_focus;
  return hit;
}

void CVisLookAtCameraController::MoveTo(const CGeoVector3& point) {
  const float x = std::clamp(point.x, 0.0f, WorldWidth());
  const float z = std::clamp(point.z, 0.0f, WorldDepth());
  m_target = CGeoVector3(x, 0.0f, z);
  m_target.y = GroundHeight(m_target);
  const float dx = m_focus.x - m_target.x, dz = m_focus.z - m_target.z;
  const float dist = std::sqrt(dx * dx + dz * dz);
  // A far jump moves the focus to within 30 of the new target, on the side it came from, so only a
  // short approach remains. With the focus at x = 150 and the target at x = 50 the focus lands at
  // x = 80. A nearer focus is left where it is.
  if (dist > 30.0f) {
    const float s = 30.0f / dist;
    m_focus = CGeoVector3(m_target.x + dx * s, m_target.y, m_target.z + dz * s);
  }
}

// Moves along the horizontal parts of the camera's rows, so a steep pitch does not slow the pan.
// The focus is not touched.
void CVisLookAtCameraController::PanTarget(float right, float /*up*/, float forward, float scale) {
  m_target += VisCameraHorizontal(m_transform.rotation.Row(0)) * (right * scale);
  m_target += VisCameraHorizontal(m_transform.rotation.Row(2)) * (forward * scale);
  // Keeps the target 15 inside the border. The inner max stops the upper bound from falling below
  // the lower one, which std::clamp does not allow: a world 20 wide would give 5, and the target
  // is held at 15.
  m_target.x = std::clamp(m_target.x, 15.0f, std::max(15.0f, WorldWidth() - 15.0f));
  m_target.z = std::clamp(m_target.z, 15.0f, std::max(15.0f, WorldDepth() - 15.0f));
  m_target.y = SmoothedTerrainHeight(m_target);
}

void CVisLookAtCameraController::UpdateTransform() {
  // Must come first, because the forward and up rows used below are taken from it.
  BuildRotation();
  const CGeoVector3 forward = m_transform.rotation.Row(2);
  const float e = m_offsetSlope * m_distance + m_offsetBias;
  // The height is sampled e behind the focus along the view, and it has to be set before the eye
  // is derived from the focus.
  m_focus.y = SmoothedTerrainHeight(m_focus - forward * e);
  CGeoVector3 eye = m_focus - forward * m_distance;
  const float g = GroundHeight(eye);
  if (eye.y - g < 5.0f) {
    // For a downward pitch this slides the eye back from the focus and also lowers it; the next
    // line then lifts it to the minimum height. An eye 2 above the ground at pitch -0.5 lacks 3
    // and slides by about 0.479 * 3 = 1.44.
    eye -= m_transform.rotation.Row(1) * (std::sin(-m_pitch) * (5.0f - (eye.y - g)));
    eye.y = std::max(eye.y, g + 5.0f);
  }
  // A corrected eye no longer lies on the line given by the angles, so the transform is aimed
  // again at the focus. The stored angles stay as they were.
  m_transform.LookAt(eye, m_focus, CGeoVector3(0.0f, 1.0f, 0.0f));
}
