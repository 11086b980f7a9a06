// The transport on the loopback: the round trip of a step-sized message, and
// a host with 8 clients sending commands the way the lockstep does (each
// command to the host, the host sending a step message to every player),
// measured from the send of a command to the delivery of its step messages.
// Then the lockstep itself, 8 peers each giving 20 commands a second, from
// the order to its execution on the peer that gave it: over the in-process
// hub on game time, and over the loopback on the real clock. Last, one
// client of four flooding the host with orders: what the host's frames cost
// per step, and how much memory the process holds.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <memory>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <ctime>
#include <fstream>
#include <thread>
#include <unistd.h>
#include <vector>

#include "base/BaseMemoryStream.h"
#include "base/BaseStream.h"
#include "net/NetConnectionDPlay.h"
#include "net/NetJoinPendingSession.h"
#include "net/NetJoinedSession.h"
#include "net/NetMsg.h"
#include "net/NetPlayer.h"
#include "gd/GdMain.h"
#include "gd/entity/GdPlayerBase.h"
#include "log/LogCmdSender.h"
#include "log/LogPlayers.h"
#include "support/LogTestLockstep.h"
#include "support/NetTestHub.h"
#include "content/TempFolder.h"

namespace {

using Clock = std::chrono::steady_clock;

uint16_t FreePort() {
  const int s = ::socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof a;
  ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &length);
  ::close(s);
  return ntohs(a.sin_port);
}

SNetConnectionOptions Options(uint16_t port) {
  SNetConnectionOptions o;
  o.settings.gamePort = port;
  o.bindAddress = "127.0.0.1";
  o.readAddressTable = [](std::vector<uint32_t>& t) {
    t = {0x7F000001};
    return true;
  };
  return o;
}

template <class Done>
bool Pump(const std::vector<std::unique_ptr<CNetConnectionDPlay>>& all, Done done, double seconds = 10.0) {
  const auto end = Clock::now() + std::chrono::duration<double>(seconds);
  while (Clock::now() < end) {
    for (auto& c : all) c->Update();
    if (done()) return true;
  }
  return false;
}

class CJoinWait : public CNetJoinPendingSessionListener {
 public:
  void OnJoinFailed(uint32_t) override { failed = true; }
  void OnJoinSucceeded() override { succeeded = true; }
  bool failed = false, succeeded = false;
};

// A host and `clients` joined clients.
std::vector<std::unique_ptr<CNetConnectionDPlay>> MakeSession(int clients) {
  const uint16_t port = FreePort();
  std::vector<std::unique_ptr<CNetConnectionDPlay>> all;
  all.push_back(std::make_unique<CNetConnectionDPlay>(u"Host", false, Options(port)));
  const std::string none;
  const CBaseMemoryStreamInput empty(none.data(), 0, false);
  if (!all[0]->StartHost(u"Bench", u"", 16, empty, empty)) return {};
  for (int i = 0; i < clients; ++i) {
    all.push_back(std::make_unique<CNetConnectionDPlay>(u"Client", false, Options(port)));
    const std::string data = "join";
    const CBaseMemoryStreamInput connect(data.data(), uint32_t(data.size()), false);
    CNetJoinPendingSession* pending = all.back()->Connect("127.0.0.1", port, u"", connect, false);
    CJoinWait wait;
    pending->AddListener(&wait, "bench");
    if (!Pump(all, [&] { return wait.succeeded || wait.failed; }) || !wait.succeeded) return {};
  }
  Pump(all, [&] { return all[0]->GetHostSession()->GetPlayers().size() == size_t(clients + 1); });
  return all;
}

// A step message as the lockstep sends it: execution step, command id, byte
// count and a command record of 40 bytes.
std::string StepPayload(uint32_t step, int64_t stamp) {
  CBaseMemoryStreamOutput out;
  StreamWrite(out, step);
  StreamWrite(out, uint32_t(4005));
  StreamWrite(out, uint32_t(48));
  StreamWrite(out, stamp);
  for (int i = 0; i < 40; ++i) StreamWrite(out, uint8_t(i));
  return std::string(reinterpret_cast<const char*>(out.GetData()), out.GetSize());
}

