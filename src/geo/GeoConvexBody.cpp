/*
 * Builds and edits a convex polyhedron whose faces are linked by neighbour indices, and tests
 * volumes against the face planes. The builders all end in SetFromCorners; IncludePoint takes out
 * the faces a point sees and closes the hole with triangles; Transform moves the edges and renews
 * the planes. Each change to the edges is followed by UpdateBounds, since ClassifySphere relies on
 * the bounds. Removed faces are switched off, not erased, so that indices stay valid, and readers
 * must skip inactive slots.
 */
#include "geo/GeoConvexBody.h"

#include <cmath>

#include "base/GeoOBB.h"
#include "base/GeoSphere.h"
#include "base/GeoTransform.h"
#include "geo/GeoCamera.h"

namespace {

// Corners and the neighbour across each edge of the six faces of a body built
// from eight corners; edge k runs from corner k to corner k + 1 of the face.
constexpr uint32_t kFaceCorners[6][4] = {{0, 3, 2, 1}, {0, 1, 5, 4}, {2, 3, 7, 6},
                                         {1, 2, 6, 5}, {3, 0, 4, 7}, {4, 5, 6, 7}};
// Must agree with the corner table: edge 0 of face 0 runs from corner 0 to 3, and its neighbour,
// face 4, holds the same edge from 3 to 0.
constexpr uint32_t kFaceNeighbours[6][4] = {{4, 2, 3, 1}, {0, 3, 5, 4}, {0, 4, 5, 3},
                                            {0, 2, 5, 1}, {0, 1, 5, 2}, {1, 3, 2, 4}};

// radiusOf gives the volume's half extent along the normal, scaled by the normal's length, so
// normals need not be unit. With normal (0, 0, 2), d = 0 and a sphere of radius 1, r is 2: centre
// z = -2 gives -4 + 2 < 0, outside; z = 0.5 gives 1 - 2 < 0, crossing. The loop goes on after a
// crossing because a later face may still exclude the volume. A body without active faces answers
// inside.
EGeoClass ClassifyFaces(const std::vector<SGeoConvexFace>& faces, const CGeoVector3& centre, auto radiusOf) {
  EGeoClass result = kGeoInside;
  for (const SGeoConvexFace& f : faces) {
    if (!f.active) continue;
    const float r = radiusOf(f.normal);
    const float m = f.normal.Dot(centre);
    if (m + r < f.d) return kGeoOutside;
    if (m - r < f.d) result = kGeoIntersect;
  }
  return result;
}

}  // namespace

// The plane of the first two edges; a face with collapsed corners (the apex of
// a pyramid) takes the first pair of edges that still spans a plane.
void CGeoConvexBody::SetPlaneFromEdges(SGeoConvexFace& f) {
  const size_t n = f.edges.size();
  for (size_t k = 0; k < n; ++k) {
    const SGeoConvexEdge& e0 = f.edges[k];
    const SGeoConvexEdge& e1 = f.edges[(k + 1) % n];
    // The winding makes the normal point inward: in a unit box face 0 has edges (1, 0, 0) and (0,
    // 1, 0), giving (0, 0, 1). If no pair spans a plane, normal and d end as 0 and the face
    // excludes nothing.
    f.normal = (e0.end - e0.start).Cross(e1.end - e1.start);
    f.d = f.normal.Dot(e0.start);
    if (f.normal.LengthSquared() != 0.0f) return;
  }
}

void CGeoConvexBody::SetFromCorners(const CGeoVector3 (&c)[8]) {
  m_faces.assign(6, SGeoConvexFace());
  for (uint32_t i = 0; i < 6; ++i) {
    SGeoConvexFace& f = m_faces[i];
    f.active = 1;
    f.edges.resize(4);
    for (uint32_t k = 0; k < 4; ++k) {
      f.edges[k].start = c[kFaceCorners[i][k]];
      f.edges[k].end = c[kFaceCorners[i][(k + 1) % 4]];
      f.edges[k].neighbour = kFaceNeighbours[i][k];
    }
    SetPlaneFromEdges(f);
  }
  UpdateBounds();
}

void CGeoConvexBody::SetFromBox(const CGeoBox& box) {
  CGeoVector3 c[8];
  box.GetCorners(c);
  SetFromCorners(c);
}

void CGeoConvexBody::SetFromTransformedBox(const CGeoBox& box, const CGeoTransform& t) {
  CGeoVector3 c[8];
  box.GetCorners(c);
  for (CGeoVector3& p : c) p = t.TransformPoint(p);
  SetFromCorners(c);
}

void CGeoConvexBody::SetFromCamera(const CGeoCamera& camera) { SetFromCorners(camera.GetCorners()); }

