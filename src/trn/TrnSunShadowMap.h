#pragma once
// How much sunlight the terrain lets through to every point of itself and to
// what stands on it, with a soft edge for the sun's disc. Computed row by row
// in the sun's own frame and spread over frames under a cycle budget: the
// last complete computation is sampled while the next one fills the other
// slot. `CTrnSunShadowDriver` starts computations as the sun moves and hands
// the results to the display.

#include <cstdint>
#include <memory>

#include "base/GeoMatrix.h"
#include "base/GeoQuaternion.h"
#include "base/GeoVector3.h"

class CTrnHeightField;

class CTrnSunShadowMap {
 public:
  static constexpr float kSunDisc = 0.071f;  // radians

  // Arrays for the field's size, cleared; identity matrices.
  explicit CTrnSunShadowMap(const CTrnHeightField& heights);
  ~CTrnSunShadowMap();
  CTrnSunShadowMap(const CTrnSunShadowMap&) = delete;
  CTrnSunShadowMap& operator=(const CTrnSunShadowMap&) = delete;

  // Starts a computation in the other slot for light travelling along
  // `direction` (downwards, unit length) from a disc of `angularSize`.
  void Begin(const CGeoVector3& direction, float angularSize);
  // At least one row, then rows until the cycle counter passes the budget.
  void Run(uint64_t budget);
  void Finish();
  // The heights changed: no computation begun before holds any more.
  void OnHeightsChanged() { ++m_heightsVersion; }
  // True when a new computation for `direction` and `angularSize` would
  // change nothing: none runs, and the last two both ran to completion for
  // exactly that light over the current heights (so both slots and both
  // bytes of every light pair already hold its result).
  bool Holds(const CGeoVector3& direction, float angularSize) const;

  // From the complete computation: the middle of the shadow lines above a
  // world point, and the light fraction 0..1 there.
  float GetShadowHeight(const CGeoVector3& point) const;
  float GetLight(const CGeoVector3& point) const;

  uint32_t GetWidth() const { return m_width; }
  uint32_t GetHeight() const { return m_height; }
  bool IsBusy() const { return m_busy; }
  uint32_t GetRow() const { return m_row; }
  uint32_t GetCompleteSlot() const { return m_completeSlot; }
  uint32_t GetRunningSlot() const { return m_runningSlot; }
  // Low byte the newest light that reached a texel, high byte the one before.
  const uint16_t* GetLightPairs() const { return m_lightPairs.get(); }
  const int16_t* GetShadowHeights(uint32_t slot) const { return m_shadowHeights[slot].get(); }
  const CGeoMatrix44& GetTexelToWorld(uint32_t slot) const { return m_texelToWorld[slot]; }
  const CGeoMatrix44& GetWorldToTexel(uint32_t slot) const { return m_worldToTexel[slot]; }
  uint32_t GetComputations() const { return m_computations; }

 private:
  void ComputeRow();
  float Sample(const CGeoVector3& point, bool heights) const;

  const CTrnHeightField& m_heights;
  uint32_t m_width = 0;
  uint32_t m_height = 0;
  uint32_t m_widthMask = 0;
  uint32_t m_heightMask = 0;
  std::unique_ptr<int16_t[]> m_shadowHeights[2];
  std::unique_ptr<uint16_t[]> m_lightPairs;
  std::unique_ptr<float[]> m_lower;
  std::unique_ptr<float[]> m_upper;
  std::unique_ptr<float[]> m_previous;
  bool m_busy = false;
  uint32_t m_row = 0;
  uint32_t m_completeSlot = 1;
  uint32_t m_runningSlot = 0;
  CGeoVector3 m_direction;
  float m_lowSlope = 0.0f;
  float m_highSlope = 0.0f;
  float m_smoothing = 0.0f;
  float m_minimumLight = 0.0f;
  CGeoMatrix44 m_texelToWorld[2];
  CGeoMatrix44 m_worldToUnit[2];
  CGeoMatrix44 m_worldToTexel[2];
  uint32_t m_computations = 0;
  // What each slot was computed for, and whether it ran to the end.
  struct SSlotSource {
    CGeoVector3 direction;
    float angularSize = 0.0f;
    uint32_t heightsVersion = 0;
    bool complete = false;
  };
  SSlotSource m_sources[2];
  uint32_t m_heightsVersion = 0;
};

// The display's side of the sun shadow: the light pairs as a 16-bit texture
// of the map's size, the world-to-texel matrices (the display keeps the one
// before too) and the progress of the running computation.
class ITrnSunShadowTarget {
 public:
  virtual ~ITrnSunShadowTarget() = default;
  virtual void SetSunShadowMatrix(const CGeoMatrix44& worldToTexel) = 0;
  // Null when the lock fails.
  virtual uint16_t* LockSunShadow() = 0;
  virtual void UnlockSunShadow() = 0;
  virtual void SetSunShadowProgress(float progress) = 0;
  // Grows each time the texture's contents are lost (a device reset), so a
  // map that is not recomputed is uploaded again.
  virtual uint32_t GetSunShadowLosses() const { return 0; }
};

// Drives the map from the direction towards the sun, every frame: a new
// computation when the last one is complete, aimed where the sun will be,
// and a budget that grows the farther the sun has moved from it.
class CTrnSunShadowDriver {
 public:
  static constexpr uint64_t kMaxBudget = 48000000;
  // Half-way rotations with a smaller scalar part: the sun moved more than
  // about 7.6 degrees since the last start.
  static constexpr float kResetCosine = 0.9978f;

  CTrnSunShadowDriver(CTrnSunShadowMap& map, ITrnSunShadowTarget& target) : m_map(map), m_target(target) {}

  // Three computations along the sun, the first two finished at once.
  void Reset(const CGeoVector3& towardsSun);
  void Update(const CGeoVector3& towardsSun);

  // `v` turned by the unit quaternion `q` (the rotation that takes o to d is
  // the square of the half-way rotation built from them).
  static CGeoVector3 Rotate(const CGeoQuaternion& q, const CGeoVector3& v);
  // The half-way rotation from o to d; false when there is none (opposite
  // directions).
  static bool HalfWayRotation(const CGeoVector3& o, const CGeoVector3& d, CGeoQuaternion& out);

  uint32_t GetResets() const { return m_resets; }
  uint64_t GetLastBudget() const { return m_lastBudget; }

 private:
  void Upload();
  void UploadOnce();

  CTrnSunShadowMap& m_map;
  ITrnSunShadowTarget& m_target;
  CGeoVector3 m_lastStarted{0, -1, 0};
  CGeoQuaternion m_lastStep;
  uint32_t m_resets = 0;
  uint64_t m_lastBudget = 0;
  // The computation whose completed light pairs the display has.
  uint32_t m_uploaded = ~0u;
  uint32_t m_uploadedLosses = 0;
};
