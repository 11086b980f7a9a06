#pragma once
// Camera tracks: for a time into a take, where a point is (the eye or the
// focus of the cut-scene camera) and, for the eye's track, its field of view
// and roll. Four kinds: a fixed position whose field of view and roll still
// change, a smooth path through the keys, a jump cut from key to key, and the
// position of a scripted entity. A track with a script tag is relative to
// that entity: its key positions are offsets pointing from the camera point
// back to the entity.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/GeoTransform.h"
#include "base/GeoVector3.h"
#include "geo/GeoSpline.h"

class CBaseStreamOutput;

struct SVisCameraKeyFrame {
  CGeoVector3 position;
  float time = 0.0f;
  float fov = 0.8f;
  float roll = 0.0f;
};

// How tracks find the entity a script tag names.
class IVisCameraTagWorld {
 public:
  virtual ~IVisCameraTagWorld() = default;
  // The world transform of the tagged entity's visual node; false when there
  // is no such entity or it has no visual.
  virtual bool GetTransform(const std::string& tag, CGeoTransform& out) const = 0;
  // The tagged entity's visual position; false when no entity has the tag.
  virtual bool GetPosition(const std::string& tag, CGeoVector3& out) const = 0;
};
class CVisManager;
// The running game's: entities by script tag, their nodes from the visual
// manager's registry (none without a manager).
class CVisGameCameraTagWorld final : public IVisCameraTagWorld {
 public:
  explicit CVisGameCameraTagWorld(const CVisManager* services = nullptr) : m_services(services) {}
  void SetServices(const CVisManager* services) { m_services = services; }
  bool GetTransform(const std::string& tag, CGeoTransform& out) const override;
  bool GetPosition(const std::string& tag, CGeoVector3& out) const override;

 private:
  const CVisManager* m_services;
};

enum EVisCameraTrackKind : uint32_t {
  kVisTrackFixedPosition = 0,
  kVisTrackInterpolated = 1,
  kVisTrackJumpCut = 2,
  kVisTrackScriptTag = 3,
};

class CVisCameraTrack {
 public:
  // A track keeps at most this many keys (its record's count is 8-bit).
  static constexpr uint32_t kMaxKeys = 255;

  explicit CVisCameraTrack(const IVisCameraTagWorld* world);
  virtual ~CVisCameraTrack() = default;
  CVisCameraTrack(const CVisCameraTrack&) = delete;
  CVisCameraTrack& operator=(const CVisCameraTrack&) = delete;

  // A key at the transformed position; its time follows from the distance
  // (the take reader sets the real one right after). Keys past kMaxKeys are
  // dropped.
  virtual void AddKeyFrame(const CGeoVector3& position, float fov, float roll) = 0;
  // Tag, relative rotation, last key time, time factor (no version byte).
  void WriteState(CBaseStreamOutput& out) const;
  virtual std::vector<SVisCameraKeyFrame> GetKeyFrames() const { return m_keys; }
  virtual uint32_t GetKeyFrameCount() const { return static_cast<uint32_t>(m_keys.size()); }
  virtual CGeoVector3 GetPosition(float time) = 0;
  virtual SVisCameraKeyFrame GetFrame(float time) = 0;
  virtual CGeoVector3 GetKeyPosition(uint32_t index);
  virtual uint32_t GetType() const = 0;
  void Rebase(const std::string& tag);
  // Version 1, the state, an 8-bit key count and each key's position and time.
  void Save(CBaseStreamOutput& out) const;
  virtual void ScaleTimes(float /*factor*/, bool /*fromLength*/) {}
  virtual void SelectKey(uint32_t /*index*/) {}
  void SetScriptTag(const std::string& tag) {
    m_tag = tag;
    m_transformSeen = false;
  }
  virtual void SetKeyPosition(uint32_t index, const CGeoVector3& point, bool transform);
  virtual void SetKeyTime(uint32_t index, float time);
  virtual void SetKeyFov(uint32_t index, float fov);
  virtual void SetKeyFrame(uint32_t index, const SVisCameraKeyFrame& frame);
  // Without a tag the point; else the entity's translation minus the point
  // (turned into the entity's axes with relative rotation). An entity
  // without a visual keeps the transform seen last; one never seen with a
  // visual (a fallen avatar's marker) stands at its position, unturned.
  CGeoVector3 TransformPoint(const CGeoVector3& point);
  void ApplyTransformToKeys();

