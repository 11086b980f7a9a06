#include "gd/world/GdFreeSpot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "content/GdSimHarness.h"

namespace {

// A 64 x 64 cell world (89.6 m square) with a path grid that answers sector 1
// and full clearance unless a test says otherwise.
class GdFreeSpotTest : public ::testing::Test {
 protected:
  CGdSimHarness sim{{.hills = 0.0f}};
  CTestPathGrid& Grid() { return sim.PathGrid(); }
  CTestFigure* Figure(float x, float z, uint8_t radiusClass = 1) {
    auto* f = sim.Spawn<CTestFigure>(CGeoVector3{x, 0, z});
    f->SetRadiusClass(radiusClass);
    return f;
  }
  static SGdPoint2 Ring(const SGdPoint2& c, float step, int e, int k) {
    const float r = step * static_cast<float>(e) + 0.3f;
    const float a = static_cast<float>(k) * std::atan(1.0f / static_cast<float>(e));
    return {c.x + r * std::cos(a), c.y + r * std::sin(a)};
  }
};

TEST_F(GdFreeSpotTest, TheCentreFirstThenRingsOfGrowingRadius) {
  SGdPoint2 spot;
  // Free centre, tried first.
  EXPECT_EQ(FindFreeSpotForUnitType({50, 50}, 0, {0, 10}, 1, 0.0f, false, spot, true), 1);
  EXPECT_EQ(spot, (SGdPoint2{50, 50}));
  // Range x other than 0 never returns the centre; the step defaults to the
  // size class's radius (0.6 m for class 1).
  EXPECT_EQ(FindFreeSpotForUnitType({50, 50}, 0, {1, 10}, 1, 0.0f, false, spot, true), 1);
  EXPECT_EQ(spot, Ring({50, 50}, 0.6f, 1, 0));
  // A centre inside the 1.4 m border is refused; the first ring point east of
  // it is inside.
  EXPECT_EQ(FindFreeSpotForUnitType({1.0f, 50}, 0, {0, 10}, 1, 0.0f, false, spot, true), 1);
  EXPECT_EQ(spot, Ring({1.0f, 50}, 0.6f, 1, 0));

  // Range (0, 0.5) with step 1.2 still searches one ring: the centre and 8
  // points at 1.5 m, then gives up with (0, 0).
  int tested = 0;
  Grid().sector = [&](const CGeoVector3&) {
    ++tested;
    return 0u;
  };
  spot = {7, 7};
  EXPECT_EQ(FindFreeSpotForUnitType({50, 50}, 0, {0, 0.5f}, 1, 1.2f, false, spot, true), 0);
  EXPECT_EQ(spot, (SGdPoint2{}));
  EXPECT_EQ(tested, 9);
  // Ring point counts: 8, 14, 20, 26.
  tested = 0;
  FindFreeSpotForUnitType({50, 50}, 0, {1, 4}, 1, 1.0f, false, spot, false);
  EXPECT_EQ(tested, 8 + 14 + 20 + 26);
}

TEST_F(GdFreeSpotTest, SectorAndClearanceOfTheGroundUnlessFlying) {
  // West half is sector 1, east half sector 2; clearance 1 north of z = 50.
  Grid().sector = [](const CGeoVector3& p) { return p.x < 50 ? 1u : 2u; };
  Grid().clearance = [](const CGeoVector3& p) -> uint8_t { return p.z > 50 ? 1 : 3; };
  SGdPoint2 spot;
  EXPECT_EQ(FindFreeSpotForUnitType({49.5f, 40}, 2, {0, 5}, 1, 0.0f, false, spot, false), 1);
  EXPECT_GE(spot.x, 50.0f) << "sector 2 asked";
  EXPECT_EQ(FindFreeSpotForUnitType({40, 50.5f}, 0, {0, 5}, 2, 0.0f, false, spot, false), 1);
  EXPECT_LE(spot.y, 50.0f) << "clearance 2 needed";
  // A flying unit takes the centre whatever the ground.
  EXPECT_EQ(FindFreeSpotForUnitType({40, 50.5f}, 2, {0, 5}, 5, 0.0f, true, spot, false), 1);
  EXPECT_EQ(spot, (SGdPoint2{40, 50.5f}));

  // A figure keeps to its own sector; one standing on a blocked cell
  // (sector 0) takes any walkable sector.
  CTestFigure* east = Figure(60, 40);
  EXPECT_EQ(FindFreeSpotForFigure(*east, 1.0f, {49.5f, 40}, {0, 5}, spot, false), 1);
  EXPECT_GE(spot.x, 50.0f);
  Grid().sector = [](const CGeoVector3& p) { return p.x < 50 ? 1u : (p.x > 59 && p.x < 61 ? 0u : 2u); };
  EXPECT_EQ(FindFreeSpotForFigure(*east, 1.0f, {49.5f, 40}, {0, 5}, spot, false), 1);
  EXPECT_EQ(spot, (SGdPoint2{49.5f, 40}));
}

TEST_F(GdFreeSpotTest, OnlyLiveFiguresOfTheSameKindBlockAndNeverTheFigureItself) {
  SGdPoint2 spot;
  CTestFigure* self = Figure(50, 50);
  // The figure itself stands on the centre: it does not block its own spot.
  EXPECT_EQ(FindFreeSpotForFigure(*self, 0.6f, {50, 50}, {0, 5}, spot, true), 1);
  EXPECT_EQ(spot, (SGdPoint2{50, 50}));
  // Another walking figure 1.1 m away blocks (0.6 + 0.6 > 1.1); one 1.3 m
  // away does not.
  Figure(51.1f, 50);
  EXPECT_EQ(FindFreeSpotForUnitType({50, 50}, 0, {0, 5}, 1, 0.0f, false, spot, true), 1);
  EXPECT_NE(spot, (SGdPoint2{50, 50}));
  EXPECT_EQ(FindFreeSpotForUnitType({49.8f, 50}, 0, {0, 5}, 1, 0.0f, false, spot, true), 1);
  EXPECT_NE(spot, (SGdPoint2{49.8f, 50}));
  EXPECT_EQ(FindFreeSpotForUnitType({49.8f, 50}, 0, {0, 5}, 1, 0.0f, false, spot, false), 1);
  EXPECT_EQ(spot, (SGdPoint2{49.8f, 50})) << "figures not tested";

  CTestFigure* dead = Figure(30, 30);
  dead->alive = false;
  EXPECT_EQ(FindFreeSpotForUnitType({30, 30}, 0, {0, 5}, 1, 0.0f, false, spot, true), 1);
  EXPECT_EQ(spot, (SGdPoint2{30, 30}));
  // Walking figures do not block flying ones, flying ones block each other.
  Figure(20, 20);
  EXPECT_EQ(FindFreeSpotForUnitType({20, 20}, 0, {0, 5}, 1, 0.0f, true, spot, true), 1);
  EXPECT_EQ(spot, (SGdPoint2{20, 20}));
  Figure(20, 20)->SetFlags(CGdFigure::kFlagFlying);
  EXPECT_EQ(FindFreeSpotForUnitType({20, 20}, 0, {0, 5}, 1, 0.0f, true, spot, true), 1);
  EXPECT_NE(spot, (SGdPoint2{20, 20}));
}

TEST_F(GdFreeSpotTest, AroundATargetOnOneCircleAndCircleOverlap) {
  CTestFigure* f = Figure(10, 10);
  SGdPoint2 spot;
  // Radius 0.6 + 2: the first of the 32 points, then the next when that one
  // is taken by a figure.
  EXPECT_EQ(FindFreeSpotAroundTarget(*f, {50, 50}, 2.0f, spot), 1);
  EXPECT_EQ(spot, (SGdPoint2{52.6f, 50}));
  Figure(52.6f, 50);
  EXPECT_EQ(FindFreeSpotAroundTarget(*f, {50, 50}, 2.0f, spot), 1);
  const float a = 3 * 0.1974f;  // points 1 and 2 still overlap the figure
  EXPECT_FLOAT_EQ(spot.x, 50 + 2.6f * std::cos(a));
  EXPECT_FLOAT_EQ(spot.y, 50 + 2.6f * std::sin(a));

  // Only figures the spatial query at a point takes block it: one whose box
  // (0.5 m) stays out of the point's square though its cylinder (0.6 m)
  // would overlap leaves the point free.
  Figure(22.6f, 21.15f);
  EXPECT_EQ(FindFreeSpotAroundTarget(*f, {20, 20}, 2.0f, spot), 1);
  EXPECT_EQ(spot, (SGdPoint2{22.6f, 20}));

  EXPECT_EQ(GetCircleOverlap({0, 0}, {3, 0}, 1.0f, 1.5f, 0.0f), 0.0f);
  EXPECT_FLOAT_EQ(GetCircleOverlap({0, 0}, {2, 0}, 1.0f, 1.5f, 0.0f), 0.5f);
  EXPECT_FLOAT_EQ(GetCircleOverlap({0, 0}, {3, 0}, 1.0f, 1.5f, 1.0f), 0.5f);
}

TEST_F(GdFreeSpotTest, AFullRingIsSharedByFarAskersForTheStep) {
  // Eight figures on the circle of 1.2 m (radius 0.6 + 0.6) around (50, 50)
  // take all of its 32 points.
  std::vector<CTestFigure*> ring;
  for (int k = 0; k < 8; ++k) {
    const float a = static_cast<float>(k) * 0.7853982f;
    ring.push_back(Figure(50 + 1.2f * std::cos(a), 50 + 1.2f * std::sin(a)));
  }
  CTestFigure* far = Figure(60, 50);
  CTestFigure* farToo = Figure(50, 60);
  CTestFigure* near = Figure(50, 47.7f);  // could stand on the circle itself
  CGdRingAnswers answers;
  EXPECT_TRUE(GdIsRingAroundTargetFull(*far, 1, 77, {50, 50}, 0.6f, &answers));
  // Places come free: far askers keep the answer of the step, a near one
  // and one without shared answers test anew.
  ring[0]->alive = false;
  ring[1]->alive = false;
  EXPECT_TRUE(GdIsRingAroundTargetFull(*farToo, 1, 77, {50, 50}, 0.6f, &answers));
  EXPECT_FALSE(GdIsRingAroundTargetFull(*farToo, 1, 77, {50, 50}, 0.6f, nullptr));
  EXPECT_FALSE(GdIsRingAroundTargetFull(*near, 1, 77, {50, 50}, 0.6f, &answers));
  // Another target is another question; the next step asks anew.
  EXPECT_FALSE(GdIsRingAroundTargetFull(*far, 1, 78, {50, 50}, 0.6f, &answers));
  sim.Step();
  EXPECT_FALSE(GdIsRingAroundTargetFull(*far, 1, 77, {50, 50}, 0.6f, &answers));
}

}  // namespace
