// The ways out of a running game: the in-game menu and the pause layer, the
// keyboard handlers, the defeat dialog after giving up, screenshots and kept
// replays; and the scripts' full-screen videos, which hold the game.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "GUITestLayouts.h"
#include "base/BaseTimer.h"
#include "base/Config.h"
#include "base/DbgLogger.h"
#include "dsp/DspBaseMain.h"
#include "gd/GdMain.h"
#include "gd/entity/GdPlayerBase.h"
#include "gui/GUIDialogIngameMenu.h"
#include "gui/GUIEvents.h"
#include "gui/GUIFactory.h"
#include "gui/GUIBinkVideoLayer.h"
#include "gui/GUIGameConsole.h"
#include "gui/GUIGameWidget.h"
#include "gui/GUIIngameDialogManager.h"
#include "gui/GUIKeyboardHandler.h"
#include "gui/GUIMovieControl.h"
#include "gui/GUIDialogOptions.h"
#include "gui/GUIDialogIngameCampaign.h"
#include "log/LogGameStart.h"
#include "log/LogTrigger.h"
#include "pg/PGGameVisualWorld.h"
#include "platform/display/DspPixelFormat.h"
#include "support/LogTestLockstep.h"
#include "support/LogTestSession.h"
#include "support/NetTestHub.h"
#include "support/PgTestGameFolder.h"
#include "support/UiTestDesktop.h"
#include "support/UiTestInput.h"
#include "support/UiVideoClip.h"
#include "ui/UIButton.h"
#include "ui/UIDesktop.h"
#include "ui/UIEvent.h"
#include "ui/UIMessageBoxDialog.h"
#include "ui/UIVideoFileDecoder.h"
#include "ui/UIVideoPlayers.h"
#include "vis/base/VisTime.h"

namespace fs = std::filesystem;

namespace {

constexpr int32_t Letter(char c) { return 10 + (c - 'A'); }

// Records the widget's GUI events, pins the local time and hands out a
// small screen.
class CMenuTestWidget : public CGUIGameWidget {
 public:
  CMenuTestWidget() : CGUIGameWidget(kName, u"", {0, 0, 1024, 768}, nullptr) {
    SetVisualWorldFactory(&CPGGameVisualWorld::Create);
  }
  int32_t HandleEvent(CUIEvent* event) override {
    if (IsGUIEventCode(event->GetKind())) guiEvents.push_back(event->GetKind());
    return CGUIGameWidget::HandleEvent(event);
  }
  std::vector<int32_t> guiEvents;
  std::tm now{};

 protected:
  std::tm GetLocalTime() const override { return now; }
  bool CaptureScreen(SDspImage& image) override {
    image.width = 3;
    image.height = 2;
    image.format = kDspPfX8R8G8B8;
    image.pitch = 12;
    image.bytes.assign(24, 0x40);
    return true;
  }
};

class GUIIngameMenuTest : public testing::Test {
 protected:
  void SetUp() override {
    CVisTime::CreateInstance(1);
    ui.Desktop().GetFactory().CopyClasses(CGUIFactory());
    WriteGuiTestLayouts(folder);
    WriteGuiMenuTestLayouts(folder);
    CLogTeamSetupList teams;
    teams.Add(LogTestTeamSetup());
    fs::create_directories(folder.Tmp() / "map");
    LogTestWriteMap(folder.Tmp() / "map/test.map", 5, &teams);
    CConfig::Instance()->SetInt("gui", "sp_start_immediate", 1);
    MakeWidget();
  }
  // A game widget on the desktop, its local time pinned at 13 Dec 2026 02:44:17.
  void MakeWidget() {
    widget = new CMenuTestWidget();
    ui.Desktop().AddChild(widget);
    widget->SetLogClock(&env.Clock());
    widget->now.tm_year = 126;
    widget->now.tm_mon = 11;
    widget->now.tm_mday = 13;
    widget->now.tm_hour = 2;
    widget->now.tm_min = 44;
    widget->now.tm_sec = 17;
  }
  void TearDown() override {
    if (widget) ui.Desktop().RemoveChild(widget, 1);
    CBaseTimer::Instance()->SetTimeScale(1.0f);
    CVisTime::DestroyInstance();
  }

