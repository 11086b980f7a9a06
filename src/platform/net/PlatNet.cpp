/*
 * Wraps ENet sockets and the system's interface table for code that holds IPv4 addresses as
 * host-order integers. Addresses are swapped to network order just before ENet sees them and back
 * as they come in. The two public sends differ only in which destinations they admit, and both end
 * in the same private Send. A network thread sleeps in PlatNetWait on socket and wake-event
 * handles, and another thread ends that sleep with Signal.
 */
#include "platform/net/PlatNet.h"

#include <enet/enet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <arpa/inet.h>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <mutex>

namespace plat {

namespace {

uint32_t FromNetworkOrder(uint32_t networkHost) { return ntohl(networkHost); }
uint32_t ToNetworkOrder(uint32_t host) { return htonl(host); }

}  // namespace

bool PlatNetStartup() {
  static std::once_flag once;
  // Written only inside call_once, so a failed start is remembered and not tried again.
  static bool started = false;
  std::call_once(once, [] {
    started = enet_initialize() == 0;
    // The library keeps its clock base in a static: set it up before any
    // network thread reads it.
    if (started) enet_time_get();
  });
  return started;
}

std::string FormatIpv4(uint32_t host) {
  char text[16];
  std::snprintf(text, sizeof text, "%u.%u.%u.%u", host >> 24, (host >> 16) & 0xFF, (host >> 8) & 0xFF, host & 0xFF);
  return text;
}

bool ParseIpv4(const std::string& text, uint32_t& host) {
  in_addr addr{};
  if (text.empty() || ::inet_pton(AF_INET, text.c_str(), &addr) != 1) return false;
  host = FromNetworkOrder(addr.s_addr);
  return true;
}

namespace {
// A host name as the name service takes it: at most 253 characters, labels of
// 1 to 63 letters, digits and hyphens. Anything else is refused here, without
// a query.
bool IsValidHostName(const std::string& name) {
  if (name.empty() || name.size() > 253) return false;
  // Length of the label being read. It is 0 right after a dot, so "a..b" fails at its second dot.
  size_t label = 0;
  for (const char c : name) {
    if (c == '.') {
      if (label == 0) return false;
      label = 0;
    } else if (std::isalnum(static_cast<unsigned char>(c)) || c == '-') {
      if (++label > 63) return false;
    } else {
      return false;
    }
  }
  // One trailing dot is allowed, as in "example.com.", while "." alone has already failed in the
  // loop.
  return label != 0 || name.back() == '.';
}
}  // namespace

bool ResolveIpv4(const std::string& name, uint32_t& host) {
  if (ParseIpv4(name, host)) return true;
  if (!IsValidHostName(name)) return false;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  // Without a socket type the lookup would list the same address once for each type.
  hints.ai_socktype = SOCK_DGRAM;
  addrinfo* result = nullptr;
  if (::getaddrinfo(name.c_str(), nullptr, &hints, &result) != 0 || !result) return false;
  bool found = false;
  for (addrinfo* a = result; a; a = a->ai_next) {
    if (a->ai_family == AF_INET && a->ai_addrlen >= sizeof(sockaddr_in)) {
      host = FromNetworkOrder(reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr.s_addr);
      found = true;
      break;
    }
  }
  ::freeaddrinfo(result);
  return found;
}

bool IsUnicastIpv4(uint32_t host) {
  if (host == 0 || host >= 0xE0000000u) return false;
  ifaddrs* list = nullptr;
  // With no table to compare against, the range test above decides alone.
  if (::getifaddrs(&list) != 0) return true;
  bool unicast = true;
  for (ifaddrs* i = list; i && unicast; i = i->ifa_next) {
    if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET) continue;
    // The broadcast field shares its storage with the peer address of a point-to-point link.
    // Without the flag test, the far end of a tunnel would be taken for a broadcast address.
    if (!i->ifa_broadaddr || !(i->ifa_flags & IFF_BROADCAST)) continue;
    const uint32_t broadcast = FromNetworkOrder(reinterpret_cast<const sockaddr_in*>(i->ifa_broadaddr)->sin_addr.s_addr);
    if (broadcast == host) unicast = false;
  }
  ::freeifaddrs(list);
  return unicast;
}

// Clears the list first, so a failed read leaves it empty. Interfaces that are down and the
// loopback are included.
bool ReadIpv4AddressTable(std::vector<uint32_t>& addresses) {
  addresses.clear();
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return false;
  for (ifaddrs* i = list; i; i = i->ifa_next) {
    if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET) continue;
    addresses.push_back(FromNetworkOrder(reinterpret_cast<const sockaddr_in*>(i->ifa_addr)->sin_addr.s_addr));
  }
  ::freeifaddrs(list);
  return true;
}

bool ReadIpv4BroadcastTable(std::vector<uint32_t>& addresses) {
  addresses.clear();
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return false;
  for (ifaddrs* i = list; i; i = i->ifa_next) {
    if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET) continue;
    if (!(i->ifa_flags & IFF_UP) || !(i->ifa_flags & IFF_BROADCAST) || !i->ifa_broadaddr) continue;
    const uint32_t broadcast = FromNetworkOrder(reinterpret_cast<const sockaddr_in*>(i->ifa_broadaddr)->sin_addr.s_addr);
    if (broadcast == 0 || std::find(addresses.begin(), addresses.end(), broadcast) != addresses.end()) continue;
    addresses.push_back(broadcast);
  }
  ::freeifaddrs(list);
  return true;
}

