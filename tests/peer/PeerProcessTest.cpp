// Peers as separate processes on 127.0.0.1, clients behind lossy relays
// (10 % loss, 20-80 ms each way), the lockstep on a clock ten times real time:
// every peer's per-step checksums agree, a killed client is removed at one
// step on the others, and a difference planted on one peer stops every peer
// at one step with its dumps.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/NetTestKit.h"
#include "content/TempFolder.h"
#include "support/TestProcess.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// The lockstep of peers behind the relays waits on their delays and resends,
// not on the clock: a run's time grows with its steps. 300 steps carry
// dozens of lost and resent messages each way (10 % of them lost); MB2_PEER_STEPS
// runs longer.
uint32_t PeerSteps() {
  if (const char* steps = std::getenv("MB2_PEER_STEPS")) return static_cast<uint32_t>(std::atoi(steps));
  return 300;
}

struct SPeerRun {
  std::string folder;
  std::unique_ptr<CTestProcess> process;
};

// What a peer wrote: checksums by step, players gone (id -> step), the step
// of a desync (0: none).
struct SPeerOutput {
  std::map<uint32_t, uint32_t> sums;
  std::map<uint32_t, uint32_t> left;
  uint32_t desync = 0;
  uint64_t dropped = 0;
  uint64_t flooded = 0;
  long rssMb = 0;
  double pace = 0.0;
};

SPeerOutput ReadPeerOutput(const std::string& path) {
  SPeerOutput o;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    std::istringstream f(line);
    std::string first;
    f >> first;
    if (first == "left") {
      uint32_t id = 0, step = 0;
      f >> id >> step;
      o.left[id] = step;
    } else if (first == "desync") {
      f >> o.desync;
    } else if (first == "dropped") {
      f >> o.dropped;
    } else if (first == "flooded") {
      f >> o.flooded;
    } else if (first == "rss") {
      f >> o.rssMb;
    } else if (first == "pace") {
      f >> o.pace;
    } else if (!first.empty() && first != "ended") {
      uint32_t sum = 0;
      f >> sum;
      o.sums[static_cast<uint32_t>(std::stoul(first))] = sum;
    }
  }
  return o;
}

