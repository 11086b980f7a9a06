/*
 * Sends packets of each type through the encoder and decoder, and checks that damaged or foreign
 * bytes are refused. Packets builds one filled packet per type in enum order, starting at type 1,
 * so the tests find a type at its value minus one. Round trips are compared as encoded bytes,
 * because a type carries only some of the fields and the rest do not come back. Malformed packets
 * are written by hand, or made by encoding a packet whose contents break a rule.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/NetProtocol.h"
#include "content/TestBytes.h"

namespace {

SNetAppDesc Desc() {
  SNetAppDesc d;
  d.flags = kNetSessionRequirePassword | kNetSessionNoServer;
  d.instance = {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
  d.application = kNetAppGuidLan;
  d.maxPlayers = 8;
  d.currentPlayers = 3;
  d.sessionName = u"Game";
  // Set on purpose: the round trip must bring back an empty password, which would prove nothing if
  // it were empty here.
  d.password = u"never sent";
  d.reservedData = {9, 8, 7};
  return d;
}

// One packet of every type, with every field it carries set.
std::vector<SNetPacket> Packets() {
  std::vector<SNetPacket> all;
  // Relies on the type values having no gaps. A type added at the end is covered once kLast moves
  // to it.
  for (uint8_t t = uint8_t(ENetPacketType::kEnumQuery); t <= uint8_t(ENetPacketType::kLast); ++t) {
    SNetPacket p;
    p.type = ENetPacketType(t);
    p.application = kNetAppGuidInternet;
    p.serial = 77;
    p.playerId = 5;
    p.hostId = 1;
    p.result = kNetErrSessionFull;
    p.desc = Desc();
    p.instance = {7, 6, 5, {4, 3, 2, 1, 0, 1, 2, 3}};
    p.proof = std::vector<uint8_t>(32, 0x5A);
    p.player = {5, 0, u"Anna", {1, 2}};
    // Holds the ids given above as hostId and playerId, 1 and 5, once each; the decoder refuses a
    // join answer without that.
    p.players = {{1, kNetPlayerHost, u"Host", {}}, {5, 0, u"Anna", {3}}};
    p.data = {0xAA, 0xBB, 0xCC};
    all.push_back(p);
  }
  return all;
}

// Drops the error text, for tests that only need to know whether the bytes were taken.
bool Decode(const std::vector<uint8_t>& bytes, SNetPacket& out) {
  std::string error;
  return NetDecodePacket(bytes.data(), bytes.size(), out, error);
}

}  // namespace

TEST(NetProtocolTest, EveryPacketRoundTripsAndNothingShorterOrLongerIsTaken) {
  for (const SNetPacket& p : Packets()) {
    SCOPED_TRACE(int(p.type));
    std::vector<uint8_t> bytes;
    NetEncodePacket(p, bytes);
    EXPECT_TRUE(NetHasPacketMagic(bytes.data(), bytes.size()));
    SNetPacket back;
    ASSERT_TRUE(Decode(bytes, back));
    EXPECT_EQ(back.type, p.type);
    std::vector<uint8_t> again;
    NetEncodePacket(back, again);
    EXPECT_EQ(again, bytes) << "the decoded packet writes the same bytes";
    // The password of a description never travels.
    EXPECT_TRUE(back.desc.password.empty());
    // Tries each shorter length, from no bytes up to one missing, so a cut inside any field must
    // be noticed. The single extra byte below checks the other end.
    for (size_t n = 0; n < bytes.size(); ++n) {
      SNetPacket cut;
      EXPECT_FALSE(Decode(std::vector<uint8_t>(bytes.begin(), bytes.begin() + n), cut)) << n;
    }
    std::vector<uint8_t> longer = bytes;
    longer.push_back(0);
    SNetPacket extra;
    EXPECT_FALSE(Decode(longer, extra));
  }
}

TEST(NetProtocolTest, FieldsKeepTheirValues) {
  const std::vector<SNetPacket> all = Packets();
  std::vector<uint8_t> bytes;
  SNetPacket back;
  // The - 1 turns the type's value into an index, since the list starts with type 1.
  NetEncodePacket(all[size_t(ENetPacketType::kConnectAccept) - 1], bytes);
  ASSERT_TRUE(Decode(bytes, back));
  EXPECT_EQ(back.playerId, 5u);
  EXPECT_EQ(back.hostId, 1u);
  EXPECT_EQ(back.desc.sessionName, u"Game");
  EXPECT_EQ(back.desc.reservedData, (std::vector<uint8_t>{9, 8, 7}));
  EXPECT_EQ(back.desc.instance, Desc().instance);
  ASSERT_EQ(back.players.size(), 2u);
  EXPECT_EQ(back.players[0].flags, kNetPlayerHost);
  EXPECT_EQ(back.players[1].data, std::vector<uint8_t>{3});

  NetEncodePacket(all[size_t(ENetPacketType::kConnectRequest) - 1], bytes);
  ASSERT_TRUE(Decode(bytes, back));
  EXPECT_EQ(back.application, kNetAppGuidInternet);
  EXPECT_EQ(back.proof, std::vector<uint8_t>(32, 0x5A));
  EXPECT_EQ(back.player.name, u"Anna");
  EXPECT_EQ(back.data, (std::vector<uint8_t>{0xAA, 0xBB, 0xCC}));

  // The header: magic, version, type; a query is 26 bytes.
  NetEncodePacket(all[0], bytes);
  // 4 + 1 + 1 = 6 bytes come before the fields of the type. A change here breaks the exchange with
  // peers that expect this layout.
  const std::string head = CTestBytes().Raw("MB2N").U8(2).U8(1).Bytes();
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 6), head);
  EXPECT_EQ(bytes.size(), 26u);
}

TEST(NetProtocolTest, ForeignOrOutOfBoundsPacketsAreRefused) {
  struct SCase {
    const char* name;
    std::string bytes;
  };
  // The head stops before the type byte, so each case below adds its own type and fields.
  const std::string head = CTestBytes().Raw("MB2N").U8(2).Bytes();
  const std::string guid = CTestBytes().Fill(16, 1).Bytes();
  // Each case aims at one rule. The short proof and the oversized reply really contain as many
  // bytes as they announce, so only the size rule can refuse them. The two count cases announce
  // bytes that are not there: 100, and 0xFFFFFFFF, where adding the count to a 32-bit position
  // could wrap around.
  const std::vector<SCase> cases = {
      {"other magic", CTestBytes().Raw("MB2X").U8(1).U8(7).U32(1).Bytes()},
      {"other version", CTestBytes().Raw("MB2N").U8(1).U8(13).U32(1).Bytes()},
      // The password proof is a whole digest or nothing; a challenge always
      // has its nonce.
      {"short proof",
       head + CTestBytes().U8(uint8_t(ENetPacketType::kConnectRequest)).Raw(guid).U8(31).Fill(31, 0).U32(0).U32(0)
                  .U32(0).Bytes()},
      {"no nonce", head + CTestBytes().U8(uint8_t(ENetPacketType::kChallenge)).Raw(guid).U8(0).Bytes()},
      {"short nonce",
       head + CTestBytes().U8(uint8_t(ENetPacketType::kChallenge)).Raw(guid).U8(16).Fill(16, 0).Bytes()},
      {"unknown type", head + CTestBytes().U8(0).Bytes()},
      {"type past the last", head + CTestBytes().U8(uint8_t(ENetPacketType::kLast) + 1).Bytes()},
      {"player left 0", head + CTestBytes().U8(uint8_t(ENetPacketType::kPlayerLeft)).U32(0).Bytes()},
      {"ack of token 0", head + CTestBytes().U8(uint8_t(ENetPacketType::kAck)).U32(0).Bytes()},
      {"reply over the limit",
       head + CTestBytes().U8(uint8_t(ENetPacketType::kConnectReject)).U32(1).U32(kNetMaxReplyData + 1)
                  .Fill(kNetMaxReplyData + 1, 0).Bytes()},
      {"count past the end", head + CTestBytes().U8(uint8_t(ENetPacketType::kTerminate)).U32(1).U32(100).Bytes()},
      {"huge count", head + CTestBytes().U8(uint8_t(ENetPacketType::kSendUp)).U32(1).U32(0).U32(0xFFFFFFFF).Bytes()},
      {"unknown player flag",
       head + CTestBytes().U8(uint8_t(ENetPacketType::kPlayerJoined)).U32(2).U32(0x10).U32(0).U32(0).Bytes()},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.name);
    SNetPacket p;
    // New for each case, so a text found afterwards comes from this refusal and not from an
    // earlier one.
    std::string error;
    EXPECT_FALSE(NetDecodePacket(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(), p, error));
    EXPECT_FALSE(error.empty());
  }

  // A join answer must list the joiner and the host, each once.
  SNetPacket accept = Packets()[size_t(ENetPacketType::kConnectAccept) - 1];
  std::vector<uint8_t> bytes;
  // The first list lacks joiner 5, the second has 5 twice under different names. The encoder
  // writes both as given, so the decoder has to refuse them.
  for (auto players : {std::vector<SNetPlayerRecord>{{1, kNetPlayerHost, u"H", {}}},
                       std::vector<SNetPlayerRecord>{{1, kNetPlayerHost, u"H", {}}, {5, 0, u"A", {}}, {5, 0, u"B", {}}}}) {
    accept.players = players;
    NetEncodePacket(accept, bytes);
    SNetPacket back;
    EXPECT_FALSE(Decode(bytes, back));
  }
}
