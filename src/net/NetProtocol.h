#pragma once
// The messages of the peer layer over the reliable-UDP transport, and the
// search datagrams. Each starts with a magic, a version and its type, and is
// read field by field against the bytes received: a packet is taken whole,
// with every count within its limit and no byte left over, or not at all.
//
// The side that gets the last word of a link (the end of the session, a
// rejection, a goodbye) closes it: the transport forgets messages not yet
// handed over when a link closes under them.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "net/NetTypes.h"

// "MB2N" as a little-endian u32. Read as the transport's own header it names
// no peer slot that exists, so the host can tell search datagrams apart.
inline constexpr uint32_t kNetProtocolMagic = 0x4E32424D;
// 2: the join request answers a challenge instead of carrying the password.
inline constexpr uint8_t kNetProtocolVersion = 2;
// Given with every transport connect; a connect without it is refused.
inline constexpr uint32_t kNetConnectToken = kNetProtocolMagic;

enum class ENetPacketType : uint8_t {
  kEnumQuery = 1,     // searcher to host, datagram: application, query id
  kEnumResponse,      // host to searcher, datagram: query id, description
  kConnectRequest,    // joiner to host: application, password proof, name, peer data, connect data
  kConnectAccept,     // host to joiner: its id, host id, description, players
  kConnectReject,     // host to joiner: result, reply data
  kPlayerJoined,      // host to clients: player
  kPlayerLeft,        // host to clients: player id
  kSetPeerInfo,       // client to host: name, peer data
  kPlayerInfo,        // host to clients: player
  kAppDesc,           // host to clients: description
  kSendUp,            // client to host: send handle, target id, payload
  kDeliver,           // host to client: sender id, token, payload
  kAck,               // client to host: token of a delivered message
  kComplete,          // host to client: send handle whose receivers all took it
  kTerminate,         // host to client: result, data
  kLeave,             // client to host: the client leaves
  kChallenge,         // host to joiner, first on a new link: session instance, nonce
  kLast = kChallenge,
};

struct SNetPlayerRecord {
  uint32_t id = 0;
  uint32_t flags = 0;  // kNetPlayerHost
  std::u16string name;
  std::vector<uint8_t> data;
};

// One packet; only the fields of its type are used.
struct SNetPacket {
  ENetPacketType type = ENetPacketType::kEnumQuery;
  SNetGuid application;   // kEnumQuery, kConnectRequest
  uint32_t serial = 0;    // query id, send handle or token
  uint32_t playerId = 0;  // the joiner's id, the player who left, the target or the sender
  uint32_t hostId = 0;    // kConnectAccept
  uint32_t result = 0;    // kConnectReject, kTerminate
  SNetAppDesc desc;       // kEnumResponse, kConnectAccept, kAppDesc (never the password)
  SNetGuid instance;        // kChallenge
  // kChallenge: the host's nonce; kConnectRequest: the proof of the password
  // (empty when the joiner gives none).
  std::vector<uint8_t> proof;
  SNetPlayerRecord player;  // kConnectRequest (name, data), kPlayerJoined, kSetPeerInfo, kPlayerInfo
  std::vector<SNetPlayerRecord> players;  // kConnectAccept
  std::vector<uint8_t> data;  // connect data, reply data, terminate data or payload
};

inline constexpr size_t kNetJoinNonceSize = 32;

// HMAC-SHA-256 keyed with the password (UTF-16LE) over the nonce and the
// session instance: what a joiner answers to the host's challenge.
std::vector<uint8_t> NetJoinProof(const std::u16string& password, const std::vector<uint8_t>& nonce,
                                  const SNetGuid& instance);
// A fresh random nonce.
std::vector<uint8_t> NetJoinNonce();

void NetEncodePacket(const SNetPacket& packet, std::vector<uint8_t>& out);
// False with the fault in `error` unless the bytes are exactly one valid packet.
bool NetDecodePacket(const uint8_t* data, size_t size, SNetPacket& packet, std::string& error);
// The bytes start with this layer's magic.
bool NetHasPacketMagic(const uint8_t* data, size_t size);
