// The selection controller, the camera scroll tool, the cursor manager, the
// shared pressed-key set and the game controls' camera and picking services,
// driven without a game widget over the test visual world.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "base/BaseMemoryStream.h"
#include "base/BaseTimer.h"
#include "base/Config.h"
#include "content/TestBytes.h"
#include "gd/aspect/GdAspectDialog.h"
#include "gd/aspect/GdAspectLever.h"
#include "gd/aspect/GdAspectLoot.h"
#include "gd/command/GdCommands.h"
#include "gd/core/GdServices.h"
#include "gd/core/GtRandom.h"
#include "gd/job/GdJobChainGoto.h"
#include "gd/job/GdJobManager.h"
#include "gd/job/GdPathFollower.h"
#include "geo/TrnHeightField.h"
#include "gui/GUIGameControls.h"
#include "gui/GUIMouseCursorManager.h"
#include "gui/GUIMouseToolSelection.h"
#include "gui/GUIOrderChecks.h"
#include "gui/GUISelectionController.h"
#include "gui/GUISelectionManager.h"
#include "gui/GUITutorialStates.h"
#include "gui/GUISelectionTestGame.h"
#include "log/LogCmdSender.h"
#include "log/LogCommands.h"
#include "pg/PGGameVisualWorld.h"
#include "support/GdTestAspectRecord.h"
#include "support/GdTestCombat.h"
#include "support/GdTestStoredEntity.h"
#include "support/GuiTestVisualWorld.h"
#include "support/VisTestHeights.h"
#include "ui/UIEvent.h"
#include "ui/UIPressedKeys.h"
#include "vis/camera/VisIsoCameraController.h"

namespace {

constexpr uint32_t kShift = kUIModLeftShift;
constexpr uint32_t kCtrl = kUIModLeftCtrl;

class CGUIMouseToolsTest : public CGUISelectionTestGame {
 protected:
  CGUIMouseToolsTest() : field(64, 64) {
    field.SetExtent(64.0f, 64.0f);
    field.UpdateMaxima();
  }
  void SetUp() override {
    CGUISelectionTestGame::SetUp();
    controls = std::make_unique<CGUIGameControls>(nullptr, s, false);
    controls->SetVisualWorld(&world);
    controls->ActivateSelectionTool();
    iso = std::make_unique<CVisIsoCameraController>(nullptr, "game_widget_isocamera", CGeoVector3(32, 30, 32),
                                                    VisTestHeightField());
    iso->SetHeightField(&field);
    isoCamera.Bind(iso.get());
    world.camera = &isoCamera;
  }
  void TearDown() override {
    controls.reset();
    iso.reset();
  }
  CTestFigure* Visible(CTestFigure* f) {
    world.Add(f);
    return f;
  }
  // The cursor over a world point, and the frame's picks.
  void HoverAt(float x, float z) {
    controls->SetCursorPosition(world.ScreenX(x), world.ScreenY(z));
    controls->UpdatePicking();
  }
  void ClickAt(float x, float z, uint32_t mods = 0) {
    HoverAt(x, z);
    const CUIMouseEvent e(kUIEventLeftUp, {world.ScreenX(x), world.ScreenY(z)}, {}, 0, mods, 0);
    Controller().OnClick(&e, kGUISlotActive);
  }
  void Rectangle(float x0, float z0, float x1, float z1, uint32_t mods = 0) {
    const CUIMouseEvent e(kUIEventLeftUp, {world.ScreenX(x1), world.ScreenY(z1)}, {}, 0, mods, 0);
    Controller().OnRectangleRelease({world.ScreenX(x0), world.ScreenY(z0), world.ScreenX(x1), world.ScreenY(z1)}, &e,
                                    kGUISlotActive);
  }
  // Frames of a tenth of a second from here on.
  static CBaseTimer& StartFixedFrames() {
    CBaseTimer& timer = *CBaseTimer::Instance();
    timer.SetFixedStep(0.1f);
    timer.Update();
    return timer;
  }
  // One frame of a key: down, the scroll tool's frame, up.
  void PressKey(int32_t key) {
    CGUIMouseToolSelection& tool = controls->GetSelectionTool();
    const CUIKeyboardEvent down(kUIEventKeyDown, 0, key);
    tool.OnKeyDown(&down);
    tool.CGUIMouseToolScroll::Update();
    const CUIKeyboardEvent up(kUIEventKeyUp, 0, key);
    tool.OnKeyUp(&up);
  }
  CGUISelectionControllerDefault& Controller() { return controls->GetSelectionTool().GetController(); }
  CGUISelectionManager& Manager() { return controls->GetSelectionManager(); }
  GUIEntityRefSet Slot(int32_t slot) { return Manager().GetEntities(slot); }
  static GUIEntityRefSet Refs(std::initializer_list<const CGdEntity*> list) {
    GUIEntityRefSet refs;
    for (const CGdEntity* e : list) refs.insert(e->GetRef());
    return refs;
  }

