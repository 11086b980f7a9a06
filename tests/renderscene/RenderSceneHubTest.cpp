// A network game on the in-process hub where only the host draws: its
// visual main runs a frame (update without a due step, prepare, render on
// the count-only recorder) after every hub frame, the client draws nothing,
// and both run 1,000 steps with the same checksum at every step.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "RenderScene.h"
#include "gd/GdMain.h"
#include "log/LogCmdSender.h"
#include "log/LogGameStart.h"
#include "log/LogTypeBase.h"
#include "support/GdTestCombat.h"
#include "support/LogTestHubLockstep.h"

TEST(RenderSceneHub, AHostWithAVisualMainAndAClientWithoutStayInSyncFor1000Steps) {
  CTestHubLockstep net;
  CTestLockstep& lockstep = net.lockstep;
  // Two packs of fighters of two teams on both peers alike, so that the
  // visuals have figures that walk, fight and die.
  for (size_t i = 0; i < 2; ++i) {
    net.MakeCurrent(i);
    for (int n = 0; n < 8; ++n) {
      GdTestCreateFighter(1, 40.0f + static_cast<float>(n), 40.0f);
      GdTestCreateFighter(2, 40.0f + static_cast<float>(n), 44.0f);
    }
  }
  lockstep.SetCommands([](size_t peer, uint32_t frame, CLogCmdSender& sender) {
    if (peer == 1 && frame % 25 == 0) sender.SendConsoleCmdGiveGood(1);
  });
  const CTestLockstep::Update update = net.Update();

  CRenderSceneDisplay display(ERenderSceneDevice::CountOnly, 640, 480);
  CRenderSceneClocks clocks;
  CRenderSceneVisualServices services;
  CRenderSceneWorld world(*lockstep.Peer(0).game, CGeoVector3(42.0f, 0.0f, 42.0f));
  uint32_t frames = 0;
  while ((lockstep.GetStep(0) < 1000 || lockstep.GetStep(1) < 1000) && frames < 4000) {
    lockstep.Frame(update);
    net.MakeCurrent(0);
    world.Frame(display);
    ++frames;
    ASSERT_FALSE(lockstep.IsDesynced(0) || lockstep.IsDesynced(1)) << "frame " << frames;
  }
  EXPECT_GE(lockstep.GetStep(0), 1000u);
  EXPECT_GE(lockstep.GetStep(1), 1000u);
  EXPECT_TRUE(lockstep.Differences().empty());
  // Every step both ran was compared.
  EXPECT_GE(lockstep.Peer(1).sums.size(), 1000u);
}
