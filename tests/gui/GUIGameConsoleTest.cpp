// The developers' console over a running game: lines, output, history and
// its file, the globals and what they may change in each game mode; the
// debug log layer.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "GUIReplaySums.h"
#include "GUIRunningGameTest.h"
#include "base/BaseChecksum32.h"
#include "base/DbgLogger.h"
#include "base/BaseTimer.h"
#include "base/Config.h"
#include "base/FsFileSystem.h"
#include "base/StringConversion.h"
#include "content/GdTestPlugins.h"
#include "gd/core/GdServices.h"
#include "gd/core/GtRandom.h"
#include "gui/GUIActionBar.h"
#include "gui/GUIDebugLogFileOutput.h"
#include "gui/GUIGameConsole.h"
#include "gui/GUIGameControls.h"
#include "gui/GUIKeyboardHandler.h"
#include "gui/GUIMiniMap.h"
#include "gui/GUIMouseToolSelection.h"
#include "gui/GUIVisualWorld.h"
#include "log/LogCommands.h"
#include "log/LogSaveGame.h"
#include "rpg/RPGScriptData.h"
#include "script/ScriptMain.h"
#include "debug/DebugMythbinder2Main.h"
#include "pg/PGGameDebugOverlay.h"
#include "pg/PGGameVisualWorld.h"
#include "ui/UIButton.h"
#include "ui/UIDropDown.h"
#include "ui/UIEdit.h"
#include "ui/UIEvent.h"
#include "ui/UILabel.h"
#include "ui/UIScrollView.h"
#include "vis/camera/VisCameraTake.h"
#include "vis/base/VisDisplaySettings.h"
#include "vis/base/VisSettings.h"
#include "vis/camera/VisIsoCameraController.h"
#include "vis/main/VisInterfaceServices.h"
#include "vis/main/VisMain.h"
#include "vis/render/VisFrameLighting.h"
#include "vis/render/VisLightSet.h"
#include "vis/render/VisRenderState.h"