  // A game of that mode, running.
  void Start(uint32_t mode) {
    widget->LoadMapFile("map/test.map", LogTestGameSetup(mode, false), 0, 0, nullptr, 0);
    Frames(10);
    ASSERT_GT(Step(), 0u);
    widget->guiEvents.clear();
  }
  void Frame() {
    env.Clock().time += 0.05f;
    ui.Frame();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  uint32_t Step() { return widget->GetTrigger()->GetStep(); }
  CUIWidget* Find(const std::string& name) { return ui.Desktop().FindChild(name); }
  bool Showing(const std::string& name) {
    CUIWidget* w = Find(name);
    return w && w->IsVisibleInHierarchy();
  }
  // The message box on top of the modal list.
  CUIMessageBoxDialog* Box() {
    const auto& modal = ui.Desktop().GetModalLayers();
    return modal.empty() ? nullptr : dynamic_cast<CUIMessageBoxDialog*>(modal.front());
  }
  void ClickWidget(CUIWidget* w) {
    ASSERT_NE(w, nullptr);
    const SUIRect& r = w->GetAbsoluteRect();
    ui.PointAt((r.left + r.right) * 0.5f, (r.top + r.bottom) * 0.5f);
    ui.Press();
    ui.Release();
  }
  void KeyUp(int32_t key, uint32_t mods = 0) {
    const CUIKeyboardEvent e(kUIEventKeyUp, mods, key);
    widget->GetCurrentKeyboardHandler()->OnKeyUp(&e);
  }
  // The game widget's close ends in this flag (as the menus that start it do).
  void WatchClose() {
    widget->SetRecordBinding(kRecClose, BindCallable<CUIWidget*, const CUICloseEvent*>(
        [this](CUIWidget*, const CUICloseEvent*) { closed = true; }));
  }
  std::string UserFile(const std::string& relative) const { return folder.UserFolder() + relative; }

  CPgTestGameFolder folder;
  CTestLogSession env;
  CUiTestDesktop ui;
  CMenuTestWidget* widget = nullptr;
  bool closed = false;
};

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

TEST_F(GUIIngameMenuTest, TheModeChoosesTheRowsAndTheLayoutTheButtonGeometry) {
  struct SCase {
    uint32_t mode;
    std::vector<CGUIDialogIngameMenu::EButton> rows;
  };
  using M = CGUIDialogIngameMenu;
  const SCase cases[] = {{1, {M::kLoad, M::kSave, M::kOptions, M::kMainMenu, M::kBack}},
                         {2, {M::kOptions, M::kMainMenu, M::kBack}},
                         {3, {M::kOptions, M::kGiveUp, M::kBack}}};
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.mode);
    Start(c.mode);
    for (uint32_t wide : {0u, 1u}) {
      SCOPED_TRACE(wide);
      std::unique_ptr<M> menu(wide ? new M(widget, 1) : new M(widget));
      EXPECT_TRUE(widget->IsPaused());
      const float left = wide ? 26.25f : 35.0f, width = wide ? 160.5f : 214.0f;
      EXPECT_EQ(M::GetButtonLeft(), left);
      EXPECT_EQ(M::GetButtonWidth(), width);
      std::vector<M::EButton> shown;
      for (uint32_t b = 0; b < M::kButtonCount; ++b) {
        if (menu->GetButton(static_cast<M::EButton>(b))->IsVisible()) shown.push_back(static_cast<M::EButton>(b));
      }
      std::sort(shown.begin(), shown.end(), [&](M::EButton a, M::EButton b) {
        return menu->GetButton(a)->GetRect().top < menu->GetButton(b)->GetRect().top;
      });
      EXPECT_EQ(shown, c.rows);
      for (size_t row = 0; row < c.rows.size(); ++row) {
        const SUIRect& r = menu->GetButton(c.rows[row])->GetRect();
        const float top = 60.0f + 53.0f * static_cast<float>(row);
        EXPECT_EQ(r.left, left);
        EXPECT_EQ(r.top, top);
        EXPECT_EQ(r.right, left + width);
        EXPECT_EQ(r.bottom, top + 43.0f);
      }
    }
    // The menu's end resumes.
    EXPECT_FALSE(widget->IsPaused());
  }
}

TEST_F(GUIIngameMenuTest, EscapeOpensTheMenuWhichHoldsTheGameAndEscapeInItResumes) {
  Start(1);
  ui.Key(SDL_SCANCODE_ESCAPE);
  Frame();
  ASSERT_TRUE(Showing("gui_dialog_ingame_menu"));
  EXPECT_TRUE(Find("gui_dialog_ingame_menu")->IsModal());
  EXPECT_TRUE(widget->IsPaused());
  const uint32_t step = Step();
  Frames(10);
  EXPECT_EQ(Step(), step);

  ui.Key(SDL_SCANCODE_ESCAPE);
  Frame();
  EXPECT_EQ(Find("gui_dialog_ingame_menu"), nullptr);
  EXPECT_FALSE(widget->IsPaused());
  Frames(6);
  EXPECT_GT(Step(), step);

  // The back button does the same.
  ui.Key(SDL_SCANCODE_ESCAPE);
  ClickWidget(Find("gui_dialog_ingame_back"));
  Frame();
  EXPECT_EQ(Find("gui_dialog_ingame_menu"), nullptr);
  EXPECT_FALSE(widget->IsPaused());
}

TEST_F(GUIIngameMenuTest, TheLoadSaveAndOptionsDialogsLeadBackToTheMenu) {
  Start(1);
  const std::pair<const char*, const char*> rows[] = {
      {"gui_dialog_ingame_load", CGUIDialogIngameLoadCampaign::kBackButton},
      {"gui_dialog_ingame_save", CGUIDialogIngameSaveCampaign::kBackButton},
      {"gui_dialog_ingame_options", CGUIDialogOptions::kCloseButton}};
  for (const auto& [button, back] : rows) {
    SCOPED_TRACE(button);
    widget->OpenIngameMenu();
    Frame();
    ClickWidget(Find(button));
    EXPECT_FALSE(Showing("gui_dialog_ingame_menu"));
    EXPECT_TRUE(widget->IsPaused());  // the hidden menu still holds the game
    ClickWidget(Find(back));
    Frame();
    EXPECT_TRUE(Showing("gui_dialog_ingame_menu"));
    EXPECT_EQ(Find(CGUIDialogIngameLoadCampaign::kName), nullptr);
    EXPECT_EQ(Find(CGUIDialogIngameSaveCampaign::kName), nullptr);
    EXPECT_EQ(Find("gui_dialog_options"), nullptr);
    ui.Key(SDL_SCANCODE_ESCAPE);
    Frame();
    EXPECT_FALSE(widget->IsPaused());
  }
}

