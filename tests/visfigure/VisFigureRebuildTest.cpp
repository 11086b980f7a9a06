// Guard: figure visuals only read the game. A running test game (whose
// stand-in actors fight, stun, cast, die and bring new figures in) gives the
// same checksum at every step without a visual main, with one drawing a
// frame after every step, and with every figure visual deleted and made
// again in the middle of the game.

#include <gtest/gtest.h>

#include <vector>

#include "gd/GdMain.h"
#include "gd/entity/GdEntity.h"
#include "gd/entity/GdIdAdministration.h"
#include "log/LogGameStart.h"
#include "log/LogTypeBase.h"
#include "support/VisTestWorld.h"
#include "vis/main/VisMain.h"
#include "vis/base/VisManager.h"
#include "vis/figure/VisFigureBase.h"

namespace {

constexpr uint32_t kSteps = 240;

struct SRun {
  std::vector<uint32_t> sums;
  size_t figuresBefore = 0, figuresAfter = 0;
};

std::vector<SGdEntityRef> FigureVisuals() {
  std::vector<SGdEntityRef> refs;
  for (const auto& [ref, node] : CVisManager::Instance()->GetVisuals())
    if (dynamic_cast<CVisFigureBase*>(node)) refs.push_back(ref);
  return refs;
}

// One frame of every registered visual, as the scene's update gives it.
void DrawFrame(CVisMain& vis) {
  vis.Update();
  vis.PrepareFrame(nullptr);
  std::vector<SGdEntityRef> refs;
  for (const auto& [ref, node] : CVisManager::Instance()->GetVisuals()) refs.push_back(ref);
  for (const SGdEntityRef& ref : refs)
    if (CDrwNode* node = CVisManager::Instance()->GetVisual(ref)) node->Update(nullptr);
}

SRun RunGame(bool visuals, uint32_t rebuildAt) {
  CTestVisWorld world;
  if (visuals) world.CreateVisMain();
  SRun run;
  for (uint32_t step = 1; step <= kSteps; ++step) {
    run.sums.push_back(world.Session().Run(1).at(0));
    if (!visuals) continue;
    DrawFrame(world.Vis());
    if (step != rebuildAt) continue;
    const std::vector<SGdEntityRef> refs = FigureVisuals();
    run.figuresBefore = refs.size();
    CGdIdAdministration& ids = world.Game().GetSession().GetGdMain()->GetIdAdministration();
    for (const SGdEntityRef& ref : refs) {
      CVisManager::Instance()->DeleteVisual(ref);
      world.Vis().CreateVisual(ids.GetEntityByRef(ref));
    }
    run.figuresAfter = FigureVisuals().size();
  }
  return run;
}

TEST(VisFigureRebuildTest, RebuildingEveryFigureVisualMidGameChangesNoChecksum) {
  const SRun bare = RunGame(false, 0);
  const SRun drawn = RunGame(true, 0);
  const SRun rebuilt = RunGame(true, kSteps / 2);
  ASSERT_EQ(bare.sums.size(), kSteps);
  EXPECT_EQ(drawn.sums, bare.sums);
  EXPECT_EQ(rebuilt.sums, bare.sums);
  // Every figure got its visual back, and the game still had figures then.
  EXPECT_GT(rebuilt.figuresBefore, 0u);
  EXPECT_EQ(rebuilt.figuresAfter, rebuilt.figuresBefore);
}

}  // namespace
