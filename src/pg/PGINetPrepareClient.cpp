/*
 * Joins an Internet game by trying the host's candidate addresses one at a time until a join
 * succeeds or the list runs out. The constructor gathers the candidates, and Update starts an
 * attempt whenever m_connectRequested is set. Connect leaves a pending session that reports back
 * through OnJoinFailed or OnJoinSucceeded, while a modal box lets the player cancel or, at the end
 * of the list, retry. Callbacks that want another attempt only set the flag, so attempts start
 * from Update. The two menu classes at the end differ in their names, tags and cooperative flag.
 */
#include "pg/PGINetPrepareClient.h"

#include <exception>

#include "base/BaseMemoryStream.h"
#include "base/DbgLogger.h"
#include "gui/GUILocalization.h"
#include "mtm/MtMMain.h"
#include "net/NetConnectionDPlay.h"
#include "net/NetJoinPendingSession.h"
#include "net/NetJoinedSession.h"
#include "pg/PGLayoutNames.h"
#include "pg/PGMenuINetLobby.h"
#include "pg/PGMain.h"
#include "pg/PGMenuMain.h"
#include "pg/PGStandIns.h"
#include "ui/UIDesktop.h"
#include "ui/UIMessageBoxDialog.h"

// The joinTag of this table is also handed to the base class, which registers with it as listener
// on each pending session.
const SPGLANClientNames CPGMenuINetCoopPrepareClient::kNames = {
    pglayout::kInternetCoopPrepareClient,
    false,
    "pg_menu_inet_coop_prepare_client_chat_widget",
    "pg_menu_inet_coop_prepare_client_minimap_label",
    "pg_inet_coop_prepare_client",
    "CPGMenuINetCoopPrepareClient::Connect()",
    "CPGMenuINetCoopPrepareClient::Update()",
    "PGInetPvPClientPrepareTitle",
    true,
};

const SPGLANClientNames CPGMenuINetPvPPrepareClient::kNames = {
    pglayout::kInternetPvPPrepareClient,
    false,
    "pg_menu_inet_prepare_client_chat_widget",
    "pg_menu_inet_pvp_prepare_client_minimap_label",
    "pg_inet_pvp_prepare_client",
    "CPGMenuINetPvPPrepareClient::Connect()",
    "CPGMenuINetPvPPrepareClient::Update()",
    "PGInetPvPClientPrepareTitle",
    true,
};

namespace {

// The LAN room's record of an Internet set-up: no listed session, the room
// joins through the host's addresses itself.
SLANClientSetup PGINetClientRecord(const SINetClientSetup& setup) {
  SLANClientSetup record;
  record.MapPath = setup.MapPath;
  record.PlayerName = setup.PlayerName;
  record.Password = setup.Password;
  record.Avatar = setup.Avatar;
  record.OwnerValue = setup.OwnerValue;
  record.Product = setup.Product;
  return record;
}

}  // namespace

CPGINetPrepareClient::CPGINetPrepareClient(const SINetClientSetup& setup, CPGMain* main, int32_t previousMenuId,
                                           const SPGLANClientNames& names, bool coop, const char* mtmTag,
                                           const char* connectTag)
    : CPGLANPrepareClient(CUIDesktop::Instance(), PGINetClientRecord(setup), main, previousMenuId, names, coop),
      m_inetSetup(setup),
      m_connectTag(connectTag) {
  // An existing connection is reused; one is created only when there is none.
  if (main && !main->GetConnection()) main->CreateConnection(m_inetSetup.PlayerName, 1);
  if (main) main->AddMtMListener(this, mtmTag);
  std::string published;
  SMtMChannel channel;
  // Without matchmaking or a current channel the published addresses stay empty, and the
  // candidates come from the set-up's addresses alone.
  if (CMtMMain* mtm = main ? main->GetMatchmaking() : nullptr; mtm && mtm->GetCurrentChannelData(channel)) {
    published = channel.Game.HostAddresses;
  }
  BuildConnectCandidates(m_inetSetup.HostAddresses, published, m_candidates);
}

CPGINetPrepareClient::~CPGINetPrepareClient() {
  // The room made or took the connection for this game only, and its lobby
  // channel is the host's: both go, so that the lobby's chat is joined again
  // and the host's game leaves the list.
  CPGMain* main = GetMain();
  if (!main) return;
  // A game still running (the shell closing under it) holds the session:
  // the connection then goes after the desktop, with the shell.
  if (main->GetConnection() && !GetGameWidget()) {
    // The room detaches while the connection still exists; after the deletion there would be
    // nothing left to detach from.
    DetachFromConnection();
    main->DeleteConnection();
  }
  main->RemoveMtMListener(this);
  if (CMtMMain* mtm = main->GetMatchmaking()) mtm->LeaveChannel();
}

void CPGINetPrepareClient::Update() {
  // While an attempt is requested, the LAN room's own update is bypassed for this call and only
  // the multiplayer base is updated after Connect.
  if (m_connectRequested) {
    Connect();
    CPGMultiplayerClientBase::Update();
    return;
  }
  CPGLANPrepareClient::Update();
}

// The member is cleared before the deletion, so code reached from the dialog's destructor finds no
// box to remove a second time.
void CPGINetPrepareClient::RemoveBox() {
  if (!m_box) return;
  CUIDialog* box = m_box;
  m_box = nullptr;
  delete box;
}

