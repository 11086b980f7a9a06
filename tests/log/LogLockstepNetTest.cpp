// The lockstep over the real transport on 127.0.0.1, each client behind a
// lossy relay: 20 % loss, 0-100 ms delay, duplicates.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "gd/GdMain.h"
#include "gd/entity/GdPlayerBase.h"
#include "log/LogCmdSender.h"
#include "log/LogPlayers.h"
#include "log/LogTriggerMultiPlayer.h"
#include "support/LogTestLockstep.h"
#include "support/NetLossyRelay.h"
#include "support/NetTestKit.h"

namespace {
// The peers' clocks follow the real clock: the look-ahead of half a second
// then covers the relays' round trips as it would in a game, and the lockstep
// runs at its full ten steps a second. (A game clock much faster than the
// network makes every step wait for a round trip and tests nothing more.)
// The long runs take 2,000 steps, over three minutes each.
bool NetLockstepLong() { return std::getenv("MB2_LONG_TESTS") != nullptr; }
uint32_t NetLockstepSteps() {
  if (const char* steps = std::getenv("MB2_NET_STEPS")) return uint32_t(std::atoi(steps));
  return NetLockstepLong() ? 2000 : 20;
}
// A frame takes a millisecond or more and a step 100 ms: room for the
// network to hold the steps back to a third of their pace.
uint32_t NetLockstepFrames(uint32_t steps) { return steps * 300 + 30000; }

class LogLockstepNetTest : public CNetTest, public ::testing::WithParamInterface<int> {
 protected:
  void TearDown() override {
    lockstep.reset();
    peers.clear();
    relays.clear();
    CNetTest::TearDown();
  }

  // The first `games` peers (0: all) start the game; given host limits
  // replace the settings' and a clean network the lossy one.
  void Build(int count, uint32_t peerTimeoutMs, int games = 0, const SLogHostLimits* hostLimits = nullptr,
             bool lossy = true) {
    port = NetFreePort();
    for (int i = 0; i < count; ++i) {
      peers.push_back(std::make_unique<CNetConnectionDPlay>(u"P" + std::u16string(1, char16_t('0' + i)), false,
                                                            NetTestOptions(port, peerTimeoutMs)));
      all.push_back(peers.back().get());
    }
    const std::string none;
    std::vector<CNetJoinedSession*> sessions{peers[0]->StartHost(u"Lockstep", u"", 8, NetView(none), NetView(none))};
    ASSERT_NE(sessions[0], nullptr);
    for (int i = 1; i < count; ++i) {
      relays.push_back(std::make_unique<CTestLossyRelay>(port, 2000 + uint64_t(i)));
      sessions.push_back(Join(*peers[i], all, relays.back()->GetPort()));
      ASSERT_NE(sessions.back(), nullptr);
    }
    ASSERT_TRUE(NetPump(all, [&] {
      for (CNetJoinedSession* s : sessions) {
        if (s->GetPlayers().size() != size_t(count)) return false;
      }
      return true;
    }));
    STestLinkRule bad;
    bad.loss = 0.2;
    bad.duplicate = 0.1;
    bad.maxDelayMs = 100;
    if (lossy) {
      for (auto& relay : relays) relay->SetRule(bad);
    }
    lockstep = std::make_unique<CTestLockstep>();
    map = m_folder->Path() + "/net.map";
    LogTestWriteNetworkMap(map, 7, uint32_t(count));
    if (games > 0) sessions.resize(size_t(games));
    lockstep->Start(map, sessions, {}, hostLimits);
    lockstep->FollowRealTime();
    // Every peer gives a command about every 60 frames (a few a second).
    lockstep->SetCommands([](size_t peer, uint32_t frame, CLogCmdSender& sender) {
      if ((frame + 13 * peer) % 60 == 0) sender.SendConsoleCmdGiveGood(uint32_t(frame + peer));
    });
  }

