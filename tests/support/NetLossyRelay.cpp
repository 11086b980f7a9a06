/*
 * A single thread owns both sockets and all queued datagrams: Run reads whatever has arrived, lets
 * the current rule drop it or queue one or two copies with a due time, then sends the copies that
 * have come due. The front socket faces the client and the back socket the server, so the socket a
 * datagram arrives on tells its direction. Other threads share only the rule, the counters and the
 * stop flag with it, the first two under the mutex.
 */
#include "support/NetLossyRelay.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <queue>
#include <stdexcept>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Port 0 in the bind lets the system pick a free port, which getsockname then reads back. The
// socket is non-blocking because Run reads until nothing is left.
int OpenLoopbackSocket(uint16_t* port) {
  const int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (s < 0) throw std::runtime_error("relay: no socket");
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof a;
  if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &length) != 0) {
    ::close(s);
    throw std::runtime_error("relay: cannot bind");
  }
  if (port) *port = ntohs(a.sin_port);
  return s;
}

struct SPending {
  Clock::time_point due;
  uint64_t order;
  bool toServer;
  std::vector<char> bytes;
  // Orders by due time, then by arrival, so that with std::greater the earliest copy is on top.
  // Datagram 3 due at 40 ms and datagram 4 due at 10 ms leave as 4, 3; equal due times keep
  // arrival order.
  bool operator>(const SPending& other) const { return due != other.due ? due > other.due : order > other.order; }
};

}  // namespace

CTestLossyRelay::CTestLossyRelay(uint16_t serverPort, uint64_t seed) : m_serverPort(serverPort), m_random(seed) {
  m_front = OpenLoopbackSocket(&m_port);
  m_back = OpenLoopbackSocket(nullptr);
  // Started last, since Run uses both sockets from its first pass.
  m_thread = std::thread([this] { Run(); });
}

CTestLossyRelay::~CTestLossyRelay() {
  // Run looks at the flag once per pass and polls for at most 5 ms, so the join is short. The
  // sockets close only after it, when nobody polls them any more.
  m_stop = true;
  m_thread.join();
  ::close(m_front);
  ::close(m_back);
}

// Applies to datagrams read from now on; copies already queued still go out at their old due time,
// even under `silent`.
void CTestLossyRelay::SetRule(const STestLinkRule& rule) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_rule = rule;
}

CTestLossyRelay::SStats CTestLossyRelay::GetStats() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_stats;
}

void CTestLossyRelay::Run() {
  std::priority_queue<SPending, std::vector<SPending>, std::greater<>> pending;
  uint64_t order = 0;
  sockaddr_in client{};
  bool hasClient = false;
  sockaddr_in server{};
  server.sin_family = AF_INET;
  server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  server.sin_port = htons(m_serverPort);
  // Larger than any UDP payload over IPv4, so no datagram is cut short.
  std::vector<char> buffer(65536);

  while (!m_stop) {
    int wait = 5;
    if (!pending.empty()) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(pending.top().due - Clock::now());
      // A copy already overdue gives a negative time, which poll would take as waiting without
      // limit; hence the clamp to 0.
      wait = int(std::max<int64_t>(0, std::min<int64_t>(wait, left.count())));
    }
    pollfd fds[2] = {{m_front, POLLIN, 0}, {m_back, POLLIN, 0}};
    ::poll(fds, 2, wait);

    for (int side = 0; side < 2; ++side) {
      for (;;) {
        sockaddr_in from{};
        socklen_t length = sizeof from;
        const ssize_t n = ::recvfrom(side == 0 ? m_front : m_back, buffer.data(), buffer.size(), 0,
                                     reinterpret_cast<sockaddr*>(&from), &length);
        if (n < 0) break;
        if (side == 0) {
          // Replies go to whoever sent to the front last, so a client that comes back from a new
          // port is followed.
          client = from;
          hasClient = true;
        } else if (from.sin_port != server.sin_port) {
          continue;
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        std::uniform_real_distribution<double> chance(0.0, 1.0);
        // The distribution needs min <= max: with a minimum of 20 and a maximum left at 0, every
        // copy waits 20 ms.
        std::uniform_int_distribution<uint32_t> delay(m_rule.minDelayMs, std::max(m_rule.minDelayMs, m_rule.maxDelayMs));
        if (m_rule.silent || chance(m_random) < m_rule.loss) {
          ++m_stats.dropped;
          continue;
        }
        const int copies = chance(m_random) < m_rule.duplicate ? 2 : 1;
        if (copies == 2) ++m_stats.duplicated;
        for (int c = 0; c < copies; ++c) {
          // Each copy draws its own delay, so a duplicate may arrive well after its twin or after
          // later datagrams.
          pending.push({Clock::now() + std::chrono::milliseconds(delay(m_random)), order++, side == 0,
                        std::vector<char>(buffer.begin(), buffer.begin() + n)});
        }
      }
    }

    while (!pending.empty() && pending.top().due <= Clock::now()) {
      const SPending& p = pending.top();
      if (p.toServer) {
        ::sendto(m_back, p.bytes.data(), p.bytes.size(), 0, reinterpret_cast<const sockaddr*>(&server), sizeof server);
      } else if (hasClient) {
        ::sendto(m_front, p.bytes.data(), p.bytes.size(), 0, reinterpret_cast<const sockaddr*>(&client), sizeof client);
      }
      {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_stats.forwarded;
      }
      pending.pop();
    }
  }
}
