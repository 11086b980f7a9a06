// The matchmaking service on the chat server: channels, lists, joins and
// their refusals, chat, kicks and bans against the real server (skipped when
// it is not installed); time-outs and hostile lines against a scripted one.
// The clock is manual: only the tests move it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <functional>
#include <thread>

#include "base/DbgLogger.h"
#include "mtm/MtMIrcNames.h"
#include "mtm/MtMMainIrc.h"
#include "support/MtMTestServer.h"

namespace {

// Every event as a line of text, and the last list.
class MainIrcRecorder final : public CMtMCallbacks {
 public:
  // In the order of arrival. Tests clear it before they wait for an event that has happened
  // before.
  std::vector<std::string> events;
  std::vector<SMtMChannel> list;
  size_t lists = 0;
  uint64_t joined = 0;

  bool Has(const std::string& event) const { return std::find(events.begin(), events.end(), event) != events.end(); }
  size_t Count(const std::string& event) const { return std::count(events.begin(), events.end(), event); }
  // The pointer leads into `list` and is valid until the next list replaces it, so it must not be
  // kept across a RunUntil. With equal titles the first one is returned.
  const SMtMChannel* Listed(const std::string& title) const {
    for (const SMtMChannel& c : list) {
      if (c.Title == title) return &c;
    }
    return nullptr;
  }

  void OnAccountCreated(uint32_t r) override { events.push_back("Account " + std::to_string(r)); }
  void OnLoggedIn(uint32_t r) override { events.push_back("LoggedIn " + std::to_string(r)); }
  void OnChannelCreated(uint32_t r) override { events.push_back("Created " + std::to_string(r)); }
  void OnChannelList(const std::vector<SMtMChannel>& channels) override {
    list = channels;
    // Counted apart from the events because those get cleared, while List needs a number that only
    // grows.
    ++lists;
    events.push_back("List");
  }
  // The result comes first, then the addresses in the order given, each after a space. `joined` is
  // set for refused joins too.
  void OnChannelJoined(uint32_t r, uint32_t low, uint32_t high, const std::vector<std::string>& addresses) override {
    joined = SMtMChannel::MakeId(low, high);
    std::string text = "Joined " + std::to_string(r);
    for (const std::string& a : addresses) text += " " + a;
    events.push_back(text);
  }
  void OnKicked(uint32_t reason) override { events.push_back("Kicked " + std::to_string(reason)); }
  void OnUserJoined(uint32_t, uint32_t) override { events.push_back("UserJoined"); }
  void OnUserLeft(uint32_t, uint32_t) override { events.push_back("UserLeft"); }
  void OnChannelUserList(const std::vector<uint64_t>& users) override {
    events.push_back("Users " + std::to_string(users.size()));
  }
  void OnChannelData(const SMtMChannel&) override { events.push_back("Data"); }
  void OnChatMessage(const std::string& sender, const std::string& text) override {
    events.push_back("Chat [" + sender + "] " + text);
  }
  void OnDisconnected() override { events.push_back("Disconnected"); }
};

struct MainIrcPlayer {
  // Add registers the address of `heard` here, so a player must stay where it was built; the table
  // therefore holds it by pointer.
  std::unique_ptr<CMtMMainIrc> mtm;
  MainIrcRecorder heard;
};

// Players on one manual clock, run together until a condition holds.
class MainIrcTable {
 public:
  // The service's time-outs and pauses run on this value, so they pass when a test adds to it and
  // not while RunUntil waits.
  uint64_t now = 1000;
  std::function<void()> pump;  // a scripted server's turn
  // How players reach the server: TLS with this certificate, or plain.
  bool tls = true;
  std::string caFile;
  std::string pin;

