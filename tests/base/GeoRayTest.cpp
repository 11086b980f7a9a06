#include "base/GeoRay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "base/FastRandom.h"
#include "base/GeoBox.h"
#include "base/GeoPlane.h"
#include "base/GeoSphere.h"

namespace {

void ExpectHit(const SGeoHit& h, uint32_t hit, float num, float den) {
  EXPECT_EQ(h.hit, hit);
  EXPECT_FLOAT_EQ(h.numerator, num);
  EXPECT_FLOAT_EQ(h.denominator, den);
}

// Independent reference in double: the parameter of the line through the
// triangle's plane and the barycentric test, or a negative value for a miss.
double ReferenceT(const CGeoRay& ray, const CGeoVector3& a, const CGeoVector3& b, const CGeoVector3& c, bool twoSided) {
  auto sub = [](const CGeoVector3& p, const CGeoVector3& q) {
    return std::array<double, 3>{double(p.x) - q.x, double(p.y) - q.y, double(p.z) - q.z};
  };
  auto cross = [](const std::array<double, 3>& u, const std::array<double, 3>& v) {
    return std::array<double, 3>{u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
  };
  auto dot = [](const std::array<double, 3>& u, const std::array<double, 3>& v) {
    return u[0] * v[0] + u[1] * v[1] + u[2] * v[2];
  };
  const auto n = cross(sub(b, a), sub(c, a));
  const std::array<double, 3> d{ray.direction.x, ray.direction.y, ray.direction.z};
  const double den = dot(n, d);
  if (den == 0 || (!twoSided && den > 0)) return -1;
  const double t = dot(n, sub(a, ray.origin)) / den;
  if (t < 0 || t > 1) return -1;
  const CGeoVector3 p = ray.PointAt(static_cast<float>(t));
  const double s0 = dot(n, cross(sub(b, a), sub(p, a)));
  const double s1 = dot(n, cross(sub(c, b), sub(p, b)));
  const double s2 = dot(n, cross(sub(a, c), sub(p, c)));
  return (s0 >= 0 && s1 >= 0 && s2 >= 0) ? t : -1;
}

}  // namespace

TEST(CGeoRay, PlaneAndSphere) {
  const CGeoPlane ground({0, 1, 0}, -2.0f);  // y = 2, front above
  ExpectHit(CGeoRay({0, 5, 0}, {0, -1, 0}).IntersectPlane(ground), 1, -3.0f, -1.0f);
  ExpectHit(CGeoRay({0, 5, 0}, {0, 1, 0}).IntersectPlane(ground), 0, -3.0f, 1.0f);
  ExpectHit(CGeoRay({0, 5, 0}, {1, 0, 0}).IntersectPlane(ground), 1, 0, 0);  // parallel, in front
  ExpectHit(CGeoRay({0, 1, 0}, {1, 0, 0}).IntersectPlane(ground), 0, 0, 0);  // parallel, behind

  const CGeoSphere s(1.0f, {10, 0, 0});
  ExpectHit(CGeoRay({10.5f, 0, 0}, {1, 0, 0}).IntersectSphere(s), 1, 0, 0);
  const SGeoHit ahead = CGeoRay({0, 0, 0}, {2, 0, 0}).IntersectSphere(s);
  EXPECT_EQ(ahead.hit, 1u);
  EXPECT_FLOAT_EQ(ahead.GetT(), 4.5f);
  EXPECT_LT(CGeoRay({20, 0, 0}, {1, 0, 0}).IntersectSphere(s).GetT(), 0.0f);  // behind: negative t
  ExpectHit(CGeoRay({0, 5, 0}, {1, 0, 0}).IntersectSphere(s), 0, 0, 0);
  EXPECT_EQ(CGeoSphere(), CGeoSphere(1.0f, {0, 0, 0}));
}

TEST(CGeoRay, Box) {
  const CGeoBox box(0, 0, 0, 2, 2, 2);
  ExpectHit(CGeoRay({1, 1, 1}, {1, 0, 0}).IntersectBox(box), 1, 0, 1);
  ExpectHit(CGeoRay({-2, 1, 1}, {2, 0, 0}).IntersectBox(box), 1, 1, 1);
  ExpectHit(CGeoRay({1, 5, 1}, {0, -1, 0}).IntersectBox(box), 1, 3, 1);
  ExpectHit(CGeoRay({1, 5, 1}, {0, 1, 0}).IntersectBox(box), 0, 0, 1);
  // On the maximum face looking in: the face is only tried from outside.
  ExpectHit(CGeoRay({2, 1, 1}, {-1, 0, 0}).IntersectBox(box), 0, 0, 1);
  // The far side of the half-open ranges misses; the near side hits.
  ExpectHit(CGeoRay({-1, 2, 1}, {1, 0, 0}).IntersectBox(box), 0, 0, 1);
  ExpectHit(CGeoRay({-1, 0, 1}, {1, 0, 0}).IntersectBox(box), 1, 1, 1);
  // Nearest face wins when several are tried.
  ExpectHit(CGeoRay({-1, -4, 1}, {1, 3, 0}).IntersectBox(box), 1, 4.0f / 3.0f, 1);
  // A flat box holds an origin on its minimum along two axes.
  ExpectHit(CGeoRay({0, 0, 0.5f}, {0, 1, 0}).IntersectBox(CGeoBox(0, 0, 0, 0, 0, 1)), 1, 0, 1);
}

TEST(CGeoRay, TrianglesNearestSidedAndBounded) {
  // Two stacked horizontal triangles (normals up) in a stride-16 array.
  const float verts[] = {0, 1, 0, 9, 4, 1, 0, 9, 0, 1, 4, 9,  //
                         0, 3, 0, 9, 4, 3, 0, 9, 0, 3, 4, 9};
  const uint16_t idx[] = {3, 5, 4, 0, 2, 1};  // the upper one first, both wound upwards
  const CGeoRay down({1, 10, 1}, {0, -10, 0});
  const SGeoHit h = down.IntersectTriangles(1.0f, verts, 16, idx, 2, false);
  EXPECT_EQ(h.hit, 1u);
  EXPECT_FLOAT_EQ(h.GetT(), 0.7f);
  EXPECT_GT(h.denominator, 0.0f);
  // From below, one-sided tests see nothing; two-sided ones the lower triangle.
  const CGeoRay up({1, -1, 1}, {0, 10, 0});
  ExpectHit(up.IntersectTriangles(1.0f, verts, 16, idx, 2, false), 0, 1, 0);
  EXPECT_FLOAT_EQ(up.IntersectTriangles(1.0f, verts, 16, idx, 2, true).GetT(), 0.2f);
  // Beyond the end of the direction vector, and no triangles at all.
  ExpectHit(CGeoRay({1, 10, 1}, {0, -5, 0}).IntersectTriangles(1.0f, verts, 16, idx, 2, false), 0, 1, 0);
  ExpectHit(down.IntersectTriangles(1.0f, verts, 16, idx, 0, false), 0, 1, 0);
  // Stride 0 means packed positions.
  const float packed[] = {0, 1, 0, 0, 1, 4, 4, 1, 0};
  const uint16_t tri[] = {0, 1, 2};
  EXPECT_FLOAT_EQ(down.IntersectTriangles(1.0f, packed, 0, tri, 1, false).GetT(), 0.9f);
}

TEST(CGeoRay, ConeWidensTheRay) {
  const CGeoVector3 a{2, 0, -1}, b{2, 0, 1}, c{2, 2, 0};  // off to the side of the x axis
  const CGeoRay ray({0, -0.2f, 0}, {10, 0, 0});
  // A thin ray passes below the triangle; a cone of about 8 degrees catches
  // its lower edge and reports the farthest vertex along the ray.
  EXPECT_EQ(ray.IntersectTriangle(1.0f, a, b, c, true).hit, 0u);
  const SGeoHit wide = ray.IntersectTriangle(0.98f, a, b, c, true);
  EXPECT_EQ(wide.hit, 1u);
  EXPECT_FLOAT_EQ(wide.GetT(), 0.2f);
  // Every vertex well inside the cone: the farthest projection wins.
  const SGeoHit inside = CGeoRay({0, 0, 0}, {1, 0, 0}).IntersectTriangle(0.5f, {0.5f, 0.01f, 0}, {0.6f, 0, 0.01f},
                                                                          {0.7f, -0.01f, 0}, false);
  EXPECT_EQ(inside.hit, 1u);
  EXPECT_FLOAT_EQ(inside.GetT(), 0.7f);
  // Behind the origin: skipped.
  EXPECT_EQ(CGeoRay({5, 0, 0}, {1, 0, 0}).IntersectTriangle(0.5f, a, b, c, true).hit, 0u);
}

TEST(CGeoRay, ExactTriangleTestAgreesWithAReference) {
  CFastRandom rnd(12345);
  auto coord = [&] { return rnd.NextSignedFloat() * 8.0f; };
  int hits = 0;
  for (int i = 0; i < 8000; ++i) {
    const CGeoVector3 a{coord(), coord(), coord()}, b{coord(), coord(), coord()}, c{coord(), coord(), coord()};
    const CGeoRay ray({coord(), coord(), coord()}, {coord() * 2, coord() * 2, coord() * 2});
    const bool twoSided = (i & 1) != 0;
    const double ref = ReferenceT(ray, a, b, c, twoSided);
    const SGeoHit h = ray.IntersectTriangle(1.0f, a, b, c, twoSided);
    // Skip the rare grazing cases where rounding decides.
    if (ref >= 0 && (ref < 1e-4 || ref > 1 - 1e-4)) continue;
    if (h.IsHit() != (ref >= 0)) {
      // Within a hair of an edge: only then may the two disagree.
      const double t = h.IsHit() ? h.GetT() : ref;
      const CGeoVector3 p = ray.PointAt(static_cast<float>(t));
      const float edge = std::fmin(std::fmin((p - a).Cross(b - a).Length() / (b - a).Length(),
                                             (p - b).Cross(c - b).Length() / (c - b).Length()),
                                   (p - c).Cross(a - c).Length() / (a - c).Length());
      EXPECT_LT(edge, 1e-3f) << i;
      continue;
    }
    if (ref >= 0) {
      ++hits;
      EXPECT_NEAR(h.GetT(), ref, 1e-4) << i;
    }
  }
  EXPECT_GT(hits, 150);
}

TEST(CFastRandom, SequencesOfTheMultiplicativeGenerator) {
  CFastRandom one(1, CFastRandom::kMultiplier);
  EXPECT_EQ(one.NextRaw(), 0xEA8965F5u);
  EXPECT_EQ(one.NextRaw(), 0x2CD53C79u);
  EXPECT_EQ(one.NextRaw(), 0xFFAF9CCDu);

  CFastRandom ints(12345);
  std::vector<int32_t> drawn;
  for (int i = 0; i < 6; ++i) drawn.push_back(ints.NextInt(-3, 7));
  EXPECT_EQ(drawn, (std::vector<int32_t>{7, 7, 6, 2, 5, 3}));

  CFastRandom floats(12345);
  EXPECT_FLOAT_EQ(floats.NextFloat(), 0.9832403659820557f);
  EXPECT_FLOAT_EQ(floats.NextFloat(), 0.9641289114952087f);
  CFastRandom signedFloats(12345);
  EXPECT_FLOAT_EQ(signedFloats.NextSignedFloat(), -0.016759660094976425f);

  CFastRandom zero(0);
  CFastRandom same(99);
  for (int i = 0; i < 50; ++i) {
    EXPECT_EQ(zero.NextFloat(), 0.0f);
    EXPECT_EQ(same.NextInt(5, 5), 5);
  }
  // The full range does not overflow.
  CFastRandom wide(7);
  EXPECT_EQ(wide.NextInt(INT32_MIN, INT32_MAX), INT32_MIN);
}
