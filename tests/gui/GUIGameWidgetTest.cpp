#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "GUITestLayouts.h"
#include "base/Config.h"
#include "base/FsFileSystem.h"
#include "dsp/DspBaseMain.h"
#include "gd/GdMain.h"
#include "gd/core/GdServices.h"
#include "gd/core/GtGameSettings.h"
#include "gui/GUIEvents.h"
#include "gui/GUIFactory.h"
#include "gui/GUIFoWLayer.h"
#include "gui/GUIGameWidget.h"
#include "gui/GUIIngameDialogManager.h"
#include "gui/GUILootDialog.h"
#include "gui/GUILoadScreen.h"
#include "gui/GUIMiniMap.h"
#include "gui/GUIMouseTool.h"
#include "gui/GUIPanelSlider.h"
#include "log/LogGameStart.h"
#include "log/LogTeamSetup.h"
#include "log/LogTrigger.h"
#include "log/LogTypeBase.h"
#include "pg/PGGameVisualWorld.h"
#include "content/GdTestPlugins.h"
#include "platform/display/DspRecordDevice.h"
#include "support/DspTestRecordDisplay.h"
#include "support/LogTestSession.h"
#include "support/PgTestGameFolder.h"
#include "support/UiTestDesktop.h"
#include "support/VisTestHeights.h"
#include "ui/UIDesktop.h"
#include "ui/UIEvent.h"
#include "script/ScriptMain.h"
#include "ui/UIProgressBar.h"
#include "ui/UITimerManager.h"
#include "dsp/DspView.h"
#include "dsp/dx9/DspBaseMainDX9.h"
#include "vis/base/VisSettings.h"
#include "vis/camera/VisCameraController.h"
#include "vis/main/VisMain.h"
#include "vis/base/VisTime.h"

namespace {

// Counts what the widget hands to its overridable hooks.
class CTestGameWidget : public CGUIGameWidget {
 public:
  CTestGameWidget() : CGUIGameWidget(kName, u"", {0, 0, 1024, 768}, nullptr) {
    SetVisualWorldFactory(&CPGGameVisualWorld::Create);
  }
  int loadingFinished = 0;
  int cameraJumps = 0;
  std::vector<int32_t> broadcasts;
  void OnBroadcastEvent(CUIBroadcastEvent* e) override { broadcasts.push_back(e->GetArgument()); }

 protected:
  void OnLoadingFinished() override { ++loadingFinished; }
  void JumpCameraToEntities(const std::vector<SGdEntityRef>& /*entities*/) override { ++cameraJumps; }
};

// Hears the step broadcasts.
class CBroadcastRecorder : public CUIWidget {
 public:
  CBroadcastRecorder() : CUIWidget("recorder", u"", {0, 0, 1, 1}, nullptr) {}
  void OnBroadcastEvent(CUIBroadcastEvent* e) override { steps.push_back(e->GetArgument()); }
  std::vector<int32_t> steps;
};

class CRenderCounter : public CUIWidget {
 public:
  CRenderCounter() : CUIWidget("counter", u"", {0, 0, 10, 10}, nullptr) {}
  void Render(CUIBatchRenderer& batches, CDspView* view, const SUIRect& clip, int32_t dragged) override {
    ++renders;
    CUIWidget::Render(batches, view, clip, dragged);
  }
  int renders = 0;
};

class CRecordingTool : public CGUIMouseTool {
 public:
  explicit CRecordingTool(std::vector<std::string>& log) : m_log(log) {}
  int32_t OnKeyDown(const CUIKeyboardEvent*) override { return Add("tool down"); }
  int32_t OnKeyUp(const CUIKeyboardEvent*) override { return Add("tool up"); }
  int32_t OnMouseDown(const CUIMouseEvent*) override { return Add("tool mouse down"); }
  void OnDetailViewClick(const CGUIEventDetailView*) override { Add("tool detail view"); }

 private:
  int32_t Add(const std::string& s) {
    m_log.push_back(s);
    return 0;
  }
  std::vector<std::string>& m_log;
};

class CRecordingHandler : public CGUIKeyboardHandler {
 public:
  explicit CRecordingHandler(std::vector<std::string>& log) : m_log(log) {}
  int32_t OnKeyDown(const CUIKeyboardEvent*) override { return Add("handler down"); }
  int32_t OnKeyUp(const CUIKeyboardEvent*) override { return Add("handler up"); }
  int32_t OnWmKeyDown(const CUI_WM_KEYDOWN_Event*) override { return Add("handler wm"); }

