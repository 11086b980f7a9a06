/*
 * Hashes a message in 64-byte blocks: Add gathers bytes in a buffer, Block mixes each full one
 * into the state, and Finish pads the message and reads the digest out of the state. The HMAC runs
 * two such hashes, the second over the digest of the first. An object serves one message, since
 * Finish does not reset it.
 */
#include "net/NetHmac.h"

#include <cstring>

namespace {

constexpr std::array<uint32_t, 64> kRound = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// Needs n from 1 to 31; 0 would shift by 32, which is undefined for a 32-bit value.
uint32_t Rotr(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

}  // namespace

CNetSha256::CNetSha256()
    : m_state{0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19} {}

// Reads exactly 64 bytes, as big-endian words whatever the machine's byte order.
void CNetSha256::Block(const uint8_t* block) {
  uint32_t w[64];
  for (int i = 0; i < 16; ++i) {
    w[i] = uint32_t(block[4 * i]) << 24 | uint32_t(block[4 * i + 1]) << 16 | uint32_t(block[4 * i + 2]) << 8 |
           uint32_t(block[4 * i + 3]);
  }
  // Each further word comes from four earlier ones: w[16] from w[0], w[1], w[9] and w[14]. The
  // unsigned sums wrap modulo 2^32, as the algorithm requires.
  for (int i = 16; i < 64; ++i) {
    const uint32_t s0 = Rotr(w[i - 15], 7) ^ Rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
    const uint32_t s1 = Rotr(w[i - 2], 17) ^ Rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
    w[i] = w[i - 16] + s0 + w[i - 7] + s1;
  }
  uint32_t a = m_state[0], b = m_state[1], c = m_state[2], d = m_state[3];
  uint32_t e = m_state[4], f = m_state[5], g = m_state[6], h = m_state[7];
  for (int i = 0; i < 64; ++i) {
    const uint32_t t1 = h + (Rotr(e, 6) ^ Rotr(e, 11) ^ Rotr(e, 25)) + ((e & f) ^ (~e & g)) + kRound[i] + w[i];
    const uint32_t t2 = (Rotr(a, 2) ^ Rotr(a, 13) ^ Rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
    h = g;
    g = f;
    f = e;
    e = d + t1;
    d = c;
    c = b;
    b = a;
    a = t1 + t2;
  }
  // The rounds' result is added to the old state, not stored over it, which chains each block to
  // those before.
  m_state[0] += a;
  m_state[1] += b;
  m_state[2] += c;
  m_state[3] += d;
  m_state[4] += e;
  m_state[5] += f;
  m_state[6] += g;
  m_state[7] += h;
}

void CNetSha256::Add(const uint8_t* data, size_t size) {
  m_length += size;
  while (size > 0) {
    // With 20 bytes buffered and 100 to add, the first pass takes 44 and completes a block; the
    // second leaves 56 in the buffer.
    const size_t take = std::min(size, m_buffer.size() - m_buffered);
    std::memcpy(m_buffer.data() + m_buffered, data, take);
    m_buffered += take;
    data += take;
    size -= take;
    if (m_buffered == m_buffer.size()) {
      Block(m_buffer.data());
      m_buffered = 0;
    }
  }
}

SNetDigest CNetSha256::Finish() {
  // Taken before the padding, because Add counts padding bytes in m_length too.
  const uint64_t bits = m_length * 8;
  const uint8_t one = 0x80;
  Add(&one, 1);
  // Zeros run until 8 bytes of a block are left for the length. A 3-byte message gets 52 zeros; a
  // 60-byte one gets 3 to end its block and 56 more in the next.
  const uint8_t zero = 0;
  while (m_buffered != 56) Add(&zero, 1);
  uint8_t length[8];
  for (int i = 0; i < 8; ++i) length[i] = uint8_t(bits >> (56 - 8 * i));
  // These 8 bytes fill the block, so Add runs Block a last time before the state is read.
  Add(length, 8);
  SNetDigest digest;
  for (int i = 0; i < 8; ++i) {
    for (int j = 0; j < 4; ++j) digest[4 * i + j] = uint8_t(m_state[i] >> (24 - 8 * j));
  }
  return digest;
}

SNetDigest NetSha256(const uint8_t* data, size_t size) {
  CNetSha256 sha;
  sha.Add(data, size);
  return sha.Finish();
}

SNetDigest NetHmacSha256(const uint8_t* key, size_t keySize, const uint8_t* message, size_t messageSize) {
  std::array<uint8_t, 64> block{};
  // A key of up to 64 bytes is used as it is, with zeros after it; a longer one is replaced by its
  // 32-byte digest.
  if (keySize > block.size()) {
    const SNetDigest hashed = NetSha256(key, keySize);
    std::memcpy(block.data(), hashed.data(), hashed.size());
  } else if (keySize > 0) {
    std::memcpy(block.data(), key, keySize);
  }
  std::array<uint8_t, 64> pad;
  for (size_t i = 0; i < pad.size(); ++i) pad[i] = block[i] ^ 0x36;
  CNetSha256 inner;
  inner.Add(pad.data(), pad.size());
  inner.Add(message, messageSize);
  const SNetDigest innerDigest = inner.Finish();
  for (size_t i = 0; i < pad.size(); ++i) pad[i] = block[i] ^ 0x5c;
  CNetSha256 outer;
  outer.Add(pad.data(), pad.size());
  outer.Add(innerDigest.data(), innerDigest.size());
  return outer.Finish();
}

bool NetDigestEqual(const uint8_t* a, const uint8_t* b, size_t size) {
  uint8_t difference = 0;
  for (size_t i = 0; i < size; ++i) difference |= uint8_t(a[i] ^ b[i]);
  return difference == 0;
}
