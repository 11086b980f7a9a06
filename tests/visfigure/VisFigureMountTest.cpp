// The mount command and a lever's switch on two hub peers, one of them
// drawing its game through a visual main: the avatar flies while it rides
// and steps aside by (1, -1, 0) on both peers at the same step, the lever
// turns at the same step on both, whatever the visuals do, and the checksums
// stay equal. Mounting ends the effects the map's scripts started on the
// player's avatar, as getting off does.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "gd/GdMain.h"
#include "gd/core/GdServices.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdPlayerBase.h"
#include "log/LogCmdSender.h"
#include "log/LogCommands.h"
#include "log/LogGameStart.h"
#include "log/LogTypeBase.h"
#include "content/GdTestBuildingModels.h"
#include "content/GdTestEntities.h"
#include "dsp/drw/DrwNode.h"
#include "gd/aspect/GdAspect.h"
#include "gd/aspect/GdAspectNPCTag.h"
#include "gd/aspect/GdAspectLever.h"
#include "gd/command/GdCommands.h"
#include "gd/entity/GdObject.h"
#include "support/LogTestHubLockstep.h"
#include "support/VisTestWorld.h"
#include "vis/main/VisMain.h"
#include "vis/base/VisManager.h"
#include "vis/base/VisFxNode.h"
#include "vis/base/VisTime.h"
#include "vis/figure/VisAvatar.h"
#include "vis/figure/VisFigureBase.h"
#include "vis/object/VisLever.h"

namespace {

// An endless effect a script started; notes its going.
class CTestScriptFx : public CDrwNode, public CVisFxNode {
 public:
  explicit CTestScriptFx(bool& gone) : CDrwNode(nullptr, nullptr), m_gone(gone) {}
  ~CTestScriptFx() override { m_gone = true; }
  double GetStartTime() const override { return 0.0; }
  double GetEndTime() const override { return 0.0; }