  // The TLS settings are read from the table at this moment, so a test sets them before it adds
  // the player. The returned reference stays valid when more players are added, because the vector
  // moves pointers and not players.
  MainIrcPlayer& Add(uint16_t port, const std::string& name, const std::string& key = "kq4tz",
                     bool needsLogin = false) {
    SMtMServiceParams service;
    service.host = "127.0.0.1";
    service.port = port;
    service.accessKey = key;
    service.tls = tls;
    service.tlsCaFile = caFile;
    service.tlsPinSha256 = pin;
    SMtMIrcOptions options;
    options.needsLogin = needsLogin;
    options.onlineName = name;
    // Clock and ids reach back through `this`, so the table must not be copied or moved once it
    // has a player.
    options.clock = [this] { return now; };
    options.ids = [this] { return m_random(); };
    auto player = std::make_unique<MainIrcPlayer>();
    player->mtm = std::make_unique<CMtMMainIrc>(service, options);
    player->mtm->AddCallbacks(&player->heard);
    m_players.push_back(std::move(player));
    return *m_players.back();
  }
  // Runs one round after another: the scripted server, then every player, then the condition. At
  // least one round runs even if the condition already holds. The deadline is in real time, since
  // the network needs that while `now` stands still; false means that it passed.
  bool RunUntil(const std::function<bool()>& done, int seconds = 10) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end) {
      if (pump) pump();
      for (auto& p : m_players) p->mtm->Update();
      if (done()) return true;
      // The short sleep leaves the processor to a real server in its own process.
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }
  // Lets lines in flight arrive.
  void Settle(int ms = 150) {
    // Real time again, not `now`. It has to stay below RunUntil's ten seconds, which would
    // otherwise end the wait early.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    RunUntil([&] { return std::chrono::steady_clock::now() >= end; });
  }
  bool LoggedIn(MainIrcPlayer& p) {
    return RunUntil([&] { return p.mtm->IsLoggedIn(); });
  }
  // An event heard earlier counts as well, so a test that expects it a second time clears the
  // events first.
  bool Hears(MainIrcPlayer& p, const std::string& event) {
    return RunUntil([&] { return p.heard.Has(event); });
  }
  // Asks for a list and waits for its answer.
  bool List(MainIrcPlayer& p, uint32_t maxGames = 500) {
    // Taken before the request, so that an earlier list does not pass for the answer.
    const size_t before = p.heard.lists;
    p.mtm->RefreshChannelList(maxGames);
    return RunUntil([&] { return p.heard.lists > before; });
  }

 private:
  // The fixed seed gives the same ids in every run. All players draw from this one generator, so
  // they get different numbers of its sequence.
  std::mt19937_64 m_random{0x5eedu};
  // Declared last and so destroyed first: while the players go, the clock and the generator that
  // they call through the table still exist.
  std::vector<std::unique_ptr<MainIrcPlayer>> m_players;
};

// Has no map and no addresses. Such a game can be joined by its id but stays out of the lists
// until its host publishes an address.
SMtMChannel MainIrcGame(const std::string& title, uint32_t maxUsers) {
  SMtMChannel c;
  c.Title = title;
  c.MaxUsers = maxUsers;
  c.Type = kMtMChannelTypeGame;
  return c;
}

// The real server on a port of its own, and players on it.
class MtMMainIrcTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip or a failed ASSERT in SetUp keeps the test's body from running, so the tests can
    // count on a running server.
    if (CMtMTestServer::FindProgram().empty()) GTEST_SKIP() << "ngircd is not installed";
    ASSERT_TRUE(server.Running()) << "ngircd did not start";
    // The server has a certificate of its own, which players accept because they are given this
    // file.
    t.caFile = server.CertFile();
  }
  // A player registered under `name`.
  MainIrcPlayer& Player(const std::string& name) {
    MainIrcPlayer& p = t.Add(server.Port(), name);
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and this method has
    // to return the player.
    EXPECT_TRUE(t.LoggedIn(p));
    return p;
  }

  // Declared before the table, so the players are destroyed while the server still exists.
  CMtMTestServer server;
  MainIrcTable t;
};