  CTrnHeightField field;
  CTestGUIVisualWorld world;
  std::unique_ptr<CGUIGameControls> controls;
  std::unique_ptr<CVisIsoCameraController> iso;
  CPGGameCamera isoCamera;
};

// ---- selection controller ----------------------------------------------------------

TEST_F(CGUIMouseToolsTest, RectanglesPreferOwnFiguresThenTheHighestKind) {
  CTestFigure* a = Visible(Own(CGdFigure::kTaskUnit, 10, 10));
  CTestFigure* b = Visible(Own(CGdFigure::kTaskUnit, 12, 10));
  CTestFigure* c = Visible(Own(CGdFigure::kTaskUnit, 14, 10));
  Visible(Enemy(16, 10));
  world.Add(Object(gdtest::kObjectType, 18, 10));  // a tree
  Rectangle(8, 8, 20, 12);
  EXPECT_EQ(Slot(0), Refs({a, b, c}));
  EXPECT_EQ(world.MarkOf(a), 3u);

  // An enemy tower and an enemy soldier: the soldier (kind 7 over 6).
  CGdBuilding* tower = Building(false, 40, 40);
  world.Add(tower);
  CTestFigure* enemy = Visible(Enemy(44, 40));
  Rectangle(36, 36, 48, 44);
  EXPECT_EQ(Slot(0), Refs({enemy}));
  EXPECT_EQ(world.MarkOf(enemy), 8u);

  // 10 x 10 pixels or less is a click at the centre: a figure off the centre is not taken.
  Rectangle(12.0f - 0.6f, 9.4f, 12.0f + 0.6f, 10.6f);  // 9.6 px wide, centred on b
  EXPECT_EQ(Slot(0), Refs({b}));
  world.Find(a)->radius = 0.1f;
  Rectangle(9.95f, 9.95f, 10.95f, 10.95f);  // a lies inside but the centre misses it
  EXPECT_TRUE(Slot(0).empty());
}

TEST_F(CGUIMouseToolsTest, ANewPickUnmarksTheFormerSelectionAndKeepsWhatStays) {
  CTestFigure* a = Visible(Own(CGdFigure::kTaskWorker, 10, 10));
  CTestFigure* b = Visible(Own(CGdFigure::kTaskWorker, 12, 10));
  CTestFigure* c = Visible(Own(CGdFigure::kTaskWorker, 14, 10));
  CGdBuilding* hq = Building(true, 40, 40);
  world.Add(hq, 2.0f);
  // Switched off, not merely never shown.
  const auto barOff = [&](const CGdEntity* e) {
    const auto it = world.healthBars.find(e->GetId());
    return it != world.healthBars.end() && it->second == 0;
  };
  Rectangle(8, 8, 13, 12);
  ASSERT_EQ(Slot(0), Refs({a, b}));

  // A band that keeps b and adds c: a loses its ring and bar, b keeps them.
  Rectangle(11, 8, 15, 12);
  ASSERT_EQ(Slot(0), Refs({b, c}));
  EXPECT_EQ(world.MarkOf(a), 0u);
  EXPECT_TRUE(barOff(a));
  EXPECT_FALSE(barOff(b));
  EXPECT_EQ(world.MarkOf(b), 3u);
  EXPECT_EQ(world.MarkOf(c), 3u);
  const auto markCallsOf = [&](const CGdEntity* e) {
    return std::count(world.log.begin(), world.log.end(), "mark 3 " + std::to_string(e->GetId()));
  };
  EXPECT_EQ(markCallsOf(b), 1);  // not marked again

  // The own headquarters picked: every worker's ring and bar go.
  ClickAt(40, 40);
  ASSERT_EQ(Slot(0), Refs({hq}));
  for (const CGdEntity* w : {a, b, c}) {
    SCOPED_TRACE(w->GetId());
    EXPECT_EQ(world.MarkOf(w), 0u);
    EXPECT_TRUE(barOff(w));
  }
  EXPECT_NE(world.MarkOf(hq), 0u);

  // And the building's ring goes when a figure replaces it.
  ClickAt(10, 10);
  ASSERT_EQ(Slot(0), Refs({a}));
  EXPECT_EQ(world.MarkOf(hq), 0u);
}

TEST_F(CGUIMouseToolsTest, ClickRules) {
  CTestFigure* a = Visible(Own(CGdFigure::kTaskUnit, 10, 10));
  CTestFigure* b = Visible(Own(CGdFigure::kTaskUnit, 14, 10));
  CTestFigure* other = Visible(Own(CGdFigure::kTaskUnit, 18, 10));
  other->SetUnit(99, 2);
  a->SetUnit(7, 2);
  b->SetUnit(7, 2);
  CTestFigure* enemy = Visible(Enemy(22, 10));
  CGdObjectResource* deposit = Deposit(30, 10);
  world.Add(deposit, 2.0f);

  ClickAt(10, 10);
  EXPECT_EQ(Slot(0), Refs({a}));
  ClickAt(30, 10);  // a deposit keeps the selection
  EXPECT_EQ(Slot(0), Refs({a}));
  ClickAt(14, 10, kShift);  // Shift adds a new own figure ...
  EXPECT_EQ(Slot(0), Refs({a, b}));
  ClickAt(14, 10, kShift);  // ... and removes a selected one
  EXPECT_EQ(Slot(0), Refs({a}));
  ClickAt(22, 10, kShift);  // on an enemy nothing
  EXPECT_EQ(Slot(0), Refs({a}));
  ClickAt(40, 40, kShift);  // ground with Shift: nothing
  EXPECT_EQ(Slot(0), Refs({a}));
  ClickAt(18, 10, kCtrl);  // every own figure in view of that unit type
  EXPECT_EQ(Slot(0), Refs({other}));
  ClickAt(10, 10, kCtrl);
  EXPECT_EQ(Slot(0), Refs({a, b}));
  Manager().AddEntity(other, kGUISlotInactive, 0, 1);
  ClickAt(40, 40);  // ground: slots 0 and 1 empty
  EXPECT_TRUE(Slot(0).empty());
  EXPECT_TRUE(Slot(1).empty());
  ClickAt(22, 10);
  EXPECT_EQ(Slot(0), Refs({enemy}));

  // Hovering a deposit puts it into the hover slot.
  HoverAt(30, 10);
  Controller().OnHover(kGUISlotHover, 0, 0, 0);
  EXPECT_EQ(Slot(2), Refs({deposit}));
  EXPECT_EQ(world.MarkOf(deposit), 10u);
}

TEST_F(CGUIMouseToolsTest, TheInactivePartBecomesTheSelectionAndOnlyTheFirstWalkerShowsItsWayPoints) {
  CTestFigure* a = Visible(Own(CGdFigure::kTaskUnit, 10, 10));
  CTestFigure* b = Visible(Own(CGdFigure::kTaskUnit, 14, 10));
  Manager().AddEntity(a, kGUISlotInactive, 0, 1);
  Manager().AddEntity(b, kGUISlotInactive, 0, 1);
  Controller().Update();
  EXPECT_EQ(Slot(0), Refs({a, b}));
  EXPECT_TRUE(Slot(1).empty());

  // The walks begin at the next step; a point passed goes from the markers.
  for (CTestFigure* f : {a, b}) {
    f->SetWalkSpeedWalk(3.0f);
    f->SetWalkSpeedRun(3.0f);
    f->SetAcceleration(10.0f);
    f->SetRotationSpeed(20.0f);
    f->GetJobManager().EnsureChain();
  }
  const uint32_t me = human->GetId();
  CGdCommands::DoCmdFigureGoto(me, a->GetId(), {{20, 20}, {25, 20}}, 0, 0, 0, {}, 1);
  CGdCommands::DoCmdFigureGoto(me, b->GetId(), {{40, 40}}, 0, 0, 0, {}, 1);
  session.Run(1);
  Controller().UpdateWaypointMarkers();
  EXPECT_EQ(world.waypoints, (std::vector<SGdPoint2>{{20, 20}, {25, 20}}));
  const auto* walk = static_cast<const CGdJobChainGoto*>(a->GetJobManager().GetCurrentJobChain());
  ASSERT_EQ(walk->GetType(), uint32_t{kGdJobChainGoto});
  for (int i = 0; i < 300 && !(walk->GetWayPoints().GetCurrentWayPoint() == SGdPoint2{25, 20}); ++i) session.Run(1);
  ASSERT_EQ(a->GetJobManager().GetCurrentJobChain(), walk);
  Controller().UpdateWaypointMarkers();
  EXPECT_EQ(world.waypoints, (std::vector<SGdPoint2>{{25, 20}}));
  Controller().SetMarksHidden(1);
  Controller().UpdateWaypointMarkers();
  EXPECT_TRUE(world.waypoints.empty());
}

// ---- cursor manager --------------------------------------------------------------------

TEST_F(CGUIMouseToolsTest, TheCursorOverrideWinsWhileItIsActive) {
  CGUIMouseCursorManager& cursors = controls->GetCursorManager();
  auto& desktop = cursors;  // the desktop is absent: the manager's own state is the oracle
  cursors.SetOverrideActive(1);
  cursors.SetOverrideCursor("Dialog_Cursor");
  controls->GetSelectionTool().SetCursor("Attack_Possible_Cursor");
  cursors.ShowCursor(0);
  EXPECT_EQ(desktop.GetCursorName(), "Attack_Possible_Cursor");
  EXPECT_EQ(cursors.IsOverrideVisible(), 1);
  cursors.SetOverrideActive(0);
  EXPECT_EQ(cursors.GetCursorName(), "Attack_Possible_Cursor");
  EXPECT_EQ(cursors.IsNormalVisible(), 0);

  // The block round trip, and a name longer than the block.
  CBaseMemoryStreamOutput out;
  cursors.Save(out);
  CGUIMouseCursorManager loaded;
  CBaseMemoryStreamInput in(out.GetData(), out.GetSize(), false);
  loaded.Load(in);
  EXPECT_EQ(loaded.GetCursorName(), "Attack_Possible_Cursor");
  EXPECT_EQ(loaded.IsNormalVisible(), 0);
  CTestBytes bad;
  bad.U8(0).U32(0).U32(1).U32(1).U32(0x7FFFFFFF).Raw("Default_Cursor");
  CBaseMemoryStreamInput badIn(bad.Bytes().data(), uint32_t(bad.Size()), false);
  CGUIMouseCursorManager untouched;
  EXPECT_ANY_THROW(untouched.Load(badIn));
  EXPECT_EQ(untouched.GetCursorName(), "Default_Cursor");
}

TEST_F(CGUIMouseToolsTest, EveryBehaviourNamesItsCursor) {
  // The cursor of the first behaviour that can act, or the default (the
  // attack cursor is shown over the game widget with fighting figures).
  CTestFigure* worker = Visible(Own(CGdFigure::kTaskWorker, 10, 10));
  CGdObjectResource* deposit = Deposit(30, 10);
  world.Add(deposit, 2.0f);
  CGdObject* chest = Object(gdtest::kObjectType, 40, 10);
  new CTestStoredAspect(chest, kGdAspectTypeLoot, 0);
  world.Add(chest);
  struct SOpen : IGUIOrderChecks {
    uint8_t CheckCmdGroupLoot(uint32_t, const Ids&, uint32_t) const override { return kWalkFirst; }
  } open;
  Manager().AddEntity(worker, 0, 0, 1);
  CGUIMouseToolSelection& tool = controls->GetSelectionTool();
  struct SCase {
    const char* name;
    float x, z;
    const IGUIOrderChecks* checks;
    const char* cursor;
  };
  const SCase cases[] = {
      {"deposit", 30, 10, nullptr, "Mining_Possible_Cursor"},
      {"chest, refused", 40, 10, &GUIRefusingOrderChecks(), "Looting_Not_Possible_Cursor"},
      {"chest, open", 40, 10, &open, "Looting_Possible_Cursor"},
      {"ground", 50, 50, nullptr, "Default_Cursor"},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.name);
    controls->SetOrderChecks(c.checks);
    HoverAt(c.x, c.z);
    tool.Update();
    EXPECT_EQ(controls->GetCursorManager().GetCursorName(), c.cursor);
  }
}

