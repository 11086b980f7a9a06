// Third person in the camera tool: entering on the avatar and leaving it,
// the steering steps a frame sends for the simulation steps it spans, the
// eight directions with the right button and the camera turn without it,
// Space's attack, and the avatar kept selected.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "base/BaseMemoryStream.h"
#include "base/BaseTimer.h"
#include "gd/entity/GdFigure.h"
#include "gui/GUIEvents.h"
#include "gui/GUIGameControls.h"
#include "gui/GUIMouseToolSelection.h"
#include "gui/GUIOrderChecks.h"
#include "gui/GUISelectionManager.h"
#include "gui/GUISelectionTestGame.h"
#include "gui/GUIThirdPersonController.h"
#include "log/LogCmdSender.h"
#include "log/LogCommands.h"
#include "log/LogGroups.h"
#include "log/LogTypeBase.h"
#include "support/GuiTestVisualWorld.h"
#include "ui/UIEvent.h"
#include "ui/UIPressedKeys.h"

namespace {

constexpr float kPi = 3.14159265f;

// A camera of a fixed kind that keeps its zoom step and sums its turns.
class CModeCamera : public IGUICamera {
 public:
  explicit CModeCamera(uint8_t kind) : m_kind(kind) {}
  uint8_t GetKind() const override { return m_kind; }
  CGeoVector3 GetPosition() const override { return {20, 10, 10}; }
  CGeoVector3 GetLookAtPoint() const override { return {20, 0, 20}; }
  void MoveTo(const CGeoVector3&) override {}
  void SetPosition(const CGeoVector3&) override {}
  void Pan(float, float, float) override {}
  void Rotate(const CGeoVector3& delta) override { turned = turned + delta; }
  void SetUserMoved(bool moved) override { userMoved = moved; }
  void SetDistance(float d) override { distance = d; }
  int32_t GetZoomLevel() const override { return zoom; }
  void SetZoomStep(int8_t step) override { zoom = step; }

  CGeoVector3 turned;
  bool userMoved = true;
  float distance = 0.0f;
  int32_t zoom = 7;

 private:
  uint8_t m_kind;
};

// Switches between an iso and a third-person camera; the third-person
// camera looks along +z.
class CModeWorld : public CTestGUIVisualWorld {
 public:
  CModeWorld() { camera = &iso; }
  uint32_t GetCameraMode() const override { return camera == &third ? kCameraThirdPerson : kCameraIso; }
  void SetCameraMode(uint32_t mode) override {
    if (mode == kCameraIso) camera = &iso;
    if (mode == kCameraThirdPerson) camera = &third;
  }
  void SetThirdPersonFocus(const SGdEntityRef* figure) override { focus = figure ? figure->id : 0; }
  bool GetCameraPose(uint32_t mode, CGeoVector3& eye, CGeoVector3& lookAt) const override {
    if (mode != kCameraThirdPerson) return false;
    eye = third.GetPosition();
    lookAt = third.GetLookAtPoint();
    return true;
  }
  CModeCamera iso{0};
  CModeCamera third{4};
  uint32_t focus = 0;
};

class GUIThirdPersonModeTest : public CGUISelectionTestGame {
 protected:
  void SetUp() override {
    CGUISelectionTestGame::SetUp();
    ClearUIPressedKeys();
    // Frames of 0.1 s (the frame time averages the last three).
    CBaseTimer::Instance()->SetFixedStep(0.1f);
    for (int i = 0; i < 3; ++i) CBaseTimer::Instance()->Update();
    controls = std::make_unique<CGUIGameControls>(nullptr, s, false);
    controls->SetVisualWorld(&world);
    controls->ActivateSelectionTool();
    avatar = Own(CGdFigure::kTaskAvatar, 20, 20);
    avatar->GetJobManager().EnsureChain();
    avatar->SetWalkSpeedRun(10.0f);
    avatar->SetAcceleration(2.0f);
    human->SetAvatarFigure(avatar->GetId());
    s->GetCmdSender()->SetSendObserver([this](uint32_t id, const CBaseMemoryStreamOutput& record) {
      sent.push_back(id);
      // A move's yaw ends its record.
      if (id == kLogCmdThirdPersonMove && record.GetSize() >= 4)
        std::memcpy(&lastYaw, record.GetData() + record.GetSize() - 4, 4);
    });
  }
  void TearDown() override {
    s->GetCmdSender()->SetSendObserver(nullptr);
    controls.reset();
    CBaseTimer::Instance()->ClearFixedStep();
    ClearUIPressedKeys();
  }
  CGUIMouseToolSelection& Tool() { return controls->GetSelectionTool(); }
  CGUISelectionManager& Manager() { return controls->GetSelectionManager(); }
  void ToggleMode(uint32_t mode) {
    SConfigValue value;
    value.uintValue = mode;
    Tool().OnConfigChanged("gui", "toggle_perspective_mode", value);
  }
  void Key(int32_t key, bool down) {
    const CUIKeyboardEvent e(down ? kUIEventKeyDown : kUIEventKeyUp, 0, key);
    if (down) Tool().OnKeyDown(&e);
    else Tool().OnKeyUp(&e);
  }
  void Enter() {
    Key(kGUIKeyInsert, true);
    Key(kGUIKeyInsert, false);
  }
  size_t Count(uint32_t id) const { return size_t(std::count(sent.begin(), sent.end(), id)); }