  const std::string& GetScriptTag() const { return m_tag; }
  void SetRelativeRotation(uint32_t on) { m_relativeRotation = on; }
  // The last key's time: the track's duration.
  float GetDuration() const { return m_lastKeyTime; }
  CGeoSpline& GetPath() { return m_path; }

 protected:
  bool Full() const { return m_keys.size() >= kMaxKeys; }
  // The next key's time from the distance to the last key.
  float TimeByDistance(const CGeoVector3& p) const;

  const IVisCameraTagWorld* m_world;
  std::vector<SVisCameraKeyFrame> m_keys;
  std::string m_tag;
  uint32_t m_relativeRotation = 0;
  float m_lastKeyTime = 0.0f;
  float m_timeFactor = 0.1f;
  CGeoSpline m_path{CGeoSpline::kTableByLength};
  CGeoTransform m_entityTransform;
  bool m_transformSeen = false;
};

// The fixed-position and jump-cut tracks step a cursor through their keys.
class CVisCameraTrackCursor : public CVisCameraTrack {
 public:
  using CVisCameraTrack::CVisCameraTrack;
  SVisCameraKeyFrame GetFrame(float time) override;
  void SelectKey(uint32_t index) override;
  int32_t GetCursor() const { return m_cursor; }

 protected:
  // One key further when the time passed the next key's; back to the first
  // when the time lies before the cursor's key (the take started again).
  void Advance(float time);
  int32_t m_cursor = -1;
};

class CVisCameraTrackFixedPosition : public CVisCameraTrackCursor {
 public:
  explicit CVisCameraTrackFixedPosition(const IVisCameraTagWorld* world);
  void AddKeyFrame(const CGeoVector3& position, float fov, float roll) override;
  CGeoVector3 GetPosition(float time) override;
  uint32_t GetType() const override { return kVisTrackFixedPosition; }
  void SetKeyPosition(uint32_t index, const CGeoVector3& point, bool transform) override;
};

class CVisCameraTrackJumpCut : public CVisCameraTrackCursor {
 public:
  explicit CVisCameraTrackJumpCut(const IVisCameraTagWorld* world);
  void AddKeyFrame(const CGeoVector3& position, float fov, float roll) override;
  CGeoVector3 GetPosition(float time) override;
  uint32_t GetType() const override { return kVisTrackJumpCut; }
};

class CVisCameraTrackInterpolated : public CVisCameraTrack {
 public:
  explicit CVisCameraTrackInterpolated(const IVisCameraTagWorld* world);
  void AddKeyFrame(const CGeoVector3& position, float fov, float roll) override;
  std::vector<SVisCameraKeyFrame> GetKeyFrames() const override;
  uint32_t GetKeyFrameCount() const override { return m_path.GetKeyCount(); }
  CGeoVector3 GetPosition(float time) override;
  SVisCameraKeyFrame GetFrame(float time) override;
  CGeoVector3 GetKeyPosition(uint32_t index) override;
  uint32_t GetType() const override { return kVisTrackInterpolated; }
  void ScaleTimes(float factor, bool fromLength) override;
  void SetKeyPosition(uint32_t index, const CGeoVector3& point, bool transform) override;
  void SetKeyTime(uint32_t index, float time) override;
  void SetKeyFov(uint32_t index, float fov) override;
  void SetKeyFrame(uint32_t index, const SVisCameraKeyFrame& frame) override;
  bool IsAccelerated() const { return m_accelerated != 0; }
  void SetAccelerated(uint32_t on);
  float GetAcceleration() const { return m_acceleration; }

 private:
  // a = 2 s1 / t1^2 from the second key; none while that key's time is not
  // above 0 (the division would give an infinite rate).
  void ComputeAcceleration();
  // Time, arc length and field of view at the time; false with fewer than
  // two keys.
  bool Sample(float time, float& length, float& fov);

  uint32_t m_accelerated = 0;
  float m_acceleration = 0.0f;
  std::unique_ptr<CGeoSpline> m_timeCurve;
  std::unique_ptr<CGeoSpline> m_rollCurve;
};

class CVisCameraTrackScriptTag : public CVisCameraTrack {
 public:
  using CVisCameraTrack::CVisCameraTrack;
  void AddKeyFrame(const CGeoVector3&, float, float) override {}
  // The tagged entity's visual position, the origin without one.
  CGeoVector3 GetPosition(float time) override;
  SVisCameraKeyFrame GetFrame(float time) override;
  uint32_t GetType() const override { return kVisTrackScriptTag; }
  void SetKeyPosition(uint32_t, const CGeoVector3&, bool) override {}
  void SetKeyTime(uint32_t, float) override {}
};