int64_t StampOf(const CNetMsg& msg) {
  CBaseMemoryStreamInput in(msg.GetData(), msg.GetSize(), false);
  in.Seek(12);
  return StreamRead<int64_t>(in);
}

int64_t Now() { return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count(); }

class CEcho : public CNetJoinedSessionListener {
 public:
  explicit CEcho(CNetJoinedSession* session) : m_session(session) {}
  void OnMessage(uint32_t sender, const CNetMsg& msg) override {
    const CBaseMemoryStreamInput payload(msg.GetData(), msg.GetSize(), false);
    m_session->SendTo(sender, kNetChannelLogic, 701, payload, 0);
  }

 private:
  CNetJoinedSession* m_session;
};

class CCounter : public CNetJoinedSessionListener {
 public:
  void OnMessage(uint32_t, const CNetMsg& msg) override {
    ++received;
    if (delays) delays->push_back(double(Now() - StampOf(msg)) * 1e-6);
  }
  int received = 0;
  std::vector<double>* delays = nullptr;
};

void BM_NetRoundTrip701(benchmark::State& state) {
  auto all = MakeSession(1);
  if (all.empty()) {
    state.SkipWithError("no session");
    return;
  }
  CNetJoinedSession* host = all[0]->GetHostSession();
  CNetJoinedSession* client = all[1]->GetClientSession();
  CEcho echo(host);
  CCounter counter;
  host->AddListener(&echo, "bench");
  client->AddListener(&counter, "bench");
  const uint32_t hostId = client->FindPlayer(host->GetLocalPlayerId())->GetId();
  const std::string payload = StepPayload(1, 0);
  const CBaseMemoryStreamInput view(payload.data(), uint32_t(payload.size()), false);
  for (auto _ : state) {
    const int before = counter.received;
    client->SendTo(hostId, kNetChannelLogic, 701, view, 0);
    if (!Pump(all, [&] { return counter.received > before; }, 5.0)) {
      state.SkipWithError("no echo");
      break;
    }
  }
  host->RemoveListener(&echo);
  client->RemoveListener(&counter);
}
BENCHMARK(BM_NetRoundTrip701)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// The host turns each command into a step message for every player.
class CStepper : public CNetJoinedSessionListener {
 public:
  explicit CStepper(CNetJoinedSession* session) : m_session(session) {}
  void OnMessage(uint32_t, const CNetMsg& msg) override {
    if (msg.GetKind() != 700) return;
    const CBaseMemoryStreamInput payload(msg.GetData(), msg.GetSize(), false);
    for (CNetPlayer* p : m_session->GetPlayers()) m_session->SendTo(p->GetId(), kNetChannelLogic, 701, payload, 0);
  }

 private:
  CNetJoinedSession* m_session;
};

class CStepCounter : public CNetJoinedSessionListener {
 public:
  void OnMessage(uint32_t, const CNetMsg& msg) override {
    if (msg.GetKind() == 701) delays->push_back(double(Now() - StampOf(msg)) * 1e-6);
  }
  std::vector<double>* delays = nullptr;
};

