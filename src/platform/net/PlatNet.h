#pragma once
// IPv4 addresses, plain datagram sockets and the wake-up handle of the network
// thread. Every destination is checked: the game never sends to a multicast
// address, and to a broadcast address only through SendBroadcast, which the
// session search of the local network uses when the player's settings ask for
// it.

#include <cstddef>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace plat {

// An IPv4 address as a.b.c.d = (a << 24) | (b << 16) | (c << 8) | d, and a port.
struct SPlatNetAddress {
  uint32_t host = 0;
  uint16_t port = 0;

  bool operator==(const SPlatNetAddress& other) const = default;
};

inline constexpr uint32_t kPlatLoopback = 0x7F000001;

// Starts the socket library once per process; false when it cannot start.
bool PlatNetStartup();

std::string FormatIpv4(uint32_t host);
// Dotted form only ("1.2.3.4"); false for anything else.
bool ParseIpv4(const std::string& text, uint32_t& host);
// A dotted address or a host name (looked up, may block); false when unknown.
// A malformed name (too long, bad characters) is refused without a query.
bool ResolveIpv4(const std::string& name, uint32_t& host);

// Not the any-address, not the limited broadcast, not multicast or reserved
// (224.0.0.0 and above), and not the broadcast address of a local interface.
bool IsUnicastIpv4(uint32_t host);

// The machine's IPv4 addresses in the order of its interface table.
// False when the table cannot be read.
bool ReadIpv4AddressTable(std::vector<uint32_t>& addresses);
// The broadcast addresses of the machine's interfaces that are up, in the
// order of its interface table, each once. False when the table cannot be read.
bool ReadIpv4BroadcastTable(std::vector<uint32_t>& addresses);
// The limited broadcast, the loopback network's broadcast (127.255.255.255)
// or the broadcast address of a local interface.
bool IsBroadcastIpv4(uint32_t host);

// A datagram socket, not blocking. Sends to a destination that is not unicast
// are refused.
class CPlatDatagramSocket {
 public:
  // Bound to `bind` (host 0: every interface, port 0: any port); null on failure.
  static std::unique_ptr<CPlatDatagramSocket> Create(const SPlatNetAddress& bind);
  ~CPlatDatagramSocket();
  CPlatDatagramSocket(const CPlatDatagramSocket&) = delete;
  CPlatDatagramSocket& operator=(const CPlatDatagramSocket&) = delete;

  bool SendTo(const SPlatNetAddress& to, const uint8_t* data, size_t size);
  // To a broadcast address only (IsBroadcastIpv4); broadcasting is switched
  // on for the socket at the first such send.
  bool SendBroadcast(const SPlatNetAddress& to, const uint8_t* data, size_t size);
  // One datagram: its size, 0 when none waits, -1 on an error or a datagram
  // larger than `capacity` (which is dropped).
  int Receive(SPlatNetAddress& from, uint8_t* buffer, size_t capacity);
  int GetHandle() const { return m_socket; }
  SPlatNetAddress GetBoundAddress() const;

 private:
  explicit CPlatDatagramSocket(int socket) : m_socket(socket) {}
  bool Send(const SPlatNetAddress& to, const uint8_t* data, size_t size);
  int m_socket;
  bool m_broadcast = false;
};

// Wakes a thread that waits in PlatNetWait. Signals coalesce: until the
// waiting thread drains the event, further signals cost no system call (the
// thread looks at everything signalled once it wakes).
class CPlatWakeEvent {
 public:
  CPlatWakeEvent();
  ~CPlatWakeEvent();
  CPlatWakeEvent(const CPlatWakeEvent&) = delete;
  CPlatWakeEvent& operator=(const CPlatWakeEvent&) = delete;

  void Signal();
  // Called by the woken thread before it looks at what was signalled.
  void Drain();
  int GetHandle() const { return m_handle; }

 private:
  int m_handle;
  std::atomic<bool> m_signalled{false};
};

// Waits until one of the handles can be read or `timeoutMs` passed.
void PlatNetWait(const int* handles, size_t count, uint32_t timeoutMs);

}  // namespace plat
