#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "base/GeoBox.h"
#include "base/GeoOBB.h"
#include "base/GeoSphere.h"
#include "base/GeoTransform.h"

namespace {

// A plane set of the six faces of an axis box, inside = front.
SGeoPlaneSet BoxPlanes(const CGeoBox& b) {
  SGeoPlaneSet s;
  s.planes[0] = CGeoPlane({1, 0, 0}, -b.min.x);
  s.planes[1] = CGeoPlane({-1, 0, 0}, b.max.x);
  s.planes[2] = CGeoPlane({0, 1, 0}, -b.min.y);
  s.planes[3] = CGeoPlane({0, -1, 0}, b.max.y);
  s.planes[4] = CGeoPlane({0, 0, 1}, -b.min.z);
  s.planes[5] = CGeoPlane({0, 0, -1}, b.max.z);
  s.UpdateSelectors();
  return s;
}

}  // namespace

TEST(GeoClassify, BoxAgainstBox) {
  const CGeoBox a(0, 0, 0, 10, 10, 10);
  struct {
    CGeoBox b;
    EGeoClass expected;
  } const cases[] = {
      {a, kGeoIntersect},                                  // equal boxes: inside needs strict containment
      {CGeoBox(1, 1, 1, 9, 9, 9), kGeoInside},
      {CGeoBox(10, 2, 2, 12, 4, 4), kGeoIntersect},        // face to face
      {CGeoBox(10.001f, 2, 2, 12, 4, 4), kGeoOutside},
      {CGeoBox(2, -5, 2, 4, -0.001f, 4), kGeoOutside},
      {CGeoBox(0, 1, 1, 9, 9, 9), kGeoIntersect},          // touches the minimum
      {CGeoBox(-1, -1, -1, 11, 11, 11), kGeoIntersect},
  };
  for (const auto& c : cases) EXPECT_EQ(a.Classify(c.b), c.expected) << c.b.min.x << " " << c.b.max.y;
  EXPECT_TRUE(a.Overlaps(CGeoBox(10, 0, 0, 20, 10, 10)));
  EXPECT_FALSE(a.Overlaps(CGeoBox(10.5f, 0, 0, 20, 10, 10)));
  EXPECT_FALSE(a.IsAboveMin({0, 5, 5}));
  EXPECT_TRUE(a.IsAboveMin({0.001f, 5, 5}));

  CGeoVector3 corners[8];
  CGeoBox(1, 2, 3, 4, 5, 6).GetCorners(corners);
  const CGeoVector3 expected[8] = {{1, 2, 3}, {1, 5, 3}, {4, 5, 3}, {4, 2, 3}, {1, 2, 6}, {1, 5, 6}, {4, 5, 6}, {4, 2, 6}};
  for (int k = 0; k < 8; ++k) EXPECT_EQ(corners[k], expected[k]) << k;
}

TEST(GeoClassify, SphereAgainstBox) {
  const CGeoBox box(0, 0, 0, 2, 2, 2);
  struct {
    CGeoSphere s;
    EGeoClass expected;
    bool overlaps;
  } const cases[] = {
      {CGeoSphere(1.5f, {1, 1, 1}), kGeoInside, true},     // beyond the half size on every axis
      {CGeoSphere(0.5f, {1, 1, 1}), kGeoIntersect, true},
      {CGeoSphere(1.0f, {-1.5f, 1, 1}), kGeoOutside, false},
      {CGeoSphere(1.0f, {-0.5f, 1, 1}), kGeoIntersect, true},
      {CGeoSphere(3.0f, {-0.5f, 1, 1}), kGeoInside, true},  // covers the far face from outside
      {CGeoSphere(1.5f, {1, 1, 3}), kGeoIntersect, true},  // covers x and y only
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.s.ClassifyBox(box), c.expected) << c.s.radius << " " << c.s.center.x;
    EXPECT_EQ(c.s.OverlapsBox(box), c.overlaps) << c.s.radius << " " << c.s.center.x;
  }
}

