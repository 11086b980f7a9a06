// Every datagram the process sends passes through this hook: searching,
// joining, playing and leaving send to unicast addresses on the loopback only,
// no socket is left allowed to broadcast, and a session password is never
// on the wire.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <linux/netlink.h>
#include <dlfcn.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>
#include <map>
#include <mutex>
#include <set>

#include "support/NetTestKit.h"
#include "platform/net/PlatNet.h"

namespace {

// Shared by the hooks and the tests, and guarded by the mutex because the hooks run on whichever
// thread makes the call. As a multiset, destinations counts datagrams and not distinct addresses:
// three sends to one address make three entries.
struct SHookLog {
  std::mutex mutex;
  std::multiset<uint32_t> destinations;  // IPv4, host order
  std::map<int, int> broadcast;  // socket: the last SO_BROADCAST value set
  int otherFamilies = 0;
  std::string bytes;  // every datagram sent, one after the other
};
// Tested by the hooks before they take the lock, hence atomic. While it is false, calls pass
// through without leaving a trace.
std::atomic<bool> g_recording{false};

// Built on first use, so a hook that runs before this file's other globals are ready still finds a
// complete log.
SHookLog& Log() {
  static SHookLog log;
  return log;
}

void RecordBytes(const void* data, size_t length) {
  if (!g_recording || !data) return;
  std::lock_guard<std::mutex> lock(Log().mutex);
  Log().bytes.append(static_cast<const char*>(data), length);
}

// A send without an address, as on a connected socket, leaves no destination. An AF_INET name
// shorter than sockaddr_in is not read as one and counts under otherFamilies.
void Record(const void* name, socklen_t length) {
  if (!g_recording || !name) return;
  std::lock_guard<std::mutex> lock(Log().mutex);
  const auto* address = static_cast<const sockaddr*>(name);
  if (length >= sizeof(sockaddr_in) && address->sa_family == AF_INET) {
    Log().destinations.insert(ntohl(reinterpret_cast<const sockaddr_in*>(address)->sin_addr.s_addr));
  } else if (address->sa_family != AF_NETLINK) {  // the kernel's interface table, not the network
    ++Log().otherFamilies;
  }
}

template <class F>
F Next(const char* name) {
  // RTLD_NEXT looks for the symbol after this object in search order and so finds the system's
  // function. A plain lookup by name could return the hook itself and recurse without end.
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

// A host and a client on a free port of 127.0.0.1.
struct SHookPeers {
  // Member order counts here: the port is needed by both connections, and the list at the end
  // takes pointers from both.
  uint16_t port = NetFreePort();
  std::unique_ptr<CNetConnectionDPlay> host =
      std::make_unique<CNetConnectionDPlay>(u"Host", false, NetTestOptions(port));
  std::unique_ptr<CNetConnectionDPlay> client =
      std::make_unique<CNetConnectionDPlay>(u"Client", false, NetTestOptions(port));
  std::vector<CNetConnection*> all{host.get(), client.get()};
};

}  // namespace

// A definition in the program is found before the C library's, so calls from linked shared
// libraries land here too. Logging comes before the real call, and a send that then fails is
// recorded all the same.
extern "C" ssize_t sendto(int fd, const void* buffer, size_t length, int flags, const sockaddr* to, socklen_t toLength) {
  static const auto next = Next<ssize_t (*)(int, const void*, size_t, int, const sockaddr*, socklen_t)>("sendto");
  Record(to, toLength);
  RecordBytes(buffer, length);
  return next(fd, buffer, length, flags, to, toLength);
}

extern "C" ssize_t sendmsg(int fd, const msghdr* message, int flags) {
  static const auto next = Next<ssize_t (*)(int, const msghdr*, int)>("sendmsg");
  if (message) {
    Record(message->msg_name, message->msg_namelen);
    // The pieces of one message are appended in order, so text split over two buffers is joined
    // again in the log, as long as no other thread logs in between.
    for (size_t i = 0; i < message->msg_iovlen; ++i) RecordBytes(message->msg_iov[i].iov_base, message->msg_iov[i].iov_len);
  }
  return next(fd, message, flags);
}

// The C library's header declares this function as not throwing, and the definition has to match
// that.
extern "C" int setsockopt(int fd, int level, int option, const void* value, socklen_t length) noexcept {
  static const auto next = Next<int (*)(int, int, int, const void*, socklen_t)>("setsockopt");
  if (g_recording && level == SOL_SOCKET && option == SO_BROADCAST && value && length >= sizeof(int)) {
    std::lock_guard<std::mutex> lock(Log().mutex);
    // The value is kept per descriptor and overwritten by later calls, so turning the option on
    // and then off leaves 0.
    Log().broadcast[fd] = *static_cast<const int*>(value);
  }
  return next(fd, level, option, value, length);
}

TEST_F(CNetTest, NetSocketHookSeesUnicastLoopbackDestinationsOnly) {
  g_recording = true;
  {
    SHookPeers peers;
    const uint16_t port = peers.port;
    CNetConnectionDPlay* host = peers.host.get();
    CNetConnectionDPlay* client = peers.client.get();
    const std::vector<CNetConnection*>& all = peers.all;
    const std::string none;
    CNetJoinedSession* hs = host->StartHost(u"S", u"", 4, NetView(none), NetView(none));
    ASSERT_NE(hs, nullptr);
    CNetConnectionRecorder found;
    client->AddListener(&found, "test");
    ASSERT_TRUE(client->EnumSessions("", "", false));
    ASSERT_TRUE(NetPump(all, [&] { return !found.found.empty(); }));
    client->CancelEnumSessions();
    // The recorder is declared after the peers and is destroyed before them, so it has to be taken
    // off the client first.
    client->RemoveListener(&found);
    CNetJoinedSession* cs = Join(*client, all, port);
    ASSERT_NE(cs, nullptr);
    CNetSessionRecorder rec;
    hs->AddListener(&rec, "test");
    const std::string hello = "hello";
    cs->SendToAll(kNetChannelChat, 711, NetView(hello), 0);
    ASSERT_TRUE(NetPump(all, [&] { return rec.received.size() == 1; }));
    hs->RemoveListener(&rec);
    cs->Leave();
    host->StopHost();

    // The platform refuses what is not unicast.
    auto socket = plat::CPlatDatagramSocket::Create({plat::kPlatLoopback, 0});
    ASSERT_NE(socket, nullptr);
    const uint8_t byte = 0;
    EXPECT_FALSE(socket->SendTo({0xFFFFFFFF, 2802}, &byte, 1));
    EXPECT_FALSE(socket->SendTo({0xE0000001, 2802}, &byte, 1));
    EXPECT_FALSE(socket->SendTo({0, 2802}, &byte, 1));
    std::vector<uint32_t> table;
    ASSERT_TRUE(plat::ReadIpv4AddressTable(table));
  }
  // Recording ends after the inner block, so the destruction of the peers is covered too. It is
  // switched off before the lock is taken because the mutex is not recursive, and a recording hook
  // on this thread would block on it.
  g_recording = false;
  std::lock_guard<std::mutex> lock(Log().mutex);
  // Keeps the loop from passing on an empty log.
  EXPECT_GT(Log().destinations.size(), 10u);
  for (uint32_t destination : Log().destinations) {
    EXPECT_EQ(destination, plat::kPlatLoopback) << plat::FormatIpv4(destination);
  }
  EXPECT_EQ(Log().otherFamilies, 0);
  // The transport library turns broadcasting on when it makes its socket; it
  // is off again before the socket is used.
  for (const auto& [fd, on] : Log().broadcast) EXPECT_EQ(on, 0) << fd;
}

TEST_F(CNetTest, NetSocketHookSeesNoSessionPasswordOnTheWire) {
  const std::u16string password = u"Gate of the Seven Winds";
  {
    std::lock_guard<std::mutex> lock(Log().mutex);
    // The log lives as long as the process, so bytes from an earlier test have to go first.
    Log().bytes.clear();
  }
  g_recording = true;
  {
    SHookPeers peers;
    const std::string none;
    ASSERT_NE(peers.host->StartHost(u"S", password, 4, NetView(none), NetView(none)), nullptr);
    // One letter short, so the join is refused with code 12. This attempt shares all but the last
    // of the eight-unit stretches searched for below, so the search covers a refused password as
    // well.
    EXPECT_EQ(TryJoin(*peers.client, peers.all, peers.port, "data", u"Gate of the Seven Wind"), 12u);
    ASSERT_NE(Join(*peers.client, peers.all, peers.port, "data", password), nullptr);
    peers.host->StopHost();
  }
  g_recording = false;
  // Two forms are searched: wide holds each unit low byte first, narrow the low byte alone. The
  // letter G gives 47 00 in the one and 47 in the other.
  std::string wide, narrow;
  for (char16_t unit : password) {
    wide += char(unit & 0xFF);
    wide += char(unit >> 8);
    narrow += char(unit);
  }
  std::lock_guard<std::mutex> lock(Log().mutex);
  EXPECT_GT(Log().bytes.size(), 100u);
  // Neither whole nor any eight units of it.
  for (size_t i = 0; i + 8 <= password.size(); ++i) {
    // With 23 units, i runs from 0 to 15. The last wide stretch starts at byte 30 and ends at 46,
    // the full length.
    EXPECT_EQ(Log().bytes.find(wide.substr(2 * i, 16)), std::string::npos) << i;
    EXPECT_EQ(Log().bytes.find(narrow.substr(i, 8)), std::string::npos) << i;
  }
}