class PeerProcessTest : public ::testing::Test {
 protected:
  // Starts a host and count - 1 clients; extra arguments per peer.
  void Start(int count, uint32_t steps, const std::map<int, std::vector<std::string>>& extra = {}) {
    const std::string port = std::to_string(NetFreePort());
    for (int i = 0; i < count; ++i) {
      SPeerRun run;
      run.folder = tmp.Path() + "/peer" + std::to_string(i);
      tmp.WriteFile("peer" + std::to_string(i) + "/.keep", "");
      std::vector<std::string> args = {MB2_PEER_BINARY, i == 0 ? "host" : "join", "--port", port, "--peers",
                                       std::to_string(count), "--steps", std::to_string(steps), "--out", "out.txt",
                                       "--rate", "10", "--user-folder", run.folder};
      if (i > 0) {
        for (const char* a : {"--loss", "0.1", "--delay", "20-80"}) args.push_back(a);
        args.push_back("--seed");
        args.push_back(std::to_string(100 + i));
      }
      if (auto it = extra.find(i); it != extra.end()) args.insert(args.end(), it->second.begin(), it->second.end());
      run.process = std::make_unique<CTestProcess>(
          args, run.folder,
          std::vector<std::string>{"XDG_DOCUMENTS_DIR=" + run.folder, "ASAN_OPTIONS=" + asanOptions},
          run.folder + "/err.txt");
      peers.push_back(std::move(run));
      // The host listens before the clients knock.
      if (i == 0) std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
  }
  SPeerOutput Output(int i) { return ReadPeerOutput(peers[size_t(i)].folder + "/out.txt"); }
  // Waits while peer i runs and `more` holds, as long as the peers get on:
  // a run's time grows with the machine's load, so the limit is on a stall,
  // no new step on any peer for many of the peers' time-outs (3 s). False
  // on a stall.
  bool WaitWhileRunning(int i, const std::function<bool()>& more) {
    constexpr auto kStall = std::chrono::seconds(90);
    size_t seen = 0;
    auto progressed = std::chrono::steady_clock::now();
    while (!peers[size_t(i)].process->Ended() && more()) {
      size_t steps = 0;
      for (int k = 0; k < int(peers.size()); ++k) steps += Output(k).sums.size();
      const auto now = std::chrono::steady_clock::now();
      if (steps != seen) {
        seen = steps;
        progressed = now;
      } else if (now - progressed > kStall) {
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return true;
  }
  // Peer i's exit status once it ended, or -1 after a stall (it is killed then).
  int WaitFor(int i) {
    if (!WaitWhileRunning(i, [] { return true; })) {
      peers[size_t(i)].process->Kill();
      return -1;
    }
    return peers[size_t(i)].process->Wait(std::chrono::seconds(0));
  }
  std::string Errors(int i) { return tmp.ReadFile("peer" + std::to_string(i) + "/err.txt"); }

  CTestTempFolder tmp;
  std::vector<SPeerRun> peers;
  std::string asanOptions = "detect_leaks=0";
};

TEST_F(PeerProcessTest, TwoPeersStayInStep) {
  const uint32_t steps = PeerSteps();
  Start(2, steps);
  for (int i = 0; i < 2; ++i) EXPECT_EQ(WaitFor(i), 0) << Errors(i);
  const SPeerOutput host = Output(0);
  const SPeerOutput client = Output(1);
  EXPECT_EQ(host.sums.size(), steps);
  EXPECT_EQ(client.sums, host.sums);
  EXPECT_EQ(host.desync + client.desync, 0u);
}

TEST_F(PeerProcessTest, FourPeersStayInStepAndAKilledClientIsRemovedAtOneStep) {
  const uint32_t steps = PeerSteps();
  const uint32_t killAt = steps * 3 / 5;  // 180 of 300
  Start(4, steps);
  // The last client dies once it ran past the step; that it got there is the
  // test's precondition.
  ASSERT_TRUE(WaitWhileRunning(3, [&] { return Output(3).sums.size() < killAt; })) << "the peers stalled";
  ASSERT_GE(Output(3).sums.size(), killAt) << "the last client ended early: " << Errors(3);
  peers[3].process->Kill();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(WaitFor(i), 0) << Errors(i);
  const SPeerOutput host = Output(0);
  EXPECT_EQ(host.sums.size(), steps);
  ASSERT_EQ(host.left.size(), 1u) << "the killed client's player is gone";
  const uint32_t goneAt = host.left.begin()->second;
  EXPECT_GT(goneAt, killAt);
  for (int i = 1; i < 3; ++i) {
    const SPeerOutput other = Output(i);
    EXPECT_EQ(other.sums, host.sums) << "peer " << i;
    EXPECT_EQ(other.left, host.left) << "peer " << i;
    EXPECT_EQ(other.desync, 0u);
  }
  // Up to its death the killed client agreed with everyone.
  const SPeerOutput killed = Output(3);
  EXPECT_GE(killed.sums.size(), killAt);
  for (const auto& [step, sum] : killed.sums) EXPECT_EQ(sum, host.sums.at(step)) << "step " << step;
}

TEST_F(PeerProcessTest, APlantedDifferenceStopsEveryPeerAtOneStepWithItsDumps) {
  Start(3, 400, {{2, {"--plant", "100"}}});
  for (int i = 0; i < 3; ++i) EXPECT_EQ(WaitFor(i), 3) << Errors(i);
  const uint32_t at = Output(0).desync;
  EXPECT_GT(at, 100u);
  std::vector<std::string> dumps;
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Output(i).desync, at) << "peer " << i;
    // Each peer wrote the dump of the differing category (the players) of one
    // and the same step, and no other.
    std::string names;
    for (const auto& e : std::filesystem::directory_iterator(peers[size_t(i)].folder + "/Mythbinder2/Diag")) {
      const std::string name = e.path().filename().string();
      if (name.rfind("Desync", 0) == 0) names += name + " ";
    }
    dumps.push_back(names);
  }
  EXPECT_EQ(dumps[0].rfind("DesyncPlayerDump", 0), 0u) << dumps[0];
  EXPECT_EQ(dumps[0].find(' '), dumps[0].size() - 1) << dumps[0];
  EXPECT_EQ(dumps[1], dumps[0]);
  EXPECT_EQ(dumps[2], dumps[0]);
}

// A client whose host goes while it still waits for the other peers ends
// with "the session ended", without touching the session that went.
TEST_F(PeerProcessTest, AClientWhoseHostGoesWhileItWaitsForPeersEndsCleanly) {
  const std::vector<std::string> three = {"--peers", "3", "--loss", "0", "--delay", "0"};
  Start(2, 100, {{0, three}, {1, three}});
  // Time to join; the third peer never comes.
  std::this_thread::sleep_for(std::chrono::seconds(3));
  peers[0].process->Kill();
  EXPECT_EQ(peers[1].process->Wait(std::chrono::seconds(60)), 4) << Errors(1);
  EXPECT_EQ(Errors(1).find("AddressSanitizer"), std::string::npos) << Errors(1);
}

// One client of four floods the host on the real clock (game time = real
// time), half of its orders naming other players. Against a run without
// flood: the honest peers keep their pace within 20 %, their sums stay equal,
// the host's memory within 50 MB; at 1,000 orders a second (500 valid: 50 a
// step) nothing is dropped; at 5,000 for 20 s the budget drops the rest.
// The lockstep runs at the pace of its slowest peer, the flooder included:
// the check is what the flood costs the host and the honest peers, so the
// flooder must be able to keep its own steps while it sends. An optimised
// build does so easily (5,000 orders a second cost the host about 5 ms of a
// step); under the sanitizers every send and receive costs many times more,
// and on a shared machine the flooder (and the host) fall behind the clock,
// so there the pace is not checked, the rest is. About a minute and a half of
// four processes on the real clock: only the "Long" configuration runs it
// (ctest -C Long -L long; in build/tools for the pace).
TEST_F(PeerProcessTest, DISABLED_AFloodingClientNeitherStopsNorSplitsTheGame) {
  struct SCase {
    uint32_t flood;
    uint32_t steps;
  };
  // Freed memory held back by the sanitizer grows with the churn of a flood,
  // not with what the host keeps: a small quarantine lets the resident size
  // show the latter. The game's own peer time-out: a host busy with a flood
  // on a loaded machine may answer late, and honest peers must not go for it.
  asanOptions = "detect_leaks=0:quarantine_size_mb=16";
  std::map<uint32_t, SPeerOutput> hosts;
  for (const SCase c : {SCase{0, 100}, SCase{1000, 100}, SCase{5000, 200}}) {
    SCOPED_TRACE(c.flood);
    peers.clear();
    const std::vector<std::string> direct = {"--rate", "1", "--loss", "0", "--delay", "0", "--peer-timeout", "10000"};
    std::vector<std::string> flooder = direct;
    for (const std::string& a : {std::string("--flood"), std::to_string(c.flood)}) flooder.push_back(a);
    Start(4, c.steps, {{0, {"--rate", "1", "--peer-timeout", "10000"}}, {1, direct}, {2, direct}, {3, flooder}});
    for (int i = 0; i < 4; ++i) EXPECT_EQ(peers[size_t(i)].process->Wait(std::chrono::seconds(300)), 0) << Errors(i);
    const SPeerOutput host = Output(0);
    EXPECT_EQ(host.sums.size(), c.steps);
    for (int i = 1; i < 4; ++i) EXPECT_EQ(Output(i).sums, host.sums) << "peer " << i;
    // The figures, for the record of a run.
    std::printf("flood %u: host pace %.2f steps/s, rss %ld MB, %llu dropped of %llu flooded\n", c.flood, host.pace,
                host.rssMb, static_cast<unsigned long long>(host.dropped),
                static_cast<unsigned long long>(Output(3).flooded));
    hosts[c.flood] = host;
  }
  const SPeerOutput& calm = hosts[0];
  for (uint32_t flood : {1000u, 5000u}) {
    SCOPED_TRACE(flood);
    if (!kSanitized) {
      EXPECT_GE(hosts[flood].pace, 0.8 * calm.pace);
    }
    EXPECT_LE(hosts[flood].rssMb, calm.rssMb + 50);
  }
  EXPECT_EQ(hosts[1000].dropped, 0u);
  EXPECT_GT(hosts[5000].dropped, 0u);
}

}  // namespace
