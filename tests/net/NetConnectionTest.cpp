/*
 * Runs connections against one another over loopback to check hosting, joining, refusing, banning,
 * searching and reading the settings. One host connection and a growing list of clients share a
 * free port, and a test pumps their updates until a recorder shows the event it waits for. A join
 * attempt yields 0 on success and otherwise a reason, for example 3 for a banned address, 12 for a
 * wrong password or 15 for a full session. Where nothing may happen there is no event to wait for,
 * so the test sleeps briefly, updates and then looks at the recorder.
 */
#include <gtest/gtest.h>

#include "support/NetTestKit.h"
#include "base/Config.h"
#include "net/NetEnumeratedSession.h"
#include "net/NetJoinPendingSessionDPlay.h"
#include "base/StringConversion.h"

namespace {

// The fixture owns every connection it makes through Make, and hands out plain pointers that stay
// valid until TearDown or until a test resets the owner. The host connection exists from SetUp on,
// but it has no session before a test calls Host().
class NetConnectionTest : public CNetTest {
 protected:
  void SetUp() override {
    CNetTest::SetUp();
    // The port must be chosen before Make, which copies it into the options of each connection.
    port = NetFreePort();
    host = Make(u"Host");
  }
  void TearDown() override {
    // Clients go before the host, and both go before the base class takes down what it set up.
    clients.clear();
    host.reset();
    CNetTest::TearDown();
  }
  std::unique_ptr<CNetConnectionDPlay> Make(const std::u16string& name, bool internet = false) {
    return std::make_unique<CNetConnectionDPlay>(name, internet, NetTestOptions(port));
  }
  CNetConnectionDPlay* AddClient() {
    // The name takes its digit from the number of clients before the push, so the first is
    // "Client0" and the third "Client2". A single character is added, so this gives digits for up
    // to ten clients.
    clients.push_back(Make(u"Client" + std::u16string(1, char16_t('0' + clients.size()))));
    // Growth of the vector moves the owning pointers and not the connections, so pointers returned
    // earlier stay good.
    return clients.back().get();
  }
  CNetJoinedSession* JoinNew() {
    CNetConnectionDPlay* client = AddClient();
    // All() is called after AddClient, so the newcomer is in the list that gets pumped.
    return Join(*client, All(), port);
  }
  // Built anew on each call, because clients join during a test. The host comes first, and its
  // entry is null while host is reset.
  std::vector<CNetConnection*> All() {
    std::vector<CNetConnection*> all{host.get()};
    for (auto& c : clients) all.push_back(c.get());
    return all;
  }
  CNetJoinedSession* Host(const std::u16string& password = u"", uint32_t maxPlayers = 8) {
    // Several tests compare against "appdata", so a change here must be made there too.
    const std::string app = "appdata", peer = "peer";
    return host->StartHost(u"Session", password, maxPlayers, NetView(app), NetView(peer));
  }
  uint32_t TryJoin(CNetConnectionDPlay& client, const std::string& connectData, const std::u16string& password = u"") {
    // The class name is needed: this overload hides the one of the base class, and an unqualified
    // call would not find it.
    return CNetTest::TryJoin(client, All(), port, connectData, password);
  }

  // A searcher with these options finds the one session "Session" and joins it.
  void SearchAndJoin(const SNetConnectionOptions& options) {
    // The searcher goes into clients so that All() pumps it during the join below.
    clients.push_back(std::make_unique<CNetConnectionDPlay>(u"Searcher", false, options));
    CNetConnectionDPlay* searcher = clients.back().get();
    CNetConnectionRecorder rec;
    searcher->AddListener(&rec, "test");
    ASSERT_TRUE(searcher->EnumSessions("", "", true));
    // The synchronous search returns with its answers only queued; this update turns them into
    // calls on the recorder.
    searcher->Update();
    searcher->RemoveListener(&rec);
    // Exactly one find is required, so a caller also proves that no other session was listed.
    ASSERT_EQ(rec.found.size(), 1u);
    CNetEnumeratedSession* session = searcher->FindEnumeratedSession(rec.found[0]);
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(session->GetName(), u"Session");
    const std::string data = "join";
    CNetJoinPendingSession* pending = session->Join(u"", NetView(data), false);
    CNetJoinRecorder join;
    pending->AddListener(&join, "test");
    ASSERT_TRUE(NetPump(All(), [&] { return join.succeeded == 1; }));
    ASSERT_NE(searcher->GetClientSession(), nullptr);
    // The host and the searcher are the two players.
    EXPECT_EQ(searcher->GetClientSession()->GetPlayers().size(), 2u);
  }

