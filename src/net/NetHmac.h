#pragma once
// SHA-256 and HMAC-SHA-256, for the join handshake: a joiner proves that it
// knows the session password by answering the host's random challenge, so
// the password itself never travels.

#include <array>
#include <cstddef>
#include <cstdint>

inline constexpr size_t kNetDigestSize = 32;
using SNetDigest = std::array<uint8_t, kNetDigestSize>;

class CNetSha256 {
 public:
  CNetSha256();
  void Add(const uint8_t* data, size_t size);
  SNetDigest Finish();

 private:
  void Block(const uint8_t* block);

  std::array<uint32_t, 8> m_state;
  std::array<uint8_t, 64> m_buffer{};
  size_t m_buffered = 0;
  uint64_t m_length = 0;
};

SNetDigest NetSha256(const uint8_t* data, size_t size);
SNetDigest NetHmacSha256(const uint8_t* key, size_t keySize, const uint8_t* message, size_t messageSize);
// Compares every byte whatever the first difference, so the time taken tells
// nothing of where two digests differ.
bool NetDigestEqual(const uint8_t* a, const uint8_t* b, size_t size);
