#pragma once
// A running game on the test map behind the real game widget, driven by the
// test desktop's input: the start through the load screen, frames of 1/30 s
// on the game and input clocks, mouse moves, clicks and drags, and the
// commands the local player sends.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "GUITestLayouts.h"
#include "base/BaseMemoryStream.h"
#include "content/GdTestEntities.h"
#include "gd/GdMain.h"
#include "gd/entity/GdBuilding.h"
#include "gd/entity/GdPlayerBase.h"
#include "gui/GUIEvents.h"
#include "gui/GUIFactory.h"
#include "gui/GUIGameControls.h"
#include "gui/GUIGameWidget.h"
#include "log/LogCmdSender.h"
#include "log/LogGameStart.h"
#include "log/LogPlayers.h"
#include "log/LogSaveGame.h"
#include "log/LogTeamSetup.h"
#include "log/LogTypeBase.h"
#include "pg/PGGameVisualWorld.h"
#include "support/GdTestGame.h"
#include "support/LogTestSession.h"
#include "support/PgTestGameFolder.h"
#include "support/TestLogRules.h"
#include "support/ScriptMapWriter.h"
#include "support/UiTestDesktop.h"
#include "ui/UIDesktop.h"
#include "vis/base/VisTime.h"
#include "vis/main/VisInterfaceServices.h"

// The game widget, which notes the GUI events of mouse presses it handles:
// code, mouse kind, entities and the top bar's second value (a group's slot).
class CGUIRunningGameTestWidget : public CGUIGameWidget {
 public:
  struct SHandled {
    int32_t code;
    uint32_t mouseKind;
    std::vector<SGdEntityRef> entities;
    uint32_t second = 0;
  };
  CGUIRunningGameTestWidget() : CGUIGameWidget(kName, u"", {0, 0, 1024, 768}, nullptr) {}
  int32_t HandleEvent(CUIEvent* event) override {
    if (const auto* t = dynamic_cast<const CGUIEventTopBar*>(event)) {
      handled.push_back({t->GetKind(), t->GetMouseKind(), t->Entities(), t->GetSecondValue()});
    } else if (const auto* e = dynamic_cast<const CGUIEventDetailView*>(event)) {
      handled.push_back({e->GetKind(), e->GetMouseKind(), e->Entities()});
    } else if (const auto* g = dynamic_cast<const CGUIEventGroupCommand*>(event)) {
      handled.push_back({g->GetKind(), g->GetValue(), {}});
    }
    return CGUIGameWidget::HandleEvent(event);
  }
  std::vector<SHandled> handled;
};

class CGUIRunningGameTest : public testing::Test {
 protected:
  CGUIRunningGameTest() = default;
  // With the script runtime's plug-ins, for games whose map scripts run.
  explicit CGUIRunningGameTest(void (*scripts)(SGdPlugins&)) : env(scripts) {}
  struct SSent {
    uint32_t id;
    std::string bytes;
    bool operator==(const SSent&) const = default;
  };

  void SetUp() override {
    CVisTime::CreateInstance(1);
    // The action bars' layouts hold the game's own button class.
    ui.Desktop().GetFactory().CopyClasses(CGUIFactory());
    WriteGuiTestLayouts(folder);
    CLogTeamSetupList teams;
    teams.Add(LogTestTeamSetup());
    std::filesystem::create_directories(folder.Tmp() / "map");
    LogTestWriteMap(folder.Tmp() / "map/test.map", 5, &teams);
  }
  // The test map's scripts: the plain base library and this map script.
  void WriteTestMapScript(const std::string& script) {
    const CScriptMapWriter writer(folder.Tmp().Path(), "map\\test.map");
    writer.WritePlainBaseLibrary();
    writer.WriteMapScript(script);
  }
  // The running game's visual world, as the menus make it.
  CPGGameVisualWorld* VisualWorld() const { return dynamic_cast<CPGGameVisualWorld*>(widget->GetVisualWorld()); }
  // Where a world point shows on the screen of the game widget's camera.
  bool Project(const CGeoVector3& p, float& x, float& y) const {
    SVisPickView view;
    if (!VisualWorld()->GetPickView(view)) return false;
    const CGeoMatrix44& m = view.viewProjection;
    float h[4];
    for (int k = 0; k < 4; ++k) h[k] = p.x * m.m[0][k] + p.y * m.m[1][k] + p.z * m.m[2][k] + m.m[3][k];
    if (h[3] <= 0.0f) return false;
    x = (h[0] / h[3] * 0.5f + 0.5f) * 1024.0f;
    y = (0.5f - h[1] / h[3] * 0.5f) * 768.0f;
    return x >= 0.0f && x < 1024.0f && y >= 0.0f && y < 768.0f;
  }
  void TearDown() override {
    if (widget != nullptr) ui.Desktop().RemoveChild(widget, 1);
    widget = nullptr;
    recorder = nullptr;
    CVisTime::DestroyInstance();
  }