// ---- camera scroll tool -----------------------------------------------------------------

TEST_F(CGUIMouseToolsTest, WheelZoomVisitsThreeLevelsUnlessAllAreAsked) {
  CGUIMouseToolSelection& tool = controls->GetSelectionTool();
  iso->SetZoomStep(7);
  std::vector<int32_t> seen;
  for (int32_t delta : {1, 1, 1, -1, -1, -1}) {
    const CUIMouseEvent e(kUIEventMouseWheel, {}, {}, 0, 0, delta);
    tool.OnMouseWheel(&e);
    seen.push_back(iso->GetZoomLevel());
  }
  EXPECT_EQ(seen, (std::vector<int32_t>{4, 0, 0, 4, 8, 8}));
}

TEST_F(CGUIMouseToolsTest, BorderBandsAreTwoPixelsAndCornersScrollBothWays) {
  CGUIMouseToolSelection& tool = controls->GetSelectionTool();
  struct SCase {
    float x, y;
    uint32_t flags;
  };
  const SCase cases[] = {{0, 300, 1}, {2, 300, 1}, {3, 300, 0}, {1024, 300, 4}, {1021, 300, 0},
                         {500, 2, 2}, {500, 766, 8}, {1, 1, 3},   {1023, 767, 12}};
  for (const SCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    controls->SetCursorPosition(c.x, c.y);
    tool.CGUIMouseToolScroll::Update();
    EXPECT_EQ(tool.GetBorderFlags(), c.flags);
  }
}