  CTestLockstep::Update Update() {
    return [this](size_t i) {
      // One frame a millisecond or so, as a game loop would poll.
      if (i == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Connections whose player runs no game still take what comes.
        for (size_t k = 0; k < peers.size(); ++k) {
          if (k >= lockstep->Size() || lockstep->Peer(k).silent) peers[k]->Update();
        }
      }
      if (peers[i]) peers[i]->Update();
    };
  }

  std::vector<std::unique_ptr<CNetConnectionDPlay>> peers;
  std::vector<std::unique_ptr<CTestLossyRelay>> relays;
  std::vector<CNetConnection*> all;
  std::unique_ptr<CTestLockstep> lockstep;
  std::string map;
  uint16_t port = 0;
};
}  // namespace

TEST_P(LogLockstepNetTest, StepsOverABadNetworkStayInStep) {
  const int count = GetParam();
  ASSERT_NO_FATAL_FAILURE(Build(count, 10000));
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(lockstep->RunSteps(NetLockstepSteps(), Update(), NetLockstepFrames(NetLockstepSteps())));
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  for (int i = 0; i < count; ++i) {
    EXPECT_GE(lockstep->GetStep(size_t(i)), NetLockstepSteps());
    EXPECT_FALSE(lockstep->IsDesynced(size_t(i))) << "no desync dump";
  }
  EXPECT_TRUE(lockstep->Differences().empty());
  // Every peer's commands ran (the checksums show they ran alike).
  lockstep->Peer(0).game->GetSession().GetGdMain()->MakeCurrent();
  for (int i = 0; i < count; ++i) {
    const uint32_t id = lockstep->Peer(size_t(i)).session->GetLocalPlayerId();
    EXPECT_GT(LogGetPlayerByGlobalPlayer(id)->GetGoods().at(1).amount, 0u) << "peer " << i;
  }
  uint64_t dropped = 0, duplicated = 0;
  for (auto& relay : relays) {
    dropped += relay->GetStats().dropped;
    duplicated += relay->GetStats().duplicated;
  }
  EXPECT_GT(dropped, 0u);
  EXPECT_GT(duplicated, 0u);
  if (NetLockstepLong()) {
    std::printf("%d peers: %u steps in %.1f s, %llu datagrams dropped, %llu duplicated\n", count,
                lockstep->GetStep(0), seconds, (unsigned long long)dropped, (unsigned long long)duplicated);
  }
}

TEST_P(LogLockstepNetTest, ASilentPeerIsDroppedAndRemovedAtOneStep) {
  const int count = GetParam();
  // Long enough that live peers are not taken for silent ones on a busy machine.
  ASSERT_NO_FATAL_FAILURE(Build(count, 1500));
  ASSERT_TRUE(lockstep->RunSteps(5, Update(), NetLockstepFrames(5)));
  const size_t silent = size_t(count - 1);
  const uint32_t silentId = lockstep->Peer(silent).session->GetLocalPlayerId();
  lockstep->Peer(silent).game->GetSession().GetGdMain()->MakeCurrent();
  lockstep->Peer(silent).silent = true;
  STestLinkRule off;
  off.silent = true;
  relays.back()->SetRule(off);
  // Every other peer runs on past the step at which the player went.
  auto gone = [&](size_t i) {
    lockstep->Peer(i).game->GetSession().GetGdMain()->MakeCurrent();
    return LogGetPlayerByGlobalPlayer(silentId) == nullptr;
  };
  bool removed = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!removed && std::chrono::steady_clock::now() < deadline) {
    lockstep->Frame(Update());
    removed = true;
    for (size_t i = 0; i < silent; ++i) removed = removed && gone(i);
  }
  ASSERT_TRUE(removed);
  const uint32_t target = lockstep->GetStep(0) + 5;
  lockstep->Drop(silent);
  ASSERT_TRUE(lockstep->RunSteps(target, Update(), NetLockstepFrames(5)));
  for (size_t i = 0; i < silent; ++i) {
    EXPECT_EQ(lockstep->Peer(i).session->FindPlayer(silentId), nullptr);
    EXPECT_FALSE(lockstep->IsDesynced(i));
  }
  EXPECT_TRUE(lockstep->Differences().empty());
}

