/*
 * Checks the SHA-256, HMAC and join-proof functions against known digests and against each other.
 * The digest tests turn binary results into lowercase hex and compare text, so a mismatch prints
 * in readable form. Each SHA-256 message is hashed in one call and again through the incremental
 * class, and both must give the same string. The join-proof test has no fixed expected value,
 * because the nonce is new on each run; it changes one input at a time and compares the proofs.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "net/NetHmac.h"
#include "net/NetProtocol.h"

namespace {
std::string NetHmacHex(const SNetDigest& digest) {
  std::string hex;
  char two[3];
  for (uint8_t b : digest) {
    // Two digits and the closing zero fill the buffer exactly. The 02 keeps leading zeros, so byte
    // 0x0b gives "0b" and the text stays two characters per byte.
    std::snprintf(two, sizeof two, "%02x", b);
    hex += two;
  }
  return hex;
}

// The pointer looks into the string's own memory, so it is good only while that string lives
// unchanged.
const uint8_t* NetHmacBytes(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }
}  // namespace

// The published examples of the hash standard, and one message fed in pieces
// that straddle the 64-byte blocks.
TEST(NetHmacTest, Sha256GivesThePublishedDigests) {
  struct SCase {
    std::string message;
    const char* digest;
  };
  const SCase cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.message.substr(0, 10));
    EXPECT_EQ(NetHmacHex(NetSha256(NetHmacBytes(c.message), c.message.size())), c.digest);
    CNetSha256 pieces;
    // 37 does not divide 64: the second piece covers bytes 37 to 73 and crosses the first block
    // edge. The empty message skips the loop, which tests Finish without any Add.
    for (size_t at = 0; at < c.message.size(); at += 37) {
      pieces.Add(NetHmacBytes(c.message) + at, std::min<size_t>(37, c.message.size() - at));
    }
    EXPECT_EQ(NetHmacHex(pieces.Finish()), c.digest);
  }
}

// The published HMAC-SHA-256 examples: short keys, keys and data of repeated
// bytes, and a key longer than a block (hashed first).
TEST(NetHmacTest, HmacGivesThePublishedDigests) {
  struct SCase {
    std::string key;
    std::string data;
    const char* mac;
  };
  std::string counting;
  for (char c = 1; c <= 25; ++c) counting += c;
  const std::string longKey(131, '\xaa');
  const SCase cases[] = {
      {std::string(20, '\x0b'), "Hi There", "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
      {"Jefe", "what do ya want for nothing?", "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
      {std::string(20, '\xaa'), std::string(50, '\xdd'),
       "773ea91e36800e46854db8ebd09181a72959098b3ef8c122d9635514ced565fe"},
      {counting, std::string(50, '\xcd'), "82558a389a443c0ea4cc819899f2083a85f0faa3e578f8077a2e3ff46729665b"},
      {longKey, "Test Using Larger Than Block-Size Key - Hash Key First",
       "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
      {longKey,
       "This is a test using a larger than block-size key and a larger than block-size data. The key needs to be "
       "hashed before being used by the HMAC algorithm.",
       "9b09ffa71b942fcb27635fbcd5b0e944bfdc63644f0713938a7f51535c3a35e2"},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.data.substr(0, 10));
    EXPECT_EQ(NetHmacHex(NetHmacSha256(NetHmacBytes(c.key), c.key.size(), NetHmacBytes(c.data), c.data.size())),
              c.mac);
  }
}

// The join proof binds the password to this challenge and this session: an
// answer overheard for one nonce or one session does not open another.
TEST(NetHmacTest, JoinProofDependsOnPasswordNonceAndSession) {
  const SNetGuid session{1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
  // Differs from the first only in its last byte, so a proof that left out the end of the id would
  // be caught.
  const SNetGuid other{1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 12}};
  const std::vector<uint8_t> nonce = NetJoinNonce();
  ASSERT_EQ(nonce.size(), kNetJoinNonceSize);
  EXPECT_NE(NetJoinNonce(), nonce);
  const std::vector<uint8_t> proof = NetJoinProof(u"secret", nonce, session);
  EXPECT_EQ(proof.size(), kNetDigestSize);
  // The same three inputs must give the same proof, or the inequalities below would prove nothing.
  EXPECT_EQ(NetJoinProof(u"secret", nonce, session), proof);
  EXPECT_NE(NetJoinProof(u"secreT", nonce, session), proof);
  EXPECT_NE(NetJoinProof(u"secret", NetJoinNonce(), session), proof);
  EXPECT_NE(NetJoinProof(u"secret", nonce, other), proof);
  std::vector<uint8_t> flipped = proof;
  // One bit of the last byte: a comparison that stopped early would call these equal.
  flipped.back() ^= 1;
  EXPECT_FALSE(NetDigestEqual(flipped.data(), proof.data(), proof.size()));
  EXPECT_TRUE(NetDigestEqual(proof.data(), proof.data(), proof.size()));
}