void CGeoConvexBody::SetFromFrustum(const CGeoVector3& apex, float a, float b, float c) {
  const float sx = apex.z < c ? -1.0f : 1.0f;
  const float dx = c / a * sx;
  const float dy = c / b;
  // Corners 0 to 3 coincide, so face 0 has no area and excludes nothing, and the four sides become
  // triangles with one zero-length edge.
  const CGeoVector3 corners[8] = {apex, apex, apex, apex,
                                  apex + CGeoVector3(-dx, -dy, c), apex + CGeoVector3(-dx, dy, c),
                                  apex + CGeoVector3(dx, dy, c),   apex + CGeoVector3(dx, -dy, c)};
  SetFromCorners(corners);
  SGeoConvexFace& far = m_faces[5];
  // The flag makes Transform carry this plane along instead of deriving it from the edges; the
  // corners still serve edges and bounds.
  far.explicitPlane = 1;
  far.normal = apex;
  far.d = apex.LengthSquared();
}

// Growing may move the faces in memory, so references into m_faces must not be held across this
// call.
uint32_t CGeoConvexBody::AllocateFace() {
  for (uint32_t i = static_cast<uint32_t>(m_faces.size()); i-- > 0;) {
    if (!m_faces[i].active) {
      SGeoConvexFace& f = m_faces[i];
      f.active = 1;
      f.removed = 0;
      f.explicitPlane = 0;
      f.edges.clear();
      return i;
    }
  }
  const uint32_t first = static_cast<uint32_t>(m_faces.size());
  m_faces.resize(first + 8);
  m_faces[first].active = 1;
  return first;
}

void CGeoConvexBody::IncludePoint(const CGeoVector3& p) {
  // 1. Faces that see the point go.
  bool any = false;
  for (SGeoConvexFace& f : m_faces) {
    f.removed = 0;
    // A point exactly on a plane does not see that face, so a point inside or on the body changes
    // nothing.
    if (f.active && f.normal.Dot(p) - f.d < 0.0f) {
      f.active = 0;
      f.removed = 1;
      any = true;
    }
  }
  if (!any) return;

  // 2. The silhouette: edges of kept faces whose neighbour went.
  struct SSil {
    uint32_t face;
    uint32_t edge;
    CGeoVector3 start, end;
  };
  std::vector<SSil> sil;
  for (uint32_t fi = 0; fi < m_faces.size(); ++fi) {
    SGeoConvexFace& f = m_faces[fi];
    if (!f.active) continue;
    for (uint32_t k = 0; k < f.edges.size(); ++k) {
      SGeoConvexEdge& e = f.edges[k];
      // `removed` marks only faces lost in this call, so slots that were inactive before do not
      // open an edge.
      e.silhouette = e.neighbour < m_faces.size() && m_faces[e.neighbour].removed ? 1 : 0;
      if (e.silhouette) sil.push_back({fi, k, e.start, e.end});
    }
  }
  if (sil.empty()) {
    UpdateBounds();
    return;
  }

  // 3. Loop order: each edge is followed by the one that starts where it ends.
  std::vector<SSil> loop;
  std::vector<bool> used(sil.size(), false);
  loop.push_back(sil[0]);
  used[0] = true;
  while (loop.size() < sil.size()) {
    size_t next = sil.size();
    for (size_t i = 0; i < sil.size() && next == sil.size(); ++i) {
      if (!used[i] && sil[i].start == loop.back().end) next = i;
    }
    // A loop broken by rounding goes on with the first edge not yet placed.
    for (size_t i = 0; i < sil.size() && next == sil.size(); ++i) {
      if (!used[i]) next = i;
    }
    used[next] = true;
    loop.push_back(sil[next]);
  }

  // 4. A triangle from each silhouette edge to the point.
  const size_t n = loop.size();
  std::vector<uint32_t> created(n);
  // All slots are taken before any is filled: the triangles name each other by index, and a later
  // growth would break the reference used below.
  for (size_t i = 0; i < n; ++i) created[i] = AllocateFace();
  for (size_t i = 0; i < n; ++i) {
    const SSil& s = loop[i];
    SGeoConvexFace& f = m_faces[created[i]];
    f.edges.resize(3);
    f.edges[0] = {s.end, s.start, 0, s.face};
    // Side edges link to the triangles before and after in the loop, wrapping round: with n = 4,
    // triangle 0 borders triangles 3 and 1.
    f.edges[1] = {s.start, p, 0, created[(i + n - 1) % n]};
    f.edges[2] = {p, s.end, 0, created[(i + 1) % n]};
    // Equals the cross product of edges 0 and 1, so SetPlaneFromEdges finds the same plane after a
    // Transform.
    f.normal = (s.start - p).Cross(s.start - s.end);
    f.d = f.normal.Dot(p);
    // The kept face must point at the new triangle; its old index names a removed slot, which may
    // already be in use again.
    m_faces[s.face].edges[s.edge].neighbour = created[i];
  }
  UpdateBounds();
}

