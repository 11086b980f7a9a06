// The HUD's selection events reach the selection controller through the
// running game widget's event queue: the army, idle-worker and group
// buttons, the building shortcuts, the next-enemy button, the hold order of
// a named selection and the minimap's command click.
#include <gtest/gtest.h>

#include <cmath>

#include "GUIRunningGameTest.h"
#include "gd/entity/GdBuilding.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdTeamManager.h"
#include "gd/world/GdWorld.h"
#include "gui/GUIEvents.h"
#include "gui/GUIMiniMap.h"
#include "gui/GUIMiniMapAlerts.h"
#include "gui/GUIDetailView.h"
#include "gui/GUISelectionController.h"
#include "gui/GUISelectionManager.h"
#include "gui/GUIMouseToolSelection.h"
#include "log/LogCommands.h"
#include "support/GdTestCombat.h"
#include "support/LogTestSession.h"
#include "content/GdTestGameData.h"
#include "support/VisTestTwin.h"
#include "ui/UIEvent.h"
#include "vis/camera/VisCameraController.h"
#include "vis/main/VisMain.h"

namespace {

class GUIHudEventRoutingTest : public CGUIRunningGameTest {
 protected:
  void Start() {
    StartGame();
    const CGdTeamManager& tm = *s->GetGdMain()->GetIdAdministration().GetTeamManager();
    for (uint32_t t = 1; t < 255 && hostile == 0; ++t) {
      const auto team = static_cast<uint8_t>(t);
      if (team != human->GetTeam() && tm.IsHostile(human->GetTeam(), team) && tm.IsHostile(team, human->GetTeam()))
        hostile = team;
    }
    ASSERT_NE(hostile, 0);
    VisualWorld()->GetCurrentCameraController()->MoveTo(CGeoVector3(20.0f, 0.0f, 22.0f));
    MoveTo(512.0f, 384.0f);  // clear of the scrolling borders
  }
  // A figure with a twin, so that picks in view find it.
  CGdFigure* Fighter(bool own, float x, float z, uint32_t task = CGdFigure::kTaskUnit) {
    CGdFigure* f = GdTestCreateFighter(own ? human->GetTeam() : hostile, x, z, gdtest::kUnitWolf,
                                       own ? human->GetId() : 0, true);
    f->SetTask(task);
    CTestVisTwin::Register(*VisualWorld()->GetVisMain()->GetScene(), f->GetRef(), f->GetPosition());
    return f;
  }
  void Post(CGUIEvent* e) {
    widget->PostEvent(e);
    Frame();
  }
  void ClickWidget(const CUIWidget& w, uint8_t button = 1) {
    const SUIRect r = w.GetAbsoluteRect();
    Click(button, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  GUIEntityRefSet Slot(int32_t slot) const { return controls->GetSelectionManager().GetEntities(slot); }
  static GUIEntityRefSet Refs(std::initializer_list<const CGdEntity*> list) {
    GUIEntityRefSet out;
    for (const CGdEntity* e : list) out.insert(e->GetRef());
    return out;
  }
  uint8_t hostile = 0;
};

TEST_F(GUIHudEventRoutingTest, ArmyIdleWorkerGroupAndBuildingButtonsSelectThroughTheController) {
  Start();
  CGdFigure* a = Fighter(true, 20.0f, 20.0f);
  CGdFigure* b = Fighter(true, 22.0f, 20.0f);
  CGdFigure* worker = Fighter(true, 30.0f, 32.0f, CGdFigure::kTaskWorker);
  CGdBuilding* hq = CGdBuilding::Create(CGeoVector3{30.0f, 0.0f, 10.0f}, 0.0f, gdtest::kHeadquarters, false, 1,
                                        human->GetId(), true, human->GetTeam());
  ASSERT_NE(hq, nullptr);
  Frames(10);

  // Army: a right press takes the whole army; other kinds do nothing. Posted
  // to the desktop, where no widget of the tree takes it, it reaches the game.
  ui.Desktop().PostEvent(new CGUIEventDetailView(kGUIEventArmy, 0, kUIEventRightDown));
  Frame();
  Frame();
  EXPECT_EQ(Slot(kGUISlotActive), Refs({a, b}));
  // A group button's left press stores the selection in its slot.
  Post(new CGUIEventTopBar(kGUIEventTopBarNoJump, 0, kUIEventLeftDown, 3));
  EXPECT_EQ(Slot(3), Refs({a, b}));
  // Its key (1 for the first group) recalls the group and pings its centre on the minimap.
  const CGUIMiniMapAlertBuffer& alerts = widget->GetMiniMap()->GetMiniMapAlertBuffer();
  const size_t before = alerts.GetEntries().size();
  Post(new CGUIEventDetailView(kGUIEventIdleWorker, 0, kUIEventLeftDown));
  ui.Key(SDL_SCANCODE_1);
  Frame();
  EXPECT_EQ(Slot(kGUISlotActive), Refs({a, b}));
  ASSERT_EQ(alerts.GetEntries().size(), before + 1);
  EXPECT_EQ(alerts.GetEntries().back().kind, uint32_t{kGUIMiniMapAlertQuickSelect});
  EXPECT_NEAR(alerts.GetEntries().back().x, 21.0f, 1.5f);
  // The idle-worker button: left selects the worker, right looks at it.
  Post(new CGUIEventDetailView(kGUIEventIdleWorker, 0, kUIEventLeftDown));
  EXPECT_EQ(Slot(kGUISlotActive), Refs({worker}));
  Post(new CGUIEventDetailView(kGUIEventArmy, 0, kUIEventRightUp));
  EXPECT_EQ(Slot(kGUISlotActive), Refs({worker}));
  Post(new CGUIEventDetailView(kGUIEventIdleWorker, 0, kUIEventRightDown));
  Frames(2);
  const auto* iso = dynamic_cast<const CVisLookAtCameraController*>(VisualWorld()->GetCurrentCameraController());
  ASSERT_NE(iso, nullptr);
  const CGeoVector3 focus = iso->GetTarget();
  const CGeoVector3& at = worker->GetPosition();
  EXPECT_LT(std::hypot(focus.x - at.x, focus.z - at.z), 0.5f);
  // The first building shortcut selects the headquarters.
  Post(new CGUIEvent(kGUIEventQuickActionFirst, 0));
  EXPECT_EQ(Slot(kGUISlotActive), Refs({hq}));
  // With a building selected the group button neither stores nor clears.
  Post(new CGUIEventTopBar(kGUIEventTopBarNoJump, 0, kUIEventLeftDown, 3));
  EXPECT_EQ(Slot(3), Refs({a, b}));
  // The headquarters' rally banner goes at a frame after it is hidden; a
  // visual world torn down with it still shown keeps it.
  Post(new CGUIEventDetailView(kGUIEventArmy, 0, kUIEventRightDown));
  Frames(2);
}

TEST_F(GUIHudEventRoutingTest, TheNextEnemyButtonAndTheMinimapCommandClick) {
  Start();
  CGdFigure* a = Fighter(true, 20.0f, 20.0f);
  Fighter(false, 24.0f, 24.0f);
  Frames(10);

  Post(new CGUIEventDetailView(kGUIEventArmy, 0, kUIEventRightDown));
  ASSERT_EQ(Slot(kGUISlotActive), Refs({a}));
  sent.clear();
  Post(new CGUIEventMiniMap(kGUIEventMiniMapCommand, 0, SGUIPoint3{30.0f, 0.0f, 28.0f}));
  ASSERT_EQ(Count(kLogCmdGroupGoto), 1u);
  const SSent& go = *std::find_if(sent.begin(), sent.end(), [](const SSent& c) { return c.id == kLogCmdGroupGoto; });
  CBaseMemoryStreamInput in(go.bytes.data(), uint32_t(go.bytes.size()), false);
  const auto cmd = LogCmdRead<SLogCmdGroupGoto>(in);
  ASSERT_EQ(cmd.wayPoints.size(), 1u);
  EXPECT_EQ(cmd.wayPoints[0].x, 30.0f);
  EXPECT_EQ(cmd.wayPoints[0].y, 28.0f);

  // No sight sources in this game: with the fog of war not shown every cell is seen.
  VisualWorld()->GetVisMain()->SetFOWDisplayFlag(false, true);
  Post(new CGUIEventDetailView(kGUIEventNextEnemy, 0, kUIEventLeftDown));
  // The map's own actors are enemies too: one of them, seen, is selected.
  EXPECT_EQ(controls->GetSelectionManager().GetKind(kGUISlotActive), kGUIKindHostileFigure);
  EXPECT_EQ(Slot(kGUISlotActive).size(), 1u);
  // With the enemy selected, a command click on the minimap orders nothing.
  sent.clear();
  Post(new CGUIEventMiniMap(kGUIEventMiniMapCommand, 0, SGUIPoint3{30.0f, 0.0f, 28.0f}));
  EXPECT_EQ(Count(kLogCmdGroupGoto), 0u);

  // The button's right press sends the avatar at the selected enemy, once,
  // and keeps the enemy selected.
  CGdFigure* avatar = Fighter(true, 21.0f, 21.0f, CGdFigure::kTaskAvatar);
  human->SetAvatarFigure(avatar->GetId());
  const GUIEntityRefSet enemy = Slot(kGUISlotActive);
  sent.clear();
  Post(new CGUIEventDetailView(kGUIEventNextEnemy, 0, kUIEventRightDown));
  EXPECT_EQ(Count(kLogCmdGroupAttack), 1u);
  EXPECT_EQ(Slot(kGUISlotActive), enemy);
}

// The detail view's next-enemy button looks for enemies all around the point
// the camera looks at, on screen or off it, within 160 m; farther ones are
// not candidates. (A larger map, so that an enemy can stand off screen.)
TEST_F(GUIHudEventRoutingTest, TheNextEnemyButtonFindsEnemiesOffScreenWithinItsReach) {
  CLogTeamSetupList teams;
  teams.Add(LogTestTeamSetup());
  LogTestWriteMap(folder.Tmp() / "map/test.map", 5, &teams, true, 128);
  Start();
  CGdFigure* near = Fighter(false, 22.0f, 24.0f);
  CGdFigure* offScreen = Fighter(false, 100.0f, 100.0f);
  CGdFigure* far = Fighter(false, 170.0f, 150.0f);
  Frames(10);
  float x = 0, y = 0;
  ASSERT_TRUE(Project(near->GetPosition(), x, y));
  ASSERT_FALSE(Project(offScreen->GetPosition(), x, y));
  VisualWorld()->GetVisMain()->SetFOWDisplayFlag(false, true);

  ClickWidget(*widget->GetDetailView()->FindChild("gui_attack_btn"));
  const auto& candidates = controls->GetSelectionTool().GetController().GetEnemyCandidates();
  const auto candidate = [&candidates](const CGdEntity* e) {
    return std::any_of(candidates.begin(), candidates.end(), [e](const auto& c) { return c.ref == e->GetRef(); });
  };
  EXPECT_TRUE(candidate(near));
  EXPECT_TRUE(candidate(offScreen));
  EXPECT_FALSE(candidate(far));
  EXPECT_EQ(controls->GetSelectionManager().GetKind(kGUISlotActive), kGUIKindHostileFigure);
}

// The hold order goes to the selection the event names: a control group's
// while an enemy is the active selection; the hold key names the active
// selection, which holds nothing then; a slot beyond the last names none.
TEST_F(GUIHudEventRoutingTest, TheHoldEventOrdersTheSelectionOfItsSlot) {
  Start();
  CGdFigure* a = Fighter(true, 20.0f, 20.0f);
  CGdFigure* b = Fighter(true, 22.0f, 20.0f);
  CGdFigure* enemy = Fighter(false, 24.0f, 24.0f);
  Frames(10);
  const int32_t group = kGUISlotFirstGroup + 2;
  Post(new CGUIEventDetailView(kGUIEventArmy, 0, kUIEventRightDown));
  ASSERT_EQ(Slot(kGUISlotActive), Refs({a, b}));
  Post(new CGUIEventTopBar(kGUIEventTopBarNoJump, 0, kUIEventLeftDown, group));
  ASSERT_EQ(Slot(group), Refs({a, b}));
  Post(new CGUIEventSelection(kGUIEventSelect, 0, kUIEventLeftDown, {enemy->GetRef()}, 0));
  ASSERT_EQ(Slot(kGUISlotActive), Refs({enemy}));

  CTestCommandsRecorder calls;
  sent.clear();
  ui.Key(SDL_SCANCODE_H);
  Frames(3);
  EXPECT_EQ(Count(kLogCmdGroupHoldPosition), 0u) << "an enemy holds nothing";
  Post(new CGUIEventGroupCommand(kGUIEventHoldPosition, 0, kUIEventLeftDown, kGUISlotCount));
  EXPECT_EQ(Count(kLogCmdGroupHoldPosition), 0u);
  Post(new CGUIEventGroupCommand(kGUIEventHoldPosition, 0, kUIEventLeftDown, group));
  Frames(5);
  EXPECT_EQ(Count(kLogCmdGroupHoldPosition), 1u);
  // Executed in a step, for both members of the group.
  const std::string order = "DoCmdGroupHoldPosition " + std::to_string(human->GetId()) + " [" +
                            std::to_string(a->GetId()) + " " + std::to_string(b->GetId()) + "]";
  EXPECT_EQ(calls.calls, std::vector<std::string>{order});
}

}  // namespace

namespace {

// The idle-worker button picks alike whatever modifier key is held: a
// soldier selected gives way to the nearest idle worker, a second press adds
// the next nearest.
TEST_F(GUIHudEventRoutingTest, TheIdleWorkerButtonPicksAlikeWithAnyModifierKey) {
  Start();
  CGdFigure* soldier = Fighter(true, 20.0f, 20.0f);
  CGdFigure* near = Fighter(true, 22.0f, 24.0f, CGdFigure::kTaskWorker);
  CGdFigure* next = Fighter(true, 30.0f, 32.0f, CGdFigure::kTaskWorker);
  Frames(10);
  const CUIWidget& button = *widget->GetDetailView()->FindChild("gui_idle_worker_btn");
  for (const SDL_Scancode key : {SDL_SCANCODE_UNKNOWN, SDL_SCANCODE_LSHIFT, SDL_SCANCODE_LCTRL, SDL_SCANCODE_LALT}) {
    SCOPED_TRACE(key);
    controls->GetSelectionTool().GetController().ReplaceSelection({soldier->GetRef()});
    Frame();
    ASSERT_EQ(Slot(kGUISlotActive), Refs({soldier}));
    if (key != SDL_SCANCODE_UNKNOWN) ui.Input().Key(key, true);
    ClickWidget(button);
    EXPECT_EQ(Slot(kGUISlotActive), Refs({near}));
    ClickWidget(button);
    EXPECT_EQ(Slot(kGUISlotActive), Refs({near, next}));
    if (key != SDL_SCANCODE_UNKNOWN) ui.Input().Key(key, false);
    Frame();
  }
}

}  // namespace
