// Selecting and ordering with the mouse over the real game widget: the
// driver's pointer and buttons, the selection tool, the selection controller
// and the behaviours, down to the commands the sender hands to the trigger.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "GUITestLayouts.h"
#include "base/BaseMemoryStream.h"
#include "gd/GdMain.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdPlayerBase.h"
#include "gd/entity/GdTeamManager.h"
#include "gd/entity/GdIdAdministration.h"
#include "gui/GUIGameControls.h"
#include "gui/GUIGameWidget.h"
#include "gui/GUIMouseCursorManager.h"
#include "gui/GUIMouseToolSelection.h"
#include "gui/GUISelectionManager.h"
#include "log/LogCmdSender.h"
#include "log/LogCommands.h"
#include "log/LogPlayers.h"
#include "log/LogTeamSetup.h"
#include "log/LogTrigger.h"
#include "log/LogTypeBase.h"
#include "support/GdTestCombat.h"
#include "support/GdTestGameData.h"
#include "support/GuiTestVisualWorld.h"
#include "support/LogTestSession.h"
#include "support/PgTestGameFolder.h"
#include "support/UiDriver.h"
#include "support/UiTestDesktop.h"
#include "ui/UIDesktop.h"
#include "vis/core/VisTime.h"

namespace {

struct SSent {
  uint32_t id;
  std::string bytes;
  bool operator==(const SSent&) const = default;
};

// A running game on the test map behind the real game widget, with the test
// visual world (8 pixels a metre) in place of the visual world's picking.
class CGUIOrderTest : public testing::Test {
 protected:
  void SetUp() override {
    CVisTime::CreateInstance(1);
    WriteGuiTestLayouts(folder);
    CLogTeamSetupList teams;
    teams.Add(LogTestTeamSetup());
    std::filesystem::create_directories(folder.Tmp() / "map");
    LogTestWriteMap(folder.Tmp() / "map/test.map", 5, &teams);
  }
  void TearDown() override {
    if (widget != nullptr) ui.Desktop().RemoveChild(widget, 1);
    widget = nullptr;
    CVisTime::DestroyInstance();
  }

  // Starts the map and lets the load screen go.
  void Start() {
    widget = new CGUIGameWidget(CGUIGameWidget::kName, u"", {0, 0, 1024, 768}, nullptr);
    ui.Desktop().AddChild(widget);
    widget->SetLogClock(&env.Clock());
    widget->LoadMapFile("map/test.map", LogTestGameSetup(1, false), 0, 0, nullptr, 0);
    ui.Input().Key(SDL_SCANCODE_SPACE, true);
    Frame();
    ui.Input().Key(SDL_SCANCODE_SPACE, false);
    for (int i = 0; i < 60 && !ui.Desktop().GetInputCaptureLayers().empty(); ++i) Frame();
    ASSERT_TRUE(ui.Desktop().GetInputCaptureLayers().empty());
    controls = widget->GetControls();
    ASSERT_NE(controls, nullptr);
    world.pixelsPerUnit = 8.0f;
    controls->SetVisualWorld(&world);
    s = widget->GetLogType();
    s->GetGdMain()->MakeCurrent();
    human = LogGetPlayerByGlobalPlayer(100);
    ASSERT_NE(human, nullptr);
    const CGdTeamManager& tm = *s->GetGdMain()->GetIdAdministration().GetTeamManager();
    for (uint32_t t = 1; t < 255 && hostile == 0; ++t) {
      if (tm.IsHostile(human->GetTeam(), uint8_t(t)) && tm.IsHostile(uint8_t(t), human->GetTeam())) hostile = uint8_t(t);
    }
    for (float z : {20.0f, 22.0f, 24.0f}) soldiers.push_back(Soldier(20.0f, z));
    enemy = GdTestCreateFighter(hostile, 26.0f, 22.0f, gdtest::kUnitWolf, 0, true);
    world.Add(enemy);
    s->GetCmdSender()->SetSendObserver([this](uint32_t id, const CBaseMemoryStreamOutput& record) {
      sent.push_back({id, std::string(reinterpret_cast<const char*>(record.GetData()), record.GetSize())});
    });
  }
  CGdFigure* Soldier(float x, float z) {
    CGdFigure* f = GdTestCreateFighter(human->GetTeam(), x, z, gdtest::kUnitWolf, human->GetId(), true);
    world.Add(f);
    return f;
  }