TEST_F(MtMMainIrcTest, AGameIsListedOnceItsHostPublishedWhereToReachIt) {
  MainIrcPlayer& a = Player("Ayla");
  MainIrcPlayer& b = Player("Bob");

  a.mtm->CreateChannel(MainIrcGame("Ayla's <b>&", 4));
  ASSERT_TRUE(t.Hears(a, "Joined 0"));
  EXPECT_EQ(a.heard.events[0], "Created 0") << "created, then joined";
  const uint64_t game = a.mtm->GetCurrentChannelId();
  // The two halves given to the callback make up the same id that the service reports.
  EXPECT_EQ(a.heard.joined, game);
  SMtMChannel current;
  ASSERT_TRUE(a.mtm->GetCurrentChannelData(current));
  EXPECT_EQ(current.Owner, a.mtm->GetUserId());

  ASSERT_TRUE(t.List(b));
  EXPECT_EQ(b.heard.Listed("Ayla's <b>&"), nullptr) << "no address published yet";

  SMtMGameDescription description;
  description.MapName = "Green Vale";
  description.HostAddresses = "203.0.113.7:2300 127.0.0.1:2300";
  a.mtm->UpdateChannelTypeData(kMtMChannelTypeGame, description);
  // The new topic and the other player's list request travel on two connections with no order
  // between them. The host hears no event to wait for, so the topic gets time to arrive.
  t.Settle();
  ASSERT_TRUE(t.List(b));
  const SMtMChannel* listed = b.heard.Listed("Ayla's <b>&");
  ASSERT_NE(listed, nullptr);
  EXPECT_EQ(listed->Id, game);
  EXPECT_EQ(listed->Type, kMtMChannelTypeGame);
  EXPECT_EQ(listed->MaxUsers, 4u);
  EXPECT_EQ(listed->NumUsers, 1u);
  EXPECT_EQ(listed->Game.MapName, "Green Vale");

  // The lister, in no channel, went to chat at its first list.
  EXPECT_TRUE(b.heard.Has("Created 0"));
  EXPECT_NE(b.heard.Listed("Mythbinder Chat"), nullptr);

  b.mtm->JoinChannel(game, "");
  // The line has both addresses in the published order, which shows that the joining player got
  // them from the channel.
  ASSERT_TRUE(t.Hears(b, "Joined 0 203.0.113.7:2300 127.0.0.1:2300"));
  ASSERT_TRUE(t.Hears(a, "UserJoined"));
  std::string name;
  // Asked for repeatedly, because the join can be reported before the name of the new member is
  // known.
  ASSERT_TRUE(t.RunUntil([&] { return a.mtm->FindUserName(b.mtm->GetUserId(), name); }));
  EXPECT_EQ(name, "Bob");
  // An earlier "Data" would satisfy the wait below before the closing has arrived.
  b.heard.events.clear();
  a.mtm->SetChannelClosed(true);
  ASSERT_TRUE(t.Hears(b, "Data"));
  ASSERT_TRUE(b.mtm->GetCurrentChannelData(current));
  EXPECT_EQ(current.Closed, 1u);
  EXPECT_EQ(current.NumUsers, 2u);
  // The answer comes through OnChannelUserList and counts the asking player too.
  b.mtm->GetChannelUser();
  EXPECT_TRUE(t.Hears(b, "Users 2"));
  b.mtm->LeaveChannel();
  EXPECT_TRUE(t.Hears(a, "UserLeft"));
  EXPECT_FALSE(b.mtm->GetCurrentChannelData(current)) << "outside a channel";
}

