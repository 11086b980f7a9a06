#pragma once
// The peer layer: sessions of up to 64 players over the reliable-UDP transport,
// with the host as the hub. The host chooses the player ids (non-zero, equal on
// every peer, never reused in a session), answers join requests, tells every
// peer of players joining, leaving and changing their info, and relays what
// clients send to each other. Every send is guaranteed and ordered per sender
// and receiver; its completion is reported once every receiver's handler has
// taken the message. A peer that goes silent is dropped by the host after the
// time-out, and every peer is told; when the host goes, the session ends.
// Sessions are found by asking given addresses with plain datagrams.
//
// The layer runs a network thread of its own. Its events reach the handler on
// that thread, in order, one at a time; the handler may call the layer's
// operations except Close. The operations may be called from any one other
// thread; Close and a synchronous EnumHosts wait for the network thread, so
// their caller must hold nothing the handler waits for.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "net/NetDropLog.h"
#include "net/NetTypes.h"
#include "platform/net/PlatNet.h"
#include "platform/net/PlatNetHost.h"

struct SNetPacket;
struct SNetPlayerRecord;

struct SNetPeerCaps {
  // A connect attempt that gets no answer in this time is tried again, so
  // many times; then the connect fails.
  uint32_t connectTimeoutMs = 500;
  uint32_t connectRetries = 2;
  // A peer whose transport stays silent this long is dropped.
  uint32_t peerTimeoutMs = 10000;
  // On the host: connections that have not asked to join yet, per address
  // and in all (0: no bound; beyond, the oldest goes); one that has not
  // joined in this time is dropped.
  uint32_t pendingPerAddress = 4;
  uint32_t pendingTotal = 16;
  uint32_t pendingTimeoutMs = 3000;
  // Session searches: the interval between queries, and how long a search of
  // a given number of queries waits after the last.
  uint32_t enumRetryIntervalMs = 1000;
  uint32_t enumTimeoutMs = 1000;
};

struct SNetConnectComplete {
  uint32_t result = kNetOk;
  std::vector<uint8_t> reply;  // the host's reply to a rejected join
};

struct SNetEnumHostsResponse {
  SNetAddress sender;  // the answering host
  SNetAddress device;  // the local address the search ran on
  SNetAppDesc desc;
};

struct SNetSendComplete {
  uint32_t handle = 0;
  uint32_t result = kNetOk;
  uint32_t context = 0;
};

struct SNetTerminateSession {
  uint32_t result = kNetOk;
  std::vector<uint8_t> data;
};

class INetPeerHandler {
 public:
  virtual ~INetPeerHandler() = default;
  virtual void OnConnectComplete(const SNetConnectComplete& message) = 0;
  virtual void OnCreatePlayer(uint32_t playerId) = 0;
  virtual void OnDestroyPlayer(uint32_t playerId) = 0;
  virtual void OnEnumHostsResponse(const SNetEnumHostsResponse& message) = 0;
  virtual void OnPeerInfo(uint32_t playerId) = 0;
  // The bytes are valid during the call.
  virtual void OnReceive(uint32_t senderId, const uint8_t* data, uint32_t size) = 0;
  virtual void OnSendComplete(const SNetSendComplete& message) = 0;
  virtual void OnTerminateSession(const SNetTerminateSession& message) = 0;
  // A player asks to join the hosted session: kNetOk accepts; anything else
  // rejects, and `reply` goes to the joiner.
  virtual uint32_t OnIndicateConnect(const SNetAddress& playerAddress, const uint8_t* connectData, uint32_t size,
                                     std::vector<uint8_t>& reply) = 0;
};

class CNetPeer {
 public:
  CNetPeer();
  ~CNetPeer();
  CNetPeer(const CNetPeer&) = delete;
  CNetPeer& operator=(const CNetPeer&) = delete;

  // Starts the network thread.
  uint32_t Initialize(INetPeerHandler* handler);
  // Leaves or ends the session, stops the network thread and drops the events
  // not yet handled. Initialize starts the peer anew.
  void Close();

  // This peer's name and/or data (by the kNetInfo flags); in a session every
  // peer gets the peer-info event.
  uint32_t SetPeerInfo(const SNetPlayerInfo& info);
  uint32_t GetPeerInfo(uint32_t playerId, SNetPlayerInfo& info);
  SNetPeerCaps GetCaps();
  void SetCaps(const SNetPeerCaps& caps);