 private:
  int32_t Add(const std::string& s) {
    m_log.push_back(s);
    return 0;
  }
  std::vector<std::string>& m_log;
};

class GUIGameWidgetTest : public testing::Test {
 protected:
  void SetUp() override {
    CVisTime::CreateInstance(1);
    ui.Desktop().GetFactory().CopyClasses(CGUIFactory());
    WriteGuiTestLayouts(folder);
    CLogTeamSetupList teams;
    teams.Add(LogTestTeamSetup());
    std::filesystem::create_directories(folder.Tmp() / "map");
    LogTestWriteMap(folder.Tmp() / "map/test.map", 5, &teams);
    widget = new CTestGameWidget();
    ui.Desktop().AddChild(widget);
    ui.Desktop().AddChild(&recorder);
    widget->SetLogClock(&env.Clock());
  }
  // The running game's visual world, as the menus make it.
  CPGGameVisualWorld* World() const { return dynamic_cast<CPGGameVisualWorld*>(widget->GetVisualWorld()); }
  void TearDown() override {
    ui.Desktop().RemoveChild(&recorder, 0);
    if (widget) ui.Desktop().RemoveChild(widget, 1);
    CVisTime::DestroyInstance();
  }

  // One frame at a fixed step of 1/20 s: two frames per simulation step.
  void Frame() {
    env.Clock().time += 0.05f;
    ui.Frame();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  uint32_t Step() { return widget->GetTrigger()->GetStep(); }

  CPgTestGameFolder folder;
  CTestLogSession env;  // game data, content classes and the trigger clock
  CUiTestDesktop ui;
  CTestGameWidget* widget = nullptr;
  CBroadcastRecorder recorder;
};

}  // namespace

TEST_F(GUIGameWidgetTest, AMapWaitsBehindTheLoadScreenUntilAKeyAndThenTellsTheInterfaceOnce) {
  widget->LoadMapFile("map/test.map", LogTestGameSetup(1, false), 0, 0, nullptr, 0);
  ASSERT_NE(widget->GetLogType(), nullptr);
  ASSERT_NE(World()->GetVisMain(), nullptr);  // its update runs the steps
  EXPECT_EQ(World()->GetVisMain()->GetGame(), widget->GetGame());
  EXPECT_EQ(widget->GetMapPath(), "map/test.map");
  auto* screen = dynamic_cast<CGUILoadScreen*>(ui.Desktop().GetInputCaptureLayers().front());
  ASSERT_NE(screen, nullptr);
  EXPECT_GT(screen->GetProgressCount(), 20u);  // the world's steps and the controls'
  EXPECT_TRUE(widget->IsPaused());

  Frames(30);
  EXPECT_EQ(Step(), 0u);
  EXPECT_TRUE(recorder.steps.empty());
  const CGtGameSettings& settings = widget->GetLogType()->GetGdMain()->GetGameSettings();
  EXPECT_EQ(settings.GetLoadUnblocked(), 1u);
  EXPECT_EQ(CGtGameSettings::IsGameLoadUnblocked(), 1u);  // what map scripts ask
  ui.Input().Key(SDL_SCANCODE_SPACE, true);
  Frame();
  EXPECT_TRUE(screen->IsClosed());
  EXPECT_FALSE(widget->IsPaused());
  // The game runs only with the loading flag down; it is interface state.
  EXPECT_EQ(settings.GetLoadUnblocked(), 0u);
  EXPECT_EQ(CGtGameSettings::IsGameLoadUnblocked(), 0u);
  ui.Input().Key(SDL_SCANCODE_SPACE, false);  // the release stays with the screen
  for (int i = 0; i < 20 && widget->loadingFinished == 0; ++i) Frame();
  EXPECT_EQ(widget->loadingFinished, 1);
  EXPECT_GT(Step(), 2u);
  EXPECT_TRUE(ui.Desktop().GetInputCaptureLayers().empty());  // the screen went
  Frames(10);
  EXPECT_EQ(widget->loadingFinished, 1);

  // One broadcast per step that grew, the step as its argument.
  ASSERT_FALSE(recorder.steps.empty());
  for (size_t i = 1; i < recorder.steps.size(); ++i) EXPECT_GT(recorder.steps[i], recorder.steps[i - 1]);
  EXPECT_EQ(static_cast<uint32_t>(recorder.steps.back()), Step());
  EXPECT_LT(recorder.steps.size(), 20u + 10u);
  // The interface's step timers count the game's steps.
  const int32_t timer = CUITimerManager::Instance()->AddFrameTimer(1, 0);
  ASSERT_FALSE(CUITimerManager::Instance()->GetStepTimers().empty());
  EXPECT_EQ(CUITimerManager::Instance()->GetStepTimers().back().dueStep, Step() + 1);
  CUITimerManager::Instance()->RemoveTimer(timer);
}

TEST_F(GUIGameWidgetTest, StartImmediateNeedsNoKey) {
  CConfig::Instance()->SetInt("gui", "sp_start_immediate", 1);
  widget->LoadMapFile("map/test.map", LogTestGameSetup(1, false), 0, 0, nullptr, 0);
  for (int i = 0; i < 20 && widget->loadingFinished == 0; ++i) Frame();
  EXPECT_EQ(widget->loadingFinished, 1);
}

TEST_F(GUIGameWidgetTest, ReplayFilesAreCheckedBeforeTheRunningGameIsTouched) {
  widget->LoadMapFile("map/test.map", LogTestGameSetup(1, false), 0, 0, nullptr, 0);
  CLogTypeBase* running = widget->GetLogType();
  struct SCase {
    size_t size;
    const char* error;
  };
  const SCase cases[] = {{12, "File too small for movie."}, {13, "movie ends in the map path"}};
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.size);
    folder.WriteFile("bad.zrv", std::string(c.size, 'x'));
    try {
      widget->LoadMapFile("bad.zrv", SGameSetup(), 1, 0, nullptr, 0);
      ADD_FAILURE() << "a short replay was taken";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
    }
    EXPECT_EQ(widget->GetLogType(), running);  // the old game runs on
    EXPECT_NE(widget->GetIngameDialogManager(), nullptr);
  }
  // A replay whose file is missing: the empty map, recording nothing.
  widget->LoadMapFile("missing.zrv", SGameSetup(), 1, 0, nullptr, 0);
  EXPECT_EQ(widget->GetMapPath(), "");
  EXPECT_FALSE(widget->GetTrigger()->IsReplay());
  EXPECT_NE(widget->GetLogType(), nullptr);
}

