/*
 * Checks the orbit camera's arithmetic. The constructor turns eye and target into distance, yaw
 * and pitch, with yaw running from +x towards +z and pitch up from the horizontal; AddYaw and
 * AddPitch change the angles, and GetTransform builds the placement back from them. The pitch
 * limit takes effect in AddPitch, so a new camera may stand steeper than it.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "dsp/drw/DrwOrbitCamera.h"

namespace {

constexpr float kPi = 3.14159265f;

}  // namespace

TEST(DrwOrbitCamera, DerivesAnglesAndClampsTheDistance) {
  struct SCase {
    const char* name;
    CGeoVector3 eye, target;
    float distance, yaw, pitch;
  };
  const SCase cases[] = {
      {"on +x", {5, 0, 0}, {0, 0, 0}, 5.0f, 0.0f, 0.0f},
      {"towards +z", {1, 2, 4}, {1, 2, 1}, 3.0f, kPi / 2, 0.0f},
      {"straight above", {2, 7, 3}, {2, 3, 3}, 4.0f, 0.0f, kPi / 2},  // no pitch limit here
      // Angles from the unclamped difference, the distance clamped after.
      {"nearer than the minimum", {0.0001f, 0.0001f, 0}, {0, 0, 0}, 0.001f, 0.0f, kPi / 4},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.name);
    const CDrwOrbitCamera camera(c.eye, c.target);
    EXPECT_EQ(camera.target, c.target);
    EXPECT_FLOAT_EQ(camera.distance, c.distance);
    EXPECT_NEAR(camera.yaw, c.yaw, 1e-6f);
    EXPECT_NEAR(camera.pitch, c.pitch, 1e-6f);
    EXPECT_EQ(camera.minDistance, 0.001f);
    EXPECT_EQ(camera.pitchLimit, 1.4922565f);
  }
  // Eye on the target: a level camera at the minimum distance, no NaN.
  const CDrwOrbitCamera same({1, 1, 1}, {1, 1, 1});
  EXPECT_EQ(same.pitch, 0.0f);
  EXPECT_EQ(same.distance, 0.001f);
}

TEST(DrwOrbitCamera, YawKeepsTheSignAndPitchStopsAtTheLimit) {
  CDrwOrbitCamera camera({1, 0, 0}, {0, 0, 0});
  camera.AddYaw(-1.0f);
  EXPECT_EQ(camera.yaw, -1.0f) << "not 2 pi - 1";
  camera.AddYaw(7.0f);  // 6 is below 2 pi: unchanged
  EXPECT_FLOAT_EQ(camera.yaw, 6.0f);
  camera.AddYaw(1.0f);
  EXPECT_FLOAT_EQ(camera.yaw, 7.0f - 6.2831855f);
  camera.AddYaw(-10.0f);
  // 0.7168 - 10 is -9.2832, more than a full turn below zero, and one turn is added: the result is
  // about -3. The -1 further up lay within a turn of zero and so stayed as it was.
  EXPECT_FLOAT_EQ(camera.yaw, (7.0f - 6.2831855f - 10.0f) + 6.2831855f);

  camera.AddPitch(100.0f);
  EXPECT_EQ(camera.pitch, 1.4922565f);
  camera.AddPitch(-1000.0f);
  EXPECT_EQ(camera.pitch, -1.4922565f);
}

TEST(DrwOrbitCamera, TransformLooksFromTheSphereAtTheTarget) {
  CDrwOrbitCamera camera({0, 0, 4}, {1, 2, 0});  // d = (-1, -2, 4)
  camera.AddYaw(0.5235988f);
  camera.AddPitch(0.2617994f);
  CGeoTransform t;
  EXPECT_EQ(&camera.GetTransform(t), &t);
  const float cp = std::cos(camera.pitch);
  const CGeoVector3 direction(cp * std::cos(camera.yaw), std::sin(camera.pitch), cp * std::sin(camera.yaw));
  const CGeoVector3 eye = camera.target + direction * camera.distance;
  EXPECT_NEAR((t.translation - eye).Length(), 0.0f, 1e-5f);
  // Row 2 is the forward axis; it opposes the direction from target to eye, so their sum vanishes.
  EXPECT_NEAR((t.rotation.Row(2) + direction).Length(), 0.0f, 1e-5f) << "forward points at the target";
  EXPECT_NEAR(t.rotation.Row(0).y, 0.0f, 1e-6f) << "right stays horizontal";
  EXPECT_GT(t.rotation.Row(1).y, 0.0f) << "up points up";
  // Turning keeps the length of the starting offset, sqrt(1 + 4 + 16).
  EXPECT_NEAR((t.translation - camera.target).Length(), std::sqrt(21.0f), 1e-5f);
}

TEST(DrwOrbitCamera, MakeAnglesPositiveAddsTwoPiOnceBelowZero) {
  float a = -0.5f, b = 0.0f, c = 7.0f;
  MakeAnglesPositive(a, b, c);
  EXPECT_EQ(a, 6.2831855f - 0.5f);
  EXPECT_EQ(b, 0.0f);
  EXPECT_EQ(c, 7.0f) << "no upper wrap";
  float d = -20.0f;
  MakeAnglesPositive(d, b, c);
  // One turn leaves about -13.7, still negative.
  EXPECT_EQ(d, -20.0f + 6.2831855f) << "once only";
}