// The tutorial's freezes of the iso camera, each on its own: the position
// freeze holds the border scroll and the keys' pans, the zoom freeze the
// wheel and the home view.
TEST_F(CGUIMouseToolsTest, TheTutorialFreezesHoldTheIsoCamerasPositionAndZoomApart) {
  CGUITutorialStates states;
  controls->SetTutorialStates(&states);
  CBaseTimer& timer = StartFixedFrames();
  CGUIMouseToolSelection& tool = controls->GetSelectionTool();
  struct SCase {
    const char* state;
    bool moves, zooms;
  };
  for (const SCase& c : {SCase{"", true, true}, SCase{kTutStateFreezeIsoCamPosition, false, true},
                         SCase{kTutStateFreezeIsoCamZoom, true, false}}) {
    SCOPED_TRACE(c.state);
    if (*c.state != 0) states.SetState(c.state);
    EXPECT_EQ(controls->IsCameraFrozen(), !c.moves);
    iso->MoveTo(CGeoVector3(45.0f, 0.0f, 45.0f));
    const CGeoVector3 start = iso->GetTarget();
    controls->SetCursorPosition(0.0f, 300.0f);
    tool.CGUIMouseToolScroll::Update();
    EXPECT_EQ(iso->GetTarget().x != start.x, c.moves) << "border";
    controls->SetCursorPosition(500.0f, 300.0f);
    const CGeoVector3 afterBorder = iso->GetTarget();
    PressKey(kGUIKeyW);
    EXPECT_EQ(iso->GetTarget().z != afterBorder.z, c.moves) << "key";

    iso->SetZoomStep(4);
    const CUIMouseEvent wheel(kUIEventMouseWheel, {}, {}, 0, 0, 1);
    tool.OnMouseWheel(&wheel);
    EXPECT_EQ(iso->GetZoomLevel(), c.zooms ? 0 : 4) << "wheel";
    iso->SetZoomStep(4);
    PressKey(kGUIKeyHome);  // 45 m: step 6
    EXPECT_EQ(iso->GetZoomLevel(), c.zooms ? 6 : 4) << "home";
    if (*c.state != 0) states.ResetState(c.state);
  }
  timer.ClearFixedStep();
}