namespace {

constexpr int32_t ConsoleKey(char c) { return 10 + (c - 'A'); }

std::string GuiGameConsoleTestLayout() {
  return "<Screen name=\"gui_game_console\" pos_x=\"0\" pos_y=\"0\" width=\"1024\" height=\"384\"><Children>"
         "<UIScrollView name=\"gui_game_console_output\" pos_x=\"0\" pos_y=\"0\" width=\"1024\" height=\"350\"/>"
         "<UIDropDownEdit name=\"gui_game_console_drop_down_edit\" pos_x=\"0\" pos_y=\"356\" width=\"1024\" "
         "height=\"24\"/></Children></Screen>";
}

// A visual world that notes the console's calls on it.
class CConsoleVisual : public IGUIConsoleVisual {
 public:
  void SetDayTime(float day) override { dayTime = day; }
  void SetOption(const std::string& key, const std::string& value) override { options.push_back(key + "=" + value); }
  float dayTime = -1.0f;
  std::vector<std::string> options;
};
class CConsoleWorld : public CGUINullVisualWorld {
 public:
  IGUIConsoleVisual* GetConsoleVisual() override { return &visual; }
  CConsoleVisual visual;
};

class GUIGameConsoleTest : public CGUIRunningGameTest {
 protected:
  void SetUp() override {
    CGUIRunningGameTest::SetUp();
    folder.WriteFile("base/ui/dialogs/gui_game_console.xml", GuiGameConsoleTestLayout());
  }
  CGUIGameConsole& Console() { return *widget->GetGameConsole(); }
  void Enter(CGUIGameConsole& console, const std::string& line) {
    console.OnCommandEntered(console.GetEdit(), Utf8ToWide(line));
  }
  static std::vector<std::string> Output(const CGUIGameConsole& console) {
    std::vector<std::string> lines;
    for (const CUIButton* b : console.GetOutputLines()) lines.push_back(WideToUtf8(b->GetText()));
    return lines;
  }
  static std::string LastOutput(const CGUIGameConsole& console) {
    return WideToUtf8(console.GetOutputLines().back()->GetText());
  }
  std::string HistoryPath() const { return folder.UserFolder() + "ConsoleHistory.xml"; }
  void KeyUpThroughWidget(int32_t key, uint32_t mods = 0) {
    const CUIKeyboardEvent e(kUIEventKeyUp, mods, key);
    widget->GetCurrentKeyboardHandler()->OnKeyUp(&e);
  }
};

// The game's own script runtime over the test map: a machine counts
// "q_count" up every five steps; "other" stays.
class GUIGameConsoleScriptTest : public GUIGameConsoleTest {
 protected:
  void SetUp() override {
    scripts.Edit(&ScriptRegisterPlugins);
    GUIGameConsoleTest::SetUp();
    WriteTestMapScript(R"(
ScriptMain:AddIntVariable("q_count", 0)
ScriptMain:AddIntVariable("other", 7)
local m = ScriptMain:CreateStateMachine("count", 0)
local s = m:AddState("s")
local t = s:AddTransition("t", s)
t:AddCondition(CScriptConditionUpdateInterval(5))
t:AddAction(CScriptActionValueModify("", "q_count", 1, CScriptActionValueModify.Add))
)");
  }
  // The game's sum and its script runtime's after the current step.
  std::pair<uint32_t, uint32_t> Sums() {
    CGdMain& main = *s->GetGdMain();
    const uint32_t game = CTestGame::Checksum(main);
    CBaseChecksum32 crc;
    main.GetScriptMain().WriteCrc(crc);
    return {game, crc.GetValue()};
  }
  static std::string SaveBytes(const std::string& name) {
    std::ifstream file(GetSaveFolder() + name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  }
  // Over the session's plugins, and gone before them.
  CTestPluginScope scripts;
};

}  // namespace

TEST_F(GUIGameConsoleTest, LinesEchoRunAndFormAHistoryWithoutDuplicates) {
  StartGame();
  ASSERT_NE(widget->GetGameConsole(), nullptr);
  CGUIGameConsole& c = Console();
  Enter(c, "print('a', 1)");
  EXPECT_EQ(Output(c), (std::vector<std::string>{"> print('a', 1)", "a\t1"}));
  EXPECT_TRUE(c.GetEdit()->GetText().empty());
  Enter(c, "x = 1");
  Enter(c, "print('a', 1)");
  EXPECT_EQ(c.GetHistory(), (std::vector<std::string>{"x = 1", "print('a', 1)"}));
  // The drop-down lists the newest first.
  CUIScrollView* list = c.GetDropDown()->GetList();
  ASSERT_EQ(list->GetEntryCount(false), 2);
  EXPECT_EQ(list->GetEntry(0)->GetText(), u"print('a', 1)");
  EXPECT_EQ(list->GetEntry(0)->GetName(), "command_history_entry_btn");

  // An empty line neither echoes nor changes the history.
  const size_t lines = c.GetOutputLines().size();
  Enter(c, "");
  EXPECT_EQ(c.GetOutputLines().size(), lines);
  EXPECT_EQ(c.GetHistory().size(), 2u);

  // A Lua error: the echo, the message, and the line kept.
  Enter(c, "error('boom')");
  const std::vector<std::string> out = Output(c);
  ASSERT_GE(out.size(), 2u);
  EXPECT_EQ(out[out.size() - 2], "> error('boom')");
  EXPECT_NE(out.back().find("boom"), std::string::npos);
  EXPECT_EQ(c.GetHistory().back(), "error('boom')");

  // Up from a fresh line shows the oldest, Down the newest; both stop at the ends.
  struct SStep {
    int32_t key;
    std::u16string shown;
  };
  const auto walk = [&](std::initializer_list<SStep> steps) {
    for (const SStep& s : steps) {
      const CUIKeyboardEvent e(kUIEventKeyDown, 0, s.key);
      c.OnEditKeyDown(c.GetEdit(), &e);
      EXPECT_EQ(c.GetEdit()->GetText(), s.shown);
    }
  };
  walk({{81, u"x = 1"}, {81, u"print('a', 1)"}, {81, u"error('boom')"}, {81, u"error('boom')"}, {82, u"print('a', 1)"},
        {82, u"x = 1"}, {82, u"x = 1"}});
  Enter(c, "x = 2");
  walk({{82, u"x = 2"}});

  // Clicking an echo takes the line without its "> "; other lines as they stand.
  c.OnOutputLineClicked(c.GetOutputLines().front(), nullptr);
  EXPECT_EQ(c.GetEdit()->GetText(), u"print('a', 1)");
  c.OnOutputLineClicked(c.GetOutputLines()[1], nullptr);
  EXPECT_EQ(c.GetEdit()->GetText(), u"a\t1");
}

TEST_F(GUIGameConsoleTest, TheHundredAndFirstOutputLineDropsTheOldest) {
  StartGame();
  CGUIGameConsole& c = Console();
  Enter(c, "for i = 1, 101 do print(i) end");  // the echo and 101 lines
  ASSERT_EQ(c.GetOutputLines().size(), 100u);
  EXPECT_EQ(WideToUtf8(c.GetOutputLines().front()->GetText()), "2");
  EXPECT_EQ(LastOutput(c), "101");
  EXPECT_EQ(c.GetDropDown()->GetParent(), &c);
}

TEST_F(GUIGameConsoleTest, TheHistorySurvivesARestartAndAnUnreadableFileIsDeleted) {
  const std::vector<std::string> lines = {"print(\"<&>\")", "x = 'caf\xC3\xA9'", "y = 1"};
  {
    CGUIGameConsole c(nullptr);
    for (const std::string& line : lines) Enter(c, line);
    Enter(c, "x = 'caf\xC3\xA9'");
  }
  {
    CGUIGameConsole c(nullptr);
    EXPECT_EQ(c.GetHistory(), (std::vector<std::string>{lines[0], lines[2], lines[1]}));
  }
  // Nothing entered: the file stays as it was.
  EXPECT_TRUE(std::filesystem::exists(HistoryPath()));
  for (const char* bad : {"<ConsoleEntry text=\"a\"", "\x01\x02 not xml", ""}) {
    SCOPED_TRACE(bad);
    std::ofstream(HistoryPath(), std::ios::binary | std::ios::trunc) << bad;
    CGUIGameConsole c(nullptr);
    EXPECT_TRUE(c.GetHistory().empty());
    EXPECT_FALSE(std::filesystem::exists(HistoryPath()));
  }
  // Whatever the elements are called, their "text" counts, in file order.
  std::ofstream(HistoryPath(), std::ios::binary | std::ios::trunc)
      << "<?xml version=\"1.0\" encoding=\"utf-8\" ?><ConsoleEntry text=\"a\"/><!-- note --><Other text=\"b\"/>";
  {
    CGUIGameConsole c(nullptr);
    EXPECT_EQ(c.GetHistory(), (std::vector<std::string>{"a", "b"}));
  }
  // A byte that is no UTF-8 (a file saved as Latin-1) is the replacement
  // character, as shown, and stays so through a save: the two lines are one.
  std::ofstream(HistoryPath(), std::ios::binary | std::ios::trunc)
      << "<ConsoleEntry text=\"caf\xE9\"/><ConsoleEntry text=\"caf\xEF\xBF\xBD\"/>";
  for (int restart = 0; restart < 2; ++restart) {
    CGUIGameConsole c(nullptr);
    EXPECT_EQ(c.GetHistory(), (std::vector<std::string>{"caf\xEF\xBF\xBD"}));
  }
}

TEST_F(GUIGameConsoleTest, MathRandomDrawsFromTheConsolesOwnGenerator) {
  {
    // Without a game as well.
    CGUIGameConsole c(nullptr);
    Enter(c, "print(math.random(10) >= 1)");
    EXPECT_EQ(LastOutput(c), "true");
  }
  StartGame();
  const CGtRandom before = *GetGdRandom();
  CGtRandom expected = before;
  Enter(Console(), "math.randomseed(7) print(math.random(1000), math.random())");
  EXPECT_EQ(Output(Console()).size(), 2u) << LastOutput(Console());
  EXPECT_EQ(GetGdRandom()->Next(0xFFFF), expected.Next(0xFFFF));
}

TEST_F(GUIGameConsoleTest, ReleasedControlsClearTheGlobalsAndAMapLoadBindsThemToTheNewGame) {
  StartGame();
  CGUIGameConsole& c = Console();
  Enter(c, "ui = UI; ui:ShowUI(0)");
  EXPECT_FALSE(widget->IsUIVisible());
  EXPECT_FALSE(widget->GetActionBar()->IsVisible());
  Enter(c, "UI:ShowUI(1)");
  EXPECT_TRUE(widget->GetActionBar()->IsVisible());
  c.ReleaseTargets();
  for (const char* line : {"UI:ShowUI(0)", "ui:ShowUI(0)", "Vis:SetMaxDistance(1)", "LogSender:GiveGood(1)",
                           "Script:DumpAll()"}) {
    SCOPED_TRACE(line);
    const size_t before = c.GetOutputLines().size();
    Enter(c, line);
    ASSERT_EQ(c.GetOutputLines().size(), before + 2);  // the echo and the error
  }
  EXPECT_TRUE(widget->GetActionBar()->IsVisible());
  EXPECT_EQ(Count(kLogCmdActivateCheat), 0u);
  // Bound again, the globals act again.
  c.SetGameWidget(widget);
  Enter(c, "UI:ShowUI(0)");
  EXPECT_FALSE(widget->GetActionBar()->IsVisible());

  // A map load rebuilds the controls, shown, and the console with them: its
  // globals name the new game's objects (the sanitizers would see a use of
  // the old).
  widget->ReloadMap();
  for (int i = 0; i < 60 && widget->GetLogType() == s; ++i) Frame();
  ASSERT_NE(widget->GetLogType(), s);
  PassLoadScreen();
  FollowGame();
  CGUIGameConsole& reloaded = Console();
  ASSERT_TRUE(widget->IsUIVisible());
  ASSERT_TRUE(widget->GetMiniMap()->IsVisible());
  for (const char* line : {"UI:ShowUI(0)", "Vis:SetMaxDistance(1)", "LogSender:GiveGood(1)"}) {
    SCOPED_TRACE(line);
    const size_t before = reloaded.GetOutputLines().size();
    Enter(reloaded, line);
    EXPECT_EQ(reloaded.GetOutputLines().size(), before + 1) << LastOutput(reloaded);  // the echo alone
  }
  EXPECT_FALSE(widget->IsUIVisible());
  EXPECT_FALSE(widget->GetMiniMap()->IsVisible());
  EXPECT_EQ(Count(kLogCmdActivateCheat), 1u);
}

// The cheats, the script's state, the day time and the fog change nothing in
// co-operative and versus games; the short and the long names send the same.
TEST_F(GUIGameConsoleTest, NetworkModesRefuseCheatsScriptStateDayTimeAndFog) {
  for (uint32_t mode : {1u, 2u, 3u}) {
    SCOPED_TRACE(mode);
    if (widget) {
      ui.Desktop().RemoveChild(widget, 1);
      widget = nullptr;
    }
    StartGame(LogTestGameSetup(mode, false));
    CGUIGameConsole& c = Console();
    CConsoleWorld world;
    c.SetVisMain(&world);
    ASSERT_TRUE(widget->GetVisualWorld()->IsFOWDisplayFlagSet());
    for (const char* line :
         {"LogSender:GiveGood(100)", "LogSender:SendConsoleCmdGiveGood(100)", "LogSender:AddMoney(5)",
          "LogSender:GodMode(1)", "LogSender:NoManaUsage(1)", "Vis:SetDayTime(12)", "UI:FOWEnable(0)",
          // These change nothing in any mode.
          "LogSender:AddXP(5)", "LogSender:ArenaStart()", "LogSender:SendConsoleCmdScriptSetVar('a', 'b')",
          "LogSender:ScriptReset()", "LogSender:SetPlatformVar('a', 'b')"}) {
      SCOPED_TRACE(line);
      const size_t before = c.GetOutputLines().size();
      Enter(c, line);
      EXPECT_EQ(c.GetOutputLines().size(), before + 1) << LastOutput(c);  // the echo alone
    }
    // The test game's script runtime is no CScriptMain: "Script" is unset,
    // so its object is called as Lua would.
    CGUIConsoleScriptMain script(nullptr, widget);
    script.SetQuestState("pl_Human", "q1", 2);
    script.SetState("machine", "state");
    const bool single = mode == 1;
    EXPECT_EQ(Count(kLogCmdActivateCheat), single ? 5u : 0u);
    EXPECT_EQ(Count(kLogCmdScriptCheat), single ? 2u : 0u);
    EXPECT_EQ(sent.size(), single ? 7u : 0u);
    if (single) {
      EXPECT_EQ(sent[0], sent[1]);
    }
    EXPECT_EQ(world.visual.dayTime, single ? 0.5f : -1.0f);
    EXPECT_EQ(widget->GetVisualWorld()->IsFOWDisplayFlagSet(), !single);
    c.SetVisMain(widget->GetVisualWorld());
    sent.clear();
  }
}

TEST_F(GUIGameConsoleTest, SaveWritesTheRunningGameInGamesOfOnePlayerOnly) {
  for (uint32_t mode : {1u, 3u}) {
    SCOPED_TRACE(mode);
    if (widget) {
      ui.Desktop().RemoveChild(widget, 1);
      widget = nullptr;
    }
    StartGame(LogTestGameSetup(mode, false));
    Enter(Console(), "UI:Save('console.sav')");
    const std::string path = GetSaveFolder() + "console.sav";
    EXPECT_EQ(CFsFileSystem::Instance()->FileExists(path), mode == 1);
    if (mode == 1) {
      // A savegame the game can load again.
      CLogSaveGame save("console.sav");
      EXPECT_FALSE(save.GetCurrentMap().empty());
    }
    CFsFileSystem::Instance()->DeleteFile(path);
  }
}

TEST_F(GUIGameConsoleTest, CtrlKOpensTheConsoleOnlyInDebugModeAndEscapeClosesIt) {
  StartGame();
  CGUIGameConsole& c = Console();
  KeyUpThroughWidget(ConsoleKey('K'), kUIModLeftCtrl);
  EXPECT_FALSE(c.IsVisibleInHierarchy());
  EXPECT_TRUE(ui.Desktop().GetInputCaptureLayers().empty());

  folder.WriteFile("dbg.dat", "");
  KeyUpThroughWidget(ConsoleKey('K'));  // K alone opens nothing
  EXPECT_FALSE(c.IsVisibleInHierarchy());
  KeyUpThroughWidget(ConsoleKey('K'), kUIModRightCtrl);
  ASSERT_TRUE(c.IsVisibleInHierarchy());
  EXPECT_EQ(ui.Desktop().GetInputCaptureLayers().size(), 1u);
  EXPECT_EQ(CUIWidget::GetKeyboardFocus(), c.GetEdit());
  // Typed text goes to the console, not to the game's hot keys.
  c.GetEdit()->SetText(u"print(2+3)");
  ui.Key(SDL_SCANCODE_RETURN);
  EXPECT_EQ(Output(c), (std::vector<std::string>{"> print(2+3)", "5"}));
  ui.Key(SDL_SCANCODE_ESCAPE);
  Frame();
  EXPECT_FALSE(c.IsVisibleInHierarchy());
  EXPECT_TRUE(ui.Desktop().GetInputCaptureLayers().empty());
  EXPECT_TRUE(sent.empty());
  std::filesystem::remove(folder.Tmp() / "dbg.dat");
}

TEST_F(GUIGameConsoleTest, TheDebugLogLayerShowsEachConsoleLineOnceAndKeepsFifty) {
  folder.WriteFile("logconfig.xml",
                   "<config><log><rules><rule module=\"TEST\" warnlevel=\"INFO\" output=\"CONSOLE\"/>"
                   "</rules></log></config>");
  CDbgLogger& log = *CDbgLogger::Instance();
  log.LoadRules();
  log.ClearHistory();
  CGUIDebugLogFileOutput layer(CGUIDebugLogFileOutput::kName, u"", SUIRect{227, 480, 797, 600}, nullptr);
  for (int i = 1; i <= 51; ++i) log.Log(kLogInfo, "TEST", "line " + std::to_string(i));
  layer.Update();
  EXPECT_EQ(log.GetHistoryCount(), 0u);
  ASSERT_EQ(layer.GetLines().size(), 50u);
  EXPECT_NE(WideToUtf8(layer.GetLines().front()->GetText()).find("line 2"), std::string::npos);
  EXPECT_NE(WideToUtf8(layer.GetLines().back()->GetText()).find("line 51"), std::string::npos);
  layer.Update();
  EXPECT_EQ(layer.GetLines().size(), 50u);
  // The button flips autoscrolling and says so.
  layer.OnAutoscrollClicked(nullptr, nullptr);
  EXPECT_FALSE(layer.IsAutoscrolling());
  EXPECT_EQ(layer.GetAutoscrollButton()->GetText(), u"Autoscrolling OFF");
  layer.OnAutoscrollClicked(nullptr, nullptr);
  EXPECT_EQ(layer.GetAutoscrollButton()->GetText(), u"Autoscrolling ON");
  std::filesystem::remove(folder.Tmp() / "logconfig.xml");
  log.LoadRules();
}

// The console flies the track camera through the widget: a missing take adds
// nothing; a take added and begun makes the track camera current; the end
// drops the takes, so a second begin keeps the iso camera.
TEST_F(GUIGameConsoleTest, CameraTakesRunThroughTheWidget) {
  SVisCameraTakeFile take;
  for (int k = 0; k < 2; ++k) take.source.keys.push_back({CGeoVector3(10.0f * float(k), 10.0f, 0.0f), float(k)});
  take.target.type = kVisTrackFixedPosition;
  take.target.keys.push_back({CGeoVector3(10.0f, 0.0f, 30.0f), 0.0f});
  folder.WriteFile("cam/fly.tak", VisWriteCameraTake(take));
  StartGame();
  CGUIGameConsole& c = Console();
  ASSERT_NE(VisualWorld(), nullptr);
  const auto mode = [this] { return VisualWorld()->GetCameraMode(); };
  struct SLine {
    const char* line;
    uint32_t mode;
  };
  for (const SLine& l : {SLine{"UI:CameraTrackBegin()", IGUIVisualWorld::kCameraIso},
                         SLine{"UI:AddCameraTake('cam/missing.tak', '', 0)", IGUIVisualWorld::kCameraIso},
                         SLine{"UI:CameraTrackBegin()", IGUIVisualWorld::kCameraIso},
                         SLine{"UI:AddCameraTake('cam/fly.tak', 'pl_HumanAvatar', 0)", IGUIVisualWorld::kCameraIso},
                         SLine{"UI:CameraTrackBegin()", IGUIVisualWorld::kCameraTrack},
                         SLine{"UI:CameraTrackEnd()", IGUIVisualWorld::kCameraIso},
                         SLine{"UI:CameraTrackBegin()", IGUIVisualWorld::kCameraIso}}) {
    SCOPED_TRACE(l.line);
    const size_t before = c.GetOutputLines().size();
    Enter(c, l.line);
    EXPECT_EQ(c.GetOutputLines().size(), before + 1) << LastOutput(c);  // the echo alone: no error
    EXPECT_EQ(mode(), l.mode);
  }
  EXPECT_TRUE(sent.empty());
}

// A quest state the console sets in a single player game goes through the
// command stream: the replay holds the command, re-runs it in its step and
// gives the live game's sums step for step.
TEST_F(GUIGameConsoleTest, AQuestStateSetInTheConsoleIsACommandTheReplayRepeats) {
  StartGame();
  CGdMain& live = *s->GetGdMain();
  std::map<uint32_t, uint32_t> sums;
  const auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) {
      Frame();
      live.MakeCurrent();
      sums[widget->GetTrigger()->GetStep()] = CTestGame::Checksum(live);
    }
  };
  frames(30);
  // The test game's script runtime is no CScriptMain, so "Script" is unset:
  // its console object is called as Lua would.
  CGUIConsoleScriptMain script(nullptr, widget);
  script.SetQuestState("pl_Human", "q1", 2);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].id, uint32_t(kLogCmdScriptCheat));
  // Nothing changes before the command's step.
  ASSERT_NE(LogTestScripts(), nullptr);
  EXPECT_TRUE(LogTestScripts()->calls.empty());
  frames(60);
  live.MakeCurrent();
  const std::vector<std::string> expected = {"quest pl_Human q1 2"};
  EXPECT_EQ(LogTestScripts()->calls, expected);
  ui.Desktop().RemoveChild(widget, 1);  // the recording ends with the game
  widget = nullptr;

  SReplayCheckOptions options;
  options.replayPath = CLogGameStart::DefaultMoviePath();
  options.workFolder = folder.Tmp().Path();
  CReplayRunner runner(options);
  EXPECT_GT(ExpectReplayGivesSums(runner, sums), 20u);
  runner.Game().GetSession().GetGdMain()->MakeCurrent();
  ASSERT_NE(LogTestScripts(), nullptr);
  EXPECT_EQ(LogTestScripts()->calls, expected);
}

