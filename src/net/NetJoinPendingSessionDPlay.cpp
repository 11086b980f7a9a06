/*
 * Describes the session to join, publishes the connect data as this peer's data and hands itself
 * to the connection. While the connect runs it collects the announced players; a joined session
 * built from it reads their ids and the local id.
 */
#include "net/NetJoinPendingSessionDPlay.h"

#include <algorithm>

#include "base/BaseMemoryStream.h"
#include "net/NetConnectionDPlay.h"
#include "net/NetJoinedSessionDPlay.h"

CNetJoinPendingSessionDPlay::CNetJoinPendingSessionDPlay(CNetConnectionDPlay* connection, const std::u16string& password,
                                                         const CBaseMemoryStreamInput& connectData,
                                                         const SNetAddress& hostAddress,
                                                         const SNetAddress& deviceAddress, bool internet)
    : m_connection(connection), m_hostAddress(hostAddress), m_deviceAddress(deviceAddress) {
  m_desc.application = internet ? kNetAppGuidInternet : kNetAppGuidLan;
  if (!password.empty()) {
    m_desc.flags |= kNetSessionRequirePassword;
    m_desc.password = password;
  }
  // The host's join listeners and the joiner's peer data see the same bytes.
  SNetPlayerInfo info;
  info.infoFlags = kNetInfoData;
  info.data.assign(connectData.GetData(), connectData.GetData() + connectData.GetSize());
  m_connection->SetPeerData(info);
  // Must stay last: the connection receives `this`, so the description and addresses have to be
  // complete by now.
  m_connection->JoinSession(this, connectData);
}

CNetJoinPendingSessionDPlay::~CNetJoinPendingSessionDPlay() = default;

void CNetJoinPendingSessionDPlay::OnCreatePlayer(uint32_t playerId) {
  // A repeated announcement is ignored, so an id is in the list at most once.
  for (const auto& p : m_players) {
    if (p->GetId() == playerId) return;
  }
  // The first player announced is taken as the local one. The test for 0 keeps that choice if the
  // list empties: after 5 comes and goes, 7 does not replace it.
  if (m_players.empty() && m_localPlayerId == 0) m_localPlayerId = playerId;
  m_players.push_back(std::make_unique<CNetPlayerDPlay>(m_connection, nullptr, playerId));
}

void CNetJoinPendingSessionDPlay::OnDestroyPlayer(uint32_t playerId) {
  std::erase_if(m_players, [&](const std::unique_ptr<CNetPlayerDPlay>& p) { return p->GetId() == playerId; });
}

void CNetJoinPendingSessionDPlay::Cancel() { m_connection->CancelJoin(); }
