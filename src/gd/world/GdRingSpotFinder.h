#pragma once
// Hands out free spots around a way point one after another, one for each
// member of a group: the point itself first when it is free, then points on
// rings of growing radius, each call going on where the last one stopped.
// Walking and flying members have separate ring walks.

#include <cstdint>
#include <vector>

#include "gd/core/GdPoint2.h"

class CGdFigure;

class CGdRingSpotFinder {
 public:
  // Only the range's maximum is used. The members are looked up at once.
  CGdRingSpotFinder(const SGdPoint2& centre, uint32_t sector, const SGdPoint2& range, uint8_t sizeClass,
                    const std::vector<uint32_t>& members, uint32_t anySector);

  // The next spot for a member of the size class, walking or flying; (0, 0)
  // once the rings are used up.
  SGdPoint2 GetSpot(uint32_t flying, uint8_t sizeClass);
  SGdPoint2 NextRingSpot();
  bool IsSpotFree(const SGdPoint2& p);

  float GetMaxRing() const { return m_maxRing; }

 private:
  uint8_t m_sizeClass = 1;
  float m_radius = 0.0f;
  float m_flyRadius = 0.0f;
  uint32_t m_sector = 0;
  SGdPoint2 m_centre;
  uint32_t m_flying = 0;
  std::vector<const CGdFigure*> m_members;
  float m_maxRing = 0.0f;
  float m_walkRing = 1.0f;
  float m_walkIndex = 0.0f;
  uint32_t m_walkFirst = 1;
  uint32_t m_anySector = 0;
  float m_flyRing = 1.0f;
  float m_flyIndex = 0.0f;
  uint32_t m_flyFirst = 1;
};
