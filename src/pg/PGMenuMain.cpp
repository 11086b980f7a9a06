/*
 * Runs the main menu: it binds the buttons and opens the other menus, the dialogs, a replay or the
 * newest savegame. Menus that replace this one go through SwitchToNew, while a running game only
 * hides it until OnGameClosed. Internet entry takes several steps: OnInternetClicked creates the
 * matchmaking, then asks for a login, enters the lobby at once or starts a wait. Update polls that
 * wait, and it ends with a login, a lost connection, a time limit or the player closing the box.
 * m_internetWaiting tells whether this menu is registered as a matchmaking listener, so both must
 * change together.
 */
#include "pg/PGMenuMain.h"

#include <exception>
#include <random>

#include "base/BaseFormat.h"
#include "ui/UIMessageBoxDialog.h"
#include "pg/PGMenuINetLobby.h"
#include "pg/PGMain.h"
#include "mtm/MtMMain.h"
#include "base/StringConversion.h"
#include "base/Config.h"
#include "base/BaseTimer.h"
#include "base/DbgLogger.h"
#include "base/FsFileSystem.h"
#include "gui/GUIGameWidget.h"
#include "gui/GUIHelpers.h"
#include "gui/GUILocalization.h"
#include "log/LogGameSetup.h"
#include "log/LogSaveGame.h"
#include "pg/PGDialogReplays.h"
#include "pg/PGGameVisualWorld.h"
#include "pg/PGLayoutFile.h"
#include "pg/PGDialogINetAccount.h"
#include "pg/PGDialogLANNickname.h"
#include "pg/PGLayoutNames.h"
#include "pg/PGMenuCredits.h"
#include "pg/PGMenuLANPvP.h"
#include "pg/PGMenuSingleplayer.h"
#include "platform/window/Window.h"
#include "ui/UIDesktop.h"
#include "ui/UIEvent.h"
#include "ui/UIScreenLayout.h"

namespace {

// The build the version label names.
constexpr uint32_t kBuildNumber = 85918;

}  // namespace

CPGMenuMain::CPGMenuMain(CUIWidget* desktop, CPGMain* main, int32_t previousMenuId)
    : CPGMenuMain(desktop, main, previousMenuId, false) {}

// The EPGWideLayout parameter only selects this overload; its value is not used.
CPGMenuMain::CPGMenuMain(CUIWidget* desktop, CPGMain* main, int32_t previousMenuId, EPGWideLayout)
    : CPGMenuMain(desktop, main, previousMenuId, true) {}

// Both public constructors end here, and `wide` picks the variant of the layout file. The widgets
// can be bound in the body because the base class has been constructed from that layout by then.
CPGMenuMain::CPGMenuMain(CUIWidget* desktop, CPGMain* main, int32_t previousMenuId, bool wide)
    : CPGMenuBase(desktop, CPGLayoutFile(pglayout::kMainMenu, wide), main, previousMenuId) {
  BindWidgets();
}

CPGMenuMain* CPGMenuMain::Create(CUIWidget* desktop, CPGMain* main, int32_t previousMenuId) {
  return PGCreateForScreen<CPGMenuMain>(desktop, main, previousMenuId);
}

// If the menu goes during the wait, main would keep a listener pointer to a destroyed object.
// After the wait there is nothing to remove, since both ways of ending it unregister the menu and
// clear the flag.
CPGMenuMain::~CPGMenuMain() {
  if (m_internetWaiting && GetMain()) GetMain()->RemoveMtMListener(this);
}