  uint16_t port = 0;
  std::unique_ptr<CNetConnectionDPlay> host;
  std::vector<std::unique_ptr<CNetConnectionDPlay>> clients;
};

}  // namespace

TEST_F(NetConnectionTest, MessagesFromEmptyToTheLimitArriveWhole) {
  CNetJoinedSession* hs = Host();
  CNetJoinedSession* cs = JoinNew();
  ASSERT_NE(cs, nullptr);
  CNetSessionRecorder rec;
  cs->AddListener(&rec, "test");
  std::string big(CNetMsg::kMaxPayload, '\0');
  // Fills the payload with bytes that depend on their position, so that swapped or lost pieces
  // show up: index 0 gives 0x00 and index 1 gives 0xBB.
  for (size_t i = 0; i < big.size(); ++i) big[i] = char((i * 2654435761u) >> 13);
  const std::string empty;
  const uint32_t clientId = cs->GetLocalPlayerId();
  // SendTo returns a handle that is not 0 when it takes the message, even for an empty payload; 0
  // means refused.
  EXPECT_NE(hs->SendTo(clientId, kNetChannelLogic, 700, NetView(empty), 0), 0u);
  EXPECT_NE(hs->SendTo(clientId, kNetChannelPregame, 708, NetView(big), 0), 0u);
  ASSERT_TRUE(NetPump(All(), [&] { return rec.received.size() == 2; }));
  EXPECT_EQ(rec.received[0].kind, 700);
  EXPECT_EQ(rec.received[0].payload.size(), 0u);
  EXPECT_EQ(rec.received[1].channel, kNetChannelPregame);
  // Compared inside EXPECT_TRUE, so a mismatch does not print two strings of 262144 bytes.
  EXPECT_TRUE(rec.received[1].payload == big);

  // One byte more is refused, not sent empty.
  const std::string over(CNetMsg::kMaxPayload + 1, 'x');
  EXPECT_EQ(hs->SendTo(clientId, kNetChannelLogic, 700, NetView(over), 0), 0u);
  EXPECT_TRUE(HasLine("CNetConnectionDPlay::SendTo: payload of 262145 bytes is over the limit of 262144; not sent "
                      "(kind 700, channel 0)"));
  // Gives a message sent by mistake the time to arrive; the count must stay at the two from above.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  for (CNetConnection* c : All()) c->Update();
  EXPECT_EQ(rec.received.size(), 2u);
}

// Walks one host through its answers, with the listener's own reason changed between attempts.
// Each attempt uses a new client, and the refused ones take no place in the session.
TEST_F(NetConnectionTest, JoinRequestsAreAnsweredWithTheirReasons) {
  CNetConnectionRecorder listener;
  host->AddListener(&listener, "test");
  // The limit counts the host too, so a limit of 3 leaves room for two joiners.
  CNetJoinedSession* hs = Host(u"secret", 3);
  ASSERT_NE(hs, nullptr);

  EXPECT_EQ(TryJoin(*AddClient(), "data", u"wrong"), 12u);
  EXPECT_TRUE(HasLine("Trying to connect to 127.0.0.1, Port " + std::to_string(port)));
  EXPECT_TRUE(HasLineStartingWith("Connection failed, result "));
  listener.answer = 42;
  // A reason other than 0 set by a listener reaches the joiner unchanged.
  EXPECT_EQ(TryJoin(*AddClient(), "data", u"secret"), 42u);
  listener.answer = 0;
  // Without connect data the listeners cannot check the joiner: refused.
  const size_t asked = listener.requests.size();
  EXPECT_EQ(TryJoin(*AddClient(), "", u"secret"), 1u);
  // The same count as before shows that the refusal came without asking the listener.
  EXPECT_EQ(listener.requests.size(), asked);

  EXPECT_EQ(TryJoin(*AddClient(), "data", u"secret"), 0u);
  EXPECT_TRUE(HasLine("Connection succeeded, result 0"));
  EXPECT_EQ(TryJoin(*AddClient(), "data", u"secret"), 0u);
  EXPECT_EQ(listener.requests.back(), "data");
  // Three players: the session is full.
  EXPECT_EQ(TryJoin(*AddClient(), "data", u"secret"), 15u);
  host->RemoveListener(&listener);
}

