// Registration with the chat server against a scripted server on loopback:
// the lines we send, a taken nick, the server's limits, its refusals, the
// timeouts on a manual clock, and hostile lines dropped with the connection
// kept.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "mtm/MtMIrcConnection.h"
#include "mtm/MtMIrcNames.h"
#include "platform/net/PlatTcp.h"
#include "support/MtMTestServer.h"

namespace {

using ScriptedLineServer = CMtMScriptedServer;

// Plays a chat server and a client against each other in one thread: a test makes the server say
// lines, runs both ends until a condition holds, then checks the client's state and the lines the
// server received. Real time only limits the waiting; the client sees nothing but `now`, which a
// test moves by hand. The received lines pile up from the start, so counts and indexes include the
// three of the registration. The client is declared last and so destroyed first, while the ids its
// callback reads still exist.
struct Session {
  ScriptedLineServer server;
  uint64_t now = 1000;
  // Drawn in this order and then from the start again: a fourth draw would give 0x1111111111.
  std::vector<uint64_t> ids{0x1111111111, 0x2222222222, 0x3333333333};
  size_t nextId = 0;
  std::unique_ptr<CMtMIrcConnection> client;

  explicit Session(const std::string& key = "kq4tz", const std::string& name = "Bob") {
    // The callback holds `this`, so a Session must stay where it was built.
    client = std::make_unique<CMtMIrcConnection>("127.0.0.1", server.Port(), key, name,
                                                 [this] { return ids[nextId++ % ids.size()]; }, now);
  }
  // Runs both ends (the clock still) until `done` or five seconds.
  bool RunUntil(const std::function<bool()>& done) {
    // Since `now` does not move in here, no client timeout can fire during the wait, however slow
    // the machine is.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < end) {
      server.Pump();
      client->Update(now);
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }
  // Lets lines in flight arrive, the clock still.
  void Settle() {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
    RunUntil([&] { return std::chrono::steady_clock::now() >= end; });
  }
  bool Received(size_t count) {
    return RunUntil([&] { return server.received.size() >= count; });
  }
  // An ASSERT in here leaves only this helper, not the test that called it. Afterwards the next
  // line from the client is received[3].
  void Welcome() {
    ASSERT_TRUE(Received(3));
    server.Say(":irc.local 001 " + client->GetNick() + " :Welcome\r\n");
    ASSERT_TRUE(RunUntil([&] { return client->GetState() == EMtMIrcState::Registered; }));
  }
};

TEST(MtMIrcConnectionTest, RegistersWithTheKeyDrawsANewNickWhenTakenAndReadsTheLimits) {
  Session s("kq4tz", "B\xC3\xB6\x62\r\nQUIT :x 123456789012345678901234567890");
  ASSERT_TRUE(s.Received(3));
  EXPECT_EQ(s.server.received[0], "PASS kq4tz");
  EXPECT_EQ(s.server.received[1], "NICK " + MtMFormatUserNick(0x1111111111));
  // Control bytes dropped, cut to 31 bytes at a character boundary.
  EXPECT_EQ(s.server.received[2], "USER mb2 0 * :B\xC3\xB6\x62QUIT :x 1234567890123456789");
  // A taken nick is no refusal: the client draws the next id, sends NICK again and goes on
  // connecting.
  s.server.Say(":irc.local 433 * " + MtMFormatUserNick(0x1111111111) + " :Nickname already in use\r\n");
  ASSERT_TRUE(s.Received(4));
  EXPECT_EQ(s.server.received[3], "NICK " + MtMFormatUserNick(0x2222222222));
  EXPECT_EQ(s.client->GetState(), EMtMIrcState::Connecting);
  s.server.Say(":irc.local 001 m2222222222 :Welcome\r\n:irc.local 005 m :NICKLEN=9 CHANTYPES=#& :ignored\r\n");
  s.server.Say(":irc.local 005 m2 NICKLEN=30 TOPICLEN=490 :are supported by this server\r\n");
  // The topic length comes only with the second 005 line, so waiting for it ensures that the lines
  // before it have been handled too.
  ASSERT_TRUE(s.RunUntil([&] { return s.client->GetTopicLength() == 490; }));
  EXPECT_EQ(s.client->GetState(), EMtMIrcState::Registered);
  EXPECT_EQ(s.client->GetUserId(), 0x2222222222u);
  EXPECT_EQ(s.client->GetNickLength(), 30u);

  // PINGs are answered; other lines are handed on; hostile ones are dropped.
  s.server.Say("PING :irc.local\r\n" + std::string(600, 'x') + "\r\nPRIVMSG #c :a" + std::string(1, '\0') +
               "b\r\nX 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16\r\n:m1 PRIVMSG #mb2-0000000000000001 :hi\r\n");
  SMtMIrcLine line;
  // A hostile line let through would show up either here, in place of the good one, or in the
  // second call, which must find nothing.
  ASSERT_TRUE(s.RunUntil([&] { return s.client->NextLine(line); }));
  EXPECT_EQ(line, (SMtMIrcLine{"m1", "PRIVMSG", {"#mb2-0000000000000001", "hi"}}));
  EXPECT_FALSE(s.client->NextLine(line));
  ASSERT_TRUE(s.Received(5));
  EXPECT_EQ(s.server.received[4], "PONG irc.local");
  EXPECT_EQ(s.client->GetState(), EMtMIrcState::Registered) << "the connection is kept";
  EXPECT_TRUE(s.client->Send({"", "JOIN", {"#mb2-0000000000000001"}}));
  // Sent as it stands, the text after CR LF would reach the server as a command of its own.
  EXPECT_FALSE(s.client->Send({"", "PRIVMSG", {"#c", "x\r\nQUIT"}}));
  ASSERT_TRUE(s.Received(6));
  EXPECT_EQ(s.server.received[5], "JOIN #mb2-0000000000000001");
}

TEST(MtMIrcConnectionTest, TheServersRefusalsAndEndsAreTold) {
  struct Case {
    const char* what;
    std::string say;  // before the welcome
    bool welcomed;    // the welcome comes first
    EMtMIrcState state;
  };
  // The same ERROR line ends in Refused before the welcome and in Disconnected after it. NICKLEN=8
  // is refused even after the welcome: a nick like m2222222222 has 11 characters.
  const Case cases[] = {
      {"wrong access key", ":irc.local 464 * :Password incorrect\r\n", false, EMtMIrcState::Refused},
      {"ERROR before the welcome", "ERROR :Closing link\r\n", false, EMtMIrcState::Refused},
      {"nicks too short", ":irc.local 005 m NICKLEN=8 :are supported\r\n", true, EMtMIrcState::Refused},
      {"ERROR once registered", "ERROR :Closing link\r\n", true, EMtMIrcState::Disconnected},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Session s;
    if (c.welcomed) {
      s.Welcome();
    } else {
      ASSERT_TRUE(s.Received(3));
    }
    s.server.Say(c.say);
    ASSERT_TRUE(s.RunUntil([&] { return s.client->GetState() == c.state; }));
    EXPECT_FALSE(s.client->Send({"", "PING", {"x"}}));
  }
}

TEST(MtMIrcConnectionTest, SilenceEndsTheConnectionOnTheOwnersClock) {
  {
    SCOPED_TRACE("no welcome within 15 s");
    Session s;
    ASSERT_TRUE(s.Received(3));
    // The limit itself already counts as late: with 15000 ms from a start at 1000, the client
    // still waits at 15999 and gives up at 16000.
    s.now += CMtMIrcConnection::kRegisterTimeoutMs - 1;
    s.client->Update(s.now);
    EXPECT_EQ(s.client->GetState(), EMtMIrcState::Connecting);
    s.now += 1;
    s.client->Update(s.now);
    EXPECT_EQ(s.client->GetState(), EMtMIrcState::TimedOut);
  }
  {
    SCOPED_TRACE("our PING after 30 s of silence, unanswered for 30 s more");
    Session s;
    s.Welcome();
    s.now += CMtMIrcConnection::kPingAfterMs;
    ASSERT_TRUE(s.Received(4));
    EXPECT_EQ(s.server.received[3], "PING mb2");
    s.server.Say(":irc.local PONG irc.local :mb2\r\n");
    // The client shows no sign of having read the PONG, so there is no condition to wait for. The
    // answer must arrive before the clock moves on, or it would count from the later time.
    s.Settle();
    s.now += CMtMIrcConnection::kPingAfterMs;
    ASSERT_TRUE(s.RunUntil([&] { return s.server.received.size() >= 5; })) << "an answer starts the wait again";
    EXPECT_EQ(s.client->GetState(), EMtMIrcState::Registered);
    // With 30 s for both waits the clock reads 1000 at the welcome, 31000 at the first PING, 61000
    // at the second and 91000 here.
    s.now += CMtMIrcConnection::kPingTimeoutMs;
    s.client->Update(s.now);
    EXPECT_EQ(s.client->GetState(), EMtMIrcState::Disconnected);
    EXPECT_EQ(s.client->GetError(), "no answer to PING");
  }
  {
    SCOPED_TRACE("the stream ends");
    Session s;
    s.Welcome();
    s.server.Hang();
    ASSERT_TRUE(s.RunUntil([&] { return s.client->GetState() == EMtMIrcState::Disconnected; }));
  }
  {
    SCOPED_TRACE("nobody listens");
    // Borrows a port from a server that is gone at the end of the block, so that the connection
    // finds no listener.
    uint16_t port = 0;
    {
      ScriptedLineServer gone;
      port = gone.Port();
    }
    CMtMIrcConnection client("127.0.0.1", port, "k", "Bob", [] { return uint64_t(1); }, 0);
    for (int i = 0; i < 5000 && client.GetState() == EMtMIrcState::Connecting; ++i) {
      // The clock stays at 0, so the end has to come from the failed connection and not from the
      // registration timeout.
      client.Update(0);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(client.GetState(), EMtMIrcState::Disconnected);
  }
}

}  // namespace
