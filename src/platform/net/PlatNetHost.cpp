#include "platform/net/PlatNetHost.h"

#include <arpa/inet.h>
#include <enet/enet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace plat {

namespace {

// The host whose Service runs on this thread: the library's intercept
// callback carries no context of its own.
thread_local CPlatNetHost* t_servicing = nullptr;

// Bounds of the wait before a reliable message is sent again.
constexpr enet_uint32 kRetransmitCapMinMs = 100;
constexpr enet_uint32 kRetransmitCapMaxMs = 1000;
// A small message not acknowledged this soon is sent again, and again after
// twice the wait, and so on up to the cap; while more than this many bytes
// are unacknowledged, the library's own timing holds.
constexpr enet_uint32 kEarlyRetransmitMs = 10;
constexpr enet_uint32 kEarlyRetransmitMaxInTransit = 4096;

// The library doubles the wait before each retransmission without limit, so
// on a lossy link a message can wait for many seconds and a live peer is
// dropped: the wait is held to twice the round-trip estimate with its
// variance. And on one ordered channel every later message waits for a lost
// one, for the library's first wait of a round trip and four variances: under
// 20 % loss the channel then stands still most of the time, and the lockstep's
// reports and limits arrive half a second late. Small messages are cheap to
// send twice, so their first retransmission comes after a few milliseconds,
// whether the first copy was lost or is still on its way; the library
// acknowledges, orders and drops duplicates as before. Bulk data keeps the
// library's timing, so that it never floods a slow link.
// The library's millisecond clock wraps; `a` is before `b` when less than a
// day lies between them.
bool TimeLess(enet_uint32 a, enet_uint32 b) { return a - b >= 86400000u; }

void TuneRetransmits(ENetHost* host) {
  for (size_t i = 0; i < host->peerCount; ++i) {
    ENetPeer* peer = &host->peers[i];
    if (peer->state == ENET_PEER_STATE_DISCONNECTED || enet_list_empty(&peer->sentReliableCommands)) continue;
    const enet_uint32 estimate = 2 * (peer->roundTripTime + 4 * peer->roundTripTimeVariance);
    const enet_uint32 cap = std::clamp(estimate, kRetransmitCapMinMs, kRetransmitCapMaxMs);
    const bool early = peer->reliableDataInTransit <= kEarlyRetransmitMaxInTransit;
    bool any = false;
    enet_uint32 next = 0;
    for (ENetListIterator it = enet_list_begin(&peer->sentReliableCommands);
         it != enet_list_end(&peer->sentReliableCommands); it = enet_list_next(it)) {
      auto* command = reinterpret_cast<ENetOutgoingCommand*>(it);
      if (command->roundTripTimeout > cap) command->roundTripTimeout = cap;
      const bool fragment =
          (command->command.header.command & ENET_PROTOCOL_COMMAND_MASK) == ENET_PROTOCOL_COMMAND_SEND_FRAGMENT;
      if (early && !fragment && command->sendAttempts == 1 && command->roundTripTimeout > kEarlyRetransmitMs) {
        command->roundTripTimeout = kEarlyRetransmitMs;
      }
      const enet_uint32 due = command->sentTime + command->roundTripTimeout;
      if (!any || TimeLess(due, next)) next = due;
      any = true;
    }
    if (any && TimeLess(next, peer->nextTimeout)) peer->nextTimeout = next;
  }
}

ENetAddress ToEnet(const SPlatNetAddress& a) {
  ENetAddress e;
  e.host = htonl(a.host);
  e.port = a.port;
  return e;
}

SPlatNetAddress FromEnet(const ENetAddress& e) { return {ntohl(e.host), e.port}; }

}  // namespace

std::unique_ptr<CPlatNetHost> CPlatNetHost::Create(const SPlatNetAddress& bind, const SPlatNetHostLimits& limits) {
  if (!PlatNetStartup()) return nullptr;
  const ENetAddress address = ToEnet(bind);
  ENetHost* host = enet_host_create(&address, limits.peerCount, 1, 0, 0);
  if (!host) return nullptr;
  // The library turns broadcasting on for its own LAN discovery, which this
  // game never uses: off again before anything is sent, so that the system
  // refuses a broadcast destination whatever asks for one.
  if (enet_socket_set_option(host->socket, ENET_SOCKOPT_BROADCAST, 0) != 0) {
    enet_host_destroy(host);
    return nullptr;
  }
  host->maximumPacketSize = limits.maxPacketSize;
  host->maximumWaitingData = limits.maxWaitingData;
  std::unique_ptr<CPlatNetHost> result(new CPlatNetHost(host, limits));
  host->intercept = &CPlatNetHost::InterceptTrampoline;
  return result;
}

