/*
 * Finds, loads and configures the terrain's layer textures and transition textures, and works out
 * a mean colour for each layer. SetWorldTextures first resolves all names to files, then fills the
 * gaps from neighbouring layers, and only then loads each one through SetTexture, which sets the
 * samplers and calls ComputeMeanColor. Sampler states go through the shared texture manager by
 * handle; without a manager the texture objects are still made, but those settings are skipped.
 */
#include "trn/TrnTextureSet.h"

#include <algorithm>
#include <cmath>

#include "base/DbgLogger.h"
#include "base/FsFileSystem.h"
#include "dsp/DspTexture.h"
#include "platform/MessageBox.h"
#include "platform/display/DspPixelFormat.h"

namespace {

constexpr uint32_t kLoadFlags = 512;
constexpr uint32_t kCopyFormat = 1;  // A8R8G8B8
constexpr float kLoadBias = 1.0f;
constexpr uint32_t kFiltersLinear = 0x603;
constexpr uint32_t kAddressWrap = 0x501;
constexpr uint32_t kAddressClamp = 0x502;
constexpr uint32_t kFilterNone = 0x601;
constexpr const char* kRoots[] = {"base", "addon1", "addon2", "mod"};
constexpr const char* kExtensions[] = {".tga", ".dds", ".jpg"};

// Looks for "gfx" as a whole folder name with a separator after it, in lower case only.
// "gfx/terrain/a" passes, "mygfx/a" and "gfx2/a" do not, and in "mygfx/gfx/a" the search goes on
// past the first hit and accepts the second.
bool HoldsGfxFolder(const std::string& name) {
  for (size_t at = name.find("gfx"); at != std::string::npos; at = name.find("gfx", at + 1)) {
    const bool start = at == 0 || name[at - 1] == '/' || name[at - 1] == '\\';
    const bool end = at + 3 < name.size() && (name[at + 3] == '/' || name[at + 3] == '\\');
    if (start && end) return true;
  }
  return false;
}

}  // namespace

CTrnTextureSet::CTrnTextureSet(CTrnMain* owner) : m_owner(owner) {}

CTrnTextureSet::~CTrnTextureSet() = default;

void CTrnTextureSet::SetTexture(uint32_t index, const std::string& name) {
  STexture& entry = m_textures[index];
  // Frees the old texture before the new one loads; the assignment alone would hold both until the
  // new one was built.
  entry.texture.reset();
  entry.texture = std::make_unique<CDspStdTexture>(name, kLoadBias, kLoadFlags);
  if (CDspBaseTextures* manager = CDspBaseTextures::Get(); manager && entry.texture->IsValid()) {
    const int32_t handle = entry.texture->GetHandle();
    manager->SetUseOwnSamplerStates(handle, true);
    manager->SetSamplerState(handle, kDspSamplerFilters, kFiltersLinear);
    manager->SetSamplerState(handle, kDspSamplerAddress, kAddressWrap);
    manager->SetSamplerState(handle, kDspSamplerAnisotropy, m_anisotropy);
  }
  // When the texture is not valid or cannot be read, the mean keeps its earlier value.
  if (entry.texture->IsValid()) ComputeMeanColor(*entry.texture, entry.mean);
}

void CTrnTextureSet::SetTransitionTexture(uint32_t index, const std::string& name) {
  STransition& entry = m_transitions[index];
  entry.texture.reset();
  entry.texture = std::make_unique<CDspStdTexture>(name, 0.0f, 0);
  // The near ground reads its layer weights from this texture: without it
  // every layer weighs nothing and the ground draws black, so say why.
  if (!entry.texture->IsValid() && CDspBaseTextures::Get())
    CDbgLogger::Instance()->LogFormatted(kLogError, "Terrain",
                                         "The terrain transition texture %s is missing: the near ground draws black.",
                                         name.c_str());
  if (CDspBaseTextures* manager = CDspBaseTextures::Get(); manager && entry.texture->IsValid()) {
    const int32_t handle = entry.texture->GetHandle();
    manager->SetUseOwnSamplerStates(handle, true);
    manager->SetSamplerState(handle, kDspSamplerFilters, kFiltersLinear);
    manager->SetSamplerState(handle, kDspSamplerMipFilter, kFilterNone);
    // Clamped, unlike the layers, so that a lookup past one edge does not blend in the weights of
    // the opposite edge.
    manager->SetSamplerState(handle, kDspSamplerAddress, kAddressClamp);
  }
  entry.values[0] = entry.values[1] = entry.values[2] = 0.0f;
}

// Brings layers already loaded up to the present anisotropy; SetTexture reads the same member for
// later ones. Transition textures are left alone.
void CTrnTextureSet::ApplySamplerSettings() {
  CDspBaseTextures* manager = CDspBaseTextures::Get();
  if (!manager) return;
  for (auto& [index, entry] : m_textures) {
    if (entry.texture && entry.texture->IsValid()) {
      manager->SetSamplerState(entry.texture->GetHandle(), kDspSamplerAnisotropy, m_anisotropy);
    }
  }
}

// Asking for an index never set adds an empty entry, which is why loops over the textures test for
// null, and GetMeanColor then returns that entry's mean instead of the unset colour.
CDspTexture* CTrnTextureSet::GetTexture(uint32_t index) { return m_textures[index].texture.get(); }

