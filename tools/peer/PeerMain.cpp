// mb2_peer: one headless peer of a network game on 127.0.0.1, for the
// multi-process lockstep suite. It hosts or joins, starts the test kit's
// network map once every peer is in, gives a command now and then, runs the
// lockstep on the real clock (scaled) and writes a line per step:
//   "<step> <checksum>"  after each step,
//   "left <player> <step>" when a player's entity is removed,
//   "desync <step>"      when the sync check stopped the game.
// A client may reach the host through a lossy relay of its own.
//
//   mb2_peer host --port P --peers N --steps S --out FILE [options]
//   mb2_peer join --port P --peers N --steps S --out FILE [--loss L]
//                 [--delay MIN-MAX] [options]
// Options: --rate R (game seconds per real second, 1), --plant STEP (change
// this peer's game outside the lockstep at that step), --seed K (relay),
// --command-every N (frames between its commands, 60), --user-folder DIR
// (the user folder, with the log in DIR/Mythbinder2/Diag; a temporary folder
// by default, so that a peer never overwrites the game's log), --flood N (N
// orders a real second from the first step on, no faster than this peer's
// own steps, half of them naming the other players: a hostile client),
// --peer-timeout MS (how long a silent peer is kept, 3000). At the end the
// host writes "dropped <orders over the budget>", a flooder "flooded <orders
// sent>", and every peer "rss <resident MB>" and "pace <steps per real
// second>" (after the first steps, which catch up after the load).
// Exit: 0 ran S steps; 3 the sync check stopped the game; 4 the session
// ended or failed; 2 bad use.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "base/BaseMemoryStream.h"
#include "base/FsFileSystem.h"
#include "gd/GdMain.h"
#include "gd/entity/GdPlayerBase.h"
#include "log/LogClock.h"
#include "log/LogCmdSender.h"
#include "log/LogGameStart.h"
#include "log/LogPlayers.h"
#include "log/LogTriggerMultiPlayer.h"
#include "log/LogTypeBase.h"
#include "net/NetConnectionDPlay.h"
#include "net/NetJoinPendingSession.h"
#include "net/NetJoinedSession.h"
#include "net/NetListeners.h"
#include "net/NetPlayer.h"
#include "support/GdTestGame.h"
#include "support/LogTestLockstep.h"
#include "support/LogTestSession.h"
#include "support/NetLossyRelay.h"
#include "ToolCommon.h"

namespace {

using Clock = std::chrono::steady_clock;

struct SPeerOptions {
  bool host = false;
  uint16_t port = 0;
  uint32_t peers = 2;
  uint32_t steps = 100;
  std::string out;
  double loss = 0.0;
  uint32_t minDelay = 0;
  uint32_t maxDelay = 0;
  float rate = 1.0f;
  uint32_t plant = 0;
  uint64_t seed = 1;
  uint32_t commandEvery = 60;
  // Below it the peer's own log (empty: a temporary folder).
  std::string userFolder;
  uint32_t flood = 0;
  // How long a silent peer is kept (short, so that a killed one goes soon).
  uint32_t peerTimeoutMs = 3000;
};

// The real clock, scaled.
class CScaledClock : public ILogClock {
 public:
  explicit CScaledClock(float rate) : m_rate(rate), m_start(Clock::now()) {}
  float GetTime() override { return 100.0f + m_rate * std::chrono::duration<float>(Clock::now() - m_start).count(); }
  void Update() override {}

