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
// The peers and the raw endpoints are made once. The raw client keeps its
// joined link from input to input (a new one when the host dropped it, or
// when the packets go before the join); the joining peer keeps its network
// thread and connects anew for each input, its answers being what is fuzzed. Each input ends once the peer
// handled all of it, so that inputs do not overlap.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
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
  void OnConnectComplete(const SNetConnectComplete& m) override {
    lastConnect = m.result;
    ++connects;
  }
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
  std::atomic<uint32_t> lastConnect{kNetOk};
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

// Polls `raw` (waiting for its socket) until `done` or about a second passed.
template <class F>
bool Pump(plat::CPlatNetHost& raw, F done) {
  const auto end = Clock::now() + std::chrono::seconds(1);
  plat::SPlatNetEvent event;
  while (Clock::now() < end) {
    while (raw.Service(event)) {
      if (done(event)) return true;
    }
    if (done(event)) return true;
    // Until the socket has a datagram: no sleep's delay on each hop.
    const int handle = raw.GetHandle();
    plat::PlatNetWait(&handle, 1, 1);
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
  // The raw client's joined link and its player id (null: none).
  plat::PlatNetPeer joined = nullptr;
  uint32_t self = 0;
  // The joining peer: its network thread runs on while each input's session
  // ends cleanly (a connect resets the session's state).
  CHandler clientHandler;
  CNetPeer peer;
  bool peerRunning = false;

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

// Ends with a send to itself: its delivery comes after everything before it
// was handled (the channel is ordered). False when the host dropped the link
// on the way.
bool SendEndMarker(SWorld& w) {
  plat::CPlatNetHost& raw = *w.client;
  SNetPacket end;
  end.type = ENetPacketType::kSendUp;
  end.serial = 0xC0FFEE;
  end.playerId = w.self;
  end.data = {'e', 'n', 'd'};
  std::vector<uint8_t> bytes;
  NetEncodePacket(end, bytes);
  raw.Send(w.joined, bytes.data(), bytes.size());
  raw.Flush();
  bool delivered = false;
  bool closed = false;
  Pump(raw, [&](const plat::SPlatNetEvent& e) {
    SNetPacket p;
    closed = closed || (e.type == plat::EPlatNetEvent::kDisconnect && e.peer == w.joined);
    delivered = delivered || (Decoded(e, p) && p.type == ENetPacketType::kDeliver && p.data == end.data);
    return closed || delivered;
  });
  return delivered && !closed;
}

// Lets the joined link go (the host drops its player in its own time).
void DropJoined(SWorld& w) {
  if (!w.joined) return;
  w.client->DisconnectNow(w.joined, 0);
  w.client->Flush();
  w.joined = nullptr;
  w.self = 0;
}

// A new link of the raw client joins the hosting peer; with `before`, the
// packets go between the host's challenge and the join request.
void Join(SWorld& w, const std::vector<std::vector<uint8_t>>* before) {
  DropJoined(w);
  plat::CPlatNetHost& raw = *w.client;
  const plat::PlatNetPeer link = raw.Connect({plat::kPlatLoopback, w.hostPort}, kNetConnectToken);
  if (!link) return;
  SNetPacket challenge;
  bool closed = false;
  if (!Pump(raw, [&](const plat::SPlatNetEvent& e) {
        closed = closed || (e.type == plat::EPlatNetEvent::kDisconnect && e.peer == link);
        return closed || (Decoded(e, challenge) && challenge.type == ENetPacketType::kChallenge);
      }) ||
      closed) {
    raw.Reset(link);
    return;
  }
  if (before) SendAll(raw, link, *before);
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
    closed = closed || (e.type == plat::EPlatNetEvent::kDisconnect && e.peer == link);
    if (Decoded(e, p) && p.type == ENetPacketType::kConnectAccept) self = p.playerId;
    return closed || self != 0;
  });
  if (self == 0 || closed) {
    raw.DisconnectNow(link, 0);
    raw.Flush();
    return;
  }
  w.joined = link;
  w.self = self;
}

// The raw client sends the packets to the hosting peer: as a joined player
// (on its kept link), or before its join request (on a new link).
void FeedHost(SWorld& w, bool beforeJoin, SReader& in) {
  const std::vector<std::vector<uint8_t>> packets = Packets(in);
  if (beforeJoin) {
    Join(w, &packets);
  } else {
    if (!w.joined) Join(w, nullptr);
    if (!w.joined) return;
    SendAll(*w.client, w.joined, packets);
  }
  if (w.joined && !SendEndMarker(w)) DropJoined(w);
}

// A joining peer connects to the raw host, which answers with the packets.
void FeedClient(SWorld& w, SReader& in) {
  plat::CPlatNetHost& raw = *w.server;
  CHandler& handler = w.clientHandler;
  CNetPeer& peer = w.peer;
  if (!w.peerRunning) {
    if (peer.Initialize(&handler) != kNetOk) return;
    w.peerRunning = true;
  }
  const uint32_t connectsBefore = handler.connects;
  const uint32_t terminatedBefore = handler.terminated;
  const auto ended = [&] {
    return handler.terminated != terminatedBefore ||
           (handler.connects != connectsBefore && handler.lastConnect != kNetOk);
  };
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
    // after what came before. Its link is gone once its session ended or
    // its connect failed; then closing it waits for nothing.
    raw.DisconnectNow(link, 0);
    raw.Flush();
    const auto until = Clock::now() + std::chrono::seconds(1);
    plat::SPlatNetEvent e;
    while (Clock::now() < until && !ended()) {
      while (raw.Service(e)) {
      }
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
  }
  // A session that did not end (or a connect that never linked) is closed
  // with the peer, which starts anew with the next input.
  if (!link || !ended()) {
    peer.Close();
    w.peerRunning = false;
  }
}

}  // namespace

// The peers live from input to input, and their network threads allocate
// on their own time, so an input's allocations never match its frees: the
// per-input leak check would run every input twice and scan the heap after
// each. Off unless asked for; a real leak shows in the memory limit.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  static std::vector<char*> args;
  static char flag[] = "-detect_leaks=0";
  args.assign(*argv, *argv + *argc);
  for (char* a : args) {
    if (std::strncmp(a, "-detect_leaks=", 14) == 0) return 0;
  }
  // After the program's name, before the corpus folders.
  args.insert(args.begin() + 1, flag);
  args.push_back(nullptr);
  *argc = int(args.size()) - 1;
  *argv = args.data();
  return 0;
}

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