TEST_F(GUIGameWidgetTest, MapPathsInsideTheWorkingFolderAreStoredRelative) {
  const std::string cwd = CFsFileSystem::Instance()->GetCurrentDirectory();
  struct SCase {
    std::string full, folder, stored;
  };
  const SCase cases[] = {
      {"/g/game/map/x.map", "/g/game", "map/x.map"},
      {"/G/GAME/map/x.map", "/g/Game/", "map/x.map"},
      {"C:\\Games\\MB2\\map\\x.map", "c:/games/mb2", "map\\x.map"},
      {"/g/game2/x", "/g/game", "/g/game2/x"},
      {"/g/game", "/g/game", "/g/game"},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.full);
    EXPECT_EQ(GUIMakeRelativeToFolder(c.full, c.folder), c.stored);
  }
  // Through LoadMapFile: the working folder in other letters still holds the map.
  std::string upper = cwd;
  for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  widget->LoadMapFile(upper + "/map/test.map", LogTestGameSetup(1, false), 0, 0, nullptr, 0);
  EXPECT_EQ(widget->GetMapPath(), "map/test.map");
}

TEST_F(GUIGameWidgetTest, KeepingTheTriggerCarriesTheStepCountOn) {
  CConfig::Instance()->SetInt("gui", "sp_start_immediate", 1);
  widget->LoadMapFile("map/test.map", LogTestGameSetup(1, false), 0, 0, nullptr, 0);
  Frames(30);
  const uint32_t before = Step();
  ASSERT_GT(before, 5u);
  CLogTriggerBase* trigger = widget->GetTrigger();
  widget->LoadMapFile("map/test.map", LogTestGameSetup(1, false), 0, 1, nullptr, 0);
  EXPECT_EQ(widget->GetTrigger(), trigger);
  EXPECT_GE(Step(), before);
  widget->LoadMapFile("map/test.map", LogTestGameSetup(1, false), 0, 0, nullptr, 0);
  EXPECT_EQ(Step(), 0u);
}

