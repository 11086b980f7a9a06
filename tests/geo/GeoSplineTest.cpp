#include "geo/GeoSpline.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Within a distance of the expected point.
void ExpectNearSpline(const CGeoVector3& a, const CGeoVector3& b, float tol = 1e-5f) {
  EXPECT_LT((a - b).Length(), tol) << a.x << " " << a.y << " " << a.z;
}

}  // namespace

TEST(CGeoSpline, TwoKeysAreAStraightSegment) {
  CGeoSpline spline(CGeoSpline::kTableByLength);
  spline.AddKey({0, 0, 0});
  EXPECT_EQ(spline.AddKey({4, 2, 0}), 2u);
  ExpectNearSpline(spline.Evaluate(0.5f, false), {2, 1, 0});
  // Index 1.0 is the end of segment 0: the second key.
  ExpectNearSpline(spline.Evaluate(1.0f, false), {4, 2, 0});
  ASSERT_EQ(spline.GetControlPoints().size(), 4u);
  ExpectNearSpline(spline.GetControlPoints()[0], {-4, -2, 0});
  ExpectNearSpline(spline.GetControlPoints()[3], {8, 4, 0});
  // The straight segment's length, and half of it is the midpoint.
  EXPECT_NEAR(spline.GetLength(), std::sqrt(20.0f), 1e-4f);
  ExpectNearSpline(spline.Evaluate(spline.GetLength() * 0.5f, true), {2, 1, 0}, 1e-3f);
}

TEST(CGeoSpline, KeysOnTheXAxisKeepEveryControlPointThere) {
  for (uint32_t n : {3u, 4u, 6u}) {
    SCOPED_TRACE(n);
    CGeoSpline spline(CGeoSpline::kTableByLength);
    for (uint32_t k = 0; k < n; ++k) spline.AddKey({float(k), 0, 0});
    ASSERT_EQ(spline.GetControlPoints().size(), n + 2);
    for (const CGeoVector3& c : spline.GetControlPoints()) {
      EXPECT_NEAR(c.y, 0.0f, 1e-6f);
      EXPECT_NEAR(c.z, 0.0f, 1e-6f);
    }
    for (uint32_t k = 0; k < n; ++k) ExpectNearSpline(spline.Evaluate(float(k), false), {float(k), 0, 0});
    // Evenly spaced keys on a line: the length is the distance, and each
    // key's value is its distance from the first.
    EXPECT_NEAR(spline.GetLength(), float(n - 1), 1e-4f);
    EXPECT_NEAR(spline.GetKeyValue(1), 1.0f, 1e-4f);
  }
}

TEST(CGeoSpline, InterpolatesEveryKeyOfACurve) {
  const CGeoVector3 keys[] = {{0, 0, 0}, {3, 1, 2}, {5, -2, 4}, {9, 0, 1}, {12, 3, 3}};
  CGeoSpline spline(CGeoSpline::kTableByLength);
  for (const CGeoVector3& k : keys) spline.AddKey(k);
  for (uint32_t k = 0; k < 5; ++k) ExpectNearSpline(spline.Evaluate(float(k), false), keys[k], 1e-4f);
  // By distance: the ends and each key at its own value.
  ExpectNearSpline(spline.Evaluate(0.0f, true), keys[0]);
  ExpectNearSpline(spline.Evaluate(spline.GetLength() + 5.0f, true), keys[4]);
  ExpectNearSpline(spline.Evaluate(spline.GetKeyValue(2), true), keys[2], 1e-3f);
  // Moving the key value at a constant rate moves the point at a nearly
  // constant speed.
  const float step = spline.GetLength() / 40.0f;
  for (int i = 1; i < 40; ++i) {
    const float d = (spline.Evaluate(step * float(i + 1), true) - spline.Evaluate(step * float(i), true)).Length();
    EXPECT_NEAR(d, step, step * 0.1f) << i;
  }
  // A key moved by hand is passed through again.
  spline.SetKey(3, {9, 5, 1});
  ExpectNearSpline(spline.Evaluate(3.0f, false), {9, 5, 1}, 1e-4f);
}

TEST(CGeoSpline, SamplesAndXMode) {
  CGeoSpline spline(CGeoSpline::kTableByLength);
  spline.AddKey({0, 0, 0});
  spline.AddKey({1, 1, 0});
  spline.AddKey({2, 0, 0});
  EXPECT_EQ(spline.GetTable().size(), 21u);
  spline.SetSamplesPerSegment(20);  // rebuilt at once
  EXPECT_EQ(spline.GetTable().size(), 41u);

  // By x: a time axis; two samples with the same x keep the later parameter.
  CGeoSpline timeline(CGeoSpline::kTableByX);
  timeline.AddKey({0, 0, 0.8f});
  timeline.AddKey({2, 10, 0.5f});
  timeline.AddKey({5, 20, 0.5f});
  EXPECT_NEAR(timeline.GetKeyValue(2), 5.0f, 1e-5f);
  EXPECT_NEAR(timeline.Evaluate(2.0f, true).y, 10.0f, 1e-3f);
  EXPECT_NEAR(timeline.Evaluate(1.0f, true).x, 1.0f, 5e-3f);
  CGeoSpline still(CGeoSpline::kTableByX);
  still.AddKey({1, 0, 0});
  still.AddKey({1, 4, 0});
  ASSERT_EQ(still.GetTable().count(1.0f), 1u);
  EXPECT_EQ(still.GetTable().at(1.0f), 1.0f);
}

TEST(CGeoSpline, OutOfRangeValuesStayOnTheCurve) {
  CGeoSpline empty(CGeoSpline::kTableByLength);
  ExpectNearSpline(empty.Evaluate(0.5f, false), {0, 0, 0});
  CGeoSpline spline(CGeoSpline::kTableByLength);
  spline.AddKey({0, 0, 0});
  spline.AddKey({2, 0, 0});
  ExpectNearSpline(spline.Evaluate(-3.0f, false), {0, 0, 0});
  ExpectNearSpline(spline.Evaluate(7.0f, false), {2, 0, 0});
  ExpectNearSpline(spline.Evaluate(std::nanf(""), true), {0, 0, 0});
  EXPECT_EQ(spline.FindSegment(100.0f), 2u);
}

TEST(SolveLinearSystem, PivotsAndSolves) {
  // 0 x + y = 2, 2x + y = 4: the first row needs a swap.
  SGeoDenseMatrix a(2, 2, 0.0f);
  a.At(0, 1) = 1.0f;
  a.At(1, 0) = 2.0f;
  a.At(1, 1) = 1.0f;
  EXPECT_EQ(a.values[1], 2.0f);  // column by column
  std::vector<CGeoVector3> rhs = {{2, 0, 1}, {4, 2, 3}};
  std::vector<CGeoVector3> x;
  SolveLinearSystem(a, rhs, x);
  ASSERT_EQ(x.size(), 2u);
  ExpectNearSpline(x[0], {1, 1, 1});
  ExpectNearSpline(x[1], {2, 0, 1});
}