// Arg: how many times faster than real time the 60 s of commands are sent.
void BM_NetEightClientsCommands(benchmark::State& state) {
  const double scale = double(state.range(0));
  constexpr int kClients = 8;
  constexpr double kSeconds = 60.0;
  constexpr double kCommandsPerSecond = 20.0;
  std::vector<double> delays;
  for (auto _ : state) {
    auto all = MakeSession(kClients);
    if (all.empty()) {
      state.SkipWithError("no session");
      return;
    }
    CNetJoinedSession* host = all[0]->GetHostSession();
    CStepper stepper(host);
    host->AddListener(&stepper, "bench");
    std::vector<std::unique_ptr<CStepCounter>> counters;
    for (auto& c : all) {
      CNetJoinedSession* s = c->GetHostSession() ? c->GetHostSession() : c->GetClientSession();
      counters.push_back(std::make_unique<CStepCounter>());
      counters.back()->delays = &delays;
      s->AddListener(counters.back().get(), "bench");
    }
    const size_t expected = size_t(kClients) * size_t(kSeconds * kCommandsPerSecond) * (kClients + 1);
    const double interval = 1.0 / (kCommandsPerSecond * scale);
    const auto start = Clock::now();
    std::vector<int> sent(kClients, 0);
    const int total = int(kSeconds * kCommandsPerSecond);
    bool lost = false;
    while (delays.size() < expected && !lost) {
      const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
      for (int i = 0; i < kClients; ++i) {
        // The clients' commands are spread over the interval.
        while (sent[i] < total && elapsed >= (sent[i] + double(i) / kClients) * interval) {
          const std::string payload = StepPayload(uint32_t(sent[i]), Now());
          const CBaseMemoryStreamInput view(payload.data(), uint32_t(payload.size()), false);
          // A client's message to the host reaches every player; only the host acts on it.
          CNetJoinedSession* session = all[size_t(i) + 1]->GetClientSession();
          if (!session) {
            state.SkipWithError(("client " + std::to_string(i) + " lost its session after " +
                                 std::to_string(sent[i]) + " commands").c_str());
            lost = true;
            break;
          }
          session->SendToHost(kNetChannelLogic, 700, view, 0);
          ++sent[i];
        }
      }
      for (auto& c : all) c->Update();
      if (elapsed > kSeconds / scale + 30.0) {
        std::string why = "steps missing: " + std::to_string(delays.size()) + " of " + std::to_string(expected) +
                          " delivered; host lists " +
                          std::to_string(all[0]->GetHostSession() ? all[0]->GetHostSession()->GetPlayers().size() : 0) +
                          " players; clients in session:";
        for (int i = 0; i < kClients; ++i) why += all[size_t(i) + 1]->GetClientSession() ? " y" : " n";
        state.SkipWithError(why.c_str());
        break;
      }
    }
    for (size_t i = 0; i < all.size(); ++i) {
      CNetJoinedSession* s = all[i]->GetHostSession() ? all[i]->GetHostSession() : all[i]->GetClientSession();
      if (s) s->RemoveListener(counters[i].get());
    }
    if (all[0]->GetHostSession()) host->RemoveListener(&stepper);
  }
  std::sort(delays.begin(), delays.end());
  if (!delays.empty()) {
    state.counters["median_ms"] = delays[delays.size() / 2];
    state.counters["p99_ms"] = delays[delays.size() * 99 / 100];
    state.counters["max_ms"] = delays.back();
    state.counters["deliveries"] = double(delays.size());
  }
}
BENCHMARK(BM_NetEightClientsCommands)->Arg(1)->Arg(10)->Iterations(1)->Unit(benchmark::kSecond);

// Order-to-execution delays of a lockstep run: every peer gives a command
// (one more of good 1 for its player) whenever its clock passes the next
// twentieth of a second. Commands of one peer run in the order given, so
// the k-th rise of its goods is its k-th command.
class CLockstepLoad {
 public:
  static constexpr double kCommandsPerSecond = 20.0;

  explicit CLockstepLoad(CTestLockstep& lockstep) : m_lockstep(lockstep), m_peers(lockstep.Size()) {
    for (size_t i = 0; i < m_peers.size(); ++i) m_peers[i].base = Executed(i);
    m_start = m_lockstep.Peer(0).clock.time;
    m_lockstep.SetCommands([this](size_t peer, uint32_t, CLogCmdSender& sender) {
      SPeer& p = m_peers[peer];
      const double now = m_lockstep.Peer(peer).clock.time;
      // Spread the peers over the interval.
      const double due = m_start + (double(p.ordered.size()) + double(peer) / double(m_peers.size())) /
                                       kCommandsPerSecond;
      if (now >= due && p.ordered.size() < Total()) {
        p.ordered.push_back(now);
        sender.SendConsoleCmdGiveGood(1);
      }
    });
  }