TEST_F(GUIGameWidgetTest, TwoRunsAtAFixedFrameStepGiveTheSameSteps) {
  CConfig::Instance()->SetInt("gui", "sp_start_immediate", 1);
  std::vector<uint32_t> runs[2];
  for (std::vector<uint32_t>& steps : runs) {
    env.Clock().time = 0.0f;
    widget->LoadMapFile("map/test.map", LogTestGameSetup(1, false), 0, 0, nullptr, 0);
    for (int i = 0; i < 300; ++i) {
      Frame();
      steps.push_back(Step());
    }
  }
  EXPECT_EQ(runs[0], runs[1]);
  EXPECT_GT(runs[0].back(), 100u);
}

TEST_F(GUIGameWidgetTest, KeysReachToolThenHandlerAndTheRawKeyDownOnlyTheHandler) {
  std::vector<std::string> log;
  CRecordingTool tool(log);
  CRecordingHandler handler(log);
  widget->SetCurrentMouseTool(&tool);
  widget->SetCurrentKeyboardHandler(&handler);
  const CUIKeyboardEvent down(kUIEventKeyDown, 0, 30);
  const CUIKeyboardEvent up(kUIEventKeyUp, 0, 30);
  const CUI_WM_KEYDOWN_Event wm(8);
  EXPECT_EQ(widget->OnKeyDown(&down), 1);
  EXPECT_EQ(widget->OnKeyUp(&up), 1);
  EXPECT_EQ(widget->OnWmKeyDown(&wm), 1);
  EXPECT_EQ(log, (std::vector<std::string>{"tool down", "handler down", "tool up", "handler up", "handler wm"}));

  // A detail-view click with a modifier reaches the tool but moves no camera.
  log.clear();
  widget->PostEvent(new CGUIEventDetailView(kGUIEventDetailViewClick, kUIModLeftShift, kUIEventRightDown,
                                            {SGdEntityRef{1, 0, 7}}));
  widget->PostEvent(new CGUIEventDetailView(kGUIEventDetailViewClick, 0, kUIEventRightDown, {SGdEntityRef{1, 0, 7}}));
  widget->PostEvent(new CGUIEventDetailView(kGUIEventDetailViewClick, 0, kUIEventLeftDown, {SGdEntityRef{1, 0, 7}}));
  Frame();
  EXPECT_EQ(widget->cameraJumps, 1);
  EXPECT_EQ(log, (std::vector<std::string>(3, "tool detail view")));
  widget->SetCurrentMouseTool(nullptr);
  widget->SetCurrentKeyboardHandler(nullptr);
}

TEST_F(GUIGameWidgetTest, EveryEventOfTheWidgetsQueueAlsoPassesTheToolkitsHandling) {
  // The queue hands its events to the widget's HandleEvent: the game's own
  // codes go to the game, and every event then to the toolkit's handling
  // (closing a child, hearing a broadcast), in the order they were posted.
  widget->AddChild(new CUIWidget("child", u"", {0, 0, 10, 10}, nullptr));
  widget->PostEvent(new CGUIEvent(kGUIEventLoadingFinished, 0));
  widget->PostEvent(new CUICloseEvent(widget->FindChild("child")));
  widget->PostEvent(new CUIBroadcastEvent(kUIEventBroadcast, nullptr, 41));
  widget->PostEvent(new CGUIEvent(kGUIEventQuickSave, 0));  // nothing handles it yet: it passes on
  Frame();
  EXPECT_EQ(widget->loadingFinished, 1);
  EXPECT_EQ(widget->FindChild("child"), nullptr);
  EXPECT_EQ(widget->broadcasts, std::vector<int32_t>{41});
}

TEST_F(GUIGameWidgetTest, HoldOrdersGoOnlyToOwnFiguresAndNeverInAReplay) {
  struct SCase {
    size_t count;
    uint32_t kind;
    bool replay, sent;
  };
  const SCase cases[] = {{3, 14, false, true}, {3, 7, false, false}, {3, 13, false, false},
                         {3, 14, true, false}, {0, 14, false, false}};
  for (const SCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.kind << (c.replay ? " replay" : ""));
    EXPECT_EQ(CGUIGameWidget::CanSendGroupHold(c.count, c.kind, c.replay), c.sent);
  }
}

