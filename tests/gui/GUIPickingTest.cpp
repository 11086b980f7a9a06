// The selection filter, the picking cache and SmoothValue.
#include <gtest/gtest.h>

#include "gui/GUIPickingCache.h"
#include "gui/GUISelectionFilter.h"
#include "gui/GUISelectionTestGame.h"
#include "support/GdTestStoredEntity.h"
#include "support/GuiTestVisualWorld.h"
#include "ui/UIFX.h"

namespace {

class CGUIPickingTest : public CGUISelectionTestGame {
 protected:
  GUIPickList Filtered(const GUIPickList& picks, bool fog, const CGdEntity* player) {
    return CGUISelectionFilter(picks, fog, player).Result();
  }
  static std::vector<const CGdEntity*> Entities(const GUIPickList& picks) {
    std::vector<const CGdEntity*> out;
    for (const SGUIPick& p : picks) out.push_back(p.entity);
    return out;
  }
  SGUIRay RayAt(float x, float z) const { return world.GetScreenRay(world.ScreenX(x), world.ScreenY(z)); }

  CTestGUIVisualWorld world;
};

TEST_F(CGUIPickingTest, TheFilterKeepsWhatCanBeSelectedOrActedOn) {
  CTestFigure* soldier = Own();
  CGdObjectResource* gold = Deposit(10.0f, 10.0f, 2);
  CGdObjectResource* stone = Deposit(10.0f, 10.0f, 1);
  CGdObject* tree = Object();
  CGdObject* chest = Object();
  new CTestStoredAspect(chest, kGdAspectTypeLoot, 0);
  CGdBuilding* mine = Building(true);
  CGdBuilding* theirs = Building(false, 50.0f, 30.0f);

  // A good-2 deposit in front of a soldier: the soldier only; deposits of other goods stay.
  const GUIPickList pick = {{1.0f, gold}, {2.0f, soldier}, {3.0f, nullptr}, {4.0f, stone}};
  EXPECT_EQ(Entities(Filtered(pick, false, human)), (std::vector<const CGdEntity*>{soldier, stone}));
  // Objects without any of the five aspects go; a chest stays.
  EXPECT_EQ(Entities(Filtered({{1.0f, tree}, {2.0f, chest}}, false, human)),
            (std::vector<const CGdEntity*>{chest}));
  EXPECT_TRUE(Filtered({}, true, human).empty());

  // Fog: own buildings stay, others go, only while the fog is shown and with a local player.
  const GUIPickList fogged = {{1.0f, mine, true}, {2.0f, theirs, true}};
  EXPECT_EQ(Entities(Filtered(fogged, true, human)), (std::vector<const CGdEntity*>{mine}));
  EXPECT_EQ(Entities(Filtered(fogged, false, human)), (std::vector<const CGdEntity*>{mine, theirs}));
  EXPECT_EQ(Entities(Filtered(fogged, true, nullptr)), (std::vector<const CGdEntity*>{mine, theirs}));
}

TEST_F(CGUIPickingTest, TheCacheKeepsTheHoveredEntityFirst) {
  CGUIPickingCache cache;
  cache.Update(world, RayAt(5.0f, 5.0f), human);
  EXPECT_TRUE(cache.GetPicks().empty());
  EXPECT_EQ(cache.GetHoverId(), 0u);

  CTestFigure* a = Own(CGdFigure::kTaskUnit, 10.0f, 10.0f);
  CTestFigure* b = Own(CGdFigure::kTaskUnit, 10.0f, 10.0f);
  world.Add(a).radius = 1.0f;
  world.Add(b).radius = 2.0f;  // b's top is nearer the camera
  cache.Update(world, RayAt(10.0f, 10.0f), human);
  ASSERT_FALSE(cache.GetPicks().empty());
  EXPECT_EQ(cache.GetPicks().front().entity, b);  // the strict pass first
  EXPECT_EQ(cache.GetHoverId(), b->GetId());
  EXPECT_EQ(cache.GetPicks().size(), 4u);  // strict list, then relaxed list

  // Only the relaxed pass still finds them: the hovered one (b) goes first.
  world.Find(a)->relaxedOnly = true;
  world.Find(b)->relaxedOnly = true;
  world.Find(a)->radius = 5.0f;  // a is now nearer
  cache.Update(world, RayAt(10.0f, 10.0f), human);
  EXPECT_EQ(Entities(cache.GetPicks()), (std::vector<const CGdEntity*>{b, a, b}));
  EXPECT_EQ(cache.GetHoverId(), b->GetId());

  // A strict hit wins whatever was hovered.
  world.Find(a)->relaxedOnly = false;
  cache.Update(world, RayAt(10.0f, 10.0f), human);
  EXPECT_EQ(cache.GetPicks().front().entity, a);
}

TEST(SmoothValueTest, MovesTowardsTheTargetWithoutOvershooting) {
  SmoothValue v{10.0f, 0.0f, 4.0f, 0.0f};
  std::vector<float> seen;
  for (int i = 0; i < 3; ++i) {
    v.Advance(1.0f);
    seen.push_back(v.current);
  }
  EXPECT_EQ(seen, (std::vector<float>{4.0f, 8.0f, 10.0f}));
  SmoothValue away{10.0f, 0.0f, -4.0f, 0.0f};
  away.Advance(1.0f);
  EXPECT_EQ(away.current, 0.0f);
  SmoothValue down{-3.0f, 0.0f, -4.0f, 0.0f};
  down.Advance(1.0f);
  EXPECT_EQ(down.current, -3.0f);
}

}  // namespace