TEST_F(GUIIngameMenuTest, TheMainMenuRowAsksAndOkClosesTheGameWidget) {
  Start(1);
  WatchClose();
  widget->OpenIngameMenu();
  Frame();
  ClickWidget(Find("gui_dialog_ingame_mainmenu"));
  ASSERT_NE(Box(), nullptr);
  EXPECT_EQ(Box()->GetMessage(), u"<MBMessageConfirmQuit>");
  // Cancel leaves the menu open.
  ClickWidget(Box()->GetSecondButton());
  Frame();
  EXPECT_TRUE(Showing("gui_dialog_ingame_menu"));
  EXPECT_FALSE(closed);

  ClickWidget(Find("gui_dialog_ingame_mainmenu"));
  ClickWidget(Box()->GetFirstButton());
  Frame();
  EXPECT_TRUE(closed);
  EXPECT_EQ(Find(CGUIGameWidget::kName), nullptr);  // deleted with the game
  widget = nullptr;
}

TEST_F(GUIIngameMenuTest, GiveUpSendsTheQuitOnceAndTheDefeatDialogLeadsOutWithOrWithoutTheReplay) {
  for (const bool keep : {false, true}) {
    SCOPED_TRACE(keep);
    if (!widget) MakeWidget();
    closed = false;
    Start(3);
    WatchClose();
    CTestCommandsRecorder commands;
    widget->OpenIngameMenu();
    Frame();
    // Two clicks handled in one frame, before the menu's close is.
    CUIWidget* giveUp = Find("gui_dialog_ingame_giveup");
    ASSERT_TRUE(giveUp && giveUp->IsVisible());
    const CUIMouseEvent click(kUIEventLeftUp, {0, 0}, {0, 0}, 0, 0, 0);
    giveUp->OnClick(&click);
    giveUp->OnClick(&click);
    Frame();
    EXPECT_EQ(Find("gui_dialog_ingame_menu"), nullptr);
    EXPECT_FALSE(widget->IsPaused());
    Frames(6);
    EXPECT_EQ(std::count_if(commands.calls.begin(), commands.calls.end(),
                            [](const std::string& c) { return c.rfind("DoCmdPlayerQuit", 0) == 0; }),
              1);
    CUIWidget* defeat = Find("gui_dialog_ingame_gameover_pvp");
    ASSERT_NE(defeat, nullptr);
    EXPECT_TRUE(defeat->IsModal());

    const std::string movie = CLogGameStart::DefaultMoviePath();
    std::ofstream(movie, std::ios::binary) << std::string("zrv\0bytes\xff", 10);
    ClickWidget(Find(CGUIDialogIngameGameOverPvP::kMainMenuButton));
    ASSERT_NE(Box(), nullptr);
    EXPECT_EQ(Box()->GetMessage(), u"<MBSaveReplayText>");
    ClickWidget(keep ? Box()->GetFirstButton() : Box()->GetSecondButton());
    Frame();
    EXPECT_TRUE(closed);
    EXPECT_EQ(Find(CGUIGameWidget::kName), nullptr);
    widget = nullptr;
    const std::string kept = UserFile("replays/20261213_024417_test.zrv");
    if (keep) {
      EXPECT_EQ(ReadBytes(kept), std::string("zrv\0bytes\xff", 10));
    } else {
      EXPECT_FALSE(fs::exists(kept));
    }
  }
}

TEST_F(GUIIngameMenuTest, TheReplayIsAskedForOnceWhenTheSessionEndsUnderTheQuestion) {
  Start(3);
  WatchClose();
  widget->OnPlayerQuit(widget->GetLocalPlayer());
  ASSERT_NE(Find("gui_dialog_ingame_gameover_pvp"), nullptr);
  ClickWidget(Find(CGUIDialogIngameGameOverPvP::kMainMenuButton));
  ASSERT_NE(Box(), nullptr);
  CUIWidget* question = Box();
  EXPECT_EQ(Box()->GetMessage(), u"<MBSaveReplayText>");
  // The host leaves while the question is up: its notice, and no second question.
  widget->OnSessionTerminated();
  ASSERT_NE(Box(), nullptr);
  EXPECT_EQ(Box()->GetMessage(), u"<MBSessionTerminatedText>");
  ClickWidget(Box()->GetFirstButton());
  Frame();
  ASSERT_NE(Box(), nullptr);
  EXPECT_EQ(Box(), question);
  ClickWidget(Box()->GetSecondButton());
  Frame();
  EXPECT_TRUE(closed);
  EXPECT_EQ(Box(), nullptr);
  widget = nullptr;
}

TEST_F(GUIIngameMenuTest, OnlyTheLocalPlayersQuitOpensTheDefeatDialog) {
  Start(3);
  widget->OnPlayerQuit(nullptr);
  EXPECT_EQ(Find("gui_dialog_ingame_gameover_pvp"), nullptr);
  widget->OnPlayerQuit(widget->GetLocalPlayer());
  EXPECT_NE(Find("gui_dialog_ingame_gameover_pvp"), nullptr);
}

TEST_F(GUIIngameMenuTest, ThePauseLayerTakesEveryKeyAndEndsAtPPauseOrEscape) {
  Start(1);
  for (const SDL_Scancode end : {SDL_SCANCODE_P, SDL_SCANCODE_PAUSE, SDL_SCANCODE_ESCAPE}) {
    SCOPED_TRACE(end);
    ui.Key(SDL_SCANCODE_P);
    Frame();
    ASSERT_TRUE(Showing("gui_pause_layer_dialog"));
    EXPECT_FALSE(Find("gui_pause_layer_dialog")->IsModal());
    EXPECT_TRUE(widget->IsPaused());
    // Keys stop at the layer: the inventory key does not reach the game.
    ui.Key(SDL_SCANCODE_I);
    EXPECT_FALSE(widget->GetIngameDialogManager()->IsCharacterDialogVisible(CGUIIngameDialogManager::kInventory));
    ui.Key(end);
    Frame();
    EXPECT_EQ(Find("gui_pause_layer_dialog"), nullptr);
    EXPECT_FALSE(widget->IsPaused());
  }
  // With a modifier P opens nothing.
  KeyUp(Letter('P'), kUIModLeftShift);
  Frame();
  EXPECT_EQ(Find("gui_pause_layer_dialog"), nullptr);
}

