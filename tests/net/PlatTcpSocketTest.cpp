// The non-blocking TCP connection against a loopback listener: bytes travel
// both ways in order through the send queue, the peer's end and a refused
// connection are told apart, names are looked up without blocking the caller.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "platform/net/PlatTcp.h"

namespace {

using plat::CPlatTcpListener;
using plat::CPlatTcpSocket;
using plat::EPlatTcpState;

// Updates the sockets until `done` holds; false after five seconds.
bool PumpUntil(std::initializer_list<CPlatTcpSocket*> sockets, const std::function<bool()>& done) {
  // A steady clock keeps the limit at five seconds even if the system time is changed meanwhile.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (std::chrono::steady_clock::now() < end) {
    for (CPlatTcpSocket* s : sockets) {
      // Null entries are allowed. The list is fixed at the call, so a socket that the condition
      // creates is not updated here.
      if (s) s->Update();
    }
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

// The constructor cannot report failure: without a listener, or after a timeout, server may stay
// null. Tests therefore assert on it before use.
struct TcpPair {
  std::unique_ptr<CPlatTcpListener> listener;
  std::unique_ptr<CPlatTcpSocket> client;
  std::unique_ptr<CPlatTcpSocket> server;

  explicit TcpPair(const std::string& host = "127.0.0.1") {
    listener = CPlatTcpListener::Create({plat::kPlatLoopback, 0});
    if (!listener) return;
    // The listener was bound to port 0, which lets the system choose; the real number has to be
    // read back from it.
    client = CPlatTcpSocket::Connect(host, listener->GetBoundAddress().port);
    PumpUntil({client.get()}, [&] {
      // Accepting happens inside the condition because both ends must make progress in the same
      // loop. Once accepted, the server end is kept and Accept is not called again.
      if (!server) server = listener->Accept();
      return server && client->GetState() == EPlatTcpState::Connected;
    });
  }
};

TEST(PlatTcpSocketTest, BytesTravelBothWaysInOrderThroughTheSendQueue) {
  TcpPair pair;
  ASSERT_TRUE(pair.server);
  ASSERT_EQ(pair.client->GetState(), EPlatTcpState::Connected) << pair.client->GetError();
  // More than the kernel's buffers take at once, so the queue holds a rest.
  std::string big(3u << 18, '\0');
  // i * 7 alone repeats every 256 bytes; the added i / 251 breaks that up. Byte 0 is 0, but byte
  // 256 is 1792 + 1 = 1793, which is 1 as a byte, so a lost or swapped block does not go
  // unnoticed.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7 + i / 251);
  ASSERT_TRUE(pair.client->Send(big.substr(0, 1000)));
  ASSERT_TRUE(pair.client->Send(big.substr(1000)));
  ASSERT_TRUE(pair.server->Send("PING :x\r\n"));
  std::string atServer, atClient;
  ASSERT_TRUE(PumpUntil({pair.client.get(), pair.server.get()}, [&] {
    // Receive has to append: the text arrives in portions, and the condition waits for the
    // collected size. The 9 is the length of the PING line with its line end.
    pair.server->Receive(atServer);
    pair.client->Receive(atClient);
    return atServer.size() >= big.size() && atClient.size() >= 9;
  }));
  // Compared as a bool, so a mismatch does not print two strings of 786432 bytes.
  EXPECT_TRUE(atServer == big);
  EXPECT_EQ(atClient, "PING :x\r\n");
  EXPECT_EQ(pair.client->GetQueuedBytes(), 0u);
}

TEST(PlatTcpSocketTest, ThePeersEndKeepsWhatArrivedAndClosesTheConnection) {
  TcpPair pair;
  ASSERT_TRUE(pair.server);
  pair.server->Send("ERROR :bye\r\n");
  // Waits until the line has left the send queue, so that Close does not meet unsent bytes.
  PumpUntil({pair.server.get()}, [&] { return pair.server->GetQueuedBytes() == 0; });
  pair.server->Close();
  ASSERT_TRUE(PumpUntil({pair.client.get()}, [&] { return pair.client->GetState() == EPlatTcpState::Closed; }));
  std::string got;
  // Read only after the state has become Closed: bytes that came before the end must still be
  // there.
  pair.client->Receive(got);
  EXPECT_EQ(got, "ERROR :bye\r\n");
  EXPECT_EQ(pair.client->GetError(), "connection closed by the peer");
  EXPECT_FALSE(pair.client->Send("late"));
}

TEST(PlatTcpSocketTest, FailuresShowAsAStateWithTheirError) {
  // A port nobody listens on: the listener is gone before the connection.
  uint16_t port = 0;
  {
    auto listener = CPlatTcpListener::Create({plat::kPlatLoopback, 0});
    ASSERT_TRUE(listener);
    port = listener->GetBoundAddress().port;
  }
  struct Case {
    std::string host;
    uint16_t port;
    std::string error;
  };
  // Each case is turned down for another reason: the connection attempt, the name lookup, the kind
  // of address, the port. Connect hands back a socket in all four, and the failure is read from
  // its state.
  const Case cases[] = {
      {"127.0.0.1", port, "connect: Connection refused"},
      {"bad host!", 6667, "cannot resolve the host name"},
      {"255.255.255.255", 6667, "not a unicast address: 255.255.255.255"},
      {"127.0.0.1", 0, "bad port 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.host);
    auto socket = CPlatTcpSocket::Connect(c.host, c.port);
    ASSERT_TRUE(PumpUntil({socket.get()}, [&] { return socket->GetState() == EPlatTcpState::Failed; }));
    EXPECT_EQ(socket->GetError(), c.error);
    EXPECT_FALSE(socket->Send("x"));
  }
}

TEST(PlatTcpSocketTest, AHostNameIsLookedUpWithoutBlockingAndSendsWaitForTheConnection) {
  auto listener = CPlatTcpListener::Create({plat::kPlatLoopback, 0});
  ASSERT_TRUE(listener);
  auto client = CPlatTcpSocket::Connect("localhost", listener->GetBoundAddress().port);
  // Checked before any Update: the lookup is still open, so there is no descriptor yet and the
  // handle is -1.
  EXPECT_EQ(client->GetState(), EPlatTcpState::Resolving);
  EXPECT_EQ(client->GetHandle(), -1);
  ASSERT_TRUE(client->Send("NICK m0\r\n")) << "queued before the connection stands";
  std::unique_ptr<CPlatTcpSocket> server;
  std::string got;
  // server.get() is evaluated once, at the call, and is null then. That is why the accepted socket
  // is updated inside the condition.
  ASSERT_TRUE(PumpUntil({client.get(), server.get()}, [&] {
    if (!server) server = listener->Accept();
    if (server) {
      server->Update();
      server->Receive(got);
    }
    return got.size() >= 9;
  }));
  EXPECT_EQ(got, "NICK m0\r\n");
  // Closing while a lookup runs leaves the lookup to finish on its own.
  auto early = CPlatTcpSocket::Connect("localhost", 1);
  // The state has to be Closed right after the call, with no Update in between.
  early->Close();
  EXPECT_EQ(early->GetState(), EPlatTcpState::Closed);
}

TEST(PlatTcpSocketTest, APeerThatReadsNothingCannotGrowTheQueueWithoutBound) {
  TcpPair pair;
  ASSERT_TRUE(pair.server);
  const std::string chunk(64 * 1024, 'a');
  bool refused = false;
  // The loop offers at most 1024 chunks of 64 KiB, 64 MiB in all, and stops at the first refusal.
  // The server end is never read.
  for (int i = 0; i < 1024 && !refused; ++i) {
    refused = !pair.client->Send(chunk);
    // Hands the kernel what it will take, so the queue grows by what the peer leaves unread.
    pair.client->Update();
  }
  EXPECT_TRUE(refused);
  // A full queue ends the connection as a whole; it does not merely drop the chunk that no longer
  // fits.
  EXPECT_EQ(pair.client->GetState(), EPlatTcpState::Failed);
  EXPECT_EQ(pair.client->GetError(), "send queue full");
}

}  // namespace