CDspTexture* CTrnTextureSet::GetTransitionTexture(uint32_t index) { return m_transitions[index].texture.get(); }

const float* CTrnTextureSet::GetMeanColor(uint32_t index) const {
  static constexpr float kUnset[3] = {1.0f, 0.0f, 1.0f};
  const auto it = m_textures.find(index);
  return it == m_textures.end() ? kUnset : it->second.mean;
}

// The first hit wins, folder before extension: a .jpg in base is taken before a .tga in addon1. A
// name with its own gfx folder is tried only directly under the data folder. The outputs are
// written only on success.
bool CTrnTextureSet::FindWorldTexture(const std::string& dataFolder, const std::string& name, std::string& folder,
                                      std::string& file, std::vector<std::string>* tried) {
  const CFsFileSystem* fs = CFsFileSystem::Instance();
  if (!fs || name.empty()) return false;
  auto tryFolder = [&](const std::string& candidate) {
    for (const char* ext : kExtensions) {
      if (tried) tried->push_back(candidate + name + ext);
      if (fs->FileExists(candidate + name + ext)) {
        folder = candidate;
        file = name + ext;
        return true;
      }
    }
    return false;
  };
  if (HoldsGfxFolder(name)) return tryFolder(dataFolder);
  for (const char* root : kRoots) {
    if (tryFolder(dataFolder + root + "/gfx/terrain/")) return true;
  }
  return false;
}

// The caller's names are changed too: a missing layer takes the name of the one it borrows from.
// The warning appears for each name not found, even if the layer is filled afterwards.
void CTrnTextureSet::SetWorldTextures(const std::string& dataFolder, std::string (&names)[kTextureCount]) {
  std::string folders[kTextureCount];
  std::string files[kTextureCount];
  bool found[kTextureCount] = {};
  for (uint32_t i = 0; i < kTextureCount; ++i) {
    found[i] = FindWorldTexture(dataFolder, names[i], folders[i], files[i]);
    if (!found[i]) plat::GetMessageBox().Show(names[i], "Texture not found", plat::EMessageBoxButtons::Ok,
                                                 plat::EMessageBoxIcon::Warning);
  }
  // Index 0 borrows from index 1, every other index from the one before.
  auto borrow = [&](uint32_t i, uint32_t from) {
    if (found[i] || !found[from]) return;
    names[i] = names[from];
    folders[i] = folders[from];
    files[i] = files[from];
    found[i] = true;
  };
  // Going upwards lets one texture fill a whole run: if only 1 is found, 0 takes it, then 2 from
  // 1, 3 from 2 and so on. If only 2 is found, 0 and 1 stay empty, as nothing is passed down
  // except from 1 to 0.
  borrow(0, 1);
  for (uint32_t i = 1; i < kTextureCount; ++i) borrow(i, i - 1);
  for (uint32_t i = 0; i < kTextureCount; ++i) {
    if (!found[i]) {
      m_textures[i].texture.reset();
      continue;
    }
    // Must come before the load, because the file name does not include the folder it was found
    // in.
    if (CDspBaseTextures* manager = CDspBaseTextures::Get()) manager->SetSearchPath(folders[i], 1);
    SetTexture(i, files[i]);
  }
}

bool CTrnTextureSet::ComputeMeanColor(CDspTexture& texture, float (&mean)[3]) {
  const SDspTextureInfo& info = texture.GetInfo();
  if (info.width == 0 || info.height == 0) return false;
  // The copy is made in A8R8G8B8, which decodes compressed texels on the
  // processor; reading DXT blocks as pixels would give colours that have
  // nothing to do with the image.
  CDspStdSysMemTexture copy(info.width, info.height, kCopyFormat);
  if (!copy.IsValid() || !texture.CopyTo(copy, 0, 0, 0)) return false;
  SDspLockedRect locked;
  if (!copy.Lock(locked, kDspLockRead)) return false;
  // The loop below steps four bytes a texel, so any other size would be misread. Every way out
  // after the lock has to unlock the copy.
  if (DspPixelFormatBits(locked.format) != 32) {
    copy.Unlock();
    return false;
  }
  double sums[3] = {0.0, 0.0, 0.0};
  uint32_t samples = 0;
  // A texture of one texel row or column still gives its first texel.
  const uint32_t rows = std::max(1u, info.height / 2);
  const uint32_t columns = std::max(1u, info.width / 2);
  // Reads every fourth texel each way in the first half of the rows and columns: 256 by 256 gives
  // 32 x 32 = 1024 samples.
  for (uint32_t y = 0; y < rows; y += 4) {
    for (uint32_t x = 0; x < columns; x += 4) {
      // Bytes 2, 1, 0: red, green, blue.
      const uint8_t* p = locked.data + size_t(y) * locked.pitch + size_t(x) * 4;
      for (int c = 0; c < 3; ++c) {
        const double v = double(p[2 - c]) / 255.0;
        // Averages squares and takes the root at the end, which weighs bright texels more, close
        // to averaging light rather than stored values: half black and half white gives 0.707, not
        // 0.5.
        sums[c] += v * v;
      }
      ++samples;
    }
  }
  copy.Unlock();
  if (samples == 0) return false;
  for (int c = 0; c < 3; ++c) mean[c] = static_cast<float>(std::sqrt(sums[c] / samples));
  return true;
}