TEST_F(GUIGameWidgetTest, DrawingOffClearsTheScreenWhileTheFrameRunsOn) {
  CConfig::Instance()->SetInt("gui", "sp_start_immediate", 1);
  widget->LoadMapFile("map/test.map", LogTestGameSetup(1, false), 0, 0, nullptr, 0);
  Frames(20);
  widget->SetDrawingEnabled(false);
  ui.Display().Clear();
  const uint32_t step = Step();
  const int clears = ui.Display().GetScreenClears();
  Frames(4);
  EXPECT_EQ(ui.Display().GetScreenClears(), clears + 4);
  EXPECT_GT(Step(), step);
  widget->SetDrawingEnabled(true);
}

TEST_F(GUIGameWidgetTest, TheIsoCameraLooksThroughTheWidgetsViewAndEveryFrameStartsCleared) {
  CConfig::Instance()->SetInt("gui", "sp_start_immediate", 1);
  widget->LoadMapFile("map/test.map", LogTestGameSetup(1, false), 0, 0, nullptr, 0);
  CVisCameraController* iso = World()->GetCameraController(CGUIGameWidget::kCameraIso);
  ASSERT_NE(iso, nullptr);
  EXPECT_EQ(World()->GetCurrentCameraController(), iso);
  EXPECT_EQ(iso->GetKind(), kVisCameraIso);
  ASSERT_NE(widget->GetView(), nullptr);
  EXPECT_EQ(iso->GetView(), widget->GetView());
  // Every camera looks through the widget's view; a mode out of range has none.
  for (uint32_t mode = CGUIGameWidget::kCameraFree; mode < CGUIGameWidget::kCameraCount; ++mode)
    EXPECT_EQ(World()->GetCameraController(mode)->GetView(), widget->GetView()) << mode;
  EXPECT_EQ(World()->GetCameraController(CGUIGameWidget::kCameraCount), nullptr);
  EXPECT_EQ(World()->GetVisMain()->GetMaxDistance(), CGUIGameWidget::kFarFilterDistance);
  EXPECT_TRUE(World()->GetVisMain()->IsFOWDisplayFlagSet());

  // The frame moves the current camera and the view takes its transform.
  iso->Pan(20.0f, 0.0f, 0.0f);
  const int clears = ui.Display().GetScreenClears();
  Frames(6);
  EXPECT_EQ(ui.Display().GetScreenClears(), clears + 6);  // the menus' last frame never shows through
  EXPECT_EQ(widget->GetView()->GetSetup().camera.translation, iso->GetPosition());
  EXPECT_EQ(VisGetSettings().cameraKind, kVisCameraIso);

  // World drawing off (a video) still clears and draws the children.
  auto* child = new CRenderCounter();
  widget->AddChild(child);
  widget->SetWorldDrawingEnabled(false);
  Frame();
  EXPECT_EQ(ui.Display().GetScreenClears(), clears + 7);
  EXPECT_EQ(child->renders, 1);
  widget->SetWorldDrawingEnabled(true);

  // A new game makes new cameras; the old ones are gone with the old view.
  widget->LoadMapFile("map/test.map", LogTestGameSetup(1, false), 0, 0, nullptr, 0);
  EXPECT_NE(World()->GetCurrentCameraController(), nullptr);
  EXPECT_EQ(World()->GetCurrentCameraController()->GetView(), widget->GetView());
}

namespace {
// A camera of any mode for the slots whose controllers are not built.
class CStandInCamera : public CVisLookAtCameraController {
 public:
  CStandInCamera(uint32_t mode, CDspView* view)
      : CVisLookAtCameraController(uint8_t(mode), view, "stand-in", CGeoVector3(10.0f, 20.0f, 10.0f),
                                   VisTestHeightField()) {}
  void Update() override {}
};
}  // namespace

