// Cast orders of one peer at ground points, on two hub peers: a point off
// the map, or one that is no number, is dropped by every peer alike inside
// the step, and the caster casts nothing; a point on the map is cast at.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "gd/core/GdServices.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdTarget.h"
#include "gd/job/GdJobChain.h"
#include "gd/job/GdJobManager.h"
#include "log/LogCmdSender.h"
#include "log/LogGameStart.h"
#include "log/LogTypeBase.h"
#include "content/GdTestGameData.h"
#include "content/GdTestSpells.h"
#include "support/LogTestHubLockstep.h"

namespace {

TEST(LogCastSpellHubTest, AGroundCastOffTheMapIsDroppedAlikeOnBothPeers) {
  CTestHubLockstep net(2, 1, true);
  CTestLockstep& lockstep = net.lockstep;
  net.MakeCurrent(1);
  const uint32_t owner = lockstep.Peer(1).game->GetSession().GetCmdSender()->GetLocalPlayer()->GetId();
  // A warrior of the player's, who knows spells, on both peers.
  uint32_t casterId = 0;
  for (size_t i = 0; i < 2; ++i) {
    net.MakeCurrent(i);
    const CGdEntity* player = GetGdIdAdministration()->GetEntity(owner);
    ASSERT_NE(player, nullptr);
    CGdFigure* warrior = GdTestSpellFigure(gdtest::kUnitWarrior, owner, {20.0f, 20.0f}, player->GetTeam());
    ASSERT_NE(warrior, nullptr);
    casterId = warrior->GetId();
  }
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  lockstep.SetCommands([&](size_t peer, uint32_t frame, CLogCmdSender& sender) {
    if (peer != 1) return;
    const uint32_t spell = gdtest::kSpellAtGround;
    if (frame == 10) sender.SendCmdCastSpell(casterId, spell, CGdTarget::AtPoint({-30.0f, 20.0f}), 0);
    if (frame == 11) sender.SendCmdCastSpell(casterId, spell, CGdTarget::AtPoint({20.0f, 5000.0f}), 0);
    if (frame == 12) sender.SendCmdCastSpell(casterId, spell, CGdTarget::AtPoint({nan, 20.0f}), 0);
    if (frame == 13) sender.SendCmdCastSpell(casterId, spell, CGdTarget::AtPoint({20.0f, inf}), 0);
    if (frame == 40) sender.SendCmdCastSpell(casterId, spell, CGdTarget::AtPoint({25.0f, 20.0f}), 0);
  });
  // The first step at which each peer's warrior took up a cast.
  uint32_t castFrom[2] = {0, 0};
  const CTestLockstep::Update update = net.Update();
  for (uint32_t f = 0; f < 70; ++f) {
    lockstep.Frame(update);
    for (size_t i = 0; i < 2; ++i) {
      net.MakeCurrent(i);
      auto* warrior = dynamic_cast<CGdFigure*>(GetGdIdAdministration()->GetEntity(casterId));
      ASSERT_NE(warrior, nullptr);
      const CGdJobChain* chain = warrior->GetJobManager().GetCurrentJobChain();
      if (castFrom[i] == 0 && chain && chain->GetType() == kGdJobChainCastSpell) castFrom[i] = lockstep.GetStep(i);
      if (f == 39) {
        SCOPED_TRACE(i);
        EXPECT_EQ(castFrom[i], 0u);
      }
    }
  }
  EXPECT_GT(castFrom[0], 0u);
  EXPECT_EQ(castFrom[0], castFrom[1]);
  EXPECT_TRUE(lockstep.Differences().empty());
}

}  // namespace
