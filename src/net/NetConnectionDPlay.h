#pragma once
// The connection over the peer layer: searching, hosting, joining, sending and
// receiving compressed messages, answering join requests for the host,
// removing and banning players, and the session's application data.
//
// The peer layer reports its events on its network thread; they are copied
// into a queue and run by Update on the main thread, which holds the
// connection's lock while it calls the listeners. A join request is answered
// at once on the network thread, under the same lock. (The queue has a small
// lock of its own, so that the network thread never waits for a running
// Update and keeps serving the transport meanwhile.)

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "net/NetConnection.h"
#include "net/NetCriticalSection.h"
#include "net/NetDropLog.h"
#include "net/NetPeer.h"
#include "net/NetSettings.h"
#include "net/UpnpPortMapper.h"

namespace plat {
class IPlatClock;
}

class CNetEnumeratedSessionDPlay;
class CNetJoinedSessionDPlay;
class CNetJoinPendingSessionDPlay;

// What a connection is made with besides its settings: the seams of tests.
struct SNetConnectionOptions {
  SNetSettings settings;
  // The local interface to host and search on; empty: every interface.
  std::string bindAddress;
  // Tick source of the session list; null: the monotonic clock.
  plat::IPlatClock* clock = nullptr;
  // The router's UPnP service; empty: the platform's, when the setting is on.
  CUpnpPortMapper::NatFactory createUpnp;
  // The local address table; empty: the platform's.
  CUpnpPortMapper::AddressTableReader readAddressTable;
  // Search timing; 0 keeps the peer layer's.
  uint32_t enumRetryIntervalMs = 0;
  uint32_t enumTimeoutMs = 0;
};

class CNetConnectionDPlay : public CNetConnection, private INetPeerHandler {
 public:
  static constexpr uint32_t kSessionExpiryMs = 10000;
  // Received messages of one sender waiting for Update, in bytes, beyond
  // which more are dropped.
  static constexpr uint64_t kMaxQueuedBytesPerSender = 64ull << 20;

  // With the settings of the "Network" section.
  CNetConnectionDPlay(const std::u16string& localPlayerName, bool internet);
  CNetConnectionDPlay(const std::u16string& localPlayerName, bool internet, SNetConnectionOptions options);
  ~CNetConnectionDPlay() override;

  void Update() override;
  bool EnumSessions(const std::string& hostName, const std::string& addressUrl, bool synchronous) override;
  bool CancelEnumSessions() override;
  std::vector<SNetEnumeratedEntry> GetEnumeratedSessions() override;
  CNetJoinedSession* StartHost(const std::u16string& sessionName, const std::u16string& password, uint32_t maxPlayers,
                               const CBaseMemoryStreamInput& applicationData,
                               const CBaseMemoryStreamInput& peerData) override;
  void StopHost() override;
  void JoinSession(CNetJoinPendingSession* pending, const CBaseMemoryStreamInput& connectData) override;
  void CancelJoin() override;
  void Disconnect() override;
  void GetApplicationData(CBaseStreamOutput& out) override;
  void SetApplicationData(const CBaseMemoryStreamInput& data) override;
  void SetMaxPlayers(uint8_t count) override;
  CNetJoinedSession* GetHostSession() override;
  CNetJoinedSession* GetClientSession() override;
  uint32_t SendToAll(uint8_t channel, uint16_t kind, const CBaseMemoryStreamInput& payload, uint32_t context) override;
  uint32_t SendTo(uint32_t playerId, uint8_t channel, uint16_t kind, const CBaseMemoryStreamInput& payload,
                  uint32_t context) override;
  void DestroyRemotePeer(uint32_t playerId, const CBaseMemoryStreamInput& data, bool ban) override;
  std::vector<std::u16string> GetLocalAddresses() override;
  CNetEnumeratedSession* FindEnumeratedSession(const SNetGuid& instance) override;
  void AddListener(CNetConnectionListenerDPlay* listener, const char* tag) override;
  void RemoveListener(CNetConnectionListenerDPlay* listener) override;

  // Joins a host given by name or dotted address and port. A name longer than
  // 255 bytes throws.
  virtual CNetJoinPendingSession* Connect(const std::string& hostName, uint32_t port, const std::u16string& password,
                                          const CBaseMemoryStreamInput& connectData, bool internet);

  // This peer's info, synchronously; failure throws.
  void SetPeerData(const SNetPlayerInfo& info);
  // A player's info; nothing for a destroyed player; failure throws.
  void GetPeerData(uint32_t playerId, SNetPlayerInfo& info);