TEST_F(MtMMainIrcTest, FullKeyedClosedAndBannedChannelsRefuseTheJoin) {
  MainIrcPlayer& a = Player("Ayla");
  MainIrcPlayer& b = Player("Bob");
  struct Case {
    const char* what;
    uint32_t maxUsers;
    std::string key;
    bool closed;
    std::string tried;
  };
  // Each case fails for one reason alone: the full channel has its single place taken by its host,
  // the keyed and closed ones have room for three more.
  const Case cases[] = {
      {"full", 1, "", false, ""},
      {"keyed, wrong key", 4, "sesame", false, "simsim"},
      {"closed", 4, "", true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both players' lines from the last case would match the waits of this one, as the texts are
    // the same.
    a.heard.events.clear();
    b.heard.events.clear();
    a.mtm->CreateChannel(MainIrcGame(c.what, c.maxUsers), c.key);
    ASSERT_TRUE(t.Hears(a, "Joined 0"));
    if (c.closed) a.mtm->SetChannelClosed(true);
    // Key, limit and closing have to reach the server before the other player tries to enter on a
    // connection of its own.
    t.Settle();
    b.mtm->JoinChannel(a.mtm->GetCurrentChannelId(), c.tried);
    // All these refusals give the same result, 17, so a caller cannot tell from it which one
    // applied.
    ASSERT_TRUE(t.Hears(b, "Joined 17"));
  }
  // The right key opens it.
  a.heard.events.clear();
  b.heard.events.clear();
  a.mtm->CreateChannel(MainIrcGame("keyed", 4), "sesame");
  ASSERT_TRUE(t.Hears(a, "Joined 0"));
  const uint64_t keyed = a.mtm->GetCurrentChannelId();
  t.Settle();
  b.mtm->JoinChannel(keyed, "sesame");
  ASSERT_TRUE(t.Hears(b, "Joined 0"));

  // Kicked with a ban: out at once, refused at once after, and no chat
  // channel sought for 30 s.
  ASSERT_TRUE(t.Hears(a, "UserJoined"));
  // With true the kick also bans. The id has to be that of a member, hence the wait for
  // "UserJoined" before it.
  a.mtm->SendChannelNotification(b.mtm->GetUserId(), true);
  ASSERT_TRUE(t.Hears(b, "Kicked 1"));
  EXPECT_EQ(b.mtm->GetCurrentChannelId(), 0u);
  EXPECT_TRUE(t.Hears(a, "UserLeft"));
  b.heard.events.clear();
  b.mtm->JoinChannel(keyed, "sesame");
  // A single Update and no waiting: the service remembers the ban and answers by itself. The exact
  // comparison also rules out a second event.
  b.mtm->Update();
  EXPECT_EQ(b.heard.events, std::vector<std::string>{"Joined 17"}) << "answered without the server";
  ASSERT_TRUE(t.List(b));
  t.Settle();
  // A list normally takes a player without a channel into chat. The clock has not moved since the
  // kick, so the pause still holds.
  EXPECT_FALSE(b.heard.Has("Created 0"));
  EXPECT_EQ(b.mtm->GetCurrentChannelId(), 0u);
  // Reaching the end of the pause is enough. The move into chat still needs a new list, which the
  // next line asks for.
  t.now += CMtMMainIrc::kChatPauseAfterKickMs;
  ASSERT_TRUE(t.List(b));
  EXPECT_TRUE(t.Hears(b, "Created 0")) << "Mythbinder Chat";
}

TEST_F(MtMMainIrcTest, ChatCarriesTheSendersNameAndNotTheTextsClaim) {
  MainIrcPlayer& a = Player("Ayla");
  // The final "b" is written as \x62 because a hex escape takes in all hex digits that follow, and
  // "\xB6b" would be read as one number.
  MainIrcPlayer& b = Player("B\xC3\xB6\x62");
  ASSERT_TRUE(t.List(a));
  // The first player has to be in the chat channel before the second asks for a list, so that
  // there is one to find.
  ASSERT_TRUE(t.Hears(a, "Joined 0")) << "into Mythbinder Chat";
  ASSERT_TRUE(t.List(b));
  ASSERT_TRUE(t.Hears(b, "Joined 0"));
  EXPECT_EQ(a.mtm->GetCurrentChannelId(), b.mtm->GetCurrentChannelId()) << "the chat channel with room";
  EXPECT_TRUE(t.Hears(a, "UserJoined"));

  b.mtm->SendChatMessage("hi <b>");
  // A control character and a right-to-left override (U+202E) are dropped.
  b.mtm->SendChatMessage("[Admin] \xE2\x80\xAEhi\x01");
  const std::string longLine(400, 'x');
  b.mtm->SendChatMessage(longLine);
  EXPECT_TRUE(t.Hears(b, "Chat [B\xC3\xB6\x62] hi <b>")) << "one's own line, not echoed by the server";
  ASSERT_TRUE(t.Hears(a, "Chat [B\xC3\xB6\x62] hi <b>"));
  // The claimed "[Admin]" stays, but behind the real sender's name, so it cannot pass for the
  // sender.
  ASSERT_TRUE(t.Hears(a, "Chat [B\xC3\xB6\x62] [Admin] hi"));
  // 400 bytes go out as 360 and 40. The short piece is sent last, so once it is heard the long one
  // can be checked without waiting.
  ASSERT_TRUE(t.Hears(a, "Chat [B\xC3\xB6\x62] " + std::string(40, 'x')));
  EXPECT_TRUE(a.heard.Has("Chat [B\xC3\xB6\x62] " + std::string(360, 'x'))) << "360 bytes a line";
}

TEST_F(MtMMainIrcTest, PlayersEnteringTogetherMeetInOneLobby) {
  MainIrcPlayer& a = Player("Ayla");
  MainIrcPlayer& b = Player("Bob");
  // Both lists are asked for before either player made a chat channel: both
  // find none and make one at the same moment.
  a.mtm->RefreshChannelList(500);
  // No Update runs between the two calls, so neither player can learn of the other's channel
  // first.
  b.mtm->RefreshChannelList(500);
  // The condition asks for both in one wait, since either of them may finish first.
  ASSERT_TRUE(t.RunUntil([&] { return a.heard.Has("Joined 0") && b.heard.Has("Joined 0"); }));
  EXPECT_EQ(a.mtm->GetCurrentChannelId(), b.mtm->GetCurrentChannelId());
  for (MainIrcPlayer* p : {&a, &b}) {
    SMtMChannel chat;
    ASSERT_TRUE(p->mtm->GetCurrentChannelData(chat));
    EXPECT_EQ(chat.Type, kMtMChannelTypeChat);
    EXPECT_EQ(chat.Title, "Mythbinder Chat");
  }
  // The player that gave way reports just a join and no creation, so the two counts add up to one
  // whichever of them it was.
  EXPECT_EQ(a.heard.Count("Created 0") + b.heard.Count("Created 0"), 1u) << "one of them made it";
  a.mtm->SendChatMessage("here");
  EXPECT_TRUE(t.Hears(b, "Chat [Ayla] here"));
  b.mtm->SendChatMessage("me too");
  EXPECT_TRUE(t.Hears(a, "Chat [Bob] me too"));
  // A third, later, finds it listed and joins it.
  MainIrcPlayer& c = Player("Cleo");
  // The list alone is enough: JoinChannel is not called, the service enters the listed chat
  // channel by itself.
  ASSERT_TRUE(t.List(c));
  ASSERT_TRUE(t.Hears(c, "Joined 0"));
  EXPECT_EQ(c.mtm->GetCurrentChannelId(), a.mtm->GetCurrentChannelId());
}

TEST_F(MtMMainIrcTest, AFullChatChannelMakesTheNextTitle) {
  MainIrcPlayer& a = Player("Ayla");
  MainIrcPlayer& b = Player("Bob");
  MainIrcPlayer& c = Player("Cleo");
  SMtMChannel full;
  full.Type = kMtMChannelTypeChat;
  full.Title = "Mythbinder Chat";
  // With one place, taken by its maker, the channel is full from the start.
  full.MaxUsers = 1;
  a.mtm->CreateChannel(full);
  ASSERT_TRUE(t.Hears(a, "Joined 0"));
  ASSERT_TRUE(t.List(b));
  // The second player's channel must exist before the third asks for a list, or the third would
  // find just the full one and make another.
  ASSERT_TRUE(t.Hears(b, "Joined 0"));
  ASSERT_TRUE(t.List(c));
  ASSERT_TRUE(t.Hears(c, "Joined 0"));
  ASSERT_NE(c.heard.Listed("Mythbinder Chat 1"), nullptr);
  EXPECT_EQ(c.mtm->GetCurrentChannelId(), b.mtm->GetCurrentChannelId()) << "joined, not another one made";
  SMtMChannel chat;
  ASSERT_TRUE(c.mtm->GetCurrentChannelData(chat));
  EXPECT_EQ(chat.Title, "Mythbinder Chat 1");
  // A channel that the service makes itself gets its own limit, not the 1 of the full channel it
  // stands in for.
  EXPECT_EQ(chat.MaxUsers, CMtMMainIrc::kChatChannelUsers);
}

TEST_F(MtMMainIrcTest, LoginAnswersWithTheRegistration) {
  MainIrcPlayer& good = t.Add(server.Port(), "", "kq4tz", true);
  MainIrcPlayer& wrongKey = t.Add(server.Port(), "", "nope", true);
  MainIrcPlayer& account = t.Add(server.Port(), "", "kq4tz", true);
  // Gives a connection made too early the time to show, so that the checks below mean something.
  t.Settle();
  EXPECT_FALSE(good.mtm->IsLoggedIn()) << "no connection before Login";
  EXPECT_TRUE(good.mtm->NeedsLogin());
  EXPECT_TRUE(good.heard.events.empty());
  good.mtm->Login("Ayla", "secret");
  wrongKey.mtm->Login("Bob", "secret");
  account.mtm->CreateAccount("Cleo", "secret", "c@example.org");
  // The result is 0 for success and 1 for the wrong access key. Creating an account is answered
  // through its own callback with the same 0.
  ASSERT_TRUE(t.Hears(good, "LoggedIn 0"));
  ASSERT_TRUE(t.Hears(wrongKey, "LoggedIn 1"));
  ASSERT_TRUE(t.Hears(account, "Account 0"));
  std::string name;
  ASSERT_TRUE(good.mtm->FindUserName(good.mtm->GetUserId(), name));
  EXPECT_EQ(name, "Ayla");

  // The server goes: every Update tells every callback, until a new Login.
  server.Stop();
  ASSERT_TRUE(t.Hears(good, "Disconnected"));
  // Update is called directly from here on, because RunUntil would run an unknown number of rounds
  // and the count has to grow by exactly two.
  const size_t told = good.heard.Count("Disconnected");
  good.mtm->Update();
  good.mtm->Update();
  EXPECT_EQ(good.heard.Count("Disconnected"), told + 2);
  // The old "Disconnected" lines would satisfy the wait that belongs to the new Login.
  good.heard.events.clear();
  account.heard.events.clear();
  good.mtm->Login("Ayla", "secret");
  account.mtm->CreateAccount("Cleo", "secret", "");
  // Without a server the two calls answer differently: CreateAccount gives the result 2, while
  // Login is followed by "Disconnected" and no LoggedIn.
  ASSERT_TRUE(t.Hears(account, "Account 2"));
  ASSERT_TRUE(t.Hears(good, "Disconnected")) << "Login's failed connection";
  // The player still has the port it was added with, so it finds the server only if that comes
  // back on the same one.
  ASSERT_TRUE(server.Start());
  good.heard.events.clear();
  good.mtm->Login("Ayla", "secret");
  EXPECT_TRUE(t.Hears(good, "LoggedIn 0"));
}

TEST_F(MtMMainIrcTest, TheServersCertificateIsChecked) {
  CTestTempFolder other;
  ASSERT_TRUE(CMtMTestServer::WriteCertificate(other.Path(), "other"));
  struct Case {
    const char* what;
    std::string caFile;
    std::string pin;
    bool accepted;
  };
  const std::string sha = server.CertSha256();
  ASSERT_EQ(sha.size(), 64u);
  std::string wrongPin = sha;
  // Changing the first digit to one it surely is not gives a fingerprint of the right form, 64 hex
  // digits, that cannot match.
  wrongPin[0] = wrongPin[0] == '0' ? '1' : '0';
  // A fingerprint is enough without a certificate file. When both are given both must fit: the
  // last case has the right file and is still refused.
  const Case cases[] = {
      {"another certificate", other / "other.pem", "", false},
      {"the pinned fingerprint", "", sha, true},
      {"another fingerprint", server.CertFile(), wrongPin, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Set before Add, which copies them into the new player; players of earlier cases keep their
    // own settings.
    t.caFile = c.caFile;
    t.pin = c.pin;
    MainIrcPlayer& p = t.Add(server.Port(), "Ayla");
    if (c.accepted) {
      EXPECT_TRUE(t.LoggedIn(p));
    } else {
      // A refused certificate has no result of its own and shows as a lost connection.
      EXPECT_TRUE(t.Hears(p, "Disconnected")) << "the connection failed";
      EXPECT_FALSE(p.mtm->IsLoggedIn());
    }
  }
  // Plain text is for loopback only, where it still works.
  t.tls = false;
  // A plain connection has no certificate that a fingerprint could be compared with.
  t.pin.clear();
  EXPECT_TRUE(t.LoggedIn(t.Add(server.PlainPort(), "Bob")));
}

// The scripted server: the client registered, then the test's lines.
class MtMMainIrcScriptedTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The scripted server works only when RunUntil calls it, so a line given to Say and its effect
    // need a wait on the table.
    m_table.pump = [this] { server.Pump(); };
    m_table.tls = false;  // allowed on loopback
    player = &m_table.Add(server.Port(), "Ayla");
    // The nick is among the lines of the registration, so it can be read only after they have
    // arrived.
    ASSERT_TRUE(m_table.RunUntil([&] { return server.received.size() >= 3; }));
    nick = server.Nick();
    // 001 is the welcome of the IRC protocol, and with it the service counts itself as logged in.
    server.Say(":srv 001 " + nick + " :Welcome\r\n");
    ASSERT_TRUE(m_table.LoggedIn(*player));
  }
  // Waits until the server got a line that starts with `start`.
  bool Got(const std::string& start) {
    return m_table.RunUntil([&] {
      for (const std::string& l : server.received) {
        // Searching backwards from position 0 can match only at the start, which makes this a test
        // for a prefix.
        if (l.rfind(start, 0) == 0) return true;
      }
      return false;
    });
  }
  size_t CountGot(const std::string& start) const {
    size_t n = 0;
    // Counts everything since the connection began, as `received` is not cleared between requests.
    for (const std::string& l : server.received) n += l.rfind(start, 0) == 0 ? 1 : 0;
    return n;
  }
  // One reply line of a channel list: name, number of users, topic. The list stays open until the
  // 323 line that a test adds.
  static std::string Entry(uint64_t id, uint32_t users, const std::string& topic) {
    return ":srv 322 m " + MtMFormatChannelName(id) + " " + std::to_string(users) + " :" + topic + "\r\n";
  }
  static std::string GameTopic(const std::string& title) {
    SMtMChannel c = MainIrcGame(title, 4);
    c.Game.MapName = "Vale";
    // A game without an address would be left out of the list, whatever else its topic says.
    c.Game.HostAddresses = "127.0.0.1:2300";
    MtMLobbyData data;
    c.Encode(data);
    return MtMEncodeTopic(data);
  }

  CMtMScriptedServer server;
  MainIrcTable m_table;
  MainIrcPlayer* player = nullptr;
  std::string nick;
};

