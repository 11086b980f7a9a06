#include <gtest/gtest.h>

#include <cmath>

#include "base/GeoQuaternion.h"

namespace {

CGeoQuaternion AxisAngle(float ax, float ay, float az, float angle) {
  const float s = std::sin(angle * 0.5f);
  return {std::cos(angle * 0.5f), ax * s, ay * s, az * s};
}

void ExpectNear(const CGeoQuaternion& a, const CGeoQuaternion& b, float tolerance) {
  EXPECT_NEAR(a.w, b.w, tolerance);
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

}  // namespace

TEST(GeoQuaternion, MultiplyTakesTheCrossProductOfTheRightOperandFirst) {
  const CGeoQuaternion i(0, 1, 0, 0);
  const CGeoQuaternion j(0, 0, 1, 0);
  // The vector part is b x a: i then j gives -k, the reverse of Hamilton's order.
  EXPECT_EQ(CGeoQuaternion::Multiply(i, j), CGeoQuaternion(0, 0, 0, -1));
  EXPECT_EQ(CGeoQuaternion::Multiply(j, i), CGeoQuaternion(0, 0, 0, 1));
  const CGeoQuaternion a(1, 2, 3, 4);
  const CGeoQuaternion b(5, 6, 7, 8);
  // w = 5 - 12 - 21 - 32; x = 6 + 10 + 4*7 - 3*8; y = 7 + 15 + 2*8 - 4*6; z = 8 + 20 + 3*6 - 2*7.
  EXPECT_EQ(CGeoQuaternion::Multiply(a, b), CGeoQuaternion(-60, 20, 14, 32));
  EXPECT_EQ(CGeoQuaternion::Multiply(CGeoQuaternion(), a), a);
}

TEST(GeoQuaternion, PowerScalesTheAngleAndTheLength) {
  struct SCase {
    CGeoQuaternion q;
    float t;
    CGeoQuaternion expected;
  };
  const SCase cases[] = {
      {AxisAngle(0, 1, 0, 1.2f), 0.5f, AxisAngle(0, 1, 0, 0.6f)},
      {AxisAngle(1, 0, 0, 2.0f), 1.0f, AxisAngle(1, 0, 0, 2.0f)},
      {AxisAngle(0, 0, 1, 0.8f), 0.0f, CGeoQuaternion()},
      {AxisAngle(0, 0, 1, 0.8f), -1.0f, AxisAngle(0, 0, 1, -0.8f)},
      // Near the identity: the logarithm's series (|v|^2 below the limit).
      {AxisAngle(0, 1, 0, 0.01f), 0.5f, AxisAngle(0, 1, 0, 0.005f)},
      // A length of 4 becomes 2 at t = 0.5.
      {CGeoQuaternion(4, 0, 0, 0), 0.5f, CGeoQuaternion(2, 0, 0, 0)},
      // The identity raised to any power stays the identity (no 0 / 0).
      {CGeoQuaternion(), 0.3f, CGeoQuaternion()},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.t);
    ExpectNear(CGeoQuaternion::Power(c.q, c.t), c.expected, 2e-6f);
  }
}

TEST(GeoQuaternion, SlerpRunsFromTheFirstToTheSecondAlongTheArc) {
  const float quarter = 1.5707963f;
  const CGeoQuaternion q0 = AxisAngle(0, 1, 0, 0.0f);
  const CGeoQuaternion q1 = AxisAngle(0, 1, 0, quarter);
  CGeoQuaternion out;
  ExpectNear(QuaternionSlerp(out, q0, q1, 0.0f), q0, 1e-6f);
  ExpectNear(QuaternionSlerp(out, q0, q1, 1.0f), q1, 1e-6f);
  // 90 degrees about the vertical: halfway is the 45-degree turn.
  ExpectNear(QuaternionSlerp(out, q0, q1, 0.5f), AxisAngle(0, 1, 0, quarter * 0.5f), 1e-6f);
  // Nearly equal orientations take the series and stay on the arc too.
  const CGeoQuaternion near1 = AxisAngle(0, 1, 0, 0.02f);
  ExpectNear(QuaternionSlerp(out, q0, near1, 0.25f), AxisAngle(0, 1, 0, 0.005f), 1e-6f);
  EXPECT_EQ(&QuaternionSlerp(out, q0, q1, 0.5f), &out);
}