// Looks up the widgets the menu depends on, connects the clicks and sets the state that stays
// fixed while the menu lives: logo, resume button and version text.
void CPGMenuMain::BindWidgets() {
  SetTitle(GetLocalizedText("PgMnuMainTitle"));

  CUIWidget& logo = Require("pg_menu_main_mb2_logo_lbl");
  // The three tests are not exclusive, and a later one overrides an earlier one. With both add-ons
  // installed the second add-on's logo shows, and an installed mod replaces either.
  if (IsAddon1Installed()) logo.SetTexture("./addon1/gfx/ui/main_menu/mythbinder2_logo_addon1.tga", 0);
  if (IsAddon2Installed()) logo.SetTexture("./addon2/gfx/ui/main_menu/mythbinder2_logo_addon2.tga", 0);
  if (IsModInstalled()) logo.SetTexture("./mod/gfx/ui/main_menu/mythbinder2_logo_mod.tga", 0);

  BindClick(Require("pg_menu_main_options_btn"), &CPGMenuBase::OnOptionsClicked);
  BindClick(Require("pg_menu_main_quit_btn"), &CPGMenuMain::OnQuitClicked);
  BindClick(Require("pg_menu_main_credits_btn"), &CPGMenuMain::OnCreditsClicked);
  CUIWidget& resume = Require("pg_menu_main_campaign_resume_btn");
  BindClick(resume, &CPGMenuMain::OnResumeClicked);
  BindClick(Require("pg_menu_main_lan_btn"), &CPGMenuMain::OnLanClicked);
  BindClick(Require("pg_menu_main_internet_btn"), &CPGMenuMain::OnInternetClicked);
  BindClick(Require("pg_menu_main_singleplayer_btn"), &CPGMenuMain::OnSingleplayerClicked);
  BindClick(Require("pg_menu_main_replays_btn"), &CPGMenuMain::OnReplaysClicked);

  // The button is hidden when there is nothing to resume. This is decided once, when the menu is
  // built, so OnResumeClicked looks the path up again.
  if (GetResumeSavegamePath().empty()) resume.SetVisible(0);

  m_versionLabel = &Require("pg_menu_main_version_lbl");
  m_versionLabel->SetText(BuildVersionText());
  HideBaseButtons();
}

// The suffix brings its own spaces, as the format has none between the name and the version.
// Without a mod the text reads "Mythbinder2 2.02 Build #85918": the third argument, 2, is padded
// with a zero to two digits.
std::u16string CPGMenuMain::BuildVersionText() {
  const std::u16string suffix =
      CFsFileSystem::Instance()->FileExists("./mod/data/mod.xml") ? u" - Mod installed " : u" ";
  return FormatPositional(u"Mythbinder2%1%%2%.%|3$02| Build #%4%", {suffix, 2, 2, kBuildNumber});
}

// Returns the newest savegame's path relative to the save folder, or an empty string when there is
// none or it lies elsewhere. With the folder "save/" and the newest file "save/a/b.sav" the result
// is "a/b.sav".
std::string CPGMenuMain::GetResumeSavegamePath() {
  const std::string newest = GetNewestSavegame();
  const std::string saveFolder = GetSaveFolder();
  if (newest.empty() || newest.compare(0, saveFolder.size(), saveFolder) != 0) return {};
  return newest.substr(saveFolder.size());
}

void CPGMenuMain::OnQuitClicked(CUIWidget* /*sender*/, const CUIMouseEvent* /*e*/) { plat::PostQuitMessage(0); }

void CPGMenuMain::OnCreditsClicked(CUIWidget* /*sender*/, const CUIMouseEvent* /*e*/) {
  SwitchToNew([&] { return new CPGMenuCredits(nullptr, GetMain(), kPGMenuMain); });
}

void CPGMenuMain::OnSingleplayerClicked(CUIWidget* /*sender*/, const CUIMouseEvent* /*e*/) {
  SwitchToNew([&] { return CPGMenuSingleplayer::Create(nullptr, GetMain(), kPGMenuMain); });
}

// The nickname comes first, and the LAN browser opens from OnLanNicknameResult. If the dialog
// cannot be made, the error is logged and the menu stays usable.
void CPGMenuMain::OnLanClicked(CUIWidget* /*sender*/, const CUIMouseEvent* /*e*/) {
  try {
    auto* dialog = new CPGDialogLANNickname(this);
    dialog->SetResultDelegate(
        CBaseDelegateImpl2<CPGMenuMain, CUIDialog*, EMessageBoxResult>(this, &CPGMenuMain::OnLanNicknameResult));
    dialog->SetModal(1);
    AddChild(dialog);
  } catch (const std::exception& e) {
    LogScreenError("The LAN name cannot be asked", e);
  }
}

