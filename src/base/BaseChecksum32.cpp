#include "base/BaseChecksum32.h"

#include <array>
#include <cstddef>
#include <cstring>
#include <typeinfo>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

// Slicing-by-8 tables: T[0] is the classic byte table, T[k][b] the effect of
// byte b followed by k zero bytes.
struct CrcTables {
  std::array<std::array<uint32_t, 256>, 8> t{};
  constexpr CrcTables() {
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : (c >> 1);
      t[0][i] = c;
    }
    for (uint32_t i = 0; i < 256; ++i) {
      for (int k = 1; k < 8; ++k) t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF];
    }
  }
};

constexpr CrcTables kTables;


// The table way, for short pieces and machines without carry-less multiply.
uint32_t Crc32Table(uint32_t crc, const uint8_t* p, size_t size) {
  const auto& t = kTables.t;
  while (size >= 8) {
    const uint32_t lo = crc ^ (uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
    const uint32_t hi = uint32_t(p[4]) | uint32_t(p[5]) << 8 | uint32_t(p[6]) << 16 | uint32_t(p[7]) << 24;
    crc = t[7][lo & 0xFF] ^ t[6][(lo >> 8) & 0xFF] ^ t[5][(lo >> 16) & 0xFF] ^ t[4][lo >> 24] ^
          t[3][hi & 0xFF] ^ t[2][(hi >> 8) & 0xFF] ^ t[1][(hi >> 16) & 0xFF] ^ t[0][hi >> 24];
    p += 8;
    size -= 8;
  }
  while (size--) crc = (crc >> 8) ^ t[0][(crc ^ *p++) & 0xFF];
  return crc;
}

#if defined(__x86_64__)
// Folding with carry-less multiplication: the same register value as the
// table, several times faster on the large blocks (height fields, grids)
// that the per-step checksums feed. The constants are powers of x modulo the
// polynomial, bit-reflected; the last step is a Barrett reduction.
constexpr size_t kClmulMin = 64;

__attribute__((target("pclmul,sse4.1"))) inline __m128i load(const uint8_t* q) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
}
// x times the two constants, one per half, added to the next block.
__attribute__((target("pclmul,sse4.1"))) inline __m128i fold(__m128i x, __m128i k, __m128i next) {
  return _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x00), _mm_clmulepi64_si128(x, k, 0x11)), next);
}

// The last 16 to 63 bytes of folding into x1 (the data before them already
// folded in), then 128 bits to 64 and to 32 by Barrett reduction, and the
// bytes short of a block by the table. Inlined, so that the wide kernel
// does not mix its encodings with the older ones (which costs on each switch).
__attribute__((target("pclmul,sse4.1"), always_inline)) inline uint32_t Crc32Finish(__m128i x1, const uint8_t* p,
                                                                                    size_t size) {
  const __m128i k3k4 = _mm_set_epi64x(0x0ccaa009eLL, 0x1751997d0LL);
  const __m128i k5 = _mm_set_epi64x(0, 0x163cd6124LL);
  const __m128i poly = _mm_set_epi64x(0x1F7011641LL, 0x1DB710641LL);
  const __m128i mask32 = _mm_set_epi32(0, 0, 0, -1);
  while (size >= 16) {
    x1 = fold(x1, k3k4, load(p));
    p += 16;
    size -= 16;
  }
  __m128i t = _mm_clmulepi64_si128(k3k4, x1, 0x01);
  x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), t);
  __m128i x2b = _mm_srli_si128(x1, 4);
  x1 = _mm_and_si128(x1, mask32);
  x1 = _mm_xor_si128(_mm_clmulepi64_si128(x1, k5, 0x00), x2b);
  x2b = x1;
  x1 = _mm_and_si128(x1, mask32);
  x1 = _mm_clmulepi64_si128(x1, poly, 0x10);
  x1 = _mm_and_si128(x1, mask32);
  x1 = _mm_clmulepi64_si128(x1, poly, 0x00);
  x1 = _mm_xor_si128(x1, x2b);
  const auto crc = static_cast<uint32_t>(_mm_extract_epi32(x1, 1));
  return Crc32Table(crc, p, size);
}