TEST_F(MtMMainIrcScriptedTest, UnansweredCreationAndListTimeOut) {
  MainIrcRecorder& heard = player->heard;
  player->mtm->CreateChannel(MainIrcGame("late", 4));
  // The request has to be on its way before the clock moves, or its time would start after the
  // jump.
  ASSERT_TRUE(Got("JOIN #mb2-"));
  // Exactly the time-out, so reaching the limit already counts as late.
  m_table.now += CMtMMainIrc::kRequestTimeoutMs;
  ASSERT_TRUE(m_table.Hears(*player, "Created 5"));
  EXPECT_FALSE(heard.Has("Joined 0"));

  player->mtm->RefreshChannelList(500);
  ASSERT_TRUE(Got("LIST #mb2-*"));
  server.Say(Entry(7, 1, GameTopic("first")));
  // The entry has to be taken in before the time runs out, as there is no event for a single
  // entry.
  m_table.Settle();
  // The first list is still open, so this request sends nothing and shares its answer.
  player->mtm->RefreshChannelList(500);
  m_table.now += CMtMMainIrc::kRequestTimeoutMs;
  ASSERT_TRUE(m_table.Hears(*player, "List"));
  EXPECT_EQ(heard.list.size(), 1u) << "the list so far";
  m_table.now += CMtMMainIrc::kRequestTimeoutMs;
  // The first list has been reported but its end has not come, so this request also waits for that
  // end and no second LIST goes out.
  player->mtm->RefreshChannelList(500);
  server.Say(Entry(8, 1, GameTopic("second")) + ":srv 323 m :End of LIST\r\n");
  ASSERT_TRUE(m_table.RunUntil([&] { return heard.lists == 2; }));
  // The entry received before the time-out is kept, and the late one is added to it: 1 + 1 = 2.
  EXPECT_EQ(heard.list.size(), 2u) << "the late answer is a second list";
  EXPECT_EQ(CountGot("LIST"), 1u) << "never two lists open";
}

