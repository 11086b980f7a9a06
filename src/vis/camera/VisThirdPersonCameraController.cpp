/*
 * Orbits a followed entity's visual. StartFollowing picks the entity and starts a blend; each
 * Update takes the anchor from the visual's transform, derives a viewing direction from facing,
 * yaw and pitch, and mixes it with the previous camera while blending. It then shortens the
 * distance where something is in the way. Three distances work together: m_distance is the wanted
 * one, m_distanceLimit holds back the way out after an obstacle, and m_usedDistance is where the
 * eye really ended up. The previous camera is not owned and is read live, so it must stay valid
 * until the blend ends.
 */
#include "vis/camera/VisThirdPersonCameraController.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "base/BaseStream.h"
#include "base/BaseTimer.h"
#include "base/GeoRay.h"
#include "dsp/drw/DrwNode.h"
#include "gd/aspect/GdAspect.h"
#include "gd/aspect/GdAspectCollision.h"
#include "gd/core/GdServices.h"
#include "gd/entity/GdEntity.h"
#include "gd/entity/GdIdAdministration.h"
#include "geo/TrnHeightField.h"
#include "vis/base/VisManager.h"
#include "vis/camera/VisCameraRecord.h"

namespace {

constexpr const char* kThirdRecord = "CVisThirdPersonCameraController";
const CGeoVector3 kThirdUp(0.0f, 1.0f, 0.0f);

float AccumulatedTime() { return CBaseTimer::HasInstance() ? CBaseTimer::Instance()->GetTime() : 0.0f; }

// From `a` towards `b` by the fraction, along the great circle of the two
// directions (both unit length).
CGeoVector3 SlerpDirection(const CGeoVector3& a, const CGeoVector3& b, float t) {
  // Rounding can push the dot product of unit vectors just past 1, where acos would return NaN.
  const float cosine = std::clamp(a.Dot(b), -1.0f, 1.0f);
  const float angle = std::acos(cosine);
  // For nearly equal directions the sine below approaches zero, so a normalised straight mix takes
  // over from the division.
  if (angle < 1e-4f) return VectorNormalize(a * (1.0f - t) + b * t);
  const float s = std::sin(angle);
  // Halfway between directions 90 degrees apart both weights are 0.707, which keeps the result at
  // unit length.
  return a * (std::sin((1.0f - t) * angle) / s) + b * (std::sin(t * angle) / s);
}

}  // namespace

CVisThirdPersonCameraController::CVisThirdPersonCameraController(CDspView* view, const char* name,
                                                                 const IVisCameraBlockers* blockers,
                                                                 const CTrnHeightField* heights)
    : CVisLookAtCameraController(kVisCameraThirdPerson, view, name, CGeoVector3(), heights), m_blockers(blockers) {
  m_distance = kZoomTable[m_zoomStep];
}

CVisThirdPersonCameraController::CVisThirdPersonCameraController(CDspView* view, const IVisCameraBlockers* blockers,
                                                                 CVisCameraController* previous,
                                                                 CBaseStreamInput& in, const CTrnHeightField* heights)
    : CVisLookAtCameraController(kVisCameraThirdPerson, view, in, heights), m_previous(previous), m_blockers(blockers) {
  // Version 0 records end before the zoom step; for them the step keeps its default of 7.
  const uint8_t version = StreamRead<uint8_t>(in);
  if (version > 1) throw std::runtime_error(std::string(kThirdRecord) + ": unknown record version " + std::to_string(version));
  m_hasEntity = StreamRead<uint32_t>(in);
  if (m_hasEntity != 0) m_entity.Read(in);
  const uint8_t blendVersion = StreamRead<uint8_t>(in);
  if (blendVersion != 0)
    throw std::runtime_error(std::string(kThirdRecord) + ": unknown blend record version " + std::to_string(blendVersion));
  m_blend.target = VisCameraReadFinite(in, kThirdRecord);
  m_blend.current = VisCameraReadFinite(in, kThirdRecord);
  m_blend.speed = VisCameraReadFinite(in, kThirdRecord);
  m_blend.duration = VisCameraReadFinite(in, kThirdRecord);
  m_heightOffset = VisCameraReadFinite(in, kThirdRecord);
  m_kept = StreamRead<uint32_t>(in);
  m_blending = StreamRead<uint32_t>(in);
  m_lastTime = VisCameraReadFinite(in, kThirdRecord);
  m_startAnchor = VisCameraReadFiniteVector(in, kThirdRecord);
  m_facing = VisCameraReadFiniteVector(in, kThirdRecord);
  if (version >= 1) {
    // The step indexes the eight distances.
    const int8_t step = StreamRead<int8_t>(in);
    if (step < 0 || step >= static_cast<int8_t>(kZoomSteps))
      throw std::runtime_error(std::string(kThirdRecord) + ": zoom step " + std::to_string(step) + " outside 0-7");
    m_zoomStep = step;
  }
  // A blend without the camera it came from cannot go on.
  if (!m_previous) m_blending = 0;
  // All three distances start at the step's value, so a loaded camera does not creep outwards from
  // an old limit.
  m_distance = m_distanceLimit = m_usedDistance = kZoomTable[m_zoomStep];
}