  // After a frame: the commands each peer ran in its tick.
  void Collect() {
    for (size_t i = 0; i < m_peers.size(); ++i) {
      SPeer& p = m_peers[i];
      const uint32_t ran = Executed(i) - p.base;
      const double now = m_lockstep.Peer(i).clock.time;
      for (; p.executed < ran && p.executed < p.ordered.size(); ++p.executed) {
        m_delaysMs.push_back((now - p.ordered[p.executed]) * 1000.0);
      }
    }
  }

  std::string Progress() const {
    std::string text = "commands missing; ran of ordered:";
    for (const SPeer& p : m_peers) {
      text += ' ';
      text += std::to_string(p.executed);
      text += '/';
      text += std::to_string(p.ordered.size());
    }
    return text;
  }

  bool Done() const {
    for (const SPeer& p : m_peers) {
      if (p.executed < Total()) return false;
    }
    return true;
  }

  void Report(benchmark::State& state) {
    std::sort(m_delaysMs.begin(), m_delaysMs.end());
    if (m_delaysMs.empty()) return;
    state.counters["median_ms"] = m_delaysMs[m_delaysMs.size() / 2];
    state.counters["p99_ms"] = m_delaysMs[m_delaysMs.size() * 99 / 100];
    state.counters["max_ms"] = m_delaysMs.back();
    state.counters["commands"] = double(m_delaysMs.size());
  }

 private:
  struct SPeer {
    uint32_t base = 0;
    std::vector<double> ordered;  // clock times of the orders
    size_t executed = 0;
  };

  size_t Total() const { return size_t(m_seconds * kCommandsPerSecond + 0.5); }

  uint32_t Executed(size_t i) {
    CTestLockstep::SPeer& peer = m_lockstep.Peer(i);
    peer.game->GetSession().GetGdMain()->MakeCurrent();
    const CGdPlayerBase* player = LogGetPlayerByGlobalPlayer(peer.session->GetLocalPlayerId());
    return player ? player->GetGoodAmount(1) : 0;
  }

  CTestLockstep& m_lockstep;
  std::vector<SPeer> m_peers;
  std::vector<double> m_delaysMs;
  double m_start = 0.0;
  double m_seconds = 60.0;
};

constexpr uint32_t kLockstepPeers = 8;

// The lockstep on the real clock over `all`, a host and its clients on the
// loopback (made before the lockstep, so that they outlive its games).
void StartLoopback(CTestLockstep& lockstep, const std::vector<std::unique_ptr<CNetConnectionDPlay>>& all,
                   const CTestTempFolder& folder, uint32_t peers) {
  std::vector<CNetJoinedSession*> sessions;
  for (auto& c : all) sessions.push_back(c->GetHostSession() ? c->GetHostSession() : c->GetClientSession());
  const std::string map = folder.Path() + "/net.map";
  LogTestWriteNetworkMap(map, 1, peers);
  lockstep.Start(map, sessions);
  lockstep.KeepChecksums(false);
  lockstep.FollowRealTime();
}

// The in-process hub: frames of 20 ms of game time, every message delivered
// in the receiver's next update. Arg: maximum random delay in frames.
void BM_LockstepOrderToExecutionHub(benchmark::State& state) {
  for (auto _ : state) {
    CTestTempFolder folder(true);
    CNetTestHub hub(1);
    hub.SetRandomDelays(uint32_t(state.range(0)));
    std::vector<CNetJoinedSession*> sessions;
    for (uint32_t i = 0; i < kLockstepPeers; ++i) sessions.push_back(hub.AddPeer());
    const std::string map = folder.Path() + "/net.map";
    LogTestWriteNetworkMap(map, 1, kLockstepPeers);
    CTestLockstep lockstep;
    lockstep.Start(map, sessions);
    lockstep.KeepChecksums(false);
    CLockstepLoad load(lockstep);
    const CTestLockstep::Update update = [&](size_t i) {
      if (i == 0) hub.NextFrame();
      hub.Update(lockstep.Peer(i).session->GetLocalPlayerId());
    };
    for (uint32_t frame = 0; frame < 60 * 50 * 2 && !load.Done(); ++frame) {
      lockstep.Frame(update, 0.02f);
      load.Collect();
    }
    if (!load.Done()) state.SkipWithError(load.Progress().c_str());
    load.Report(state);
  }
}
BENCHMARK(BM_LockstepOrderToExecutionHub)->Arg(0)->Arg(5)->Iterations(1)->Unit(benchmark::kSecond);

