/*
 * Holds a snapshot of one search result: the constructor copies the description's fields and the
 * getters return those copies, so the player counts do not follow later changes. Join passes the
 * stored addresses and the connection to a new pending join.
 */
#pragma once
// A session found by a search over the peer layer.

#include <cstdint>
#include <string>
#include <vector>

#include "net/NetEnumeratedSession.h"
#include "net/NetTypes.h"

class CNetConnectionDPlay;

class CNetEnumeratedSessionDPlay : public CNetEnumeratedSession {
 public:
  CNetEnumeratedSessionDPlay(CNetConnectionDPlay* connection, const SNetAddress& hostAddress,
                             const SNetAddress& deviceAddress, const SNetAppDesc& desc);

  CNetJoinPendingSession* Join(const std::u16string& password, const CBaseMemoryStreamInput& connectData,
                               bool internet) override;
  uint32_t GetMaxPlayers() const override { return m_maxPlayers; }
  uint32_t GetCurrentPlayers() const override { return m_currentPlayers; }
  std::u16string GetName() const override { return m_name; }
  uint32_t IsPasswordRequired() const override { return m_passwordFlag; }
  void GetApplicationData(CBaseStreamOutput& out) const override;
  SNetGuid GetInstance() const override { return m_instance; }

  const SNetAddress& GetHostAddress() const { return m_hostAddress; }

 private:
  // Not owned; Join hands it on, so it must still exist then.
  CNetConnectionDPlay* m_connection;
  SNetAddress m_hostAddress;
  SNetAddress m_deviceAddress;
  SNetGuid m_instance;
  std::u16string m_name;
  // The masked flag bit itself, not reduced to 0 or 1.
  uint32_t m_passwordFlag;
  uint32_t m_maxPlayers;
  uint32_t m_currentPlayers;
  // The description's reserved data; when empty, GetApplicationData writes nothing.
  std::vector<uint8_t> m_applicationData;
};
