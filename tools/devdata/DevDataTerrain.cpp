#include "DevDataTerrain.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "DevDataImages.h"
#include "dsp/DspImage.h"
#include "dsp/DspTexture.h"
#include "trn/TrnTransitionTexture.h"

namespace {

constexpr uint32_t kTransitionSize = 128;
constexpr uint32_t kTextureSize = 128;
constexpr uint32_t kWorldSlots = 32;

std::string TransitionDds() {
  SDspImageData image;
  image.format = D3DFMT_A8R8G8B8;
  image.width = image.height = kTransitionSize;
  image.Allocate();
  const std::vector<uint32_t> texels = TrnBuildTransitionTexels(kTransitionSize);
  std::vector<uint8_t>& surface = image.Surface(0, 0);
  for (size_t i = 0; i < texels.size(); ++i) DspWritePixel(D3DFMT_A8R8G8B8, &surface[i * 4], texels[i]);
  std::vector<uint8_t> bytes;
  if (!CDspImageCodecs::Instance().Save(image, kDspImageDds, bytes)) {
    throw std::runtime_error("cannot encode the terrain transition texture");
  }
  return {bytes.begin(), bytes.end()};
}

// Grass, earth, rock and sand tones in turn; the grain is a fixed hash of
// the texel, so a rerun writes the same bytes.
SDevImage GroundImage(uint32_t slot) {
  static const uint32_t kTones[4] = {0x4A7A32, 0x7A5A3A, 0x7C7C78, 0xB8A06A};
  const uint32_t tone = kTones[slot % 4];
  const int shade = int(slot / 4) * 6 - 21;  // the eight variants of a tone
  SDevImage image{kTextureSize, kTextureSize, std::vector<uint32_t>(kTextureSize * kTextureSize)};
  for (uint32_t y = 0; y < kTextureSize; ++y) {
    for (uint32_t x = 0; x < kTextureSize; ++x) {
      uint32_t h = (x * 73856093u) ^ (y * 19349663u) ^ (slot * 83492791u);
      h ^= h >> 13;
      h *= 0x5bd1e995u;
      h ^= h >> 15;
      const int grain = int(h % 25) - 12 + shade;
      uint32_t argb = 0xFF000000u;
      for (int c = 0; c < 3; ++c) {
        const int value = std::clamp(int((tone >> (16 - 8 * c)) & 0xFF) + grain, 0, 255);
        argb |= uint32_t(value) << (16 - 8 * c);
      }
      image.argb[size_t(y) * kTextureSize + x] = argb;
    }
  }
  return image;
}

}  // namespace

std::vector<std::pair<std::string, std::string>> DevTerrainFiles() {
  std::vector<std::pair<std::string, std::string>> files;
  files.emplace_back("base/gfx/terrain/smooth_transition.dds", TransitionDds());
  for (uint32_t slot = 0; slot < kWorldSlots; ++slot) {
    char name[96];
    std::snprintf(name, sizeof name, "base/gfx/terrain/westguards/terrain_westguards_%02u.tga", slot + 1);
    files.emplace_back(name, DevTgaBytes(GroundImage(slot)));
  }
  return files;
}