TEST_F(GUIIngameMenuTest, HotKeysFollowTheGameMode) {
  struct SCase {
    uint32_t mode;
    int32_t key;
    int32_t dialog;  // character dialog index, or -1 for the world map
    bool opens;
  };
  const SCase cases[] = {
      {3, Letter('I'), CGUIIngameDialogManager::kInventory, false},
      {3, Letter('B'), CGUIIngameDialogManager::kSpellBook, false},
      {3, Letter('J'), CGUIIngameDialogManager::kSkillTree, false},
      {3, Letter('M'), -1, false},
      {2, Letter('M'), -1, false},
      {1, Letter('M'), -1, true},
      {1, Letter('I'), CGUIIngameDialogManager::kInventory, true},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " key " << c.key);
    Start(c.mode);
    KeyUp(c.key);
    const CGUIIngameDialogManager& dialogs = *widget->GetIngameDialogManager();
    const bool open =
        c.dialog < 0 ? dialogs.IsWorldMapDialogVisible(0) : dialogs.IsCharacterDialogVisible(c.dialog);
    EXPECT_EQ(open, c.opens);
  }
  // Q in a versus game opens no quest dialog.
  Start(3);
  KeyUp(Letter('Q'));
  EXPECT_FALSE(widget->GetIngameDialogManager()->IsQuestDialogVisible(0));
}

TEST_F(GUIIngameMenuTest, EventKeysPostOnlyWithTheirModifiers) {
  Start(1);
  struct SCase {
    int32_t key;
    uint32_t mods;
    std::vector<int32_t> posted;
  };
  const SCase cases[] = {
      {44, 0, {kGUIEventQuickSave}},
      {44, kUIModLeftCtrl, {}},
      {47, 0, {kGUIEventQuickLoad}},
      {47, kUIModRightAlt, {}},
      {51, 0, {kGUIEventNewestAlert}},
      {51, kUIModLeftShift, {kGUIEventOlderAlert}},
      {51, kUIModLeftShift | kUIModLeftCtrl, {kGUIEventOlderAlert}},
      {51, kUIModLeftCtrl, {}},
      {51, kUIModLeftAlt, {}},
      {Letter('H'), kUIModLeftCtrl, {kGUIEventHoldPosition}},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "key " << c.key << " mods " << c.mods);
    widget->guiEvents.clear();
    KeyUp(c.key, c.mods);
    Frame();
    EXPECT_EQ(widget->guiEvents, c.posted);
  }
  // Return without a network session does nothing.
  const CUI_WM_KEYDOWN_Event wm(13);
  widget->guiEvents.clear();
  widget->GetCurrentKeyboardHandler()->OnWmKeyDown(&wm);
  Frame();
  EXPECT_TRUE(widget->guiEvents.empty());
}

TEST_F(GUIIngameMenuTest, GSendsTheInverseFollowFlagForTheLocalPlayer) {
  Start(1);
  auto* player = widget->GetLocalPlayer();
  ASSERT_NE(player, nullptr);
  const uint32_t before = player->GetPartyFollow();
  KeyUp(Letter('G'));
  Frames(6);
  EXPECT_EQ(player->GetPartyFollow(), before == 0 ? 1u : 0u);
  KeyUp(Letter('G'));
  Frames(6);
  EXPECT_EQ(player->GetPartyFollow(), before);
}

TEST_F(GUIIngameMenuTest, DebugKeysNeedDebugControls) {
  Start(1);
  CBaseTimer& timer = *CBaseTimer::Instance();
  // Off: keypad 0 leaves the clock and Alt+P the pause alone.
  KeyUp(87);
  KeyUp(Letter('P'), kUIModLeftAlt);
  EXPECT_EQ(timer.GetTimeScale(), 1.0f);
  EXPECT_FALSE(widget->IsPaused());

  widget->SetDebugControls(1);
  KeyUp(87);
  EXPECT_EQ(timer.GetTimeScale(), 0.0f);
  KeyUp(90);
  EXPECT_EQ(timer.GetTimeScale(), 3.0f);
  KeyUp(88, kUIModLeftCtrl);  // a camera take, not a scale
  EXPECT_EQ(timer.GetTimeScale(), 3.0f);
  // One Alt key alone toggles the pause without a layer; two do nothing.
  KeyUp(Letter('P'), kUIModRightAlt);
  EXPECT_TRUE(widget->IsPaused());
  EXPECT_EQ(Find("gui_pause_layer_dialog"), nullptr);
  KeyUp(59, kUIModLeftAlt | kUIModRightAlt);
  EXPECT_TRUE(widget->IsPaused());
  KeyUp(59, kUIModLeftAlt);
  EXPECT_FALSE(widget->IsPaused());
}