// A turn by key keeps the heading where the player left it, frame after
// frame; the home view lets it spring back.
TEST_F(CGUIMouseToolsTest, AnIsoTurnHoldsItsHeadingUntilTheHomeView) {
  CBaseTimer& timer = StartFixedFrames();
  const auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) iso->Update();
  };
  ASSERT_EQ(iso->GetYaw(), 0.0f);
  PressKey(kGUIKeyEnd);
  const float turned = iso->GetYaw();
  ASSERT_NE(turned, 0.0f);
  frames(30);
  EXPECT_EQ(iso->GetYaw(), turned);
  PressKey(kGUIKeyHome);
  frames(60);
  EXPECT_EQ(iso->GetYaw(), 0.0f);
  timer.ClearFixedStep();
}

TEST_F(CGUIMouseToolsTest, AKeyDuringAMiddleDragTurnsTheRestIntoAPan) {
  CGUIMouseToolSelection& tool = controls->GetSelectionTool();
  const CUIMouseEvent down(kUIEventMiddleDown, {500, 400}, {}, kUIButtonMiddle, 0, 0);
  tool.OnMouseDown(&down);
  const float yaw = iso->GetYaw();
  const CUIMouseEvent move(kUIEventMouseMove, {510, 400}, {10, 0}, kUIButtonMiddle, 0, 0);
  tool.OnMouseMove(&move);  // past the 6-pixel budget: it turns
  EXPECT_TRUE(CGUIMouseToolScroll::IsRotating());
  const CUIKeyboardEvent key(kUIEventKeyDown, 0, 10);
  tool.OnKeyDown(&key);
  const CGeoVector3 target = iso->GetTarget();
  const float yawAfterTurn = iso->GetYaw();
  tool.OnMouseMove(&move);
  EXPECT_EQ(iso->GetYaw(), yawAfterTurn);
  EXPECT_NE(iso->GetTarget().x, target.x);  // panned
  EXPECT_TRUE(CGUIMouseToolScroll::IsScrolling());
  (void)yaw;
  const CUIMouseEvent up(kUIEventMiddleUp, {510, 400}, {}, 0, 0, 0);
  tool.OnMouseUp(&up);
  const CUIKeyboardEvent keyUp(kUIEventKeyUp, 0, 10);
  tool.OnKeyUp(&keyUp);
}

