#include "geo/GeoConvexBody.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "base/FastRandom.h"
#include "base/GeoOBB.h"
#include "base/GeoSphere.h"
#include "base/GeoTransform.h"

namespace {

bool Inside(const CGeoConvexBody& b, const CGeoVector3& p) {
  for (const SGeoConvexFace& f : b.GetFaces()) {
    if (f.active && f.normal.Dot(p) < f.d) return false;
  }
  return true;
}

// Whether p lies in the hull of a box and a point: p = (1 - t) q + t P for a
// q in the box and t in [0, 1], each axis bounding t linearly. Returns the
// margin by which the best t clears the tightest bound (negative: outside).
double HullMargin(const CGeoBox& box, const CGeoVector3& apex, const CGeoVector3& p) {
  double lo = 0, hi = 1;
  for (int i = 0; i < 3; ++i) {
    // min <= (p - t P) / (1 - t) <= max  <=>  t (P - min) <= p - min and t (max - P) <= max - p ... per sign.
    const double pi = p[i], ai = apex[i], mn = box.min[i], mx = box.max[i];
    for (auto [num, den] : {std::pair{pi - mn, ai - mn}, std::pair{mx - pi, mx - ai}}) {
      // t * den <= num
      if (den > 0) hi = std::min(hi, num / den);
      else if (den < 0) lo = std::max(lo, num / den);
      else if (num < 0) return -1;
    }
  }
  return hi - lo;
}

}  // namespace

TEST(CGeoConvexBody, BoxBodyClassifies) {
  CGeoConvexBody body;
  body.SetFromBox(CGeoBox(0, 0, 0, 4, 2, 6));
  EXPECT_EQ(body.CountFaces(), 6u);
  EXPECT_EQ(body.CountEdgePoints(), 48u);
  EXPECT_EQ(body.GetCenter(), CGeoVector3(2, 1, 3));
  EXPECT_FLOAT_EQ(body.GetRadius(), std::sqrt(4.0f + 1.0f + 9.0f));
  for (const SGeoConvexFace& f : body.GetFaces()) EXPECT_TRUE(Inside(body, body.GetCenter()) && f.normal.Dot({2, 1, 3}) > f.d);

  // Touching a face from inside is inside; a corner on a face from outside
  // still crosses; the outside test is strict.
  EXPECT_EQ(body.ClassifyBox(CGeoBox(0, 0, 0, 1, 1, 1)), kGeoInside);
  EXPECT_EQ(body.ClassifyBox(CGeoBox(-1, 0.5f, 0.5f, 0, 1, 1)), kGeoIntersect);
  EXPECT_EQ(body.ClassifyBox(CGeoBox(3, 1, 5, 5, 3, 7)), kGeoIntersect);
  EXPECT_EQ(body.ClassifyBox(CGeoBox(-2, 0, 0, -0.01f, 1, 1)), kGeoOutside);

  EXPECT_EQ(body.ClassifySphere(CGeoSphere(0.5f, {2, 1, 3})), kGeoInside);
  EXPECT_EQ(body.ClassifySphere(CGeoSphere(0.5f, {4.2f, 1, 3})), kGeoIntersect);
  EXPECT_EQ(body.ClassifySphere(CGeoSphere(0.5f, {40, 1, 3})), kGeoOutside);
  const CGeoOBB turned = CGeoOBB::FromBox(CGeoBox(-1, -0.4f, -1, 1, 0.4f, 1), CGeoTransform(MatrixRotationAxis(1, 0.785f), {2, 1, 3}));
  EXPECT_EQ(body.ClassifyOrientedBox(turned), kGeoInside);
  const CGeoOBB poking = CGeoOBB::FromBox(CGeoBox(-1, -0.4f, -1, 1, 0.4f, 1), CGeoTransform(MatrixRotationAxis(1, 0.785f), {3.2f, 1, 3}));
  EXPECT_EQ(body.ClassifyOrientedBox(poking), kGeoIntersect);

  std::vector<CGeoPlane> planes;
  body.GetPlanes(planes);
  ASSERT_EQ(planes.size(), 6u);
  for (const CGeoPlane& p : planes) EXPECT_EQ(p.Side({2, 1, 3}), kGeoSideFront);
  std::vector<CGeoVector3> edges;
  body.GetEdges(edges);
  EXPECT_EQ(edges.size(), 48u);
}

