#pragma once
// A join in progress over the peer layer.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "net/NetJoinPendingSession.h"
#include "net/NetTypes.h"

class CBaseMemoryStreamInput;
class CNetConnectionDPlay;
class CNetPlayerDPlay;

class CNetJoinPendingSessionDPlay : public CNetJoinPendingSession {
 public:
  // Sets this peer's data to the connect data, then starts the connect
  // through the connection's JoinSession, which takes this object over.
  CNetJoinPendingSessionDPlay(CNetConnectionDPlay* connection, const std::u16string& password,
                              const CBaseMemoryStreamInput& connectData, const SNetAddress& hostAddress,
                              const SNetAddress& deviceAddress, bool internet);
  ~CNetJoinPendingSessionDPlay() override;

  void OnCreatePlayer(uint32_t playerId) override;
  void OnDestroyPlayer(uint32_t playerId) override;
  void Cancel() override;

  const SNetAppDesc& GetDesc() const { return m_desc; }
  const SNetAddress& GetHostAddress() const { return m_hostAddress; }
  const SNetAddress& GetDeviceAddress() const { return m_deviceAddress; }
  uint32_t GetLocalPlayerId() const { return m_localPlayerId; }
  const std::vector<std::unique_ptr<CNetPlayerDPlay>>& GetPlayers() const { return m_players; }

 private:
  CNetConnectionDPlay* m_connection;
  SNetAppDesc m_desc;
  SNetAddress m_hostAddress;
  SNetAddress m_deviceAddress;
  std::vector<std::unique_ptr<CNetPlayerDPlay>> m_players;
  uint32_t m_localPlayerId = 0;
};
