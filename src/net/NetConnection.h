#pragma once
// The network mode's connection: searching, hosting, joining, sending, and the
// listeners told about sessions found and join requests. One object per
// running network mode, made by CreateNetConnection.

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/BaseListenerList.h"
#include "net/NetListeners.h"
#include "net/NetTypes.h"

class CBaseStreamOutput;
class CBaseMemoryStreamInput;
class CNetEnumeratedSession;
class CNetJoinedSession;
class CNetJoinPendingSession;

// Hosting refused by the transport: the message names the call, the result
// (kNetErrAddressInUse: another program holds the port) and the game port
// say why, for a text the player can act on.
class CNetHostError : public std::runtime_error {
 public:
  CNetHostError(const char* what, uint32_t result, uint32_t port)
      : std::runtime_error(what), m_result(result), m_port(port) {}
  uint32_t GetResult() const { return m_result; }
  uint32_t GetPort() const { return m_port; }

 private:
  uint32_t m_result;
  uint32_t m_port;
};

// A listed session and the tick (milliseconds) of its last answer.
struct SNetEnumeratedEntry {
  uint32_t tick = 0;
  std::unique_ptr<CNetEnumeratedSession> session;
};

class CNetConnection {
 public:
  virtual ~CNetConnection() = default;

  // Runs the queued transport events on the calling (main) thread.
  virtual void Update() = 0;
  // Empty strings search the addresses of the search list. False when the
  // search cannot start.
  virtual bool EnumSessions(const std::string& hostName, const std::string& addressUrl, bool synchronous) = 0;
  virtual bool CancelEnumSessions() = 0;
  // Copies owned by the caller.
  virtual std::vector<SNetEnumeratedEntry> GetEnumeratedSessions() = 0;
  // Null when already hosting or joined.
  virtual CNetJoinedSession* StartHost(const std::u16string& sessionName, const std::u16string& password,
                                       uint32_t maxPlayers, const CBaseMemoryStreamInput& applicationData,
                                       const CBaseMemoryStreamInput& peerData) = 0;
  virtual void StopHost() = 0;
  // Called by the join object's constructor.
  virtual void JoinSession(CNetJoinPendingSession* pending, const CBaseMemoryStreamInput& connectData) = 0;
  virtual void CancelJoin() = 0;
  virtual void Disconnect() = 0;
  virtual void GetApplicationData(CBaseStreamOutput& out) = 0;
  virtual void SetApplicationData(const CBaseMemoryStreamInput& data) = 0;
  virtual void SetMaxPlayers(uint8_t count) = 0;
  virtual CNetJoinedSession* GetHostSession() = 0;
  virtual CNetJoinedSession* GetClientSession() = 0;
  // Guaranteed sends; the result is the send handle, 0 when nothing was sent.
  virtual uint32_t SendToAll(uint8_t channel, uint16_t kind, const CBaseMemoryStreamInput& payload,
                             uint32_t context) = 0;
  virtual uint32_t SendTo(uint32_t playerId, uint8_t channel, uint16_t kind, const CBaseMemoryStreamInput& payload,
                          uint32_t context) = 0;
  virtual void DestroyRemotePeer(uint32_t playerId, const CBaseMemoryStreamInput& data, bool ban) = 0;
  // "address:port" texts of the host, filled while hosting in Internet mode.
  virtual std::vector<std::u16string> GetLocalAddresses() = 0;
  // The listed session of that instance, or null.
  virtual CNetEnumeratedSession* FindEnumeratedSession(const SNetGuid& instance) = 0;

  // The tag names the registering site; it is not interpreted. (Virtual so
  // that a connection whose network thread reads the list can guard it.)
  virtual void AddListener(CNetConnectionListenerDPlay* listener, const char* tag) {
    (void)tag;
    m_listeners.Add(listener);
  }
  virtual void RemoveListener(CNetConnectionListenerDPlay* listener) { m_listeners.Remove(listener); }

 protected:
  CBaseListenerList<CNetConnectionListenerDPlay> m_listeners;
};

// The connection of a network mode, with the settings of the "Network" section.
std::unique_ptr<CNetConnection> CreateNetConnection(const std::u16string& localPlayerName, bool internet);