  // Asks every host for its session of the application (a null id: any).
  // `count` queries (0: until cancelled); a synchronous search returns when it
  // is done, its answers already handed to the handler. The queries also go
  // to each broadcast address given (the local network's hosts on that port);
  // then an answer to this search is taken from any host.
  uint32_t EnumHosts(const SNetGuid& application, const std::vector<SNetAddress>& hosts, const SNetAddress& device,
                     uint32_t count, bool synchronous, uint32_t* handle,
                     const std::vector<SNetAddress>& broadcasts = {});
  uint32_t CancelAsyncOperation(uint32_t handle, uint32_t flags);

  // Hosts a session on the device address's host and port. The session gets
  // a fresh instance id.
  uint32_t Host(const SNetAppDesc& desc, const SNetAddress& device);
  // Ends the hosted session for everybody; the data goes to every client.
  uint32_t TerminateSession(const std::vector<uint8_t>& data);
  // Joins the host's session; the outcome comes as the connect-complete event.
  uint32_t Connect(const SNetAppDesc& desc, const SNetAddress& host, const SNetAddress& device,
                   const std::vector<uint8_t>& connectData, uint32_t* handle);

  // Sends one buffer to a player, or to every player with id 0 (the sender
  // too). Returns kNetPending and the handle of the completion event.
  uint32_t SendTo(uint32_t playerId, const uint8_t* data, uint32_t size, uint32_t context, uint32_t* handle);
  // On the host: removes a client; it gets the data with its end of session.
  uint32_t DestroyPeer(uint32_t playerId, const std::vector<uint8_t>& data);
  uint32_t GetPeerAddress(uint32_t playerId, SNetAddress& address);
  // While hosting: the addresses a client can reach this host on.
  uint32_t GetLocalHostAddresses(std::vector<SNetAddress>& addresses);
  uint32_t GetApplicationDesc(SNetAppDesc& desc);
  // On the host: maximum players, name, password and data; every client is told.
  uint32_t SetApplicationDesc(const SNetAppDesc& desc);

 private:
  enum class ERole { kIdle, kHosting, kConnecting, kJoined, kEnded };
  enum class ELinkState { kHandshake, kIndicating, kJoined, kLeaving };
  enum class EConnectPhase { kLinking, kHandshake };

  // One transport peer of the hosting endpoint.
  struct SLink {
    uint64_t serial = 0;
    ELinkState state = ELinkState::kHandshake;
    uint64_t deadline = 0;
    uint32_t playerId = 0;
    std::u16string name;  // of the join request, until accepted
    std::vector<uint8_t> data;
    // The challenge this link's join request must answer.
    std::vector<uint8_t> nonce;
    // Relayed sends of this player that not every receiver took yet.
    uint32_t inFlight = 0;
    uint64_t inFlightBytes = 0;
  };

  struct SPlayer {
    uint32_t id = 0;
    std::u16string name;
    std::vector<uint8_t> data;
    plat::PlatNetPeer link = nullptr;  // on the host, for clients
    plat::SPlatNetAddress address;
  };

  // A send relayed by the host, until every receiver took it.
  struct SToken {
    uint32_t origin = 0;
    uint32_t originHandle = 0;
    std::vector<uint32_t> waiting;
    uint32_t bytes = 0;
  };

  struct SSend {
    uint32_t context = 0;
    uint32_t parts = 0;
  };

  enum class EDispatch {
    kConnectComplete,
    kCreatePlayer,
    kDestroyPlayer,
    kEnumResponse,
    kPeerInfo,
    kReceive,
    kSendComplete,
    kTerminate,
    kIndicate
  };
  // What the network thread does after the handler took a received message.
  enum class EAfterReceive { kNothing, kAckToHost, kAckToken, kCompletePart };

  struct SDispatch {
    EDispatch kind = EDispatch::kCreatePlayer;
    uint32_t id = 0;  // player or sender id
    uint32_t result = kNetOk;
    uint32_t serial = 0;  // send handle or token
    uint32_t context = 0;
    std::vector<uint8_t> bytes;
    SNetAppDesc desc;
    SNetAddress address;
    SNetAddress device;
    EAfterReceive after = EAfterReceive::kNothing;
    plat::PlatNetPeer link = nullptr;
    uint64_t linkSerial = 0;
  };

  struct SConnect {
    uint32_t handle = 0;
    SNetAppDesc desc;
    plat::SPlatNetAddress to;
    std::vector<uint8_t> connectData;
    plat::PlatNetPeer link = nullptr;
    EConnectPhase phase = EConnectPhase::kLinking;
    bool requested = false;  // the join request answered the host's challenge
    uint32_t attempt = 0;
    uint64_t deadline = 0;
  };

  struct SEnum {
    uint32_t handle = 0;
    SNetGuid application;
    std::vector<plat::SPlatNetAddress> targets;
    std::vector<plat::SPlatNetAddress> broadcasts;
    std::unique_ptr<plat::CPlatDatagramSocket> socket;
    uint32_t queryId = 0;
    uint32_t count = 0;
    uint32_t sent = 0;
    uint64_t nextSend = 0;
    bool synchronous = false;
  };

