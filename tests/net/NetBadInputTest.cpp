// What a peer sends is checked against the bytes received: malformed
// messages are dropped with a line under "NET", and the rest still runs.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>

#include "support/NetTestKit.h"
#include "net/NetPeer.h"
#include "net/NetProtocol.h"
#include "platform/net/PlatNetHost.h"
#include "content/TestBytes.h"

#include <zlib.h>

namespace {

// A client of the peer layer without a connection on top: it sends whatever
// bytes a test gives.
class CRawClient : public INetPeerHandler {
 public:
  void OnConnectComplete(const SNetConnectComplete& m) override { result = m.result, done = true; }
  void OnCreatePlayer(uint32_t) override {}
  void OnDestroyPlayer(uint32_t) override {}
  void OnEnumHostsResponse(const SNetEnumHostsResponse&) override {}
  void OnPeerInfo(uint32_t) override {}
  void OnReceive(uint32_t, const uint8_t*, uint32_t) override {}
  void OnSendComplete(const SNetSendComplete&) override {}
  void OnTerminateSession(const SNetTerminateSession&) override { terminated = true; }
  uint32_t OnIndicateConnect(const SNetAddress&, const uint8_t*, uint32_t, std::vector<uint8_t>&) override {
    return kNetErrGeneric;
  }
  std::atomic<bool> done{false}, terminated{false};
  std::atomic<uint32_t> result{0};
};

int SendDatagram(uint16_t port, const std::string& bytes) {
  const int s = ::socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(port);
  const int n = int(::sendto(s, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&a), sizeof a));
  ::close(s);
  return n;
}

// The transport's connect request as a hostile sender makes it by hand
// (big-endian, as the transport's wire is): a header with the sent time, then
// one connect command.
std::string TransportConnect(uint32_t connectId) {
  std::string b;
  auto u8 = [&](uint32_t v) { b.push_back(char(v & 0xFF)); };
  auto u16 = [&](uint32_t v) { u8(v >> 8), u8(v); };
  auto u32 = [&](uint32_t v) { u16(v >> 16), u16(v); };
  u16(0x8FFF);  // no peer yet, sent time follows
  u16(0);
  u8(0x82);  // connect, acknowledge it
  u8(0xFF);
  u16(1);
  u16(0);  // the sender's peer id
  u8(0xFF);
  u8(0xFF);
  u32(1400);   // mtu
  u32(32768);  // window
  u32(1);      // channels
  u32(0);
  u32(0);
  u32(5000);
  u32(2);
  u32(2);
  u32(connectId);
  u32(0);
  return b;
}

// Sends from a loopback address of its own (127.0.0.x).
void SendFrom(uint32_t fromHost, uint16_t port, const std::string& bytes) {
  const int s = ::socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(fromHost);
  ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(port);
  ::sendto(s, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&a), sizeof a);
  ::close(s);
}

class NetBadInputTest : public CNetTest {
 protected:
  void SetUp() override {
    CNetTest::SetUp();
    port = NetFreePort();
    host = std::make_unique<CNetConnectionDPlay>(u"Host", false, NetTestOptions(port));
    const std::string none;
    hs = host->StartHost(u"S", u"", 8, NetView(none), NetView(none));
    hs->AddListener(&rec, "test");
  }
  void TearDown() override {
    hs->RemoveListener(&rec);
    host.reset();
    CNetTest::TearDown();
  }
  // A raw client that joined.
  void JoinRaw(CNetPeer& peer, CRawClient& raw) {
    ASSERT_EQ(peer.Initialize(&raw), kNetOk);
    SNetAppDesc desc;
    desc.application = kNetAppGuidLan;
    SNetAddress to, device;
    to.hostName = device.hostName = "127.0.0.1";
    to.port = port;
    uint32_t handle = 0;
    ASSERT_EQ(peer.Connect(desc, to, device, {1, 2, 3}, &handle), kNetPending);
    ASSERT_TRUE(NetPump({host.get()}, [&] { return raw.done.load(); }));
    ASSERT_EQ(raw.result.load(), kNetOk);
  }

  uint16_t port = 0;
  std::unique_ptr<CNetConnectionDPlay> host;
  CNetJoinedSession* hs = nullptr;
  CNetSessionRecorder rec;
};

