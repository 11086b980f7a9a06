#pragma once
// TLS over a connected, non-blocking TCP socket (GnuTLS): the client's side
// only. The server's certificate is checked against a pinned SHA-256
// fingerprint when one is given, else against a CA file (or the system's
// trust store) and the host name; a certificate that fails ends the
// connection in the handshake.

#include <cstddef>
#include <memory>
#include <string>

namespace plat {

struct SPlatTlsParams {
  bool enabled = false;
  std::string caFile;     // PEM; empty: the system's trust store
  std::string pinSha256;  // hex digits of the certificate's SHA-256 (":" allowed)
};

class CPlatTlsSession {
 public:
  enum class EStep { Done, Again, Failed };

  // Null, with the reason in `error`, when the session cannot be set up.
  static std::unique_ptr<CPlatTlsSession> Create(int socket, const std::string& serverName,
                                                 const SPlatTlsParams& params, std::string& error);
  ~CPlatTlsSession();
  CPlatTlsSession(const CPlatTlsSession&) = delete;
  CPlatTlsSession& operator=(const CPlatTlsSession&) = delete;

  EStep Handshake(std::string& error);
  // Bytes taken or read; 0 when the socket would block; -1 on failure (with
  // `error`), and for Receive -2 when the peer ended the stream.
  long Send(const char* data, size_t size, std::string& error);
  long Receive(char* data, size_t size, std::string& error);

 private:
  struct SState;
  explicit CPlatTlsSession(std::unique_ptr<SState> state);
  bool CheckPin(std::string& error) const;
  std::unique_ptr<SState> m_state;
};

}  // namespace plat
