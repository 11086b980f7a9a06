/*
 * Computes, for a time into a take, the position, field of view and roll a camera track gives.
 * With a script tag, keys are stored relative to the tagged entity, and TransformPoint turns them
 * back on reading from the entity's current place, so the shot follows it. The cursor tracks keep
 * their keys in m_keys and step through them as they are queried; the interpolated track leaves
 * m_keys empty and spreads a key over a path, a time curve and a roll curve under one index. Add
 * keys before setting values by index: a setter ignores an index that has no key.
 */
#include "vis/camera/VisCameraTrack.h"

#include <algorithm>

#include "base/BaseStream.h"
#include "dsp/drw/DrwNode.h"
#include "gd/core/GdServices.h"
#include "gd/entity/GdEntityPositioned.h"
#include "gd/entity/GdIdAdministration.h"
#include "vis/base/VisManager.h"

namespace {

const CGdEntity* FindTagged(const std::string& tag) {
  const CGdIdAdministration* registry = GetGdIdAdministration();
  return registry && !tag.empty() ? registry->GetEntityByScriptTag(tag) : nullptr;
}

float Lerp(float t, float t0, float t1, float v0, float v1) {
  if (t1 == t0) return v0;
  return ((t1 - t) * v0 + (t - t0) * v1) / (t1 - t0);
}

}  // namespace

bool CVisGameCameraTagWorld::GetTransform(const std::string& tag, CGeoTransform& out) const {
  const CGdEntity* entity = FindTagged(tag);
  const CDrwNode* node = entity && m_services ? m_services->GetVisual(entity->GetRef()) : nullptr;
  if (!node) return false;
  out = node->GetWorldTransform();
  return true;
}

bool CVisGameCameraTagWorld::GetPosition(const std::string& tag, CGeoVector3& out) const {
  // A null entity casts to null, so one test covers both an unknown tag and an entity that has no
  // position; out is then left untouched.
  const auto* entity = dynamic_cast<const CGdEntityPositioned*>(FindTagged(tag));
  if (!entity) return false;
  out = entity->GetVisPosition();
  return true;
}

// ---- the base -----------------------------------------------------------------------------

CVisCameraTrack::CVisCameraTrack(const IVisCameraTagWorld* world) : m_world(world) {}

void CVisCameraTrack::WriteState(CBaseStreamOutput& out) const {
  StreamWrite<uint32_t>(out, static_cast<uint32_t>(m_tag.size()));
  out.Write(m_tag.data(), static_cast<uint32_t>(m_tag.size()));
  StreamWrite<uint32_t>(out, m_relativeRotation);
  StreamWrite<float>(out, m_lastKeyTime);
  StreamWrite<float>(out, m_timeFactor);
}

void CVisCameraTrack::Save(CBaseStreamOutput& out) const {
  StreamWrite<uint8_t>(out, 1);
  WriteState(out);
  // Fetched through the virtual GetKeyFrames because the interpolated track's m_keys is empty.
  const std::vector<SVisCameraKeyFrame> keys = GetKeyFrames();
  // The count has to fit its byte: 256 would be written as 0 with the keys still following it.
  const uint32_t count = std::min<uint32_t>(static_cast<uint32_t>(keys.size()), kMaxKeys);
  StreamWrite<uint8_t>(out, static_cast<uint8_t>(count));
  for (uint32_t k = 0; k < count; ++k) {
    StreamWrite<float>(out, keys[k].position.x);
    StreamWrite<float>(out, keys[k].position.y);
    StreamWrite<float>(out, keys[k].position.z);
    StreamWrite<float>(out, keys[k].time);
  }
}