  const SNetAddress& GetDeviceAddress() const { return m_deviceAddress; }
  const SNetSettings& GetSettings() const { return m_options.settings; }

 private:
  enum class EEvent {
    kConnectComplete,
    kCreatePlayer,
    kDestroyPlayer,
    kEnumHostsResponse,
    kPeerInfo,
    kReceive,
    kSendComplete,
    kTerminateSession
  };
  struct SEvent {
    EEvent id = EEvent::kCreatePlayer;
    uint32_t playerId = 0;
    uint32_t result = 0;
    uint32_t reason = 0;  // the first u32 of a rejected join's reply, if any
    bool hasReason = false;
    uint32_t handle = 0;
    std::vector<uint8_t> bytes;
    SNetEnumHostsResponse response;
  };

  // INetPeerHandler: the network thread.
  void OnConnectComplete(const SNetConnectComplete& message) override;
  void OnCreatePlayer(uint32_t playerId) override;
  void OnDestroyPlayer(uint32_t playerId) override;
  void OnEnumHostsResponse(const SNetEnumHostsResponse& message) override;
  void OnPeerInfo(uint32_t playerId) override;
  void OnReceive(uint32_t senderId, const uint8_t* data, uint32_t size) override;
  void OnSendComplete(const SNetSendComplete& message) override;
  void OnTerminateSession(const SNetTerminateSession& message) override;
  uint32_t OnIndicateConnect(const SNetAddress& playerAddress, const uint8_t* connectData, uint32_t size,
                             std::vector<uint8_t>& reply) override;
  bool Queue(SEvent event);
  bool IsDestroyed(uint32_t playerId);
  void ClearDestroyed();
  void QueuePlayerEvent(EEvent id, uint32_t playerId);
  uint32_t AnswerJoinRequestLocked(const SNetAddress& playerAddress, const uint8_t* connectData, uint32_t size);

  void InitPeer();
  void ClosePeer();
  void RunEvent(SEvent& event);
  void RunConnectComplete(const SEvent& event);
  void RunEnumResponse(SEvent& event);
  void Retire(std::unique_ptr<CNetJoinedSessionDPlay> session);
  void ClearEvents();
  CNetJoinedSessionDPlay* ActiveSession();
  uint32_t Tick() const;
  static uint32_t JoinFailureReason(const SEvent& event);

  const std::u16string m_localPlayerName;
  const bool m_internet;
  SNetConnectionOptions m_options;
  CNetCriticalSection m_lock;
  // Set while the peer layer closes: its thread then gives up waiting for
  // the lock and drops what it was handing over.
  std::atomic<bool> m_closing{false};
  CNetPeer m_peer;
  SNetAddress m_deviceAddress;
  uint32_t m_enumHandle = 0;
  uint32_t m_connectHandle = 0;
  std::vector<std::pair<uint32_t, std::unique_ptr<CNetEnumeratedSessionDPlay>>> m_enumerated;
  std::unique_ptr<CNetJoinedSessionDPlay> m_hosted;
  std::unique_ptr<CNetJoinedSessionDPlay> m_joined;
  std::unique_ptr<CNetJoinPendingSessionDPlay> m_pending;
  std::vector<std::u16string> m_localAddresses;
  // The queue, the players reported destroyed and the bytes waiting per
  // sender: shared with the network thread under their own lock.
  std::mutex m_queueMutex;
  std::set<uint32_t> m_destroyed;
  std::deque<SEvent> m_events;
  std::map<uint32_t, uint64_t> m_queuedBytes;
  // Banned IP addresses, until hosting stops.
  std::vector<std::string> m_kickList;
  CUpnpPortMapper m_portMapper;
  CNetDropLog m_dropLog;
  // Sessions and joins that ended while Update ran: deleted when it returns,
  // as their listeners may still be on the stack.
  std::vector<std::unique_ptr<CNetJoinedSessionDPlay>> m_retiredSessions;
  std::vector<std::unique_ptr<CNetJoinPendingSessionDPlay>> m_retiredJoins;
  uint32_t m_updateDepth = 0;
  // The last message sent and its wire form: the host's relay sends one
  // message to every player in turn, and compressing it once is enough.
  uint16_t m_lastKind = 0;
  uint8_t m_lastChannel = 0;
  std::vector<uint8_t> m_lastPayload;
  std::vector<uint8_t> m_lastWire;
};
