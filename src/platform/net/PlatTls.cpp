/*
 * Runs the client side of TLS through GnuTLS over a non-blocking socket that the caller owns and
 * closes. Create settles how the server is checked: by a pinned SHA-256 fingerprint if one is
 * given, otherwise against a CA file or the system's trust store. The caller repeats Handshake
 * while it returns Again, and uses Send and Receive only after Done. A call that would block is
 * reported as Again or 0, to be tried again later.
 */
#include "platform/net/PlatTls.h"

#include <gnutls/gnutls.h>
#include <gnutls/crypto.h>
#include <gnutls/x509.h>

#include <cctype>

namespace plat {

struct CPlatTlsSession::SState {
  gnutls_certificate_credentials_t credentials = nullptr;
  gnutls_session_t session = nullptr;
  std::string serverName;
  std::string pin;  // lower-case hex without separators; empty: CA checked
  // The session refers to the credentials without copying them, so it is released first. The null
  // checks cover a Create that returned early.
  ~SState() {
    if (session) gnutls_deinit(session);
    if (credentials) gnutls_certificate_free_credentials(credentials);
  }
};

namespace {

std::string TlsErrorText(const char* what, int code) { return std::string(what) + ": " + gnutls_strerror(code); }

bool TlsWouldBlock(int code) { return code == GNUTLS_E_AGAIN || code == GNUTLS_E_INTERRUPTED; }

}  // namespace

CPlatTlsSession::CPlatTlsSession(std::unique_ptr<SState> state) : m_state(std::move(state)) {}
CPlatTlsSession::~CPlatTlsSession() = default;

std::unique_ptr<CPlatTlsSession> CPlatTlsSession::Create(int socket, const std::string& serverName,
                                                         const SPlatTlsParams& params, std::string& error) {
  auto state = std::make_unique<SState>();
  state->serverName = serverName;
  // Colons are dropped and letters lowered, so "AB:cd" becomes "abcd", the form CheckPin builds
  // from the digest.
  for (const char c : params.pinSha256) {
    if (std::isxdigit(static_cast<unsigned char>(c))) {
      state->pin += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    } else if (c != ':') {
      error = "the pinned fingerprint is not hexadecimal";
      return nullptr;
    }
  }
  // 32 bytes make 64 hex digits. A pin of nothing but colons also stops here, instead of passing
  // for no pin and falling back to the CA check.
  if (!params.pinSha256.empty() && state->pin.size() != 64) {
    error = "the pinned fingerprint is not a SHA-256";
    return nullptr;
  }
  int rc = gnutls_certificate_allocate_credentials(&state->credentials);
  if (rc < 0) {
    error = TlsErrorText("TLS credentials", rc);
    return nullptr;
  }
  // With a pin no CA is loaded and no chain is verified: CheckPin alone decides.
  if (state->pin.empty()) {
    rc = params.caFile.empty() ? gnutls_certificate_set_x509_system_trust(state->credentials)
                               : gnutls_certificate_set_x509_trust_file(state->credentials, params.caFile.c_str(),
                                                                        GNUTLS_X509_FMT_PEM);
    // The count of certificates read: none trusts nothing.
    if (rc <= 0) {
      error = rc < 0 ? TlsErrorText("TLS trust store", rc) : "no certificate in the TLS trust store";
      return nullptr;
    }
  }
  rc = gnutls_init(&state->session, GNUTLS_CLIENT | GNUTLS_NONBLOCK);
  if (rc >= 0) rc = gnutls_set_default_priority(state->session);
  if (rc >= 0) rc = gnutls_credentials_set(state->session, GNUTLS_CRD_CERTIFICATE, state->credentials);
  if (rc < 0) {
    error = TlsErrorText("TLS session", rc);
    return nullptr;
  }
  // A name is sent for the server's choice of certificate; addresses are not.
  if (!serverName.empty() && !std::isdigit(static_cast<unsigned char>(serverName.back()))) {
    gnutls_server_name_set(state->session, GNUTLS_NAME_DNS, serverName.data(), serverName.size());
  }
  // Makes gnutls_handshake itself check the chain and the name. The library keeps the name's
  // pointer, so the caller's string must outlive the handshakes; CPlatTcpSocket passes its own
  // m_host.
  if (state->pin.empty()) gnutls_session_set_verify_cert(state->session, serverName.c_str(), 0);
  gnutls_transport_set_int(state->session, socket);
  return std::unique_ptr<CPlatTlsSession>(new CPlatTlsSession(std::move(state)));
}

CPlatTlsSession::EStep CPlatTlsSession::Handshake(std::string& error) {
  const int rc = gnutls_handshake(m_state->session);
  if (TlsWouldBlock(rc)) return EStep::Again;
  if (rc < 0) {
    if (rc == GNUTLS_E_CERTIFICATE_VERIFICATION_ERROR) {
      gnutls_datum_t text{};
      const unsigned status = gnutls_session_get_verify_cert_status(m_state->session);
      // The text is allocated by the library and freed here; if it cannot be made, the general
      // error below is reported.
      if (gnutls_certificate_verification_status_print(status, GNUTLS_CRT_X509, &text, 0) >= 0) {
        error = "the server's certificate is refused: " + std::string(reinterpret_cast<char*>(text.data), text.size);
        gnutls_free(text.data);
        return EStep::Failed;
      }
    }
    error = TlsErrorText("TLS handshake", rc);
    return EStep::Failed;
  }
  // The certificate is known only now, and the pin is checked before the caller sees Done and
  // sends anything.
  return CheckPin(error) ? EStep::Done : EStep::Failed;
}

// Hashes the first certificate in the list, the server's own, as a whole: a renewed certificate
// therefore needs a new pin. The list belongs to the session and is not freed here.
bool CPlatTlsSession::CheckPin(std::string& error) const {
  if (m_state->pin.empty()) return true;
  unsigned count = 0;
  const gnutls_datum_t* certificates = gnutls_certificate_get_peers(m_state->session, &count);
  unsigned char digest[32];
  if (!certificates || count == 0 ||
      gnutls_hash_fast(GNUTLS_DIG_SHA256, certificates[0].data, certificates[0].size, digest) < 0) {
    error = "the server sent no certificate";
    return false;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  for (const unsigned char b : digest) {
    // High half first: 0xAF gives index 10, then 15, so "af".
    hex += kHex[b >> 4];
    hex += kHex[b & 15];
  }
  if (hex != m_state->pin) {
    error = "the server's certificate is refused: its fingerprint is not the pinned one";
    return false;
  }
  return true;
}

// May take fewer bytes than given, so the caller goes on from the returned count.
long CPlatTlsSession::Send(const char* data, size_t size, std::string& error) {
  const ssize_t n = gnutls_record_send(m_state->session, data, size);
  if (n >= 0) return static_cast<long>(n);
  if (TlsWouldBlock(static_cast<int>(n))) return 0;
  error = TlsErrorText("TLS send", static_cast<int>(n));
  return -1;
}

long CPlatTlsSession::Receive(char* data, size_t size, std::string& error) {
  const ssize_t n = gnutls_record_recv(m_state->session, data, size);
  if (n > 0) return static_cast<long>(n);
  // The library's 0 is the orderly end of the stream; it becomes -2 because 0 here means that
  // nothing has arrived yet.
  if (n == 0) return -2;
  if (TlsWouldBlock(static_cast<int>(n))) return 0;
  // A peer that closes without saying so ends the stream all the same.
  if (n == GNUTLS_E_PREMATURE_TERMINATION) return -2;
  error = TlsErrorText("TLS receive", static_cast<int>(n));
  return -1;
}

}  // namespace plat