bool IsBroadcastIpv4(uint32_t host) {
  if (host == 0xFFFFFFFFu || host == 0x7FFFFFFFu) return true;
  if (host == 0 || host >= 0xE0000000u) return false;
  std::vector<uint32_t> table;
  return ReadIpv4BroadcastTable(table) && std::find(table.begin(), table.end(), host) != table.end();
}

// ---------------------------------------------------------------------------

std::unique_ptr<CPlatDatagramSocket> CPlatDatagramSocket::Create(const SPlatNetAddress& bind) {
  if (!PlatNetStartup()) return nullptr;
  const ENetSocket s = enet_socket_create(ENET_SOCKET_TYPE_DATAGRAM);
  if (s == ENET_SOCKET_NULL) return nullptr;
  ENetAddress address;
  address.host = ToNetworkOrder(bind.host);
  address.port = bind.port;
  // No object owns the socket yet, so a failure here has to close it by hand.
  if (enet_socket_set_option(s, ENET_SOCKOPT_NONBLOCK, 1) != 0 || enet_socket_bind(s, &address) != 0) {
    enet_socket_destroy(s);
    return nullptr;
  }
  return std::unique_ptr<CPlatDatagramSocket>(new CPlatDatagramSocket(s));
}

CPlatDatagramSocket::~CPlatDatagramSocket() { enet_socket_destroy(m_socket); }

// The interface table is read again for each destination that passes the range test, so a changed
// network configuration counts from the next datagram.
bool CPlatDatagramSocket::SendTo(const SPlatNetAddress& to, const uint8_t* data, size_t size) {
  if (!IsUnicastIpv4(to.host) || to.port == 0) return false;
  return Send(to, data, size);
}

bool CPlatDatagramSocket::SendBroadcast(const SPlatNetAddress& to, const uint8_t* data, size_t size) {
  if (!IsBroadcastIpv4(to.host) || to.port == 0) return false;
  // The flag is set only after the option took effect, so a failed attempt is repeated at the next
  // broadcast.
  if (!m_broadcast) {
    if (enet_socket_set_option(m_socket, ENET_SOCKOPT_BROADCAST, 1) != 0) return false;
    m_broadcast = true;
  }
  return Send(to, data, size);
}

bool CPlatDatagramSocket::Send(const SPlatNetAddress& to, const uint8_t* data, size_t size) {
  ENetAddress address;
  address.host = ToNetworkOrder(to.host);
  // ENet takes the port in host order, unlike the address, so it isn't swapped.
  address.port = to.port;
  ENetBuffer buffer;
  // ENetBuffer serves sending and receiving and has no const form; sending only reads the bytes.
  buffer.data = const_cast<uint8_t*>(data);
  buffer.dataLength = size;
  // ENet returns 0 when the send would block, so a full socket buffer also gives false for a
  // datagram that has data. Nothing is queued for a later try.
  return enet_socket_send(m_socket, &address, &buffer, 1) == static_cast<int>(size);
}

int CPlatDatagramSocket::Receive(SPlatNetAddress& from, uint8_t* buffer, size_t capacity) {
  ENetAddress address{};
  ENetBuffer b;
  b.data = buffer;
  b.dataLength = capacity;
  // The library reports a datagram cut to the buffer as an error and drops it.
  const int n = enet_socket_receive(m_socket, &address, &b, 1);
  // `from` is filled in only when data arrived.
  if (n <= 0) return n;
  from.host = FromNetworkOrder(address.host);
  from.port = address.port;
  return n;
}

// Tells which port the system picked after a bind to port 0. A failure gives host 0 and port 0.
SPlatNetAddress CPlatDatagramSocket::GetBoundAddress() const {
  ENetAddress address{};
  if (enet_socket_get_address(m_socket, &address) != 0) return {};
  return {FromNetworkOrder(address.host), address.port};
}

// If no eventfd can be had the handle is negative; Signal and Drain then do nothing and
// PlatNetWait skips it.
CPlatWakeEvent::CPlatWakeEvent() : m_handle(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

CPlatWakeEvent::~CPlatWakeEvent() {
  if (m_handle >= 0) ::close(m_handle);
}

void CPlatWakeEvent::Signal() {
  // exchange returns the previous value, so of several threads signalling at once only the one
  // that turned the flag on writes.
  if (m_handle < 0 || m_signalled.exchange(true, std::memory_order_acq_rel)) return;
  const uint64_t one = 1;
  [[maybe_unused]] const ssize_t n = ::write(m_handle, &one, sizeof one);
}

void CPlatWakeEvent::Drain() {
  // Cleared before the read: a signal from now on writes again, so none is
  // lost (at worst the thread wakes once more for nothing). The read runs
  // even when the flag was clear, for the write of a signal that set the
  // flag just before the previous drain.
  m_signalled.store(false, std::memory_order_release);
  // An eventfd is read as eight bytes, and one read resets its whole count to zero. When the count
  // is already zero the non-blocking read returns at once.
  uint64_t value;
  if (m_handle >= 0) {
    [[maybe_unused]] const ssize_t n = ::read(m_handle, &value, sizeof value);
  }
}

// Doesn't report which handle became ready, so the caller has to try each one. A wake event stays
// readable until it is drained, and waiting again before that returns immediately.
void PlatNetWait(const int* handles, size_t count, uint32_t timeoutMs) {
  pollfd fds[8];
  nfds_t n = 0;
  // Negative handles take up no slot; usable handles beyond the eighth are not watched.
  for (size_t i = 0; i < count && n < 8; ++i) {
    if (handles[i] < 0) continue;
    fds[n].fd = handles[i];
    fds[n].events = POLLIN;
    fds[n].revents = 0;
    ++n;
  }
  ::poll(fds, n, static_cast<int>(timeoutMs));
}

}  // namespace plat