void CPGMenuMain::OnLanNicknameResult(CUIDialog* dialog, EMessageBoxResult result) {
  if (result == kMessageBoxOk) {
    auto* nickname = dynamic_cast<CPGDialogLANNickname*>(dialog);
    if (!nickname) return;
    std::u16string name;
    nickname->GetNickname(name);
    // The dialog goes with this menu.
    SwitchToNew([&] { return new CPGMenuLANPvP(nullptr, name, GetMain(), kPGMenuMain); });
  } else if (result == kMessageBoxCancel) {
    // The close is posted and not carried out here, because the dialog is still in the middle of
    // reporting its result.
    CUIDesktop::Instance()->PostEvent(new CUICloseEvent(dialog));
  }
}

// Starts the way into the internet lobby. After the matchmaking exists there are three ways on: a
// login dialog, the lobby at once when already logged in, or a wait that Update finishes.
void CPGMenuMain::OnInternetClicked(CUIWidget* /*sender*/, const CUIMouseEvent* /*e*/) {
  CPGMain* main = GetMain();
  // A second click during the wait is ignored; it would register the listener again and open
  // another box.
  if (!main || m_internetWaiting) return;
  SMtMServiceParams service = SMtMServiceParams::FromConfig();
  if (service.onlineName.empty()) {
    // No name given: the default one and four digits, so that two players
    // without a name do not meet in the lobby and its games under one name.
    std::random_device device;
    // The remainder lies between 0 and 8999, so the number runs from 1000 to 9999 and has four
    // digits in every case. A draw of 12345 leaves 3345 and gives 4345.
    m_onlineName = GetLocalizedText("PGDefaultPlayerName") + u" " +
                   Utf8ToWide(std::to_string(1000 + device() % 9000));
    // The service gets the same name as m_onlineName, which EnterInternetLobby later uses when it
    // is given none.
    service.onlineName = WideToUtf8(m_onlineName);
  } else {
    m_onlineName = Utf8ToWide(service.onlineName);
  }
  CMtMMain* mtm = main->CreateMatchmaking(service);
  if (!mtm) return;
  if (mtm->NeedsLogin()) {
    // Without a stored name a new account, else the login.
    try {
      CPGDialogINetAccountBase* dialog = nullptr;
      if (CConfig::Instance()->GetString("pregame", "mtm_online_name", "").empty()) {
        dialog = new CPGDialogINetCreateAccount(main, this);
        dialog->SetResultDelegate(CBaseDelegateImpl2<CPGMenuMain, CUIDialog*, EMessageBoxResult>(
            this, &CPGMenuMain::OnCreateAccountResult));
      } else {
        dialog = new CPGDialogINetLogin(main, this);
        dialog->SetResultDelegate(
            CBaseDelegateImpl2<CPGMenuMain, CUIDialog*, EMessageBoxResult>(this, &CPGMenuMain::OnLoginResult));
      }
      dialog->SetModal(1);
      AddChild(dialog);
    } catch (const std::exception& e) {
      LogScreenError("The login cannot be asked", e);
      // Without a dialog nobody could finish the login, so the matchmaking just created is taken
      // down and the next click starts afresh.
      main->DestroyMatchmaking();
    }
    return;
  }
  if (mtm->IsLoggedIn()) {
    EnterInternetLobby({});
    return;
  }
  // A box without buttons until the service answers; Escape gives up.
  m_internetWaiting = true;
  // A failure left over from an earlier attempt would make the next Update end this wait at once.
  m_internetFailed = false;
  m_internetWaitStart = CBaseTimer::Instance()->GetClockSeconds();
  main->AddMtMListener(this, "CPGMenuMain");
  m_internetWaitBox = new CUIMessageBoxDialog(
      this, GetLocalizedText("MBTopicConnecting"), GetLocalizedText("MBMessageConnecting"), 0, 0,
      CBaseDelegateImpl2<CPGMenuMain, CUIDialog*, EMessageBoxResult>(this, &CPGMenuMain::OnInternetWaitResult));
  m_internetWaitBox->SetModal(1);
  AddChild(m_internetWaitBox);
}

