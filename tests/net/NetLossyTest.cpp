// Command-like traffic between 2 and 4 peers over a bad network: every
// message arrives once and in order per sender and receiver, a completion
// comes only after every receiver took the message, and a peer that goes
// silent is dropped on every peer.
#include <gtest/gtest.h>

#include <map>

#include "support/NetTestKit.h"
#include "base/BaseStream.h"
#include "support/NetLossyRelay.h"

namespace {

// A send to all also comes back to its sender, so with 4 peers each recorder expects 20 * 4 = 80
// messages.
constexpr uint32_t kMessagesPerPeer = 20;

// Peers, sessions and recorders share one index, the peer number; relays are one behind, because
// the host has none. The sessions and the entries of all are plain pointers, while the unique_ptr
// members own their objects.
struct SGroup {
  std::vector<std::unique_ptr<CNetConnectionDPlay>> peers;  // 0 hosts
  std::vector<std::unique_ptr<CTestLossyRelay>> relays;     // relays[i] carries peer i + 1
  std::vector<CNetJoinedSession*> sessions;
  std::vector<std::unique_ptr<CNetSessionRecorder>> recorders;
  std::vector<CNetConnection*> all;
};

class NetLossyTest : public CNetTest, public ::testing::WithParamInterface<int> {
 protected:
  // A session pointer is used only while its connection still reports a session; the silent peer's
  // has ended by now and is skipped. Listeners come off before the group's recorders are
  // destroyed.
  void TearDown() override {
    for (size_t i = 0; i < group.sessions.size(); ++i) {
      if (group.peers[i]->GetHostSession() || group.peers[i]->GetClientSession()) {
        group.sessions[i]->RemoveListener(group.recorders[i].get());
      }
    }
    // Connections go before the relays that carry their traffic. From here on the plain pointers
    // in sessions and all are stale.
    group.peers.clear();
    group.relays.clear();
    CNetTest::TearDown();
  }

  // The host, and clients each behind a relay of its own; joined over a clean network.
  void Build(int count, uint32_t peerTimeoutMs) {
    const uint16_t port = NetFreePort();
    for (int i = 0; i < count; ++i) {
      group.peers.push_back(std::make_unique<CNetConnectionDPlay>(u"P" + std::u16string(1, char16_t('0' + i)), false,
                                                                  NetTestOptions(port, peerTimeoutMs)));
      group.all.push_back(group.peers.back().get());
    }
    const std::string none;
    CNetJoinedSession* hosted = group.peers[0]->StartHost(u"Lossy", u"", 8, NetView(none), NetView(none));
    ASSERT_NE(hosted, nullptr);
    group.sessions.push_back(hosted);
    for (int i = 1; i < count; ++i) {
      group.relays.push_back(std::make_unique<CTestLossyRelay>(port, 1000 + uint64_t(i)));
      // The client joins the relay's port, not the host's, so a rule set on the relay later acts
      // on this client's link.
      CNetJoinedSession* s = Join(*group.peers[i], group.all, group.relays.back()->GetPort());
      ASSERT_NE(s, nullptr);
      group.sessions.push_back(s);
    }
    // Wait until each session lists the full count. A test that sent earlier could address a group
    // that is still incomplete.
    ASSERT_TRUE(NetPump(group.all, [&] {
      for (CNetJoinedSession* s : group.sessions) {
        if (s->GetPlayers().size() != size_t(count)) return false;
      }
      return true;
    }));
    // Recorders are attached last, in session order, so that what they hold comes from the test's
    // own traffic and not from the joining.
    for (CNetJoinedSession* s : group.sessions) {
      group.recorders.push_back(std::make_unique<CNetSessionRecorder>());
      s->AddListener(group.recorders.back().get(), "test");
    }
  }

  SGroup group;
};

// Two 32-bit numbers, then 40 filler bytes that depend on seq: for seq 3 they run from 3 to 42.
// The peer here is the index in the group, not the player id.
std::string Command(uint32_t peer, uint32_t seq) {
  CBaseMemoryStreamOutput out;
  StreamWrite(out, peer);
  StreamWrite(out, seq);
  // A command record's worth of bytes.
  for (uint32_t i = 0; i < 40; ++i) StreamWrite(out, uint8_t(seq + i));
  return std::string(reinterpret_cast<const char*>(out.GetData()), out.GetSize());
}

uint32_t SeqOf(const std::string& payload) {
  CBaseMemoryStreamInput in(payload.data(), uint32_t(payload.size()), false);
  // Reads past the peer number; the order must match what Command writes.
  StreamRead<uint32_t>(in);
  return StreamRead<uint32_t>(in);
}

}  // namespace

