#pragma once
// The way points of a walk: the points in walking order, the index of the
// current one (255 before the walk begins) and the back-and-forth of patrols.
// Only the first 255 points can be walked: the index after 254 reads as a
// walk not begun.

#include <cstdint>
#include <vector>

#include "gd/core/GdPoint2.h"

class CBaseStreamInput;
class CBaseStreamOutput;

class CGdWayPointManager {
 public:
  static constexpr uint8_t kVersion = 1;
  static constexpr uint8_t kNotBegun = 255;

  void SetWayPoints(const std::vector<SGdPoint2>& points) { m_points = points; }
  void SetPatrol(uint32_t patrol) { m_patrol = patrol; }
  // (0, 0) before the walk begins or past the last point.
  SGdPoint2 GetCurrentWayPoint() const;
  // Advances and returns the new current point, (0, 0) when there is none:
  // 0, 1, ..., n-1 once; with a patrol 0, 1, ..., n-1, n-2, ..., 0, 1, ...
  SGdPoint2 NextWayPoint();
  // A patrol's points, else those from the current one on (none before the
  // walk begins).
  void GetRemainingWayPoints(std::vector<SGdPoint2>& points) const;

  const std::vector<SGdPoint2>& GetWayPoints() const { return m_points; }
  uint8_t GetCurrentIndex() const { return m_current; }

  // u8 version 1, u16 count, the points, u8 index, u32 patrol, u32 backward.
  void Save(CBaseStreamOutput& out) const;
  // Appends the points; another version, or more points than the bytes left
  // hold, throws std::runtime_error.
  void Load(CBaseStreamInput& in);
  // Index, patrol and backward; not the points.
  void WriteCrc(CBaseStreamOutput& out) const;

 private:
  SGdPoint2 PointAt(uint8_t index) const;

  std::vector<SGdPoint2> m_points;
  uint8_t m_current = kNotBegun;
  uint32_t m_patrol = 0;
  uint32_t m_backward = 0;
};