TEST_F(GUIIngameMenuTest, KeypadPlusAndMinusStepTheTimeScaleWithinItsBounds) {
  using H = CGUIKeyboardHandlerDebug;
  struct SCase {
    float scale;
    uint32_t mods;
    float raised;
    float lowered;
  };
  const SCase cases[] = {
      {1.0f, 0, 1.01f, 0.99f},
      {1.0f, kUIModLeftShift, 1.1f, 0.9f},
      {1.0f, kUIModLeftCtrl, 2.0f, 0.0f},
      {1.0f, kUIModRightCtrl, 1.01f, 0.99f},  // the right Ctrl alone counts as none
      {1.0f, kUIModLeftCtrl | kUIModRightShift, 1.1f, 0.0f},
      {99.0f, 0, 99.0f, 98.99f},
      {120.0f, kUIModLeftCtrl, 99.0f, 119.0f},
      {0.0f, kUIModLeftCtrl, 1.0f, 0.0f},
      {-0.5f, 0, -0.49f, 0.0f},
      {0.005f, 0, 0.015f, -0.005f},  // no floor below zero until the next press
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.scale << " mods " << c.mods);
    EXPECT_FLOAT_EQ(H::RaisedTimeScale(c.scale, c.mods), c.raised);
    EXPECT_FLOAT_EQ(H::LoweredTimeScale(c.scale, c.mods), c.lowered);
  }
  // Through the handler: keypad + and keypad - need debug controls.
  Start(1);
  widget->SetDebugControls(1);
  CBaseTimer::Instance()->SetTimeScale(99.0f);
  KeyUp(65);
  EXPECT_EQ(CBaseTimer::Instance()->GetTimeScale(), 99.0f);
  CBaseTimer::Instance()->SetTimeScale(0.0f);
  KeyUp(98);
  EXPECT_EQ(CBaseTimer::Instance()->GetTimeScale(), 0.0f);
}

TEST_F(GUIIngameMenuTest, CtrlOWritesADateNamedBitmap) {
  Start(1);
  KeyUp(Letter('O'), kUIModRightCtrl);
  const std::string shot = UserFile("screenshots/20261213024417.bmp");
  const std::string bmp = ReadBytes(shot);
  ASSERT_EQ(bmp.size(), 54u + 2 * 12);  // 3 x 2 pixels, rows padded to 12 bytes
  EXPECT_EQ(bmp.substr(0, 2), "BM");
  EXPECT_EQ(static_cast<uint8_t>(bmp[18]), 3u);
  EXPECT_EQ(static_cast<uint8_t>(bmp[22]), 2u);
  // A second shot in the same second takes the same name.
  fs::remove(shot);
  KeyUp(Letter('O'), kUIModLeftCtrl | kUIModLeftShift);
  EXPECT_TRUE(fs::exists(shot));
  EXPECT_EQ(std::distance(fs::directory_iterator(UserFile("screenshots")), fs::directory_iterator()), 1);
  // O without Ctrl takes none.
  fs::remove(shot);
  KeyUp(Letter('O'));
  EXPECT_FALSE(fs::exists(shot));
  // Through the keyboard, Ctrl and O pressed and released between two frames,
  // Ctrl let go first (as `xdotool key ctrl+o` does): one shot.
  ui.Input().Key(SDL_SCANCODE_LCTRL, true);
  ui.Input().Key(SDL_SCANCODE_O, true);
  ui.Input().Key(SDL_SCANCODE_LCTRL, false);
  ui.Input().Key(SDL_SCANCODE_O, false);
  ui.Frame();
  EXPECT_TRUE(fs::exists(shot));
  EXPECT_EQ(std::distance(fs::directory_iterator(UserFile("screenshots")), fs::directory_iterator()), 1);
  fs::remove(shot);

  // Without its layout the game has no console, and Ctrl+K opens nothing.
  folder.WriteFile("dbg.dat", "");
  widget->SetDebugControls(1);
  KeyUp(Letter('K'), kUIModLeftCtrl);
  EXPECT_EQ(widget->GetGameConsole(), nullptr);
  EXPECT_TRUE(ui.Desktop().GetInputCaptureLayers().empty());
  fs::remove(folder.Tmp() / "dbg.dat");
}

TEST_F(GUIIngameMenuTest, ReplayNamesKeepOnlyTheMapsFileName) {
  std::tm t{};
  t.tm_year = 126;
  t.tm_mon = 0;
  t.tm_mday = 2;
  t.tm_hour = 3;
  t.tm_min = 4;
  t.tm_sec = 5;
  EXPECT_EQ(CGUIGameWidget::MakeScreenshotName(t), "20260102030405.bmp");
  EXPECT_EQ(CGUIGameWidget::MakeReplayName(t, "base\\map\\Skirmish\\Isle.map"), "20260102_030405_Isle.zrv");
  EXPECT_EQ(CGUIGameWidget::MakeReplayName(t, "../../etc/evil.map"), "20260102_030405_evil.zrv");
  // A map name from a peer's header: no hidden file, nothing a file name
  // cannot hold.
  EXPECT_EQ(CGUIGameWidget::MakeReplayName(t, "maps/.a:b?.map"), "20260102_030405_a_b_.zrv");
}