// An exception from a listener must end in a refusal and not in a join or a crash. The joiner
// sends the two bytes "ab", the read of four throws, and reason is never assigned, yet the joiner
// gets 1.
TEST_F(NetConnectionTest, ThrowingListenerAndClosedSessionRefuseWithReasonOne) {
  struct CThrower : CNetConnectionListenerDPlay {
    void OnConnectRequest(CBaseMemoryStreamInput& data, uint32_t& reason) override {
      uint32_t v;
      data.Read(&v, 4);  // more than the joiner sent
      reason = v;
    }
  } thrower;
  host->AddListener(&thrower, "test");
  CNetJoinedSession* hs = Host();
  EXPECT_EQ(TryJoin(*AddClient(), "ab"), 1u);
  host->RemoveListener(&thrower);
  // The same request joins once the listener is gone, so the exception did not stop the host from
  // serving.
  EXPECT_EQ(TryJoin(*AddClient(), "ab"), 0u);
  EXPECT_TRUE(hs->Close());
  EXPECT_TRUE(hs->IsClosed());
  // Closing the session turns away a request that succeeded just before, with the same reason 1.
  EXPECT_EQ(TryJoin(*AddClient(), "ab"), 1u);
}

TEST_F(NetConnectionTest, BanHoldsForTheAddressUntilHostingStops) {
  CNetJoinedSession* hs = Host();
  // The connection is kept apart from its session, because the test asks it later whether the
  // session is gone.
  CNetConnectionDPlay* first = AddClient();
  CNetJoinedSession* cs = Join(*first, All(), port);
  ASSERT_NE(cs, nullptr);
  CNetSessionRecorder clientRec, hostRec;
  cs->AddListener(&clientRec, "test");
  hs->AddListener(&hostRec, "test");
  const uint32_t id = cs->GetLocalPlayerId();
  const std::string bye = "bye";
  // The client may count itself joined before the host's session has taken
  // the news of the new player from its queue.
  ASSERT_TRUE(NetPump(All(), [&] { return hs->FindPlayer(id) != nullptr; }));
  hs->BanPlayer(hs->FindPlayer(id), NetView(bye));
  // Waits for both sides, as the client's end and the host's departure notice arrive in separate
  // updates.
  ASSERT_TRUE(NetPump(All(), [&] { return !clientRec.terminated.empty() && !hostRec.left.empty(); }))
      << "client ends " << clientRec.terminated.size() << ", host departures " << hostRec.left.size();
  EXPECT_EQ(clientRec.terminated[0], kNetErrHostTerminatedSession);
  EXPECT_EQ(first->GetClientSession(), nullptr);

  // The player was destroyed: sends and a second removal do nothing.
  EXPECT_EQ(hs->SendTo(id, kNetChannelLogic, 700, NetView(bye), 0), 0u);
  EXPECT_NO_THROW(host->DestroyRemotePeer(id, NetView(bye), true));

  // Another port of the same address: still refused, also without connect data.
  EXPECT_EQ(TryJoin(*AddClient(), "again"), 3u);
  // Empty connect data alone would give reason 1. Getting 3 shows that the ban decides first.
  EXPECT_EQ(TryJoin(*AddClient(), ""), 3u);

  hs->RemoveListener(&hostRec);
  // The ban lasts as long as the hosting. After this call hs no longer names the current session,
  // so it is assigned again below.
  host->StopHost();
  hs = Host();
  ASSERT_NE(hs, nullptr);
  CNetJoinedSession* again = JoinNew();
  ASSERT_NE(again, nullptr);
  // A new session: the id of the banned player is a player again.
  EXPECT_EQ(again->GetLocalPlayerId(), id);
  CNetSessionRecorder againRec;
  again->AddListener(&againRec, "test");
  // The same send returned 0 after the ban; now it must give a handle and the message must arrive.
  EXPECT_NE(hs->SendTo(id, kNetChannelLogic, 700, NetView(bye), 0), 0u);
  ASSERT_TRUE(NetPump(All(), [&] { return againRec.received.size() == 1; }));
}

