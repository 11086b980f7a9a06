/*
 * Runs TCP connections from repeated Update calls and hands out incoming ones through a small
 * listener. Connect goes straight to StartConnect for a dotted address and otherwise leaves the
 * name to a detached thread; Update then carries the socket through lookup, connect and TLS
 * handshake, and once it is Connected flushes before it reads. Outgoing bytes wait in m_sendQueue,
 * incoming ones in m_received. A connection's errors end in Fail, which drops the socket, session
 * and unsent bytes but keeps what was received.
 */
#include "platform/net/PlatTcp.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <thread>

namespace plat {

// The lookup's result, shared with its thread: a name service call cannot be
// cancelled, so a socket closed meanwhile leaves the thread to finish alone.
struct SPlatTcpLookup {
  std::mutex mutex;
  bool done = false;
  bool found = false;
  uint32_t host = 0;
};

namespace {

std::string TcpErrorText(const char* what, int error) { return std::string(what) + ": " + std::strerror(error); }

sockaddr_in TcpSocketAddress(uint32_t host, uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(host);
  address.sin_port = htons(port);
  return address;
}

}  // namespace

std::unique_ptr<CPlatTcpSocket> CPlatTcpSocket::Connect(const std::string& host, uint16_t port,
                                                        const SPlatTlsParams& tls) {
  std::unique_ptr<CPlatTcpSocket> socket(new CPlatTcpSocket());
  socket->m_port = port;
  socket->m_host = host;
  socket->m_tlsParams = tls;
  uint32_t address = 0;
  if (port == 0) {
    socket->Fail("bad port 0");
  } else if (ParseIpv4(host, address)) {
    socket->StartConnect(address);
  } else {
    // The thread gets its own reference to the result and its own copy of the name, so it touches
    // neither the socket nor the caller's string.
    auto lookup = std::make_shared<SPlatTcpLookup>();
    socket->m_lookup = lookup;
    // ResolveIpv4 refuses malformed names itself, without a query.
    std::thread([lookup, host] {
      uint32_t found = 0;
      const bool ok = ResolveIpv4(host, found);
      // Locked only after the query has returned, so Update never waits for the name service.
      const std::lock_guard<std::mutex> lock(lookup->mutex);
      lookup->found = ok;
      lookup->host = found;
      lookup->done = true;
    }).detach();
  }
  return socket;
}

CPlatTcpSocket::~CPlatTcpSocket() { CloseSocket(); }

// Looked-up hosts pass through here as well, so a name that resolves to a non-unicast address
// fails like a dotted one.
void CPlatTcpSocket::StartConnect(uint32_t host) {
  if (!IsUnicastIpv4(host)) {
    Fail("not a unicast address: " + FormatIpv4(host));
    return;
  }
  m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (m_socket < 0) {
    Fail(TcpErrorText("socket", errno));
    return;
  }
  // Lines are small and answered: send them at once.
  const int one = 1;
  ::setsockopt(m_socket, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  const sockaddr_in address = TcpSocketAddress(host, m_port);
  if (::connect(m_socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
    m_state = EPlatTcpState::Connected;
  } else if (errno == EINPROGRESS) {
    m_state = EPlatTcpState::Connecting;
  } else {
    Fail(TcpErrorText("connect", errno));
  }
}

void CPlatTcpSocket::Fail(std::string error) {
  CloseSocket();
  m_state = EPlatTcpState::Failed;
  m_error = std::move(error);
}

// The session goes before the descriptor it works on, and the -1 makes a second call harmless.
// Dropping m_lookup gives up only this side's reference; a running thread keeps the result alive.
void CPlatTcpSocket::CloseSocket() {
  m_tls.reset();
  m_handshaking = false;
  if (m_socket >= 0) ::close(m_socket);
  m_socket = -1;
  m_lookup.reset();
  m_sendQueue.clear();
  m_sendOffset = 0;
}

void CPlatTcpSocket::Close() {
  if (m_state == EPlatTcpState::Failed || m_state == EPlatTcpState::Closed) return;
  CloseSocket();
  m_state = EPlatTcpState::Closed;
}

// Phases follow one another within one call as far as each is ready: a finished lookup starts the
// connect and polls it at once. A failure changes the state, so later phases are skipped.
void CPlatTcpSocket::Update() {
  if (m_state == EPlatTcpState::Resolving) {
    bool done = false, found = false;
    uint32_t host = 0;
    {
      const std::lock_guard<std::mutex> lock(m_lookup->mutex);
      done = m_lookup->done;
      found = m_lookup->found;
      host = m_lookup->host;
    }
    if (!done) return;
    // Done after the lock's scope has ended: this may be the last reference, and a mutex must not
    // be destroyed while held.
    m_lookup.reset();
    if (!found) {
      Fail("cannot resolve the host name");
      return;
    }
    StartConnect(host);
  }
  if (m_state == EPlatTcpState::Connecting) {
    pollfd fd{m_socket, POLLOUT, 0};
    if (::poll(&fd, 1, 0) == 0) return;
    // A socket turns writable when the connect fails as well as when it succeeds; SO_ERROR tells
    // which.
    int error = 0;
    socklen_t size = sizeof error;
    if (::getsockopt(m_socket, SOL_SOCKET, SO_ERROR, &error, &size) != 0) error = errno;
    if (error != 0) {
      Fail(TcpErrorText("connect", error));
      return;
    }
    // With TLS the state stays Connecting, so later calls come through here again; m_handshaking
    // keeps them from starting a second session.
    if (!m_tlsParams.enabled) {
      m_state = EPlatTcpState::Connected;
    } else if (!m_handshaking && !StartTls()) {
      return;
    }
  }
  if (m_handshaking) {
    std::string error;
    const CPlatTlsSession::EStep step = m_tls->Handshake(error);
    if (step == CPlatTlsSession::EStep::Failed) {
      Fail(error);
      return;
    }
    if (step == CPlatTlsSession::EStep::Again) return;
    m_handshaking = false;
    m_state = EPlatTcpState::Connected;
  }
  if (m_state != EPlatTcpState::Connected) return;
  Flush();
  // Flush may have failed and closed the socket.
  if (m_state == EPlatTcpState::Connected) Read();
}

bool CPlatTcpSocket::StartTls() {
  std::string error;
  m_tls = CPlatTlsSession::Create(m_socket, m_host, m_tlsParams, error);
  if (!m_tls) {
    Fail(error);
    return false;
  }
  m_handshaking = true;
  return true;
}

// Only one of the two loops does the work, depending on m_tls. When the socket takes no more,
// m_sendOffset marks where the next Update goes on.
void CPlatTcpSocket::Flush() {
  while (m_tls && m_sendOffset < m_sendQueue.size()) {
    std::string error;
    const long n = m_tls->Send(m_sendQueue.data() + m_sendOffset, m_sendQueue.size() - m_sendOffset, error);
    if (n < 0) {
      Fail(error);
      return;
    }
    if (n == 0) break;
    m_sendOffset += static_cast<size_t>(n);
  }
  while (!m_tls && m_sendOffset < m_sendQueue.size()) {
    // Without MSG_NOSIGNAL, writing to a connection the peer has closed would raise SIGPIPE, which
    // by default ends the process.
    const ssize_t n = ::send(m_socket, m_sendQueue.data() + m_sendOffset, m_sendQueue.size() - m_sendOffset, MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) break;
      Fail(TcpErrorText("send", errno));
      return;
    }
    m_sendOffset += static_cast<size_t>(n);
  }
  // With 1000 bytes queued and 600 sent, 600 > 500 and the remaining 400 move to the front; with
  // 400 sent only the offset advances.
  if (m_sendOffset == m_sendQueue.size()) {
    m_sendQueue.clear();
    m_sendOffset = 0;
  } else if (m_sendOffset > m_sendQueue.size() / 2) {
    // Sent bytes leave the front once they are the larger part, so the queue
    // costs linear time overall.
    m_sendQueue.erase(0, m_sendOffset);
    m_sendOffset = 0;
  }
}

void CPlatTcpSocket::Read() {
  char buffer[16384];
  while (m_tls) {
    std::string error;
    const long n = m_tls->Receive(buffer, sizeof buffer, error);
    if (n > 0) {
      m_received.append(buffer, static_cast<size_t>(n));
      continue;
    }
    // The session marks the end of the stream with -2, so this is tested before the general n < 0.
    // A 0 means nothing to read yet.
    if (n == -2) {
      CloseSocket();
      m_state = EPlatTcpState::Closed;
      m_error = "connection closed by the peer";
    } else if (n < 0) {
      Fail(error);
    }
    return;
  }
  for (;;) {
    const ssize_t n = ::recv(m_socket, buffer, sizeof buffer, 0);
    if (n > 0) {
      m_received.append(buffer, static_cast<size_t>(n));
      continue;
    }
    if (n == 0) {
      CloseSocket();
      m_state = EPlatTcpState::Closed;
      m_error = "connection closed by the peer";
      return;
    }
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) Fail(TcpErrorText("receive", errno));
    return;
  }
}

bool CPlatTcpSocket::Send(std::string_view bytes) {
  if (m_state == EPlatTcpState::Closed || m_state == EPlatTcpState::Failed) return false;
  // Each append passes this test, so the queue never exceeds the limit and the subtraction cannot
  // wrap. With 1048000 bytes waiting, 576 more fit and 577 fail the connection.
  if (bytes.size() > kMaxSendQueue - GetQueuedBytes()) {
    Fail("send queue full");
    return false;
  }
  m_sendQueue.append(bytes);
  return true;
}

size_t CPlatTcpSocket::Receive(std::string& out) {
  const size_t n = m_received.size();
  out.append(m_received);
  m_received.clear();
  return n;
}

// ---------------------------------------------------------------------------

std::unique_ptr<CPlatTcpListener> CPlatTcpListener::Create(const SPlatNetAddress& bind) {
  const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (s < 0) return nullptr;
  // Lets the port be bound again while old connections on it linger in TIME_WAIT.
  const int one = 1;
  ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  const sockaddr_in address = TcpSocketAddress(bind.host, bind.port);
  if (::bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || ::listen(s, 16) != 0) {
    ::close(s);
    return nullptr;
  }
  return std::unique_ptr<CPlatTcpListener>(new CPlatTcpListener(s));
}

CPlatTcpListener::~CPlatTcpListener() { ::close(m_socket); }

std::unique_ptr<CPlatTcpSocket> CPlatTcpListener::Accept() {
  const int s = ::accept4(m_socket, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
  if (s < 0) return nullptr;
  std::unique_ptr<CPlatTcpSocket> socket(new CPlatTcpSocket());
  socket->m_socket = s;
  // Connected at once and without m_tls, so Flush and Read use plain send and recv.
  socket->m_state = EPlatTcpState::Connected;
  return socket;
}

// Asks the system, so a listener created with port 0 reports the port it was given.
SPlatNetAddress CPlatTcpListener::GetBoundAddress() const {
  sockaddr_in address{};
  socklen_t size = sizeof address;
  if (::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &size) != 0) return {};
  return {ntohl(address.sin_addr.s_addr), ntohs(address.sin_port)};
}

}  // namespace plat
