/*
 * The session owns one player object for each announced id and keeps the local and host ids beside
 * the list. Both classes hold a plain pointer to the connection, which does the actual sending and
 * stores the peers' info, so it must outlive them. A player is a cached copy of that info, and the
 * session's OnPeerInfo brings it up to date.
 */
#pragma once
// The session, join and player objects of the connection over the peer layer.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "net/NetJoinedSession.h"
#include "net/NetPlayer.h"
#include "net/NetTypes.h"

class CNetConnectionDPlay;
class CNetJoinedSessionDPlay;

class CNetPlayerDPlay : public CNetPlayer {
 public:
  // Reads the player's info at once; `session` is null for players of a join
  // in progress.
  CNetPlayerDPlay(CNetConnectionDPlay* connection, CNetJoinedSessionDPlay* session, uint32_t id);

  bool IsLocal() const override { return m_local != 0; }
  bool IsHost() const override { return m_host != 0; }
  void GetPeerData(CBaseStreamOutput& out) const override;
  // Changes nothing unless this is the local player.
  void SetPeerData(const CBaseMemoryStreamInput& data) override;
  // Replaces the cached info, the name and both marks with what the connection has now.
  void Refresh() override;

 private:
  CNetConnectionDPlay* m_connection;
  CNetJoinedSessionDPlay* m_session;
  SNetPlayerInfo m_info;
  // Both marks are 0 or 1, worked out from the info's playerFlags in Refresh.
  uint32_t m_local = 0;
  uint32_t m_host = 0;
};

class CNetJoinedSessionDPlay : public CNetJoinedSession {
 public:
  // With a pending join, its local player id and players are taken over.
  CNetJoinedSessionDPlay(CNetConnectionDPlay* connection, const std::vector<uint8_t>& applicationData, bool host,
                         class CNetJoinPendingSessionDPlay* pending);
  ~CNetJoinedSessionDPlay() override;

  uint32_t SendToAll(uint8_t channel, uint16_t kind, const CBaseMemoryStreamInput& payload, uint32_t context) override;
  uint32_t SendTo(uint32_t playerId, uint8_t channel, uint16_t kind, const CBaseMemoryStreamInput& payload,
                  uint32_t context) override;
  // An id of 0 stands for no known host and gives null without a search.
  CNetPlayer* GetHostPlayer() override { return m_hostPlayerId ? FindPlayer(m_hostPlayerId) : nullptr; }
  // Null while no listed player has the local id, as on a new host before its first announcement.
  CNetPlayer* GetLocalPlayer() override { return FindPlayer(m_localPlayerId); }
  CNetPlayer* FindPlayer(uint32_t playerId) override;
  std::vector<CNetPlayer*> GetPlayers() override;
  uint32_t GetLocalPlayerId() const override { return m_localPlayerId; }
  uint32_t GetHostPlayerId() const override { return m_hostPlayerId; }
  void OnPeerInfo(uint32_t playerId) override;
  bool IsHost() const override { return m_host != 0; }
  void GetApplicationData(CBaseStreamOutput& out) override;
  void SetApplicationData(const CBaseMemoryStreamInput& data) override;
  void SetMaxPlayers(uint8_t count) override;
  bool Close() override;
  bool IsClosed() const override { return m_closed != 0; }
  void OnCreatePlayer(uint32_t playerId) override;
  void OnDestroyPlayer(uint32_t playerId) override;
  void KickPlayer(CNetPlayer* player, const CBaseMemoryStreamInput& data) override;
  void BanPlayer(CNetPlayer* player, const CBaseMemoryStreamInput& data) override;
  void Leave() override;
  void Stop() override;

 private:
  CNetConnectionDPlay* m_connection;
  uint32_t m_host;
  // In order of arrival, with an id at most once; FindPlayer and GetPlayers lend out pointers to
  // these objects.
  std::vector<std::unique_ptr<CNetPlayerDPlay>> m_players;
  std::vector<uint8_t> m_applicationData;
  uint32_t m_localPlayerId = 0;
  // Set only on a host, by the first player announced; on a client it stays 0.
  uint32_t m_hostPlayerId = 0;
  // Set by Close on a host and not cleared again.
  uint32_t m_closed = 0;
};