// A connection holds one role at a time: StartHost returns null both on a connection that already
// hosts and on one that has joined another host.
TEST_F(NetConnectionTest, StartHostRefusesWhileHostingOrJoined) {
  const std::string none;
  ASSERT_NE(Host(), nullptr);
  EXPECT_EQ(host->StartHost(u"Two", u"", 4, NetView(none), NetView(none)), nullptr);
  CNetConnectionDPlay* client = AddClient();
  ASSERT_NE(Join(*client, All(), port), nullptr);
  EXPECT_EQ(client->StartHost(u"Mine", u"", 4, NetView(none), NetView(none)), nullptr);
}

TEST_F(NetConnectionTest, SendsAfterTheHostWentReturnNormally) {
  Host();
  CNetConnectionDPlay* client = AddClient();
  CNetJoinedSession* cs = Join(*client, All(), port);
  ASSERT_NE(cs, nullptr);
  CNetSessionRecorder rec;
  cs->AddListener(&rec, "test");
  host.reset();
  // Only the client is pumped, since All() would hold a null pointer for the host now.
  ASSERT_TRUE(NetPump({client}, [&] { return !rec.terminated.empty(); }));
  EXPECT_EQ(client->GetClientSession(), nullptr);
  const std::string x = "x";
  // With no session left both kinds of send return 0 and do not throw.
  EXPECT_EQ(client->SendToAll(kNetChannelLogic, 700, NetView(x), 0), 0u);
  EXPECT_EQ(client->SendTo(5, kNetChannelLogic, 700, NetView(x), 0), 0u);
  host = Make(u"Host");
}

TEST_F(NetConnectionTest, ConnectSetsThePasswordFlagAndTakesLongNamesWhole) {
  const std::string data = "d";
  auto* withPassword =
      dynamic_cast<CNetJoinPendingSessionDPlay*>(AddClient()->Connect("127.0.0.1", port, u"pw", NetView(data), false));
  ASSERT_NE(withPassword, nullptr);
  EXPECT_EQ(withPassword->GetDesc().flags & kNetSessionRequirePassword, kNetSessionRequirePassword);
  EXPECT_EQ(withPassword->GetDesc().application, kNetAppGuidLan);
  auto* without =
      dynamic_cast<CNetJoinPendingSessionDPlay*>(AddClient()->Connect("127.0.0.1", port, u"", NetView(data), true));
  EXPECT_EQ(without->GetDesc().flags & kNetSessionRequirePassword, 0u);
  EXPECT_EQ(without->GetDesc().application, kNetAppGuidInternet);

  // 255 bytes are used whole (and cannot be looked up); 256 are refused.
  const std::string longName(255, 'a');
  CNetConnectionDPlay* client = AddClient();
  CNetJoinPendingSession* pending = client->Connect(longName, port, u"", NetView(data), false);
  CNetJoinRecorder join;
  pending->AddListener(&join, "test");
  // A name that cannot be looked up fails later through the listener, with reason 9, while a name
  // that is too long throws from Connect itself.
  ASSERT_TRUE(NetPump({client}, [&] { return !join.failed.empty(); }));
  EXPECT_EQ(join.failed[0], 9u);
  EXPECT_TRUE(HasLine("Trying to connect to " + longName + ", Port " + std::to_string(port)));
  try {
    client->Connect(longName + "a", port, u"", NetView(data), false);
    FAIL() << "a 256-byte name was taken";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "CNetConnectionDPlay::Connect: Cannot set address for host address instance!");
  }
}

TEST_F(NetConnectionTest, CancelledJoinReportsNothing) {
  CNetConnectionDPlay* client = AddClient();
  const std::string data = "d";
  // Nobody hosts: the connect would try three times.
  CNetJoinPendingSession* pending = client->Connect("127.0.0.1", port, u"", NetView(data), false);
  CNetJoinRecorder join;
  pending->AddListener(&join, "test");
  pending->Cancel();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  // A failure still queued by the cancelled attempt would reach the recorder in this update.
  client->Update();
  EXPECT_TRUE(join.failed.empty());
  EXPECT_EQ(join.succeeded, 0);
  EXPECT_EQ(client->GetClientSession(), nullptr);
}

