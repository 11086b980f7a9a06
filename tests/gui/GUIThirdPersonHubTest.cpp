// Steering in third person on two hub peers, one of them steering: the
// interface's walk tests beside an idle friend, run between the steps on the
// steering peer alone, push the friend no job and change no checksum, and
// 500 steps of steering in changing directions keep both peers' checksums
// and the avatar's place equal; a move command into an idle friend makes
// the friend give way and tells both peers' figure listeners the turn.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "gd/command/GdCommands.h"
#include "gd/core/GdServices.h"
#include "gd/entity/GdEntityPositionedListener.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdPlayerBase.h"
#include "gd/job/GdJobManager.h"
#include "gui/GUIThirdPersonController.h"
#include "gui/GUIVisualWorld.h"
#include "log/LogCmdSender.h"
#include "log/LogGameStart.h"
#include "log/LogTypeBase.h"
#include "content/GdTestEntities.h"
#include "content/GdTestPlugins.h"
#include "gd/GdPlugins.h"
#include "support/LogTestHubLockstep.h"

namespace {

// The steering peer's visuals: the steered figure stands where it was last
// moved, and the third-person camera looks along a heading the test turns.
class CSteeringWorld : public CGUINullVisualWorld {
 public:
  SDirectControlState GetDirectControlState() const override { return state; }
  void AttachDirectControl(const SGdEntityRef&) override {}
  void DetachDirectControl(uint32_t) override {}
  void MoveDirectControl(const CGeoVector3& point, float, float, uint32_t) override {
    state.previous = state.current;
    state.current = point;
    state.mode = 2;
  }
  bool GetCameraPose(uint32_t mode, CGeoVector3& eye, CGeoVector3& lookAt) const override {
    if (mode != kCameraThirdPerson) return false;
    eye = state.current;
    lookAt = eye + CGeoVector3(std::cos(heading), 0.0f, std::sin(heading));
    return true;
  }
  SDirectControlState state;
  float heading = 0.0f;
};

CGdFigure* FigureOn(CTestHubLockstep& net, size_t peer, uint32_t id) {
  net.MakeCurrent(peer);
  return dynamic_cast<CGdFigure*>(GetGdIdAdministration()->GetEntity(id));
}

TEST(GUIThirdPersonHubTest, WalkTestsBesideAnIdleFriendAndFiveHundredStepsOfSteeringKeepThePeersEqual) {
  // The walk test needs a path grid: the open test grid on both peers.
  CTestPluginScope plugins;
  plugins.Edit([](SGdPlugins& p) { p.createPathGrid = &CTestPathGrid::Create; });
  CTestHubLockstep net(2, 1, true);
  CTestLockstep& lockstep = net.lockstep;
  net.MakeCurrent(1);
  CLogCmdSender* sender = lockstep.Peer(1).game->GetSession().GetCmdSender();
  const uint32_t owner = sender->GetLocalPlayer()->GetId();
  uint32_t avatarId = 0, friendId = 0;
  for (size_t i = 0; i < 2; ++i) {
    CGdFigure* avatar = net.SpawnAvatar(i, owner, CGeoVector3{20.0f, 0.0f, 20.0f});
    ASSERT_NE(avatar, nullptr);
    auto* test = static_cast<CTestFigure*>(avatar);
    test->GetJobManager().EnsureChain();
    test->SetWalkSpeedRun(10.0f);
    test->SetAcceleration(2.0f);
    avatarId = avatar->GetId();
    // An idle friend right in the avatar's way.
    CTestFigure* other = GdTestSpawn<CTestFigure>(CGeoVector3{21.5f, 0.0f, 20.0f});
    other->SetFlags(other->GetFlags() | CGdFigure::kFlagIdleJob);
    other->GetJobManager().EnsureChain();
    friendId = other->GetId();
  }
  CGdFigure* steered = FigureOn(net, 1, avatarId);
  CGdFigure* idleFriend = FigureOn(net, 1, friendId);
  const size_t chains = idleFriend->GetJobManager().GetChainCount();

  CSteeringWorld world;
  world.state.current = world.state.previous = steered->GetPosition();
  CGUIThirdPersonController controller(sender, &world);
  // 100 frames of ten walk tests each on the steering peer, then 500 steps
  // of steering in a direction and camera heading that change every 25 steps.
  const float angles[] = {0.0f, 0.7853982f, 1.5707964f, 3.1415927f, -1.5707964f, 3.9269908f};
  uint32_t tests = 0;
  uint32_t steeringFrom = 0;
  lockstep.SetCommands([&](size_t peer, uint32_t frame, CLogCmdSender&) {
    if (peer != 1) return;
    net.MakeCurrent(1);
    if (frame < 100) {
      for (int k = 0; k < 10; ++k, ++tests) {
        SGdPoint2 out;
        const CGeoVector3 at = steered->GetPosition();
        CGdCommands::ComputeThirdPersonMove(*steered, {at.x, at.z}, {2.5f, 0.0f}, out, 1);
      }
      return;
    }
    if (frame == 100) {
      steeringFrom = lockstep.GetStep(1);
      controller.SetFigure(steered);
    }
    const uint32_t step = lockstep.GetStep(1);
    const uint32_t phase = (step - steeringFrom) / 25;
    world.heading = 0.3f * float(phase);
    controller.MoveStep(angles[phase % 6], step + 1);
  });
  const CTestLockstep::Update update = net.Update();
  for (int f = 0; f < 100; ++f) lockstep.Frame(update);
  EXPECT_EQ(tests, 1000u);
  EXPECT_EQ(idleFriend->GetJobManager().GetChainCount(), chains);
  EXPECT_EQ(idleFriend->GetPosition().x, 21.5f);
  EXPECT_EQ(steered->GetPosition().x, 20.0f);
  ASSERT_TRUE(lockstep.Differences().empty());

  ASSERT_TRUE(lockstep.RunSteps(lockstep.GetStep(1) + 500, update, 2000));
  EXPECT_TRUE(controller.IsSteering());
  // Steering ends; once both peers ran its last steps the avatar stands at
  // the same place on both.
  lockstep.SetCommands(nullptr);
  net.MakeCurrent(1);
  controller.StopMoving(0);
  for (int f = 0; f < 30; ++f) lockstep.Frame(update);
  EXPECT_TRUE(lockstep.Differences().empty());
  const CGeoVector3 here = FigureOn(net, 1, avatarId)->GetPosition();
  const CGeoVector3 there = FigureOn(net, 0, avatarId)->GetPosition();
  EXPECT_EQ(here.x, there.x);
  EXPECT_EQ(here.z, there.z);
  EXPECT_GT(std::fabs(here.x - 20.0f) + std::fabs(here.z - 20.0f), 5.0f);  // it did walk
}

// One move command of the steering peer, 2 m along x into an idle friend
// 1.5 m ahead, with a new heading: on both peers the friend makes way at once
// and the avatar arrives, and the other peer's figure tells its listeners
// (its visuals) the turn.
TEST(GUIThirdPersonHubTest, AMoveIntoAnIdleFriendMakesItGiveWayAndTellsTheTurnOnBothPeers) {
  CTestPluginScope plugins;
  plugins.Edit([](SGdPlugins& p) { p.createPathGrid = &CTestPathGrid::Create; });
  CTestHubLockstep net(2, 1, true);
  CTestLockstep& lockstep = net.lockstep;
  net.MakeCurrent(1);
  const uint32_t owner = lockstep.Peer(1).game->GetSession().GetCmdSender()->GetLocalPlayer()->GetId();
  uint32_t avatarId = 0, friendId = 0;
  for (size_t i = 0; i < 2; ++i) {
    CGdFigure* avatar = net.SpawnAvatar(i, owner, CGeoVector3{20.0f, 0.0f, 20.0f});
    ASSERT_NE(avatar, nullptr);
    avatar->GetJobManager().EnsureChain();
    avatarId = avatar->GetId();
    CTestFigure* other = GdTestSpawn<CTestFigure>(CGeoVector3{21.5f, 0.0f, 20.0f});
    other->SetFlags(other->GetFlags() | CGdFigure::kFlagIdleJob);
    other->GetJobManager().EnsureChain();
    friendId = other->GetId();
  }
  struct STurns : CGdEntityPositionedListener {
    std::vector<float> yaws;
    void OnAngleChanged(CGdEntityPositioned*, const SGeoEulerAngles& angle) override { yaws.push_back(angle.a1); }
  } turns;
  FigureOn(net, 0, avatarId)->AddListener(&turns, "test");
  bool sent = false;
  lockstep.SetCommands([&](size_t peer, uint32_t, CLogCmdSender& sender) {
    if (peer != 1 || sent) return;
    sent = true;
    sender.SendCmdThirdPersonControl(avatarId, 1);
    sender.SendCmdThirdPersonMove(avatarId, 22.0f, 20.0f, 0.5f);
  });
  const CTestLockstep::Update update = net.Update();
  for (int f = 0; f < 30; ++f) lockstep.Frame(update);
  lockstep.SetCommands(nullptr);
  FigureOn(net, 0, avatarId)->RemoveListener(&turns);
  EXPECT_TRUE(sent);
  EXPECT_TRUE(lockstep.Differences().empty());
  EXPECT_EQ(turns.yaws, std::vector<float>{0.5f});
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const CGdFigure* moved = FigureOn(net, i, avatarId);
    const CGdFigure* aside = FigureOn(net, i, friendId);
    ASSERT_TRUE(moved && aside);
    EXPECT_NEAR(moved->GetPosition().x, 22.0f, 1e-4f);
    EXPECT_NEAR(moved->GetPosition().z, 20.0f, 1e-4f);
    const float apart = std::hypot(aside->GetPosition().x - moved->GetPosition().x,
                                   aside->GetPosition().z - moved->GetPosition().z);
    EXPECT_GE(apart, aside->GetCylinderRadius() + moved->GetCylinderRadius()) << "the friend was left standing";
  }
}

}  // namespace