TEST_F(CGUIMouseToolsTest, ThePressedKeySetFollowsKeysAndEmptiesWithTheControls) {
  CGUIMouseToolSelection& tool = controls->GetSelectionTool();
  const CUIKeyboardEvent w(kUIEventKeyDown, 0, 32);
  tool.OnKeyDown(&w);
  EXPECT_TRUE(IsUIKeyPressed(32));
  const CUIKeyboardEvent wUp(kUIEventKeyUp, 0, 32);
  tool.OnKeyUp(&wUp);
  EXPECT_FALSE(IsUIKeyPressed(32));
  tool.OnKeyDown(&w);  // its release never comes
  controls.reset();
  EXPECT_FALSE(IsUIKeyPressed(32));
}

// ---- camera moves and picking -----------------------------------------------------------

TEST_F(CGUIMouseToolsTest, JumpsGoToTheCentreEntityAndPicksAreFilteredNearestFirst) {
  CTestFigure* a = Own(CGdFigure::kTaskUnit, 10, 10);
  CTestFigure* b = Own(CGdFigure::kTaskUnit, 14, 12);
  CTestFigure* c = Own(CGdFigure::kTaskUnit, 40, 10);
  controls->JumpCameraToEntities({a->GetRef(), b->GetRef(), c->GetRef()});  // mean (21.3, 10.7): b
  EXPECT_FLOAT_EQ(iso->GetTarget().x, 14.0f);
  EXPECT_FLOAT_EQ(iso->GetTarget().z, 12.0f);
  CTestFigure* origin = Own(CGdFigure::kTaskUnit, 0, 0);
  controls->JumpCameraToEntities({origin->GetRef()});
  EXPECT_FLOAT_EQ(iso->GetTarget().x, 14.0f);  // the zero point is no point
  // A minimap click moves the camera to its point.
  controls->MoveCameraToPoint({30.0f, 0.0f, 20.0f});
  EXPECT_FLOAT_EQ(iso->GetTarget().x, 30.0f);
  EXPECT_FLOAT_EQ(iso->GetTarget().z, 20.0f);

  world.Add(a, 1.0f);
  world.Add(Object(gdtest::kObjectType, 10, 10), 3.0f);  // a tree over it
  CTestFigure* tall = Own(CGdFigure::kTaskUnit, 10, 10);
  world.Add(tall, 2.0f);
  const GUIPickList picks = controls->PickEntitiesAt(world.ScreenX(10), world.ScreenY(10));
  ASSERT_EQ(picks.size(), 2u);
  EXPECT_EQ(picks[0].entity, tall);
  EXPECT_EQ(picks[1].entity, a);
}

