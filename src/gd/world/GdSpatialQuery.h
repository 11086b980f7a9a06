#pragma once
// The result of one range query on the spatial index: the entities found (not
// kept alive) and a read position. A query runs once, when it is asked for;
// reading does not run it again.

#include <cstdint>
#include <vector>

#include "gd/core/GdPoint2.h"
#include "gd/world/GdSpatialIndex.h"

class CGdEntityPositioned;

class CGdSpatialQuery {
 public:
  struct SRect {
    float minX, minZ, maxX, maxZ;
  };

  CGdSpatialQuery() = default;

  void QueryAll(SGdCategoryMask mask);
  // Map point (x, z).
  void QueryCircle(const SGdPoint2& point, float radius, SGdCategoryMask mask);
  void QueryCircleAt(const CGeoVector3& point, float radius, SGdCategoryMask mask);
  void QueryNearPoint(const SGdPoint2& point, SGdCategoryMask mask);
  void QueryNearPoint(const CGeoVector3& point, SGdCategoryMask mask);
  void QueryRect(const SRect& rect, SGdCategoryMask mask);
  void QueryRect(const SGdPoint2& corner, const SGdPoint2& farCorner, SGdCategoryMask mask);
  void QueryBox(const CGeoBox& box, SGdCategoryMask mask);
  // Per axis within the radius of the centre: height counts.
  void QuerySphere(const CGeoSphere& sphere, SGdCategoryMask mask);
  void QueryOrientedBox(const CGeoOBB& box, SGdCategoryMask mask);
  void QueryFrustum(const SGeoPlaneSet& planes, SGdCategoryMask mask);
  void QueryRay(const CGeoRay& ray, float maxDistance, SGdCategoryMask mask);

  // The entity at the read position, advancing it; null at the end.
  CGdEntityPositioned* Next() {
    return m_read < m_results.size() ? m_results[m_read++] : nullptr;
  }
  uint32_t Count() const { return static_cast<uint32_t>(m_results.size()); }
  void Rewind() { m_read = 0; }
  // A new mask for the next query; the results stay.
  void Reset(SGdCategoryMask mask) {
    m_read = 0;
    m_mask = mask;
  }
  // Keeps the storage for the next query.
  void Clear() {
    m_results.clear();
    m_read = 0;
  }
  const std::vector<CGdEntityPositioned*>& GetResults() const { return m_results; }

  void AddResult(CGdEntityPositioned* entity) { m_results.push_back(entity); }

 private:
  friend class CGdSpatialIndex;  // writes results straight into the storage

  // The index of the running game, after taking the mask.
  const CGdSpatialIndex* Begin(SGdCategoryMask mask) {
    m_mask = mask;
    return GetGdSpatialIndex();
  }

  std::vector<CGdEntityPositioned*> m_results;
  uint32_t m_read = 0;
  SGdCategoryMask m_mask;
};

// A query whose storage is kept for the next user on this thread: range tests
// run many times a step, and a fresh query allocates each time. While the
// kept one is out (a test made inside another), a query of its own is used.
class CGdReusedSpatialQuery {
 public:
  CGdReusedSpatialQuery();
  ~CGdReusedSpatialQuery();
  CGdReusedSpatialQuery(const CGdReusedSpatialQuery&) = delete;
  CGdReusedSpatialQuery& operator=(const CGdReusedSpatialQuery&) = delete;

  CGdSpatialQuery& operator*() { return *m_query; }
  CGdSpatialQuery* operator->() { return m_query; }

 private:
  CGdSpatialQuery m_own;
  CGdSpatialQuery* m_query;
};