  struct SAnswerWindow {
    uint64_t start = 0;
    uint32_t count = 0;
  };

  void Run();
  uint32_t ComputeWaitLocked(uint64_t now) const;
  void ServiceLocked(uint64_t now);
  void RunTimersLocked(uint64_t now);
  void ReceiveEnumAnswersLocked();
  void Dispatch();
  void ShutDownLocked();
  // Tells every client the session ended; they close their links.
  void EndSessionLocked(uint32_t result, const std::vector<uint8_t>& data);
  void ResetSessionLocked();

  void OnHostEndpointEvent(plat::SPlatNetEvent& event, uint64_t now);
  void OnClientEndpointEvent(plat::SPlatNetEvent& event, uint64_t now);
  void OnHostPacket(plat::PlatNetPeer peer, SLink& link, SNetPacket& packet);
  // The join request answers this link's challenge with the session password.
  bool PasswordProvenLocked(const SLink& link, const std::vector<uint8_t>& proof) const;
  void OnClientPacket(SNetPacket& packet);
  bool OnRawDatagram(const plat::SPlatNetAddress& from, const uint8_t* data, size_t size);
  void FinishIndicateLocked(const SDispatch& item, uint32_t result, const std::vector<uint8_t>& reply);
  void RelayLocked(uint32_t origin, SLink& link, const SNetPacket& packet);
  // One token for the receivers; the local player's copy goes to the handler.
  void DeliverLocked(uint32_t origin, uint32_t originHandle, const std::vector<uint32_t>& receivers,
                     const uint8_t* data, uint32_t size);
  void PushReceiveLocked(uint32_t sender, const uint8_t* data, uint32_t size, uint32_t serial, EAfterReceive after);
  void AckTokenLocked(uint32_t token, uint32_t playerId);
  void FinishTokenLocked(std::map<uint32_t, SToken>::iterator it);
  void CompletePartLocked(uint32_t handle);
  void RemovePlayerLocked(uint32_t playerId);
  void RejectLocked(plat::PlatNetPeer peer, SLink& link, uint32_t result, const std::vector<uint8_t>& reply);
  void FailConnectLocked(uint32_t result, const std::vector<uint8_t>& reply = {});
  bool StartConnectAttemptLocked(uint64_t now);
  void StopEnumLocked();
  void SendPacketLocked(plat::PlatNetPeer peer, const SNetPacket& packet);
  void SendToClientsLocked(const SNetPacket& packet, uint32_t exceptId);
  SNetPlayerRecord RecordLocked(const SPlayer& player) const;
  const SPlayer* FindPlayerLocked(uint32_t playerId) const;
  void PushLocked(SDispatch item);
  uint32_t NextHandleLocked();
  bool AllowAnswerLocked(uint32_t host, uint64_t now);
  // Keeps a new link from the address within the pending bounds.
  void MakeRoomForPendingLocked(uint32_t host);

  std::mutex m_mutex;
  std::condition_variable m_enumDone;
  std::thread m_thread;
  plat::CPlatWakeEvent m_wake;
  bool m_running = false;
  bool m_stop = false;
  bool m_dispatching = false;  // the network thread is handing an event over
  INetPeerHandler* m_handler = nullptr;
  SNetPeerCaps m_caps;
  SNetPlayerInfo m_localInfo;
  CNetDropLog m_dropLog;

  ERole m_role = ERole::kIdle;
  bool m_hostEndpoint = false;
  std::unique_ptr<plat::CPlatNetHost> m_host;
  // Endpoints and sockets put aside; the network thread destroys them, as it
  // may be waiting on them.
  std::vector<std::unique_ptr<plat::CPlatNetHost>> m_retiredHosts;
  std::vector<std::unique_ptr<plat::CPlatDatagramSocket>> m_retiredSockets;

  SNetAppDesc m_desc;
  uint32_t m_localId = 0;
  uint32_t m_hostId = 0;
  uint32_t m_nextPlayerId = 1;
  std::map<uint32_t, SPlayer> m_players;
  std::deque<SPlayer> m_departed;
  std::map<plat::PlatNetPeer, SLink> m_links;
  uint64_t m_nextLinkSerial = 1;
  std::map<uint32_t, SToken> m_tokens;
  uint32_t m_nextToken = 1;
  std::map<uint32_t, SSend> m_sends;
  uint32_t m_nextHandle = 1;
  SConnect m_connect;
  std::unique_ptr<SEnum> m_enum;
  std::map<uint32_t, SAnswerWindow> m_answers;
  std::deque<SDispatch> m_dispatch;
};
