// The combat leash on the game's path grid: a melee target in the fighter's
// region whose walk exceeds the fighter's longest path is given up, also
// when a wall stands between them and the way goes round it.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "GdPathTestGrid.h"
#include "gd/aspect/GdAspectCombat.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdFigureToolBox.h"
#include "gd/job/GdJobChain.h"
#include "gd/job/GdJobManager.h"
#include "path/PathPlugins.h"
#include "support/GdTestCombat.h"
#include "content/GdTestGameData.h"
#include "support/GdTestJobs.h"

namespace {

class GdCombatLeashTest : public GdPathGridFixture {
 protected:
  GdCombatLeashTest() {
    plugins.Edit(&PathRegisterPlugins);
    plugins.Edit(&GdTestRegisterJobKit);
    sim.Teams().SetRelation(1, 2, kGdRelationHostile);
    sim.Teams().SetRelation(2, 1, kGdRelationHostile);
  }
  static bool Blocks(const CGdAspectCombat& c, const CGdFigure& f) {
    const std::vector<SGdBlockedTarget>& blocked = c.GetBlocked();
    return std::any_of(blocked.begin(), blocked.end(), [&](const SGdBlockedTarget& b) { return b.ref == f.GetRef(); });
  }

  CTestGameData data;
  CTestPluginScope plugins;
};

TEST_F(GdCombatLeashTest, AMeleeTargetBehindAWallIsGivenUpWhenTheWayRoundIsTooLong) {
  struct SCase {
    std::vector<uint32_t> gaps;  // the wall's open rows
    bool blocked;
  };
  // A gap beside the two: a walk of 7 m. A gap at the far end: one region,
  // but a walk of over 150 m.
  for (const SCase& c : {SCase{{6, 7, 8}, false}, SCase{{61, 62, 63}, true}}) {
    SCOPED_TRACE(c.gaps[0]);
    Wall(c.gaps);
    for (uint32_t row : c.gaps) Free(20, row);
    ASSERT_TRUE(SidesJoined());
    CGdFigure* wolf = GdTestCreateFighter(2, 26.0f, 10.0f);
    CGdFigure* enemy = GdTestCreateFighter(1, 31.0f, 10.0f);
    CGdAspectCombat* combat = wolf->GetAspectCombat();
    ASSERT_LT(combat->GetMaxPathLength(), 150.0f);
    for (int i = 0; i < 11; ++i) sim.Step();
    EXPECT_EQ(Blocks(*combat, *enemy), c.blocked);
    if (c.blocked) {
      EXPECT_FALSE(combat->GetBestCombat().Target.IsValid());
    } else {
      EXPECT_EQ(combat->GetBestCombat().Target.ref, enemy->GetRef());
      EXPECT_TRUE(combat->IsFighting());
    }
    GdKillFigureByDamage(*wolf);
    GdKillFigureByDamage(*enemy);
    for (uint32_t row : c.gaps) Block(20, row);
  }
}

}  // namespace
