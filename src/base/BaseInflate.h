#pragma once
// Inflating zlib streams (RFC 1950) from outside data: the output buffer
// grows with what the data really holds, never with what a header claims.

#include <cstddef>
#include <cstdint>
#include <vector>

// Deflate cannot expand data by more than about 1032:1 (a few bytes of
// header and check value aside): a larger claim cannot be honest.
inline constexpr uint64_t kInflateMaxRatio = 1032;
inline constexpr bool InflateClaimIsPossible(uint64_t packedSize, uint64_t claimedSize) {
  return claimedSize <= packedSize * kInflateMaxRatio + 64;
}

// Inflates one whole stream into `out`, holding at most `limit` bytes. False
// when the stream is damaged, ends early, or holds more than `limit` bytes.
// Bytes after the end of the stream are ignored.
bool InflateBounded(const uint8_t* data, size_t size, uint32_t limit, std::vector<uint8_t>& out);

// Inflates only the first `count` bytes of a stream's content into `out`:
// false when the stream is damaged before them or holds fewer.
bool InflateHead(const uint8_t* data, size_t size, uint32_t count, uint8_t* out);