std::string Compressed(uint16_t kind, const std::string& payload) {
  CBaseMemoryStreamInput in(payload.data(), uint32_t(payload.size()), false);
  std::vector<uint8_t> wire;
  NetMsgCompress(CNetMsg(kind, kNetChannelLogic, 0, in), wire);
  return std::string(wire.begin(), wire.end());
}

}  // namespace

TEST_F(NetBadInputTest, BadMessagesAreDroppedAndTheOthersRun) {
  CNetPeer peer;
  CRawClient raw;
  JoinRaw(peer, raw);
  ASSERT_TRUE(NetPump({host.get()}, [&] { return rec.joined.size() == 2; }));

  // Not zlib; a message whose size field is over the limit; one byte after
  // a message; then a good one.
  const std::string plain = CTestBytes().U16(700).U8(0).U32(0).U32(CNetMsg::kMaxPayload + 1).Bytes();
  std::vector<uint8_t> oversized(plain.size() * 2 + 16);
  uLongf length = oversized.size();
  compress(oversized.data(), &length, reinterpret_cast<const Bytef*>(plain.data()), plain.size());
  oversized.resize(length);
  const std::string trailing = CTestBytes().U16(700).U8(0).U32(0).U32(0).U8(9).Bytes();
  std::vector<uint8_t> trailed(trailing.size() * 2 + 16);
  length = trailed.size();
  compress(trailed.data(), &length, reinterpret_cast<const Bytef*>(trailing.data()), trailing.size());
  trailed.resize(length);
  const std::string good = Compressed(701, "good");
  const std::vector<std::vector<uint8_t>> sends = {
      {'n', 'o', 't', ' ', 'z', 'l', 'i', 'b'},
      oversized,
      trailed,
      std::vector<uint8_t>(good.begin(), good.end()),
  };
  for (const auto& bytes : sends) {
    uint32_t handle = 0;
    ASSERT_EQ(peer.SendTo(hs->GetLocalPlayerId(), bytes.data(), uint32_t(bytes.size()), 0, &handle), kNetPending);
  }
  ASSERT_TRUE(NetPump({host.get()}, [&] { return rec.received.size() == 1; }));
  EXPECT_EQ(rec.received[0].payload, "good");
  EXPECT_TRUE(HasLine("CNetConnectionDPlay::OnNetMsgReceive: Error while uncompressing data!"));
  EXPECT_TRUE(HasLine("CNetMsg::CNetMsg: Size msg (in stream): 262145, allowed: 262144"));
  EXPECT_TRUE(HasLine("CNetConnectionDPlay::OnNetMsgReceive: 1 bytes after the message"));
  peer.Close();
}

TEST_F(NetBadInputTest, MalformedPacketsFromAPlayerAreDropped) {
  plat::SPlatNetHostLimits limits;
  auto raw = plat::CPlatNetHost::Create({plat::kPlatLoopback, 0}, limits);
  const plat::PlatNetPeer link = raw->Connect({plat::kPlatLoopback, port}, kNetConnectToken);
  plat::SPlatNetEvent event;
  ASSERT_TRUE(NetPump({host.get()}, [&] {
    while (raw->Service(event)) {
      if (event.type == plat::EPlatNetEvent::kConnect) return true;
    }
    return false;
  }));
  // Before the handshake: anything but a join request.
  SNetPacket ack;
  ack.type = ENetPacketType::kAck;
  ack.serial = 5;
  std::vector<uint8_t> bytes;
  NetEncodePacket(ack, bytes);
  raw->Send(link, bytes.data(), bytes.size());
  // A join request cut short, and one with a name over the limit.
  SNetPacket request;
  request.type = ENetPacketType::kConnectRequest;
  request.application = kNetAppGuidLan;
  request.data = {1};
  NetEncodePacket(request, bytes);
  raw->Send(link, bytes.data(), bytes.size() - 1);
  request.player.name.assign(kNetMaxNameUnits + 1, u'x');
  NetEncodePacket(request, bytes);
  raw->Send(link, bytes.data(), bytes.size());
  raw->Flush();
  ASSERT_TRUE(NetPump({host.get()}, [&] {
    raw->Service(event);
    return HasLineStartingWith("Dropped a malformed message from 127.0.0.1") &&
           HasLineStartingWith("Dropped an unexpected message (type 13)");
  }));
  EXPECT_TRUE(HasLineStartingWith("Dropped a malformed message from 127.0.0.1:"));
  EXPECT_EQ(hs->GetPlayers().size(), 1u);

  // A proper request still joins.
  request.player.name = u"Late";
  NetEncodePacket(request, bytes);
  raw->Send(link, bytes.data(), bytes.size());
  raw->Flush();
  ASSERT_TRUE(NetPump({host.get()}, [&] {
    raw->Service(event);
    return hs->GetPlayers().size() == 2;
  }));
  EXPECT_EQ(hs->GetPlayers()[1]->GetName(), u"Late");
}

