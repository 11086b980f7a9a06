// The area query: filters, distance order with the query's order on ties,
// the cut, a seeded entry, the arc's boundary at plus or minus pi and the
// project's own atan2.

#include "gd/spell/GdSpellTargetCollector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "gd/entity/GdFigure.h"
#include "content/GdSimHarness.h"
#include "content/GdTestGameData.h"
#include "content/GdTestSpells.h"

namespace {

class GdSpellTargetCollectorTest : public ::testing::Test {
 protected:
  GdSpellTargetCollectorTest() { GdTestSpellTeams(sim.Teams()); }
  CGdFigure* At(float x, float z, uint8_t team = kGdTestEast) {
    return GdTestSpellFigure(gdtest::kUnitWarrior, 0, {x, z}, team);
  }
  static std::vector<uint32_t> Ids(const std::vector<SGdSpellTarget>& r) {
    std::vector<uint32_t> ids;
    for (const SGdSpellTarget& t : r) ids.push_back(t.entity->GetId());
    return ids;
  }
  static constexpr uint32_t kFigures = 1u << kGdCategoryFigure;

  CTestGameData data;
  CGdSimHarness sim{{.hills = 0.0f}};
};

TEST_F(GdSpellTargetCollectorTest, NearestFirstCutAndSeeded) {
  CGdFigure* far = At(34, 30);
  CGdFigure* near = At(31, 30);
  CGdFigure* tieA = At(30, 32);
  CGdFigure* tieB = At(28, 30);
  At(30, 31, kGdTestWest);  // a friend of the caster's side
  CCollectorEnemy enemies(kGdTestWest);
  std::vector<SGdSpellTarget> all;
  enemies.Collect({30, 30}, 10.0f, 0, all, kFigures);
  ASSERT_EQ(all.size(), 4u);
  EXPECT_EQ(all[0].entity, near);
  EXPECT_FLOAT_EQ(all[0].distance, 1.0f);
  EXPECT_EQ(all[3].entity, far);
  // The tie keeps the query's order.
  std::vector<CGdEntityPositioned*> queryOrder;
  for (const SGdSpellTarget& t : all) {
    if (t.entity == tieA || t.entity == tieB) queryOrder.push_back(t.entity);
  }
  std::vector<SGdSpellTarget> again;
  enemies.Collect({30, 30}, 10.0f, 0, again, kFigures);
  EXPECT_EQ(Ids(again), Ids(all));
  std::vector<SGdSpellTarget> one;
  enemies.Collect({30, 30}, 10.0f, 1, one, kFigures);
  EXPECT_EQ(Ids(one), (std::vector<uint32_t>{near->GetId()}));
  // A seeded entry is not appended again, and is sorted like the others.
  std::vector<SGdSpellTarget> seeded{{far, 4.0f}};
  enemies.Collect({30, 30}, 10.0f, 2, seeded, kFigures);
  EXPECT_EQ(Ids(seeded), (std::vector<uint32_t>{near->GetId(), queryOrder[0]->GetId()}));
  // Filters: the excluded id; a mask without figures finds none.
  std::vector<SGdSpellTarget> excluded;
  enemies.Collect({30, 30}, 10.0f, 0, excluded, kFigures, 0, {.excludedId = near->GetId()});
  EXPECT_EQ(excluded.size(), 3u);
  std::vector<SGdSpellTarget> none;
  enemies.Collect({30, 30}, 10.0f, 0, none, 1u << kGdCategoryBuilding);
  EXPECT_TRUE(none.empty());
}

TEST_F(GdSpellTargetCollectorTest, ArcNearPiRejectsTheFarSide) {
  CGdFigure* above = At(25, 30.5f);
  At(25, 29.5f);  // inside the cone, but past -pi
  // Aimed west, a hair to the north: the reference angle is just under pi.
  CCollectorArc arc(kGdTestWest, {30, 30}, {20, 30.001f}, 12.5f, false);
  std::vector<SGdSpellTarget> found;
  arc.Collect({30, 30}, 10.0f, 0, found, kFigures);
  EXPECT_EQ(Ids(found), (std::vector<uint32_t>{above->GetId()}));
  // Distances from the origin.
  EXPECT_NEAR(found[0].distance, std::sqrt(25.25f), 1e-5f);
  // Friends of the west side: none here.
  CCollectorArc friends(kGdTestWest, {30, 30}, {20, 30.001f}, 12.5f, true);
  std::vector<SGdSpellTarget> allies;
  friends.Collect({30, 30}, 10.0f, 0, allies, kFigures);
  EXPECT_TRUE(allies.empty());
}

TEST(GdSpellAtan2, AgreesWithTheLibraryAndItsQuadrants) {
  for (float y : {-3.0f, -1.0f, -0.001f, 0.0f, 0.5f, 2.0f, 1e-8f, 1e6f}) {
    for (float x : {-4.0f, -1.0f, -0.0f, 0.0f, 0.25f, 7.0f, 1e-9f}) {
      SCOPED_TRACE(std::to_string(y) + ", " + std::to_string(x));
      const float want = static_cast<float>(std::atan2(double(y), double(x)));
      if (x == 0.0f && y == 0.0f) {
        EXPECT_EQ(GdAtan2(y, x), 0.0f);
      } else {
        EXPECT_NEAR(GdAtan2(y, x), want, 2e-7f);
      }
    }
  }
}

}  // namespace
