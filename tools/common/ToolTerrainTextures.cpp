#include "ToolTerrainTextures.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr uint32_t kTextureSize = 128;
constexpr uint32_t kWorldSlots = 32;

// Grass, earth, rock and sand tones in turn.
constexpr uint32_t kTones[4] = {0x4A7A32, 0x7A5A3A, 0x7C7C78, 0xB8A06A};

// The eight variants of a tone.
int SlotShade(uint32_t slot) { return int(slot / 4) * 6 - 21; }

// The grain is a fixed hash of the texel.
std::vector<uint32_t> GroundTexels(uint32_t slot) {
  const uint32_t tone = kTones[slot % 4];
  const int shade = SlotShade(slot);
  std::vector<uint32_t> argb(kTextureSize * kTextureSize);
  for (uint32_t y = 0; y < kTextureSize; ++y) {
    for (uint32_t x = 0; x < kTextureSize; ++x) {
      uint32_t h = (x * 73856093u) ^ (y * 19349663u) ^ (slot * 83492791u);
      h ^= h >> 13;
      h *= 0x5bd1e995u;
      h ^= h >> 15;
      const int grain = int(h % 25) - 12 + shade;
      uint32_t texel = 0xFF000000u;
      for (int c = 0; c < 3; ++c) {
        const int value = std::clamp(int((tone >> (16 - 8 * c)) & 0xFF) + grain, 0, 255);
        texel |= uint32_t(value) << (16 - 8 * c);
      }
      argb[size_t(y) * kTextureSize + x] = texel;
    }
  }
  return argb;
}

}  // namespace

uint32_t ToolGroundColour(uint32_t slot) {
  const uint32_t tone = kTones[slot % 4];
  uint32_t colour = 0xFF000000u;
  for (int c = 0; c < 3; ++c) {
    const int value = std::clamp(int((tone >> (16 - 8 * c)) & 0xFF) + SlotShade(slot), 0, 255);
    colour |= uint32_t(value) << (16 - 8 * c);
  }
  return colour;
}

std::string ToolTgaBytes(uint32_t width, uint32_t height, const std::vector<uint32_t>& argb) {
  std::string out;
  auto put = [&](uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
  };
  put(0, 1);  // no image id
  put(0, 1);  // no colour map
  put(2, 1);  // uncompressed true colour
  put(0, 5);  // colour map origin, length and entry size
  put(0, 2);  // x origin
  put(0, 2);  // y origin
  put(width, 2);
  put(height, 2);
  put(32, 1);
  put(0x20 | 8, 1);  // top-left origin, 8 alpha bits
  for (uint32_t p : argb) put(p, 4);  // B, G, R, A
  return out;
}

std::string ToolDdsBytes(uint32_t width, uint32_t height, const std::vector<uint32_t>& argb) {
  std::string out;
  auto put = [&](uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
  };
  put(0x20534444);  // "DDS "
  put(124);
  put(0x100F);  // caps, height, width, pitch, pixel format
  put(height);
  put(width);
  put(width * 4);
  put(0);  // depth
  put(1);  // levels
  for (int i = 0; i < 11; ++i) put(0);
  put(32);
  put(0x41);  // RGB with alpha
  put(0);
  for (uint32_t v : {32u, 0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u}) put(v);
  put(0x1000);  // a texture
  for (int i = 0; i < 4; ++i) put(0);
  for (uint32_t p : argb) put(p);  // B, G, R, A
  return out;
}

std::vector<std::pair<std::string, std::string>> ToolGroundTextureFiles() {
  std::vector<std::pair<std::string, std::string>> files;
  for (uint32_t slot = 0; slot < kWorldSlots; ++slot) {
    char name[96];
    std::snprintf(name, sizeof name, "base/gfx/terrain/westguards/terrain_westguards_%02u.tga", slot + 1);
    files.emplace_back(name, ToolTgaBytes(kTextureSize, kTextureSize, GroundTexels(slot)));
  }
  return files;
}
