#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "GUIRunningGameTest.h"
#include "GUITestLayouts.h"
#include "content/GdTestPlugins.h"
#include "rpg/RPGScriptData.h"
#include "script/ScriptMain.h"
#include "base/Config.h"
#include "gui/GUIGameWidget.h"
#include "gui/GUILoadScreen.h"
#include "gd/GdMain.h"
#include "gd/core/GtGameSettings.h"
#include "log/LogGameStart.h"
#include "log/LogSync.h"
#include "log/LogTrigger.h"
#include "log/LogTypeBase.h"
#include "support/LogTestLockstep.h"
#include "support/NetTestHub.h"
#include "support/PgTestGameFolder.h"
#include "support/UiTestDesktop.h"
#include "ui/UIDesktop.h"
#include "ui/UIProgressBar.h"

TEST(GUILoadScreen, ThePictureSitsBesideTheMapOrBelowTheSecondAddOn) {
  struct SCase {
    const char* map;
    uint32_t mode;
    const char* picture;
  };
  const SCase cases[] = {
      {"map\\P101.map", 3, "map\\P101\\loadingscreen.jpg"},
      {"map\\P101.map", 1, "map\\addon2\\map\\Campaign\\P101\\loadingscreen.jpg"},
      {"addon2\\map\\Campaign\\P101.map", 1, "addon2\\map\\Campaign\\P101\\loadingscreen.jpg"},
      {"C:\\maps\\P101.map", 3, "C:\\maps\\addon2\\map\\Campaign\\P101\\loadingscreen.jpg"},
      {"C:\\maps\\P101.map", 1, "C:\\maps\\addon2\\map\\Campaign\\P101\\loadingscreen.jpg"},
      {"C:\\maps\\P101.map", 0, "C:\\maps\\addon2\\map\\Campaign\\P101\\loadingscreen.jpg"},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.map << " mode " << c.mode);
    EXPECT_EQ(CGUILoadScreen::GetPicturePath(c.map, c.mode), c.picture);
  }
}

TEST(GUILoadScreen, TheBarStopsAtItsEndAndTheMapTextsShowWhenReadable) {
  CPgTestGameFolder game;
  WriteGuiTestLayouts(game);
  game.WriteTexts({{"MapTitleDeep", u"The Deep Mines"}});
  game.WriteMap("map/deep.map", "MapTitleDeep");
  game.WriteFile("map/broken.map", "not a chunk file");
  game.WriteFile("map/deep/loadingscreen.jpg", "jpg");
  CUiTestDesktop ui;
  CGUIGameWidget widget(CGUIGameWidget::kName, u"", {0, 0, 1024, 768}, nullptr);
  {
    const int framesBefore = ui.Display().GetFrames();
    CGUILoadScreen* screen = new CGUILoadScreen(&widget, "map/deep.map");
    EXPECT_EQ(ui.Display().GetFrames(), framesBefore + 1);  // drawn at once
    EXPECT_TRUE(ui.Desktop().IsAllEventsLayer(screen));
    EXPECT_EQ(screen->GetStateTexture(0)->imageName, "map/deep\\loadingscreen.jpg");
    EXPECT_TRUE(screen->FindChild("gui_load_screen_mapname_back")->IsVisible());
    // Steps closer than a frame's time (1/30 s on the frame clock) to the
    // last drawing draw nothing; the first after it draws.
    screen->OnLoadProgress();
    EXPECT_EQ(ui.Display().GetFrames(), framesBefore + 1);
    ui.Input().Advance(34);
    screen->OnLoadProgress();
    EXPECT_EQ(ui.Display().GetFrames(), framesBefore + 2);
    for (int i = 0; i < 198; ++i) {
      ui.Input().Advance(10);
      screen->OnLoadProgress();
    }
    EXPECT_EQ(screen->GetProgressBar()->GetPos(0), 139.0f);
    EXPECT_EQ(ui.Display().GetFrames(), framesBefore + 2 + 49);  // every fourth step of 10 ms
    widget.RemoveChild(screen, 1);
    EXPECT_FALSE(ui.Desktop().IsAllEventsLayer(screen));
  }
  {
    CGUILoadScreen* screen = new CGUILoadScreen(&widget, "map/broken.map");
    EXPECT_FALSE(screen->FindChild("gui_load_screen_mapname_back")->IsVisible());
    EXPECT_EQ(screen->GetStateTexture(0)->imageName, "base/gfx/ui/load_screen_back.tga");  // no picture
    widget.RemoveChild(screen, 1);
  }
}

TEST(GUIAutoSave, EveryReportDrawsAFrameAndTheBarHoldsAtItsEnd) {
  CPgTestGameFolder game;
  WriteGuiTestLayouts(game);
  CUiTestDesktop ui;
  CGUIGameWidget widget(CGUIGameWidget::kName, u"", {0, 0, 1024, 768}, nullptr);
  auto* notice = new CGUIAutoSave(&widget);
  widget.AddChild(notice);
  const int frames = ui.Display().GetFrames();
  for (uint32_t percent : {1u, 15u, 150u}) notice->SetProgress(percent);
  EXPECT_EQ(ui.Display().GetFrames(), frames + 3);
  EXPECT_EQ(notice->GetProgress(), 150u);
  EXPECT_EQ(notice->GetProgressBar()->GetPos(0), 100.0f);
  widget.RemoveChild(notice, 1);
  EXPECT_TRUE(ui.Desktop().GetAllEventsLayers().empty());
}