TEST_F(NetConnectionTest, UnansweredConnectFailsAfterItsRetries) {
  CNetConnectionDPlay* client = AddClient();
  const std::string data = "d";
  const auto start = std::chrono::steady_clock::now();
  CNetJoinPendingSession* pending = client->Connect("127.0.0.1", port, u"", NetView(data), false);
  CNetJoinRecorder join;
  pending->AddListener(&join, "test");
  ASSERT_TRUE(NetPump({client}, [&] { return !join.failed.empty(); }));
  const auto took = std::chrono::steady_clock::now() - start;
  // 13 stands for a host that never answered, in contrast to the 9 of a failed lookup.
  EXPECT_EQ(join.failed[0], 13u);
  // 500 ms for each of three tries.
  EXPECT_GE(took, std::chrono::milliseconds(1450));
  // (A loaded machine may stretch the tries; they end all the same.)
  EXPECT_LT(took, std::chrono::milliseconds(10000));
}

// Only the searcher runs on the test clock, so the ten seconds pass by setting a number while the
// network traffic goes on in real time.
TEST_F(NetConnectionTest, ListedSessionsStayWhileTheyAnswerAndExpireAfterTenSeconds) {
  CNetTestClock clock;
  SNetConnectionOptions options = NetTestOptions(port);
  options.clock = &clock;
  clients.push_back(std::make_unique<CNetConnectionDPlay>(u"Searcher", false, options));
  CNetConnectionDPlay* searcher = clients.back().get();
  CNetConnectionRecorder rec;
  searcher->AddListener(&rec, "test");
  Host(u"pw", 6);
  CNetConnectionDPlay* memberConnection = AddClient();
  CNetJoinedSession* member = Join(*memberConnection, All(), port, "hello", u"pw");
  ASSERT_NE(member, nullptr);

  ASSERT_TRUE(searcher->EnumSessions("", "", false));
  // Waiting for an update as well as the find shows that a repeated answer refreshes the entry and
  // does not list the session twice.
  ASSERT_TRUE(NetPump(All(), [&] { return rec.found.size() == 1 && rec.updated.size() >= 1; }));
  const auto list = searcher->GetEnumeratedSessions();
  ASSERT_EQ(list.size(), 1u);
  CNetEnumeratedSession* found = list[0].session.get();
  EXPECT_EQ(found->GetName(), u"Session");
  EXPECT_EQ(found->GetMaxPlayers(), 6u);
  EXPECT_EQ(found->GetCurrentPlayers(), 2u);
  // The result is the flag bit itself, 0x80, and not 1, so it must not be compared with 1 or true.
  EXPECT_EQ(found->IsPasswordRequired(), 0x80u);
  EXPECT_TRUE(found->HasFreeSlots());
  CBaseMemoryStreamOutput app;
  found->GetApplicationData(app);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(app.GetData()), app.GetSize()), "appdata");
  // The entry carries the clock's time of its last answer, cut to 32 bits.
  EXPECT_EQ(list[0].tick, uint32_t(clock.now));
  EXPECT_NE(searcher->FindEnumeratedSession(rec.found[0]), nullptr);
  EXPECT_EQ(searcher->FindEnumeratedSession(SNetGuid{}), nullptr);

  ASSERT_TRUE(searcher->CancelEnumSessions());
  // Lets answers still under way arrive and be taken in before the tick is read; a later one could
  // renew the entry and spoil the expiry check.
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  searcher->Update();
  const uint32_t last = searcher->GetEnumeratedSessions()[0].tick;
  // The limit is inclusive: with a last tick of 5000 the entry stays at 15000 and is lost at
  // 15001. The tick is widened first, so that the sum cannot wrap at 32 bits.
  clock.now = int64_t(last) + 10000;
  searcher->Update();
  EXPECT_TRUE(rec.lost.empty());
  clock.now += 1;
  searcher->Update();
  ASSERT_EQ(rec.lost.size(), 1u);
  EXPECT_EQ(rec.lost[0], rec.found[0]);
  EXPECT_TRUE(searcher->GetEnumeratedSessions().empty());

  // A new search starts from an empty list; a synchronous one has its
  // answers queued when it returns.
  ASSERT_TRUE(searcher->EnumSessions("127.0.0.1", "", true));
  EXPECT_TRUE(searcher->GetEnumeratedSessions().empty());
  searcher->Update();
  // The new search emptied the list, so the same session counts as found a second time and not as
  // updated.
  EXPECT_EQ(rec.found.size(), 2u);
  EXPECT_EQ(searcher->GetEnumeratedSessions().size(), 1u);
  ASSERT_TRUE(searcher->EnumSessions("", "", false));
  EXPECT_TRUE(searcher->GetEnumeratedSessions().empty());
  searcher->CancelEnumSessions();
  searcher->RemoveListener(&rec);
}

