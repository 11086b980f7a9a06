/*
 * Drives the menus with simulated clicks and keys, one frame at a time, and checks which menu is
 * up, what its widgets show and what reached the log, the settings and the message queue. Fixture
 * tests start the shell with Boot() and then step frames, because closing a dialog or deleting an
 * old menu takes effect in a later frame. For the Internet entry a factory is installed before the
 * click, so that the shell's client talks to a scripted server whose answers the test gives. Game
 * starts are caught by a static hook, which each test that sets it clears again.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "PgTestShell.h"
#include "base/BaseMemoryStream.h"
#include "base/Config.h"
#include "base/DbgLogger.h"
#include "base/StringConversion.h"
#include "gui/GUIGameWidget.h"
#include "gui/GUILocalization.h"
#include "mtm/MtMIrcLine.h"
#include "mtm/MtMMain.h"
#include "mtm/MtMMainIrc.h"
#include "pg/PGDialogINetAccount.h"
#include "pg/PGDialogLANNickname.h"
#include "pg/PGMultiplayerTexts.h"
#include "pg/PGLayoutNames.h"
#include "pg/PGMenuBase.h"
#include "pg/PGMenuCredits.h"
#include "pg/PGMenuINetLobby.h"
#include "pg/PGMenuMain.h"
#include "pg/PGMenuSkirmishSetup.h"
#include "snd/SndMain.h"
#include "support/NetTestKit.h"
#include "support/MtMTestServer.h"
#include "support/UiFontKit.h"
#include "ui/UIButton.h"
#include "ui/UIDesktop.h"
#include "ui/UIEdit.h"
#include "ui/UIFont.h"
#include "ui/UIEvent.h"
#include "ui/UILabel.h"
#include "ui/UIMessageBoxDialog.h"

namespace {

// Joins the logger's whole history into one string, so a test can search it with a single find and
// print it when the search fails.
std::string LogText() {
  std::string log;
  for (size_t i = 0; i < CDbgLogger::Instance()->GetHistoryCount(); ++i) {
    log += CDbgLogger::Instance()->GetHistoryLine(i) + "\n";
  }
  return log;
}

// Adds to the shell fixture the scripted matchmaking servers and a few lookups. The shell owns the
// clients while the fixture owns the servers, so the two have to be taken down in a fixed order.
class PgMenuTest : public PgShellTest {
 protected:
  // The shell first: its service's clock is a scripted server's.
  ~PgMenuTest() override { Stop(); }
  // Can be called again after Stop(), which tests use to start over with other content or layouts
  // on disk.
  void Boot() {
    Start();
    Frame();  // the intro closes
  }
  // The LAN browser's connection hosts and searches on loopback only.
  static void UseLoopbackNetwork() {
    // Call this before the LAN entry is used, so that the settings are there when its connection
    // is made. The free port keeps test runs from colliding.
    CConfig::Instance()->SetString("Network", "net_bind_address", "127.0.0.1");
    CConfig::Instance()->SetUInt("Network", "net_port", NetFreePort());
  }
  // The Internet entry makes the service's client on a scripted server of
  // its own from now on; `service` is the last one made. `asked`: the
  // service the entry asked for.
  void UseScriptedService(bool needsLogin, SMtMServiceParams* asked = nullptr) {
    // The lambda keeps the bare pointer `asked`, so the variable behind it must live for as long
    // as the entry may still be clicked. It is overwritten at each click.
    shell->SetMatchmakingFactory([this, needsLogin, asked](const SMtMServiceParams& params) {
      if (asked) *asked = params;
      // Earlier lobbies stay in the vector until the fixture goes. They are held by pointer, so
      // `service` stays valid when the vector grows.
      lobbies.push_back(std::make_unique<CMtMScriptedLobby>("Ayla", needsLogin));
      service = lobbies.back().get();
      // The client changes hands here: the shell gets it as a unique_ptr, and the test reaches the
      // same object through service->Client().
      return std::unique_ptr<CMtMMain>(service->TakeClient());
    });
  }
  // The real name of the last registration the server got ("" for none).
  std::string Registered() {
    // Walks through all received lines and lets later ones overwrite earlier ones, so after a
    // retry the newest registration counts. The real name is the last parameter of a USER line.
    std::string name;
    for (const std::string& line : service->server.received) {
      SMtMIrcLine parsed;
      std::string error;
      // rfind with position 0 tests for a prefix; other commands fail there and are not parsed.
      if (line.rfind("USER ", 0) == 0 && MtMParseIrcLine(line, parsed, error)) name = parsed.Params.back();
    }
    return name;
  }
  std::vector<std::unique_ptr<CMtMScriptedLobby>> lobbies;
  CMtMScriptedLobby* service = nullptr;
  // The single step handed to RunUntil() and Welcome(), so that the shell keeps running while the
  // test waits for the server.
  std::function<void()> frame = [this] { Frame(); };
  // The texture of the normal state.
  static std::string Texture(const CUIWidget* w) {
    const SUIStateTexture* t = w ? w->GetStateTexture(0) : nullptr;
    return t ? t->imageName : std::string();
  }
};

// The message box below `root`, or null.
CUIMessageBoxDialog* PgMenuFindBox(CUIWidget* root) {
  // Depth first, starting with `root` itself, which must not be null; the first box met is
  // returned.
  if (auto* box = dynamic_cast<CUIMessageBoxDialog*>(root)) return box;
  for (CUIWidget* child : root->GetChildren()) {
    if (CUIMessageBoxDialog* box = PgMenuFindBox(child)) return box;
  }
  return nullptr;
}

}  // namespace

// All cases run in one shell, one after the other, so each has to end on the main menu again; the
// assertion at the top of the loop checks that.
TEST_F(PgMenuTest, TheInternetEntryWaitsForTheServicesWelcome) {
  Boot();
  struct Case {
    const char* what;
    std::function<void(CMtMScriptedLobby&)> answer;  // what the service does meanwhile
    bool lobby;
  };
  const Case cases[] = {
      {"welcomed", [this](CMtMScriptedLobby& m) { EXPECT_TRUE(m.Welcome(frame)); }, true},
      {"refused", [](CMtMScriptedLobby& m) { m.server.Hang(); }, false},
      {"no answer in 15 s", [this](CMtMScriptedLobby&) { input.Advance(15000); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(MenuId(), kPGMenuMain);
    // Cleared so that the check after the click proves that this click called the factory, and not
    // the one of the case before.
    service = nullptr;
    UseScriptedService(false);
    Click("pg_menu_main_internet_btn");
    ASSERT_NE(service, nullptr);
    EXPECT_EQ(shell->GetMatchmaking(), &service->Client());
    // The answer may only be given once the client has connected, since a welcome or a hang-up
    // needs a connection to act on.
    EXPECT_TRUE(service->RunUntil(frame, [&] { return service->server.Connected(); }));
    CUIMessageBoxDialog* box = PgMenuFindBox(&Desktop());
    ASSERT_NE(box, nullptr);
    // No texts are installed, so a lookup gives this fallback with the tag in it, which shows
    // exactly which text was asked for.
    EXPECT_EQ(box->GetMessage(), u"TAG NOT FOUND: MBMessageConnecting");
    EXPECT_EQ(box->GetFirstButton(), nullptr) << "a box without buttons";
    Frames(3);
    EXPECT_EQ(MenuId(), kPGMenuMain) << "still waiting";
    c.answer(*service);
    Frames(3);
    if (c.lobby) {
      EXPECT_EQ(MenuId(), kPGMenuINetLobby);
      EXPECT_EQ(PgMenuFindBox(&Desktop()), nullptr);
      // Leaves the lobby for the main menu, where the next case begins.
      Escape();
      Frame();
      continue;
    }
    EXPECT_EQ(MenuId(), kPGMenuMain);
    EXPECT_EQ(shell->GetMatchmaking(), nullptr) << "the service is given up";
    box = PgMenuFindBox(&Desktop());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetMessage(), u"TAG NOT FOUND: MBMessageConnectionFailed");
    // The failure box has to be gone before the next round, or it would still be there when that
    // round looks for its own.
    box->Close(kMessageBoxOk);
    Frame();
  }
}

// A stored online name makes the Internet entry open the login dialog; without one the account
// dialog comes up. The test then goes through three attempts on the same lobby: a refusal, a lost
// connection and a welcome.
TEST_F(PgMenuTest, TheLoginDialogAsksWhenTheServiceWantsOneAndAnswersWithTheService) {
  Boot();
  CConfig::Instance()->SetString("pregame", "mtm_online_name", "Ayla");
  UseScriptedService(true);
  Click("pg_menu_main_internet_btn");
  auto* dialog = dynamic_cast<CPGDialogINetLogin*>(Find("pg_dialog_inet_login"));
  ASSERT_NE(dialog, nullptr);
  ASSERT_NE(service, nullptr);
  EXPECT_FALSE(dialog->GetLoginButton()->IsEnabled()) << "until a password character";
  input.Tap(SDL_SCANCODE_RETURN);
  Frames(3);
  EXPECT_EQ(service->Got(""), 0u) << "Return on an empty password: no connection";

  // The edit gets a font holding the letters that are about to be typed.
  const std::string fontBytes = UiWriteDft(UiLetterFont(u"pw"));
  CBaseMemoryStreamInput fontIn(fontBytes.data(), static_cast<uint32_t>(fontBytes.size()), true);
  CUIFont font(fontIn, "edit.dft");
  dialog->GetPasswordEdit()->SetFont(&font);
  input.Text("pw");
  Frame();
  EXPECT_TRUE(dialog->GetLoginButton()->IsEnabled());
  // The dialog has already taken the name over. Emptying the setting now makes the later check
  // prove that the login wrote it back.
  CConfig::Instance()->SetString("pregame", "mtm_online_name", "");
  Click("pg_dialog_inet_login_btn");
  ASSERT_TRUE(service->RunUntil(frame, [&] { return service->Got("USER ") == 1; }));
  EXPECT_EQ(Registered(), "Ayla");
  // The server has not welcomed anybody yet at this point: the login stores the name when it
  // registers, whereas the account dialog waits for success.
  EXPECT_EQ(CConfig::Instance()->GetString("pregame", "mtm_online_name", ""), "Ayla") << "stored at once";
  ASSERT_NE(dialog->GetProgressBox(), nullptr);
  EXPECT_EQ(dialog->GetProgressBox()->GetMessage(), u"TAG NOT FOUND: MBMessageConnecting");

  // A refusal (the access key is wrong) offers Retry with the error's text and code.
  service->Say(":srv 464 * :Password incorrect\r\n");
  // Asks for the progress box again in each frame and allows for null, because the box is replaced
  // between one attempt and the next.
  const auto boxSays = [&](const std::u16string& text) {
    return service->RunUntil(frame, [&] { return dialog->GetProgressBox() && dialog->GetProgressBox()->GetMessage() == text; });
  };
  EXPECT_TRUE(boxSays(GetMatchmakingErrorText(kMtMFailed)));
  EXPECT_NE(GetMatchmakingErrorText(kMtMFailed).find(u"(Code: 1)"), std::u16string::npos);
  dialog->GetProgressBox()->Close(kMessageBoxRetry);
  Frame();
  // The count runs over the life of the lobby, so 2 means that Retry registered a second time with
  // the same service.
  ASSERT_TRUE(service->RunUntil(frame, [&] { return service->Got("USER ") == 2; }));
  // The connection ends before the welcome: the service is lost, every frame.
  service->server.Hang();
  EXPECT_TRUE(boxSays(u"Connection failed!"));
  // A few more frames show that the failure stays on screen while the service remains lost.
  Frames(3);
  ASSERT_NE(dialog->GetProgressBox(), nullptr);
  EXPECT_EQ(dialog->GetProgressBox()->GetMessage(), u"Connection failed!");
  dialog->GetProgressBox()->Close(kMessageBoxRetry);
  Frame();
  // The third attempt gets its welcome, and only this one leads on to the lobby.
  EXPECT_TRUE(service->Welcome(frame));
  Frames(2);
  EXPECT_EQ(MenuId(), kPGMenuINetLobby);
  EXPECT_EQ(shell->GetMatchmaking(), &service->Client());
}

// Goes from input checks over a failed registration to the switch between the two dialogs, then to
// a successful account and a cancelled one.
TEST_F(PgMenuTest, TheAccountDialogChecksItsInputInOrderAndHandsOverToTheLogin) {
  Boot();
  CConfig::Instance()->SetString("pregame", "mtm_online_name", "");
  UseScriptedService(true);
  Click("pg_menu_main_internet_btn");
  auto* dialog = dynamic_cast<CPGDialogINetCreateAccount*>(Find("pg_dialog_inet_create_account"));
  ASSERT_NE(dialog, nullptr) << "no stored name: a new account";
  struct Case {
    const char16_t *name, *password, *repeat, *email;
    const char* tag;  // the first failure's; null: all pass
  };
  // The rows fix the order of the checks: name, password, repeat, equality, e-mail. The second row
  // has an empty password and the repeat "x", which would not match either, yet the empty password
  // is what gets reported.
  const Case cases[] = {
      {u"", u"", u"", u"", "MBMessageInvalidNickname"},
      {u"Ayla", u"", u"x", u"a@b", "MBMessageFirstPWError"},
      {u"Ayla", u"pw", u"", u"", "MBMessageSecondPWError"},
      {u"Ayla", u"pw", u"PW", u"", "MBMessagePasswordsMismatch"},  // letter case counts
      {u"Ayla", u"pw", u"pw", u"", "MBMessageEmailError"},
      {u"Ayla", u"pw", u"pw", u"a@b", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag ? c.tag : "valid");
    // All four fields are set each time, so nothing typed for an earlier row can influence the
    // result.
    dialog->GetNameEdit()->SetText(c.name);
    dialog->GetPasswordEdit()->SetText(c.password);
    dialog->GetRepeatEdit()->SetText(c.repeat);
    dialog->GetEmailEdit()->SetText(c.email);
    std::u16string error;
    EXPECT_EQ(dialog->Validate(error), c.tag == nullptr);
    if (c.tag) {
      EXPECT_EQ(error, GetLocalizedText(c.tag));
    }
  }
  // The last row was valid and its values are still in the fields, so this click can register with
  // them.
  Click("pg_dialog_inet_create_account_btn");
  ASSERT_TRUE(service->RunUntil(frame, [&] { return service->Got("USER ") == 1; }));
  EXPECT_EQ(Registered(), "Ayla");
  ASSERT_NE(dialog->GetProgressBox(), nullptr);
  // The connection ends before the welcome.
  service->server.Hang();
  EXPECT_TRUE(service->RunUntil(frame, [&] {
    return dialog->GetProgressBox() &&
           dialog->GetProgressBox()->GetMessage() == GetMatchmakingErrorText(kMtMConnectionFailed);
  }));
  EXPECT_EQ(CConfig::Instance()->GetString("pregame", "mtm_online_name", ""), "") << "stored only on success";
  // Cancel closes only the box; the dialog below stays open and its login button can be used next.
  dialog->GetProgressBox()->Close(kMessageBoxCancel);
  Frame();

  // The login instead, and back: one dialog at a time, the service kept.
  Click("pg_dialog_inet_create_account_login_btn");
  Frame();
  EXPECT_EQ(Find("pg_dialog_inet_create_account"), nullptr);
  ASSERT_NE(dynamic_cast<CPGDialogINetLogin*>(Find("pg_dialog_inet_login")), nullptr);
  Click("pg_dialog_inet_login_create_account_btn");
  Frame();
  // Looked up afresh, because the earlier pointer belongs to a dialog that has been closed.
  dialog = dynamic_cast<CPGDialogINetCreateAccount*>(Find("pg_dialog_inet_create_account"));
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(Find("pg_dialog_inet_login"), nullptr);
  // Another name than in the first attempt, so the registered and stored names can be told apart
  // from the old ones.
  dialog->GetNameEdit()->SetText(u"Bo");
  dialog->GetPasswordEdit()->SetText(u"pw");
  dialog->GetRepeatEdit()->SetText(u"pw");
  dialog->GetEmailEdit()->SetText(u"b@c");
  dialog->CreateAccount();
  EXPECT_TRUE(service->Welcome(frame));
  Frames(2);
  EXPECT_EQ(Registered(), "Bo");
  EXPECT_EQ(CConfig::Instance()->GetString("pregame", "mtm_online_name", ""), "Bo");
  EXPECT_EQ(MenuId(), kPGMenuINetLobby);
  Escape();
  Frame();
  // Cancel gives the service up.
  CConfig::Instance()->SetString("pregame", "mtm_online_name", "");
  // The setting was emptied first, since with "Bo" stored this click would open the login dialog
  // instead.
  Click("pg_menu_main_internet_btn");
  Click("pg_dialog_inet_create_account_cancel_btn");
  Frame();
  EXPECT_EQ(shell->GetMatchmaking(), nullptr);
  EXPECT_EQ(Find("pg_dialog_inet_create_account"), nullptr);
}

// A switch is usually started by a handler of the menu being left. Deleting that menu at once
// would destroy the object whose method is still running, so it is only hidden and goes away in
// the next frame.
TEST_F(PgMenuTest, SwitchingShowsTheNewMenuAtOnceAndDeletesTheOldOneAfterTheNextEventPass) {
  Boot();
  CPGMenuBase* main = Menu();
  ASSERT_EQ(MenuId(), kPGMenuMain);
  Escape();  // the main menu has no menu before it
  EXPECT_EQ(Menu(), main);

  // The handler of the single-player button, outside an event pass.
  static_cast<CPGMenuMain*>(main)->OnSingleplayerClicked(nullptr, nullptr);
  EXPECT_EQ(MenuId(), kPGMenuSingleplayer);
  EXPECT_EQ(Menu()->GetPreviousMenuId(), kPGMenuMain);
  ASSERT_NE(Desktop().IndexOfChild(main), -1);  // hidden, still there
  EXPECT_FALSE(main->IsVisible());
  Frame();
  // From here on `main` may only be compared, not used: the object is gone.
  EXPECT_EQ(Desktop().IndexOfChild(main), -1);
  Escape();
  ASSERT_EQ(MenuId(), kPGMenuMain);
  Frame();
  Click("pg_menu_main_singleplayer_btn");  // and through the input devices
  EXPECT_EQ(MenuId(), kPGMenuSingleplayer);
  // One child means that the click's own frames have already removed the old menu.
  EXPECT_EQ(Desktop().GetChildren().size(), 1u);

  Escape();
  EXPECT_EQ(MenuId(), kPGMenuMain);
  // The previous menu is the one just left, not an entry of a growing history: having gone from
  // main to single player and back, main now names the single-player menu.
  EXPECT_EQ(Menu()->GetPreviousMenuId(), kPGMenuSingleplayer);
  Frame();
  Click("pg_menu_main_quit_btn");
  Frame();
  // Other messages may have been posted too, so the quit message is searched for and not expected
  // at a fixed place.
  const auto quit = std::find_if(messages.begin(), messages.end(),
                                 [](const plat::SMessage& m) { return m.message == plat::WM_QUIT; });
  ASSERT_NE(quit, messages.end());
  // For WM_QUIT this parameter is the exit code; 0 stands for a normal end.
  EXPECT_EQ(quit->wParam, 0u);
}

// Each case restarts the shell with other content installed. With several pieces the last one
// decides: addon2 and mod together show the logo of mod. The title in the version line changes for
// mod, but not for addon1.
TEST_F(PgMenuTest, TheMainMenuShowsTheNewestContentsLogoAndTheVersion) {
  struct SCase {
    std::vector<std::string> installed;
    std::string logo;
    std::u16string version;
  };
  const SCase cases[] = {
      {{}, "", u"Mythbinder2 2.02 Build #85918"},
      {{"addon1"}, "./addon1/gfx/ui/main_menu/mythbinder2_logo_addon1.tga", u"Mythbinder2 2.02 Build #85918"},
      {{"addon2", "mod"},
       "./mod/gfx/ui/main_menu/mythbinder2_logo_mod.tga",
       u"Mythbinder2 - Mod installed 2.02 Build #85918"},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.logo);
    // Takes away what earlier cases installed, for instance addon1 before the third case. For a
    // file that does not exist remove just fails, which is fine in the first round.
    for (const char* root : {"addon1", "addon2", "mod"})
      std::remove((game.Tmp() / root + "/data/" + root + ".xml").c_str());
    for (const std::string& root : c.installed) game.Install(root);
    Boot();
    EXPECT_EQ(Texture(Find("pg_menu_main_mb2_logo_lbl")), c.logo);
    EXPECT_EQ(Find("pg_menu_main_version_lbl")->GetText(), c.version);
    EXPECT_FALSE(Find("pg_menu_base_back_btn")->IsVisible());
    EXPECT_FALSE(Find("pg_menu_base_options_btn")->IsVisible());
    EXPECT_FALSE(Find("pg_menu_main_campaign_resume_btn")->IsVisible());  // no campaign savegame
    // The next case changes the installed content, which has to happen while no shell is running.
    Stop();
  }
}

TEST_F(PgMenuTest, ResumeStartsTheNewestCampaignSavegameAndShowsTheMenuAgainWhenTheGameCloses) {
  // The number acts as an age: 10 is newer than 100, so Hero~2 must win although it is written
  // first.
  game.WriteSave("campaign/Hero~2.sav", 10);
  game.WriteSave("campaign/Hero~1.sav", 100);
  std::vector<SGUIGameStart> starts;
  // The hook takes the place of a real game start and records what would have been started.
  CGUIGameWidget::SetStartHook([&](CGUIGameWidget&, const SGUIGameStart& s) { starts.push_back(s); });
  Boot();
  CPGMenuBase* main = Menu();
  // Reset first, so that finding 1 after the click shows that the resume set it.
  SetLoadScreenSavegameFlag(0);
  Click("pg_menu_main_campaign_resume_btn");
  // The hook is static and its lambda refers to the local `starts`, so it is cleared as soon as
  // the click is done.
  CGUIGameWidget::SetStartHook(nullptr);
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0].kind, SGUIGameStart::EKind::Savegame);
  EXPECT_EQ(starts[0].path, "campaign\\Hero~2.sav");  // relative to the save folder
  EXPECT_EQ(GetLoadScreenSavegameFlag(), 1u);
  EXPECT_FALSE(main->IsVisible());
  CUIWidget* gameWidget = Find(CGUIGameWidget::kName);
  ASSERT_NE(gameWidget, nullptr);
  EXPECT_EQ(gameWidget->GetAbsoluteRect(), (SUIRect{0, 0, 1024, 768}));
  // Posting only queues the event; the game widget is closed during the frame that follows.
  Desktop().PostEvent(new CUICloseEvent(gameWidget));
  Frame();
  EXPECT_EQ(Find(CGUIGameWidget::kName), nullptr);
  // The same object as before, so the menu was hidden and shown again, not rebuilt.
  EXPECT_EQ(Menu(), main);
  EXPECT_TRUE(main->IsVisible());

  // A continued campaign that reaches its end leads to the credits, once.
  CGUIGameWidget::SetStartHook([](CGUIGameWidget&, const SGUIGameStart&) {});
  Click("pg_menu_main_campaign_resume_btn");
  CGUIGameWidget::SetStartHook(nullptr);
  gameWidget = Find(CGUIGameWidget::kName);
  ASSERT_NE(gameWidget, nullptr);
  // Set by hand in place of a campaign's end, and before the frame that handles the close event,
  // since that is when it is looked at.
  Desktop().m_creditsPending = 1;
  Desktop().PostEvent(new CUICloseEvent(gameWidget));
  Frame();
  EXPECT_EQ(MenuId(), kPGMenuCredits);
  // The mark is used up, so closing a later game will not lead to the credits again.
  EXPECT_EQ(Desktop().m_creditsPending, 0);
}

// The hook throws in the middle of the start. The exception must not get out of the click, and the
// half-made game widget and the savegame flag have to be undone.
TEST_F(PgMenuTest, AResumeThatFailsInAnyWayIsLoggedAndLeavesTheMenuAsItWas) {
  game.WriteSave("campaign/Hero~1.sav", 10);
  CGUIGameWidget::SetStartHook([](CGUIGameWidget&, const SGUIGameStart&) { throw std::logic_error("corrupt chunk"); });
  Boot();
  SetLoadScreenSavegameFlag(0);
  Click("pg_menu_main_campaign_resume_btn");
  CGUIGameWidget::SetStartHook(nullptr);
  EXPECT_EQ(Find(CGUIGameWidget::kName), nullptr);
  EXPECT_EQ(MenuId(), kPGMenuMain);
  EXPECT_EQ(GetLoadScreenSavegameFlag(), 0u);
  EXPECT_NE(LogText().find("[WARN][PREGAME]: Exception caught during resume savegame. Message: corrupt chunk"),
            std::string::npos)
      << LogText();
}

// The first half runs without the add-on and the second with it, each in a shell of its own.
TEST_F(PgMenuTest, TheSingleplayerMenuOffersTheAddonEntriesOnlyWithTheAddon) {
  Boot();
  Click("pg_menu_main_singleplayer_btn");
  Frame();
  EXPECT_FALSE(Find("pg_menu_singleplayer_campaign_addon2_btn")->IsVisible());
  EXPECT_FALSE(Find("pg_menu_singleplayer_skirmish_btn")->IsVisible());
  EXPECT_FALSE(Find("pg_menu_base_back_btn")->IsVisible());
  EXPECT_EQ(Menu()->GetTitleLabel()->GetText(), u"TAG NOT FOUND: PGSingleplayerTitle");

  Click("pg_menu_singleplayer_domination_btn");
  ASSERT_EQ(MenuId(), kPGMenuSkirmishSetup);
  // Domination and skirmish share one menu id, so only this flag tells them apart; it is 0 at the
  // end of the test. The cast relies on the id having been asserted just before.
  EXPECT_EQ(static_cast<CPGMenuSkirmishSetup*>(Menu())->IsDomination(), 1u);
  Frame();
  Click("pg_menu_base_back_btn");
  ASSERT_EQ(MenuId(), kPGMenuSingleplayer);
  Frame();

  Click("pg_menu_singleplayer_option_btn");
  CUIWidget* options = Find("pg_dialog_options");
  ASSERT_NE(options, nullptr);
  // Being the front modal layer is what keeps the click that follows from reaching the menu below.
  EXPECT_EQ(Desktop().GetModalLayers().front(), options);
  Click("pg_menu_singleplayer_back_btn");  // the modal dialog holds the input
  EXPECT_EQ(MenuId(), kPGMenuSingleplayer);
  Click("gui_dialog_options_cancel_button");
  Frame();
  EXPECT_EQ(Find("pg_dialog_options"), nullptr);

  Click("pg_menu_singleplayer_back_btn");
  EXPECT_EQ(MenuId(), kPGMenuMain);
  // The add-on is installed between two shells, so that the second one finds it when it starts.
  Stop();

  game.Install("addon2");
  Boot();
  Click("pg_menu_main_singleplayer_btn");
  Frame();
  Click("pg_menu_singleplayer_campaign_addon2_btn");
  EXPECT_EQ(MenuId(), kPGMenuCampaignAddon2);
  EXPECT_EQ(Menu()->GetTitleLabel()->GetText(), u"TAG NOT FOUND: PGSpCampaignAddon2Title");
  Frame();
  Click("pg_menu_base_back_btn");
  EXPECT_EQ(MenuId(), kPGMenuSingleplayer);
  Frame();
  Click("pg_menu_singleplayer_skirmish_btn");
  ASSERT_EQ(MenuId(), kPGMenuSkirmishSetup);
  EXPECT_EQ(static_cast<CPGMenuSkirmishSetup*>(Menu())->IsDomination(), 0u);
}

// Visits the LAN, Internet and replay entries in turn and comes back to the main menu after each,
// so every part starts from the same state.
TEST_F(PgMenuTest, TheMultiplayerStandInsLeadBackAndTheInternetEntryReadsItsServiceFromSettings) {
  Boot();
  UseLoopbackNetwork();
  Click("pg_menu_main_lan_btn");
  EXPECT_EQ(MenuId(), kPGMenuMain);  // the name first
  Frame();
  // The dialog already holds a default name, so OK can be clicked without typing.
  Click("pg_dialog_lan_nickname_ok_btn");
  EXPECT_EQ(MenuId(), kPGMenuLANPvP);
  EXPECT_EQ(Menu()->GetTitleLabel()->GetText(), u"TAG NOT FOUND: PGLANPvPTitle");
  Frame();
  // The shared elements: the options button's quick info, none for the back button.
  Click("pg_menu_base_options_btn");
  EXPECT_EQ(Menu()->GetQuickInfoText()->GetText(), u"TAG NOT FOUND: PGBtnOptionsQI");
  ASSERT_NE(Find("pg_dialog_options"), nullptr);
  Escape();  // a dialog answers Escape with Cancel
  Frame();
  EXPECT_EQ(Find("pg_dialog_options"), nullptr);
  // Moves the pointer off the button, as the quick info is shown only while the pointer is over
  // its widget.
  input.MoveTo(100, 700);
  Frame();
  EXPECT_EQ(Menu()->GetQuickInfoText()->GetText(), u"");
  Click("pg_menu_base_back_btn");
  EXPECT_EQ(MenuId(), kPGMenuMain);
  Frame();

  CConfig::Instance()->SetString("pregame", "mtm_host", "lobby.example");
  // The service asked for is the settings'; the one made talks to a
  // scripted server on loopback (no test reaches out to the network).
  SMtMServiceParams asked;
  // `asked` is filled by the factory at the click, so it shows what the entry read from the
  // settings at that time.
  UseScriptedService(false, &asked);
  Click("pg_menu_main_internet_btn");
  ASSERT_TRUE(service->Welcome(frame));
  Frames(2);
  ASSERT_EQ(MenuId(), kPGMenuINetLobby);
  EXPECT_EQ(asked.host, "lobby.example");
  // Only the host was set by the test; TLS, port and access key come from the defaults.
  EXPECT_TRUE(asked.tls);
  EXPECT_EQ(Menu()->GetTitleLabel()->GetText(), u"TAG NOT FOUND: PGInetLobbyTitle");
  ASSERT_NE(shell->GetMatchmaking(), nullptr);
  EXPECT_EQ(asked.port, 30140);
  EXPECT_EQ(asked.accessKey, "kq4tz");
  // The "-" would come back if the setting were missing, so this shows that the default was really
  // written to the settings.
  EXPECT_EQ(CConfig::Instance()->GetString("pregame", "mtm_access_key", "-"), "kq4tz");  // a setting now
  // Without an online name the service and the lobby know the player by the
  // default name and four digits (never an empty name), and no name is stored.
  EXPECT_TRUE(std::regex_match(asked.onlineName, std::regex("TAG NOT FOUND: PGDefaultPlayerName [1-9][0-9]{3}")))
      << asked.onlineName;
  ASSERT_NE(dynamic_cast<CPGMenuINetLobby*>(Menu()), nullptr);
  // Compared with what the service was given, because the four digits differ from run to run; both
  // sides must have got the same ones.
  EXPECT_EQ(static_cast<CPGMenuINetLobby*>(Menu())->GetPlayerName(), Utf8ToWide(asked.onlineName));
  EXPECT_EQ(CConfig::Instance()->GetString("pregame", "mtm_online_name", ""), "");
  Frame();
  Escape();
  EXPECT_EQ(MenuId(), kPGMenuMain);
  Frame();
  // A stored name is the one registered.
  CConfig::Instance()->SetString("pregame", "mtm_online_name", "Bo");
  // The factory is still installed, so this click makes a new lobby and overwrites `asked`.
  Click("pg_menu_main_internet_btn");
  ASSERT_TRUE(service->Welcome(frame));
  Frames(2);
  ASSERT_EQ(MenuId(), kPGMenuINetLobby);
  EXPECT_EQ(asked.onlineName, "Bo");
  EXPECT_EQ(static_cast<CPGMenuINetLobby*>(Menu())->GetPlayerName(), u"Bo");
  Escape();
  EXPECT_EQ(MenuId(), kPGMenuMain);
  Frame();

  Click("pg_menu_main_replays_btn");
  ASSERT_NE(Find("pg_dialog_replays"), nullptr);
  Click("pg_dialog_replays_close_btn");
  Frame();
  EXPECT_EQ(Find("pg_dialog_replays"), nullptr);
  EXPECT_EQ(MenuId(), kPGMenuMain);
}

TEST_F(PgMenuTest, CreditsCycleTheirBackgroundsEveryTenSecondsAndEscapeRestoresTheMenu) {
  // Written out of order and with a text file among them: the list must come out sorted and hold
  // only the .jpg files.
  for (const char* name : {"c.jpg", "a.jpg", "b.jpg", "notes.txt"})
    game.WriteFile(std::string("base/gfx/ui/credits/") + name, "jpg");
  // Writing a file below it makes folder.jpg a directory, which must not be taken for an image in
  // spite of its name.
  game.WriteFile("base/gfx/ui/credits/folder.jpg/x", "");
  game.Install("addon2");
  Boot();
  Click("pg_menu_main_credits_btn");
  ASSERT_EQ(MenuId(), kPGMenuCredits);
  auto* credits = static_cast<CPGMenuCredits*>(Menu());
  EXPECT_EQ(credits->GetBackgrounds(),
            (std::vector<std::string>{"base/gfx/ui/credits/a.jpg", "base/gfx/ui/credits/b.jpg",
                                      "base/gfx/ui/credits/c.jpg"}));
  EXPECT_EQ(MenuMusic(), "./base/sound/00_music/mb2_credits.mp3");
  // The division rounds down to whole frames, so the loop below steps ten seconds or slightly less
  // per picture.
  const int framesPer10s = static_cast<int>(10000 / CUiTestInput::kFrameMs);
  // The second "a" shows that the list starts over after its last picture.
  for (const char* expected : {"a", "b", "c", "a"}) {
    SCOPED_TRACE(expected);
    // Checked before the time moves on, so the first round sees the picture that is up right after
    // opening.
    EXPECT_EQ(Texture(credits), std::string("base/gfx/ui/credits/") + expected + ".jpg");
    Frames(framesPer10s);
  }
  Escape();
  EXPECT_EQ(MenuId(), kPGMenuMain);
  Frame();
  // Leaving the credits also brings the menu music back, here the theme of the installed addon2.
  EXPECT_EQ(MenuMusic(), "./addon2/sound/00_music/ze2_theme.mp3");
}

// The layout has the back button but not the options button. Building the menu fails at that
// lookup, and the log has to name both the layout file and the widget.
TEST_F(PgMenuTest, AMenuWhoseLayoutLacksAWidgetIsNamedInTheLogAndTheOldMenuStays) {
  game.WriteFile(
      "base/ui/dialogs/pg_menu_singleplayer.xml",
      "<UIScreenLayer name=\"broken\"><Children><UIButton name=\"pg_menu_singleplayer_back_btn\"/></Children>"
      "</UIScreenLayer>");
  Boot();
  Click("pg_menu_main_singleplayer_btn");
  Frame();
  EXPECT_EQ(MenuId(), kPGMenuMain);
  EXPECT_NE(
      LogText().find("[ERROR][PREGAME]: The next menu cannot be shown: base\\ui\\dialogs\\pg_menu_singleplayer.xml: "
                     "no widget \"pg_menu_singleplayer_option_btn\""),
      std::string::npos)
      << LogText();
}

// A screen that cannot be built (its layout, or a layout a widget of it reads,
// lacks a widget) frees what it built, and the player stays on the menu before
// it, with the log's reason in the toolkit's message box; OK closes the box
// and the menu answers again.
TEST_F(PgMenuTest, AScreenThatCannotBeBuiltLeavesTheMenuBeforeItAndShowsWhy) {
  // One broken layout per case: the widget taken out, the clicks that lead to the screen, and the
  // menu that must still be up afterwards.
  struct SCase {
    const char* layout;
    const char* missing;
    std::vector<std::string> clicks;
    int32_t stays;
  };
  // In the first case the menu's own layout is broken. In the second it is the avatar panel used
  // inside the skirmish setup, so two clicks are needed and the player stays one menu further in.
  const SCase cases[] = {
      {pglayout::kSingleplayerMenu, "pg_menu_singleplayer_option_btn", {"pg_menu_main_singleplayer_btn"}, kPGMenuMain},
      {pglayout::kAvatarPanel,
       "dlg_create_load_avatar_name_edit",
       {"pg_menu_main_singleplayer_btn", "pg_menu_singleplayer_domination_btn"},
       kPGMenuSingleplayer},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.missing);
    // Writes all layouts anew before one is broken, so the file damaged by the case before is
    // whole again.
    PgWriteLayouts(game);
    PgWriteLayoutWithout(game, c.layout, c.missing);
    Boot();
    for (const std::string& name : c.clicks) {
      Click(name);
      Frame();
    }
    EXPECT_EQ(MenuId(), c.stays);
    auto* box = dynamic_cast<CUIMessageBoxDialog*>(Find("UIMessageBoxDialog"));
    ASSERT_NE(box, nullptr);
    // Converted to UTF-8 so that it can be searched with narrow strings and printed when a check
    // fails.
    const std::string message = WideToUtf8(box->GetMessage());
    EXPECT_NE(message.find("The next menu cannot be shown: "), std::string::npos) << message;
    EXPECT_NE(message.find(std::string("no widget \"") + c.missing + "\""), std::string::npos) << message;
    Click("CUIMessageBoxDialog::m_pBtnOK");
    Frame();
    EXPECT_EQ(Find("UIMessageBoxDialog"), nullptr);
    Escape();  // the menu answers: back to (or still at) the main menu
    EXPECT_EQ(MenuId(), kPGMenuMain);
    Stop();
  }
}

// Without a main menu there is nothing to go back to: the message box is the
// screen, and its OK ends the game.
TEST_F(PgMenuTest, AMainMenuThatCannotBeBuiltShowsWhyAndOkEndsTheGame) {
  // Has to happen before Boot(), because the main menu is built while the shell starts.
  PgWriteLayoutWithout(game, pglayout::kMainMenu, "pg_menu_main_replays_btn");
  Boot();
  // -1 is what the fixture reports when no menu exists.
  EXPECT_EQ(MenuId(), -1);
  auto* box = dynamic_cast<CUIMessageBoxDialog*>(Find("UIMessageBoxDialog"));
  ASSERT_NE(box, nullptr);
  EXPECT_NE(WideToUtf8(box->GetMessage()).find("The main menu cannot be shown: "), std::string::npos);
  Click("CUIMessageBoxDialog::m_pBtnOK");
  Frame();
  EXPECT_NE(std::find_if(messages.begin(), messages.end(),
                         [](const plat::SMessage& m) { return m.message == plat::WM_QUIT; }),
            messages.end());
}

TEST_F(PgMenuTest, TitlesAreCutAt511CharactersAndTheTemplateListsFollowTheContent) {
  Boot();
  // 600 characters go in and the first 511 remain, without dots at the end.
  Menu()->SetTitle(std::u16string(600, u'x'));
  EXPECT_EQ(Menu()->GetTitleLabel()->GetText(), std::u16string(511, u'x'));
  // Filled beforehand to show that the functions replace the list: neither 1 nor 2 is left in the
  // first result.
  std::vector<uint32_t> ids{1, 2};
  CPGMenuBase::GetPlayerTemplatesAddon2(ids);
  EXPECT_EQ(ids, (std::vector<uint32_t>{97, 98, 99, 100, 101, 102, 103, 104, 109, 110, 111}));
  CPGMenuBase::GetPlayerTemplatesBase(ids);
  // Twelve entries and not 23, so the eleven from the call before were dropped as well.
  EXPECT_EQ(ids.back(), 105u);
  EXPECT_EQ(ids.size(), 12u);
}

// The delegate is a temporary that is gone after the statement, so the binding must work without
// it. It keeps the address of the spy, which therefore has to outlive the binding.
TEST(PgMenuBase, CopyDelegateBindingPassesABoundHandlerOnAsPlainData) {
  struct SSpy {
    void Take(CUIDialog*, EMessageBoxResult result) { results.push_back(result); }
    std::vector<EMessageBoxResult> results;
  } spy;
  const SBaseDelegateBinding binding =
      CopyDelegateBinding(CBaseDelegateImpl2<SSpy, CUIDialog*, EMessageBoxResult>(&spy, &SSpy::Take));
  EXPECT_EQ(binding.object, &spy);
  // A null dialog will do, as the spy looks at the result only.
  InvokeBinding<CUIDialog*, EMessageBoxResult>(binding, nullptr, kMessageBoxNo);
  EXPECT_EQ(spy.results, std::vector<EMessageBoxResult>{kMessageBoxNo});
}

// The menu is hidden while the replay's game runs and must be the same object again afterwards.
TEST_F(PgMenuTest, AReplayHidesTheMainMenuUntilItsGameCloses) {
  std::vector<SGUIGameStart> starts;
  CGUIGameWidget::SetStartHook([&](CGUIGameWidget&, const SGUIGameStart& s) { starts.push_back(s); });
  Boot();
  auto* main = static_cast<CPGMenuMain*>(Menu());
  main->StartReplay("replays/last.rpl");
  CGUIGameWidget::SetStartHook(nullptr);
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0].kind, SGUIGameStart::EKind::Replay);
  EXPECT_EQ(starts[0].path, "replays/last.rpl");
  // A hidden menu does not count as the current one, so the pointer taken before the start is
  // needed for the later comparison.
  EXPECT_EQ(Menu(), nullptr);
  Desktop().PostEvent(new CUICloseEvent(Find(CGUIGameWidget::kName)));
  Frame();
  EXPECT_EQ(Menu(), main);

  main->StartReplay("replays/last.rpl");  // no game can start without a hook: logged, the menu stays
  EXPECT_EQ(Find(CGUIGameWidget::kName), nullptr);
  EXPECT_EQ(Menu(), main);
}

// Follows the name dialog from its default over an empty and an overlong input to Cancel, and then
// into the browser.
TEST_F(PgMenuTest, TheLanNameIsAskedFirst) {
  Boot();
  UseLoopbackNetwork();
  Click("pg_menu_main_lan_btn");
  auto* dialog = dynamic_cast<CPGDialogLANNickname*>(Find("pg_dialog_lan_nickname"));
  ASSERT_NE(dialog, nullptr);
  CUIEdit* edit = dialog->GetNameEdit();
  // No stored online name: the default name (20 characters of it), OK enabled.
  EXPECT_EQ(edit->GetText(), GetLocalizedText("PGDefaultPlayerName").substr(0, 20));
  // The texts are missing here, so the default is the start of the fallback, "TAG NOT FOUND:
  // PGDef", which is 20 characters long and not empty.
  EXPECT_EQ(dialog->GetOkButton()->IsEnabled(), 1);

  // Emptied, neither OK nor Return leaves.
  for (size_t i = edit->GetText().size(); i > 0; --i) {
    // One key per frame, so that each deletion is handled before the next one comes.
    input.Tap(SDL_SCANCODE_BACKSPACE);
    Frame();
  }
  EXPECT_EQ(edit->GetText(), u"");
  EXPECT_EQ(dialog->GetOkButton()->IsEnabled(), 0);
  // Return has to obey the same rule as the disabled button, or an empty name could reach the
  // browser.
  input.Tap(SDL_SCANCODE_RETURN);
  Frame();
  EXPECT_EQ(MenuId(), kPGMenuMain);

  // 20 characters at most, none of "&<>€", though the font has them.
  const std::string fontBytes = UiWriteDft(UiLetterFont(u"&<>Abcdx\u20AC"));
  CBaseMemoryStreamInput fontIn(fontBytes.data(), static_cast<uint32_t>(fontBytes.size()), true);
  CUIFont font(fontIn, "edit.dft");
  edit->SetFont(&font);
  // Without the four refused characters "Abcd" is left, and of the 30 x only 16 still fit: 4 + 16
  // = 20.
  input.Text("A&b<c>d\u20AC" + std::string(30, 'x'));
  Frame();
  EXPECT_EQ(edit->GetText(), u"Abcd" + std::u16string(16, u'x'));
  EXPECT_EQ(dialog->GetOkButton()->IsEnabled(), 1);
  // The font is a local object of this test, so the edit has to let go of it before it is
  // destroyed.
  edit->SetFont(nullptr);

  // Cancel closes the dialog over the menu; Return takes the name to the browser.
  Click("pg_dialog_lan_nickname_cancel_btn");
  Frame();
  EXPECT_EQ(Find("pg_dialog_lan_nickname"), nullptr);
  // Stored as UTF-8: the last two bytes are one letter, which must show up as a single character
  // in the edit. The setting is changed before the click because the dialog takes the name when it
  // opens.
  CConfig::Instance()->SetString("pregame", "mtm_online_name", "Ayla\xC3\xA9");
  Click("pg_menu_main_lan_btn");
  dialog = dynamic_cast<CPGDialogLANNickname*>(Find("pg_dialog_lan_nickname"));
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->GetNameEdit()->GetText(), u"Ayla\u00e9");
  input.Tap(SDL_SCANCODE_RETURN);
  Frame();
  EXPECT_EQ(MenuId(), kPGMenuLANPvP);
}