// An empty name means that no dialog supplied one; m_onlineName, set by OnInternetClicked, is used
// in its place.
void CPGMenuMain::EnterInternetLobby(std::u16string name) {
  // The lobby and its games know the player under the name the service registered.
  if (name.empty()) name = m_onlineName;
  SwitchToNew([&] { return new CPGMenuINetLobby(nullptr, name, GetMain(), kPGMenuMain); });
}

void CPGMenuMain::OnCreateAccountResult(CUIDialog* dialog, EMessageBoxResult result) { OnLoginResult(dialog, result); }

// Handles both account dialogs. OK enters the lobby with the name the dialog reports, or with
// m_onlineName if that is empty. Cancel drops the matchmaking that was created for the login.
void CPGMenuMain::OnLoginResult(CUIDialog* dialog, EMessageBoxResult result) {
  if (result == kMessageBoxOk) {
    std::u16string name;
    if (auto* account = dynamic_cast<CPGDialogINetAccountBase*>(dialog)) account->GetOnlineName(name);
    EnterInternetLobby(name);
  } else if (result == kMessageBoxCancel) {
    if (CPGMain* main = GetMain()) main->DestroyMatchmaking();
  }
  CUIDesktop::Instance()->PostEvent(new CUICloseEvent(dialog));
}

// Only notes the loss. The next Update ends the wait, so the listener is not removed and the
// matchmaking not destroyed from inside this notification.
void CPGMenuMain::OnDisconnected() {
  if (m_internetWaiting) m_internetFailed = true;
}

void CPGMenuMain::OnInternetWaitResult(CUIDialog* /*dialog*/, EMessageBoxResult /*result*/) {
  // Closed by the player (Escape) while waiting: the entry is given up.
  m_internetWaitBox = nullptr;
  // The flag is already cleared when EndInternetWait closes the box itself; returning here keeps
  // the matchmaking alive for the lobby.
  if (!m_internetWaiting) return;
  m_internetWaiting = false;
  if (CPGMain* main = GetMain()) {
    main->RemoveMtMListener(this);
    main->DestroyMatchmaking();
  }
}

// Ends the wait from Update, either into the lobby or with an error message. The flag has to be
// cleared before the box is closed, or OnInternetWaitResult would take the closing for the player
// giving up and destroy the matchmaking.
void CPGMenuMain::EndInternetWait(bool connected) {
  m_internetWaiting = false;
  CPGMain* main = GetMain();
  if (main) main->RemoveMtMListener(this);
  if (CUIMessageBoxDialog* box = m_internetWaitBox) {
    // The member is emptied before Close, and the local pointer carries the call, as the result
    // handler writes the same member.
    m_internetWaitBox = nullptr;
    box->Close(kMessageBoxCancel);
  }
  if (connected) {
    EnterInternetLobby({});
    return;
  }
  GUIShowMessageBox(GetLocalizedText("MBMessageConnecting"), GetLocalizedText("MBMessageConnectionFailed"),
                    kMessageBoxButtonsOk);
  if (main) main->DestroyMatchmaking();
}

// Polls the wait once per call. The login is tested first, so a login that arrives together with
// the time limit or a noted disconnection still leads to the lobby.
void CPGMenuMain::Update() {
  CPGMenuBase::Update();
  if (!m_internetWaiting) return;
  // A missing main object or matchmaking leaves this null, which counts as a failure below and
  // does not wait for the time limit.
  CMtMMain* mtm = GetMain() ? GetMain()->GetMatchmaking() : nullptr;
  if (mtm && mtm->IsLoggedIn()) {
    EndInternetWait(true);
  } else if (!mtm || m_internetFailed ||
             CBaseTimer::Instance()->GetClockSeconds() - m_internetWaitStart >= kInternetWaitSeconds) {
    EndInternetWait(false);
  }
}

