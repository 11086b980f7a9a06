/*
 * Runs one host and two clients in a single process and checks what their sessions and listeners
 * see while players join, send, change data, are kicked, leave or stop. The fixture builds the
 * three connections on one free port, and a test starts the host session first and then joins the
 * clients it needs. Results that cross between connections show up only after NetPump has run
 * them, so a test waits on a condition before it compares. CNetSessionRecorder objects collect the
 * notifications, and the expectations read mostly from them and from the player lists.
 */
#include <gtest/gtest.h>

#include "support/NetTestKit.h"

namespace {

class NetSessionTest : public CNetTest {
 protected:
  // The base fixture is set up before the connections exist and torn down after they are gone. All
  // three get the same port, which is how the clients and the host meet.
  void SetUp() override {
    CNetTest::SetUp();
    port = NetFreePort();
    host = std::make_unique<CNetConnectionDPlay>(u"Host", false, NetTestOptions(port));
    a = std::make_unique<CNetConnectionDPlay>(u"Anna", false, NetTestOptions(port));
    b = std::make_unique<CNetConnectionDPlay>(u"Bert", false, NetTestOptions(port));
    // Plain pointers, so the list owns nothing. Once a connection is reset its entry here dangles,
    // and the list must not be pumped again.
    all = {host.get(), a.get(), b.get()};
  }
  // Clients go before the host, and all of them before the base fixture. Resetting a pointer that
  // a test has already reset does nothing.
  void TearDown() override {
    b.reset();
    a.reset();
    host.reset();
    CNetTest::TearDown();
  }
  // Needs host to be alive. The text "hostdata" becomes the host player's peer data, and the peer
  // data test reads it back on a client.
  CNetJoinedSession* StartHost(const std::u16string& password = u"") {
    const std::string appData = "app", peerData = "hostdata";
    return host->StartHost(u"Game", password, 8, NetView(appData), NetView(peerData));
  }

  uint16_t port = 0;
  std::unique_ptr<CNetConnectionDPlay> host, a, b;
  std::vector<CNetConnection*> all;
};

}  // namespace

TEST_F(NetSessionTest, HostAndClientsShareIdsNamesAndMessages) {
  CNetJoinedSession* hs = StartHost();
  ASSERT_NE(hs, nullptr);
  CNetSessionRecorder hostRec;
  hs->AddListener(&hostRec, "test");
  // StartHost returns before the local player has to exist, so GetLocalPlayer may be used only
  // after this wait.
  ASSERT_TRUE(NetPump(all, [&] { return hs->GetLocalPlayer() != nullptr; }));
  // The first player is the host itself: local and host.
  CNetPlayer* self = hs->GetLocalPlayer();
  EXPECT_EQ(self, hs->GetHostPlayer());
  EXPECT_TRUE(self->IsLocal());
  EXPECT_TRUE(self->IsHost());
  EXPECT_EQ(self->GetName(), u"Host");

  CNetJoinedSession* as = Join(*a, all, port, "anna-connect");
  ASSERT_NE(as, nullptr);
  CNetJoinedSession* bs = Join(*b, all, port, "bert-connect");
  ASSERT_NE(bs, nullptr);
  ASSERT_TRUE(NetPump(all, [&] { return hs->GetPlayers().size() == 3 && as->GetPlayers().size() == 3; }));

  // A client's session offers no host shortcut: the pointer is null and the id 0. The host's
  // player is still in the client's list, found by its own id, and it answers IsHost there.
  EXPECT_EQ(as->GetHostPlayer(), nullptr);
  EXPECT_EQ(as->GetHostPlayerId(), 0u);
  const uint32_t hostId = hs->GetLocalPlayerId();
  const uint32_t aId = as->GetLocalPlayerId();
  const uint32_t bId = bs->GetLocalPlayerId();
  EXPECT_NE(hostId, 0u);
  EXPECT_NE(aId, hostId);
  EXPECT_NE(bId, aId);
  ASSERT_NE(as->FindPlayer(hostId), nullptr);
  EXPECT_TRUE(as->FindPlayer(hostId)->IsHost());
  EXPECT_FALSE(as->FindPlayer(hostId)->IsLocal());
  EXPECT_EQ(as->FindPlayer(bId)->GetName(), u"Bert");
  CBaseMemoryStreamOutput peerData;
  hs->FindPlayer(aId)->GetPeerData(peerData);
  // The string is built from pointer and size, so the comparison covers the exact length and needs
  // no terminating zero in the stream.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(peerData.GetData()), peerData.GetSize()), "anna-connect");

  CNetSessionRecorder aRec, bRec;
  as->AddListener(&aRec, "test");
  bs->AddListener(&bRec, "test");
  const std::string hello = "hello";
  // The returned handle is what ties a send to its completion: the same number has to appear in
  // aRec.completed.
  const uint32_t handle = as->SendTo(bId, kNetChannelChat, 711, NetView(hello), 0);
  EXPECT_NE(handle, 0u);
  // The wait is for the sender's completion, yet the receiver's list is checked straight
  // afterwards without more pumping. The message must therefore have reached Bert's listener by
  // the time Anna is told that it completed.
  ASSERT_TRUE(NetPump(all, [&] { return !aRec.completed.empty(); }));
  ASSERT_EQ(bRec.received.size(), 1u);
  EXPECT_EQ(bRec.received[0].sender, aId);
  EXPECT_EQ(bRec.received[0].kind, 711);
  EXPECT_EQ(bRec.received[0].payload, "hello");
  EXPECT_EQ(aRec.completed, std::vector<uint32_t>{handle});
  EXPECT_TRUE(hostRec.received.empty());

  // On a client, to the host means to everybody, the client too.
  const uint32_t toHost = as->SendToHost(kNetChannelLogic, 703, NetView(hello), 0);
  // The completion list keeps growing: entry one is the direct message, entry two this one. The
  // receive counts go from 0 to 1 at the host, from 1 to 2 at Bert and from 0 to 1 at Anna, the
  // sender.
  ASSERT_TRUE(NetPump(all, [&] { return aRec.completed.size() == 2; }));
  EXPECT_EQ(aRec.completed.back(), toHost);
  EXPECT_EQ(hostRec.received.size(), 1u);
  EXPECT_EQ(bRec.received.size(), 2u);
  EXPECT_EQ(aRec.received.size(), 1u);

  // Destroying the connection, with no Leave before it, must still be reported to the others. The
  // pump gets its own list because the one in the fixture still points at Bert.
  b.reset();
  ASSERT_TRUE(NetPump({host.get(), a.get()}, [&] { return aRec.left.size() == 1 && hostRec.left.size() == 1; }));
  EXPECT_EQ(aRec.left[0], bId);
  EXPECT_EQ(hs->FindPlayer(bId), nullptr);
}

