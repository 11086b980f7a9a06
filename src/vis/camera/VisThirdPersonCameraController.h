#pragma once
// Follows one figure (the avatar) from behind and a little above at one of
// eight zoom distances, never lets terrain or blocking objects come between
// the figure and the eye, and blends in over half a second from the camera
// that was current before.

#include <cstdint>

#include "gd/entity/GdEntityRef.h"
#include "ui/UIFX.h"
#include "vis/camera/VisCameraController.h"

class CGeoRay;

// What stops the camera besides the terrain: the distance from the ray's
// origin to the first blocking object it meets (the ray's direction is the
// length searched).
class IVisCameraBlockers {
 public:
  virtual ~IVisCameraBlockers() = default;
  virtual bool FirstHit(const CGeoRay& ray, float& distance) const = 0;
};

class CVisThirdPersonCameraController : public CVisLookAtCameraController {
 public:
  static constexpr uint32_t kZoomSteps = 8;
  static constexpr float kZoomTable[kZoomSteps] = {6, 10, 12, 15, 18, 22, 26, 30};

  // Following nothing yet, at the farthest step. `blockers` (not owned) may
  // be null: only the terrain stops the camera.
  CVisThirdPersonCameraController(CDspView* view, const char* name, const IVisCameraBlockers* blockers,
                                  const CTrnHeightField* heights = nullptr);
  // The look-at record, then this one's; a zoom step outside 0-7 refuses the
  // record (std::runtime_error naming it). `previous` is the camera a running
  // blend comes from.
  CVisThirdPersonCameraController(CDspView* view, const IVisCameraBlockers* blockers,
                                  CVisCameraController* previous, CBaseStreamInput& in,
                                  const CTrnHeightField* heights = nullptr);

  void WriteState(CBaseStreamOutput& out) const override;
  void Save(CBaseStreamOutput& out) const override;
  void Update() override;
  void Rotate(const CGeoVector3& delta) override;
  void SetAngles(float* pitch, float* yaw, float* roll) override;
  void SetPosition(const CGeoVector3& point) override;
  void MoveTo(const CGeoVector3& /*point*/) override {}
  // The first step whose distance is not below it (the last when none).
  void SetDistance(float distance) override;
  void SetZoomStep(int8_t step) override;
  int32_t GetZoomLevel() const override { return m_zoomStep; }

  // Starts the 0.5 s blend from `previous` onto the entity's visual (null:
  // follow nothing).
  void StartFollowing(const SGdEntityRef* entity, CVisCameraController* previous);
  // Terrain and objects along the view behind the focus: how far the eye may
  // be, never under 0.3 m.
  float ObstacleDistance(const CGeoVector3& forward, float distance) const;

  bool HasEntity() const { return m_hasEntity != 0; }
  const SGdEntityRef& GetEntity() const { return m_entity; }
  bool IsBlending() const { return m_blending != 0; }
  float GetUsedDistance() const { return m_usedDistance; }
  void SetHeightOffset(float offset) { m_heightOffset = offset; }

 private:
  void SelectStep(int32_t step);
  // Height offset to zoom step, as both records end.
  void WriteFollowFields(CBaseStreamOutput& out) const;

  SGdEntityRef m_entity{};
  SmoothValue m_blend{1.0f, 0.0f, 2.0f, 0.5f};
  float m_heightOffset = 0.0f;
  uint32_t m_kept = 0;
  uint32_t m_blending = 0;
  uint32_t m_hasEntity = 0;
  float m_lastTime = 0.0f;
  CVisCameraController* m_previous = nullptr;
  CGeoVector3 m_startAnchor;
  CGeoVector3 m_facing{0.0f, 0.0f, 1.0f};
  const IVisCameraBlockers* m_blockers = nullptr;
  int8_t m_zoomStep = 7;
  float m_distanceLimit = 30.0f;
  float m_usedDistance = 30.0f;
};