  CModeWorld world;
  std::unique_ptr<CGUIGameControls> controls;
  CTestFigure* avatar = nullptr;
  std::vector<uint32_t> sent;
  float lastYaw = -1.0f;
};

// Accepts the avatar's attack alone.
struct SAvatarAttackChecks : IGUIOrderChecks {
  int CheckCmdGroupAttack(const Ids& members, const CGdTarget&) const override {
    return members == Ids{avatar} ? 1 : 0;
  }
  uint32_t avatar = 0;
};

}  // namespace

TEST_F(GUIThirdPersonModeTest, InsertEntersOnTheAvatarAndTOrAMinimapJumpLeavesForTheHomeIsoView) {
  Enter();
  EXPECT_EQ(Tool().GetThirdPersonFigure(), avatar);
  EXPECT_TRUE(controls->IsThirdPersonActive());
  EXPECT_EQ(world.GetCameraMode(), IGUIVisualWorld::kCameraThirdPerson);
  EXPECT_EQ(world.focus, avatar->GetId());
  EXPECT_EQ(sent, std::vector<uint32_t>{kLogCmdSetThirdPersonView});
  EXPECT_EQ(controls->GetThirdPersonController().GetFigure(), avatar);
  // The empty selection took the avatar, and clearing it selects it again.
  EXPECT_TRUE(Manager().Contains(avatar->GetRef(), kGUISlotActive));
  Manager().ClearSelection(kGUISlotActive);
  Manager().NotifySelectionChanged(kGUISlotActive);
  EXPECT_TRUE(Manager().Contains(avatar->GetRef(), kGUISlotActive));

  Key(kGUIKeyT, true);
  Tool().Update();
  EXPECT_EQ(Tool().GetThirdPersonFigure(), nullptr);
  EXPECT_EQ(world.GetCameraMode(), IGUIVisualWorld::kCameraIso);
  EXPECT_EQ(world.focus, 0u);
  EXPECT_FALSE(world.iso.userMoved);
  EXPECT_EQ(world.iso.distance, 45.0f);
  EXPECT_EQ(controls->GetThirdPersonController().GetFigure(), nullptr);
  Key(kGUIKeyT, false);

  // A minimap jump leaves it for the home view too.
  Enter();
  world.iso.userMoved = true;
  const CGUIEventMiniMap jump(kGUIEventMiniMapClick, 0);
  Tool().OnMiniMapClick(&jump);
  EXPECT_EQ(world.GetCameraMode(), IGUIVisualWorld::kCameraIso);
  EXPECT_FALSE(world.iso.userMoved);

  // The avatar's death ends third person as well.
  Enter();
  ASSERT_EQ(Tool().GetThirdPersonFigure(), avatar);
  static_cast<CGdFigureListener&>(Tool()).OnFigureDied(avatar, 0);
  EXPECT_EQ(Tool().GetThirdPersonFigure(), nullptr);
  EXPECT_EQ(world.GetCameraMode(), IGUIVisualWorld::kCameraIso);
}

