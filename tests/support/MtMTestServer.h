#pragma once
// Chat servers for the matchmaking tests. CMtMTestServer runs the real one
// (ngircd) on a free loopback port with a configuration written to a folder of
// its own; CMtMScriptedServer is a one-client server on loopback that says
// what a test scripts (what the real server never sends) and records what it
// gets.

#include <sys/types.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "content/TempFolder.h"
#include "mtm/MtMDefines.h"
#include "mtm/MtMIrcLine.h"

class CMtMMainIrc;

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
  // The game's own client for the plain port (loopback: no TLS), as the
  // player `name`, on the clock given.
  std::unique_ptr<CMtMMainIrc> PlainClient(const std::string& name, std::function<uint64_t()> clock) const;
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
  // Accepts the client (a new one once the last one's connection ended),
  // reads what it sent into `received`.
  void Pump();
  bool Connected() const;
  // Where the current client's lines begin in `received`.
  size_t ConnectionStart() const { return m_connectionStart; }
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
  size_t m_connectionStart = 0;
};

// The game's own matchmaking client on a scripted server, on a clock the test
// moves (`now`, milliseconds): what the menus ask shows as the lines the
// server got, and the service's answers are the server lines the test says.
// The client is updated by whoever owns it (the shell's frames, or the test).
class CMtMScriptedLobby {
 public:
  // A client that needs no login connects at once under `name`.
  explicit CMtMScriptedLobby(const std::string& name = "Ayla", bool needsLogin = false);
  ~CMtMScriptedLobby();
  CMtMScriptedLobby(const CMtMScriptedLobby&) = delete;
  CMtMScriptedLobby& operator=(const CMtMScriptedLobby&) = delete;

  CMtMMainIrc& Client() { return *m_client; }
  // Hands the client on (to the shell); Client() stays valid while it lives.
  std::unique_ptr<CMtMMainIrc> TakeClient();

  // Runs `frame` (which updates the client) and the server until `done`
  // holds, at most 10 s of the wall clock.
  bool RunUntil(const std::function<void()>& frame, const std::function<bool()>& done);
  // Once the client sent its registration, the server's welcome; true when
  // the client took it.
  bool Welcome(const std::function<void()>& frame);
  // Lines the server got so far that start with `start`.
  size_t Got(const std::string& start);
  void Say(const std::string& lines) { server.Say(lines); }

  // The server's lines: a channel of the list (its record as the topic), the
  // list's end, our own entry into a channel (its record as the topic,
  // `owner` the operator beside us, 0: we are the operator, as the creator;
  // no topic when `topic` is false), and a
  // refused JOIN (471: full).
  static std::string ListEntry(const SMtMChannel& channel);
  static std::string ListEnd();
  std::string Entered(const SMtMChannel& channel, uint64_t owner = 0x77, bool topic = true) const;
  std::string Refused(uint64_t channel, int numeric = 471) const;

  CMtMScriptedServer server;
  uint64_t now = 1000;
  std::string nick;

 private:
  std::unique_ptr<CMtMMainIrc> m_owned;
  CMtMMainIrc* m_client = nullptr;
};