bool CPlatNetHost::IsAddressInUse(const SPlatNetAddress& bind) {
  const int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (s < 0) return false;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(bind.port);
  address.sin_addr.s_addr = htonl(bind.host);
  const bool taken = ::bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 && errno == EADDRINUSE;
  ::close(s);
  return taken;
}

CPlatNetHost::~CPlatNetHost() { enet_host_destroy(m_host); }

int CPlatNetHost::InterceptTrampoline(_ENetHost* host, _ENetEvent* /*event*/) {
  CPlatNetHost* self = t_servicing;
  if (!self || self->m_host != host) return 0;
  const SPlatNetAddress from = FromEnet(host->receivedAddress);
  // Taken: the library never sees it.
  if (self->RefuseConnect(from, host->receivedData, host->receivedDataLength)) return 1;
  if (!self->m_interceptor) return 0;
  return self->m_interceptor(from, host->receivedData, host->receivedDataLength) ? 1 : 0;
}

namespace {
bool InHandshake(const ENetPeer& peer) {
  return peer.state == ENET_PEER_STATE_CONNECTING || peer.state == ENET_PEER_STATE_ACKNOWLEDGING_CONNECT ||
         peer.state == ENET_PEER_STATE_CONNECTION_PENDING || peer.state == ENET_PEER_STATE_CONNECTION_SUCCEEDED;
}

uint16_t ReadBe16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }
}  // namespace

bool CPlatNetHost::RefuseConnect(const SPlatNetAddress& from, const uint8_t* data, size_t size) {
  if (m_limits.pendingPerAddress == 0 && m_limits.pendingTotal == 0) return false;
  // The library's header: peer id and flags, the optional sent time (and a
  // checksum, which this host does not use), then the first command.
  if (size < 2 || m_host->checksum != nullptr) return false;
  const uint16_t peerField = ReadBe16(data);
  size_t at = (peerField & ENET_PROTOCOL_HEADER_FLAG_SENT_TIME) ? 4 : 2;
  if (peerField & ENET_PROTOCOL_HEADER_FLAG_COMPRESSED) return false;  // the library drops it
  if (size < at + 1 || (data[at] & ENET_PROTOCOL_COMMAND_MASK) != ENET_PROTOCOL_COMMAND_CONNECT) return false;
  // Over a bound, the oldest handshake (from that address, or of all) makes
  // room: a flood only pushes out its own requests and its older ones, while
  // a newcomer, whose handshake takes a round trip, gets through.
  size_t fromAddress = 0;
  size_t total = 0;
  ENetPeer* oldestFrom = nullptr;
  ENetPeer* oldest = nullptr;
  auto older = [this](ENetPeer* a, ENetPeer* b) {
    if (!b) return true;
    auto ia = m_pendingSince.find(a), ib = m_pendingSince.find(b);
    if (ia == m_pendingSince.end()) return false;
    return ib == m_pendingSince.end() || TimeLess(ia->second, ib->second);
  };
  for (size_t i = 0; i < m_host->peerCount; ++i) {
    ENetPeer* peer = &m_host->peers[i];
    if (!InHandshake(*peer)) continue;
    ++total;
    if (older(peer, oldest)) oldest = peer;
    if (ntohl(peer->address.host) != from.host) continue;
    ++fromAddress;
    if (older(peer, oldestFrom)) oldestFrom = peer;
  }
  ENetPeer* evict = nullptr;
  if (m_limits.pendingPerAddress != 0 && fromAddress >= m_limits.pendingPerAddress) {
    evict = oldestFrom;
  } else if (m_limits.pendingTotal != 0 && total >= m_limits.pendingTotal) {
    evict = oldest;
  } else {
    return false;
  }
  // Only a handshake seen before (at least one sweep old) gives way.
  if (!evict || m_pendingSince.count(evict) == 0) return true;
  m_pendingSince.erase(evict);
  enet_peer_reset(evict);
  return false;
}

void CPlatNetHost::ExpirePending() {
  if (m_limits.pendingTimeoutMs == 0) return;
  const enet_uint32 now = enet_time_get();
  if (now - m_lastSweep < 100) return;
  m_lastSweep = now;
  for (size_t i = 0; i < m_host->peerCount; ++i) {
    ENetPeer* peer = &m_host->peers[i];
    if (!InHandshake(*peer)) {
      m_pendingSince.erase(peer);
      continue;
    }
    auto [it, added] = m_pendingSince.try_emplace(peer, now);
    // A handshake that does not finish in time frees its slot silently.
    if (!added && now - it->second >= m_limits.pendingTimeoutMs) {
      enet_peer_reset(peer);
      m_pendingSince.erase(it);
    }
  }
}

