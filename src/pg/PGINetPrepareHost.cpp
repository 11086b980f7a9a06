/*
 * Puts the matchmaking and connection work on top of a versus or cooperative host room through one
 * template, instantiated near the end for both bases. The constructor hosts on the existing
 * connection or a newly made one and then describes the game in the current channel. Back leads to
 * the set-up menu, LeaveAfterGame to the lobby and OnDisconnected to the main menu. The service
 * and the connection belong to CPGMain and are fetched again by each method, which has to allow
 * for null.
 */
#include "pg/PGINetPrepareHost.h"

#include <algorithm>
#include <stdexcept>

#include "base/DbgLogger.h"
#include "gui/GUIGameWidget.h"
#include "mtm/MtMMain.h"
#include "net/NetConnection.h"
#include "net/NetJoinedSession.h"
#include "pg/PGLayoutNames.h"
#include "pg/PGMenuINetLobby.h"
#include "pg/PGMain.h"
#include "pg/PGMenuINetSetupHost.h"
#include "pg/PGMenuMain.h"
#include "pg/PGStandIns.h"
#include "ui/UIDesktop.h"

const SPGPvPHostNames CPGMenuINetPvPPrepareHost::kNames = {
    pglayout::kInternetPvPPrepareHost,
    false,
    "PGInetPvPHostPrepareTitle",
    "pg_menu_inet_prepare_host_chat_widget",
    "pg_menu_inet_prepare_host_start_game_btn",
    "pg_menu_inet_pvp_prepare_host_minimap_label",
    "pg_inet_prepare_host",
    true,
    "main_lan_host_settings_button_large_up.tga",
    "main_lan_host_settings_button_large_up.tga",
    "CPGMenuINetPvPPrepareHost::CPGMenuINetPvPPrepareHost()",
};

const SPGCoopHostNames CPGMenuINetCoopPrepareHost::kNames = {
    pglayout::kInternetCoopPrepareHost,
    "PGInetPvPHostPrepareTitle",
    "pg_menu_inet_coop_prepare_host_chat_widget",
    "pg_menu_inet_coop_prepare_host_start_game_btn",
    "pg_menu_inet_coop_prepare_host_minimap_label",
    "pg_inet_coop_prepare_host",
    true,
    "pg_inet_coop_prepare_host_player_name_lbl",
    "pg_inet_coop_prepare_host_player_name_drop",
    "pg_inet_coop_prepare_host_fraction_lbl",
    "pg_inet_coop_prepare_host_color_lbl",
    "pg_inet_coop_prepare_host_status_lbl",
    "CPGMenuINetCoopPrepareHost::CPGMenuINetCoopPrepareHost()",
};

namespace {

// Null stands both for a missing main object and for one without a matchmaking service, so callers
// need a single test.
CMtMMain* PGINetMatchmaking(CPGMain* main) { return main ? main->GetMatchmaking() : nullptr; }

}  // namespace

// An exception leaves this constructor before the object is complete, so ~CPGINetPrepareHost does
// not run and the catch block has to undo the listener registration itself. A null main gives no
// connection and ends in the same throw.
template <class Room>
template <class Names>
CPGINetPrepareHost<Room>::CPGINetPrepareHost(CUIWidget* desktop, const SPGHostSetup& setup, CPGMain* main,
                                             int32_t previousMenuId, const Names& names, uint8_t gameMode,
                                             const char* mtmTag)
    : Room(desktop, main, previousMenuId, setup, names, true), m_gameMode(gameMode) {
  if (main) main->AddMtMListener(this, mtmTag);
  try {
    CNetConnection* connection = main ? main->GetConnection() : nullptr;
    if (!connection && main) connection = main->CreateConnection(this->m_setup.OnlineName, 1);
    if (!connection) throw std::runtime_error("The Internet game cannot be hosted: there is no connection");
    // The room's own join data names nobody, in both game modes: the host's
    // place shows the name the session gives its player (the online name).
    this->HostSession(*connection, this->m_setup, gameMode, std::u16string(), names.sessionListenerTag);
  } catch (...) {
    // The set-up menu stays and shows why: this room must not be heard, and
    // the connection it hosted on keeps the failed session, so it goes too
    // (the next attempt makes a new one).
    if (main) {
      main->RemoveMtMListener(this);
      main->DeleteConnection();
    }
    throw;
  }
  // Publishing waits until hosting has succeeded, so a room that failed announces neither
  // addresses nor a member limit.
  PublishAddresses();
  PublishHumanPlaces();
}

template <class Room>
CPGINetPrepareHost<Room>::~CPGINetPrepareHost() {
  if (CPGMain* main = this->GetMain()) main->RemoveMtMListener(this);
}