// The host closed its session when the game started: a newcomer with connect
// data is refused with the closed session's reason, and the game goes on.
TEST_F(LogLockstepNetTest, ANewcomerToARunningGameIsRefused) {
  ASSERT_NO_FATAL_FAILURE(Build(2, 10000));
  ASSERT_TRUE(lockstep->RunSteps(5, Update(), NetLockstepFrames(5)));
  CNetConnectionDPlay stranger(u"Stranger", false, NetTestOptions(port, 10000));
  std::vector<CNetConnection*> pump = all;
  pump.push_back(&stranger);
  EXPECT_EQ(TryJoin(stranger, pump, port, "peer"), 1u);
  EXPECT_TRUE(lockstep->Peer(0).session->IsClosed());
  EXPECT_EQ(lockstep->Peer(0).session->GetPlayers().size(), 2u);
  EXPECT_EQ(lockstep->Peer(1).session->GetPlayers().size(), 2u);
  ASSERT_TRUE(lockstep->RunSteps(lockstep->GetStep(0) + 10, Update(), NetLockstepFrames(10)));
  EXPECT_TRUE(lockstep->Differences().empty());
}

// A player whose connection stays alive but who holds the game is dropped
// after the peer time-out as a silent connection is, and the others play on:
// one that never loads its game ...
TEST_F(LogLockstepNetTest, APlayerThatNeverLoadsIsDroppedAfterThePeerTimeOut) {
  SLogHostLimits limits;
  limits.peerTimeoutMs = 1500;
  // The transport's own time-out is far off: it cannot be what drops.
  ASSERT_NO_FATAL_FAILURE(Build(3, 60000, 2, &limits, false));
  const uint32_t stranger = peers[2]->GetClientSession()->GetLocalPlayerId();
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(lockstep->RunSteps(10, Update(), NetLockstepFrames(10)));
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1400)) << "it had its time";
  for (size_t i = 0; i < 2; ++i) EXPECT_EQ(lockstep->Peer(i).session->FindPlayer(stranger), nullptr) << i;
  // Its session ended.
  EXPECT_TRUE(NetPump({peers[2].get()}, [&] { return peers[2]->GetClientSession() == nullptr; }));
  EXPECT_TRUE(lockstep->Differences().empty());
}

// ... and one that loads and then runs (and reports) no step: its player
// leaves every game at one step.
TEST_F(LogLockstepNetTest, APlayerThatRunsNoStepIsDroppedAfterThePeerTimeOutAndRemovedAtOneStep) {
  SLogHostLimits limits;
  limits.peerTimeoutMs = 1500;
  ASSERT_NO_FATAL_FAILURE(Build(3, 60000, 0, &limits, false));
  const uint32_t stuck = lockstep->Peer(2).session->GetLocalPlayerId();
  lockstep->Peer(2).silent = true;  // its game reported loaded when it started
  ASSERT_TRUE(lockstep->RunSteps(30, Update(), NetLockstepFrames(30)));
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(lockstep->Peer(i).session->FindPlayer(stuck), nullptr) << i;
    lockstep->Peer(i).game->GetSession().GetGdMain()->MakeCurrent();
    EXPECT_EQ(LogGetPlayerByGlobalPlayer(stuck), nullptr) << i;
    EXPECT_FALSE(lockstep->IsDesynced(i));
  }
  lockstep->Drop(2);
  EXPECT_TRUE(lockstep->Differences().empty());
}

INSTANTIATE_TEST_SUITE_P(Peers, LogLockstepNetTest, ::testing::Values(2, 4));
