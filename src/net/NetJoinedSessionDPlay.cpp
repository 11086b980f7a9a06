/*
 * Turns the connection's events into changes of the player list and calls to the listeners, and
 * passes sends, settings and removals on to the connection. Players are matched by id and take
 * their details from the connection through Refresh. Listeners hear of a player event after the
 * list has changed, but of Leave and Stop before the connection acts.
 */
#include "net/NetJoinedSessionDPlay.h"

#include <algorithm>

#include "base/BaseMemoryStream.h"
#include "base/StringConversion.h"
#include "net/NetConnectionDPlay.h"
#include "net/NetJoinPendingSessionDPlay.h"

CNetPlayerDPlay::CNetPlayerDPlay(CNetConnectionDPlay* connection, CNetJoinedSessionDPlay* session, uint32_t id)
    : CNetPlayer(id, std::u16string()), m_connection(connection), m_session(session) {
  // Fills in the name, which the base class got empty, and the local and host marks before anyone
  // can use the player.
  Refresh();
}

void CNetPlayerDPlay::GetPeerData(CBaseStreamOutput& out) const {
  if (!m_info.data.empty()) out.Write(m_info.data.data(), uint32_t(m_info.data.size()));
}

void CNetPlayerDPlay::SetPeerData(const CBaseMemoryStreamInput& data) {
  if (!m_local) return;
  // Marks the data as what is being set; m_info still carries the name from the last Refresh.
  m_info.infoFlags = kNetInfoData;
  m_info.playerFlags = 0;
  m_info.data.assign(data.GetData(), data.GetData() + data.GetSize());
  m_connection->SetPeerData(m_info);
  // Reads the info back from the connection, so that the local and host marks do not rest on the
  // playerFlags cleared above.
  Refresh();
}

void CNetPlayerDPlay::Refresh() {
  m_connection->GetPeerData(m_id, m_info);
  // A name is a peer's text shown in every room's player list and chat: no
  // controls or direction marks that would garble or reorder what follows,
  // as in a chat line.
  m_name = WideDropDisplayControls(m_info.name);
  m_local = (m_info.playerFlags & kNetPlayerLocal) ? 1 : 0;
  m_host = (m_info.playerFlags & kNetPlayerHost) ? 1 : 0;
}

// ---------------------------------------------------------------------------

CNetJoinedSessionDPlay::CNetJoinedSessionDPlay(CNetConnectionDPlay* connection,
                                               const std::vector<uint8_t>& applicationData, bool host,
                                               CNetJoinPendingSessionDPlay* pending)
    : m_connection(connection), m_host(host ? 1 : 0), m_applicationData(applicationData) {
  // Without a pending join the list starts empty, and the first OnCreatePlayer supplies the local
  // id.
  if (!pending) return;
  m_localPlayerId = pending->GetLocalPlayerId();
  for (const auto& p : pending->GetPlayers()) {
    // Makes new objects from the ids instead of moving the old ones: those have a null session and
    // stay owned by the pending join.
    m_players.push_back(std::make_unique<CNetPlayerDPlay>(connection, this, p->GetId()));
  }
}

CNetJoinedSessionDPlay::~CNetJoinedSessionDPlay() = default;

uint32_t CNetJoinedSessionDPlay::SendToAll(uint8_t channel, uint16_t kind, const CBaseMemoryStreamInput& payload,
                                           uint32_t context) {
  return m_connection->SendToAll(channel, kind, payload, context);
}

uint32_t CNetJoinedSessionDPlay::SendTo(uint32_t playerId, uint8_t channel, uint16_t kind,
                                        const CBaseMemoryStreamInput& payload, uint32_t context) {
  return m_connection->SendTo(playerId, channel, kind, payload, context);
}

// The pointer stays the session's and is valid until OnDestroyPlayer removes that player.
CNetPlayer* CNetJoinedSessionDPlay::FindPlayer(uint32_t playerId) {
  for (const auto& p : m_players) {
    if (p->GetId() == playerId) return p.get();
  }
  return nullptr;
}