TEST(CGeoConvexBody, IncludingPointsBuildsTheHull) {
  const CGeoBox box(0, 0, 0, 2, 2, 2);
  CGeoConvexBody body;
  body.SetFromBox(box);
  const CGeoConvexBody before = body;
  body.IncludePoint({1, 1.5f, 1});  // inside: nothing changes
  EXPECT_EQ(body.CountFaces(), 6u);
  EXPECT_EQ(body.GetFaces().size(), before.GetFaces().size());

  struct {
    CGeoVector3 apex;
    uint32_t faces;
  } const cases[] = {
      {{1, 1, 5}, 9u},      // over one face: 5 kept + 4 new
      {{4, 1, 5}, 10u},     // beyond two faces: 4 kept + 6 new
      {{5, 6, 7}, 9u},      // beyond three faces: 3 kept + 6 new
      {{1, -3, 1.5f}, 9u},
  };
  CFastRandom rnd(31);
  for (const auto& c : cases) {
    CGeoConvexBody hull;
    hull.SetFromBox(box);
    hull.IncludePoint(c.apex);
    EXPECT_EQ(hull.CountFaces(), c.faces) << c.apex.x;
    // Removed slots are reused before the face array grows.
    EXPECT_EQ(hull.GetFaces().size(), c.faces > 12 ? 22u : 14u);
    // Every face's neighbours point back at it across the same edge.
    const auto& faces = hull.GetFaces();
    for (uint32_t i = 0; i < faces.size(); ++i) {
      if (!faces[i].active) continue;
      for (const SGeoConvexEdge& e : faces[i].edges) {
        ASSERT_TRUE(faces[e.neighbour].active);
        const auto& back = faces[e.neighbour].edges;
        EXPECT_TRUE(std::any_of(back.begin(), back.end(), [&](const SGeoConvexEdge& o) {
          return o.neighbour == i && o.start == e.end && o.end == e.start;
        })) << "face " << i;
      }
    }
    for (int k = 0; k < 400; ++k) {
      const CGeoVector3 p{rnd.NextSignedFloat() * 14 + 1, rnd.NextSignedFloat() * 14 + 1, rnd.NextSignedFloat() * 14 + 1};
      const double margin = HullMargin(box, c.apex, p);
      if (std::fabs(margin) < 1e-3) continue;
      EXPECT_EQ(Inside(hull, p), margin > 0) << p.x << " " << p.y << " " << p.z;
    }
  }

  // A second point grows the hull again.
  CGeoConvexBody twice;
  twice.SetFromBox(box);
  twice.IncludePoint({1, 1, 6});
  twice.IncludePoint({1, 1, -4});
  EXPECT_EQ(twice.CountFaces(), 12u);  // the four sides, four new faces at each end
  EXPECT_TRUE(Inside(twice, {1, 1, 5.5f}));
  EXPECT_TRUE(Inside(twice, {1, 1, -3.5f}));
  EXPECT_FALSE(Inside(twice, {1.9f, 1, 5.5f}));
}

TEST(CGeoConvexBody, TransformsAndPyramids) {
  const CGeoBox box(-1, 0, -2, 3, 1, 2);
  const CGeoTransform t(MatrixFromEuler({0.3f, -0.8f, 1.2f, 0}), {5, -2, 7});
  CGeoConvexBody moved;
  moved.SetFromBox(box);
  moved.IncludePoint({1, 4, 0});
  moved.Transform(t);
  CGeoConvexBody built;
  built.SetFromTransformedBox(box, t);
  built.IncludePoint(t.TransformPoint({1, 4, 0}));
  CFastRandom rnd(8);
  for (int k = 0; k < 300; ++k) {
    const CGeoVector3 c{rnd.NextSignedFloat() * 16 + 5, rnd.NextSignedFloat() * 16 - 2, rnd.NextSignedFloat() * 16 + 7};
    const CGeoBox probe(c - CGeoVector3(0.3f, 0.3f, 0.3f), c + CGeoVector3(0.3f, 0.3f, 0.3f));
    EXPECT_EQ(moved.ClassifyBox(probe), built.ClassifyBox(probe)) << k;
  }
  EXPECT_NEAR((moved.GetCenter() - built.GetCenter()).Length(), 0.0f, 1e-4f);

  // A light pyramid: its sides from the apex, the far face given directly.
  CGeoConvexBody pyramid;
  pyramid.SetFromFrustum({0, 0, 20}, 2.0f, 4.0f, 10.0f);
  EXPECT_EQ(pyramid.GetFaces()[5].explicitPlane, 1u);
  EXPECT_EQ(pyramid.GetFaces()[5].normal, CGeoVector3(0, 0, 20));
  EXPECT_TRUE(Inside(pyramid, {0, 0, 25}));
  EXPECT_TRUE(Inside(pyramid, {4.5f, 2.2f, 29.9f}));
  EXPECT_FALSE(Inside(pyramid, {0, 3, 25}));  // beyond a side: c / b = 2.5 at the far end
  EXPECT_FALSE(Inside(pyramid, {0, 0, 19}));
  // Sides and the explicit face keep their places under a transform.
  const CGeoTransform lift(MatrixRotationAxis(0, 0.4f), {1, 2, 3});
  CGeoConvexBody liftedPyramid = pyramid;
  liftedPyramid.Transform(lift);
  for (const CGeoVector3& p : {CGeoVector3(0, 0, 25), CGeoVector3(4.5f, 2.2f, 29.9f), CGeoVector3(0, 3, 25), CGeoVector3(0, 0, 19)}) {
    EXPECT_EQ(Inside(liftedPyramid, lift.TransformPoint(p)), Inside(pyramid, p));
  }
  const SGeoConvexFace& far = liftedPyramid.GetFaces()[5];
  EXPECT_NEAR(far.normal.Dot(lift.TransformPoint({0, 0, 20})) - far.d, 0.0f, 1e-2f);
}
