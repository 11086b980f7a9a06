/*
 * Builds terrain textures as pairs of path and file bytes, held in memory. The transition texture
 * is computed, encoded as DDS and listed first, and the ground textures are moved in behind it. A
 * failed encode throws, so no partial list is returned.
 */
#include "DevDataTerrain.h"

#include <stdexcept>

#include "ToolTerrainTextures.h"
#include "dsp/DspImage.h"
#include "dsp/DspTexture.h"
#include "trn/TrnTransitionTexture.h"

namespace {

constexpr uint32_t kTransitionSize = 128;

std::string TransitionDds() {
  SDspImageData image;
  image.format = D3DFMT_A8R8G8B8;
  image.width = image.height = kTransitionSize;
  image.Allocate();
  const std::vector<uint32_t> texels = TrnBuildTransitionTexels(kTransitionSize);
  std::vector<uint8_t>& surface = image.Surface(0, 0);
  // Texel i goes to byte i * 4, so the surface must be tightly packed, without row padding.
  for (size_t i = 0; i < texels.size(); ++i) DspWritePixel(D3DFMT_A8R8G8B8, &surface[i * 4], texels[i]);
  std::vector<uint8_t> bytes;
  if (!CDspImageCodecs::Instance().Save(image, kDspImageDds, bytes)) {
    throw std::runtime_error("cannot encode the terrain transition texture");
  }
  return {bytes.begin(), bytes.end()};
}

}  // namespace

std::pair<std::string, std::string> DevTerrainTransitionFile() {
  return {"base/gfx/terrain/smooth_transition.dds", TransitionDds()};
}

std::vector<std::pair<std::string, std::string>> DevTerrainFiles() {
  std::vector<std::pair<std::string, std::string>> files;
  files.push_back(DevTerrainTransitionFile());
  for (auto& file : ToolGroundTextureFiles()) files.push_back(std::move(file));
  return files;
}