TEST_F(NetConnectionTest, SearchesFindLanSessionsOnlyAndJoinThem) {
  auto internetHost = std::make_unique<CNetConnectionDPlay>(u"Net", true, NetTestOptions(NetFreePort()));
  const std::string none;
  ASSERT_NE(internetHost->StartHost(u"Internet", u"", 4, NetView(none), NetView(none)), nullptr);
  Host();
  // The search list names both ports.
  const std::string list = "127.0.0.1:" + std::to_string(port) + ", 127.0.0.1:" +
                           std::to_string(internetHost->GetSettings().gamePort);
  // The list addresses both hosts, but SearchAndJoin accepts exactly one find named "Session", so
  // the internet host must not be listed.
  SNetConnectionOptions options = NetTestOptions(port);
  options.settings.searchHosts = list;
  SearchAndJoin(options);
}

// The search of the local network: the query goes to the broadcast address
// on the game's port and a host listening on every interface answers from
// its own address (here the loopback network's broadcast, so that nothing
// leaves the machine). Without the setting no broadcast is sent.
TEST_F(NetConnectionTest, ABroadcastSearchFindsTheHostsOfTheLocalNetwork) {
  SNetConnectionOptions hostOptions = NetTestOptions(port);
  hostOptions.bindAddress.clear();  // every interface, as a host of a LAN game listens
  host = std::make_unique<CNetConnectionDPlay>(u"Host", false, hostOptions);
  ASSERT_NE(Host(), nullptr);
  SNetConnectionOptions options = NetTestOptions(port);
  // With no search hosts left, the broadcast is the only way to find the session.
  options.settings.searchHosts.clear();
  options.settings.searchBroadcast = "127.255.255.255";
  SearchAndJoin(options);
  // A failed ASSERT in SearchAndJoin leaves only that helper, so the test has to stop here by
  // itself.
  if (HasFatalFailure()) return;

  options.settings.searchBroadcast.clear();
  CNetConnectionDPlay quiet(u"Quiet", false, options);
  // With neither search hosts nor a broadcast address there is nobody to ask, and EnumSessions
  // reports this with false.
  EXPECT_FALSE(quiet.EnumSessions("", "", true));
  // A unicast address is no broadcast: refused as one.
  options.settings.searchBroadcast = "127.0.0.1";
  CNetConnectionDPlay unicast(u"Unicast", false, options);
  EXPECT_FALSE(unicast.EnumSessions("", "", true));
}

TEST_F(NetConnectionTest, ApplicationDataAndPlayerLimitReachEveryPeer) {
  CNetJoinedSession* hs = Host();
  CNetConnectionDPlay* client = AddClient();
  CNetJoinedSession* cs = Join(*client, All(), port);
  ASSERT_NE(cs, nullptr);
  const std::string changed = "changed";
  hs->SetApplicationData(NetView(changed));
  // The session began with 8 places. Lowered to 2 it is already full with the host and one client,
  // so the late joiner below gets 15.
  hs->SetMaxPlayers(2);
  CBaseMemoryStreamOutput atCreation;
  cs->GetApplicationData(atCreation);
  // Nothing has been updated since the change, so the client's session still gives the data it
  // joined with.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(atCreation.GetData()), atCreation.GetSize()), "appdata");
  ASSERT_TRUE(NetPump(All(), [&] {
    CBaseMemoryStreamOutput now;
    client->GetApplicationData(now);
    return std::string(reinterpret_cast<const char*>(now.GetData()), now.GetSize()) == "changed";
  }));
  EXPECT_EQ(TryJoin(*AddClient(), "late"), 15u);
}