CGeoVector3 CVisCameraTrack::TransformPoint(const CGeoVector3& point) {
  if (m_tag.empty()) return point;
  // An entity without a visual keeps the transform seen last; without one
  // ever seen its position stands in, where the origin would send the camera
  // off the map.
  CGeoTransform found;
  CGeoVector3 position;
  if (m_world && m_world->GetTransform(m_tag, found)) {
    m_entityTransform = found;
    m_transformSeen = true;
  } else if (!m_transformSeen && m_world && m_world->GetPosition(m_tag, position)) {
    m_entityTransform.SetIdentity();
    m_entityTransform.translation = position;
  }
  // With relative rotation 0 the same subtraction works both ways: an entity at x = 10 and a world
  // point at x = 4 give the offset 6, and 10 - 6 gives 4 again. AddKeyFrame uses it to store a
  // key, GetPosition and GetFrame to read one.
  const CGeoVector3& t = m_entityTransform.translation;
  if (m_relativeRotation == 0) return t - point;
  return t - m_entityTransform.TransformVector(point);
}

float CVisCameraTrack::TimeByDistance(const CGeoVector3& p) const {
  // p must already be in stored form, as it is measured against a stored position. The first key
  // has nothing to measure from and starts at 0.
  if (m_keys.empty()) return 0.0f;
  return ((p - m_keys.back().position).Length() + m_lastKeyTime) * m_timeFactor;
}

CGeoVector3 CVisCameraTrack::GetKeyPosition(uint32_t index) {
  if (index >= m_keys.size()) return {};
  return TransformPoint(m_keys[index].position);
}

// For a track with the base GetKeyPosition and no relative rotation, the first pass turns the
// offsets from the old entity into world positions, and the second turns those into offsets from
// the new one. m_tag has to change between the two. An empty tag means world positions, so the
// pass on that side drops out.
void CVisCameraTrack::Rebase(const std::string& tag) {
  if (tag == m_tag) return;
  ApplyTransformToKeys();
  m_tag = tag;
  if (!m_tag.empty()) ApplyTransformToKeys();
}

void CVisCameraTrack::ApplyTransformToKeys() {
  if (m_tag.empty()) return;
  const uint32_t count = GetKeyFrameCount();
  for (uint32_t k = 0; k < count; ++k) {
    const CGeoVector3 p = GetKeyPosition(k);
    SetKeyPosition(k, p, false);
  }
}

void CVisCameraTrack::SetKeyPosition(uint32_t index, const CGeoVector3& point, bool transform) {
  if (index >= m_keys.size()) return;
  const CGeoVector3 p = transform ? TransformPoint(point) : point;
  m_keys[index].position = p;
  m_path.SetKey(index, p);
}

// The last key's time is also the track's duration, so both change together. Advance compares
// neighbouring keys and relies on times that rise with the index.
void CVisCameraTrack::SetKeyTime(uint32_t index, float time) {
  if (index >= m_keys.size()) return;
  m_keys[index].time = time;
  if (index + 1 == m_keys.size()) m_lastKeyTime = time;
}

void CVisCameraTrack::SetKeyFov(uint32_t index, float fov) {
  if (index < m_keys.size()) m_keys[index].fov = fov;
}

void CVisCameraTrack::SetKeyFrame(uint32_t index, const SVisCameraKeyFrame& frame) {
  if (index < m_keys.size()) m_keys[index] = frame;
}

// ---- cursor tracks --------------------------------------------------------------------------

void CVisCameraTrackCursor::SelectKey(uint32_t index) {
  if (index < m_keys.size()) m_cursor = static_cast<int32_t>(index);
}

void CVisCameraTrackCursor::Advance(float time) {
  if (m_keys.empty()) return;
  if (m_cursor < 0 || m_cursor >= static_cast<int32_t>(m_keys.size()) ||
      (m_cursor > 0 && time < m_keys[m_cursor].time)) {
    m_cursor = 0;
    return;
  }
  const size_t next = static_cast<size_t>(m_cursor) + 1;
  if (next < m_keys.size() && time > m_keys[next].time) m_cursor = static_cast<int32_t>(next);
}

