#pragma once
// A convex polyhedron kept as planar faces with their edges and the face
// across each edge. It is built from a box, a transformed box, a camera's
// frustum or a light pyramid, grows into the hull of itself and a point, moves
// under a transform, and classifies boxes and spheres. The shadow map uses the
// view frustum grown towards the sun to collect every caster.

#include <cstdint>
#include <vector>

#include "base/GeoBox.h"
#include "base/GeoPlane.h"
#include "base/GeoTypes.h"
#include "base/GeoVector3.h"

class CGeoCamera;
class CGeoOBB;
class CGeoSphere;
class CGeoTransform;

struct SGeoConvexEdge {
  CGeoVector3 start;
  CGeoVector3 end;
  uint8_t silhouette = 0;
  uint32_t neighbour = 0;  // the face across the edge
};

struct SGeoConvexFace {
  uint8_t active = 0;
  uint8_t removed = 0;   // taken away by the last point inclusion
  uint8_t explicitPlane = 0;
  // Inside when normal . p >= d; normals point into the body, any length.
  CGeoVector3 normal;
  float d = 0.0f;
  std::vector<SGeoConvexEdge> edges;
};

class CGeoConvexBody {
 public:
  CGeoConvexBody() = default;

  // Six faces from eight corners in the box order: 0 (min x, min y, min z),
  // 1 (min x, max y, min z), 2 (max x, max y, min z), 3 (max x, min y, min z),
  // then the same at max z; a camera's corners come near face first.
  void SetFromCorners(const CGeoVector3 (&corners)[8]);
  void SetFromBox(const CGeoBox& box);
  void SetFromTransformedBox(const CGeoBox& box, const CGeoTransform& t);
  void SetFromCamera(const CGeoCamera& camera);
  // A pyramid from an apex: far corners apex-relative (+-c/a, +-c/b, c), the
  // x sign reversed when the apex's z is below c; the far face takes the
  // explicit plane (apex, |apex|^2).
  void SetFromFrustum(const CGeoVector3& apex, float a, float b, float c);

  // Becomes the convex hull of itself and the point.
  void IncludePoint(const CGeoVector3& p);
  void Transform(const CGeoTransform& t);
  void UpdateBounds();

  EGeoClass ClassifyBox(const CGeoBox& box) const;
  EGeoClass ClassifyOrientedBox(const CGeoOBB& box) const;
  EGeoClass ClassifySphere(const CGeoSphere& sphere) const;

  // One plane per active face (inside = front).
  void GetPlanes(std::vector<CGeoPlane>& out) const;
  // Start and end of every edge of every active face, for line drawing.
  void GetEdges(std::vector<CGeoVector3>& out) const;
  uint32_t CountFaces() const;
  uint32_t CountEdgePoints() const;

  const std::vector<SGeoConvexFace>& GetFaces() const { return m_faces; }
  const CGeoVector3& GetCenter() const { return m_center; }
  float GetRadius() const { return m_radius; }

  // Reuses the last inactive slot, else grows the faces by 8 and takes the
  // first new one.
  uint32_t AllocateFace();

 private:
  void SetPlaneFromEdges(SGeoConvexFace& f);

  std::vector<SGeoConvexFace> m_faces;
  CGeoVector3 m_center;
  float m_radius = 0.0f;
};
