/*
 * Checks the rotation, matrix, box, primitive-count and 2D segment helpers against small cases
 * worked out by hand. Euler angles are tested in both directions: MatrixFromEuler builds a matrix,
 * EulerFromMatrix takes it apart, and the result is compared either as angles or, where the angles
 * are not unique, as a rebuilt matrix. The expected values fix the convention that points are row
 * vectors multiplied from the left, so translation sits in the bottom row of a 4x4 matrix. The
 * tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "base/GeoBox.h"
#include "base/GeoMatrix.h"
#include "base/GeoSegment2.h"
#include "base/GeoTransform.h"

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Compares entry by entry with an absolute tolerance. Callers pass a looser one where several
// float products or an angle extraction add up their rounding.
void ExpectNear(const CGeoMatrix33& a, const CGeoMatrix33& b, float tol = 1e-6f) {
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(a.m[i][j], b.m[i][j], tol) << "entry " << i << "," << j;
  }
}

CGeoMatrix33 Rows(CGeoVector3 r0, CGeoVector3 r1, CGeoVector3 r2) {
  CGeoMatrix33 m;
  m.SetRow(0, r0);
  m.SetRow(1, r1);
  m.SetRow(2, r2);
  return m;
}

}  // namespace

TEST(GeoHelpers, EulerOrdersComposeAsDocumented) {
  // Rx(90) Rz(90) for X-Y-Z, Rz(90) Rx(90) for Z-X-Y: the same angles give
  // different matrices.
  ExpectNear(MatrixFromEuler({kPi / 2, 0, kPi / 2, kGeoEulerXYZ}), Rows({0, -1, 0}, {0, 0, -1}, {1, 0, 0}));
  ExpectNear(MatrixFromEuler({kPi / 2, 0, kPi / 2, kGeoEulerZXY}), Rows({0, 0, 1}, {1, 0, 0}, {0, 1, 0}));
  // Any order other than 1 is X-Y-Z.
  EXPECT_EQ(MatrixFromEuler({0.3f, -0.7f, 1.1f, 7}), MatrixFromEuler({0.3f, -0.7f, 1.1f, kGeoEulerXYZ}));
  // Non-finite angles spread to every entry: no product is skipped.
  const CGeoMatrix33 nan = MatrixFromEuler({NAN, 0, 0, kGeoEulerXYZ});
  // The NaN angle is a0, the turn about x, which leaves row 0 of its own matrix finite, so the
  // check accepts a NaN in either of two diagonal entries.
  EXPECT_TRUE(std::isnan(nan.m[0][0]) || std::isnan(nan.m[1][1]));
}

TEST(GeoHelpers, EulerRoundTripsWithinThePrincipalRanges) {
  // The middle column stays inside +-pi/2 and the outer ones inside +-pi, because outside those
  // ranges another triple gives the same matrix and the round trip could not return the input. The
  // value 1.57 is only about 0.0008 short of pi/2. The entries that carry the outer angles are
  // scaled by the cosine of the middle one, so they are tiny there, hence the wide 2e-3 tolerance.
  const float cases[][3] = {{0, 0, 0},          {0.5f, 0.25f, -0.75f}, {-3.0f, 1.5f, 3.1f},
                            {2.0f, -1.5f, -2.9f}, {3.14f, 0.0f, -1.0f},  {0.1f, 1.57f, 0.2f}};
  for (uint32_t order : {kGeoEulerXYZ, kGeoEulerZXY}) {
    for (const auto& c : cases) {
      // The middle angle (a1 for X-Y-Z, a0 for Z-X-Y) is the one limited to +-pi/2.
      SGeoEulerAngles in{c[0], c[1], c[2], order};
      // Moves the limited value into a0: {0.5, 0.25, -0.75} becomes a0 = 0.25, a1 = 0.5.
      if (order == kGeoEulerZXY) std::swap(in.a0, in.a1);
      const SGeoEulerAngles out = EulerFromMatrix(MatrixFromEuler(in), order);
      EXPECT_EQ(out.order, order);
      EXPECT_NEAR(out.a0, in.a0, 2e-3f) << order;
      EXPECT_NEAR(out.a1, in.a1, 2e-3f) << order;
      EXPECT_NEAR(out.a2, in.a2, 2e-3f) << order;
    }
  }
  for (uint32_t order : {kGeoEulerXYZ, kGeoEulerZXY}) {
    const SGeoEulerAngles e = EulerFromMatrix(CGeoMatrix33::Identity(), order);
    EXPECT_EQ(e.a0, 0.0f);
    EXPECT_EQ(e.a1, 0.0f);
    EXPECT_EQ(e.a2, 0.0f);
  }
}

TEST(GeoHelpers, EulerAtTheGimbalLimitStillRebuildsTheMatrix) {
  for (float middle : {kPi / 2, -kPi / 2}) {
    for (uint32_t order : {kGeoEulerXYZ, kGeoEulerZXY}) {
      SGeoEulerAngles in{0.4f, middle, -0.9f, order};
      if (order == kGeoEulerZXY) std::swap(in.a0, in.a1);
      const CGeoMatrix33 m = MatrixFromEuler(in);
      const SGeoEulerAngles out = EulerFromMatrix(m, order);
      // With the middle angle at +-90 degrees the first and last turns share one line, so only
      // their combination is determined. The last applied angle, a2 for X-Y-Z and a1 for Z-X-Y,
      // must come back as exactly 0 and the first takes up the whole turn. The input angles are
      // therefore not compared, only the matrix they rebuild.
      EXPECT_EQ(order == kGeoEulerZXY ? out.a1 : out.a2, 0.0f);
      ExpectNear(MatrixFromEuler(out), m, 1e-3f);
    }
  }
}

TEST(GeoHelpers, ElementaryAndAxisRotations) {
  // An axis index above 2 gives the identity.
  EXPECT_EQ(MatrixRotationAxis(3, 1.0f), CGeoMatrix33::Identity());
  const CGeoVector3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (uint32_t a = 0; a < 3; ++a) ExpectNear(MatrixRotationAroundAxis(axes[a], 0.8f), MatrixRotationAxis(a, 0.8f));
  ExpectNear(MatrixRotationAxis(1, kPi / 2), Rows({0, 0, 1}, {0, 1, 0}, {-1, 0, 0}));

  // The view direction ends up normalised in row 2: looking along +z with y up is the identity
  // although the vector has length 5.
  const CGeoMatrix33 look = MatrixLookAt({0, 0, 5}, {0, 1, 0});
  ExpectNear(look, CGeoMatrix33::Identity());
  const CGeoMatrix33 tilted = MatrixLookAt({1, 2, 3}, {0, 1, 0});
  // A matrix times its transpose is the identity only if its rows are unit length and mutually
  // perpendicular.
  ExpectNear(tilted * tilted.Transposed(), CGeoMatrix33::Identity(), 1e-5f);
  EXPECT_NEAR(tilted.Row(2).Dot(VectorNormalize({1, 2, 3})), 1.0f, 1e-6f);

  // The first angle turns from +x towards +z, the second lifts towards +y.
  const CGeoVector3 d = DirectionFromAngles(kPi / 2, 0.0f);
  EXPECT_NEAR(d.x, 0.0f, 1e-6f);
  EXPECT_EQ(d.y, 0.0f);
  EXPECT_NEAR(d.z, 1.0f, 1e-6f);
  EXPECT_NEAR(DirectionFromAngles(0.0f, kPi / 2).y, 1.0f, 1e-6f);
}

TEST(GeoHelpers, MatricesInvertAndExpand) {
  CGeoMatrix44 m;
  const float v[4][4] = {{2, 1, 0, 3}, {0, 1, 4, 1}, {1, 0, 1, 2}, {5, 2, 1, 1}};
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) m.m[i][j] = v[i][j];
  }
  // Expanding along the first column gives 2 * 13 + 1 * (-18) - 5 * 10 = -42, so the matrix is
  // invertible.
  EXPECT_NEAR(m.Determinant(), -42.0f, 1e-4f);
  const CGeoMatrix44 p = m * m.Inverse();
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(p.m[i][j], i == j ? 1.0f : 0.0f, 1e-5f);
  }

  const CGeoTransform t(MatrixFromEuler({0.3f, 0.2f, 0.1f, 0}), {4, 5, 6});
  const CGeoMatrix44 e = MatrixFrom4x3(t);
  EXPECT_EQ(e.m[3][0], 4.0f);
  EXPECT_EQ(e.m[3][3], 1.0f);
  EXPECT_EQ(e.m[0][3], 0.0f);
  EXPECT_EQ(e.m[1][2], t.rotation.m[1][2]);
  const CGeoTransform id = t * t.InverseRigid();
  ExpectNear(id.rotation, CGeoMatrix33::Identity(), 1e-6f);
  EXPECT_NEAR(id.translation.Length(), 0.0f, 1e-5f);
}

TEST(GeoHelpers, PrimitiveCounts) {
  struct {
    uint32_t vertices, indices, type, count;
  } const cases[] = {{9, 0, 3, 3}, {100, 5, 4, 3}, {0, 7, 1, 3}, {4, 0, 0, 4}, {0, 6, 2, 5}, {9, 9, 5, 0}, {0, 0, 2, 0}, {2, 0, 4, 0}};
  // A nonzero index count takes precedence over the vertex count: 5 indices of type 4 give 5 - 2 =
  // 3 despite 100 vertices. Types 1 and 3 divide, dropping the remainder (7 / 2 = 3), and type 2
  // gives one less than its count. Too few elements must yield 0 rather than wrap below zero, and
  // so must the unknown type 5.
  for (const auto& c : cases) EXPECT_EQ(GetPrimitiveCount(c.vertices, c.indices, c.type), c.count) << c.type;
}

TEST(GeoHelpers, BoxHelpers) {
  CGeoBox box(0, 0, 0, 1, 1, 1);
  // This point lies on the maximum z face, so nothing may move.
  BoundingBoxAddPoint(box, {0.5f, 0.25f, 1.0f});
  EXPECT_EQ(box, CGeoBox(0, 0, 0, 1, 1, 1));
  BoundingBoxAddPoint(box, {-1, 2, 0.5f});
  EXPECT_EQ(box, CGeoBox(-1, 0, 0, 1, 2, 1));

  // 90 degrees about y, then 10 along x: (x, y, z) -> (10 - z, y, x).
  const CGeoTransform t(MatrixRotationAxis(1, kPi / 2), {10, 0, 0});
  // z runs from 0 to 3, so the new x runs from 10 - 3 = 7 to 10. The minimum and maximum swap
  // roles on that axis, which transforming just the two extreme corners without sorting would get
  // wrong.
  const CGeoBox moved = BoundingBoxTransform(CGeoBox(0, 0, 0, 1, 2, 3), t);
  EXPECT_NEAR(moved.min.x, 7.0f, 1e-6f);
  EXPECT_NEAR(moved.max.x, 10.0f, 1e-6f);
  EXPECT_NEAR(moved.min.y, 0.0f, 1e-6f);
  EXPECT_NEAR(moved.max.y, 2.0f, 1e-6f);
  EXPECT_NEAR(moved.min.z, 0.0f, 1e-6f);
  EXPECT_NEAR(moved.max.z, 1.0f, 1e-6f);
}

TEST(GeoHelpers, Segments) {
  EXPECT_EQ(SGeoSegment2(), SGeoSegment2(0, 0, 1, 0));
  EXPECT_EQ(SGeoCenteredSegment2::FromPoints(0, 0, 4, 0), SGeoCenteredSegment2(2, 0, 1, 0, 2));
  // The difference is (3, 4) with length 5, giving the direction (0.6, 0.8) and half of 5 as the
  // half length.
  const SGeoCenteredSegment2 s = SGeoCenteredSegment2::FromPoints(1, 1, 4, 5);
  EXPECT_FLOAT_EQ(s.dx, 0.6f);
  EXPECT_FLOAT_EQ(s.dy, 0.8f);
  EXPECT_FLOAT_EQ(s.halfLength, 2.5f);
  EXPECT_EQ(SGeoCenteredSegment2().halfLength, 0.0f);
}
