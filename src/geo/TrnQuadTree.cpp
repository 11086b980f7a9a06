/*
 * Works out which node a box belongs to and which square a node covers. The constructor prepares
 * the table of level starts and the size of the finest cell, which Place and NodeBox both build
 * on. The visibility helpers forward to the camera or body here, so the header's templates manage
 * with forward declarations.
 */
#include "geo/TrnQuadTree.h"

#include <cmath>

#include "geo/GeoCamera.h"
#include "geo/GeoConvexBody.h"

CTrnQuadTreeBase::CTrnQuadTreeBase(uint32_t levels, const CGeoBox& bounds) : m_levels(levels), m_bounds(bounds) {
  if (levels < 1 || levels > kMaxLevels) throw std::invalid_argument("CTrnQuadTree: level count");
  // Each entry is the running total of nodes above the next level, so the last one is the node
  // count: three levels give 0, 1, 5, 21.
  for (uint32_t l = 1; l <= levels; ++l) m_levelStart[l] = m_levelStart[l - 1] + (1u << (2 * (l - 1)));
  const float cells = static_cast<float>(1u << (levels - 1));
  m_cellX = (bounds.max.x - bounds.min.x) / cells;
  m_cellZ = (bounds.max.z - bounds.min.z) / cells;
}

CTrnQuadTreeBase::SPlace CTrnQuadTreeBase::Place(const CGeoBox& box) const {
  const uint32_t last = (1u << (m_levels - 1)) - 1;
  // Finest cell of a coordinate, held inside the tree on both sides (NaN too).
  auto cell = [last](float offset, float size) -> uint32_t {
    const float v = offset / size;
    if (!(v > 0.0f)) return 0;
    if (v >= static_cast<float>(last)) return last;
    return static_cast<uint32_t>(v);
  };
  const uint32_t x0 = cell(box.min.x - m_bounds.min.x, m_cellX);
  const uint32_t x1 = cell(box.max.x - m_bounds.min.x, m_cellX);
  const uint32_t z0 = cell(box.min.z - m_bounds.min.z, m_cellZ);
  const uint32_t z1 = cell(box.max.z - m_bounds.min.z, m_cellZ);
  uint32_t a = x0 ^ x1;
  uint32_t b = z0 ^ z1;
  uint32_t shift = 0;
  // Each shift climbs one level until both corners share a cell. With 4 levels, x cells 4 and 6 in
  // one z row differ by binary 10, so two shifts give level 2, x 1.
  while ((a | b) != 0) {
    a >>= 1;
    b >>= 1;
    ++shift;
  }
  return {m_levels - shift, x0 >> shift, z0 >> shift};
}

CGeoBox CTrnQuadTreeBase::NodeBox(uint32_t level, uint32_t x, uint32_t z, float bottom, float top) const {
  const uint32_t s = m_levels - level;
  // The far edges use the next node's index, so neighbours get exactly the same value for their
  // common edge.
  return {static_cast<float>(x << s) * m_cellX + m_bounds.min.x, bottom,
          static_cast<float>(z << s) * m_cellZ + m_bounds.min.z, static_cast<float>((x + 1) << s) * m_cellX + m_bounds.min.x,
          top, static_cast<float>((z + 1) << s) * m_cellZ + m_bounds.min.z};
}

EGeoClass CTrnQuadTreeBase::Classify(const CGeoCamera& camera, const CGeoBox& box) { return camera.ClassifyBox(box); }
bool CTrnQuadTreeBase::IsVisible(const CGeoCamera& camera, const CGeoBox& box) { return camera.IsBoxVisible(box); }
EGeoClass CTrnQuadTreeBase::Classify(const CGeoConvexBody& body, const CGeoBox& box) { return body.ClassifyBox(box); }
bool CTrnQuadTreeBase::IsVisible(const CGeoConvexBody& body, const CGeoBox& box) {
  return body.ClassifyBox(box) != kGeoOutside;
}
