#pragma once
// One endpoint of the reliable-UDP library: a socket with its connected peers.
// Everything sent through a host goes on one reliable, ordered channel; the
// library acknowledges, retransmits, orders and fragments. (Its wait between
// retransmissions is bounded here, and small messages are sent again early,
// so that a lossy link recovers in time.) Raw datagrams that arrive on the
// host's socket can be taken before the library sees them.
//
// A host is used by one thread at a time.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/net/PlatNet.h"

struct _ENetHost;
struct _ENetPeer;
struct _ENetEvent;

namespace plat {

using PlatNetPeer = _ENetPeer*;

enum class EPlatNetEvent { kNone, kConnect, kDisconnect, kReceive };

struct SPlatNetEvent {
  EPlatNetEvent type = EPlatNetEvent::kNone;
  PlatNetPeer peer = nullptr;
  // The value given to Connect (on kConnect at the accepting side) or to
  // Disconnect (on kDisconnect).
  uint32_t data = 0;
  std::vector<uint8_t> bytes;  // kReceive
};

struct SPlatNetHostLimits {
  size_t peerCount = 1;
  // Largest message a peer may send, and the most bytes one peer may have
  // waiting in pieces; a peer beyond them is disconnected by the library.
  size_t maxPacketSize = 1 << 20;
  size_t maxWaitingData = 4 << 20;
  // Connections still in the library's handshake, per sending address and in
  // all (0: no bound): a connect request beyond a bound pushes out the oldest
  // such handshake (one not yet a sweep old holds, and the request is
  // ignored); handshakes older than the time-out are dropped (0: the
  // library's own time-out, about half a minute).
  size_t pendingPerAddress = 0;
  size_t pendingTotal = 0;
  uint32_t pendingTimeoutMs = 0;
};

class CPlatNetHost {
 public:
  // Returns true when the datagram was taken; the library then ignores it.
  using Interceptor = std::function<bool(const SPlatNetAddress& from, const uint8_t* data, size_t size)>;

  // Bound to `bind` (host 0: every interface; port 0: any); null on failure.
  static std::unique_ptr<CPlatNetHost> Create(const SPlatNetAddress& bind, const SPlatNetHostLimits& limits);
  // Whether a datagram socket elsewhere holds `bind` now (a bind there is
  // refused as taken): why Create failed, in words the player can act on.
  static bool IsAddressInUse(const SPlatNetAddress& bind);
  ~CPlatNetHost();
  CPlatNetHost(const CPlatNetHost&) = delete;
  CPlatNetHost& operator=(const CPlatNetHost&) = delete;

  // Starts a connection; null when no peer slot is free or the destination is
  // not a unicast address.
  PlatNetPeer Connect(const SPlatNetAddress& to, uint32_t data);
  // Queues a reliable message; false when the peer cannot take it.
  bool Send(PlatNetPeer peer, const uint8_t* data, size_t size);
  // At once; the other side is told without guarantee.
  void DisconnectNow(PlatNetPeer peer, uint32_t data);
  // Forgets the peer without telling the other side.
  void Reset(PlatNetPeer peer);
  // A peer whose acknowledgements stay away this long is disconnected.
  void SetTimeout(PlatNetPeer peer, uint32_t milliseconds);
  SPlatNetAddress GetPeerAddress(PlatNetPeer peer) const;

  // One event if there is one, without waiting: sends, receives and runs the
  // library's timers.
  bool Service(SPlatNetEvent& event);
  // Sends what is queued.
  void Flush();
  // A plain datagram from the host's socket (answers to raw datagrams).
  bool SendDatagram(const SPlatNetAddress& to, const uint8_t* data, size_t size);
  void SetInterceptor(Interceptor interceptor) { m_interceptor = std::move(interceptor); }

  int GetHandle() const;
  SPlatNetAddress GetBoundAddress() const;

 private:
  CPlatNetHost(_ENetHost* host, const SPlatNetHostLimits& limits) : m_host(host), m_limits(limits) {}
  static int InterceptTrampoline(_ENetHost* host, _ENetEvent* event);
  // Whether the datagram asks for a new connection that the pending bounds
  // refuse.
  bool RefuseConnect(const SPlatNetAddress& from, const uint8_t* data, size_t size);
  void ExpirePending();
  void TuneRetransmitsOncePerTick();

  _ENetHost* m_host;
  SPlatNetHostLimits m_limits;
  Interceptor m_interceptor;
  // Pending peers with the library time they were first seen pending.
  std::map<PlatNetPeer, uint32_t> m_pendingSince;
  uint32_t m_lastSweep = 0;
  // Messages went out since the retransmission timing was last tuned, and
  // the library time of that tuning.
  bool m_untuned = false;
  uint32_t m_tunedAt = 0;
};

}  // namespace plat