TEST_F(NetConnectionTest, InternetHostListsItsAddressesAndLogsNoSecret) {
  SNetConnectionOptions options = NetTestOptions(port);
  // Names under .invalid are reserved and do not resolve, so hosting has to succeed without an
  // answer from the resolver.
  options.settings.natResolverHost = "resolver.invalid";
  options.settings.natResolverPassword = "resolver-secret";
  host = std::make_unique<CNetConnectionDPlay>(u"Host", true, options);
  const std::string none;
  ASSERT_NE(host->StartHost(u"Net", u"session-secret", 4, NetView(none), NetView(none)), nullptr);
  // The setting holds only a name; the device address adds the port to it.
  EXPECT_EQ(host->GetDeviceAddress().natResolver, u"resolver.invalid:2803");
  const auto addresses = host->GetLocalAddresses();
  ASSERT_EQ(addresses.size(), 1u);
  EXPECT_EQ(addresses[0], Utf8ToWide("127.0.0.1:" + std::to_string(port)));
  EXPECT_TRUE(HasLine("Local-Host-Address #0 (NAT resolved): 127.0.0.1:" + std::to_string(port)));

  clients.push_back(std::make_unique<CNetConnectionDPlay>(u"C", true, options));
  const std::string data = "x";
  CNetJoinPendingSession* pending = clients.back()->Connect("127.0.0.1", port, u"session-secret", NetView(data), true);
  CNetJoinRecorder join;
  pending->AddListener(&join, "test");
  ASSERT_TRUE(NetPump(All(), [&] { return join.succeeded == 1; }));
  // Both passwords contain "secret", so one search through the log covers the session's and the
  // resolver's, on the host and on the client.
  for (const std::string& line : NetLines()) {
    EXPECT_EQ(line.find("secret"), std::string::npos) << line;
  }
}

TEST_F(NetConnectionTest, SettingsComeFromTheNetworkSection) {
  // Read returns a copy, so these defaults stay as they are while the configuration changes below.
  const SNetSettings defaults = SNetSettings::Read();
  EXPECT_EQ(defaults.gamePort, 2802u);
  EXPECT_EQ(defaults.searchHosts, "127.0.0.1");
  EXPECT_EQ(defaults.bindAddress, "");
  EXPECT_EQ(defaults.upnp, 0u);
  EXPECT_EQ(defaults.natResolverHost, "");
  EXPECT_EQ(defaults.natResolverPassword, "");
  EXPECT_EQ(defaults.ordersPerStep, 100u);
  EXPECT_EQ(defaults.pendingPerAddress, 4u);
  EXPECT_EQ(defaults.pendingTotal, 16u);
  EXPECT_EQ(defaults.pendingTimeoutMs, 3000u);
  CConfig* config = CConfig::Instance();
  // Each value differs from the others set here, so a key read into the wrong field would be
  // noticed.
  config->SetUInt("Network", "net_port", 4000);
  config->SetString("Network", "net_search_hosts", "10.0.0.1, 10.0.0.2:5000");
  config->SetString("Network", "net_bind_address", "127.0.0.1");
  config->SetUInt("Network", "net_upnp", 1);
  config->SetString("Network", "net_natresolver_host", "resolver");
  config->SetString("Network", "net_natresolver_password", "pw");
  config->SetUInt("Network", "net_peer_timeout", 2500);
  config->SetUInt("Network", "net_orders_per_step", 60);
  config->SetUInt("Network", "net_pending_per_address", 2);
  config->SetUInt("Network", "net_pending_total", 5);
  config->SetUInt("Network", "net_pending_timeout", 700);
  const SNetSettings s = SNetSettings::Read();
  EXPECT_EQ(s.gamePort, 4000u);
  EXPECT_EQ(s.searchHosts, "10.0.0.1, 10.0.0.2:5000");
  EXPECT_EQ(s.bindAddress, "127.0.0.1");
  EXPECT_EQ(s.upnp, 1u);
  EXPECT_EQ(s.natResolverHost, "resolver");
  EXPECT_EQ(s.natResolverPassword, "pw");
  EXPECT_EQ(s.peerTimeoutMs, 2500u);
  EXPECT_EQ(s.ordersPerStep, 60u);
  EXPECT_EQ(s.pendingPerAddress, 2u);
  EXPECT_EQ(s.pendingTotal, 5u);
  EXPECT_EQ(s.pendingTimeoutMs, 700u);
  // No budget at all would stop every order: the default holds.
  config->SetUInt("Network", "net_orders_per_step", 0);
  // The 0 replaces the 60 set above, and the result is the default of 100, not the last usable
  // value.
  EXPECT_EQ(SNetSettings::Read().ordersPerStep, defaults.ordersPerStep);
}