std::vector<CNetPlayer*> CNetJoinedSessionDPlay::GetPlayers() {
  std::vector<CNetPlayer*> players;
  for (const auto& p : m_players) players.push_back(p.get());
  return players;
}

void CNetJoinedSessionDPlay::OnPeerInfo(uint32_t playerId) {
  if (CNetPlayer* p = FindPlayer(playerId)) p->Refresh();
  // Sent even when the id is not in the list, so a listener must be ready for FindPlayer to return
  // null.
  m_listeners.Notify([&](CNetJoinedSessionListener& l) { l.OnPlayerInfoChanged(playerId); });
}

void CNetJoinedSessionDPlay::GetApplicationData(CBaseStreamOutput& out) {
  if (!m_applicationData.empty()) out.Write(m_applicationData.data(), uint32_t(m_applicationData.size()));
}

void CNetJoinedSessionDPlay::SetApplicationData(const CBaseMemoryStreamInput& data) {
  // Leaves m_applicationData alone, so GetApplicationData goes on returning the bytes given to the
  // constructor.
  m_connection->SetApplicationData(data);
}

void CNetJoinedSessionDPlay::SetMaxPlayers(uint8_t count) { m_connection->SetMaxPlayers(count); }

bool CNetJoinedSessionDPlay::Close() {
  // On a client this changes nothing and the result is false.
  if (m_host) m_closed = 1;
  return IsHost();
}

void CNetJoinedSessionDPlay::OnCreatePlayer(uint32_t playerId) {
  // Once closed, even an announcement for a known player is dropped, with no refresh and no call
  // to the listeners.
  if (m_closed) return;
  // The first player on an empty list is the local one, and on a host also the host: if 3 is
  // announced first, both ids become 3, and a later 9 changes neither. A client that took players
  // over from its pending join skips this and keeps that join's local id.
  if (m_players.empty()) {
    m_localPlayerId = playerId;
    if (m_host) m_hostPlayerId = playerId;
  }
  if (CNetPlayer* p = FindPlayer(playerId)) {
    p->Refresh();
  } else {
    m_players.push_back(std::make_unique<CNetPlayerDPlay>(m_connection, this, playerId));
  }
  // Also runs for a player already listed, so a listener can hear of the same id twice.
  m_listeners.Notify([&](CNetJoinedSessionListener& l) { l.OnPlayerJoined(playerId); });
}

void CNetJoinedSessionDPlay::OnDestroyPlayer(uint32_t playerId) {
  // Removed before the listeners are told: in OnPlayerLeft the id no longer finds a player, and
  // pointers obtained earlier are dangling.
  std::erase_if(m_players, [&](const std::unique_ptr<CNetPlayerDPlay>& p) { return p->GetId() == playerId; });
  m_listeners.Notify([&](CNetJoinedSessionListener& l) { l.OnPlayerLeft(playerId); });
}

void CNetJoinedSessionDPlay::KickPlayer(CNetPlayer* player, const CBaseMemoryStreamInput& data) {
  // A client, a null player or the local player makes this do nothing, without an error. The last
  // argument is all that sets a kick (false) apart from a ban (true).
  if (m_host && player && !player->IsLocal()) m_connection->DestroyRemotePeer(player->GetId(), data, false);
}

void CNetJoinedSessionDPlay::BanPlayer(CNetPlayer* player, const CBaseMemoryStreamInput& data) {
  if (m_host && player && !player->IsLocal()) m_connection->DestroyRemotePeer(player->GetId(), data, true);
}

void CNetJoinedSessionDPlay::Leave() {
  // The listeners come first because this object is deleted in leaving; no member may be used
  // after Disconnect.
  m_listeners.Notify([](CNetJoinedSessionListener& l) { l.OnSessionLeft(); });
  m_connection->Disconnect();
}

void CNetJoinedSessionDPlay::Stop() {
  // Same order as in Leave: nothing of this object may be used after StopHost.
  m_listeners.Notify([](CNetJoinedSessionListener& l) { l.OnSessionTerminated(0); });
  m_connection->StopHost();
}