TEST_F(GUIGameWidgetTest, CameraModesAndTheirCycleThroughIsoFreeAndDebug) {
  CConfig::Instance()->SetInt("gui", "sp_start_immediate", 1);
  widget->LoadMapFile("map/test.map", LogTestGameSetup(1, false), 0, 0, nullptr, 0);
  // The seven cameras in mode order, the iso camera current.
  const uint8_t kinds[] = {0, 1, 2, 3, 4, 5, 2};
  for (uint32_t mode = 0; mode < CGUIGameWidget::kCameraCount; ++mode) {
    SCOPED_TRACE(mode);
    ASSERT_NE(World()->GetCameraController(mode), nullptr);
    EXPECT_EQ(World()->GetCameraController(mode)->GetKind(), kinds[mode]);
  }
  CVisCameraController* iso = World()->GetCurrentCameraController();
  EXPECT_EQ(iso, World()->GetCameraController(CGUIGameWidget::kCameraIso));
  EXPECT_EQ(World()->GetCameraController(CGUIGameWidget::kCameraFree)->GetPosition(), CGeoVector3(150, 30, 150));
  EXPECT_EQ(World()->GetCameraController(CGUIGameWidget::kCameraStill)->GetPosition(), CGeoVector3());

  // N: iso, free, debug, iso ... with the pose kept and the fog of war shown
  // only under the iso camera.
  ASSERT_TRUE(World()->GetVisMain()->IsFOWDisplayFlagSet());
  const CGeoVector3 eye = iso->GetPosition();
  World()->CycleCamera();
  EXPECT_EQ(World()->GetCameraMode(), uint32_t(CGUIGameWidget::kCameraFree));
  EXPECT_EQ(World()->GetCurrentCameraController()->GetPosition(), eye);
  EXPECT_FALSE(World()->GetVisMain()->IsFOWDisplayFlagSet());
  World()->CycleCamera();
  EXPECT_EQ(World()->GetCameraMode(), uint32_t(CGUIGameWidget::kCameraDebug));
  EXPECT_FALSE(World()->GetVisMain()->IsFOWDisplayFlagSet());
  World()->CycleCamera();
  EXPECT_EQ(World()->GetCurrentCameraController(), iso);
  EXPECT_TRUE(World()->GetVisMain()->IsFOWDisplayFlagSet());

  // A mode without a camera is passed over, and changes nothing when set.
  World()->SetCameraController(CGUIGameWidget::kCameraFree, nullptr);
  World()->SetCameraMode(CGUIGameWidget::kCameraFree);
  EXPECT_EQ(World()->GetCurrentCameraController(), iso);
  World()->CycleCamera();
  EXPECT_EQ(World()->GetCameraMode(), uint32_t(CGUIGameWidget::kCameraDebug));

  for (uint32_t mode = CGUIGameWidget::kCameraFree; mode < CGUIGameWidget::kCameraCount; ++mode)
    World()->SetCameraController(mode, std::make_unique<CStandInCamera>(mode, widget->GetView()));
  struct SCase {
    uint32_t from, to;
  };
  const SCase cases[] = {{0, 1}, {1, 2}, {2, 0}, {3, 1}, {4, 2}, {5, 0}, {6, 1}};
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.from);
    World()->SetCameraMode(c.from);
    ASSERT_EQ(World()->GetCameraMode(), c.from);
    World()->CycleCamera();
    EXPECT_EQ(World()->GetCameraMode(), c.to);
    EXPECT_EQ(World()->GetCurrentCameraController(), World()->GetCameraController(c.to));
    EXPECT_EQ(World()->GetVisMain()->IsFOWDisplayFlagSet(), c.to == CGUIGameWidget::kCameraIso);
  }
  // Only the iso view shows the fog of war and filters at 250 m; the others
  // take the configured distance.
  CConfig::Instance()->SetFloat("VisMain", "FilterMaxDistance", 180.0f);
  World()->SetCameraMode(CGUIGameWidget::kCameraTrack);
  EXPECT_FALSE(World()->GetVisMain()->IsFOWDisplayFlagSet());
  EXPECT_EQ(World()->GetVisMain()->GetMaxDistance(), 180.0f);
  World()->SetCameraMode(CGUIGameWidget::kCameraIso);
  EXPECT_TRUE(World()->GetVisMain()->IsFOWDisplayFlagSet());
  EXPECT_EQ(World()->GetVisMain()->GetMaxDistance(), CGUIGameWidget::kFarFilterDistance);
}