TEST_F(NetSessionTest, ClosedSessionIgnoresAnnouncementsAndLeavesAreAlwaysTold) {
  CNetJoinedSession* hs = StartHost();
  CNetSessionRecorder rec;
  hs->AddListener(&rec, "test");
  // The listener was added before the first pump, so the host's own joining is the one entry
  // counted here.
  ASSERT_TRUE(NetPump(all, [&] { return rec.joined.size() == 1; }));
  EXPECT_TRUE(hs->Close());
  // The handlers are called directly with made-up ids. Player 99 must neither enter the list nor
  // raise a second joined event, while 77 is reported as having left although it was never in the
  // list.
  hs->OnCreatePlayer(99);
  EXPECT_EQ(hs->FindPlayer(99), nullptr);
  EXPECT_EQ(rec.joined.size(), 1u);
  hs->OnDestroyPlayer(77);
  EXPECT_EQ(rec.left, std::vector<uint32_t>{77});

  // A join to the closed session ends with code 1 and leaves the client without a session.
  EXPECT_EQ(TryJoin(*a, all, port, "data"), 1u);
  EXPECT_EQ(a->GetClientSession(), nullptr);
  hs->RemoveListener(&rec);
}

TEST_F(NetSessionTest, PeerDataChangesOnlyForTheLocalPlayer) {
  CNetJoinedSession* hs = StartHost();
  CNetJoinedSession* as = Join(*a, all, port, "first");
  ASSERT_NE(as, nullptr);
  CNetSessionRecorder hostRec;
  hs->AddListener(&hostRec, "test");
  // Anna has to know the host's player before the next steps, since the result of FindPlayer is
  // used without a null check.
  ASSERT_TRUE(NetPump(all, [&] { return as->FindPlayer(hs->GetLocalPlayerId()) != nullptr; }));
  const uint32_t aId = as->GetLocalPlayerId();
  const std::string changed = "second";
  // Not the local player: nothing changes.
  as->FindPlayer(hs->GetLocalPlayerId())->SetPeerData(NetView(changed));
  as->GetLocalPlayer()->SetPeerData(NetView(changed));
  ASSERT_TRUE(NetPump(all, [&] { return !hostRec.infoChanged.empty(); }));
  // The exact list matters: had the first SetPeerData call taken effect, the host's id would be in
  // it as well.
  EXPECT_EQ(hostRec.infoChanged, std::vector<uint32_t>{aId});
  CBaseMemoryStreamOutput seen;
  hs->FindPlayer(aId)->GetPeerData(seen);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(seen.GetData()), seen.GetSize()), "second");
  CBaseMemoryStreamOutput hostData;
  as->FindPlayer(hs->GetLocalPlayerId())->GetPeerData(hostData);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(hostData.GetData()), hostData.GetSize()), "hostdata");
  hs->RemoveListener(&hostRec);
}

