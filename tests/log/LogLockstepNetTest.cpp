// The lockstep over the real transport on 127.0.0.1, each client behind a
// lossy relay: 20 % loss, 0-100 ms delay, duplicates.
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include "gd/GdMain.h"
#include "gd/entity/GdPlayerBase.h"
#include "log/LogCmdSender.h"
#include "log/LogPlayers.h"
#include "support/LogTestLockstep.h"
#include "support/NetLossyRelay.h"
#include "support/NetTestKit.h"

namespace {
constexpr float kDt = 0.02f;

// Under this much loss a reliable, ordered link stalls often, and the
// lockstep runs a few steps a second: the full 2,000 steps take minutes, so
// the suite runs 60 unless MB2_LONG_TESTS is set.
uint32_t Steps() { return std::getenv("MB2_LONG_TESTS") ? 2000 : 60; }

class LogLockstepNetTest : public CNetTest, public ::testing::WithParamInterface<int> {
 protected:
  void TearDown() override {
    lockstep.reset();
    peers.clear();
    relays.clear();
    CNetTest::TearDown();
  }

  void Build(int count, uint32_t peerTimeoutMs) {
    const uint16_t port = NetFreePort();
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
    for (auto& relay : relays) relay->SetRule(bad);
    lockstep = std::make_unique<CTestLockstep>();
    map = m_folder->Path() + "/net.map";
    LogTestWriteNetworkMap(map, 7, uint32_t(count));
    lockstep->Start(map, sessions);
    lockstep->SetCommands([](size_t peer, uint32_t frame, CLogCmdSender& sender) {
      if ((frame + peer) % 400 == 0) sender.SendConsoleCmdGiveGood(uint32_t(frame + peer));
    });
  }

  CTestLockstep::Update Update() {
    return [this](size_t i) {
      // Frames of 1 ms carrying 20 ms of game time: the game runs as fast as
      // the network lets it without flooding it with reports.
      if (i == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      if (peers[i]) peers[i]->Update();
    };
  }

  std::vector<std::unique_ptr<CNetConnectionDPlay>> peers;
  std::vector<std::unique_ptr<CTestLossyRelay>> relays;
  std::vector<CNetConnection*> all;
  std::unique_ptr<CTestLockstep> lockstep;
  std::string map;
};
}  // namespace

TEST_P(LogLockstepNetTest, StepsOverABadNetworkStayInStep) {
  const int count = GetParam();
  Build(count, 10000);
  ASSERT_TRUE(lockstep->RunSteps(Steps(), Update(), 2000000, kDt));
  for (int i = 0; i < count; ++i) {
    EXPECT_GE(lockstep->GetStep(size_t(i)), Steps());
    EXPECT_FALSE(lockstep->IsDesynced(size_t(i))) << "no desync dump";
  }
  EXPECT_TRUE(lockstep->Differences().empty());
  uint64_t dropped = 0;
  for (auto& relay : relays) dropped += relay->GetStats().dropped;
  EXPECT_GT(dropped, 0u);
}

TEST_P(LogLockstepNetTest, ASilentPeerIsDroppedAndRemovedAtOneStep) {
  const int count = GetParam();
  Build(count, 500);
  ASSERT_TRUE(lockstep->RunSteps(30, Update(), 20000, kDt));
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
  for (int f = 0; f < 200000 && !removed; ++f) {
    lockstep->Frame(Update(), kDt);
    removed = true;
    for (size_t i = 0; i < silent; ++i) removed = removed && gone(i);
  }
  ASSERT_TRUE(removed);
  const uint32_t target = lockstep->GetStep(0) + 30;
  lockstep->Drop(silent);
  ASSERT_TRUE(lockstep->RunSteps(target, Update(), 200000, kDt));
  for (size_t i = 0; i < silent; ++i) {
    EXPECT_EQ(lockstep->Peer(i).session->FindPlayer(silentId), nullptr);
    EXPECT_FALSE(lockstep->IsDesynced(i));
  }
  EXPECT_TRUE(lockstep->Differences().empty());
}

INSTANTIATE_TEST_SUITE_P(Peers, LogLockstepNetTest, ::testing::Values(2, 4));