__attribute__((target("pclmul,sse4.1"))) uint32_t Crc32Clmul(uint32_t crc, const uint8_t* p, size_t size) {
  const __m128i k1k2 = _mm_set_epi64x(0x1c6e41596LL, 0x154442bd4LL);
  const __m128i k3k4 = _mm_set_epi64x(0x0ccaa009eLL, 0x1751997d0LL);
  __m128i x1 = _mm_xor_si128(load(p), _mm_cvtsi32_si128(static_cast<int>(crc)));
  __m128i x2 = load(p + 16);
  __m128i x3 = load(p + 32);
  __m128i x4 = load(p + 48);
  p += 64;
  size -= 64;
  while (size >= 64) {
    x1 = fold(x1, k1k2, load(p));
    x2 = fold(x2, k1k2, load(p + 16));
    x3 = fold(x3, k1k2, load(p + 32));
    x4 = fold(x4, k1k2, load(p + 48));
    p += 64;
    size -= 64;
  }
  x1 = fold(x1, k3k4, x2);
  x1 = fold(x1, k3k4, x3);
  x1 = fold(x1, k3k4, x4);
  return Crc32Finish(x1, p, size);
}

// The same folding two 128-bit lanes at a time (eight in flight), on
// machines with the wide carry-less multiply: the buffer of field bytes that
// the per-step checksums take in 1 KB pieces goes about twice as fast. (The
// 512-bit form is faster alone but slows the code around it down.)
constexpr size_t kWideMin = 128;
#define MB2_WIDE_TARGET __attribute__((target("vpclmulqdq,avx2,pclmul,sse4.1")))

MB2_WIDE_TARGET inline __m256i fold2(__m256i x, __m256i k, __m256i next) {
  return _mm256_xor_si256(_mm256_xor_si256(_mm256_clmulepi64_epi128(x, k, 0x00), _mm256_clmulepi64_epi128(x, k, 0x11)),
                          next);
}
MB2_WIDE_TARGET inline __m256i load2(const uint8_t* q) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q));
}

MB2_WIDE_TARGET uint32_t Crc32WideClmul(uint32_t crc, const uint8_t* p, size_t size) {
  // Powers of x for folding over 128 and 32 bytes (per lane, as k1k2).
  const __m256i k128 = _mm256_broadcastsi128_si256(_mm_set_epi64x(0x14a7fe880LL, 0x1e88ef372LL));
  const __m256i k32 = _mm256_broadcastsi128_si256(_mm_set_epi64x(0x15a546366LL, 0x0f1da05aaLL));
  const __m256i start = _mm256_set_epi32(0, 0, 0, 0, 0, 0, 0, static_cast<int>(crc));
  __m256i x0 = _mm256_xor_si256(load2(p), start);
  __m256i x1 = load2(p + 32);
  __m256i x2 = load2(p + 64);
  __m256i x3 = load2(p + 96);
  p += 128;
  size -= 128;
  while (size >= 128) {
    x0 = fold2(x0, k128, load2(p));
    x1 = fold2(x1, k128, load2(p + 32));
    x2 = fold2(x2, k128, load2(p + 64));
    x3 = fold2(x3, k128, load2(p + 96));
    p += 128;
    size -= 128;
  }
  x0 = fold2(x0, k32, x1);
  x0 = fold2(x0, k32, x2);
  x0 = fold2(x0, k32, x3);
  while (size >= 32) {
    x0 = fold2(x0, k32, load2(p));
    p += 32;
    size -= 32;
  }
  // The two lanes into the last one.
  const __m128i k3k4 = _mm_set_epi64x(0x0ccaa009eLL, 0x1751997d0LL);
  const __m128i x = fold(_mm256_castsi256_si128(x0), k3k4, _mm256_extracti128_si256(x0, 1));
  // The compiler does not clear the upper halves for a function of its own
  // target, and the plain code after it would pay for them on every switch.
  _mm256_zeroupper();
  return Crc32Finish(x, p, size);
}
#undef MB2_WIDE_TARGET

const bool kHasClmul = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
const bool kHasWideClmul =
    kHasClmul && __builtin_cpu_supports("vpclmulqdq") && __builtin_cpu_supports("avx2");
#endif

}  // namespace