// The position is held from the cursor's key while field of view and roll blend towards the next
// one; on the last key all three are held. The frame's time is that of the key, not the time asked
// for.
SVisCameraKeyFrame CVisCameraTrackCursor::GetFrame(float time) {
  if (m_keys.empty()) return {};
  Advance(time);
  SVisCameraKeyFrame frame = m_keys[m_cursor];
  const size_t next = static_cast<size_t>(m_cursor) + 1;
  if (next < m_keys.size()) {
    const SVisCameraKeyFrame& a = m_keys[m_cursor];
    const SVisCameraKeyFrame& b = m_keys[next];
    frame.fov = Lerp(time, a.time, b.time, a.fov, b.fov);
    frame.roll = Lerp(time, a.time, b.time, a.roll, b.roll);
  }
  frame.position = TransformPoint(frame.position);
  return frame;
}

CVisCameraTrackFixedPosition::CVisCameraTrackFixedPosition(const IVisCameraTagWorld* world)
    : CVisCameraTrackCursor(world) {
  m_path.SetSamplesPerSegment(0);
}

// Later keys copy the first one's position; the position passed in counts only through its
// distance, which sets the key's time. With the default factor, a second key 20 units away gets
// (20 + 0) * 0.1 = 2.
void CVisCameraTrackFixedPosition::AddKeyFrame(const CGeoVector3& position, float fov, float roll) {
  if (Full()) return;
  const CGeoVector3 p = TransformPoint(position);
  SVisCameraKeyFrame key;
  key.fov = fov;
  key.roll = roll;
  if (m_keys.empty()) {
    key.position = p;
    m_path.AddKey(p);
  } else {
    key.position = m_keys.front().position;
    key.time = TimeByDistance(p);
  }
  m_keys.push_back(key);
  m_cursor = 0;
  m_lastKeyTime = key.time;
}

CGeoVector3 CVisCameraTrackFixedPosition::GetPosition(float /*time*/) {
  if (m_keys.empty()) return {};
  return TransformPoint(m_keys.front().position);
}

void CVisCameraTrackFixedPosition::SetKeyPosition(uint32_t index, const CGeoVector3& point, bool transform) {
  if (index >= m_keys.size()) return;
  const CGeoVector3 p = transform ? TransformPoint(point) : point;
  m_keys[index].position = p;
  // The path holds a single key here, added with the first key frame, hence index 0 for every key.
  m_path.SetKey(0, p);
}

CVisCameraTrackJumpCut::CVisCameraTrackJumpCut(const IVisCameraTagWorld* world) : CVisCameraTrackCursor(world) {
  m_path.SetSamplesPerSegment(1);
}

void CVisCameraTrackJumpCut::AddKeyFrame(const CGeoVector3& position, float fov, float roll) {
  if (Full()) return;
  SVisCameraKeyFrame key;
  key.position = TransformPoint(position);
  // Has to come before push_back: the distance is taken to the last entry of m_keys, which would
  // otherwise be this key itself.
  key.time = TimeByDistance(key.position);
  key.fov = fov;
  key.roll = roll;
  m_keys.push_back(key);
  m_path.AddKey(key.position);
  m_cursor = 0;
  m_lastKeyTime = key.time;
}

CGeoVector3 CVisCameraTrackJumpCut::GetPosition(float time) {
  if (m_keys.empty()) return {};
  // GetFrame moves the same cursor, so asking both for one time can step it twice.
  Advance(time);
  return TransformPoint(m_keys[m_cursor].position);
}

// ---- the interpolated track -------------------------------------------------------------------

CVisCameraTrackInterpolated::CVisCameraTrackInterpolated(const IVisCameraTagWorld* world)
    : CVisCameraTrack(world) {}