  // Starts the map, lets the load screen go and records what the local
  // player (global player 100) sends.
  void StartGame(const SGameSetup& setup = LogTestGameSetup(1, false)) { Load("map/test.map", setup, 0); }
  // Plays a short game on the map, then its replay.
  void StartReplay() {
    StartGame();
    if (testing::Test::HasFatalFailure()) return;
    Frames(20);
    ui.Desktop().RemoveChild(widget, 1);  // the recording ends with the game
    widget = nullptr;
    sent.clear();
    const std::string replay = folder.UserFolder() + "replay.zrv";
    std::filesystem::copy_file(CLogGameStart::DefaultMoviePath(), replay,
                               std::filesystem::copy_options::overwrite_existing);
    Load(replay, SGameSetup(), 1);
  }
  void Load(const std::string& path, const SGameSetup& setup, uint32_t replay) {
    recorder = new CGUIRunningGameTestWidget;
    widget = recorder;
    widget->SetVisualWorldFactory(&CPGGameVisualWorld::Create);
    ui.Desktop().AddChild(widget);
    widget->SetLogClock(&env.Clock());
    widget->LoadMapFile(path, setup, replay, 0, nullptr, 0);
    PassLoadScreen();
    ASSERT_TRUE(ui.Desktop().GetInputCaptureLayers().empty());
    FollowGame();
  }
  // The load screen lets go at Space.
  void PassLoadScreen() {
    ui.Input().Key(SDL_SCANCODE_SPACE, true);
    Frame();
    ui.Input().Key(SDL_SCANCODE_SPACE, false);
    for (int i = 0; i < 60 && !ui.Desktop().GetInputCaptureLayers().empty(); ++i) Frame();
  }
  // Takes the widget's current game, also after a map load of its own.
  void FollowGame() {
    controls = widget->GetControls();
    ASSERT_NE(controls, nullptr);
    s = widget->GetLogType();
    s->GetGdMain()->MakeCurrent();
    human = LogGetPlayerByGlobalPlayer(100);
    ASSERT_NE(human, nullptr);
    s->GetCmdSender()->SetSendObserver([this](uint32_t id, const CBaseMemoryStreamOutput& record) {
      sent.push_back({id, std::string(reinterpret_cast<const char*>(record.GetData()), record.GetSize())});
    });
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
  // A finished shrine of the local player at (x, z): selected, its bar holds
  // the buttons that raise the party's dead.
  CGdBuilding* PartyShrine(float x, float z) const {
    CGdBuilding* shrine = CGdBuilding::Create(CGeoVector3{x, 0.0f, z}, 0.0f, gdtest::kShrine, false, 1,
                                              human->GetId(), true, human->GetTeam());
    if (shrine) shrine->SetBuildingFlags(CGdBuilding::kFlagComplete);
    return shrine;
  }
  void MoveTo(float x, float y) {
    ui.Input().MoveTo(int32_t(std::lround(x)), int32_t(std::lround(y)));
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
  // Every file below the save folder with its size: what a save wrote.
  static std::map<std::string, uintmax_t> SavedFiles() {
    std::map<std::string, uintmax_t> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(GetSaveFolder())) {
      if (e.is_regular_file()) files[e.path().string()] = e.file_size();
    }
    return files;
  }
  size_t Count(uint32_t id) const {
    return size_t(std::count_if(sent.begin(), sent.end(), [id](const SSent& c) { return c.id == id; }));
  }

  CPgTestGameFolder folder;
  CTestLogRulesKeeper logRules;  // rules a test loads go with its folder
  CTestLogSession env;
  CUiTestDesktop ui;
  CGUIGameWidget* widget = nullptr;
  CGUIRunningGameTestWidget* recorder = nullptr;  // the widget
  CGUIGameControls* controls = nullptr;
  CLogTypeBase* s = nullptr;
  CGdPlayerBase* human = nullptr;
  std::vector<SSent> sent;
};