TEST_F(GUIThirdPersonModeTest, NothingEntersInAReplayOrWithoutAnAvatar) {
  {
    CGUIGameControls replay(nullptr, s, true);
    replay.SetVisualWorld(&world);
    replay.ActivateSelectionTool();
    EXPECT_EQ(replay.GetSelectionTool().IsoOnMouseWheelHandler(1), 0);
  }
  human->SetAvatarFigure(0);
  EXPECT_EQ(Tool().IsoOnMouseWheelHandler(1), 0);
  EXPECT_EQ(world.GetCameraMode(), IGUIVisualWorld::kCameraIso);
  EXPECT_TRUE(sent.empty());
}

// A frame over three steps sends two, a frame within the step none and
// does not stop the avatar; a step without a key stops it.
TEST_F(GUIThirdPersonModeTest, AFrameSendsAStepForEachNewSimulationStepUpToTwo) {
  Enter();
  const uint32_t start = Tool().GetLastThirdPersonStep();
  Key(kGUIKeyW, true);
  session.Run(3);
  sent.clear();
  Tool().Update();
  EXPECT_EQ(Count(kLogCmdThirdPersonMove), 2u);
  EXPECT_EQ(Count(kLogCmdThirdPersonControl), 1u);  // control taken once
  EXPECT_EQ(Tool().GetLastThirdPersonStep(), start + 3);
  sent.clear();
  Tool().Update();
  EXPECT_TRUE(sent.empty());
  EXPECT_TRUE(controls->GetThirdPersonController().IsSteering());
  Key(kGUIKeyW, false);
  session.Run(1);
  Tool().Update();
  EXPECT_EQ(sent, std::vector<uint32_t>{kLogCmdThirdPersonControl});
  EXPECT_FALSE(controls->GetThirdPersonController().IsSteering());
}

// While the player steers the avatar, an order goes to the others alone:
// with the avatar all that is selected, none goes out.
TEST_F(GUIThirdPersonModeTest, AGotoWhileSteeringLeavesTheAvatarOutAndAloneSendsNothing) {
  CTestFigure* other = Own(CGdFigure::kTaskUnit, 24, 20);
  const CGUIEventMiniMap go(kGUIEventMiniMapCommand, 0, SGUIPoint3{30.0f, 0.0f, 28.0f});
  Manager().AddEntity(avatar, kGUISlotActive, 1, 1);
  Tool().OnMiniMapCommand(&go);
  EXPECT_EQ(Count(kLogCmdGroupGoto), 1u) << "not steering: the avatar walks";
  Enter();
  Key(kGUIKeyW, true);
  session.Run(1);
  Tool().Update();
  ASSERT_TRUE(controls->GetThirdPersonController().IsSteering());
  sent.clear();
  Tool().OnMiniMapCommand(&go);
  EXPECT_EQ(Count(kLogCmdGroupGoto), 0u);
  Manager().AddEntity(other, kGUISlotActive, 1, 1);
  Tool().OnMiniMapCommand(&go);
  EXPECT_EQ(Count(kLogCmdGroupGoto), 1u);
  EXPECT_EQ(s->GetGroups()->GetCurrent(), std::vector<uint32_t>{other->GetId()});
  Key(kGUIKeyW, false);
}

