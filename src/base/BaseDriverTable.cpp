/*
 * Keeps a process-wide list of function tables and switches them all to one driver level, and
 * supplies the copy routines for the base table. Tables enter the list on construction and leave
 * it on destruction, so a level selection reaches only the tables alive at that moment. Callers
 * then copy through whichever routine their table currently holds.
 */
#include "base/BaseDriverTable.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/SkDriverTable.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {
// Constructed by the first table that registers, so it outlives them all.
std::vector<IBaseDriverTable*>& Tables() {
  // A local static is built on first use, so tables that are globals in different source files can
  // register in any initialisation order.
  static std::vector<IBaseDriverTable*> tables;
  return tables;
}
}  // namespace

// Only the pointer is stored here. Select is virtual and must not be called through it until the
// derived table is fully constructed.
IBaseDriverTable::IBaseDriverTable() { Tables().push_back(this); }

IBaseDriverTable::~IBaseDriverTable() {
  auto& tables = Tables();
  auto it = std::find(tables.begin(), tables.end(), this);
  if (it != tables.end()) tables.erase(it);
}

void BaseCopyGeneric(void* destination, const void* source, uint32_t count) {
  // memcpy requires valid pointers even for zero bytes, so an empty copy skips it.
  if (count) std::memcpy(destination, source, count);
}

void BaseCopySse(void* destination, const void* source, uint32_t count) {
#if defined(__SSE2__)
  // Or-ing the addresses tests both at once: 0x1000 and 0x2008 leave 8 in the low four bits, so
  // the generic copy takes over. The aligned loads and streaming stores below fault on such
  // addresses.
  if (((reinterpret_cast<uintptr_t>(destination) | reinterpret_cast<uintptr_t>(source)) & 15) != 0) {
    BaseCopyGeneric(destination, source, count);
    return;
  }
  auto* dst = static_cast<uint8_t*>(destination);
  const auto* src = static_cast<const uint8_t*>(source);
  // A count of 300 runs as two blocks of 128, two of 16 and 12 single bytes. The prefetch may
  // point past the source, which is harmless because it is only a hint and cannot fault.
  for (; count >= 128; count -= 128, src += 128, dst += 128) {
    _mm_prefetch(reinterpret_cast<const char*>(src) + 1024, _MM_HINT_NTA);
    const __m128i* s = reinterpret_cast<const __m128i*>(src);
    __m128i* d = reinterpret_cast<__m128i*>(dst);
    const __m128i a = _mm_load_si128(s + 0), b = _mm_load_si128(s + 1), c = _mm_load_si128(s + 2),
                  e = _mm_load_si128(s + 3), f = _mm_load_si128(s + 4), g = _mm_load_si128(s + 5),
                  h = _mm_load_si128(s + 6), i = _mm_load_si128(s + 7);
    _mm_stream_si128(d + 0, a);
    _mm_stream_si128(d + 1, b);
    _mm_stream_si128(d + 2, c);
    _mm_stream_si128(d + 3, e);
    _mm_stream_si128(d + 4, f);
    _mm_stream_si128(d + 5, g);
    _mm_stream_si128(d + 6, h);
    _mm_stream_si128(d + 7, i);
  }
  for (; count >= 16; count -= 16, src += 16, dst += 16) {
    _mm_stream_si128(reinterpret_cast<__m128i*>(dst), _mm_load_si128(reinterpret_cast<const __m128i*>(src)));
  }
  // Streaming stores are weakly ordered; the fence makes them visible before any store that
  // follows.
  _mm_sfence();
  for (; count; --count) *dst++ = *src++;
#else
  BaseCopyGeneric(destination, source, count);
#endif
}

// The position is the level number, so the order must match EBaseDriverLevel.
CDriverTableTemplate<SBaseDriverTable> g_BaseDriverTable({{
    {&BaseCopyGeneric},
    {&BaseCopySse},
    {&BaseCopyGeneric},
}});

void SelectDriverLevel(uint32_t level) {
  for (IBaseDriverTable* table : Tables()) table->Select(level);
  SelectSkinningTable(level);
}