// 8 peers on the loopback (a host and 7 clients), clocks on real time,
// frames of a millisecond: 60 s.
void BM_LockstepOrderToExecutionLoopback(benchmark::State& state) {
  for (auto _ : state) {
    CTestTempFolder folder(true);
    auto all = MakeSession(int(kLockstepPeers) - 1);
    if (all.empty()) {
      state.SkipWithError("no session");
      return;
    }
    CTestLockstep lockstep;
    StartLoopback(lockstep, all, folder, kLockstepPeers);
    CLockstepLoad load(lockstep);
    const CTestLockstep::Update update = [&](size_t i) {
      if (i == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      all[i]->Update();
    };
    const auto end = Clock::now() + std::chrono::seconds(90);
    while (!load.Done() && Clock::now() < end) {
      lockstep.Frame(update);
      load.Collect();
    }
    if (!load.Done()) state.SkipWithError(load.Progress().c_str());
    load.Report(state);
  }
}
BENCHMARK(BM_LockstepOrderToExecutionLoopback)->Iterations(1)->Unit(benchmark::kSecond);

// The resident set of this process in MB.
double ResidentMb() {
  std::ifstream statm("/proc/self/statm");
  double pages = 0.0, resident = 0.0;
  statm >> pages >> resident;
  return resident * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

double CpuSeconds(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double ThreadCpuSeconds() { return CpuSeconds(CLOCK_THREAD_CPUTIME_ID); }

// 4 peers on the loopback, real time: the first client gives `Arg` orders a
// second (goods for its own player, each a valid order) for 10 s. The host's
// share of the main thread (its transport update and its tick) per step it
// ran, its pace, the whole process's CPU per step (every peer's main and
// network threads), and the process's resident set (all four peers).
void BM_LockstepOrderFlood(benchmark::State& state) {
  for (auto _ : state) {
    CTestTempFolder folder(true);
    auto all = MakeSession(int(4) - 1);
    if (all.empty()) {
      state.SkipWithError("no session");
      return;
    }
    CTestLockstep lockstep;
    StartLoopback(lockstep, all, folder, 4);
    const double rate = double(state.range(0));
    const auto start = Clock::now();
    uint64_t sent = 0;
    lockstep.SetCommands([&](size_t peer, uint32_t, CLogCmdSender& sender) {
      if (peer != 1) return;
      const double due = std::chrono::duration<double>(Clock::now() - start).count() * rate;
      for (int i = 0; i < 1000 && double(sent) < due; ++i, ++sent) sender.SendConsoleCmdGiveGood(1);
    });
    const double rssBefore = ResidentMb();
    const uint32_t stepBefore = lockstep.GetStep(0);
    const double processBefore = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    double hostCpu = 0.0;
    double hostStart = 0.0;
    const CTestLockstep::Update update = [&](size_t i) {
      if (i == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        hostStart = ThreadCpuSeconds();
      }
      // The host's update and tick end where the first client's begin.
      if (i == 1) hostCpu += ThreadCpuSeconds() - hostStart;
      all[i]->Update();
    };
    const auto end = start + std::chrono::seconds(10);
    while (Clock::now() < end) lockstep.Frame(update);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const uint32_t steps = lockstep.GetStep(0) - stepBefore;
    state.counters["host_ms_per_step"] = steps ? hostCpu * 1000.0 / steps : 0.0;
    state.counters["process_ms_per_step"] =
        steps ? (CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - processBefore) * 1000.0 / steps : 0.0;
    state.counters["steps_per_s"] = double(steps) / seconds;
    state.counters["orders"] = double(sent);
    state.counters["rss_mb"] = ResidentMb();
    state.counters["rss_growth_mb"] = ResidentMb() - rssBefore;
  }
}
BENCHMARK(BM_LockstepOrderFlood)->Arg(0)->Arg(1000)->Arg(5000)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