void CPGMenuMain::OnReplaysClicked(CUIWidget* /*sender*/, const CUIMouseEvent* /*e*/) {
  try {
    auto* dialog = new CPGDialogReplays(this, this);
    dialog->SetModal(1);
    dialog->SetResultDelegate(
        CBaseDelegateImpl2<CPGMenuMain, CUIDialog*, EMessageBoxResult>(this, &CPGMenuMain::OnDialogResult));
    AddChild(dialog);
  } catch (const std::exception& e) {
    LogScreenError("The replay list cannot be shown", e);
  }
}

void CPGMenuMain::OnDialogResult(CUIDialog* dialog, EMessageBoxResult /*result*/) {
  CUIDesktop::Instance()->PostEvent(new CUICloseEvent(dialog));
}

CGUIGameWidget* CPGMenuMain::CreateGameWidget() {
  return PGCreateGameWidget();
}

// Loads the replay into a new game widget and hides this menu behind it. The menu is kept and not
// replaced, because the game's close event calls OnGameClosed on it.
void CPGMenuMain::StartReplay(const std::string& path) {
  CGUIGameWidget* game = CreateGameWidget();
  try {
    game->LoadMapFile(path, SGameSetup(), 1, 0, nullptr, 0);
  } catch (const std::exception& e) {
    CDbgLogger::Instance()->LogFormatted(kLogWarn, "PREGAME", "Exception caught during replay start. Message: %s",
                                         e.what());
    // The menu has not been hidden yet at this point, so after a failed load it is enough to
    // delete the widget and return.
    delete game;
    return;
  }
  game->SetRecord<kRecClose>(
      CBaseDelegateImpl2<CPGMenuMain, CUIWidget*, const CUICloseEvent*>(this, &CPGMenuMain::OnGameClosed));
  // Hidden only after the load has succeeded and the close handler is set; otherwise nothing would
  // bring the menu back.
  SetVisible(0);
}

// Loads the newest savegame in the same way as StartReplay loads a replay, with the load screen's
// savegame flag raised beforehand.
void CPGMenuMain::OnResumeClicked(CUIWidget* /*sender*/, const CUIMouseEvent* /*e*/) {
  const std::string path = GetResumeSavegamePath();
  // The savegame may have gone since the button was shown, so an empty path is checked again here.
  if (path.empty()) return;
  CGUIGameWidget* game = CreateGameWidget();
  try {
    // The load screen reads the flag when the load builds it.
    SetLoadScreenSavegameFlag(1);
    game->LoadSavegame(path);
  } catch (const std::exception& e) {
    // Whatever failed, the menu stays usable: the half-made game goes.
    CDbgLogger::Instance()->LogFormatted(kLogWarn, "PREGAME", "Exception caught during resume savegame. Message: %s",
                                         e.what());
    // The flag was raised for this load; left standing after the failure, it would also mark the
    // next load screen as a savegame's.
    SetLoadScreenSavegameFlag(0);
    delete game;
    return;
  }
  game->SetRecord<kRecClose>(
      CBaseDelegateImpl2<CPGMenuMain, CUIWidget*, const CUICloseEvent*>(this, &CPGMenuMain::OnGameClosed));
  SetVisible(0);
}

// A campaign continued from here may end in its credits, as one started from
// the campaign menu does; any other game shows this menu again.
void CPGMenuMain::OnGameClosed(CUIWidget* /*sender*/, const CUICloseEvent* /*e*/) {
  CUIDesktop* desktop = CUIDesktop::Instance();
  if (desktop && desktop->m_creditsPending) {
    // Cleared before the switch, so that one finished campaign shows the credits once and the next
    // game closed returns to the menu.
    desktop->m_creditsPending = 0;
    SwitchToNew([&] { return new CPGMenuCredits(nullptr, GetMain(), kPGMenuMain); });
    return;
  }
  SetVisible(1);
}