 private:
  bool& m_gone;
};

// The lever's switch state on the current peer (~0: no lever).
uint32_t LeverState(uint32_t leverId) {
  auto* object = dynamic_cast<CGdObject*>(GetGdIdAdministration()->GetEntity(leverId));
  const auto* lever = object ? static_cast<const CGdAspectLever*>(object->GetAspect(kGdAspectTypeLever)) : nullptr;
  return lever ? lever->GetSwitchState() : ~0u;
}

TEST(VisFigureMountTest, TheMountAndALeverSwitchAlikeOnAPeerWithAVisualMain) {
  CTestQuietGroundTextures quiet;
  // No figure fights on the map: a switch near enemies would be refused.
  CTestHubLockstep net(2, 1, true);
  CTestLockstep& lockstep = net.lockstep;
  CVisManager::CreateInstance();
  CVisTime::CreateInstance(0);
  net.MakeCurrent(0);
  auto vis = std::make_unique<CVisMain>(lockstep.Peer(0).game.get(), nullptr, nullptr, nullptr);

  net.MakeCurrent(1);
  const uint32_t owner = lockstep.Peer(1).game->GetSession().GetCmdSender()->GetLocalPlayer()->GetId();
  uint32_t avatarId = 0;
  for (size_t i = 0; i < 2; ++i) {
    CGdFigure* avatar = net.SpawnAvatar(i, owner, CGeoVector3{20.0f, 0.0f, 20.0f});
    ASSERT_NE(avatar, nullptr);
    avatarId = avatar->GetId();
    new CGdAspectNPCTag(avatar, "pl_HumanAvatar");
    // The drawing peer made a visual as the figure was registered; made an
    // avatar after, it gets the avatar's visual, which follows the campaign
    // data's mount events.
    if (i == 0) {
      CVisManager::Instance()->DeleteVisual(avatar->GetRef());
      vis->CreateVisual(avatar);
    }
  }
  auto* visual = dynamic_cast<CVisAvatar*>(CVisManager::Instance()->GetVisual(avatarId));
  EXPECT_NE(visual, nullptr);
  // A lever beside the place the avatar dismounts at.
  const CGeoVector3 leverAt{23.0f, 0.0f, 21.0f};
  uint32_t leverId = 0;
  for (size_t i = 0; i < 2; ++i) {
    net.MakeCurrent(i);
    CGdObject* lever = GdTestSpawn<CGdObject>(gdtest::kVisLever, leverAt, 0.0f);
    ASSERT_NE(lever, nullptr);
    leverId = lever->GetId();
    ASSERT_EQ(LeverState(leverId), 0u);
    EXPECT_EQ(CGdCommands::IsSpotSafeFromEnemies({leverAt.x, leverAt.z}, owner), 1u);
  }
  net.MakeCurrent(0);
  auto* leverVisual = dynamic_cast<CVisLever*>(CVisManager::Instance()->GetVisual(leverId));
  ASSERT_NE(leverVisual, nullptr);

  // A script's endless effect on the avatar, before it mounts.
  bool scriptFxGone = false;
  CVisManager::Instance()->SetEffectStarter(
      [&](const std::string&, const std::string&) -> CVisFxNode* { return new CTestScriptFx(scriptFxGone); });
  CVisManager::Instance()->AddNamedEffect("pl_HumanAvatar", "fx/halo.xml");
  ASSERT_EQ(CVisManager::Instance()->GetNamedEffectCount("pl_HumanAvatar"), 1u);
  bool goneWhileRiding = false;

  lockstep.SetCommands([&](size_t peer, uint32_t frame, CLogCmdSender& sender) {
    if (peer != 1) return;
    if (frame == 10) sender.Send(SLogCmdDragonToggle{owner, 1, 7});
    if (frame == 40) sender.Send(SLogCmdDragonToggle{owner, 0, 0});
    if (frame == 50) sender.SendCmdGroupAddEntities(1, {avatarId});
    if (frame == 52) sender.SendCmdGroupSwitchLever(1, leverId);
  });
  const CTestLockstep::Update update = net.Update();
  struct SState {
    uint32_t flying;
    CGeoVector3 position;
  };
  std::vector<SState> seen[2];
  uint32_t switchedAt[2] = {0, 0};
  for (int f = 0; f < 120; ++f) {
    lockstep.Frame(update);
    // The visual world's frame on peer 0.
    net.MakeCurrent(0);
    for (const auto& [ref, node] : CVisManager::Instance()->GetVisuals()) node->Update(nullptr);
    for (size_t i = 0; i < 2; ++i) {
      net.MakeCurrent(i);
      const auto* avatar = dynamic_cast<const CGdFigure*>(GetGdIdAdministration()->GetEntity(avatarId));
      ASSERT_NE(avatar, nullptr);
      const SState s{avatar->GetFlags() & CGdFigure::kFlagFlying, avatar->GetPosition()};
      // The mount's part ends before the lever's order (which may walk).
      if (f < 50 && (seen[i].empty() || seen[i].back().flying != s.flying || seen[i].back().position.x != s.position.x))
        seen[i].push_back(s);
      if (!switchedAt[i] && LeverState(leverId) == 1u) switchedAt[i] = lockstep.GetStep(i);
      if (i == 0 && s.flying) goneWhileRiding = scriptFxGone;
    }
  }
  // The height follows the ground (a flier's is 7 m above it): alike on both.
  const float expected[3][3] = {{20, 0, 20}, {21, -1, 20}, {22, -2, 20}};
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    ASSERT_EQ(seen[i].size(), 3u);
    for (size_t k = 0; k < 3; ++k) {
      EXPECT_EQ(seen[i][k].flying, k == 1 ? 1u : 0u);
      EXPECT_FLOAT_EQ(seen[i][k].position.x, expected[k][0]);
      EXPECT_FLOAT_EQ(seen[i][k].position.z, expected[k][2]);
      EXPECT_EQ(seen[i][k].position.y, seen[0][k].position.y);
    }
  }
  EXPECT_TRUE(goneWhileRiding) << "the script's effect outlived the mounting";
  EXPECT_EQ(CVisManager::Instance()->GetNamedEffectCount("pl_HumanAvatar"), 0u);
  ASSERT_NE(switchedAt[0], 0u) << "the lever was not switched";
  EXPECT_GT(switchedAt[0], 50u) << "it stood until the order";
  EXPECT_EQ(switchedAt[0], switchedAt[1]);
  // The drawing peer's lever runs towards the other end; the game's state
  // is the command's alone.
  net.MakeCurrent(0);
  EXPECT_EQ(leverVisual->GetSwitchState(), 1u);
  EXPECT_TRUE(lockstep.Differences().empty());
  net.MakeCurrent(0);
  vis.reset();
  CVisTime::DestroyInstance();
  CVisManager::DestroyInstance();
}

}  // namespace