PlatNetPeer CPlatNetHost::Connect(const SPlatNetAddress& to, uint32_t data) {
  if (!IsUnicastIpv4(to.host) || to.port == 0) return nullptr;
  const ENetAddress address = ToEnet(to);
  return enet_host_connect(m_host, &address, 1, data);
}

bool CPlatNetHost::Send(PlatNetPeer peer, const uint8_t* data, size_t size) {
  ENetPacket* packet = enet_packet_create(data, size, ENET_PACKET_FLAG_RELIABLE);
  if (!packet) return false;
  if (enet_peer_send(peer, 0, packet) != 0) {
    enet_packet_destroy(packet);
    return false;
  }
  return true;
}

void CPlatNetHost::DisconnectNow(PlatNetPeer peer, uint32_t data) { enet_peer_disconnect_now(peer, data); }
void CPlatNetHost::Reset(PlatNetPeer peer) { enet_peer_reset(peer); }

void CPlatNetHost::SetTimeout(PlatNetPeer peer, uint32_t milliseconds) {
  enet_peer_timeout(peer, 0, milliseconds, milliseconds);
}

SPlatNetAddress CPlatNetHost::GetPeerAddress(PlatNetPeer peer) const { return FromEnet(peer->address); }

bool CPlatNetHost::Service(SPlatNetEvent& event) {
  ENetEvent e{};
  CPlatNetHost* outer = t_servicing;
  t_servicing = this;
  // A failed receive (for example an oversized datagram, which is dropped)
  // ends this round; the next call goes on with the following datagrams.
  const enet_uint32 sent = m_host->totalSentPackets;
  const int result = enet_host_service(m_host, &e, 0);
  t_servicing = outer;
  // Only what went out needs its timing tuned: walking every unacknowledged
  // message after each event made draining a busy link quadratic.
  if (m_host->totalSentPackets != sent) m_untuned = true;
  TuneRetransmitsOncePerTick();
  ExpirePending();
  if (result <= 0) return false;
  event.peer = e.peer;
  event.data = e.data;
  event.bytes.clear();
  switch (e.type) {
    case ENET_EVENT_TYPE_CONNECT:
      event.type = EPlatNetEvent::kConnect;
      break;
    case ENET_EVENT_TYPE_DISCONNECT:
      event.type = EPlatNetEvent::kDisconnect;
      break;
    case ENET_EVENT_TYPE_RECEIVE:
      event.type = EPlatNetEvent::kReceive;
      event.bytes.assign(e.packet->data, e.packet->data + e.packet->dataLength);
      enet_packet_destroy(e.packet);
      break;
    default:
      event.type = EPlatNetEvent::kNone;
      break;
  }
  return true;
}

void CPlatNetHost::Flush() {
  const enet_uint32 sent = m_host->totalSentPackets;
  enet_host_flush(m_host);
  if (m_host->totalSentPackets != sent) m_untuned = true;
  TuneRetransmitsOncePerTick();
}

void CPlatNetHost::TuneRetransmitsOncePerTick() {
  // The walk covers every unacknowledged message of every peer, and a busy
  // host flushes thousands of times a second (a relay flushes each send): once
  // per tick of the library's millisecond clock is enough, since its timing
  // counts in those ticks. What went out later in a tick is tuned by the next
  // call in a later one; the network thread services every few milliseconds,
  // well before the earliest retransmission the tuning sets.
  if (!m_untuned || m_host->serviceTime == m_tunedAt) return;
  TuneRetransmits(m_host);
  m_tunedAt = m_host->serviceTime;
  m_untuned = false;
}

bool CPlatNetHost::SendDatagram(const SPlatNetAddress& to, const uint8_t* data, size_t size) {
  if (!IsUnicastIpv4(to.host) || to.port == 0) return false;
  const ENetAddress address = ToEnet(to);
  ENetBuffer buffer;
  buffer.data = const_cast<uint8_t*>(data);
  buffer.dataLength = size;
  return enet_socket_send(m_host->socket, &address, &buffer, 1) == static_cast<int>(size);
}

int CPlatNetHost::GetHandle() const { return m_host->socket; }

SPlatNetAddress CPlatNetHost::GetBoundAddress() const {
  ENetAddress address{};
  if (enet_socket_get_address(m_host->socket, &address) != 0) return {};
  return FromEnet(address);
}

}  // namespace plat