TEST_F(GUIThirdPersonModeTest, TheRightButtonWalksEightWaysAndWithoutItADTurnTheCamera) {
  struct SCase {
    std::vector<int32_t> keys;
    bool steering;
    bool walks;
    float angle;
  };
  const SCase cases[] = {
      {{kGUIKeyW, kGUIKeyA}, true, true, kPi / 4},  {{kGUIKeyW, kGUIKeyD}, true, true, -kPi / 4},
      {{kGUIKeyS, kGUIKeyA}, true, true, 3 * kPi / 4}, {{kGUIKeyS, kGUIKeyD}, true, true, 5 * kPi / 4},
      {{kGUIKeyLeft}, true, true, kPi / 2},          {{kGUIKeyRight}, true, true, -kPi / 2},
      {{kGUIKeyDown}, true, true, kPi},              {{kGUIKeyW, kGUIKeyA}, false, true, 0.0f},
      {{kGUIKeyS}, false, true, kPi},                {{kGUIKeyA}, false, false, 0.0f},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.keys.size() << " keys, steering " << c.steering);
    ClearUIPressedKeys();
    for (int32_t key : c.keys) UIPressedKeys().insert(key);
    float angle = -1.0f;
    EXPECT_EQ(CGUIMouseToolScroll::ThirdPersonAngle(c.steering, angle), c.walks);
    if (c.walks) {
      EXPECT_FLOAT_EQ(angle, c.angle);
    }
  }
  ClearUIPressedKeys();

  // W + A without the right button: straight along the camera (+z, yaw
  // a quarter turn on from its heading), and the camera turns left.
  Enter();
  Key(kGUIKeyW, true);
  Key(kGUIKeyA, true);
  session.Run(1);
  Tool().Update();
  EXPECT_FLOAT_EQ(world.third.turned.y, 2.0f * 0.1f);
  EXPECT_NEAR(lastYaw, kPi, 1e-5f);
  // With the right button the same keys walk forward-left and leave the camera.
  const float turned = world.third.turned.y;
  controls->SetCursorPosition(500, 400, kUIButtonRight);
  session.Run(1);
  Tool().Update();
  EXPECT_EQ(world.third.turned.y, turned);
  EXPECT_NEAR(lastYaw, kPi + kPi / 4, 1e-5f);
}

TEST_F(GUIThirdPersonModeTest, SpaceWhileSteeredAttacksAtTheNextStepAndReleasesTheWalkKeys) {
  CTestFigure* enemy = Enemy(24, 24);
  SAvatarAttackChecks checks;
  checks.avatar = avatar->GetId();
  controls->SetOrderChecks(&checks);
  Enter();
  Manager().ClearSelection(kGUISlotActive);
  Manager().AddEntity(enemy, kGUISlotActive, 1, 1);
  ASSERT_EQ(Manager().GetKind(kGUISlotActive), 7);
  Key(kGUIKeyW, true);
  Key(kGUIKeySpace, true);
  Key(kGUIKeySpace, false);  // pending: the controller has the avatar
  EXPECT_EQ(Count(kLogCmdGroupAttack), 0u);
  EXPECT_EQ(controls->GetThirdPerson().pendingAttack, 1);
  session.Run(1);
  Tool().Update();
  EXPECT_EQ(Count(kLogCmdGroupAttack), 1u);
  EXPECT_FALSE(IsUIKeyPressed(kGUIKeyW));
  EXPECT_EQ(controls->GetThirdPerson().pendingAttack, 0);
  controls->SetOrderChecks(nullptr);
}

TEST_F(GUIThirdPersonModeTest, TheThirdPersonWheelStepsItsOwnLevelsAndTheToggleModeDecides) {
  Enter();
  struct SCase {
    int32_t from, delta, to;
  };
  for (const SCase& c : {SCase{7, 1, 3}, SCase{3, 1, 0}, SCase{0, -1, 3}, SCase{3, -1, 7}, SCase{5, 1, 3}}) {
    SCOPED_TRACE(testing::Message() << c.from << " by " << c.delta);
    world.third.zoom = c.from;
    const CUIMouseEvent wheel(kUIEventMouseWheel, {}, {}, 0, 0, c.delta);
    Tool().OnMouseWheel(&wheel);
    EXPECT_EQ(world.third.zoom, c.to);
  }
  // The farthest level and a notch back leaves third person only in toggle mode 2.
  world.third.zoom = 7;
  const CUIMouseEvent back(kUIEventMouseWheel, {}, {}, 0, 0, -1);
  Tool().OnMouseWheel(&back);
  EXPECT_EQ(world.GetCameraMode(), IGUIVisualWorld::kCameraThirdPerson);
  ToggleMode(2);
  Tool().OnMouseWheel(&back);
  EXPECT_EQ(world.GetCameraMode(), IGUIVisualWorld::kCameraIso);
  // A middle click enters only in toggle mode 0.
  const CUIMouseEvent middle(kUIEventMiddleUp, {500, 400}, {}, 0, 0, 0);
  Tool().OnClick(&middle);
  EXPECT_EQ(Tool().GetThirdPersonFigure(), nullptr);
  ToggleMode(0);
  Tool().OnClick(&middle);
  EXPECT_EQ(Tool().GetThirdPersonFigure(), avatar);
}