TEST_F(NetBadInputTest, ForeignConnectsAndStrayDatagramsChangeNothing) {
  plat::SPlatNetHostLimits limits;
  auto raw = plat::CPlatNetHost::Create({plat::kPlatLoopback, 0}, limits);
  raw->Connect({plat::kPlatLoopback, port}, 0x12345678);
  plat::SPlatNetEvent event;
  bool disconnected = false;
  ASSERT_TRUE(NetPump({host.get()}, [&] {
    while (raw->Service(event)) disconnected = disconnected || event.type == plat::EPlatNetEvent::kDisconnect;
    return disconnected;
  }));

  // Search datagrams: garbage, a cut query, a huge datagram, a flood.
  EXPECT_GT(SendDatagram(port, std::string("MB2N") + std::string(3, '\0')), 0);
  EXPECT_GT(SendDatagram(port, "random bytes that are nobody's"), 0);
  EXPECT_GT(SendDatagram(port, std::string(6000, 'M')), 0);
  for (int i = 0; i < 100; ++i) SendDatagram(port, "MB2N\x01\x63");
  ASSERT_TRUE(NetPump({host.get()}, [&] { return HasLineStartingWith("Dropped a malformed search from 127.0.0.1"); }));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  host->Update();
  size_t dropLines = 0;
  for (const std::string& line : NetLines()) dropLines += line.find("malformed search") != std::string::npos;
  EXPECT_LE(dropLines, CNetDropLog::kLinesPerSecond) << "the log is rate-limited";

  // The host still serves.
  auto client = std::make_unique<CNetConnectionDPlay>(u"C", false, NetTestOptions(port));
  ASSERT_NE(Join(*client, {host.get(), client.get()}, port), nullptr);
}

TEST_F(NetBadInputTest, SearchAnswersAreRateLimitedPerAddress) {
  const int s = ::socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  to.sin_port = htons(port);
  SNetPacket query;
  query.type = ENetPacketType::kEnumQuery;
  query.application = kNetAppGuidLan;
  std::vector<uint8_t> bytes;
  NetEncodePacket(query, bytes);
  for (int i = 0; i < 40; ++i) ::sendto(s, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  int answers = 0;
  char buffer[65536];
  timeval quick{0, 1000};
  ::setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &quick, sizeof quick);
  while (::recv(s, buffer, sizeof buffer, 0) > 0) ++answers;
  ::close(s);
  EXPECT_GE(answers, 1);
  EXPECT_LE(answers, 10);
}

