/*
 * Turns the peer layer's packets into bytes and back, and computes the values of the password
 * challenge. Encoding and decoding are two switches over the packet type that must name the same
 * fields in the same order, built from paired write and read helpers. The read side throws at the
 * first bad field and the decoder catches it, so a malformed packet reaches the caller as a return
 * value, not an exception. The write side checks no limits: a packet with an oversized field is
 * still encoded, and the receiver's decoder then refuses it. No state is kept between calls.
 */
#include "net/NetProtocol.h"

#include <random>
#include <set>
#include <stdexcept>

#include "base/BaseMemoryStream.h"
#include "net/NetHmac.h"

namespace {

// Written field by field, 16 bytes in all (4 + 2 + 2 + 8), so the struct's memory layout doesn't
// matter. The join proof hashes this same form: changing it changes the proofs as well as the
// packets.
void WriteGuid(CBaseStreamOutput& out, const SNetGuid& g) {
  StreamWrite(out, g.data1);
  StreamWrite(out, g.data2);
  StreamWrite(out, g.data3);
  out.Write(g.data4, 8);
}

SNetGuid ReadGuid(CBaseStreamInput& in) {
  SNetGuid g;
  g.data1 = StreamRead<uint32_t>(in);
  g.data2 = StreamRead<uint16_t>(in);
  g.data3 = StreamRead<uint16_t>(in);
  in.Read(g.data4, 8);
  return g;
}

void WriteBytes(CBaseStreamOutput& out, const std::vector<uint8_t>& bytes) {
  StreamWrite(out, static_cast<uint32_t>(bytes.size()));
  if (!bytes.empty()) out.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

// A malformed packet: the reader stops at the first fault.
struct SFault : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The limit is tested before the vector is allocated, so a length claimed by the peer can't ask
// for more memory than the field may use. `what` names the field in the error text.
std::vector<uint8_t> ReadBytes(CBaseStreamInput& in, uint32_t limit, const char* what) {
  const uint32_t n = StreamReadCount(in, 1);
  if (n > limit) throw SFault(std::string(what) + " too long");
  std::vector<uint8_t> bytes(n);
  if (n) in.Read(bytes.data(), n);
  return bytes;
}

// A proof or a nonce: none, or exactly `size` bytes.
std::vector<uint8_t> ReadFixedOrNone(CBaseStreamInput& in, size_t size, bool optional, const char* what) {
  // The length is a single byte ahead of the data. With `optional`, 0 passes as well as `size`:
  // for a size of 32, lengths 0 and 32 are taken and 31 is a fault.
  const uint8_t n = StreamRead<uint8_t>(in);
  if (n != size && !(optional && n == 0)) throw SFault(std::string(what) + " of a wrong size");
  std::vector<uint8_t> bytes(n);
  if (n) in.Read(bytes.data(), n);
  return bytes;
}

void WriteFixed(CBaseStreamOutput& out, const std::vector<uint8_t>& bytes) {
  StreamWrite(out, static_cast<uint8_t>(bytes.size()));
  if (!bytes.empty()) out.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

// The count is in UTF-16 units, not bytes: a name of 5 units takes 10 bytes after its count.
std::u16string ReadWide(CBaseStreamInput& in, uint32_t limit, const char* what) {
  const uint32_t n = StreamReadCount(in, 2);
  if (n > limit) throw SFault(std::string(what) + " too long");
  std::u16string s(n, u'\0');
  for (uint32_t i = 0; i < n; ++i) s[i] = StreamRead<uint16_t>(in);
  return s;
}

// Serves ids, send handles and tokens alike, none of which may be 0. A field where 0 is allowed
// has to be read directly.
uint32_t ReadId(CBaseStreamInput& in, const char* what) {
  const uint32_t id = StreamRead<uint32_t>(in);
  if (id == 0) throw SFault(std::string(what) + " is 0");
  return id;
}

void WriteDesc(CBaseStreamOutput& out, const SNetAppDesc& d) {
  StreamWrite(out, d.flags);
  WriteGuid(out, d.instance);
  WriteGuid(out, d.application);
  StreamWrite(out, d.maxPlayers);
  StreamWrite(out, d.currentPlayers);
  StreamWriteWString(out, d.sessionName);
  WriteBytes(out, d.reservedData);
}

SNetAppDesc ReadDesc(CBaseStreamInput& in) {
  SNetAppDesc d;
  d.flags = StreamRead<uint32_t>(in);
  d.instance = ReadGuid(in);
  d.application = ReadGuid(in);
  d.maxPlayers = StreamRead<uint32_t>(in);
  d.currentPlayers = StreamRead<uint32_t>(in);
  d.sessionName = ReadWide(in, kNetMaxNameUnits, "session name");
  d.reservedData = ReadBytes(in, kNetMaxApplicationData, "application data");
  return d;
}

void WritePlayer(CBaseStreamOutput& out, const SNetPlayerRecord& p) {
  StreamWrite(out, p.id);
  StreamWrite(out, p.flags);
  StreamWriteWString(out, p.name);
  WriteBytes(out, p.data);
}

SNetPlayerRecord ReadPlayer(CBaseStreamInput& in) {
  SNetPlayerRecord p;
  p.id = ReadId(in, "player id");
  p.flags = StreamRead<uint32_t>(in);
  // Any bit besides kNetPlayerHost refuses the whole packet, so a new flag must be added to this
  // mask before a peer sends it.
  if (p.flags & ~kNetPlayerHost) throw SFault("unknown player flags");
  p.name = ReadWide(in, kNetMaxNameUnits, "player name");
  p.data = ReadBytes(in, kNetMaxPlayerData, "player data");
  return p;
}

// Throws at the first fault and leaves `p` partly filled, so its contents count only after a
// normal return.
void ReadPacket(CBaseStreamInput& in, SNetPacket& p) {
  if (StreamRead<uint32_t>(in) != kNetProtocolMagic) throw SFault("no magic");
  if (StreamRead<uint8_t>(in) != kNetProtocolVersion) throw SFault("unknown version");
  const uint8_t type = StreamRead<uint8_t>(in);
  // Only values from kEnumQuery to kLast pass, which makes the cast below yield a listed type. A
  // new type needs kLast moved along with a case in both switches.
  if (type < uint8_t(ENetPacketType::kEnumQuery) || type > uint8_t(ENetPacketType::kLast)) {
    throw SFault("unknown type");
  }
  p.type = ENetPacketType(type);
  switch (p.type) {
    case ENetPacketType::kEnumQuery:
      p.application = ReadGuid(in);
      p.serial = StreamRead<uint32_t>(in);
      break;
    case ENetPacketType::kEnumResponse:
      p.serial = StreamRead<uint32_t>(in);
      p.desc = ReadDesc(in);
      break;
    case ENetPacketType::kConnectRequest:
      p.application = ReadGuid(in);
      // Accepting an empty proof here only means that the packet is well formed, not that the
      // password matched.
      p.proof = ReadFixedOrNone(in, kNetDigestSize, true, "password proof");
      p.player.name = ReadWide(in, kNetMaxNameUnits, "player name");
      p.player.data = ReadBytes(in, kNetMaxPlayerData, "player data");
      p.data = ReadBytes(in, kNetMaxPlayerData, "connect data");
      break;
    case ENetPacketType::kConnectAccept: {
      p.playerId = ReadId(in, "player id");
      p.hostId = ReadId(in, "host id");
      p.desc = ReadDesc(in);
      const uint16_t count = StreamRead<uint16_t>(in);
      if (count > kNetMaxPlayers) throw SFault("too many players");
      std::set<uint32_t> ids;
      for (uint16_t i = 0; i < count; ++i) {
        p.players.push_back(ReadPlayer(in));
        // insert() reports false when the id is already in the set: ids 5, 7, 5 fail at the third
        // record.
        if (!ids.insert(p.players.back().id).second) throw SFault("player listed twice");
      }
      // Both ids must be in the list just read, so a receiver can look them up in it without a
      // miss. An empty list fails here too.
      if (!ids.count(p.playerId) || !ids.count(p.hostId)) throw SFault("joiner or host not listed");
      break;
    }
    case ENetPacketType::kConnectReject:
    case ENetPacketType::kTerminate:
      p.result = StreamRead<uint32_t>(in);
      p.data = ReadBytes(in, kNetMaxReplyData, "reply data");
      break;
    case ENetPacketType::kPlayerJoined:
    case ENetPacketType::kPlayerInfo:
      p.player = ReadPlayer(in);
      break;
    case ENetPacketType::kPlayerLeft:
      p.playerId = ReadId(in, "player id");
      break;
    case ENetPacketType::kSetPeerInfo:
      p.player.name = ReadWide(in, kNetMaxNameUnits, "player name");
      p.player.data = ReadBytes(in, kNetMaxPlayerData, "player data");
      break;
    case ENetPacketType::kAppDesc:
      p.desc = ReadDesc(in);
      break;
    case ENetPacketType::kSendUp:
      p.serial = ReadId(in, "send handle");
      // Read without ReadId, so a target of 0 is accepted, unlike the send handle before it.
      p.playerId = StreamRead<uint32_t>(in);
      p.data = ReadBytes(in, kNetMaxSendSize, "payload");
      break;
    case ENetPacketType::kDeliver:
      p.playerId = ReadId(in, "sender id");
      p.serial = ReadId(in, "token");
      p.data = ReadBytes(in, kNetMaxSendSize, "payload");
      break;
    case ENetPacketType::kAck:
      p.serial = ReadId(in, "token");
      break;
    case ENetPacketType::kComplete:
      p.serial = ReadId(in, "send handle");
      break;
    case ENetPacketType::kLeave:
      break;
    case ENetPacketType::kChallenge:
      p.instance = ReadGuid(in);
      // Unlike the proof of a connect request, the nonce may not be left out: the joiner needs it
      // to compute its answer.
      p.proof = ReadFixedOrNone(in, kNetJoinNonceSize, false, "nonce");
      break;
  }
  // Runs for every type, so even one byte more than the case has read is a fault. kLeave has no
  // body and must end right after its type byte.
  if (!in.IsEof()) throw SFault("bytes after the packet");
}

}  // namespace

// Host and joiner must build the same bytes to get the same digest: the nonce first, then the
// instance. With a password of 3 units and a full nonce, the key is 6 bytes and the message 32 +
// 16 = 48. Including the instance ties the answer to one session, even if a nonce were to repeat.
std::vector<uint8_t> NetJoinProof(const std::u16string& password, const std::vector<uint8_t>& nonce,
                                  const SNetGuid& instance) {
  CBaseMemoryStreamOutput key(2 * static_cast<uint32_t>(password.size()));
  for (char16_t unit : password) StreamWrite(key, static_cast<uint16_t>(unit));
  CBaseMemoryStreamOutput message(static_cast<uint32_t>(nonce.size()) + 16);
  if (!nonce.empty()) message.Write(nonce.data(), static_cast<uint32_t>(nonce.size()));
  WriteGuid(message, instance);
  const SNetDigest digest = NetHmacSha256(key.GetData(), key.GetSize(), message.GetData(), message.GetSize());
  return std::vector<uint8_t>(digest.begin(), digest.end());
}

std::vector<uint8_t> NetJoinNonce() {
  std::random_device device;
  std::vector<uint8_t> nonce(kNetJoinNonceSize);
  // Each draw fills four bytes, low byte first, so 32 bytes take 8 draws. The inner loop has no
  // bounds test of its own: kNetJoinNonceSize must remain a multiple of 4.
  for (size_t i = 0; i < nonce.size(); i += 4) {
    const uint32_t r = device();
    for (size_t j = 0; j < 4; ++j) nonce[i + j] = uint8_t(r >> (8 * j));
  }
  return nonce;
}

// Assembled byte by byte, low byte first, so neither the alignment of `data` nor the machine's
// byte order matters: 4D 42 32 4E gives 0x4E32424D. The size test comes first and keeps shorter
// datagrams from being read past their end.
bool NetHasPacketMagic(const uint8_t* data, size_t size) {
  return size >= 4 && (uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16 |
                       uint32_t(data[3]) << 24) == kNetProtocolMagic;
}

void NetEncodePacket(const SNetPacket& p, std::vector<uint8_t>& bytes) {
  CBaseMemoryStreamOutput out(64 + static_cast<uint32_t>(p.data.size()));
  StreamWrite(out, kNetProtocolMagic);
  StreamWrite(out, kNetProtocolVersion);
  StreamWrite(out, uint8_t(p.type));
  switch (p.type) {
    case ENetPacketType::kEnumQuery:
      WriteGuid(out, p.application);
      StreamWrite(out, p.serial);
      break;
    case ENetPacketType::kEnumResponse:
      StreamWrite(out, p.serial);
      WriteDesc(out, p.desc);
      break;
    case ENetPacketType::kConnectRequest:
      WriteGuid(out, p.application);
      WriteFixed(out, p.proof);
      StreamWriteWString(out, p.player.name);
      WriteBytes(out, p.player.data);
      WriteBytes(out, p.data);
      break;
    case ENetPacketType::kConnectAccept:
      StreamWrite(out, p.playerId);
      StreamWrite(out, p.hostId);
      WriteDesc(out, p.desc);
      // The count travels in 16 bits and the reader accepts at most kNetMaxPlayers, so the host
      // must keep the list within that.
      StreamWrite(out, static_cast<uint16_t>(p.players.size()));
      for (const SNetPlayerRecord& player : p.players) WritePlayer(out, player);
      break;
    case ENetPacketType::kConnectReject:
    case ENetPacketType::kTerminate:
      StreamWrite(out, p.result);
      WriteBytes(out, p.data);
      break;
    case ENetPacketType::kPlayerJoined:
    case ENetPacketType::kPlayerInfo:
      WritePlayer(out, p.player);
      break;
    case ENetPacketType::kPlayerLeft:
      StreamWrite(out, p.playerId);
      break;
    case ENetPacketType::kSetPeerInfo:
      // Id and flags aren't sent, so the decoded record has both at 0 and the receiver must know
      // the sender from elsewhere.
      StreamWriteWString(out, p.player.name);
      WriteBytes(out, p.player.data);
      break;
    case ENetPacketType::kAppDesc:
      WriteDesc(out, p.desc);
      break;
    case ENetPacketType::kSendUp:
      StreamWrite(out, p.serial);
      StreamWrite(out, p.playerId);
      WriteBytes(out, p.data);
      break;
    case ENetPacketType::kDeliver:
      StreamWrite(out, p.playerId);
      StreamWrite(out, p.serial);
      WriteBytes(out, p.data);
      break;
    case ENetPacketType::kAck:
    case ENetPacketType::kComplete:
      StreamWrite(out, p.serial);
      break;
    case ENetPacketType::kLeave:
      break;
    case ENetPacketType::kChallenge:
      WriteGuid(out, p.instance);
      WriteFixed(out, p.proof);
      break;
  }
  // Replaces whatever `bytes` held, so a caller can reuse one buffer.
  bytes.assign(out.GetData(), out.GetData() + out.GetSize());
}

bool NetDecodePacket(const uint8_t* data, size_t size, SNetPacket& packet, std::string& error) {
  // Clears what an earlier packet left, above all the player list, which the reader only appends
  // to.
  packet = SNetPacket();
  // Tested on the full size before it is narrowed to 32 bits below. The extra 64 bytes leave room
  // around the largest payload: kSendUp and kDeliver add 18, namely 6 of header, two 4-byte
  // numbers and a 4-byte length.
  if (size > kNetMaxSendSize + 64) {
    error = "packet too long";
    return false;
  }
  CBaseMemoryStreamInput in(data, static_cast<uint32_t>(size), false);
  // Both kinds of fault end as false: an SFault carries its own text, while an exception from the
  // stream itself is reported as truncation.
  try {
    ReadPacket(in, packet);
    return true;
  } catch (const SFault& fault) {
    error = fault.what();
  } catch (const CBaseStreamException&) {
    error = "truncated";
  }
  return false;
}