// The game's fog option (read in debug mode, which needs the switch file
// beside the key) decides whether the fog of war shows: the widget's start and its camera modes show or hide it only while
// the option has it on.
TEST_F(GUIGameWidgetTest, AFogOfWarTheOptionSwitchedOffStaysOffThroughTheStartAndTheCameraModes) {
  CConfig::Instance()->SetInt("gui", "sp_start_immediate", 1);
  CConfig::Instance()->SetInt("VisMain", "debugmode", 1);
  CConfig::Instance()->SetInt("VisMain", "OptionEnableFOW", 0);
  // Without the debug switch file the debug keys are not read.
  std::filesystem::remove(folder.Tmp() / "dbg.dat");
  widget->LoadMapFile("map/test.map", LogTestGameSetup(1, false), 0, 0, nullptr, 0);
  EXPECT_FALSE(World()->GetVisMain()->IsDebugMode());
  EXPECT_TRUE(World()->GetVisMain()->IsFOWDisplayFlagSet());
  ui.Desktop().RemoveChild(widget, 1);
  widget = new CTestGameWidget();
  ui.Desktop().AddChild(widget);
  widget->SetLogClock(&env.Clock());
  folder.WriteFile("dbg.dat", "");
  widget->LoadMapFile("map/test.map", LogTestGameSetup(1, false), 0, 0, nullptr, 0);
  CVisMain& vis = *World()->GetVisMain();
  EXPECT_TRUE(vis.IsDebugMode());
  EXPECT_FALSE(vis.IsFOWDisplayFlagSet());
  World()->SetCameraController(CGUIGameWidget::kCameraFree,
                              std::make_unique<CStandInCamera>(CGUIGameWidget::kCameraFree, widget->GetView()));
  World()->SetCameraMode(CGUIGameWidget::kCameraFree);
  World()->SetCameraMode(CGUIGameWidget::kCameraIso);
  EXPECT_FALSE(vis.IsFOWDisplayFlagSet());

  // Switched on for good, the camera modes hide and show it again.
  vis.SetFOWDisplayFlag(true, true);
  EXPECT_TRUE(vis.IsFOWDisplayFlagSet());
  World()->SetCameraMode(CGUIGameWidget::kCameraFree);
  EXPECT_FALSE(vis.IsFOWDisplayFlagSet());
  World()->SetCameraMode(CGUIGameWidget::kCameraIso);
  EXPECT_TRUE(vis.IsFOWDisplayFlagSet());
}

// The fog of war shows on the minimap and in the world together; switched
// off it stays off through the camera modes, and in co-op and versus games
// the switch changes nothing.
TEST_F(GUIGameWidgetTest, FogOfWarSwitchShowsOrHidesTheMinimapsLayerAndTheWorldsFogForGood) {
  CConfig::Instance()->SetInt("gui", "sp_start_immediate", 1);
  widget->LoadMapFile("map/test.map", LogTestGameSetup(1, false), 0, 0, nullptr, 0);
  CVisMain& vis = *World()->GetVisMain();
  ASSERT_NE(widget->GetMiniMap(), nullptr);
  const CGUIFoWLayer* layer = widget->GetMiniMap()->GetFoWLayer();
  ASSERT_NE(layer, nullptr);
  EXPECT_TRUE(vis.IsFOWDisplayFlagSet());
  EXPECT_TRUE(layer->IsVisible());

  widget->FOWEnable(false);
  EXPECT_FALSE(vis.IsFOWDisplayFlagSet());
  EXPECT_FALSE(layer->IsVisible());
  World()->SetCameraMode(CGUIGameWidget::kCameraIso);
  EXPECT_FALSE(vis.IsFOWDisplayFlagSet()) << "the iso camera's fog is not remembered";
  widget->FOWEnable(true);
  EXPECT_TRUE(vis.IsFOWDisplayFlagSet());
  EXPECT_TRUE(layer->IsVisible());

  ASSERT_NE(GetGdGameSettings(), nullptr);
  for (uint32_t mode : {kGdGameModeCoop, kGdGameModeVersus}) {
    SCOPED_TRACE(mode);
    GetGdGameSettings()->SetGameMode(mode);
    widget->FOWEnable(false);
    EXPECT_TRUE(vis.IsFOWDisplayFlagSet());
    EXPECT_TRUE(layer->IsVisible());
  }
}