// Changes one field of the channel's description: the current data is read first and sent back
// whole, so the other game fields keep their values. With no service, connection, channel data or
// address, nothing is sent.
template <class Room>
void CPGINetPrepareHost<Room>::PublishAddresses() {
  CMtMMain* mtm = PGINetMatchmaking(this->GetMain());
  CNetConnection* connection = this->GetMain() ? this->GetMain()->GetConnection() : nullptr;
  SMtMChannel channel;
  if (!mtm || !connection || !mtm->GetCurrentChannelData(channel)) return;
  const std::string addresses =
      CPGMultiplayerHostBase::FormatAddresses(connection->GetLocalAddresses(), SMtMGameDescription::kHostAddressChars + 1);
  if (addresses.empty()) return;
  // The field holds at most kHostAddressChars characters, while FormatAddresses is given one more
  // than that. The cut enforces the limit: were it 100, a text of 101 characters would lose its
  // last one.
  channel.Game.HostAddresses = addresses.substr(0, SMtMGameDescription::kHostAddressChars);
  mtm->UpdateChannelTypeData(kMtMChannelTypeGame, channel.Game);
}

template <class Room>
void CPGINetPrepareHost<Room>::PublishHumanPlaces() {
  if (CMtMMain* mtm = PGINetMatchmaking(this->GetMain())) {
    // The limit sent is capped at 255: 4 human places give 4, while 300 would give 255.
    mtm->SetNumberOfMaxChannelUser(std::min<uint32_t>(this->CountHumanSlots(), 255));
  }
}

template <class Room>
void CPGINetPrepareHost<Room>::OnHostedGameStarting() {
  if (CMtMMain* mtm = PGINetMatchmaking(this->GetMain())) mtm->SetChannelClosed(true);
}

template <class Room>
void CPGINetPrepareHost<Room>::Back() {
  // The session was hosted on the connection, so it is closed before that connection is deleted;
  // the channel is left before either.
  if (CMtMMain* mtm = PGINetMatchmaking(this->GetMain())) mtm->LeaveChannel();
  this->CloseSession();
  if (CPGMain* main = this->GetMain()) main->DeleteConnection();
  this->SwitchToNew([&] {
    return new CPGMenuINetSetupHost(CUIDesktop::Instance(), this->m_setup.OnlineName, this->GetMain(), m_gameMode,
                                    this->GetMenuId());
  });
}

template <class Room>
void CPGINetPrepareHost<Room>::LeaveAfterGame() {
  // The finished game's channel goes from the list, and the lobby chat,
  // which waits while the player is in any channel, is joined again.
  if (CMtMMain* mtm = PGINetMatchmaking(this->GetMain())) mtm->LeaveChannel();
  if (PGINetMatchmaking(this->GetMain())) {
    this->SwitchToNew([&] {
      return new CPGMenuINetLobby(CUIDesktop::Instance(), this->m_setup.OnlineName, this->GetMain(), this->GetMenuId());
    });
  } else {
    this->SwitchToNew([&] { return CPGMenuMain::Create(CUIDesktop::Instance(), this->GetMain(), this->GetMenuId()); });
  }
}

// Clears up in the order session, connection, matchmaking. Only a std::runtime_error from
// CloseSession is absorbed; another exception would pass to the caller before the connection is
// deleted.
template <class Room>
void CPGINetPrepareHost<Room>::OnDisconnected() {
  CPGMain* main = this->GetMain();
  try {
    this->CloseSession();
  } catch (const std::runtime_error& e) {
    // The transport may already be broken: the session is forgotten all the same.
    CDbgLogger::Instance()->LogFormatted(kLogInfo, "NET", "%s", e.what());
    this->m_session = nullptr;
  }
  if (main) {
    main->DeleteConnection();
    main->DestroyMatchmaking();
  }
  if (this->GetGameWidget()) {
    // A running game is told and keeps its widget; the room itself switches to the main menu only
    // when no game is shown.
    this->GetGameWidget()->OnSessionTerminated();
    return;
  }
  this->ReleaseGameWidget(false);
  this->SwitchToNew([&] { return CPGMenuMain::Create(CUIDesktop::Instance(), main, this->GetMenuId()); });
}

// The template's bodies are in this source and not in the header, so other sources can link only
// to the types instantiated here; a further Room type needs its own line.
template class CPGINetPrepareHost<CPGPvPPrepareHost>;
template class CPGINetPrepareHost<CPGCoopPrepareHost>;

CPGMenuINetPvPPrepareHost::CPGMenuINetPvPPrepareHost(CUIWidget* desktop, const SPGHostSetup& setup, CPGMain* main,
                                                     int32_t previousMenuId)
    : CPGINetPrepareHost<CPGPvPPrepareHost>(desktop, setup, main, previousMenuId, kNames, kPGGameModePvP,
                                            "CPGMenuINetPvPPrepareHost::CPGMenuINetPvPPrepareHost") {}

CPGMenuINetCoopPrepareHost::CPGMenuINetCoopPrepareHost(CUIWidget* desktop, const SPGHostSetup& setup, CPGMain* main,
                                                       int32_t previousMenuId)
    : CPGINetPrepareHost<CPGCoopPrepareHost>(desktop, setup, main, previousMenuId, kNames, kPGGameModeCoop,
                                             "CPGMenuINetCoopPrepareHost::CPGMenuINetCoopPrepareHost") {}