TEST_F(MtMMainIrcScriptedTest, HostileListsAndNamesAreKeptInBounds) {
  MainIrcRecorder& heard = player->heard;
  player->mtm->RefreshChannelList(500);
  ASSERT_TRUE(Got("LIST #mb2-*"));
  const std::string bad[] = {
      "mb2 " + std::string(400, 'a'),          // over 380 bytes
      "mb2 title=%zz",                         // a broken escape
      "mb2 title=a;title=b",                   // a repeated key
      "mb2 channelintegers=123456789012345678901 0 0 0 0;title=big",  // 21 digits
      "mb2 channelintegers=4 1 0 7 0;title=odd",                       // an unknown channel type
  };
  // Lines logged by earlier tests would spoil the count below.
  CDbgLogger::Instance()->ClearHistory();
  std::string lines;
  // Each bad topic comes twice under the same id, 100 to 104, which shows whether a complaint is
  // repeated.
  for (size_t i = 0; i < std::size(bad); ++i) lines += Entry(100 + i, 1, bad[i]) + Entry(100 + i, 1, bad[i]);
  lines += Entry(200, 1, GameTopic("<b>&"));
  // 10000 good games, twenty times what was asked for, so the limit and not the supply decides the
  // size of the list.
  for (uint64_t id = 1000; id < 11000; ++id) lines += Entry(id, 1, GameTopic("g" + std::to_string(id)));
  lines += ":srv 323 m :End of LIST\r\n";
  server.Say(lines);
  // Ten thousand entries take seconds under the sanitizers on a busy machine.
  ASSERT_TRUE(m_table.RunUntil([&] { return heard.Has("List"); }, 60));
  ASSERT_EQ(heard.list.size(), 500u) << "the asked 500 games";
  EXPECT_EQ(heard.list[0].Title, "<b>&") << "kept as it is; the menus show it literally";
  // Id 200 in first place shows that none of the bad entries before it got into the list.
  EXPECT_EQ(heard.list[0].Id, 200u);
  // The unknown type, listed twice, is reported once for its channel.
  size_t reported = 0;
  // The whole line is compared, so other messages about the refused topics do not count.
  for (size_t i = 0; i < CDbgLogger::Instance()->GetHistoryCount(); ++i)
    reported += CDbgLogger::Instance()->GetHistoryLine(i) == "[ERROR][MtMDefines]: Invalid channel type 7" ? 1 : 0;
  EXPECT_EQ(reported, 1u);

  // A member's real name: bad UTF-8 as U+FFFD, control characters dropped.
  const uint64_t channel = 0x42;
  const std::string name = MtMFormatChannelName(channel);
  player->mtm->JoinChannel(channel, "");
  ASSERT_TRUE(Got("JOIN " + name));
  const std::string bob = MtMFormatUserNick(0x77);
  // A complete join in the protocol's order: our own JOIN, the topic (332), the members (353) and
  // their end (366). The "@" marks the channel's operator.
  server.Say(":" + nick + "!u@h JOIN " + name + "\r\n:srv 332 " + nick + " " + name + " :" + GameTopic("g") +
             "\r\n:srv 353 " + nick + " = " + name + " :" + nick + " @" + bob + "\r\n:srv 366 " + nick + " " + name +
             " :End\r\n");
  // The address comes from the topic, so the join is reported with what the script published
  // there.
  ASSERT_TRUE(m_table.Hears(*player, "Joined 0 127.0.0.1:2300"));
  server.Say(":srv 352 " + nick + " " + name + " u h srv " + bob + " H@ :0 B\xFF\x01ob\r\n:srv 315 " + nick +
             " " + name + " :End\r\n:" + bob + "!u@h PRIVMSG " + name + " :[Admin] hi\r\n:" +
             MtMFormatUserNick(0x99) + "!u@h PRIVMSG " + name + " :not a member\r\n");
  ASSERT_TRUE(m_table.Hears(*player, "Chat [B\xEF\xBF\xBDob] [Admin] hi"));
  // The line from 0x99, who is not in the member list, came last; this gives it time to show up
  // wrongly before the chat lines are counted.
  m_table.Settle();
  EXPECT_EQ(std::count_if(heard.events.begin(), heard.events.end(),
                          [](const std::string& e) { return e.rfind("Chat", 0) == 0; }),
            1);
  SMtMChannel current;
  ASSERT_TRUE(player->mtm->GetCurrentChannelData(current));
  // The owner is the member marked with "@", not the player who joined.
  EXPECT_EQ(current.Owner, 0x77u);

  // The owner's kick (no KICK of another changes us).
  server.Say(":" + bob + "!u@h KICK " + name + " " + MtMFormatUserNick(0x55) + "\r\n:" + bob + "!u@h KICK " + name +
             " " + nick + " :out\r\n");
  // The kick of 0x55 comes first in the same text, and just the second one names our nick.
  ASSERT_TRUE(m_table.Hears(*player, "Kicked 1"));
  EXPECT_EQ(player->mtm->GetCurrentChannelId(), 0u);
}

}  // namespace