// The order is the one the stream constructor reads. The zoom step has to stay last, since it is
// the part that only version 1 has.
void CVisThirdPersonCameraController::WriteFollowFields(CBaseStreamOutput& out) const {
  StreamWrite<float>(out, m_heightOffset);
  StreamWrite<uint32_t>(out, m_kept);
  StreamWrite<uint32_t>(out, m_blending);
  StreamWrite<float>(out, m_lastTime);
  VisCameraWriteVector(out, m_startAnchor);
  VisCameraWriteVector(out, m_facing);
  StreamWrite<int8_t>(out, m_zoomStep);
}

// Writes the entity even when none is followed, and leaves out the base record, the version bytes
// and the blend values, so the stream constructor cannot read this layout.
void CVisThirdPersonCameraController::WriteState(CBaseStreamOutput& out) const {
  m_entity.Write(out);
  WriteFollowFields(out);
}

void CVisThirdPersonCameraController::Save(CBaseStreamOutput& out) const {
  CVisLookAtCameraController::Save(out);
  StreamWrite<uint8_t>(out, 1);
  StreamWrite<uint32_t>(out, m_hasEntity);
  if (m_hasEntity != 0) m_entity.Write(out);
  // The blend block carries its own version, checked separately from the record's.
  StreamWrite<uint8_t>(out, 0);
  StreamWrite<float>(out, m_blend.target);
  StreamWrite<float>(out, m_blend.current);
  StreamWrite<float>(out, m_blend.speed);
  StreamWrite<float>(out, m_blend.duration);
  WriteFollowFields(out);
}

// Input is dropped during a blend, here and in SetAngles and SetPosition, so that it cannot shift
// the direction or focus being blended to.
void CVisThirdPersonCameraController::Rotate(const CGeoVector3& delta) {
  if (m_blending) return;
  CVisCameraController::Rotate(delta);
}

void CVisThirdPersonCameraController::SetAngles(float* pitch, float* yaw, float* roll) {
  if (m_blending) return;
  (void)roll;
  // From 70 degrees above the anchor to 30 below it. The yaw keeps its sign when reduced by full
  // turns (7 becomes about 0.717), and roll is not supported.
  m_pitch = std::clamp(*pitch, -1.2217305f, 0.5235988f);
  m_yaw = std::fmod(*yaw, 6.2831855f);
  m_roll = 0.0f;
}

void CVisThirdPersonCameraController::SetPosition(const CGeoVector3& point) {
  if (m_blending) return;
  CVisLookAtCameraController::SetPosition(point);
}

// Restarts the zoom from where the eye really is. With m_distance at 30 but a wall holding the eye
// at 8, choosing the step of 15 sets the limit to 30 and m_distance to 8, and Update glides from 8
// to 15. The limit must be computed first, as it needs the old m_distance. The step must be 0-7;
// both callers see to that.
void CVisThirdPersonCameraController::SelectStep(int32_t step) {
  m_distanceLimit = std::max(kZoomTable[step], m_distance);
  m_distance = m_usedDistance;
  m_zoomStep = static_cast<int8_t>(step);
}

void CVisThirdPersonCameraController::SetDistance(float distance) {
  int32_t step = kZoomSteps - 1;
  for (uint32_t i = 0; i < kZoomSteps; ++i) {
    if (distance <= kZoomTable[i]) {
      step = static_cast<int32_t>(i);
      break;
    }
  }
  SelectStep(step);
}

void CVisThirdPersonCameraController::SetZoomStep(int8_t step) {
  SelectStep(std::clamp<int32_t>(step, 0, kZoomSteps - 1));
}

void CVisThirdPersonCameraController::StartFollowing(const SGdEntityRef* entity, CVisCameraController* previous) {
  m_blend = SmoothValue{1.0f, 0.0f, 2.0f, 0.5f};
  m_blending = 1;
  m_lastTime = AccumulatedTime();
  if (!entity) {
    m_hasEntity = 0;
    return;
  }
  m_entity = *entity;
  m_hasEntity = 1;
  const CDrwNode* node = m_services ? m_services->GetVisual(*entity) : nullptr;
  // The entity is kept even without a visual: Update does nothing until GetVisual returns a node
  // for it, and then uses the height offset, angles and previous camera already set.
  if (!node) return;
  const CGdIdAdministration* registry = GetGdIdAdministration();
  const CGdEntity* figure = registry ? registry->GetEntityByRef(*entity) : nullptr;
  const auto* collision =
      figure ? dynamic_cast<const CGdAspectCollisionBase*>(figure->GetAspect(kGdAspectTypeCollision)) : nullptr;
  // Without a collision aspect of this type the height offset stays as it was.
  if (collision) m_heightOffset = collision->GetEyeHeight().y;
  m_pitch = -0.17453292f;
  m_yaw = 0.0f;
  m_previous = previous;
  const CGeoVector3 anchor = node->GetWorldTransform().translation + kThirdUp * m_heightOffset;
  m_focus = m_target = m_startAnchor = anchor;
}

