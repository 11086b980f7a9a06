/*
 * Runs range queries by handing the query object itself to the spatial index, which writes the
 * entities it finds into the query's storage. A query method takes the mask through Begin and
 * forwards its shape only if an index exists; without one the stored results stay as they were.
 * One query per thread is kept for reuse, and its out flag decides which holder may use it.
 */
#include "gd/world/GdSpatialQuery.h"

namespace {
struct SKeptSpatialQuery {
  CGdSpatialQuery query;
  bool out = false;
};
thread_local SKeptSpatialQuery t_keptSpatialQuery;
}  // namespace

CGdReusedSpatialQuery::CGdReusedSpatialQuery() : m_query(&m_own) {
  SKeptSpatialQuery& kept = t_keptSpatialQuery;
  // A second holder made on this thread while the first still lives stays on its own query, so an
  // inner test cannot overwrite results the outer one is reading.
  if (kept.out) return;
  kept.out = true;
  // The last user's results are still stored; clearing drops them but keeps the capacity.
  kept.query.Clear();
  m_query = &kept.query;
}

CGdReusedSpatialQuery::~CGdReusedSpatialQuery() {
  // Only the holder that took the kept query lowers the flag; an inner holder leaves it raised for
  // the outer one.
  if (m_query != &m_own) t_keptSpatialQuery.out = false;
}

void CGdSpatialQuery::QueryAll(SGdCategoryMask mask) {
  if (const CGdSpatialIndex* index = Begin(mask)) index->QueryAll(*this, mask);
}

void CGdSpatialQuery::QueryCircle(const SGdPoint2& point, float radius, SGdCategoryMask mask) {
  // The map point's y is the world's z.
  if (const CGdSpatialIndex* index = Begin(mask)) index->QueryCircle(*this, {point.x, 0.0f, point.y}, radius, mask);
}

void CGdSpatialQuery::QueryCircleAt(const CGeoVector3& point, float radius, SGdCategoryMask mask) {
  if (const CGdSpatialIndex* index = Begin(mask)) index->QueryCircle(*this, point, radius, mask);
}

void CGdSpatialQuery::QueryNearPoint(const SGdPoint2& point, SGdCategoryMask mask) {
  if (const CGdSpatialIndex* index = Begin(mask)) index->QueryNearPoint(*this, {point.x, 0.0f, point.y}, mask);
}

void CGdSpatialQuery::QueryNearPoint(const CGeoVector3& point, SGdCategoryMask mask) {
  if (const CGdSpatialIndex* index = Begin(mask)) index->QueryNearPoint(*this, point, mask);
}

void CGdSpatialQuery::QueryRect(const SRect& rect, SGdCategoryMask mask) {
  if (const CGdSpatialIndex* index = Begin(mask)) {
    index->QueryRect(*this, rect.minX, rect.minZ, rect.maxX, rect.maxZ, mask);
  }
}

void CGdSpatialQuery::QueryRect(const SGdPoint2& corner, const SGdPoint2& farCorner, SGdCategoryMask mask) {
  if (const CGdSpatialIndex* index = Begin(mask)) {
    index->QueryRect(*this, corner.x, corner.y, farCorner.x, farCorner.y, mask);
  }
}

void CGdSpatialQuery::QueryBox(const CGeoBox& box, SGdCategoryMask mask) {
  if (const CGdSpatialIndex* index = Begin(mask)) index->QueryBox(*this, box, mask);
}

void CGdSpatialQuery::QuerySphere(const CGeoSphere& sphere, SGdCategoryMask mask) {
  if (const CGdSpatialIndex* index = Begin(mask)) index->QuerySphere(*this, sphere, mask);
}

void CGdSpatialQuery::QueryOrientedBox(const CGeoOBB& box, SGdCategoryMask mask) {
  if (const CGdSpatialIndex* index = Begin(mask)) index->QueryOrientedBox(*this, box, mask);
}

void CGdSpatialQuery::QueryFrustum(const SGeoPlaneSet& planes, SGdCategoryMask mask) {
  if (const CGdSpatialIndex* index = Begin(mask)) index->QueryFrustum(*this, planes, mask);
}

void CGdSpatialQuery::QueryRay(const CGeoRay& ray, float maxDistance, SGdCategoryMask mask) {
  if (const CGdSpatialIndex* index = Begin(mask)) index->QueryRay(*this, ray, maxDistance, mask);
}