TEST(GeoClassify, Cylinders) {
  const CGeoBox box(-1, 0, -1, 1, 4, 1);
  struct {
    CGeoCylinder c;
    EGeoClass expected;
  } const cases[] = {
      {CGeoCylinder(0, 0, 0, 1.5f, 4), kGeoInside},       // exactly the box's height, corners within
      {CGeoCylinder(0, 0, 0, 1.4f, 4), kGeoIntersect},    // corners at 1.414 lie outside
      {CGeoCylinder(0, 0.5f, 0, 2.0f, 4), kGeoIntersect}, // base above the box bottom
      {CGeoCylinder(0, 4.5f, 0, 2.0f, 1), kGeoOutside},
      {CGeoCylinder(3, 0, 0, 2.0f, 4), kGeoIntersect},    // x - r == box max x still overlaps
      {CGeoCylinder(3.01f, 0, 0, 2.0f, 4), kGeoOutside},
  };
  for (const auto& c : cases) EXPECT_EQ(c.c.ClassifyBox(box), c.expected) << c.c.x << " " << c.c.radius;
  // Upper bounds are exclusive for the footprint: x + r == box min x is out.
  EXPECT_FALSE(CGeoCylinder(-3, 0, 0, 2.0f, 4).OverlapsBox(box));
  EXPECT_FALSE(CGeoCylinder(0, -2, 0, 1, 2).OverlapsBox(box));  // top == box bottom

  const CGeoCylinder big(0, 0, 0, 5, 10);
  EXPECT_EQ(big.Classify(CGeoCylinder(1, 1, 0, 1, 2)), kGeoInside);
  EXPECT_EQ(CGeoCylinder(1, 1, 0, 1, 2).Classify(big), kGeoInside);
  EXPECT_EQ(big.Classify(CGeoCylinder(4.5f, 1, 0, 1, 2)), kGeoIntersect);
  EXPECT_EQ(big.Classify(CGeoCylinder(7, 1, 0, 1.9f, 2)), kGeoOutside);
  EXPECT_EQ(big.Classify(CGeoCylinder(0, 10.5f, 0, 1, 2)), kGeoOutside);
  EXPECT_EQ(big.Classify(CGeoCylinder(0, 10, 0, 1, 2)), kGeoIntersect);  // touching top
}

TEST(GeoClassify, PlanesWithCornerSelectors) {
  const CGeoPlane p({1, 0, 0}, -5.0f);  // x = 5, front towards +x
  const CGeoBox box(4, 0, 0, 6, 1, 1);
  EXPECT_EQ(box.PlaneCornerSide(p.GetOctant(), p), kGeoSideFront);
  EXPECT_EQ(box.PlaneCornerSide(0, p), kGeoSideBehind);
  EXPECT_EQ(box.ClassifyPlane(p, p.GetOctant()), kGeoIntersect);
  EXPECT_EQ(CGeoBox(5, 0, 0, 6, 1, 1).ClassifyPlane(p, p.GetOctant()), kGeoIntersect);  // on the plane
  EXPECT_EQ(CGeoBox(5.5f, 0, 0, 6, 1, 1).ClassifyPlane(p, p.GetOctant()), kGeoInside);
  EXPECT_EQ(CGeoBox(3, 0, 0, 4.5f, 1, 1).ClassifyPlane(p, p.GetOctant()), kGeoOutside);
  EXPECT_EQ(CGeoPlane({-0.0f, NAN, 1}, 0).GetOctant(), 5u);

  const SGeoPlaneSet volume = BoxPlanes(CGeoBox(0, 0, 0, 10, 10, 10));
  EXPECT_EQ(CGeoBox(1, 1, 1, 2, 2, 2).ClassifyPlanes(volume), kGeoInside);
  EXPECT_EQ(CGeoBox(9, 1, 1, 11, 2, 2).ClassifyPlanes(volume), kGeoIntersect);
  EXPECT_EQ(CGeoBox(9, 1, 11, 11, 2, 12).ClassifyPlanes(volume), kGeoOutside);
}