// Searches backwards from one unit below the focus. The ray reaches 2 units past the wanted
// distance, because a surface just behind the eye must still push it forward. With 30 wanted,
// terrain at 12 allows 11.5 and a blocker at 10 allows 9.7, so 9.7 is returned.
float CVisThirdPersonCameraController::ObstacleDistance(const CGeoVector3& forward, float distance) const {
  const CGeoVector3 origin = m_focus - kThirdUp;
  const float length = forward.Length();
  const CGeoVector3 back = length > 0.0f ? forward * (-1.0f / length) : CGeoVector3(0.0f, 0.0f, -1.0f);
  const CGeoRay ray(origin, back * (distance + 2.0f));
  float result = distance;
  if (m_heightField) {
    const STrnRayHit hit = m_heightField->IntersectRay(ray);
    if (hit.hit) result = std::min(result, (hit.point - origin).Length() - 0.5f);
  }
  float d = 0.0f;
  if (m_blockers && m_blockers->FirstHit(ray, d)) result = std::min(result, d - 0.3f);
  return std::max(result, 0.3f);
}

void CVisThirdPersonCameraController::Update() {
  if (!m_hasEntity) return;
  const CDrwNode* node = m_services ? m_services->GetVisual(m_entity) : nullptr;
  if (!node) return;
  const float dt = FrameDelta();
  const CGeoTransform& world = node->GetWorldTransform();
  const CGeoVector3 anchor = world.translation + kThirdUp * m_heightOffset;
  // The figure's facing, caught while blending and held afterwards: the yaw
  // turns the camera about the figure from there.
  if (m_blending) m_facing = world.rotation.Row(2);
  CGeoVector3 heading(m_facing.x, 0.0f, m_facing.z);
  // A facing that points straight up or down has no horizontal part and cannot be normalised, so
  // the Z axis stands in.
  heading = heading.LengthSquared() > 0.0f ? VectorNormalize(heading) : CGeoVector3(0.0f, 0.0f, 1.0f);
  const float cy = std::cos(m_yaw), sy = std::sin(m_yaw);
  // Turns the heading about the vertical axis without changing its length: (0, 0, 1) with a yaw of
  // 90 degrees becomes (1, 0, 0).
  heading = CGeoVector3(heading.x * cy + heading.z * sy, 0.0f, heading.z * cy - heading.x * sy);
  // A negative pitch raises the eye above the anchor (the camera looks down).
  const CGeoVector3 turned = heading * std::cos(m_pitch) + kThirdUp * (-std::sin(m_pitch));
  CGeoVector3 forward = turned * -1.0f;
  if (m_blending) {
    const float now = AccumulatedTime();
    m_blend.Advance(now - m_lastTime);
    m_lastTime = now;
    const float r = std::clamp(m_blend.current, 0.0f, 1.0f);
    // A previous camera that is missing or not a look-at camera gives no distance or focus, so the
    // camera's own distance and the anchor are used.
    const auto* previous = dynamic_cast<const CVisLookAtCameraController*>(m_previous);
    const float fromDistance = previous ? previous->GetDistance() : m_distance;
    const CGeoVector3 fromFocus = previous ? previous->GetFocus() : anchor;
    const float goal = kZoomTable[m_zoomStep];
    // Coming from 10 towards 30, a blend value of 0.25 gives 15.
    m_distance = fromDistance * (1.0f - r) + goal * r;
    m_focus = fromFocus * (1.0f - r) + anchor * r;
    const CGeoVector3 fromForward = m_previous ? m_previous->GetTransform().rotation.Row(2) : forward;
    if (fromForward.LengthSquared() > 0.0f) forward = SlerpDirection(VectorNormalize(fromForward), forward, r);
    // The last blended frame already sits exactly on the goal, so the switch to the other branch
    // is not visible.
    if (r >= 1.0f) m_blending = 0;
  } else {
    m_focus = anchor;
    m_distance = ApproachValue(dt, 0.3f, m_distance, kZoomTable[m_zoomStep]);
  }
  m_target = m_focus;
  // The eye moves in at once but out at no more than 7.5 units per second: from a limit of 8 and a
  // 0.02 s frame it may reach 8.15. This avoids a jump when an obstacle clears.
  const float outer = std::min(m_distance, m_distanceLimit + dt * 7.5f);
  const float obstacle = ObstacleDistance(forward, m_distance);
  const float used = std::min(obstacle, outer);
  const CGeoVector3 eye = m_focus - forward * used;
  // A vertical view has no look-at frame, so the rows stay, but the eye is still moved below.
  if (forward.x != 0.0f || forward.z != 0.0f) m_transform.LookAt(eye, m_focus, kThirdUp);
  m_transform.translation = eye;
  ApplyCamera();
  // Whenever the eye is held short of the wanted distance, by more than float rounding, the next
  // frame's way out starts from here.
  if (std::fabs(m_distance - used) * 2.0f > std::fabs(m_distance + used) * 1.1920929e-7f) m_distanceLimit = used;
  m_usedDistance = used;
}
