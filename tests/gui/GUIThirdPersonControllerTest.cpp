// Steering the avatar in third person: the control and move commands as
// they go on the wire, the step's direction and yaw, and the walk test that
// asks the simulation without changing it.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "base/BaseMemoryStream.h"
#include "gd/entity/GdFigure.h"
#include "gd/job/GdJobManager.h"
#include "gui/GUIThirdPersonController.h"
#include "gui/GUIVisualWorld.h"
#include "log/LogClock.h"
#include "log/LogCmdSender.h"
#include "log/LogCommands.h"
#include "log/LogTrigger.h"
#include "content/GdSimHarness.h"
#include "content/GdTestEntities.h"
#include "content/GdTestGameData.h"

namespace {

class CThirdPersonClock : public ILogClock {
 public:
  float GetTime() override { return 0.0f; }
  void Update() override {}
};

// Keeps each command record as it goes on the wire.
class CThirdPersonTrigger : public CLogTriggerSinglePlayer {
 public:
  explicit CThirdPersonTrigger(ILogClock* clock) : CLogTriggerSinglePlayer(10.0f, nullptr, clock) {}
  void SendCommand(uint32_t id, const CBaseMemoryStreamOutput& record) override {
    sent.push_back({id, std::string(reinterpret_cast<const char*>(record.GetData()), record.GetSize())});
  }
  std::vector<std::pair<uint32_t, std::string>> sent;
};

// The third-person camera looks along +x from behind the figure; the
// steered visual is wherever it was moved last.
class CThirdPersonWorld : public CGUINullVisualWorld {
 public:
  void AttachDirectControl(const SGdEntityRef&) override { ++attaches; }
  void DetachDirectControl(uint32_t) override { ++detaches; }
  SDirectControlState GetDirectControlState() const override { return state; }
  void MoveDirectControl(const CGeoVector3& point, float yaw, float, uint32_t step) override {
    state.previous = state.current;
    state.current = point;
    lastYaw = yaw;
    lastStep = step;
  }
  bool GetCameraPose(uint32_t mode, CGeoVector3& eye, CGeoVector3& lookAt) const override {
    if (mode != kCameraThirdPerson) return false;
    eye = {10, 5, 20};
    lookAt = {10 + direction.x, 2, 20 + direction.z};
    return true;
  }
  SDirectControlState state;
  CGeoVector3 direction{1, 0, 0};
  int attaches = 0, detaches = 0;
  float lastYaw = 0.0f;
  uint32_t lastStep = 0;
};

std::string Le32(uint32_t v) { return {char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char(v >> 24)}; }

class GUIThirdPersonControllerTest : public testing::Test {
 protected:
  GUIThirdPersonControllerTest() {
    avatar = sim.Spawn<CTestFigure>(CGeoVector3{20.0f, 0.0f, 20.0f});
    avatar->GetJobManager().EnsureChain();
    avatar->SetWalkSpeedRun(10.0f);
    avatar->SetAcceleration(2.0f);
    world.state.current = world.state.previous = {20, 0, 20};
    world.state.mode = 1;
  }

  CTestGameData data;
  CGdSimHarness sim;
  CThirdPersonClock clock;
  CThirdPersonTrigger trigger{&clock};
  CLogCmdSender sender{&trigger, nullptr};
  CThirdPersonWorld world;
  CGUIThirdPersonController controller{&sender, &world};
  CTestFigure* avatar = nullptr;
};

}  // namespace

TEST_F(GUIThirdPersonControllerTest, TheFirstStepOfAnIdleAvatarTakesControlThenMoves) {
  controller.SetFigure(avatar);
  EXPECT_TRUE(controller.IsEnabled());
  EXPECT_FALSE(controller.IsSteering());
  controller.MoveStep(0.0f, 7);
  ASSERT_EQ(trigger.sent.size(), 2u);
  const uint32_t id = avatar->GetId();
  EXPECT_EQ(trigger.sent[0].first, kLogCmdThirdPersonControl);
  EXPECT_EQ(trigger.sent[0].second, Le32(id) + Le32(1));
  // The first step: the acceleration's 0.8 m along the camera (+x), free of
  // obstacles, and the yaw a quarter turn on from the camera's heading:
  // x 20.8, y 20, yaw pi / 2.
  EXPECT_EQ(trigger.sent[1].first, kLogCmdThirdPersonMove);
  EXPECT_EQ(trigger.sent[1].second, Le32(id) + std::string("\x66\x66\xa6\x41\x00\x00\xa0\x41\xdb\x0f\xc9\x3f", 12));
  EXPECT_NEAR(controller.GetStepLength(), 0.8f, 1e-6f);
  EXPECT_NEAR(controller.ComputeYaw(0.0f), 1.5707964f, 1e-6f);
  EXPECT_EQ(world.attaches, 1);
  EXPECT_EQ(world.lastStep, 7u);
  EXPECT_EQ(world.lastYaw, controller.ComputeYaw(0.0f));
  // Steady steering grows the step to the run speed's tenth.
  for (uint32_t step = 8; step < 12; ++step) controller.MoveStep(0.0f, step);
  EXPECT_NEAR(controller.GetStepLength(), 1.0f, 1e-6f);
  EXPECT_EQ(trigger.sent.size(), 6u);
  // Released while steering: control off; released again: nothing.
  controller.Release();
  ASSERT_EQ(trigger.sent.size(), 7u);
  EXPECT_EQ(trigger.sent[6].second, Le32(id) + Le32(0));
  controller.Release();
  EXPECT_EQ(trigger.sent.size(), 7u);
  EXPECT_EQ(controller.GetFigure(), nullptr);
}

TEST_F(GUIThirdPersonControllerTest, AQuarterTurnStepsAcrossTheCameraAndTurnsTheYawHalfRound) {
  world.direction = {0.6f, 0, 0.8f};
  controller.SetFigure(avatar);
  const SGdPoint2 step = controller.ComputeStep(1.5707964f);
  const float length = controller.GetStepLength();
  EXPECT_NEAR(step.x, -0.8f * length, 1e-5f);
  EXPECT_NEAR(step.y, 0.6f * length, 1e-5f);
  const float heading = std::atan2(0.8f, 0.6f);
  EXPECT_NEAR(controller.ComputeYaw(1.5707964f), heading + 3.1415927f, 1e-5f);
  // A yaw that would be negative is sent a whole turn on.
  world.direction = {0, 0, -1};
  EXPECT_NEAR(controller.ComputeYaw(-0.5f), -1.5707964f - 0.5f + 1.5707964f + 6.2831855f, 1e-5f);
}