// A cooperative game over the loopback hub, this widget one of its two
// peers (the other runs without an interface): the menu holds nothing, and
// leaving asks the host about ending the game for everybody, a client the
// plain question.
TEST_F(GUIIngameMenuTest, ANetworkedGameRunsOnBehindTheMenuAndOnlyItsHostIsAskedAboutEndingIt) {
  const std::string map = folder.Tmp() / "net.map";
  LogTestWriteNetworkMap(map, 1, 2);
  for (const bool host : {true, false}) {
    SCOPED_TRACE(host);
    if (!widget) MakeWidget();
    CNetTestHub hub;
    const std::vector<CNetJoinedSession*> sessions = {hub.AddPeer(), hub.AddPeer()};
    const std::vector<uint32_t> ids = {sessions[0]->GetLocalPlayerId(), sessions[1]->GetLocalPlayerId()};
    const size_t mine = host ? 0 : 1, other = 1 - mine;
    widget->LoadMapFile(map, LogTestNetworkSetup(ids, ids[mine], 2), 0, 0, sessions[mine], host ? 1 : 0);
    CTestClock otherClock;
    otherClock.time = 100.0f;
    std::unique_ptr<CLogGameStart> peer = CLogGameStart::StartNetwork(
        map, LogTestNetworkSetup(ids, ids[other], 2), sessions[other], SLogSyncSettings{}, &otherClock);
    ASSERT_NE(peer, nullptr);
    auto both = [&](int frames) {
      for (int i = 0; i < frames; ++i) {
        hub.NextFrame();
        hub.Update(ids[mine]);
        hub.Update(ids[other]);
        peer->GetSession().GetGdMain()->MakeCurrent();
        otherClock.time += 0.05f;
        peer->Tick();
        widget->GetLogType()->GetGdMain()->MakeCurrent();
        Frame();
      }
    };
    for (int i = 0; i < 200 && Step() < 3; ++i) both(1);
    ASSERT_GE(Step(), 3u);
    EXPECT_EQ(widget->GetGameMode(), 2u);
    EXPECT_EQ(widget->IsHost(), host);

    ui.Key(SDL_SCANCODE_ESCAPE);
    both(1);
    ASSERT_TRUE(Showing("gui_dialog_ingame_menu"));
    EXPECT_FALSE(widget->IsPaused());
    const uint32_t step = Step();
    both(20);
    EXPECT_GT(Step(), step) << "the game runs on behind the menu";

    ClickWidget(Find("gui_dialog_ingame_mainmenu"));
    ASSERT_NE(Box(), nullptr);
    EXPECT_EQ(Box()->GetMessage(), host ? u"<MBHostLeaveCoopText>" : u"<MBMessageConfirmQuit>");
    ClickWidget(Box()->GetSecondButton());
    both(1);
    EXPECT_TRUE(Showing("gui_dialog_ingame_menu"));
    // The widget's game goes before the hub it talks through.
    ui.Desktop().RemoveChild(widget, 1);
    widget = nullptr;
    peer.reset();
  }
}

// A replay plays behind the widget: P opens no pause layer there, while the
// developers' Alt+P holds and resumes it; a quit in it opens no defeat dialog.
TEST_F(GUIIngameMenuTest, AltPPausesAReplayWhereThePauseLayerNeverOpens) {
  Start(1);
  Frames(20);
  ui.Desktop().RemoveChild(widget, 1);  // the recording ends with the game
  widget = nullptr;
  const std::string replay = folder.UserFolder() + "replay.zrv";
  fs::copy_file(CLogGameStart::DefaultMoviePath(), replay, fs::copy_options::overwrite_existing);

  MakeWidget();
  widget->LoadMapFile(replay, SGameSetup(), 1, 0, nullptr, 0);
  Frames(10);
  ASSERT_NE(widget->IsReplay(), 0u);
  ASSERT_TRUE(widget->CanPause());
  const uint32_t step = Step();
  ASSERT_GT(step, 0u);
  KeyUp(Letter('P'));
  Frame();
  EXPECT_EQ(Find("gui_pause_layer_dialog"), nullptr);
  EXPECT_FALSE(widget->IsPaused());
  KeyUp(Letter('P'), kUIModLeftAlt);  // without debug controls
  EXPECT_FALSE(widget->IsPaused());

  widget->SetDebugControls(1);
  KeyUp(Letter('P'), kUIModLeftAlt);
  EXPECT_TRUE(widget->IsPaused());
  EXPECT_EQ(Find("gui_pause_layer_dialog"), nullptr);
  const uint32_t held = Step();
  Frames(6);
  EXPECT_EQ(Step(), held);
  KeyUp(59, kUIModRightAlt);
  EXPECT_FALSE(widget->IsPaused());
  Frames(6);
  EXPECT_GT(Step(), held);

  widget->OnPlayerQuit(widget->GetLocalPlayer());
  EXPECT_EQ(Find("gui_dialog_ingame_gameover_pvp"), nullptr);
}

// The replay controls' time: hours, minutes and seconds of 10 steps a second.
TEST(GUIMovieControlTime, CountsHoursMinutesAndSecondsOfSteps) {
  const struct {
    uint32_t current, length;
    const char16_t* text;
  } cases[] = {{0, 12345, u"00:00:00 / 00:20:34"}, {36005, 36010, u"01:00:00 / 01:00:01"}, {9, 10, u"00:00:00 / 00:00:01"}};
  for (const auto& c : cases) EXPECT_EQ(CGUIMovieControl::TimeText(c.current, c.length), c.text);
}