uint32_t CBaseChecksum32::Update(uint32_t crc, const void* data, size_t size, bool allowFast) {
  if (!data) return crc;
  const auto* p = static_cast<const uint8_t*>(data);
#if defined(__x86_64__)
  if (allowFast && kHasWideClmul && size >= kWideMin) return Crc32WideClmul(crc, p, size);
  if (allowFast && kHasClmul && size >= kClmulMin) return Crc32Clmul(crc, p, size);
#else
  (void)allowFast;
#endif
  return Crc32Table(crc, p, size);
}

CBaseChecksum32& CBaseChecksum32::operator=(const CBaseChecksum32& other) {
  if (this == &other) return *this;
  m_value = other.m_value;
  m_length = other.m_length;
  const uint32_t fill = other.Pending();
  std::memcpy(m_buffer, other.m_buffer, fill);
  if (other.GetRoom()) {
    SetRoom(m_buffer + fill, m_buffer + kBufferSize);
  } else {
    SetRoom(nullptr, nullptr);
  }
  return *this;
}

void CBaseChecksum32::Flush() {
  const uint32_t fill = Pending();
  if (fill) {
    m_value = Update(m_value, m_buffer, fill);
    m_length += fill;
    SetRoom(m_buffer, m_buffer + kBufferSize);
  }
}

void CBaseChecksum32::Write(const void* data, uint32_t size) {
  if (!data || size == 0) return;
  uint32_t fill = Pending();
  const auto* bytes = static_cast<const uint8_t*>(data);
  if (fill + size > kBufferSize) {
    if (size >= kBufferSize) {
      if (fill) m_value = Update(m_value, m_buffer, fill);
      m_value = Update(m_value, bytes, size);
      m_length += fill + size;
      SetRoom(m_buffer, m_buffer + kBufferSize);
      return;
    }
    // The buffer is filled up and taken whole: whole 16-byte blocks for
    // the folding, no bytes left over for the table.
    const uint32_t head = kBufferSize - fill;
    std::memcpy(m_buffer + fill, bytes, head);
    m_value = Update(m_value, m_buffer, kBufferSize);
    m_length += kBufferSize;
    bytes += head;
    size -= head;
    fill = 0;
  }
  std::memcpy(m_buffer + fill, bytes, size);
  SetRoom(m_buffer + fill + size, m_buffer + kBufferSize);
}

namespace {
// Polynomial arithmetic modulo the generator, bit-reflected (bit 31 is x^0):
// a zero byte multiplies the register by x^8.
uint32_t MultiplyModP(uint32_t a, uint32_t b) {
  uint32_t product = 0;
  for (uint32_t m = 1u << 31; m; m >>= 1) {
    if (a & m) product ^= b;
    b = (b & 1) ? (b >> 1) ^ 0xEDB88320u : (b >> 1);
  }
  return product;
}

// x^(2^k) for k = 0..66 (sizes up to 2^64 bytes).
struct PowerTable {
  std::array<uint32_t, 67> x2k{};
  constexpr PowerTable() {
    uint32_t p = 1u << 30;  // x^1
    for (auto& v : x2k) {
      v = p;
      uint32_t q = 0;
      uint32_t b = p;
      for (uint32_t m = 1u << 31; m; m >>= 1) {
        if (p & m) q ^= b;
        b = (b & 1) ? (b >> 1) ^ 0xEDB88320u : (b >> 1);
      }
      p = q;
    }
  }
};
constexpr PowerTable kPowers;
}  // namespace

uint32_t CBaseChecksum32::ShiftZeros(uint32_t crc, uint64_t size) {
  // crc * x^(8 * size): the bits of size pick the powers x^(2^(k + 3)).
  for (uint32_t k = 3; size && crc; size >>= 1, ++k) {
    if (size & 1) crc = MultiplyModP(kPowers.x2k[k], crc);
  }
  return crc;
}

uint32_t CBaseChecksum32::ShiftFactor(uint64_t size) {
  return ShiftZeros(1u << 31, size);  // x^0 shifted
}

void CBaseChecksum32::WriteSummed(uint32_t blockSum, uint64_t size, uint32_t factor) {
  Flush();
  m_value = MultiplyModP(factor, m_value) ^ blockSum;
  m_length += size;
}

bool CBaseChecksum32::IsPlain(const CBaseStreamOutput& out) { return typeid(out) == typeid(CBaseChecksum32); }
