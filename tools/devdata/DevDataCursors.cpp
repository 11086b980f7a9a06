/*
 * Stamps a cursor's base picture with a black and white badge computed from its name, identical on
 * every run.
 */
#include "DevDataCursors.h"

#include <cstdint>

namespace {
// FNV-1a folded to 16 bits.
uint16_t NameHash(const std::string& name) {
  uint32_t h = 2166136261u;
  for (unsigned char c : name) {
    h ^= c;
    h *= 16777619u;
  }
  return static_cast<uint16_t>(h ^ (h >> 16));
}
}  // namespace

SDevImage DevDistinctCursorImage(const std::string& cursorName, bool centred) {
  SDevImage image = DevCursorImage(cursorName, centred);
  constexpr uint32_t kCell = 3;
  // The badge spans pixels 19 to 30, one short of the edge; 32 must match DevCursorImage's size.
  constexpr uint32_t kLeft = 32 - 4 * kCell - 1;
  constexpr uint32_t kTop = 32 - 4 * kCell - 1;
  const uint16_t bits = NameHash(cursorName);
  for (uint32_t i = 0; i < 16; ++i) {
    // Bit 5 fills x and y 22 to 24; both colours are opaque, hiding the ring beneath.
    const uint32_t colour = (bits >> i) & 1u ? 0xFFFFFFFFu : 0xFF000000u;
    const uint32_t cx = kLeft + (i % 4) * kCell;
    const uint32_t cy = kTop + (i / 4) * kCell;
    for (uint32_t y = cy; y < cy + kCell; ++y) {
      for (uint32_t x = cx; x < cx + kCell; ++x) image.argb[y * image.width + x] = colour;
    }
  }
  return image;
}
