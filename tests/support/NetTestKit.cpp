/*
 * Sets up connections on the loopback address and drives them by polling. A test takes a port from
 * NetFreePort and hands it to NetTestOptions for its connections; NetPump then calls Update on
 * them until a condition holds or time runs out. The joins build on that pump, with a recorder on
 * the pending session noting the outcome that the condition looks for. CNetTest gives a test its
 * own folder and singletons, and its line checks read the logger's history.
 */
#include "support/NetTestKit.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

#include "base/BaseConstants.h"
#include "base/Config.h"

// Binding to port 0 makes the system pick an unused UDP port, which getsockname then reads back.
// The result is 0 when either call fails. The socket is closed before returning so that the caller
// can bind the port itself.
uint16_t NetFreePort() {
  const int s = ::socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = 0;
  socklen_t length = sizeof a;
  uint16_t port = 0;
  if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &length) == 0) {
    port = ntohs(a.sin_port);
  }
  ::close(s);
  return port;
}

SNetConnectionOptions NetTestOptions(uint16_t port, uint32_t peerTimeoutMs) {
  SNetConnectionOptions options;
  options.settings.gamePort = port;
  options.settings.searchHosts = "127.0.0.1";
  options.settings.peerTimeoutMs = peerTimeoutMs;
  options.bindAddress = "127.0.0.1";
  options.enumRetryIntervalMs = 50;
  options.enumTimeoutMs = 100;
  options.readAddressTable = [](std::vector<uint32_t>& table) {
    table = {0x7F000001};
    return true;
  };
  return options;
}

// Each round updates every connection, then asks `done`, and looks at the clock last. So at least
// one round runs even with a zero timeout, and a condition met in the final round still counts as
// success.
bool NetPump(const std::vector<CNetConnection*>& connections, const std::function<bool()>& done,
             std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    for (CNetConnection* c : connections) c->Update();
    if (done()) return true;
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

void CNetTest::SetUp() {
  // Singletons left from an earlier test go first, so that the instances requested below are
  // created after the folder, the working directory and logconfig.xml are in place.
  CBaseSingletonRegistry::DestroyAll();
  m_folder = std::make_unique<CTestTempFolder>(true);
  m_cwd = std::make_unique<CTestWorkingFolder>(m_folder->Path());
  m_folder->WriteFile("logconfig.xml",
                      "<config><log><rules><rule module=\"NET\" warnlevel=\"INFO\" output=\"CONSOLE\"/>"
                      "</rules></log></config>");
  CFsFileSystem::Instance()->GetUserFolder(std::string(kUserFolderName));
  CDbgLogger::Instance();
}

void CNetTest::TearDown() {
  // Undoes SetUp in reverse: the singletons go while their folder still exists, and the working
  // directory is released before the folder it points into.
  CBaseSingletonRegistry::DestroyAll();
  m_cwd.reset();
  m_folder.reset();
}

std::vector<std::string> CNetTest::NetLines() const {
  std::vector<std::string> lines;
  CDbgLogger* log = CDbgLogger::Instance();
  for (size_t i = 0; i < log->GetHistoryCount(); ++i) lines.push_back(log->GetHistoryLine(i));
  return lines;
}

bool CNetTest::HasLine(const std::string& line) const {
  const auto lines = NetLines();
  // The whole line has to match, level and module prefix included; HasLineStartingWith leaves the
  // tail open.
  return std::find(lines.begin(), lines.end(), "[INFO][NET]: " + line) != lines.end();
}

bool CNetTest::HasLineStartingWith(const std::string& prefix) const {
  for (const std::string& l : NetLines()) {
    if (l.rfind("[INFO][NET]: " + prefix, 0) == 0) return true;
  }
  return false;
}

std::pair<CNetJoinedSession*, CNetJoinedSession*> NetHostAndJoin(CNetConnectionDPlay& host,
                                                                 CNetConnectionDPlay& client, uint16_t port) {
  const std::vector<CNetConnection*> both = {&host, &client};
  const std::string appData = "app", peerData = "host", connectData = "hello";
  CNetJoinedSession* hosted = host.StartHost(u"Room", u"", 4, NetView(appData), NetView(peerData));
  if (!hosted) return {};
  CNetJoinRecorder join;
  CNetJoinPendingSession* pending = client.Connect("127.0.0.1", port, u"", NetView(connectData), false);
  if (!pending) return {};
  pending->AddListener(&join, "test");
  // Waits for either outcome, so a refused join returns at once instead of using up the timeout.
  if (!NetPump(both, [&] { return join.succeeded || !join.failed.empty(); }) || !join.succeeded) return {};
  CNetJoinedSession* joined = client.GetClientSession();
  // A successful join does not yet mean that both sides list both players, hence the second wait.
  if (!NetPump(both, [&] { return hosted->GetPlayers().size() == 2 && joined->GetPlayers().size() == 2; })) return {};
  return {hosted, joined};
}

uint32_t CNetTest::TryJoin(CNetConnectionDPlay& client, const std::vector<CNetConnection*>& pump, uint16_t port,
                          const std::string& connectData, const std::u16string& password) {
  // The game's connect window (three tries of 500 ms) is short for a host
  // whose threads wait for a processor on a loaded machine: a join that got
  // no answer (13) or whose handshake timed out (16) is tried again for a
  // while, as the peer tool does. A refusal is the answer.
  constexpr uint32_t kNoAnswer = 13, kTimedOut = 16;
  // The limit is checked only after an attempt ends, and an attempt may pump for 20 seconds, so an
  // attempt begun just before the 30 seconds are up can still finish.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  for (;;) {
    const CBaseMemoryStreamInput data = NetView(connectData);
    CNetJoinPendingSession* pending = client.Connect("127.0.0.1", port, password, data, false);
    if (!pending) {
      ADD_FAILURE() << "the connection started no join";
      return 16;
    }
    // A new recorder for each attempt keeps an earlier failure from being read as this one's
    // result.
    CNetJoinRecorder join;
    pending->AddListener(&join, "test");
    if (!NetPump(pump, [&] { return join.succeeded || !join.failed.empty(); }, std::chrono::seconds(20))) {
      ADD_FAILURE() << "the join got no outcome";
      return 16;
    }
    const uint32_t reason = join.failed.empty() ? 0 : join.failed[0];
    // Success leaves through here too, since 0 is neither of the two reasons that are retried.
    if ((reason != kNoAnswer && reason != kTimedOut) || std::chrono::steady_clock::now() > until) return reason;
  }
}

CNetJoinedSession* CNetTest::Join(CNetConnectionDPlay& client, const std::vector<CNetConnection*>& pump, uint16_t port,
                                  const std::string& connectData, const std::u16string& password) {
  // A failed expectation does not stop the function, so the client's session is returned whatever
  // the outcome.
  EXPECT_EQ(TryJoin(client, pump, port, connectData, password), 0u);
  return client.GetClientSession();
}
