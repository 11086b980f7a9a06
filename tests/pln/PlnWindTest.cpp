/*
 * Feeds fixed frame times, strengths and directions to the controller and to Advance, then checks
 * the matrices callers draw with as well as the internal state behind them. The first Advance
 * after construction has a step of zero, so tests that need motion or a gust call it more than
 * once. Randomness comes from a generator the caller passes in, which keeps each run repeatable.
 */
#include "pln/PlnWind.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "base/FastRandom.h"
#include "pln/PlnMain.h"

namespace {


// Steps of 0 and 1.5 return 0 and leave started at 0. The last step has e = 0.5 x (10 - 5) = 2.5,
// and the third gain multiplies the earlier e less this one: 5 + 2.5 + 2.5 x 2 = 12.5.
TEST(PlnWindController, StepsTowardsTheTargetAndIgnoresOddSteps) {
  CPlnWindController c;
  c.target = 10.0f;
  c.SetGains(1.0f, 0.0f, 0.0f);
  EXPECT_EQ(c.Update(0.0f), 0.0f);
  EXPECT_EQ(c.Update(1.5f), 0.0f);
  EXPECT_EQ(c.started, 0u);
  EXPECT_FLOAT_EQ(c.Update(0.5f), 5.0f);  // e = 0.5 x 10
  EXPECT_EQ(c.started, 1u);
  c.SetGains(1.0f, 0.0f, 2.0f);
  EXPECT_FLOAT_EQ(c.Update(0.5f), 5.0f + 2.5f + (5.0f - 2.5f) * 2.0f);  // difference term once started
}

// Members are built in the order written, so parameters, random and vegetation must stand before
// wind, which is created from them. A test may change parameters after construction; the next
// Advance works with the new values.
struct SWindFixture {
  SPlnWindParameters parameters;
  CFastRandom random{12345};
  CPlnMainST vegetation;
  std::unique_ptr<CPlnWind> wind = vegetation.CreateWind(parameters, random);
  CPlnWindST& st = static_cast<CPlnWindST&>(*wind);
};

TEST(PlnWind, TheFirstCallMovesNothingAndLongFramesAreCapped) {
  SWindFixture f;
  EXPECT_EQ(f.wind->GetWindMatrixCount(), 4u);
  EXPECT_EQ(f.wind->GetLeafAngleCount(), 6u);
  EXPECT_FLOAT_EQ(f.wind->GetWindMatrices()[10], 1.1f);  // as constructed
  // A frame of 0.5 counts as 0.0625. The first call adds it to the elapsed time while the step
  // stays 0, so the controllers have nothing to move by.
  f.wind->Advance(0.5f, 1.0f, {1, 0, 0});
  EXPECT_EQ(f.st.GetStepTime(), 0.0f);
  EXPECT_FLOAT_EQ(f.st.GetElapsedTime(), 0.0625f);
  for (uint32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(f.st.GetMatrixState(i).bend, 0.0f);
    EXPECT_EQ(f.st.GetMatrixState(i).direction, 0.0f);
  }
  EXPECT_EQ(f.wind->GetWindMatrices()[10], 1.0f);  // a rotation by nothing
  f.wind->Advance(0.5f, 1.0f, {1, 0, 0});
  EXPECT_FLOAT_EQ(f.st.GetStepTime(), 0.0625f);
  EXPECT_FLOAT_EQ(f.st.GetElapsedTime(), 0.125f);
  EXPECT_GT(f.st.GetMatrixState(0).bend, 0.0f);
}

TEST(PlnWind, GustsAreCutToWhatTheStrengthLeaves) {
  // Gusts every frame: word 23 huge, strength range 0.45 .. 0.45.
  SWindFixture f;
  f.parameters.SetFloat(23, 1e9f);
  f.parameters.SetFloat(19, 0.45f);
  f.parameters.SetFloat(20, 0.45f);
  f.wind->Advance(0.1f, 0.8f, {1, 0, 0});  // first call: step 0, no gust can start
  EXPECT_EQ(f.st.GetGustController().target, 0.0f);
  f.wind->Advance(0.1f, 0.8f, {1, 0, 0});
  // Strength 0.8 leaves 1 - 0.8 = 0.2, less than the 0.45 the range asks for, so the target is
  // 0.2.
  EXPECT_FLOAT_EQ(f.st.GetGustController().target, 0.2f);
  EXPECT_GE(f.st.GetGustEnd(), f.st.GetElapsedTime() + 1.5f);
}

TEST(PlnWind, DirectionTargetsTakeTheShorterTurn) {
  SWindFixture f;
  f.wind->Advance(0.05f, 0.5f, {0, 0, 1});  // h = 0: the target stays
  EXPECT_EQ(f.st.GetMatrixState(0).directionController.target, 0.0f);
  // Wanted a = atan2(y, x) + pi/2 with the direction across z: h = 1.
  const float wanted3 = 3.0f - 3.1415927f / 2.0f;
  f.wind->Advance(0.05f, 0.5f, {std::cos(wanted3), std::sin(wanted3), 0});
  EXPECT_NEAR(f.st.GetMatrixState(0).directionController.target, 3.0f, 1e-5f);
  const float wantedMinus3 = -3.0f - 3.1415927f / 2.0f;
  f.wind->Advance(0.05f, 0.5f, {std::cos(wantedMinus3), std::sin(wantedMinus3), 0});
  // From a target of 3, the wanted -3 becomes -3 + 2 pi = 3.28: a turn of 0.28 instead of 6.
  EXPECT_NEAR(f.st.GetMatrixState(0).directionController.target, 3.28f, 0.01f);
}

TEST(PlnWind, LeafCountIsClampedToTheRecordAndRandomnessIsTheCallersOwn) {
  SPlnWindParameters parameters;
  parameters.SetInt(SPlnWindParameters::kLeafAngleCount, 40);
  CFastRandom a(7), b(7);
  CPlnWindST one(parameters, a), two(parameters, b);
  EXPECT_EQ(one.GetLeafAngleCount(), 11u);
  for (int frame = 0; frame < 200; ++frame) {
    one.Advance(0.05f, 0.9f, {0.3f, 0.7f, 0.2f});
    two.Advance(0.05f, 0.9f, {0.3f, 0.7f, 0.2f});
  }
  // The same generator state gives the same wind; the process-wide C generator plays no part.
  EXPECT_EQ(a.GetState(), b.GetState());
  // Shows that the frames did draw numbers; otherwise the equal states would prove nothing.
  EXPECT_NE(a.GetState(), CFastRandom(7).GetState());
  for (uint32_t i = 0; i < 16 * 4; ++i) EXPECT_EQ(one.GetWindMatrices()[i], two.GetWindMatrices()[i]);
  bool leafMoved = false;
  for (uint32_t j = 0; j < 11; ++j) leafMoved |= one.GetLeafEntry(0, j).value != 0.0f;
  EXPECT_TRUE(leafMoved);
}

TEST(PlnWind, MatricesAreRotationsAndLeavesFaceTheCamera) {
  SWindFixture f;
  for (int frame = 0; frame < 50; ++frame) f.wind->Advance(0.05f, 1.0f, {1, 0, 0});
  const float* m = f.wind->GetWindMatrices();
  for (int r = 0; r < 3; ++r) {
    const float len = m[r * 4] * m[r * 4] + m[r * 4 + 1] * m[r * 4 + 1] + m[r * 4 + 2] * m[r * 4 + 2];
    EXPECT_NEAR(len, 1.0f, 1e-5f);
    EXPECT_EQ(m[r * 4 + 3], 0.0f);
  }
  EXPECT_EQ(m[15], 1.0f);
  // With still leaves the matrix is R_y(-azimuth) R_z(0.85 elevation): looking along +z turns by -90 degrees.
  SPlnWindParameters still;
  still.SetFloat(41, 0.0f);
  still.SetFloat(42, 0.0f);
  still.SetFloat(43, 0.0f);
  still.SetFloat(44, 0.0f);
  CFastRandom random(3);
  CPlnWindST wind(still, random);
  wind.Advance(0.05f, 1.0f, {1, 0, 0});
  // The direction has length 2 and no elevation, so R_z drops out and only the turn about y is
  // left.
  wind.ComputeLeafAngleMatrices({0, 0, 2});
  const float* leaf = wind.GetLeafAngleMatrices();
  EXPECT_NEAR(leaf[0], 0.0f, 1e-6f);   // cos(-90)
  EXPECT_NEAR(leaf[2], -1.0f, 1e-6f);  // sin(-90)
  EXPECT_NEAR(leaf[8], 1.0f, 1e-6f);
}

}  // namespace