 private:
  float m_rate;
  Clock::time_point m_start;
};

class CJoinWait : public CNetJoinPendingSessionListener {
 public:
  void OnJoinFailed(uint32_t reason) override { failed = reason ? reason : 1; }
  void OnJoinSucceeded() override { succeeded = true; }
  uint32_t failed = 0;
  bool succeeded = false;
};

SNetConnectionOptions LoopbackOptions(uint16_t port, uint32_t peerTimeoutMs) {
  SNetConnectionOptions options;
  options.settings.gamePort = port;
  options.settings.searchHosts = "127.0.0.1";
  options.settings.peerTimeoutMs = peerTimeoutMs;
  options.bindAddress = "127.0.0.1";
  options.readAddressTable = [](std::vector<uint32_t>& table) {
    table = {0x7F000001};
    return true;
  };
  return options;
}

uint32_t Number(const std::string& text) { return static_cast<uint32_t>(std::stoul(text)); }

bool Parse(int argc, char** argv, SPeerOptions& o) {
  if (argc < 2) return false;
  const std::string mode = argv[1];
  if (mode != "host" && mode != "join") return false;
  o.host = mode == "host";
  for (int i = 2; i + 1 < argc; i += 2) {
    const std::string key = argv[i];
    const std::string value = argv[i + 1];
    if (key == "--port") {
      o.port = static_cast<uint16_t>(Number(value));
    } else if (key == "--peers") {
      o.peers = Number(value);
    } else if (key == "--steps") {
      o.steps = Number(value);
    } else if (key == "--out") {
      o.out = value;
    } else if (key == "--loss") {
      o.loss = std::stod(value);
    } else if (key == "--delay") {
      const size_t dash = value.find('-');
      o.minDelay = Number(value.substr(0, dash));
      o.maxDelay = dash == std::string::npos ? o.minDelay : Number(value.substr(dash + 1));
    } else if (key == "--rate") {
      o.rate = std::stof(value);
    } else if (key == "--plant") {
      o.plant = Number(value);
    } else if (key == "--seed") {
      o.seed = Number(value);
    } else if (key == "--command-every") {
      o.commandEvery = Number(value);
    } else if (key == kToolUserFolderOption) {
      o.userFolder = value;
    } else if (key == "--flood") {
      o.flood = Number(value);
    } else if (key == "--peer-timeout") {
      o.peerTimeoutMs = Number(value);
    } else {
      return false;
    }
  }
  return o.port != 0 && !o.out.empty() && o.peers >= 1 && o.commandEvery > 0 && o.peerTimeoutMs > 0;
}

// Updates until `done` or the deadline; false on the deadline.
template <class Done>
bool Pump(CNetConnection& connection, Done done, std::chrono::seconds limit) {
  const auto end = Clock::now() + limit;
  while (!done()) {
    if (Clock::now() > end) return false;
    connection.Update();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Joins the host's session behind the relay. The game's connect window
// (three attempts of 500 ms) is short for a host that still starts up on a
// loaded machine: a join that got no answer is tried again for a while. A
// refusal is final.
bool Join(CNetConnectionDPlay& connection, uint16_t port) {
  constexpr uint32_t kNoAnswer = 13;  // the join failures of no connection
  constexpr uint32_t kTimedOut = 16;  // and of a handshake that timed out
  const auto until = Clock::now() + std::chrono::seconds(30);
  const std::string hello = "peer";
  CJoinWait join;
  for (;;) {
    join = CJoinWait();
    const CBaseMemoryStreamInput data(hello.data(), static_cast<uint32_t>(hello.size()), false);
    CNetJoinPendingSession* pending = connection.Connect("127.0.0.1", port, u"", data, false);
    if (!pending) return false;
    pending->AddListener(&join, "peer");
    if (!Pump(connection, [&] { return join.succeeded || join.failed; }, std::chrono::seconds(20))) {
      std::fprintf(stderr, "mb2_peer: join got no outcome\n");
      return false;
    }
    if (join.succeeded) return true;
    if ((join.failed != kNoAnswer && join.failed != kTimedOut) || Clock::now() > until) {
      std::fprintf(stderr, "mb2_peer: join failed (%u)\n", join.failed);
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
}

// The resident set of this process in MB.
long ResidentMb() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * sysconf(_SC_PAGESIZE) / (1024 * 1024);
}

// The orders due by now at `rate` a real second: goods for the own player,
// and every other one stopping a figure of another player (which the host's
// check refuses). The host refills a player's budget as its steps move on and
// carries at most a second of it over, so a flood keeps to this peer's own
// game: no more than `rate` a second of the steps it ran (a game slowed by a
// busy machine slows the flood with it), and a flooder starved of the CPU
// drops what it missed beyond a quarter of a second rather than sending it
// in one burst. At 1,000 a second that is 50 valid orders a step in bursts
// of at most 125: an honest burst's size, which the budget must let pass.
struct SFlood {
  uint32_t rate = 0;
  Clock::time_point start{};
  uint32_t firstStep = 0;
  uint64_t sent = 0;   // due orders sent or skipped
  uint64_t given = 0;  // orders sent
};

void Flood(SFlood& flood, uint32_t step, float stepsPerSecond, const std::vector<uint32_t>& ids, uint32_t local,
           CLogCmdSender& sender) {
  const double byClock = std::chrono::duration<double>(Clock::now() - flood.start).count() * flood.rate;
  const double bySteps = double(step - flood.firstStep + 1) * flood.rate / stepsPerSecond;
  const uint64_t due = static_cast<uint64_t>(std::min(byClock, bySteps));
  const uint64_t burst = std::max<uint64_t>(1, flood.rate / 4);
  if (due > flood.sent + burst) flood.sent = due - burst;
  for (; flood.sent < due; ++flood.sent, ++flood.given) {
    const uint64_t n = flood.sent;
    if (n % 2 == 0) {
      sender.SendConsoleCmdGiveGood(1);
      continue;
    }
    const uint32_t other = ids[(n / 2) % ids.size()];
    const CGdPlayerBase* player = LogGetPlayerByGlobalPlayer(other == local ? ids.front() : other);
    sender.SendCmdFigureStop(player ? player->GetId() : 1);
  }
}

int Run(const SPeerOptions& o) {
  CFsFileSystem::Instance()->GetUserFolder("Mythbinder2");
  CTestLogSession content;  // the test kit's game data and content classes
  std::ofstream out(o.out, std::ios::trunc);
  if (!out) return 2;
  CNetConnectionDPlay connection(o.host ? u"Host" : u"Peer", false, LoopbackOptions(o.port, o.peerTimeoutMs));
  std::unique_ptr<CTestLossyRelay> relay;
  CNetJoinedSession* session = nullptr;
  const std::string none;
  const CBaseMemoryStreamInput empty(none.data(), 0, false);
  if (o.host) {
    session = connection.StartHost(u"Peers", u"", 8, empty, empty);
  } else {
    relay = std::make_unique<CTestLossyRelay>(o.port, o.seed);
    if (!Join(connection, relay->GetPort())) return 4;
    session = connection.GetClientSession();
  }
  if (!session) return 4;
  // The session is the connection's: it goes when the session ends (the host
  // left or dropped us) while we wait.
  const auto ended = [&] { return connection.GetClientSession() != session && connection.GetHostSession() != session; };
  if (!Pump(connection, [&] { return ended() || session->GetPlayers().size() >= o.peers; }, std::chrono::seconds(30)) ||
      ended()) {
    std::fprintf(stderr, "mb2_peer: not every peer came\n");
    return 4;
  }
  if (relay) {
    STestLinkRule rule;
    rule.loss = o.loss;
    rule.minDelayMs = o.minDelay;
    rule.maxDelayMs = o.maxDelay;
    relay->SetRule(rule);
  }
  std::set<uint32_t> idSet;
  for (CNetPlayer* p : session->GetPlayers()) idSet.insert(p->GetId());
  const std::vector<uint32_t> ids(idSet.begin(), idSet.end());
  const uint32_t local = session->GetLocalPlayerId();

  const std::string map = "net.map";
  LogTestWriteNetworkMap(map, 7, o.peers);
  CScaledClock clock(o.rate);
  SLogSyncSettings sync;
  sync.fullCheck = 1;
  std::unique_ptr<CLogGameStart> game =
      CLogGameStart::StartNetwork(map, LogTestNetworkSetup(ids, local), session, sync, &clock);
  CGdMain& main = *game->GetSession().GetGdMain();
  std::set<uint32_t> present(ids.begin(), ids.end());
  uint32_t frame = 0;
  uint32_t step = 0;
  // A flood starts with the game's first step: orders during the load are
  // over any budget, since no step moves on to refill it.
  // The pace leaves out the first steps, which catch up with the clock after
  // the wait for every peer's load.
  const uint32_t paceFrom = std::min<uint32_t>(20, o.steps / 5);
  Clock::time_point firstStep{};
  Clock::time_point lastStep{};
  uint32_t lastCounted = 0;
  SFlood flood;
  flood.rate = o.flood;
  const auto finish = [&](int code) {
    if (const CLogTriggerMultiPlayerHost* host = game->GetHost()) out << "dropped " << host->GetDroppedOrderCount() << '\n';
    if (o.flood) out << "flooded " << flood.given << '\n';
    out << "rss " << ResidentMb() << '\n';
    if (lastCounted > paceFrom + 1 && lastStep > firstStep) {
      out << "pace "
          << double(lastCounted - paceFrom - 1) / std::chrono::duration<double>(lastStep - firstStep).count()
          << '\n';
    }
    out.flush();
    return code;
  };
  Clock::time_point finished{};
  bool desynced = false;
  const auto deadline = Clock::now() + std::chrono::seconds(600);
  while (Clock::now() < deadline) {
    connection.Update();
    if (connection.GetClientSession() == nullptr && connection.GetHostSession() == nullptr) {
      // The others may leave once they ran every step too, or stopped.
      if (desynced) return finish(3);
      if (step >= o.steps) return finish(0);
      out << "ended " << step << "\n";
      return finish(4);
    }
    main.MakeCurrent();
    if (++frame % o.commandEvery == local % o.commandEvery) {
      game->GetSession().GetCmdSender()->SendConsoleCmdGiveGood(frame + local);
    }
    if (o.flood && step > 0) {
      if (flood.firstStep == 0) {
        flood.start = Clock::now();
        flood.firstStep = step;
      }
      Flood(flood, step, 10.0f * o.rate, ids, local, *game->GetSession().GetCmdSender());
    }
    game->Tick();
    main.MakeCurrent();
    const uint32_t now = game->GetTrigger().GetStep();
    if (now != step && step < o.steps) {
      if (step == paceFrom) firstStep = Clock::now();
      lastStep = Clock::now();
      lastCounted = now;
    }
    if (now != step) {
      step = now;
      if (step <= o.steps) out << step << ' ' << CTestGame::Checksum(main) << '\n';
      for (auto it = present.begin(); it != present.end();) {
        if (LogGetPlayerByGlobalPlayer(*it) == nullptr) {
          out << "left " << *it << ' ' << step << '\n';
          it = present.erase(it);
        } else {
          ++it;
        }
      }
      out.flush();
      if (o.plant && step == o.plant) {
        // Outside the lockstep: this peer alone has more goods from now on.
        if (CGdPlayerBase* player = LogGetPlayerByGlobalPlayer(local)) player->AddGood(1, 7);
      }
    }
    if (main.IsDesynced() && !desynced) {
      desynced = true;
      out << "desync " << step << '\n';
      out.flush();
    }
    // After the last step, or the stop, the others may still need this peer
    // for a while (to hear of the stop themselves).
    if (step >= o.steps || desynced) {
      if (finished == Clock::time_point{}) finished = Clock::now();
      if (Clock::now() - finished > std::chrono::seconds(2)) return finish(desynced ? 3 : 0);
    }
    // A few milliseconds per frame: ten times real time is a step every 10 ms,
    // and several peers share the machine with other tests.
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
  }
  return 4;
}

}  // namespace

int main(int argc, char** argv) {
  SPeerOptions options;
  try {
    if (!Parse(argc, argv, options)) {
      std::fprintf(stderr,
                   "usage: mb2_peer host|join --port P --peers N --steps S --out FILE [--loss L] [--delay MIN-MAX] "
                   "[--rate R] [--plant STEP] [--seed K] [--command-every N] [--user-folder DIR] [--flood N] "
                   "[--peer-timeout MS]\n");
      return 2;
    }
    const CToolUserFolder user(options.userFolder, "peer");
    return Run(options);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "mb2_peer: %s\n", e.what());
    return 4;
  }
}