// A replay shows its controls: pause and resume hold the replay, the speeds
// set the time scale until the replay ends, restart plays it from its start,
// and Escape (no in-game menu in a
// replay) or the main-menu button close the game, which leads back to the
// menus; the replay's end does too.
TEST_F(GUIIngameMenuTest, AReplayShowsItsControlsAndEscapeOrTheirButtonOrItsEndLeavesIt) {
  std::string layout = "<Screen name=\"gui_movie_control\" pos_x=\"262\" pos_y=\"8\" width=\"500\" height=\"76\">"
                       "<Children><UIProgressBar name=\"gui_movie_control_progress\" width=\"300\" height=\"10\"/>"
                       "<UILabel name=\"gui_movie_control_time_lbl\" pos_x=\"310\" width=\"180\" height=\"20\"/>";
  float x = 0;
  for (const char* b : {"pause_resume", "single_speed", "double_speed", "triple_speed", "restart", "main_menu"}) {
    layout += std::string("<UIButton name=\"gui_movie_control_") + b + "_btn\" pos_x=\"" + std::to_string(x) +
              "\" pos_y=\"40\" width=\"60\" height=\"30\"/>";
    x += 70;
  }
  layout += "</Children></Screen>";
  folder.WriteFile("base/ui/dialogs/gui_movie_control.xml", layout);
  Start(1);
  Frames(40);
  ui.Desktop().RemoveChild(widget, 1);  // the recording ends with the game
  widget = nullptr;
  const std::string replay = folder.UserFolder() + "replay.zrv";
  fs::copy_file(CLogGameStart::DefaultMoviePath(), replay, fs::copy_options::overwrite_existing);

  for (const char* way : {"escape", "button", "end"}) {
    SCOPED_TRACE(way);
    closed = false;
    MakeWidget();
    WatchClose();
    widget->LoadMapFile(replay, SGameSetup(), 1, 0, nullptr, 0);
    Frames(10);
    ASSERT_NE(widget->GetMovieControl(), nullptr);
    ASSERT_FALSE(Showing("gui_load_screen"));
    const std::u16string time = Find("gui_movie_control_time_lbl")->GetText();
    EXPECT_EQ(time.substr(0, 11), u"00:00:00 / ");
    EXPECT_NE(time, u"00:00:00 / 00:00:00");
    const auto click = [&](const char* button) {
      ClickWidget(Find(std::string("gui_movie_control_") + button + "_btn"));
      Frame();
    };
    click("pause_resume");
    EXPECT_TRUE(widget->IsPaused());
    const uint32_t held = Step();
    Frames(6);
    EXPECT_EQ(Step(), held);
    click("pause_resume");
    EXPECT_FALSE(widget->IsPaused());
    click("triple_speed");
    EXPECT_EQ(CBaseTimer::Instance()->GetTimeScale(), 3.0f);
    click("single_speed");
    EXPECT_EQ(CBaseTimer::Instance()->GetTimeScale(), 1.0f);
    click("double_speed");
    EXPECT_EQ(CBaseTimer::Instance()->GetTimeScale(), 2.0f);
    EXPECT_FALSE(closed);
    if (std::string(way) == "escape") {
      ui.Key(SDL_SCANCODE_ESCAPE);
      Frame();
    } else if (std::string(way) == "button") {
      click("main_menu");
    } else {
      // Restart plays the replay again from its first step, with its
      // controls, after its load screen; then it ends.
      Frames(9);
      const uint32_t played = Step();
      ASSERT_GT(played, 3u);
      click("restart");
      EXPECT_LT(Step(), 3u) << "from " << played;
      ASSERT_NE(widget->GetMovieControl(), nullptr);
      EXPECT_EQ(Find("gui_movie_control_time_lbl")->GetText().substr(0, 11), u"00:00:00 / ");
      for (int i = 0; i < 60 && Showing("gui_load_screen"); ++i) Frame();
      EXPECT_FALSE(Showing("gui_load_screen"));
      EXPECT_FALSE(closed);
      for (int i = 0; i < 200 && !closed; ++i) Frame();
    }
    EXPECT_TRUE(closed);
    EXPECT_EQ(Find("gui_dialog_ingame_menu"), nullptr);
    EXPECT_EQ(Find(CGUIGameWidget::kName), nullptr);  // deleted with the game
    widget = nullptr;
    // The speed ends with the replay.
    EXPECT_EQ(CBaseTimer::Instance()->GetTimeScale(), 1.0f);
  }
}

// A replay whose records are cut short has no length: the error is logged,
// the game closes back to the menus at once, no step runs, and nothing
// throws out of the frame.
TEST_F(GUIIngameMenuTest, AReplayWithoutAReadableLengthIsLoggedAndClosesToTheMenus) {
  Start(1);
  Frames(20);
  ui.Desktop().RemoveChild(widget, 1);  // the recording ends with the game
  widget = nullptr;
  const std::string replay = folder.UserFolder() + "cut.zrv";
  fs::copy_file(CLogGameStart::DefaultMoviePath(), replay, fs::copy_options::overwrite_existing);
  fs::resize_file(replay, fs::file_size(replay) - 3);
  MakeWidget();
  WatchClose();
  CDbgLogger& log = *CDbgLogger::Instance();
  log.ClearHistory();
  widget->LoadMapFile(replay, SGameSetup(), 1, 0, nullptr, 0);
  EXPECT_EQ(widget->GetMovieControl(), nullptr);
  Frames(10);
  ASSERT_TRUE(closed);
  widget = nullptr;  // the close took it from the desktop
  // One error line, with the reader's reason after the prefix.
  const std::string prefix = "[ERROR][GUI]: The replay cannot be played: ";
  std::vector<std::string> errors;
  for (size_t i = 0; i < log.GetHistoryCount(); ++i) {
    if (log.GetHistoryLine(i).rfind(prefix, 0) == 0) errors.push_back(log.GetHistoryLine(i));
  }
  ASSERT_EQ(errors.size(), 1u) << testing::PrintToString(errors);
  EXPECT_GT(errors[0].size(), prefix.size());
}

