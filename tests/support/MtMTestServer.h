#pragma once
// Chat servers for the matchmaking tests. CMtMTestServer runs the real one
// (ngircd) on a free loopback port with a configuration written to a folder of
// its own; CMtMScriptedServer is a one-client server on loopback that says
// what a test scripts (what the real server never sends) and records what it
// gets.

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include "content/TempFolder.h"
#include "mtm/MtMIrcLine.h"

namespace plat {
class CPlatTcpListener;
class CPlatTcpSocket;
}  // namespace plat

class CMtMTestServer {
 public:
  // The program, or "" when it is not installed (tests then skip).
  static std::string FindProgram();

  // Starts the server with `accessKey` as its password and waits until it
  // takes connections; Running() tells whether it came up.
  explicit CMtMTestServer(const std::string& accessKey = "kq4tz");
  ~CMtMTestServer();
  CMtMTestServer(const CMtMTestServer&) = delete;
  CMtMTestServer& operator=(const CMtMTestServer&) = delete;

  bool Running() const { return m_pid > 0; }
  // The TLS port, its certificate (self-signed for 127.0.0.1, made for this
  // server) and the certificate's SHA-256 in hex; a plain port besides.
  uint16_t Port() const { return m_port; }
  uint16_t PlainPort() const { return m_plainPort; }
  std::string CertFile() const { return m_folder / "cert.pem"; }
  std::string CertSha256() const;
  // Writes another self-signed certificate and key ("<name>.pem",
  // "<name>.key") into `folder`; false when openssl failed.
  static bool WriteCertificate(const std::string& folder, const std::string& name);
  // Ends the server (SIGTERM, then waits for it).
  void Stop();
  // Starts it again on the same port.
  bool Start();

 private:
  CTestTempFolder m_folder;
  std::string m_program;
  uint16_t m_port = 0;
  uint16_t m_plainPort = 0;
  pid_t m_pid = -1;
};

class CMtMScriptedServer {
 public:
  CMtMScriptedServer();
  ~CMtMScriptedServer();
  uint16_t Port() const;
  // Accepts the client, reads what it sent into `received`.
  void Pump();
  bool Connected() const { return m_peer != nullptr; }
  // Sends raw bytes (the test writes the line ends), as fast as the client
  // takes them while the test pumps.
  void Say(const std::string& bytes);
  void Hang();
  // The nick the client last asked for.
  std::string Nick() const;
  std::vector<std::string> received;

 private:
  std::unique_ptr<plat::CPlatTcpListener> m_listener;
  std::unique_ptr<plat::CPlatTcpSocket> m_peer;
  CMtMIrcLineReader m_reader;
  std::string m_outbox;
};
