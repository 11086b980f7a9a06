#pragma once
// A TCP connection that never blocks the caller: the host name is looked up on
// a thread of its own, connecting, sending and receiving run from Update, which
// the owner calls every frame. Sends are queued and flushed as the socket
// takes them; received bytes collect until the owner takes them.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/net/PlatNet.h"
#include "platform/net/PlatTls.h"

namespace plat {

enum class EPlatTcpState : uint8_t {
  Resolving,   // the host name is being looked up
  Connecting,  // the connection is being made
  Connected,
  Closed,      // closed by us, or the peer ended the stream
  Failed,      // lookup, connection or transfer failed: see GetError
};

struct SPlatTcpLookup;

class CPlatTcpSocket {
 public:
  // Bytes queued for sending beyond which Send refuses and the connection fails
  // (a peer that reads nothing must not make us hold memory without bound).
  static constexpr size_t kMaxSendQueue = 1u << 20;

  // Starts a connection to `host` (dotted or a name) on `port`, with TLS when
  // `tls` enables it (the state stays Connecting through the handshake; a
  // refused certificate fails the connection). Never null: a failure shows
  // as the state Failed with its error.
  static std::unique_ptr<CPlatTcpSocket> Connect(const std::string& host, uint16_t port,
                                                 const SPlatTlsParams& tls = {});
  ~CPlatTcpSocket();
  CPlatTcpSocket(const CPlatTcpSocket&) = delete;
  CPlatTcpSocket& operator=(const CPlatTcpSocket&) = delete;

  // Advances the lookup and the connection, sends what the socket takes and
  // reads what has arrived.
  void Update();
  // Queues bytes (also while resolving or connecting); false once closed or
  // failed, or when the queue would pass kMaxSendQueue (the connection fails).
  bool Send(std::string_view bytes);
  // Moves the received bytes to the end of `out`; the count moved.
  size_t Receive(std::string& out);
  // Closes at once; what is still queued is dropped.
  void Close();

  EPlatTcpState GetState() const { return m_state; }
  // Why the connection failed or ended ("" while it runs or after Close).
  const std::string& GetError() const { return m_error; }
  // Bytes still queued for sending.
  size_t GetQueuedBytes() const { return m_sendQueue.size() - m_sendOffset; }
  // The socket's handle for waiting (PlatNetWait); -1 while resolving.
  int GetHandle() const { return m_socket; }

 private:
  friend class CPlatTcpListener;
  CPlatTcpSocket() = default;
  void StartConnect(uint32_t host);
  void Fail(std::string error);
  void CloseSocket();
  void Flush();
  void Read();
  bool StartTls();

  EPlatTcpState m_state = EPlatTcpState::Resolving;
  int m_socket = -1;
  uint16_t m_port = 0;
  std::string m_error;
  std::string m_sendQueue;
  size_t m_sendOffset = 0;
  std::string m_received;
  std::shared_ptr<SPlatTcpLookup> m_lookup;
  std::string m_host;
  SPlatTlsParams m_tlsParams;
  std::unique_ptr<CPlatTlsSession> m_tls;
  bool m_handshaking = false;
};

// A listening TCP socket, not blocking (test servers and local tools).
class CPlatTcpListener {
 public:
  // Bound to `bind` (port 0: any free port); null on failure.
  static std::unique_ptr<CPlatTcpListener> Create(const SPlatNetAddress& bind);
  ~CPlatTcpListener();
  CPlatTcpListener(const CPlatTcpListener&) = delete;
  CPlatTcpListener& operator=(const CPlatTcpListener&) = delete;

  // The next waiting connection, connected; null when none waits.
  std::unique_ptr<CPlatTcpSocket> Accept();
  SPlatNetAddress GetBoundAddress() const;
  int GetHandle() const { return m_socket; }

 private:
  explicit CPlatTcpListener(int socket) : m_socket(socket) {}
  int m_socket;
};

}  // namespace plat