TEST_F(CGUIMouseToolsTest, HoldIsSentForOwnFiguresOnly) {
  std::vector<uint32_t> sent;
  s->GetCmdSender()->SetSendObserver([&sent](uint32_t id, const CBaseMemoryStreamOutput&) { sent.push_back(id); });
  EXPECT_FALSE(controls->SendGroupHold(kGUISlotActive));  // nothing selected
  Manager().AddEntity(Enemy(), kGUISlotActive, 0, 1);
  EXPECT_FALSE(controls->SendGroupHold(kGUISlotActive));
  Manager().ClearSelection(kGUISlotActive);
  Manager().AddEntity(Own(), kGUISlotActive, 0, 1);
  EXPECT_TRUE(controls->SendGroupHold(kGUISlotActive));
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent.back(), kLogCmdGroupHoldPosition);
  s->GetCmdSender()->SetSendObserver(nullptr);
}

// ---- purity ------------------------------------------------------------------------------

TEST_F(CGUIMouseToolsTest, HoveringChangesNothingInTheGame) {
  // Every kind of target under the cursor, with own fighters and a worker selected.
  CGdFigure* mine = GdTestCreateFighter(human->GetTeam(), 10, 10, gdtest::kUnitWolf, human->GetId(), true);
  CGdFigure* enemy = GdTestCreateFighter(hostile, 14, 10, gdtest::kUnitWolf, 0, true);
  CTestFigure* worker = Own(CGdFigure::kTaskWorker, 18, 10);
  CTestFigure* dead = Own(CGdFigure::kTaskHero, 22, 10);
  dead->alive = false;
  new CGdAspectLoot(dead);
  CGdObject* chest = Object(gdtest::kObjectType, 26, 10);
  new CGdAspectLoot(chest);
  CGdObject* lever = Object(gdtest::kSwitchType, 30, 10);
  if (!lever->HasAspect(kGdAspectTypeLever)) new CGdAspectLever(lever, CGdAspectLever::kTypeSwitch);
  // Someone to talk to, a trader and a portal.
  CTestFigure* speaker = Figure(0, neutral != 0 ? neutral : hostile, CGdFigure::kTaskUnit, 54, 10);
  new CGdAspectDialog(speaker, 1);
  CTestFigure* trader = Figure(0, neutral != 0 ? neutral : hostile, CGdFigure::kTaskUnit, 58, 10);
  {
    // The map record: type, version 1, enabled, price factor 1.0, no stock.
    CBaseMemoryStreamOutput out;
    StreamWrite<uint16_t>(out, kGdAspectTypeMerchant);
    StreamWrite<uint8_t>(out, 1);
    StreamWrite<uint32_t>(out, 1);
    StreamWrite<float>(out, 1.0f);
    StreamWrite<uint16_t>(out, 0);
    const std::string record(reinterpret_cast<const char*>(out.GetData()), out.GetSize());
    ASSERT_NE(GdTestLoadAspect(trader, record, kGdModeMap).aspect, nullptr);
  }
  CGdObject* portal = Object(gdtest::kPortalType, 62, 10);
  ASSERT_TRUE(portal->HasAspect(kGdAspectTypePortal));
  const std::vector<CGdEntityPositioned*> targets = {mine,    enemy,   worker, dead,   chest,
                                                     lever,   speaker, trader, portal, Deposit(38, 10),
                                                     Building(true, 42, 20), Building(false, 50, 20)};
  for (CGdEntityPositioned* t : targets) world.Add(t, 1.5f);
  Manager().AddEntity(mine, 0, 0, 1);
  Manager().AddEntity(worker, 0, 0, 1);
  controls->SetOrderChecks(nullptr);  // the game data's own checks

  const uint32_t checksum = session.Checksum();
  const CGtRandom& random = *GetGdRandom();
  const uint16_t words[3] = {random.GetWord1(), random.GetWord2(), random.GetWord3()};
  CGUIMouseToolSelection& tool = controls->GetSelectionTool();
  for (int frame = 0; frame < 100; ++frame) {
    const CGeoVector3 p = targets[size_t(frame) % targets.size()]->GetPosition();
    HoverAt(p.x, p.z);
    tool.Update();
  }
  EXPECT_EQ(session.Checksum(), checksum);
  EXPECT_EQ(random.GetWord1(), words[0]);
  EXPECT_EQ(random.GetWord2(), words[1]);
  EXPECT_EQ(random.GetWord3(), words[2]);
}

}  // namespace