TEST_F(NetSessionTest, KickLeaveAndStopEndTheirSessions) {
  CNetJoinedSession* hs = StartHost();
  CNetJoinedSession* as = Join(*a, all, port);
  ASSERT_NE(as, nullptr);
  CNetJoinedSession* bs = Join(*b, all, port);
  ASSERT_NE(bs, nullptr);
  ASSERT_TRUE(NetPump(all, [&] { return hs->GetPlayers().size() == 3; }));
  CNetSessionRecorder hostRec, aRec, bRec;
  hs->AddListener(&hostRec, "test");
  as->AddListener(&aRec, "test");
  bs->AddListener(&bRec, "test");
  const uint32_t aId = as->GetLocalPlayerId();
  const uint32_t bId = bs->GetLocalPlayerId();

  // Kicking needs the host, and never the local player.
  const std::string none;
  // Three kicks in a row, of which the first two must do nothing. If either worked, the left lists
  // below would hold Bert's or the host's id instead of Anna's alone.
  as->KickPlayer(as->FindPlayer(bId), NetView(none));
  hs->KickPlayer(hs->GetLocalPlayer(), NetView(none));
  hs->KickPlayer(hs->FindPlayer(aId), NetView(none));
  ASSERT_TRUE(NetPump(all, [&] { return !aRec.terminated.empty() && bRec.left.size() == 1 && hostRec.left.size() == 1; }));
  EXPECT_EQ(bRec.left, std::vector<uint32_t>{aId});
  EXPECT_EQ(hostRec.left, std::vector<uint32_t>{aId});
  EXPECT_EQ(a->GetClientSession(), nullptr);

  // Leaving acts at once on the leaver's side: the count and the empty session pointer are checked
  // before any pump. The host hears of it later, as the second entry after Anna.
  bs->Leave();
  EXPECT_EQ(bRec.leftCount, 1);
  EXPECT_EQ(b->GetClientSession(), nullptr);
  ASSERT_TRUE(NetPump(all, [&] { return hostRec.left.size() == 2; }));
  EXPECT_EQ(hostRec.left.back(), bId);

  // A new client sees the host stop.
  CNetJoinedSession* again = Join(*a, all, port);
  ASSERT_NE(again, nullptr);
  CNetSessionRecorder againRec;
  again->AddListener(&againRec, "test");
  // The host's own listener is told within this call, with code 0. The client needs a pump and
  // gets kNetErrHostTerminatedSession, so the two sides can tell a stop of their own from one made
  // elsewhere.
  hs->Stop();
  EXPECT_EQ(hostRec.terminated, std::vector<uint32_t>{0});
  EXPECT_EQ(host->GetHostSession(), nullptr);
  ASSERT_TRUE(NetPump(all, [&] { return !againRec.terminated.empty(); }));
  EXPECT_EQ(againRec.terminated[0], kNetErrHostTerminatedSession);
}

TEST_F(NetSessionTest, ListenersMayLeaveFromInsideANotification) {
  CNetJoinedSession* hs = StartHost();
  CNetJoinedSession* as = Join(*a, all, port);
  ASSERT_NE(as, nullptr);
  CNetSessionRecorder rec;
  // The callback ends the session that is just notifying it, so the session has to survive until
  // its loop over the listeners is done.
  rec.onMessage = [&](uint32_t, const CNetMsg&) { as->Leave(); };
  CNetSessionRecorder second;
  as->AddListener(&rec, "test");
  as->AddListener(&second, "test");
  const std::string one = "1", two = "2";
  // Both messages are sent before the pump, so the second can already be waiting when the first
  // one makes the client leave.
  hs->SendToAll(kNetChannelLogic, 700, NetView(one), 0);
  hs->SendToAll(kNetChannelLogic, 700, NetView(two), 0);
  ASSERT_TRUE(NetPump(all, [&] { return a->GetClientSession() == nullptr; }));
  // The session lives until Update returns; later events were dropped.
  EXPECT_EQ(rec.received.size(), 1u);
  // The second listener still gets message one, although the first listener left during it.
  // Message two reaches neither, so both counts stay at 1.
  EXPECT_EQ(second.received.size(), 1u);
}
