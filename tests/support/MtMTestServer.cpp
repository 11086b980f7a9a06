/*
 * Gives the lobby client two kinds of IRC server on loopback. CMtMTestServer writes a certificate
 * and a configuration into its folder, runs ngircd as a child process and waits until its port
 * answers. CMtMScriptedServer is a bare socket that records the client's lines and sends what the
 * test tells it to. CMtMScriptedLobby ties that socket to a real CMtMMainIrc, pumps the two in
 * turn and builds the server's lines for listing, entering and refusing channels.
 */
#include "MtMTestServer.h"

#include <signal.h>
#include <spawn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <tuple>
#include <utility>

#include "mtm/MtMIrcNames.h"
#include "mtm/MtMMainIrc.h"
#include "platform/net/PlatTcp.h"

// POSIX leaves this declaration to the program; it hands the test's environment to the child.
extern char** environ;

namespace {

// Two ports the system calls free now; the server binds them a moment later.
std::pair<uint16_t, uint16_t> MtMTestFreePorts() {
  // Port 0 lets the system choose. Both listeners stay open until the return, so the two numbers
  // differ.
  const auto a = plat::CPlatTcpListener::Create({plat::kPlatLoopback, 0});
  const auto b = plat::CPlatTcpListener::Create({plat::kPlatLoopback, 0});
  if (!a || !b) return {0, 0};
  return {a->GetBoundAddress().port, b->GetBoundAddress().port};
}

bool MtMTestPortAnswers(uint16_t port) {
  const auto socket = plat::CPlatTcpSocket::Connect("127.0.0.1", port);
  // The connection makes progress only through Update(), hence the polling. Neither success nor
  // failure within 200 ms counts as no answer.
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
  while (std::chrono::steady_clock::now() < end) {
    socket->Update();
    if (socket->GetState() == plat::EPlatTcpState::Connected) return true;
    if (socket->GetState() == plat::EPlatTcpState::Failed) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

}  // namespace

std::string CMtMTestServer::FindProgram() {
  for (const char* path : {"/usr/sbin/ngircd", "/usr/bin/ngircd", "/usr/local/sbin/ngircd"}) {
    // The first executable path wins. An empty result means there is no server here, and the
    // constructor and Start() then do nothing.
    if (access(path, X_OK) == 0) return path;
  }
  return "";
}

bool CMtMTestServer::WriteCertificate(const std::string& folder, const std::string& name) {
  const std::string command = "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2"
                              " -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 -keyout '" +
                              folder + "/" + name + ".key' -out '" + folder + "/" + name + ".pem' >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) return false;
  // The server may read them after it became "nobody".
  chmod((folder + "/" + name + ".key").c_str(), 0644);
  chmod((folder + "/" + name + ".pem").c_str(), 0644);
  return true;
}

std::string CMtMTestServer::CertSha256() const {
  // A fingerprint covers the binary DER form, not the PEM text. `-r` prints the digest first, so
  // the first 64 characters are its 32 bytes in hex.
  const std::string command = "openssl x509 -in '" + CertFile() + "' -outform DER | openssl dgst -sha256 -r";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return "";
  char buffer[128] = {};
  const size_t n = fread(buffer, 1, sizeof buffer - 1, pipe);
  pclose(pipe);
  return std::string(buffer, n).substr(0, 64);
}

CMtMTestServer::CMtMTestServer(const std::string& accessKey) : m_program(FindProgram()) {
  if (m_program.empty()) return;
  // Run as root, the server changes to another user and must still be able to enter the folder.
  chmod(m_folder.Path().c_str(), 0755);
  if (!WriteCertificate(m_folder.Path(), "cert")) return;
  std::tie(m_port, m_plainPort) = MtMTestFreePorts();
  // Everything the server needs is here: no PAM, ident or name look-ups, no
  // limits on connections from one address or on list replies, and no
  // penalties (a test sends its lines faster than a player).
  std::string config = "[Global]\n  Name = mb2.test.local\n  Info = Mythbinder test server\n"
                       "  Listen = 127.0.0.1\n  Ports = " + std::to_string(m_plainPort) + "\n"
                       "  Password = " + accessKey + "\n  MotdPhrase = Test server\n";
  if (geteuid() == 0) config += "  ServerUID = 65534\n  ServerGID = 65534\n";
  // Ports under [SSL] are the encrypted ones and those under [Global] stay plain, so one process
  // serves both kinds of client.
  config += "[Limits]\n  MaxConnectionsIP = 0\n  MaxListSize = 0\n  MaxPenaltyTime = 0\n  MaxNickLength = 9\n"
            "[Options]\n  PAM = no\n  Ident = no\n  DNS = no\n"
            "[SSL]\n  CertFile = " + CertFile() + "\n  KeyFile = " + (m_folder / "cert.key") + "\n  Ports = " +
            std::to_string(m_port) + "\n";
  m_folder.WriteFile("ngircd.conf", config);
  Start();
}

CMtMTestServer::~CMtMTestServer() { Stop(); }

bool CMtMTestServer::Start() {
  // A call while the child runs starts no second one. After Stop() the server can be started again
  // with the same configuration and ports.
  if (m_program.empty() || m_pid > 0) return m_pid > 0;
  const std::string configPath = m_folder / "ngircd.conf";
  std::vector<std::string> args = {m_program, "--nodaemon", "--config", configPath};
  std::vector<char*> argv;
  // These pointers lead into `args`, which must not change until posix_spawn has returned.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Its log goes to a file of the folder, not into the test's output.
  const std::string logPath = m_folder / "ngircd.log";
  posix_spawn_file_actions_addopen(&actions, 1, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // The actions run in the order they were added: descriptor 1 must be the log before 2 becomes a
  // copy of it.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, m_program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return false;
  m_pid = pid;
  // A spawned process is not yet a listening one, so success means that the encrypted port
  // accepted a connection, within 10 seconds at most.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < end) {
    if (MtMTestPortAnswers(m_port)) return true;
    int status = 0;
    if (waitpid(m_pid, &status, WNOHANG) == m_pid) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  Stop();
  return false;
}

void CMtMTestServer::Stop() {
  if (m_pid <= 0) return;
  kill(m_pid, SIGTERM);
  int status = 0;
  // Waits until the child is really gone and leaves no zombie. The reset below turns a further
  // Stop(), such as the destructor's, into a no-op.
  waitpid(m_pid, &status, 0);
  m_pid = -1;
}

CMtMScriptedServer::CMtMScriptedServer() : m_listener(plat::CPlatTcpListener::Create({plat::kPlatLoopback, 0})) {}
CMtMScriptedServer::~CMtMScriptedServer() = default;

uint16_t CMtMScriptedServer::Port() const { return m_listener->GetBoundAddress().port; }

bool CMtMScriptedServer::Connected() const {
  return m_peer && m_peer->GetState() != plat::EPlatTcpState::Closed &&
         m_peer->GetState() != plat::EPlatTcpState::Failed;
}

void CMtMScriptedServer::Pump() {
  // The next client is accepted only once the former connection has ended. Reader and outbox start
  // afresh, so no half line or unsent text crosses over. `received` keeps growing: after 12
  // earlier lines, m_connectionStart is 12.
  if (!Connected()) {
    if (auto next = m_listener->Accept()) {
      m_peer = std::move(next);
      m_reader = CMtMIrcLineReader();
      m_outbox.clear();
      m_connectionStart = received.size();
    }
  }
  if (!m_peer) return;
  // Large scripts go out as the client takes them.
  while (!m_outbox.empty() && m_peer->GetQueuedBytes() < (64u << 10)) {
    // Pieces of at most 64 KiB, added only while less than that is queued, keep the socket's queue
    // below 128 KiB however long the script is.
    const size_t n = std::min<size_t>(m_outbox.size(), 64u << 10);
    m_peer->Send(std::string_view(m_outbox).substr(0, n));
    m_outbox.erase(0, n);
  }
  m_peer->Update();
  std::string bytes, line;
  m_peer->Receive(bytes);
  // Received bytes may end in the middle of a line; the reader is a member so that the rest can
  // follow in a later pump.
  m_reader.Feed(bytes);
  while (m_reader.Next(line)) received.push_back(line);
}

void CMtMScriptedServer::Say(const std::string& bytes) {
  // Text said before a first client was accepted is dropped, not kept for it.
  if (!m_peer) return;
  m_outbox += bytes;
  Pump();
}

void CMtMScriptedServer::Hang() {
  if (m_peer) m_peer->Close();
}

std::string CMtMScriptedServer::Nick() const {
  std::string nick;
  // Goes through the lines of all connections, and the last NICK wins. The result is empty when
  // none has come.
  for (const std::string& line : received) {
    if (line.rfind("NICK ", 0) == 0) nick = line.substr(5);
  }
  return nick;
}

std::unique_ptr<CMtMMainIrc> CMtMTestServer::PlainClient(const std::string& name,
                                                         std::function<uint64_t()> clock) const {
  SMtMServiceParams service;
  service.host = "127.0.0.1";
  service.port = PlainPort();
  // The key is fixed, so the server has to be constructed with the same one to let this client in.
  service.accessKey = "kq4tz";
  service.tls = false;  // allowed on loopback
  SMtMIrcOptions options;
  options.onlineName = name;
  options.clock = std::move(clock);
  return std::make_unique<CMtMMainIrc>(service, options);
}

CMtMScriptedLobby::CMtMScriptedLobby(const std::string& name, bool needsLogin) {
  SMtMServiceParams service;
  service.host = "127.0.0.1";
  service.port = server.Port();
  service.accessKey = "kq4tz";
  service.tls = false;  // allowed on loopback
  SMtMIrcOptions options;
  options.needsLogin = needsLogin;
  options.onlineName = name;
  // Reads `now` through this object, so the lobby must outlive the client, even one handed out by
  // TakeClient().
  options.clock = [this] { return now; };
  // A multiply-and-add sequence from a fixed seed, wrapping at 64 bits: each run of a test draws
  // the same ids.
  options.ids = [n = uint64_t(0x5eed)]() mutable { return n = n * 6364136223846793005u + 1442695040888963407u; };
  m_owned = std::make_unique<CMtMMainIrc>(service, options);
  m_client = m_owned.get();
}

CMtMScriptedLobby::~CMtMScriptedLobby() = default;

// m_client still points at the client afterwards, so Welcome() works as long as the new owner
// keeps it.
std::unique_ptr<CMtMMainIrc> CMtMScriptedLobby::TakeClient() { return std::move(m_owned); }

bool CMtMScriptedLobby::RunUntil(const std::function<void()>& frame, const std::function<bool()>& done) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < end) {
    // This pump delivers what the test said before the client's frame; the one after the frame
    // collects the client's answer before done() looks. The limit is 10 real seconds, and `now` is
    // not moved here.
    server.Pump();
    frame();
    server.Pump();
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

bool CMtMScriptedLobby::Welcome(const std::function<void()>& frame) {
  const auto registered = [&] {
    // Only lines of the present connection count, so after a reconnect the old USER line does not
    // pass for a new registration.
    return server.Connected() &&
           std::any_of(server.received.begin() + static_cast<std::ptrdiff_t>(server.ConnectionStart()),
                       server.received.end(), [](const std::string& l) { return l.rfind("USER ", 0) == 0; });
  };
  if (!RunUntil(frame, registered)) return false;
  nick = server.Nick();
  // Numeric 001 tells an IRC client that it is registered and is addressed to its nick, so the
  // nick is read first. Entered() and Refused() use it later.
  server.Say(":srv 001 " + nick + " :Welcome\r\n");
  return RunUntil(frame, [&] { return m_client->IsLoggedIn(); });
}

size_t CMtMScriptedLobby::Got(const std::string& start) {
  // Pumps first so that lines just sent are counted. The count covers all connections: "JOIN #a"
  // and "JOIN #b" give 2 for "JOIN ".
  server.Pump();
  return static_cast<size_t>(std::count_if(server.received.begin(), server.received.end(),
                                           [&](const std::string& l) { return l.rfind(start, 0) == 0; }));
}

std::string CMtMScriptedLobby::ListEntry(const SMtMChannel& channel) {
  MtMLobbyData data;
  channel.Encode(data);
  // 322 is one entry of a channel list: name, number of users and topic, and the topic carries the
  // encoded channel data. ListEnd() has to follow the last entry.
  return ":srv 322 m " + MtMFormatChannelName(channel.Id) + " " + std::to_string(channel.NumUsers) + " :" +
         MtMEncodeTopic(data) + "\r\n";
}

std::string CMtMScriptedLobby::ListEnd() { return ":srv 323 m :End of LIST\r\n"; }

std::string CMtMScriptedLobby::Entered(const SMtMChannel& channel, uint64_t owner, bool topic) const {
  const std::string name = MtMFormatChannelName(channel.Id);
  // The client's own JOIN comes back first, then the topic (332), the names (353) and their end
  // (366), as a server sends them.
  std::string lines = ":" + nick + "!u@h JOIN " + name + "\r\n";
  if (topic) {
    MtMLobbyData data;
    channel.Encode(data);
    lines += ":srv 332 " + nick + " " + name + " :" + MtMEncodeTopic(data) + "\r\n";
  }
  // "@" marks the channel operator. With `owner` 0 that is the client itself, "@nick"; otherwise
  // the client is a plain member beside the owner, "nick @owner".
  const std::string members = owner == 0 ? "@" + nick : nick + " @" + MtMFormatUserNick(owner);
  return lines + ":srv 353 " + nick + " = " + name + " :" + members + "\r\n:srv 366 " + nick + " " + name + " :End\r\n";
}

std::string CMtMScriptedLobby::Refused(uint64_t channel, int numeric) const {
  // `numeric` is the IRC error to answer with, such as 471 for a full channel or 475 for a wrong
  // key.
  return ":srv " + std::to_string(numeric) + " " + nick + " " + MtMFormatChannelName(channel) + " :Cannot join\r\n";
}