void CVisCameraTrackInterpolated::AddKeyFrame(const CGeoVector3& position, float fov, float roll) {
  // Counts the path's keys because Full() looks at m_keys, which stays empty in this track.
  if (m_path.GetKeyCount() >= kMaxKeys) return;
  const CGeoVector3 p = TransformPoint(position);
  m_path.AddKey(p);
  if (!m_timeCurve) m_timeCurve = std::make_unique<CGeoSpline>(CGeoSpline::kTableByX);
  if (!m_rollCurve) m_rollCurve = std::make_unique<CGeoSpline>(CGeoSpline::kTableByX);
  const float length = m_path.GetLength();
  // x is time, y arc length and z field of view. The length was read after AddKey and so reaches
  // the new key: 40 with the default factor 0.1 gives time 4. The roll key below starts at time 0
  // until SetKeyTime or ScaleTimes sets it.
  m_timeCurve->AddKey({m_timeFactor * length, length, fov});
  m_lastKeyTime = m_timeFactor * length;
  m_rollCurve->AddKey({0.0f, 0.0f, roll});
  if (m_accelerated && m_timeCurve->GetKeyCount() >= 2) ComputeAcceleration();
}

std::vector<SVisCameraKeyFrame> CVisCameraTrackInterpolated::GetKeyFrames() const {
  std::vector<SVisCameraKeyFrame> keys(m_path.GetKeyCount());
  for (uint32_t k = 0; k < keys.size(); ++k) {
    keys[k].position = m_path.GetKey(k);
    if (m_timeCurve && k < m_timeCurve->GetKeyCount()) {
      keys[k].time = m_timeCurve->GetKey(k).x;
      keys[k].fov = m_timeCurve->GetKey(k).z;
    }
    if (m_rollCurve && k < m_rollCurve->GetKeyCount()) keys[k].roll = m_rollCurve->GetKey(k).z;
  }
  return keys;
}

CGeoVector3 CVisCameraTrackInterpolated::GetKeyPosition(uint32_t index) {
  if (index >= m_path.GetKeyCount()) return {};
  return m_path.GetKey(index);
}

void CVisCameraTrackInterpolated::SetAccelerated(uint32_t on) {
  m_accelerated = on;
  ComputeAcceleration();
}

void CVisCameraTrackInterpolated::ComputeAcceleration() {
  m_acceleration = 0.0f;
  if (!m_timeCurve || m_timeCurve->GetKeyCount() < 2) return;
  const CGeoVector3& second = m_timeCurve->GetKey(1);
  if (second.x > 0.0f) m_acceleration = 2.0f * second.y / (second.x * second.x);
}

// With fromLength a key's new time comes from its arc length, else from its old time: length 40,
// time 8 and factor 0.5 give 20 or 4. The roll key takes the same time, so roll stays in step with
// the path.
void CVisCameraTrackInterpolated::ScaleTimes(float factor, bool fromLength) {
  if (!m_timeCurve) return;
  for (uint32_t k = 0; k < m_timeCurve->GetKeyCount(); ++k) {
    CGeoVector3 key = m_timeCurve->GetKey(k);
    key.x = fromLength ? key.y * factor : key.x * factor;
    m_timeCurve->SetKey(k, key);
    if (m_rollCurve && k < m_rollCurve->GetKeyCount()) {
      CGeoVector3 roll = m_rollCurve->GetKey(k);
      roll.x = key.x;
      m_rollCurve->SetKey(k, roll);
    }
  }
  m_lastKeyTime = m_path.GetLength() * factor;
  ComputeAcceleration();
}

void CVisCameraTrackInterpolated::SetKeyPosition(uint32_t index, const CGeoVector3& point, bool transform) {
  if (index >= m_path.GetKeyCount()) return;
  m_path.SetKey(index, transform ? TransformPoint(point) : point);
  if (m_timeCurve && index < m_timeCurve->GetKeyCount()) {
    CGeoVector3 key = m_timeCurve->GetKey(index);
    // Read back after the path's SetKey, since moving a key can change its arc length. Its time
    // stays, so the speed towards it changes.
    key.y = m_path.GetKeyValue(index);
    m_timeCurve->SetKey(index, key);
  }
  ComputeAcceleration();
}