TEST(GeoClassify, OrientedBoxes) {
  const CGeoOBB a = CGeoOBB::FromAxisBox(CGeoBox(-1, -1, -1, 1, 1, 1));
  EXPECT_EQ(a.Classify(a), kGeoInside);
  EXPECT_EQ(a.Classify(CGeoOBB::FromAxisBox(CGeoBox(-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f))), kGeoInside);
  EXPECT_EQ(a.Classify(CGeoOBB::FromAxisBox(CGeoBox(0.5f, -0.5f, -0.5f, 1.5f, 0.5f, 0.5f))), kGeoIntersect);
  EXPECT_EQ(a.Classify(CGeoOBB::FromAxisBox(CGeoBox(3, 3, 3, 4, 4, 4))), kGeoOutside);

  // Two crossed bars, one lifted: apart until their thicknesses meet.
  const float q = std::numbers::pi_v<float> / 4;
  const CGeoOBB bar1 = CGeoOBB::FromBox(CGeoBox(-5, -0.1f, -0.1f, 5, 0.1f, 0.1f), CGeoTransform(MatrixRotationAxis(1, q), {0, 0, 0}));
  const CGeoOBB bar2 = CGeoOBB::FromBox(CGeoBox(-5, -0.1f, -0.1f, 5, 0.1f, 0.1f), CGeoTransform(MatrixRotationAxis(1, -q), {0, 0.5f, 0}));
  EXPECT_EQ(bar1.Classify(bar2), kGeoOutside);
  const CGeoOBB bar3 = CGeoOBB::FromBox(CGeoBox(-5, -0.1f, -0.1f, 5, 0.1f, 0.1f), CGeoTransform(MatrixRotationAxis(1, -q), {0, 0.15f, 0}));
  EXPECT_EQ(bar1.Classify(bar3), kGeoIntersect);

  // The box of an axis box under a transform, and its corners.
  const CGeoOBB moved = CGeoOBB::FromBox(CGeoBox(0, 0, 0, 2, 4, 6), CGeoTransform(CGeoMatrix33(), {10, 0, 0}));
  EXPECT_EQ(moved.center, CGeoVector3(11, 2, 3));
  EXPECT_EQ(moved.axis[1], CGeoVector3(0, 2, 0));
  CGeoVector3 corners[8];
  moved.GetCorners(corners);
  EXPECT_EQ(corners[0], CGeoVector3(10, 0, 0));
  EXPECT_EQ(corners[5], CGeoVector3(12, 0, 6));
  EXPECT_EQ(corners[7], CGeoVector3(12, 4, 6));

  EXPECT_EQ(CGeoBox(-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f).ClassifyVolume(a), kGeoInside);
  EXPECT_EQ(CGeoBox(5, 5, 5, 6, 6, 6).ClassifyVolume(a), kGeoOutside);
}

TEST(GeoClassify, SegmentAgainstOrientedBox) {
  const CGeoOBB box = CGeoOBB::FromAxisBox(CGeoBox(2, -1, -1, 4, 1, 1));
  SGeoSegmentBoxHit h = box.IntersectSegment({0, 0, 0}, {10, 0, 0});
  EXPECT_EQ(h.hit, 1u);
  EXPECT_FLOAT_EQ(h.entry / h.denominator, 0.2f);
  EXPECT_FLOAT_EQ(h.exit / h.denominator, 0.4f);
  // Starting inside: negative entry, still a hit.
  h = box.IntersectSegment({3, 0, 0}, {10, 0, 0});
  EXPECT_EQ(h.hit, 1u);
  EXPECT_LT(h.entry, 0.0f);
  // Passing beside the box: the fractions along it are kept, the flag is 0.
  h = box.IntersectSegment({0, 2, 0}, {10, 0, 0});
  EXPECT_EQ(h.hit, 0u);
  EXPECT_GT(h.denominator, 0.0f);
  // Ending before the box.
  EXPECT_EQ(box.IntersectSegment({0, 0, 0}, {1.5f, 0, 0}).hit, 0u);
  // Zero length: a hit only inside.
  EXPECT_EQ(box.IntersectSegment({3, 0, 0}, {0, 0, 0}).hit, 1u);
  EXPECT_EQ(box.IntersectSegment({0, 0, 0}, {0, 0, 0}).hit, 0u);
  // A diagonal passing just beside an edge of the box: only the cross axis
  // of the segment and the box's y axis separates them.
  EXPECT_EQ(box.IntersectSegment({0, 0, -0.9f}, {4, 0, 4}).hit, 0u);
  EXPECT_EQ(box.IntersectSegment({0, 0, -1.1f}, {4, 0, 4}).hit, 1u);
}