void CGeoConvexBody::Transform(const CGeoTransform& t) {
  // Any direction not parallel to the normal would do; a parallel one would make u zero and the
  // three points coincide.
  static const CGeoVector3 kSkew{0.2345f, 0.3456f, 0.4576f};
  for (SGeoConvexFace& f : m_faces) {
    // An explicit plane moves through three of its points: the one nearest
    // the origin and that one moved along two directions within the plane.
    CGeoVector3 q[3];
    if (f.active && f.explicitPlane) {
      // For normal (0, 0, 2) and d = 6 this is (0, 0, 3), and normal . p0 is 6 again.
      const CGeoVector3 p0 = f.normal * (f.d / f.normal.LengthSquared());
      const CGeoVector3 u = f.normal.Cross(kSkew);
      q[0] = t.TransformPoint(p0);
      q[1] = t.TransformPoint(p0 + u);
      q[2] = t.TransformPoint(p0 + f.normal.Cross(u));
    }
    for (SGeoConvexEdge& e : f.edges) {
      e.start = t.TransformPoint(e.start);
      e.end = t.TransformPoint(e.end);
    }
    if (!f.active) continue;
    if (f.explicitPlane) {
      CGeoVector3 n = (q[1] - q[0]).Cross(q[2] - q[0]);
      if (n.Dot(t.TransformVector(f.normal)) < 0.0f) n = -n;  // stays on the body's side
      f.normal = n;
      f.d = n.Dot(q[0]);
    } else if (f.edges.size() >= 2) {
      SetPlaneFromEdges(f);
    }
  }
  UpdateBounds();
}

// The centre is the mean of the edge starts, so a corner counts once for each face it belongs to.
// The sphere encloses every corner but need not be the smallest; without active edges both values
// are 0.
void CGeoConvexBody::UpdateBounds() {
  CGeoVector3 sum;
  uint32_t count = 0;
  for (const SGeoConvexFace& f : m_faces) {
    if (!f.active) continue;
    for (const SGeoConvexEdge& e : f.edges) {
      sum += e.start;
      ++count;
    }
  }
  m_center = count ? sum * (1.0f / static_cast<float>(count)) : CGeoVector3();
  float r2 = 0.0f;
  for (const SGeoConvexFace& f : m_faces) {
    if (!f.active) continue;
    for (const SGeoConvexEdge& e : f.edges) r2 = std::fmax(r2, (e.start - m_center).LengthSquared());
  }
  m_radius = std::sqrt(r2);
}

EGeoClass CGeoConvexBody::ClassifyBox(const CGeoBox& box) const {
  const CGeoVector3 h = box.GetSize() * 0.5f;
  return ClassifyFaces(m_faces, box.GetCenter(), [&](const CGeoVector3& n) {
    // Half size (1, 2, 3) against normal (0, -2, 0) reaches 4.
    return h.x * std::fabs(n.x) + h.y * std::fabs(n.y) + h.z * std::fabs(n.z);
  });
}

EGeoClass CGeoConvexBody::ClassifyOrientedBox(const CGeoOBB& box) const {
  return ClassifyFaces(m_faces, box.center, [&](const CGeoVector3& n) { return box.Radius(n); });
}

EGeoClass CGeoConvexBody::ClassifySphere(const CGeoSphere& s) const {
  const float reach = s.radius + m_radius;
  // The spheres are compared first, squared to avoid a root; this also rejects spheres off a
  // corner that no single plane excludes.
  if (reach * reach < (s.center - m_center).LengthSquared()) return kGeoOutside;
  return ClassifyFaces(m_faces, s.center, [&](const CGeoVector3& n) { return s.radius * n.Length(); });
}

void CGeoConvexBody::GetPlanes(std::vector<CGeoPlane>& out) const {
  for (const SGeoConvexFace& f : m_faces) {
    // CGeoPlane adds its distance to normal . p, hence the sign change. Planes are appended, with
    // normals of any length.
    if (f.active) out.emplace_back(f.normal, -f.d);
  }
}

void CGeoConvexBody::GetEdges(std::vector<CGeoVector3>& out) const {
  for (const SGeoConvexFace& f : m_faces) {
    if (!f.active) continue;
    for (const SGeoConvexEdge& e : f.edges) {
      out.push_back(e.start);
      out.push_back(e.end);
    }
  }
}

uint32_t CGeoConvexBody::CountFaces() const {
  uint32_t n = 0;
  for (const SGeoConvexFace& f : m_faces) n += f.active ? 1 : 0;
  return n;
}

// The number of points GetEdges appends; shared edges count once per face, so a box gives 6 * 4 *
// 2 = 48.
uint32_t CGeoConvexBody::CountEdgePoints() const {
  uint32_t n = 0;
  for (const SGeoConvexFace& f : m_faces) n += f.active ? 2 * static_cast<uint32_t>(f.edges.size()) : 0;
  return n;
}