TEST_F(GUIGameWidgetTest, ReleaseAndDestructionLeaveNoListsBehind) {
  CTestPluginScope scripts;  // the games run the script runtime
  scripts.Edit([](SGdPlugins& p) { ScriptRegisterPlugins(p); });
  const uint32_t clockMode = CVisTime::Instance()->GetRealTimeMode();
  widget->LoadMapFile("map/test.map", LogTestGameSetup(1, false), 0, 0, nullptr, 0);
  widget->LoadMapFile("map/test.map", LogTestGameSetup(1, false), 0, 0, nullptr, 0);  // releases the first
  EXPECT_EQ(ui.Desktop().GetGameWidgets(), std::vector<CUIWidget*>{widget});
  // The game's script runtime hears the widget once, until the release.
  CScriptMain* script = widget->GetScriptMain();
  ASSERT_NE(script, nullptr);
  EXPECT_EQ(std::count_if(script->GetListeners().GetEntries().begin(), script->GetListeners().GetEntries().end(),
                          [&](const auto& e) { return e.listener == static_cast<CScriptMainListener*>(widget); }),
            1);
  EXPECT_NE(widget->GetPanelSlider(), nullptr);
  EXPECT_NE(widget->GetAutoSave(), nullptr);
  widget->PostEvent(new CGUIEvent(kGUIEventQuickSave, 0));  // left queued
  widget->ReleaseGameWidgetControls();
  EXPECT_FALSE(script->GetListeners().Contains(widget));
  EXPECT_EQ(widget->GetVisualWorld(), nullptr);  // and its cameras with it
  ui.Desktop().RemoveChild(widget, 1);
  widget = nullptr;
  EXPECT_TRUE(ui.Desktop().GetGameWidgets().empty());
  EXPECT_EQ(CVisTime::Instance()->GetRealTimeMode(), clockMode);  // inverted and back
  EXPECT_TRUE(ui.Desktop().GetAllEventsLayers().empty());
  EXPECT_TRUE(ui.Desktop().GetInputCaptureLayers().empty());
}

// A dialog the dialog manager shows covers the running game: the world
// behind it goes through the dialog blur's chain on the recording display,
// and back to the plain picture when it closes; the shader flag chooses
// the path every frame.
TEST_F(GUIGameWidgetTest, ADialogOfTheDialogManagerDrawsTheWorldBehindItThroughTheDialogBlur) {
  CTestRecordDisplay display;
  ASSERT_TRUE(display.CreateDevice(1024, 768));
  CConfig::Instance()->SetInt("gui", "sp_start_immediate", 1);
  widget->LoadMapFile("map/test.map", LogTestGameSetup(1, false), 0, 0, nullptr, 0);
  CGUIIngameDialogManager* dialogs = widget->GetIngameDialogManager();
  ASSERT_NE(dialogs, nullptr);
  // The final pass of the frame's chain.
  const auto lastPass = [&]() {
    bool reset = false;
    EXPECT_TRUE(display.Main().BeginFrame(reset));
    const size_t before = display.Device()->GetDraws().size();
    Frame();
    display.Main().EndFrame();
    std::string last;
    const auto& draws = display.Device()->GetDraws();
    for (size_t i = before; i < draws.size(); ++i) {
      const auto& program = draws[i].state.pixelProgram;
      if (program && (program->family == "RenderBlackWhite" || program->family == "RenderNoLight1"))
        last = program->family;
    }
    return last;
  };
  Frames(2);
  EXPECT_EQ(lastPass(), "RenderNoLight1");
  // The loot dialog leaves the world sharp: the trade happens in it.
  ASSERT_NE(dialogs->GetLootDialog(), nullptr);
  dialogs->GetLootDialog()->SetVisible(1);
  ASSERT_TRUE(dialogs->IsLootDialogVisible());
  EXPECT_EQ(lastPass(), "RenderNoLight1");
  dialogs->GetLootDialog()->SetVisible(0);
  dialogs->ShowQuestDialogs(true);
  ASSERT_TRUE(dialogs->IsQuestDialogVisible(0));
  EXPECT_EQ(lastPass(), "RenderBlackWhite");
  // Without the shader-model-2 path (the options' 1.1 shader) the world goes
  // straight to the screen, dialog or not, from the next frame on.
  g_UseShaderModel2 = false;
  EXPECT_EQ(lastPass(), "");
  dialogs->ShowQuestDialogs(false);
  EXPECT_EQ(lastPass(), "");
  g_UseShaderModel2 = true;
  EXPECT_EQ(lastPass(), "RenderNoLight1");
  // The game's views go before the display that holds them.
  ui.Desktop().RemoveChild(widget, 1);
  widget = nullptr;
}