// The camera lines of "UI": the field of view of the current camera; the iso
// camera's zoom step only while it is current; a field of view outside
// (0, pi) refused; the tool's speeds written to the configuration at once;
// the iso camera's position to the log.
TEST_F(GUIGameConsoleTest, CameraLinesSetTheCurrentCameraTheIsoStepAndTheSpeeds) {
  folder.WriteFile("logconfig.xml",
                   "<config><log><rules><rule module=\"Vis\" warnlevel=\"INFO\" output=\"CONSOLE\"/>"
                   "</rules></log></config>");
  CDbgLogger& log = *CDbgLogger::Instance();
  log.LoadRules();
  StartGame();
  CGUIGameConsole& c = Console();
  CPGGameVisualWorld& world = *VisualWorld();
  const auto* iso = dynamic_cast<const CVisIsoCameraController*>(world.GetCameraController(IGUIVisualWorld::kCameraIso));
  const CVisCameraController* free = world.GetCameraController(IGUIVisualWorld::kCameraFree);
  ASSERT_NE(iso, nullptr);
  ASSERT_NE(free, nullptr);
  const int32_t step = iso->GetZoomLevel();
  const float distance = iso->GetStepDistance(step);
  const float pitch = iso->GetStepPitch(step);
  constexpr float kDeg = 0.017453292f;
  struct SLine {
    uint32_t mode;
    const char* line;
    float isoFov, freeFov, stepDistance, stepPitch;
  };
  const uint32_t isoMode = IGUIVisualWorld::kCameraIso, freeMode = IGUIVisualWorld::kCameraFree;
  for (const SLine& l : {SLine{isoMode, "UI:SetCameraFOV(1.2)", 1.2f, 0.8f, distance, pitch},
                         SLine{isoMode, "UI:SetIsoCameraParam(1.0, 40, -30)", 1.0f, 0.8f, 40.0f, -30.0f * kDeg},
                         SLine{freeMode, "UI:SetIsoCameraParam(0.5, 20, -10)", 1.0f, 0.8f, 40.0f, -30.0f * kDeg},
                         SLine{freeMode, "UI:SetCameraFOV(0.6)", 1.0f, 0.6f, 40.0f, -30.0f * kDeg},
                         SLine{isoMode, "UI:SetCameraFOV(4)", 1.0f, 0.6f, 40.0f, -30.0f * kDeg},
                         SLine{isoMode, "UI:SetCameraFOV(0)", 1.0f, 0.6f, 40.0f, -30.0f * kDeg}}) {
    SCOPED_TRACE(l.line);
    world.SetCameraMode(l.mode);
    const size_t before = c.GetOutputLines().size();
    Enter(c, l.line);
    EXPECT_EQ(c.GetOutputLines().size(), before + 1) << LastOutput(c);  // the echo alone: no error
    EXPECT_FLOAT_EQ(iso->GetFov(), l.isoFov);
    EXPECT_FLOAT_EQ(free->GetFov(), l.freeFov);
    EXPECT_EQ(iso->GetZoomLevel(), step);
    EXPECT_FLOAT_EQ(iso->GetStepDistance(step), l.stepDistance);
    EXPECT_FLOAT_EQ(iso->GetStepPitch(step), l.stepPitch);
  }
  world.SetCameraMode(IGUIVisualWorld::kCameraIso);
  // The camera glides to the step's new distance.
  for (int i = 0; i < 200 && std::fabs(iso->GetDistance() - 40.0f) > 0.1f; ++i) Frame();
  EXPECT_NEAR(iso->GetDistance(), 40.0f, 0.1f);

  struct SSpeed {
    const char* line;
    const char* key;
  };
  for (const SSpeed& sp : {SSpeed{"UI:SetCamMoveSpeed(30)", "CamMovementSpeed"},
                           SSpeed{"UI:SetCamZoomSpeed(2.5)", "CamZoomSpeed"},
                           SSpeed{"UI:SetCamRotationSpeed(7)", "CamRotationSpeed"}}) {
    SCOPED_TRACE(sp.line);
    Enter(c, sp.line);
    EXPECT_EQ(CConfig::Instance()->GetFloat("gui", sp.key, -1.0f),
              std::stof(std::string(sp.line).substr(std::string(sp.line).find('(') + 1)));
  }
  EXPECT_EQ(widget->GetControls()->GetSelectionTool().GetCamZoomSpeed(), 2.5f);
  // Saved at once.
  std::ifstream file(CConfig::Instance()->GetPath());
  const std::string saved((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_NE(saved.find("camrotationspeed=\"7"), std::string::npos) << saved;

  log.ClearHistory();
  Enter(c, "UI:DumpIsoCameraPosition()");
  bool dumped = false;
  for (size_t i = 0; i < log.GetHistoryCount(); ++i) {
    dumped = dumped || log.GetHistoryLine(i).find("iso camera pos:(") != std::string::npos;
  }
  EXPECT_TRUE(dumped);
  EXPECT_TRUE(sent.empty());
  std::filesystem::remove(folder.Tmp() / "logconfig.xml");
  log.LoadRules();
}

// "Vis" and "Debug" reach the running game's visual main, its clock and its
// debug overlay; none of it sends a command. In a versus game the day time
// stays where the game has it.
TEST_F(GUIGameConsoleTest, VisAndDebugLinesChangeTheRunningGamesVisualWorld) {
  StartGame();
  CGUIGameConsole& c = Console();
  CPGGameVisualWorld& world = *VisualWorld();
  const CVisMain& vis = *world.GetVisMain();
  const CVisTime& clock = *CVisTime::Instance();
  auto* overlay = dynamic_cast<CPGGameDebugOverlay*>(world.GetDebugOverlay());
  ASSERT_NE(overlay, nullptr);
  const CDebugMythbinder2Main& debug = *overlay->GetOverlay();
  const CVisInterfaceServices& services = *vis.GetInterfaceServices();
  struct SLine {
    const char* line;
    std::function<float()> value;
    float before, after;
  };
  const auto sw = [](uint32_t SVisSettings::*field) {
    return [field] { return float(VisGetSettings().*field); };
  };
  const auto overlaySw = [](uint32_t SVisOverlaySwitches::*field) {
    return [field] { return float(VisGetSettings().overlay.*field); };
  };
  const auto handViews = [&] { return services.GetHandBlockBits() ? 1.0f : 0.0f; };
  const auto render = [] { return CVisDisplaySettings::Get()->GetRenderSettings(); };
  for (const SLine& l : {
           SLine{"Vis:SetMaxDistance(55)", [&] { return vis.GetMaxDistance(); }, CGUIGameWidget::kFarFilterDistance, 55},
           SLine{"Vis:SetDayTime(6)", [&] { return clock.GetDayTime(); }, clock.GetDayTime(), 0.25f},
           SLine{"Vis:DayTimeSpeedUpSet(3)", [&] { return clock.GetDayTimeSpeed(); }, 1, 3},
           SLine{"Vis:SetOption('OptionRenderDonuts', '0')", overlaySw(&SVisOverlaySwitches::donuts), 1, 0},
           SLine{"Vis:HideHealthbars(1)", overlaySw(&SVisOverlaySwitches::healthbars), 1, 0},
           SLine{"Vis:HideDigits(0)", overlaySw(&SVisOverlaySwitches::digits), 0, 1},
           SLine{"Vis:HideDialogStates(1)", sw(&SVisSettings::dialogStates), 1, 0},
           SLine{"Vis:EnableCameraDistanceFade(0)", sw(&SVisSettings::nearCameraFade), 1, 0},
           SLine{"Vis:EnableFlatShades(0)", [&] { return float(vis.GetFlatShades()); }, 1, 0},
           SLine{"Vis:EnableAutoTerrainLighting(0)", [&] { return float(vis.GetAutoLighting()); }, 1, 0},
           // Through the settings file to the display, in the form the visual main reads.
           SLine{"Vis:SetShadowMapFilter(2)", [&] { return float(render().shadowMapFilter); },
                 float(render().shadowMapFilter), 2},
           SLine{"Vis:SetTextureSizeBias(0.5)", [&] { return render().textureSizeBias; }, render().textureSizeBias,
                 0.5f},
           SLine{"Vis:EditorModeSet(1)", handViews, 0, 1},
           SLine{"Vis:EditorModeSet(0)", handViews, 1, 0},
           SLine{"Vis:DebugRefPoint(40, 300)", [&] { return debug.GetTextOffsetY(); }, 0, 300},
           SLine{"Debug:ShowScript('')", [&] { return float(debug.GetPosition()); }, 0,
                 float(CDebugMythbinder2Main::kPageScriptMain)},
           // Without an effect the test can see: they run without an error.
           SLine{"Vis:ReloadCrossFadeDurations()", [] { return 0.0f; }, 0, 0},
           SLine{"Vis:PlayAvatarEmote('wave')", [] { return 0.0f; }, 0, 0},
           SLine{"Vis:DumpCache()", [] { return 0.0f; }, 0, 0},
           SLine{"Debug:SoundReport()", [] { return 0.0f; }, 0, 0}}) {
    SCOPED_TRACE(l.line);
    EXPECT_NEAR(l.value(), l.before, 1e-5f);
    const size_t before = c.GetOutputLines().size();
    Enter(c, l.line);
    EXPECT_EQ(c.GetOutputLines().size(), before + 1) << LastOutput(c);  // the echo alone: no error
    EXPECT_NEAR(l.value(), l.after, 1e-5f);
  }
  EXPECT_EQ(debug.GetTextOffsetX(), 40.0f);
  // With automatic lighting off (above) the sun follows the day time at once
  // and stays there over the frames that follow.
  const auto sun = [&] {
    const float* v = &vis.GetRenderState()->GetLighting().GetLightSet().v[SVisLightSet::kSunDirection];
    return std::vector<float>(v, v + 3);
  };
  Frames(1);
  const std::vector<float> morning = sun();
  Enter(c, "Vis:SetDayTime(12)");
  const std::vector<float> noon = sun();
  EXPECT_NE(noon, morning);
  Frames(3);
  EXPECT_EQ(sun(), noon);
  EXPECT_TRUE(sent.empty());

  ui.Desktop().RemoveChild(widget, 1);
  widget = nullptr;
  StartGame(LogTestGameSetup(3, false));
  const float day = CVisTime::Instance()->GetDayTime();
  Enter(Console(), day < 0.5f ? "Vis:SetDayTime(18)" : "Vis:SetDayTime(6)");
  EXPECT_EQ(CVisTime::Instance()->GetDayTime(), day);
}

// "AddVar" and "ClearVars" choose only what the script runtime's masked dump
// shows: saved before and after, the game's bytes are the same, and the step
// sums that follow are those of the game without them.
TEST_F(GUIGameConsoleScriptTest, TheDumpMaskIsNeitherSavedNorSummed) {
  std::map<uint32_t, std::pair<uint32_t, uint32_t>> sums[2];
  for (const bool masked : {false, true}) {
    SCOPED_TRACE(masked);
    if (widget) {
      ui.Desktop().RemoveChild(widget, 1);
      widget = nullptr;
    }
    StartGame();
    if (HasFatalFailure()) return;
    CScriptMain* script = widget->GetScriptMain();
    ASSERT_NE(script, nullptr);
    CRPGScriptData& variables = script->GetMapVariables();
    const auto frames = [&](int n) {
      for (int i = 0; i < n; ++i) {
        Frame();
        sums[masked][widget->GetTrigger()->GetStep()] = Sums();
      }
    };
    for (int i = 0; i < 300 && widget->GetTrigger()->GetStep() < 20; ++i) frames(1);
    ASSERT_GE(widget->GetTrigger()->GetStep(), 20u);

    CGUIGameConsole& c = Console();
    ASSERT_EQ(widget->Save("before.sav"), 1u);
    if (masked) {
      Enter(c, "Script:AddVar('q_')");
      EXPECT_EQ(LastOutput(c), "> Script:AddVar('q_')") << "no error";
      EXPECT_EQ(variables.GetWatchList(), std::vector<std::string>{"q_count"});
    }
    ASSERT_EQ(widget->Save("after.sav"), 1u);
    const std::string before = SaveBytes("before.sav");
    EXPECT_FALSE(before.empty());
    EXPECT_TRUE(before == SaveBytes("after.sav"));

    frames(90);
    if (masked) {
      Enter(c, "Script:ClearVars()");
      EXPECT_TRUE(variables.GetWatchList().empty());
    }
    frames(90);
    ASSERT_NE(variables.FindVariable("q_count"), nullptr);
    EXPECT_GE(variables.FindVariable("q_count")->GetIntegerValue(), 12) << "the machine counted";
  }
  size_t compared = 0;
  for (const auto& [step, sum] : sums[1]) {
    const auto plain = sums[0].find(step);
    if (plain == sums[0].end()) continue;
    EXPECT_EQ(sum, plain->second) << "step " << step;
    ++compared;
  }
  EXPECT_GE(compared, 70u);
}
