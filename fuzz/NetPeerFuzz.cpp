// The peer layer's handling of packets that decode (joins, player news,
// relayed sends, acknowledgements, the end of a session), fed to a real peer
// over loopback by a raw endpoint of the transport:
// - the first byte's bit 0 clear: a hosting peer; the raw client joins with
//   the right answer to the host's challenge (bit 1 set: the fuzzed packets
//   come before the join request instead), then sends the fuzzed packets;
// - bit 0 set: a joining peer; the raw host challenges it, then answers its
//   join request with the fuzzed packets.
// The rest is a list of packets, each: type byte, serial, player id, host id
// or result (u32 each), a name (u8 length, ASCII bytes), a data block (u8
// length, bytes), up to three player records (u8 count; each u32 id, u8 name
// length, name), all encoded by the layer's own writer. A peer must drop
// what does not fit its state with a log line, never crash or assert.
//
// The hosting peer and the raw endpoints are made once; each input is a new
// link (or, for the joining peer, a new connect), and the run waits until the
// peer handled it before the next input starts.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "net/NetPeer.h"
#include "net/NetProtocol.h"
#include "platform/net/PlatNet.h"
#include "platform/net/PlatNetHost.h"

namespace {

using Clock = std::chrono::steady_clock;

class CHandler : public INetPeerHandler {
 public:
  void OnConnectComplete(const SNetConnectComplete&) override { ++connects; }
  void OnCreatePlayer(uint32_t) override { ++created; }
  void OnDestroyPlayer(uint32_t) override { ++destroyed; }
  void OnEnumHostsResponse(const SNetEnumHostsResponse&) override {}
  void OnPeerInfo(uint32_t) override {}
  void OnReceive(uint32_t, const uint8_t*, uint32_t) override {}
  void OnSendComplete(const SNetSendComplete&) override {}
  void OnTerminateSession(const SNetTerminateSession&) override { ++terminated; }
  uint32_t OnIndicateConnect(const SNetAddress&, const uint8_t*, uint32_t, std::vector<uint8_t>&) override {
    return kNetOk;
  }
  std::atomic<uint32_t> connects{0}, created{0}, destroyed{0}, terminated{0};
};

// Reads the input front to back; past its end every value is 0.
struct SReader {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  bool More() const { return at < size; }
  uint8_t U8() { return at < size ? data[at++] : 0; }
  uint32_t U32() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t(U8()) << (8 * i);
    return v;
  }
  std::u16string Name() {
    std::u16string s(U8() % 40, u'a');
    for (char16_t& c : s) c = char16_t(U8());
    return s;
  }
};

std::vector<std::vector<uint8_t>> Packets(SReader& in) {
  std::vector<std::vector<uint8_t>> out;
  while (in.More() && out.size() < 32) {
    SNetPacket p;
    p.type = ENetPacketType(1 + in.U8() % uint8_t(ENetPacketType::kLast));
    p.application = kNetAppGuidLan;
    p.serial = in.U32();
    p.playerId = in.U32();
    p.hostId = p.result = in.U32();
    p.player.id = p.playerId;
    p.player.name = in.Name();
    p.data.resize(in.U8());
    for (uint8_t& b : p.data) b = in.U8();
    p.player.data = p.data;
    p.desc.application = kNetAppGuidLan;
    p.desc.maxPlayers = p.serial % 9;
    p.desc.sessionName = p.player.name;
    p.proof.assign(kNetJoinNonceSize, uint8_t(p.serial));
    for (uint8_t n = in.U8() % 4; n > 0; --n) {
      SNetPlayerRecord r;
      r.id = in.U32();
      r.name = in.Name();
      p.players.push_back(r);
    }
    out.emplace_back();
    NetEncodePacket(p, out.back());
  }
  return out;
}