TEST_P(NetLossyTest, DeliversOnceInOrderAndCompletesAfterEveryReceiverTookIt) {
  const int count = GetParam();
  // An ASSERT inside Build only returns from Build, so this wrapper is needed to stop the test as
  // well. The long timeout keeps lost packets from looking like a dead peer.
  ASSERT_NO_FATAL_FAILURE(Build(count, 10000));
  // Set only after everyone has joined. Sends are about 5 ms apart while delays range up to 100
  // ms, so later packets can overtake earlier ones and the receiver has to restore the order.
  STestLinkRule bad;
  bad.loss = 0.2;
  bad.duplicate = 0.1;
  bad.minDelayMs = 0;
  bad.maxDelayMs = 100;
  for (auto& relay : group.relays) relay->SetRule(bad);

  std::vector<uint32_t> ids;
  for (CNetJoinedSession* s : group.sessions) ids.push_back(s->GetLocalPlayerId());
  // handles[p][handle] = seq; completions checked when they come.
  std::vector<std::map<uint32_t, uint32_t>> handles(count);
  std::vector<std::vector<uint32_t>> completedSeqs(count);
  int lateCompletions = 0;
  for (int p = 0; p < count; ++p) {
    // p is captured by value because the loop variable changes and is gone when the callback runs;
    // the containers are captured by reference and filled later.
    group.recorders[p]->onComplete = [&, p](uint32_t handle) {
      ASSERT_TRUE(handles[p].count(handle));
      const uint32_t seq = handles[p][handle];
      completedSeqs[p].push_back(seq);
      // Every receiver queued it before the completion was sent: its next
      // Update hands it over without waiting for the network.
      for (int r = 0; r < count; ++r) {
        if (r == p) continue;
        group.peers[r]->Update();
        bool seen = false;
        for (const SNetReceived& m : group.recorders[r]->received) {
          // Player id and sequence number together identify a message, since the peers all use the
          // same sequence numbers.
          seen = seen || (m.sender == ids[p] && SeqOf(m.payload) == seq);
        }
        if (!seen) ++lateCompletions;
      }
    };
  }

  for (uint32_t seq = 0; seq < kMessagesPerPeer; ++seq) {
    for (int p = 0; p < count; ++p) {
      const std::string command = Command(uint32_t(p), seq);
      const uint32_t handle = group.sessions[p]->SendToAll(kNetChannelLogic, 700, NetView(command), seq);
      ASSERT_NE(handle, 0u);
      // Must be stored before the next Update, because the completion callback looks the handle up
      // and fails on an unknown one.
      handles[p][handle] = seq;
    }
    for (CNetConnection* c : group.all) c->Update();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  const bool done = NetPump(
      group.all,
      [&] {
        for (int p = 0; p < count; ++p) {
          // Tests for too few, not for an exact count: a duplicate delivery must not keep the pump
          // waiting, and the equality checks below report it.
          if (completedSeqs[p].size() < kMessagesPerPeer) return false;
          if (group.recorders[p]->received.size() < kMessagesPerPeer * uint32_t(count)) return false;
        }
        return true;
      },
      std::chrono::seconds(20));
  // On a timeout, print how far each peer got and the collected log lines, then return, as the
  // checks below would only repeat the failure.
  if (!done) {
    for (int p = 0; p < count; ++p) {
      ADD_FAILURE() << "peer " << p << ": " << completedSeqs[p].size() << " completed, "
                    << group.recorders[p]->received.size() << " received";
    }
    for (const std::string& line : NetLines()) {
      ADD_FAILURE() << line;
    }
    return;
  }
  EXPECT_EQ(lateCompletions, 0);

  for (int r = 0; r < count; ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ(group.recorders[r]->received.size(), kMessagesPerPeer * uint32_t(count)) << "nothing twice";
    // Missing entries start at 0, so the first message from each sender must be its seq 0. A gap,
    // a repeat or a swap makes the whole payload differ from the expected command.
    std::map<uint32_t, uint32_t> next;
    for (const SNetReceived& m : group.recorders[r]->received) {
      const auto sender = std::find(ids.begin(), ids.end(), m.sender);
      ASSERT_NE(sender, ids.end());
      EXPECT_EQ(m.payload, Command(uint32_t(sender - ids.begin()), next[m.sender])) << "in order per sender";
      ++next[m.sender];
    }
    EXPECT_EQ(completedSeqs[r].size(), kMessagesPerPeer) << "each send completes once";
  }
  // Shows that the relays really lost and doubled packets; without this the test could pass over a
  // clean link.
  uint64_t dropped = 0, duplicated = 0;
  for (auto& relay : group.relays) {
    dropped += relay->GetStats().dropped;
    duplicated += relay->GetStats().duplicated;
  }
  EXPECT_GT(dropped, 0u);
  EXPECT_GT(duplicated, 0u);
}

TEST_P(NetLossyTest, SilentPeerIsDroppedOnEveryPeer) {
  const int count = GetParam();
  // Long enough that live peers are not taken for silent ones on a busy machine.
  ASSERT_NO_FATAL_FAILURE(Build(count, 1500));
  // The last peer, so relays.back() is its relay. With 2 peers only the host is left to notice;
  // with 4, the host and two clients must.
  const int silent = count - 1;
  const uint32_t silentId = group.sessions[silent]->GetLocalPlayerId();
  STestLinkRule off;
  off.silent = true;
  group.relays.back()->SetRule(off);

  // Both sides have to notice: the remaining peers see a player leave, while the silent one sees
  // its session terminated.
  ASSERT_TRUE(NetPump(group.all, [&] {
    for (int p = 0; p < silent; ++p) {
      if (group.recorders[p]->left.empty()) return false;
    }
    return !group.recorders[silent]->terminated.empty();
  }));
  for (int p = 0; p < silent; ++p) {
    SCOPED_TRACE(p);
    // Exactly one entry: the peer is reported once, and no live peer was dropped along with it.
    EXPECT_EQ(group.recorders[p]->left, std::vector<uint32_t>{silentId});
    EXPECT_EQ(group.sessions[p]->FindPlayer(silentId), nullptr);
    EXPECT_EQ(group.sessions[p]->GetPlayers().size(), size_t(count - 1));
  }
  // The silent peer lost its host: its session ended.
  EXPECT_EQ(group.recorders[silent]->terminated, std::vector<uint32_t>{kNetErrConnectionLost});
  EXPECT_EQ(group.peers[silent]->GetClientSession(), nullptr);
  // Sends to the dropped player are skipped.
  const std::string x = "x";
  EXPECT_EQ(group.sessions[0]->SendTo(silentId, kNetChannelLogic, 700, NetView(x), 0), 0u);
}

// Two peers are a host and one client; four add clients that must also receive each other's
// messages.
INSTANTIATE_TEST_SUITE_P(Peers, NetLossyTest, ::testing::Values(2, 4));