  // One frame of 1/30 s on the game clock and the input clock.
  void Frame() {
    env.Clock().time += 1.0f / 30.0f;
    ui.Input().Advance(33);
    ui.Frame();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  float X(float worldX) const { return world.ScreenX(worldX); }
  float Y(float worldZ) const { return world.ScreenY(worldZ); }
  void MoveTo(float x, float y) {
    ui.Input().MoveTo(int32_t(x), int32_t(y));
    Frame();
  }
  void Button(uint8_t button, bool down) {
    ui.Input().Button(button, down);
    Frame();
  }
  void Click(uint8_t button, float x, float y) {
    MoveTo(x, y);
    Button(button, true);
    Button(button, false);
  }
  void Drag(uint8_t button, float x0, float y0, float x1, float y1, int steps = 6) {
    MoveTo(x0, y0);
    Button(button, true);
    for (int i = 1; i <= steps; ++i) MoveTo(x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps);
    Button(button, false);
  }
  void Hold(SDL_Scancode key, bool down) {
    ui.Input().Key(key, down);
    Frame();
  }
  std::vector<uint32_t> SentIds() const {
    std::vector<uint32_t> ids;
    for (const SSent& c : sent) ids.push_back(c.id);
    return ids;
  }
  const SSent* Last(uint32_t id) const {
    for (auto it = sent.rbegin(); it != sent.rend(); ++it) {
      if (it->id == id) return &*it;
    }
    return nullptr;
  }
  template <class T>
  static T Decode(const SSent& c) {
    CBaseMemoryStreamInput in(c.bytes.data(), uint32_t(c.bytes.size()), false);
    return LogCmdRead<T>(in);
  }
  // The game and everything the test kept of it go.
  void EndGame() {
    ui.Desktop().RemoveChild(widget, 1);
    widget = nullptr;
    world = CTestGUIVisualWorld();
    soldiers.clear();
    sent.clear();
    hostile = 0;
  }
  CGUISelectionManager& Selection() { return controls->GetSelectionManager(); }
  GUIEntityRefSet Refs(const std::vector<CGdFigure*>& figures) {
    GUIEntityRefSet refs;
    for (const CGdFigure* f : figures) refs.insert(f->GetRef());
    return refs;
  }

  CPgTestGameFolder folder;
  CTestLogSession env;
  CUiTestDesktop ui;
  CGUIGameWidget* widget = nullptr;
  CGUIGameControls* controls = nullptr;
  CTestGUIVisualWorld world;
  CLogTypeBase* s = nullptr;
  CGdPlayerBase* human = nullptr;
  uint8_t hostile = 0;
  std::vector<CGdFigure*> soldiers;
  CGdFigure* enemy = nullptr;
  std::vector<SSent> sent;
};

TEST_F(CGUIOrderTest, ARectangleSelectsTheSoldiersAndARightClickSendsThemToTheGround) {
  Start();
  // A to B: more than 10 px on both axes, around the soldiers and the enemy.
  Drag(SDL_BUTTON_LEFT, X(18.0f), Y(18.0f), X(28.0f), Y(26.0f));
  EXPECT_EQ(Selection().GetEntities(kGUISlotActive), Refs(soldiers));
  EXPECT_EQ(Selection().GetKind(kGUISlotActive), kGUIKindOwnFigure);
  for (const CGdFigure* f : soldiers) EXPECT_EQ(world.MarkOf(f), 3u);
  EXPECT_FALSE(Selection().Contains(enemy->GetRef(), kGUISlotActive));

  std::vector<float> before;
  const SGdPoint2 p{40.0f, 40.0f};
  for (const CGdFigure* f : soldiers) before.push_back(std::hypot(f->GetPosition().x - p.x, f->GetPosition().z - p.y));
  sent.clear();
  Click(SDL_BUTTON_RIGHT, X(p.x), Y(p.y));
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent.back().id, kLogCmdGroupGoto);
  for (size_t i = 0; i + 1 < sent.size(); ++i) {
    EXPECT_GE(sent[i].id, kLogCmdGroupAddEntities);
    EXPECT_LE(sent[i].id, kLogCmdGroupDelete);
  }
  const auto go = Decode<SLogCmdGroupGoto>(sent.back());
  EXPECT_EQ(go.wayPoints, (SLogPointList{p}));
  EXPECT_EQ(go.mode, 1u);
  EXPECT_EQ(go.option, 1u);
  EXPECT_EQ(go.extra, 0u);
  ASSERT_EQ(world.gotoEffects.size(), 1u);
  EXPECT_FLOAT_EQ(world.gotoEffects[0].x, p.x);
  EXPECT_FLOAT_EQ(world.gotoEffects[0].z, p.y);

  Frames(40);  // more than a second of game time
  for (size_t i = 0; i < soldiers.size(); ++i) {
    const CGdFigure* f = soldiers[i];
    EXPECT_LT(std::hypot(f->GetPosition().x - p.x, f->GetPosition().z - p.y), before[i]) << i;
  }
}

TEST_F(CGUIOrderTest, TheSameScriptGivesTheSameCommands) {
  auto script = [this] {
    Start();
    Drag(SDL_BUTTON_LEFT, X(18.0f), Y(18.0f), X(28.0f), Y(26.0f));
    Click(SDL_BUTTON_RIGHT, X(40.0f), Y(30.0f));
    Frames(10);
    Click(SDL_BUTTON_RIGHT, X(10.0f), Y(35.0f));
    Frames(10);
    return sent;
  };
  const std::vector<SSent> first = script();
  ASSERT_EQ(std::count_if(first.begin(), first.end(), [](const SSent& c) { return c.id == kLogCmdGroupGoto; }), 2);
  EndGame();
  EXPECT_EQ(script(), first);
}

}  // namespace