// The password proof answers one link's challenge: an answer overheard on
// another link, one made with another password or none at all is refused
// with reason 12; the right answer to its own challenge joins.
TEST_F(NetBadInputTest, JoinProofsAnswerOnlyTheirOwnChallenge) {
  const uint16_t guarded = NetFreePort();
  auto locked = std::make_unique<CNetConnectionDPlay>(u"Locked", false, NetTestOptions(guarded));
  const std::string none;
  CNetJoinedSession* ls = locked->StartHost(u"L", u"secret", 8, NetView(none), NetView(none));
  ASSERT_NE(ls, nullptr);
  plat::SPlatNetHostLimits limits;
  limits.peerCount = 4;
  auto raw = plat::CPlatNetHost::Create({plat::kPlatLoopback, 0}, limits);
  plat::SPlatNetEvent event;
  // The next packet the host sends on `link`.
  auto next = [&](plat::PlatNetPeer link, SNetPacket& packet) {
    return NetPump({locked.get()}, [&] {
      while (raw->Service(event)) {
        std::string error;
        if (event.type == plat::EPlatNetEvent::kReceive && event.peer == link &&
            NetDecodePacket(event.bytes.data(), event.bytes.size(), packet, error)) {
          return true;
        }
      }
      return false;
    });
  };
  // A new link and its challenge.
  auto open = [&](SNetPacket& challenge) {
    const plat::PlatNetPeer link = raw->Connect({plat::kPlatLoopback, guarded}, kNetConnectToken);
    EXPECT_TRUE(next(link, challenge));
    EXPECT_EQ(challenge.type, ENetPacketType::kChallenge);
    return link;
  };
  // The host's answer to a join request with this proof.
  auto answer = [&](plat::PlatNetPeer link, const std::vector<uint8_t>& proof) {
    SNetPacket request;
    request.type = ENetPacketType::kConnectRequest;
    request.application = kNetAppGuidLan;
    request.proof = proof;
    request.data = {1};
    std::vector<uint8_t> bytes;
    NetEncodePacket(request, bytes);
    raw->Send(link, bytes.data(), bytes.size());
    raw->Flush();
    SNetPacket reply;
    EXPECT_TRUE(next(link, reply));
    return reply.type == ENetPacketType::kConnectReject ? reply.result : kNetOk;
  };

  SNetPacket first, second;
  const plat::PlatNetPeer a = open(first);
  const plat::PlatNetPeer b = open(second);
  ASSERT_NE(first.proof, second.proof);
  const std::vector<uint8_t> forA = NetJoinProof(u"secret", first.proof, first.instance);
  EXPECT_EQ(answer(b, forA), kNetErrInvalidPassword) << "an answer to another challenge";
  SNetPacket third, fourth;
  const plat::PlatNetPeer c = open(third);
  EXPECT_EQ(answer(c, NetJoinProof(u"Secret", third.proof, third.instance)), kNetErrInvalidPassword);
  EXPECT_EQ(answer(open(fourth), {}), kNetErrInvalidPassword);
  EXPECT_EQ(answer(a, forA), kNetOk);
  // The accept leaves the network thread before the session hears of the
  // new player on its next update.
  EXPECT_TRUE(NetPump({locked.get()}, [&] { return ls->GetPlayers().size() == 2u; }));
  locked->StopHost();
}

// Connect requests that never finish their handshake take at most a few
// slots per address and in all, and only for a few seconds: a newcomer joins
// at once while one address floods; when many addresses fill the pending
// bound, one joins after the time-out, from the flooding address too.
TEST_F(NetBadInputTest, ABurstOfConnectRequestsLeavesTheSlotsToNewcomers) {
  auto start = std::chrono::steady_clock::now();
  for (uint32_t i = 0; i < 64; ++i) SendFrom(0x7F000002, port, TransportConnect(1000 + i));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  host->Update();
  auto client = std::make_unique<CNetConnectionDPlay>(u"C", false, NetTestOptions(port));
  ASSERT_NE(Join(*client, {host.get(), client.get()}, port), nullptr);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));

  start = std::chrono::steady_clock::now();
  for (uint32_t from = 3; from < 43; ++from) {
    for (uint32_t i = 0; i < 2; ++i) SendFrom(0x7F000000 + from, port, TransportConnect(2000 + from * 2 + i));
  }
  NetPump({host.get(), client.get()},
          [&] { return std::chrono::steady_clock::now() - start > std::chrono::milliseconds(3500); },
          std::chrono::seconds(10));
  SNetConnectionOptions options = NetTestOptions(port);
  options.bindAddress = "127.0.0.2";
  auto second = std::make_unique<CNetConnectionDPlay>(u"D", false, options);
  ASSERT_NE(Join(*second, {host.get(), client.get(), second.get()}, port), nullptr);
  // The accept leaves the network thread before the session hears of the
  // new player on its next update.
  EXPECT_TRUE(NetPump({host.get(), client.get(), second.get()}, [&] { return hs->GetPlayers().size() == 3u; }));
}