// Polls `raw` (and waits a little) until `done` or about a second passed.
template <class F>
bool Pump(plat::CPlatNetHost& raw, F done) {
  const auto end = Clock::now() + std::chrono::seconds(1);
  plat::SPlatNetEvent event;
  while (Clock::now() < end) {
    while (raw.Service(event)) {
      if (done(event)) return true;
    }
    if (done(event)) return true;
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  return false;
}

bool Decoded(const plat::SPlatNetEvent& e, SNetPacket& packet) {
  std::string error;
  return e.type == plat::EPlatNetEvent::kReceive && NetDecodePacket(e.bytes.data(), e.bytes.size(), packet, error);
}

struct SWorld {
  CHandler hostHandler;
  CNetPeer host;
  uint16_t hostPort = 0;
  std::unique_ptr<plat::CPlatNetHost> client;  // raw, links to the hosting peer
  std::unique_ptr<plat::CPlatNetHost> server;  // raw, takes the joining peer
  uint16_t serverPort = 0;

  SWorld() {
    plat::PlatNetStartup();
    host.Initialize(&hostHandler);
    SNetAppDesc desc;
    desc.application = kNetAppGuidLan;
    desc.sessionName = u"fuzz";
    for (uint32_t attempt = 0; attempt < 50 && hostPort == 0; ++attempt) {
      const uint16_t port = uint16_t(20000 + (uint32_t(::getpid()) * 7 + attempt * 131) % 30000);
      SNetAddress device;
      device.hostName = "127.0.0.1";
      device.port = port;
      if (host.Host(desc, device) == kNetOk) hostPort = port;
    }
    plat::SPlatNetHostLimits limits;
    client = plat::CPlatNetHost::Create({plat::kPlatLoopback, 0}, limits);
    server = plat::CPlatNetHost::Create({plat::kPlatLoopback, 0}, limits);
    if (server) serverPort = server->GetBoundAddress().port;
    if (hostPort == 0 || !client || !server) {
      std::fprintf(stderr, "NetPeerFuzz: no loopback endpoints\n");
      std::abort();
    }
  }
};

SWorld& World() {
  static SWorld world;
  return world;
}

void SendAll(plat::CPlatNetHost& raw, plat::PlatNetPeer link, const std::vector<std::vector<uint8_t>>& packets) {
  for (const std::vector<uint8_t>& p : packets) raw.Send(link, p.data(), p.size());
  raw.Flush();
}

// A raw client joins the hosting peer and sends the packets.
void FeedHost(SWorld& w, bool beforeJoin, SReader& in) {
  plat::CPlatNetHost& raw = *w.client;
  const uint32_t destroyedBefore = w.hostHandler.destroyed;
  const uint32_t createdBefore = w.hostHandler.created;
  const plat::PlatNetPeer link = raw.Connect({plat::kPlatLoopback, w.hostPort}, kNetConnectToken);
  if (!link) return;
  SNetPacket challenge;
  bool closed = false;
  if (!Pump(raw, [&](const plat::SPlatNetEvent& e) {
        closed = closed || e.type == plat::EPlatNetEvent::kDisconnect;
        return closed || (Decoded(e, challenge) && challenge.type == ENetPacketType::kChallenge);
      }) ||
      closed) {
    raw.Reset(link);
    return;
  }
  const std::vector<std::vector<uint8_t>> packets = Packets(in);
  if (beforeJoin) SendAll(raw, link, packets);
  SNetPacket request;
  request.type = ENetPacketType::kConnectRequest;
  request.application = kNetAppGuidLan;
  request.proof = NetJoinProof(u"", challenge.proof, challenge.instance);
  request.player.name = u"fuzz";
  std::vector<uint8_t> bytes;
  NetEncodePacket(request, bytes);
  raw.Send(link, bytes.data(), bytes.size());
  raw.Flush();
  uint32_t self = 0;
  Pump(raw, [&](const plat::SPlatNetEvent& e) {
    SNetPacket p;
    closed = closed || e.type == plat::EPlatNetEvent::kDisconnect;
    if (Decoded(e, p) && p.type == ENetPacketType::kConnectAccept) self = p.playerId;
    return closed || self != 0;
  });
  if (!beforeJoin) SendAll(raw, link, packets);
  // Ends with a send to itself: its delivery comes after everything before
  // it was handled (the channel is ordered), unless the host dropped the
  // link on the way.
  if (self != 0 && !closed) {
    SNetPacket end;
    end.type = ENetPacketType::kSendUp;
    end.serial = 0xC0FFEE;
    end.playerId = self;
    end.data = {'e', 'n', 'd'};
    NetEncodePacket(end, bytes);
    raw.Send(link, bytes.data(), bytes.size());
    raw.Flush();
    Pump(raw, [&](const plat::SPlatNetEvent& e) {
      SNetPacket p;
      return e.type == plat::EPlatNetEvent::kDisconnect ||
             (Decoded(e, p) && p.type == ENetPacketType::kDeliver && p.data == end.data);
    });
  }
  raw.DisconnectNow(link, 0);
  raw.Flush();
  // The next input starts once the host let this player go.
  const auto end = Clock::now() + std::chrono::seconds(1);
  while (w.hostHandler.created != createdBefore && w.hostHandler.destroyed == destroyedBefore &&
         Clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
}

// A joining peer connects to the raw host, which answers with the packets.
void FeedClient(SWorld& w, SReader& in) {
  plat::CPlatNetHost& raw = *w.server;
  CHandler handler;
  CNetPeer peer;
  if (peer.Initialize(&handler) != kNetOk) return;
  SNetAppDesc desc;
  desc.application = kNetAppGuidLan;
  SNetAddress to, device;
  to.hostName = device.hostName = "127.0.0.1";
  to.port = w.serverPort;
  uint32_t handle = 0;
  peer.Connect(desc, to, device, {1, 2}, &handle);
  plat::PlatNetPeer link = nullptr;
  Pump(raw, [&](const plat::SPlatNetEvent& e) {
    if (e.type == plat::EPlatNetEvent::kConnect) link = e.peer;
    return link != nullptr;
  });
  if (link) {
    SNetPacket challenge;
    challenge.type = ENetPacketType::kChallenge;
    challenge.proof.assign(kNetJoinNonceSize, 7);
    std::vector<uint8_t> bytes;
    NetEncodePacket(challenge, bytes);
    raw.Send(link, bytes.data(), bytes.size());
    raw.Flush();
    Pump(raw, [&](const plat::SPlatNetEvent& e) {
      SNetPacket p;
      return e.type == plat::EPlatNetEvent::kDisconnect ||
             (Decoded(e, p) && p.type == ENetPacketType::kConnectRequest);
    });
    SendAll(raw, link, Packets(in));
    // Ends the link: the peer's connect completes (or its session ends)
    // after what came before.
    raw.DisconnectNow(link, 0);
    raw.Flush();
    const auto until = Clock::now() + std::chrono::seconds(1);
    plat::SPlatNetEvent e;
    while (Clock::now() < until && handler.connects == 0 && handler.terminated == 0) {
      while (raw.Service(e)) {
      }
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
  }
  peer.Close();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  SWorld& w = World();
  SReader in{data + 1, size - 1};
  if (data[0] & 1) {
    FeedClient(w, in);
  } else {
    FeedHost(w, (data[0] & 2) != 0, in);
  }
  return 0;
}