// At most one box is open at a time, as the previous one is removed first. The closed handlers
// reset m_box themselves, which keeps a later RemoveBox from deleting a dialog that has already
// closed.
void CPGINetPrepareClient::ShowBox(const char* textTag, int32_t buttons,
                                   void (CPGINetPrepareClient::*closed)(CUIDialog*, EMessageBoxResult)) {
  RemoveBox();
  auto* box = new CUIMessageBoxDialog(this, GetLocalizedText("MBTopicConnecting"), GetLocalizedText(textTag), buttons,
                                      0, CBaseDelegateImpl2<CPGINetPrepareClient, CUIDialog*, EMessageBoxResult>(
                                             this, closed));
  box->SetModal(1);
  m_box = box;
}

// Returns 1 once an attempt is under way and 0 when no candidate is left. The position in the list
// survives between calls. With three candidates, if the first throws and the second yields a
// pending session, m_nextCandidate is 2; when that join fails, the next call tries the third, and
// one more failure shows the retry box.
uint32_t CPGINetPrepareClient::Connect() {
  RemoveBox();
  m_connectRequested = false;
  // No main, no connection or a connection of another type all give null here, which skips the
  // loop and ends in the failure box.
  auto* connection = dynamic_cast<CNetConnectionDPlay*>(GetMain() ? GetMain()->GetConnection() : nullptr);
  while (connection && m_nextCandidate < m_candidates.size()) {
    const SPGConnectCandidate candidate = m_candidates[m_nextCandidate++];
    SPlayerJoinData joinData;
    joinData.RPGData = m_inetSetup.Avatar;
    joinData.OwnerId = 0;
    CBaseMemoryStreamOutput out;
    joinData.Write(out);
    try {
      m_pending = connection->Connect(candidate.Host, candidate.Port, m_inetSetup.Password,
                                      CBaseMemoryStreamInput(out.GetData(), out.GetSize(), false), true);
    } catch (const std::exception& e) {
      // An address that cannot be reached at all is a failed attempt: the next one is tried.
      CDbgLogger::Instance()->LogFormatted(kLogWarn, "PREGAME", "Cannot connect to %s:%u: %s", candidate.Host.c_str(),
                                           candidate.Port, e.what());
      m_pending = nullptr;
    }
    // An attempt that returns no session counts as failed, just like one that throws.
    if (!m_pending) continue;
    m_pending->AddListener(this, m_connectTag);
    ShowBox("MBMessageConnecting", kMessageBoxButtonsCancel, &CPGINetPrepareClient::OnConnectingClosed);
    return 1;
  }
  ShowBox("MBMessageConnectionFailed", kMessageBoxButtonsRetryCancel, &CPGINetPrepareClient::OnConnectFailedClosed);
  return 0;
}

// The next attempt is requested here rather than started, so Connect does not run inside the
// failed session's own callback.
void CPGINetPrepareClient::OnJoinFailed(uint32_t /*reason*/) {
  // The host's reason is not shown: the next address may still reach it.
  RemoveBox();
  ForgetPending();
  m_connectRequested = true;
}

void CPGINetPrepareClient::OnJoinSucceeded() {
  RemoveBox();
  ForgetPending();
}

void CPGINetPrepareClient::OnConnectingClosed(CUIDialog* /*dialog*/, EMessageBoxResult result) {
  m_box = nullptr;
  if (result != kMessageBoxCancel) return;
  // The session pointer is copied first because it is still needed after the room has forgotten
  // it. Forgetting comes before Cancel so that the room is done with the session by the time it is
  // cancelled.
  if (m_pending) {
    CNetJoinPendingSession* pending = m_pending;
    ForgetPending();
    pending->Cancel();
  }
  Back();
}

// Retry starts again at the first address of the same candidate list, which is not rebuilt. Every
// other result leaves the room.
void CPGINetPrepareClient::OnConnectFailedClosed(CUIDialog* /*dialog*/, EMessageBoxResult result) {
  m_box = nullptr;
  if (result == kMessageBoxRetry) {
    m_nextCandidate = 0;
    m_connectRequested = true;
    return;
  }
  Back();
}

// The lobby needs matchmaking, so without it the player returns to the main menu.
CPGMenuBase* CPGINetPrepareClient::NewReturnMenu() {
  if (GetMain() && GetMain()->GetMatchmaking()) {
    return new CPGMenuINetLobby(CUIDesktop::Instance(), m_inetSetup.PlayerName, GetMain(), GetMenuId());
  }
  return CPGMenuMain::Create(CUIDesktop::Instance(), GetMain(), GetMenuId());
}

void CPGINetPrepareClient::OnDisconnected() {
  // The lobby is gone: the avatar of a running cooperative game is kept,
  // the game ends, and the room leaves the session.
  if (GetGameWidget()) SaveAvatarOfGame();
  // The avatar is saved before this because it comes from the running game. The widget is released
  // before leaving, since the destructor keeps the connection as long as a game widget exists.
  ReleaseGameWidget(false);
  Back();
}

// The desktop argument is ignored; the base class takes the desktop from CUIDesktop::Instance().
CPGMenuINetCoopPrepareClient::CPGMenuINetCoopPrepareClient(CUIWidget* /*desktop*/, const SINetClientSetup& setup,
                                                           CPGMain* main, int32_t previousMenuId)
    : CPGINetPrepareClient(setup, main, previousMenuId, kNames, true,
                           "CPGMenuINetPrepareClient::CPGMenuINetPrepareClient", kNames.joinTag) {}

CPGMenuINetPvPPrepareClient::CPGMenuINetPvPPrepareClient(CUIWidget* /*desktop*/, const SINetClientSetup& setup,
                                                         CPGMain* main, int32_t previousMenuId)
    : CPGINetPrepareClient(setup, main, previousMenuId, kNames, false,
                           "CPGMenuINetPvPPrepareClient::CPGMenuINetPvPPrepareClient", kNames.joinTag) {}