void CVisCameraTrackInterpolated::SetKeyTime(uint32_t index, float time) {
  if (!m_timeCurve || index >= m_timeCurve->GetKeyCount()) return;
  CGeoVector3 key = m_timeCurve->GetKey(index);
  key.x = time;
  m_timeCurve->SetKey(index, key);
  // Needs no null check of its own: AddKeyFrame creates both curves together and adds a key to
  // each.
  CGeoVector3 roll = m_rollCurve->GetKey(index);
  roll.x = time;
  m_rollCurve->SetKey(index, roll);
  if (index + 1 == m_timeCurve->GetKeyCount()) m_lastKeyTime = time;
  ComputeAcceleration();
}

void CVisCameraTrackInterpolated::SetKeyFov(uint32_t index, float fov) {
  if (!m_timeCurve || index >= m_timeCurve->GetKeyCount()) return;
  CGeoVector3 key = m_timeCurve->GetKey(index);
  key.z = fov;
  m_timeCurve->SetKey(index, key);
}

void CVisCameraTrackInterpolated::SetKeyFrame(uint32_t index, const SVisCameraKeyFrame& frame) {
  if (index >= m_path.GetKeyCount()) return;
  SetKeyPosition(index, frame.position, false);
  SetKeyFov(index, frame.fov);
  if (m_rollCurve) {
    CGeoVector3 roll = m_rollCurve->GetKey(index);
    roll.z = frame.roll;
    m_rollCurve->SetKey(index, roll);
  }
  SetKeyTime(index, frame.time);
}

bool CVisCameraTrackInterpolated::Sample(float time, float& length, float& fov) {
  if (!m_timeCurve || m_timeCurve->GetKeyCount() < 2) return false;
  const CGeoVector3 at = m_timeCurve->Evaluate(time, true);
  length = at.y;
  fov = at.z;
  const CGeoVector3& second = m_timeCurve->GetKey(1);
  // Replaces the curve's length before the second key by a start from rest. A second key at time 2
  // and length 6 gives the rate 2 * 6 / (2 * 2) = 3, so time 1 yields 1.5, and at time 2 the
  // formula would reach 6, where the curve takes over.
  if (m_accelerated && second.x > 0.0f && time < second.x) length = m_acceleration * time * time * 0.5f;
  return true;
}

// Looks up twice, time to arc length and arc length to point, so the time curve alone sets the
// speed along the path. Fewer than two keys give the origin.
CGeoVector3 CVisCameraTrackInterpolated::GetPosition(float time) {
  float length = 0.0f, fov = 0.0f;
  if (!Sample(time, length, fov)) return {};
  return TransformPoint(m_path.Evaluate(length, true));
}

SVisCameraKeyFrame CVisCameraTrackInterpolated::GetFrame(float time) {
  SVisCameraKeyFrame frame;
  float length = 0.0f, fov = 0.0f;
  if (!Sample(time, length, fov)) return frame;
  frame.position = TransformPoint(m_path.Evaluate(length, true));
  frame.time = time;
  frame.fov = fov;
  frame.roll = m_rollCurve->Evaluate(time, true).z;
  return frame;
}

// ---- the script-tag track ---------------------------------------------------------------------

CGeoVector3 CVisCameraTrackScriptTag::GetPosition(float /*time*/) {
  CGeoVector3 position;
  if (!m_world || !m_world->GetPosition(m_tag, position)) return {};
  return position;
}

SVisCameraKeyFrame CVisCameraTrackScriptTag::GetFrame(float time) {
  // Only the position is filled in: field of view keeps its default 0.8, time and roll stay 0.
  SVisCameraKeyFrame frame;
  frame.position = GetPosition(time);
  return frame;
}