// A network game over the loopback hub, each peer behind a load screen of its
// own: nobody waits for a key, every screen closes once its trigger is ready,
// and no peer's simulation ever runs a step with the loading flag up (it is
// interface state, yet the steps read the settings it lives on).
TEST(GUILoadScreen, NetworkPeersStartWithoutAKeyAndNeverStepWhileLoading) {
  CPgTestGameFolder folder;
  WriteGuiTestLayouts(folder);
  CUiTestDesktop ui;
  CTestLogSession env;
  CNetTestHub hub;
  std::vector<CNetJoinedSession*> sessions = {hub.AddPeer(), hub.AddPeer()};
  std::vector<uint32_t> ids;
  for (CNetJoinedSession* s : sessions) ids.push_back(s->GetLocalPlayerId());
  const std::string map = folder.Tmp() / "net.map";
  LogTestWriteNetworkMap(map, 1, 2);

  struct SPeer {
    CTestClock clock;
    std::unique_ptr<CGUILoadScreen> screen;
    std::unique_ptr<CLogGameStart> game;
  };
  std::vector<SPeer> peers(sessions.size());
  for (size_t i = 0; i < peers.size(); ++i) {
    SPeer& p = peers[i];
    p.clock.time = 100.0f;
    p.screen = std::make_unique<CGUILoadScreen>(nullptr, map);
    p.game = CLogGameStart::StartNetwork(map, LogTestNetworkSetup(ids, ids[i]), sessions[i], SLogSyncSettings{},
                                         &p.clock, p.screen.get());
    p.screen->SetSession(&p.game->GetTrigger(), &p.game->GetSession());
    p.screen->OnLoadFinished();
    // Up while its own game loads, whichever game is current.
    EXPECT_EQ(p.game->GetSession().GetGdMain()->GetGameSettings().GetLoadUnblocked(), 1u) << i;
    EXPECT_FALSE(p.game->GetTrigger().IsPaused()) << i;  // a network game is never held
  }
  bool started = false;
  for (int frame = 0; frame < 400 && !started; ++frame) {
    hub.NextFrame();
    started = true;
    for (size_t i = 0; i < peers.size(); ++i) {
      SPeer& p = peers[i];
      hub.Update(ids[i]);
      CGdMain& main = *p.game->GetSession().GetGdMain();
      main.MakeCurrent();
      p.screen->Update();
      p.clock.time += 0.1f;
      const uint32_t before = p.game->GetTrigger().GetStep();
      p.game->Tick();
      if (p.game->GetTrigger().GetStep() != before) {
        EXPECT_EQ(main.GetGameSettings().GetLoadUnblocked(), 0u) << "peer " << i << " step " << before + 1;
      }
      started = started && p.game->GetTrigger().GetStep() >= 5;
    }
  }
  EXPECT_TRUE(started);
  for (SPeer& p : peers) EXPECT_TRUE(p.screen->IsClosed());
  for (SPeer& p : peers) {
    p.screen.reset();  // the screen goes first, as it does with its game widget
    p.game.reset();
  }
}

namespace {

// The test map with a script that counts the steps in which it finds the
// load screen's flag up ("up") and down ("down").
class GUILoadScreenScriptTest : public CGUIRunningGameTest {
 protected:
  void SetUp() override {
    scripts.Edit(&ScriptRegisterPlugins);
    CGUIRunningGameTest::SetUp();
    WriteTestMapScript(R"(
ScriptMain:AddIntVariable("up", 0)
ScriptMain:AddIntVariable("down", 0)
local m = ScriptMain:CreateStateMachine("load", 0)
local s = m:AddState("s")
local up = s:AddTransition("up", s)
up:AddCondition(CScriptConditionIsGameUnblocked())
up:AddAction(CScriptActionValueModify("", "up", 1, CScriptActionValueModify.Add))
local down = s:AddTransition("down", s)
down:AddCondition(CScriptConditionNOT(CScriptConditionIsGameUnblocked()))
down:AddAction(CScriptActionValueModify("", "down", 1, CScriptActionValueModify.Add))
)");
  }
  int32_t Count(const char* name) {
    const auto* v = widget->GetScriptMain()->GetMapVariables().FindVariable(name);
    return v ? v->GetIntegerValue() : -1;
  }
  CTestPluginScope scripts;  // over the session's plugins, and gone before them
};

}  // namespace

// The map script's condition reads the flag the load screen holds up while
// the game waits behind it and lets down when the game starts.
TEST_F(GUILoadScreenScriptTest, TheScriptConditionSeesTheScreenLetTheGameGo) {
  recorder = new CGUIRunningGameTestWidget;
  widget = recorder;
  widget->SetVisualWorldFactory(&CPGGameVisualWorld::Create);
  ui.Desktop().AddChild(widget);
  widget->SetLogClock(&env.Clock());
  widget->LoadMapFile("map/test.map", LogTestGameSetup(1, false), 0, 0, nullptr, 0);
  ASSERT_FALSE(ui.Desktop().GetInputCaptureLayers().empty());
  widget->GetLogType()->GetGdMain()->MakeCurrent();
  Frames(10);
  EXPECT_EQ(CGtGameSettings::IsGameLoadUnblocked(), 1u);
  PassLoadScreen();
  ASSERT_TRUE(ui.Desktop().GetInputCaptureLayers().empty());
  FollowGame();
  Frames(30);
  EXPECT_GT(widget->GetTrigger()->GetStep(), 5u);
  EXPECT_EQ(CGtGameSettings::IsGameLoadUnblocked(), 0u);
  EXPECT_GT(Count("down"), 0);
  EXPECT_EQ(Count("up"), 0);
}
