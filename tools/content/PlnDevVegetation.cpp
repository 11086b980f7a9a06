#include "content/PlnDevVegetation.h"

#include <cmath>
#include <cstdint>

#include "ToolTerrainTextures.h"
#include "content/PlnTestTrees.h"

namespace {

// A small hash for texture grain: the same texel always gets the same value.
uint32_t PlnGrainHash(uint32_t x, uint32_t y, uint32_t seed) {
  uint32_t h = x * 374761393u + y * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return h ^ (h >> 16);
}

uint32_t PlnShade(uint32_t rgb, int delta, uint32_t alpha) {
  auto channel = [&](int shift) {
    const int c = static_cast<int>((rgb >> shift) & 0xFF) + delta;
    return static_cast<uint32_t>(c < 0 ? 0 : c > 255 ? 255 : c) << shift;
  };
  return alpha << 24 | channel(16) | channel(8) | channel(0);
}

constexpr uint32_t kPlnTextureSize = 64;

// Bark: vertical streaks over the species' colour.
std::vector<uint32_t> PlnBarkTexels(uint32_t rgb, uint32_t seed) {
  std::vector<uint32_t> t(kPlnTextureSize * kPlnTextureSize);
  for (uint32_t y = 0; y < kPlnTextureSize; ++y) {
    for (uint32_t x = 0; x < kPlnTextureSize; ++x) {
      const int streak = static_cast<int>(PlnGrainHash(x, 0, seed) % 24) - 12;
      const int grain = static_cast<int>(PlnGrainHash(x, y, seed) % 10) - 5;
      t[y * kPlnTextureSize + x] = PlnShade(rgb, streak + grain, 255);
    }
  }
  return t;
}

// Leaves: a cluster of round leaves in every quarter (the cards may take any
// part), cut out by alpha, lighter towards their middle.
std::vector<uint32_t> PlnCompositeTexels(uint32_t rgb, uint32_t seed) {
  std::vector<uint32_t> t(kPlnTextureSize * kPlnTextureSize);
  constexpr float kHalf = kPlnTextureSize / 4.0f;
  for (uint32_t y = 0; y < kPlnTextureSize; ++y) {
    for (uint32_t x = 0; x < kPlnTextureSize; ++x) {
      // Distance to the nearest of the 2 x 2 leaf centres, per quarter of a quarter.
      const float cx = (static_cast<float>(x % (kPlnTextureSize / 2)) + 0.5f) - kHalf;
      const float cy = (static_cast<float>(y % (kPlnTextureSize / 2)) + 0.5f) - kHalf;
      const float r = (cx * cx + cy * cy) / (kHalf * kHalf);
      const bool inside = r < 0.85f || (PlnGrainHash(x, y, seed) % 100 < 30 && r < 1.0f);
      const int light = static_cast<int>((1.0f - r) * 40.0f) + static_cast<int>(PlnGrainHash(x, y, seed) % 16) - 8;
      t[y * kPlnTextureSize + x] = PlnShade(rgb, light, inside ? 255 : 0);
    }
  }
  return t;
}

// Grass: thin blades from the foot (bottom row) tapering to the top, light
// grey so that the vertex colours give the grass its colour.
std::vector<uint32_t> PlnGrassBladeTexels() {
  std::vector<uint32_t> t(kPlnTextureSize * kPlnTextureSize);
  for (uint32_t y = 0; y < kPlnTextureSize; ++y) {
    const float up = 1.0f - static_cast<float>(y) / static_cast<float>(kPlnTextureSize - 1);  // 1 at the top
    for (uint32_t x = 0; x < kPlnTextureSize; ++x) {
      bool blade = false;
      for (uint32_t b = 0; b < 5; ++b) {
        const float centre = 6.0f + 13.0f * static_cast<float>(b) + static_cast<float>(PlnGrainHash(b, 0, 3) % 5);
        const float bend = 4.0f * up * up * (b % 2 ? 1.0f : -1.0f);
        const float width = 3.0f * (1.0f - up) + 0.5f;
        const float height = 0.7f + 0.3f * static_cast<float>(PlnGrainHash(b, 1, 3) % 100) / 100.0f;
        if (up <= height && std::abs(static_cast<float>(x) + 0.5f - centre - bend) < width) blade = true;
      }
      const int grain = static_cast<int>(PlnGrainHash(x, y, 5) % 20) - 10;
      t[y * kPlnTextureSize + x] = PlnShade(0xD8E0C8, grain, blade ? 255 : 0);
    }
  }
  return t;
}

}  // namespace

std::vector<std::pair<std::string, std::string>> PlnDevVegetationFiles() {
  struct SLook {
    const char* name;
    uint32_t bark;
    uint32_t leaves;
  };
  static constexpr SLook kLooks[] = {
      {"conifer", 0x4A3A2C, 0x2E5A30}, {"broadleaf", 0x6A5A48, 0x4C7A30}, {"bush", 0x5A4A36, 0x3E6A2A}};
  std::vector<std::pair<std::string, std::string>> files;
  const std::string folder = kPlnDevTreeFolder;
  uint32_t seed = 1;
  for (const SPlnTestSpecies& species : PlnTestSpecies()) {
    const std::vector<uint8_t> tree = WriteTreeFile(species.make());
    files.emplace_back(folder + species.fileName, std::string(tree.begin(), tree.end()));
  }
  // Looked up by name without extension beside the tree file.
  for (const SLook& look : kLooks) {
    files.emplace_back(folder + look.name + "_bark.tga",
                       ToolTgaBytes(kPlnTextureSize, kPlnTextureSize, PlnBarkTexels(look.bark, seed++)));
    files.emplace_back(folder + look.name + "_composite.tga",
                       ToolTgaBytes(kPlnTextureSize, kPlnTextureSize, PlnCompositeTexels(look.leaves, seed++)));
  }
  // New grass names this file with its extension.
  files.emplace_back("base/gfx/common/grass01.dds", ToolDdsBytes(kPlnTextureSize, kPlnTextureSize, PlnGrassBladeTexels()));
  return files;
}