namespace {

// A video of 2 s (50 frames) in the game folder, played through FFmpeg.
struct SVideoInGame {
  explicit SVideoInGame(const CPgTestGameFolder& folder) {
    UISetVideoDecoderMaker(&UIMakeVideoFileDecoder);
    SUiVideoClipSpec spec;
    spec.width = 32;
    spec.height = 24;
    spec.frames = frames;
    const std::vector<uint8_t> bytes = UiWriteVideoClip(spec);
    folder.Tmp().WriteFile("base/video/cutscene.bik", std::string(bytes.begin(), bytes.end()));
  }
  ~SVideoInGame() { UISetVideoDecoderMaker(nullptr); }
  static constexpr uint32_t frames = 50;
};

}  // namespace

TEST_F(GUIIngameMenuTest, AScriptVideoHoldsASinglePlayerGameTakesNoInputAndSpaceEndsIt) {
  SVideoInGame video(folder);
  Start(1);
  widget->SetDebugControls(1);
  widget->OnPlayBinkVideo("base\\video\\missing.bik");
  EXPECT_EQ(widget->GetVideoLayer(), nullptr);
  EXPECT_FALSE(widget->IsPaused());

  widget->OnPlayBinkVideo("base\\video\\cutscene.bik");
  auto* layer = dynamic_cast<CGUIBinkVideoLayer*>(widget->GetVideoLayer());
  ASSERT_NE(layer, nullptr);
  EXPECT_TRUE(layer->GetPlayer()->IsPlaying());
  EXPECT_EQ(ui.Desktop().GetInputCaptureLayers().front(), layer);
  EXPECT_TRUE(widget->IsPaused());
  widget->PlayVideo("base/video/cutscene.bik");  // a second request while one plays
  EXPECT_EQ(widget->GetVideoLayer(), layer);

  // Clicks, Escape held down, the debug pause key: nothing reaches the game.
  const uint32_t step = Step();
  ClickWidget(widget);
  ui.Input().Key(SDL_SCANCODE_LALT, true);
  ui.Key(SDL_SCANCODE_P);
  ui.Input().Key(SDL_SCANCODE_LALT, false);
  ui.Input().Key(SDL_SCANCODE_ESCAPE, true);
  Frames(5);
  EXPECT_EQ(widget->GetVideoLayer(), layer);
  EXPECT_EQ(Find("gui_dialog_ingame_menu"), nullptr);
  EXPECT_TRUE(widget->IsPaused());
  EXPECT_EQ(Step(), step);
  ui.Input().Key(SDL_SCANCODE_ESCAPE, false);  // released: the video ends
  Frame();
  EXPECT_EQ(widget->GetVideoLayer(), nullptr);
  EXPECT_EQ(Find(CGUIBinkVideoLayer::kName), nullptr);
  EXPECT_FALSE(widget->IsPaused());
  EXPECT_EQ(Find("gui_dialog_ingame_menu"), nullptr);

  // Space does the same, and the game runs on.
  widget->PlayVideo("base/video/cutscene.bik");
  ASSERT_NE(widget->GetVideoLayer(), nullptr);
  ui.Key(SDL_SCANCODE_SPACE);
  Frame();
  EXPECT_EQ(Find(CGUIBinkVideoLayer::kName), nullptr);
  EXPECT_FALSE(widget->IsPaused());
  Frames(6);
  EXPECT_GT(Step(), step);
}

// A cooperative game over the loopback hub: its trigger cannot pause, so the
// game runs on under the video, which ends by itself at its last frame.
TEST_F(GUIIngameMenuTest, ANetworkedGameRunsUnderAVideoWhichEndsByItselfAtItsLastFrame) {
  SVideoInGame video(folder);
  const std::string map = folder.Tmp() / "net.map";
  LogTestWriteNetworkMap(map, 1, 2);
  CNetTestHub hub;
  const std::vector<CNetJoinedSession*> sessions = {hub.AddPeer(), hub.AddPeer()};
  const std::vector<uint32_t> ids = {sessions[0]->GetLocalPlayerId(), sessions[1]->GetLocalPlayerId()};
  widget->LoadMapFile(map, LogTestNetworkSetup(ids, ids[0], 2), 0, 0, sessions[0], 1);
  CTestClock otherClock;
  otherClock.time = 100.0f;
  std::unique_ptr<CLogGameStart> peer = CLogGameStart::StartNetwork(map, LogTestNetworkSetup(ids, ids[1], 2),
                                                                    sessions[1], SLogSyncSettings{}, &otherClock);
  ASSERT_NE(peer, nullptr);
  auto both = [&](int frames) {
    for (int i = 0; i < frames; ++i) {
      hub.NextFrame();
      hub.Update(ids[0]);
      hub.Update(ids[1]);
      peer->GetSession().GetGdMain()->MakeCurrent();
      otherClock.time += 0.05f;
      peer->Tick();
      widget->GetLogType()->GetGdMain()->MakeCurrent();
      Frame();
    }
  };
  for (int i = 0; i < 200 && Step() < 3; ++i) both(1);
  ASSERT_GE(Step(), 3u);
  ASSERT_FALSE(widget->CanPause());

  widget->PlayVideo("base/video/cutscene.bik");
  ASSERT_NE(widget->GetVideoLayer(), nullptr);
  const uint32_t step = Step();
  both(20);
  EXPECT_GT(Step(), step) << "the game runs on under the video";
  // 2 s of video.
  for (int i = 0; i < 300 && widget->GetVideoLayer(); ++i) both(1);
  EXPECT_EQ(widget->GetVideoLayer(), nullptr);
  both(1);
  EXPECT_EQ(Find(CGUIBinkVideoLayer::kName), nullptr);
  ui.Key(SDL_SCANCODE_SPACE);  // after the end: nothing
  EXPECT_EQ(Find(CGUIBinkVideoLayer::kName), nullptr);
  ui.Desktop().RemoveChild(widget, 1);
  widget = nullptr;
}
