/*
 * Runs a subclass's Evaluate over the locked top level of a texture and stores each result as a
 * packed 32-bit texel. Create has to come first: Fill refuses until m_created is set, and
 * ReleaseVariants clears it, so a released program needs another Create. Values given to
 * SetConstant stay in m_constants across a release, where Evaluate can read them.
 */
#include "dsp/DspGeneratedTextureShader.h"

#include <algorithm>
#include <cmath>

#include "dsp/DspTexture.h"
#include "dsp/dx9/DspBaseMainDX9.h"
#include "dsp/dx9/DspBaseTexturesDX9.h"
#include "platform/display/DspPixelFormat.h"
#include "platform/display/IDspDirect3D9.h"

namespace {

// Clamping before scaling keeps an overshooting channel from spilling into its neighbour's byte;
// 0.5 gives 127.5, which lround takes to 128.
uint32_t PackTexel(const float v[4]) {
  auto byte = [](float f) { return static_cast<uint32_t>(std::lround(std::clamp(f, 0.0f, 1.0f) * 255.0f)); };
  return (byte(v[3]) << 24) | (byte(v[0]) << 16) | (byte(v[1]) << 8) | byte(v[2]);
}

// Shifts out the lowest byte first, so memory holds B, G, R, A whatever the byte order of the
// host.
void StoreTexel(uint8_t* p, uint32_t argb) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(argb >> (8 * i));
}

}  // namespace

CDspGeneratedTextureShader::CDspGeneratedTextureShader(const char* name)
    : CDspGeneratedShader(name, kTexture, 1, 1, 0) {}

bool CDspGeneratedTextureShader::Create() {
  m_created = m_variantCount > 0;
  return m_created;
}

void CDspGeneratedTextureShader::ReleaseVariants() { m_created = false; }

void CDspGeneratedTextureShader::SetConstant(uint32_t index, const float value[4]) {
  if (index >= kConstantCount) return;
  std::copy(value, value + 4, m_constants[index]);
}

bool CDspGeneratedTextureShader::Fill(const CDspTexture& texture) {
  CDspBaseTexturesDX9* manager = CDspBaseTexturesDX9::Get();
  if (!m_created || !manager || !texture.IsValid()) return false;
  const SDspTextureInfo& info = texture.GetInfo();
  if (DspPixelFormatBits(info.requestedFormat) != 32) return false;
  const uint32_t w = info.width, h = info.height;
  const uint32_t d = info.kind == kDspTextureVolume ? info.height : 1;
  uint8_t* bits = nullptr;
  uint32_t rowPitch = 0, slicePitch = 0;
  IDspVolumeTexture9* volume = nullptr;
  IDspTexture9* plain = nullptr;
  if (info.kind == kDspTextureVolume && manager->GetVolumeTexture(texture.GetHandle(), volume) && volume) {
    SDspLockedBox9 box;
    if (!DspSucceeded(volume->LockBox(0, &box, nullptr, 0))) return false;
    bits = static_cast<uint8_t*>(box.bits);
    rowPitch = static_cast<uint32_t>(box.rowPitch);
    slicePitch = static_cast<uint32_t>(box.slicePitch);
  } else if (info.kind == kDspTexture2D && manager->GetTexture(texture.GetHandle(), plain) && plain) {
    SDspLockedRect9 rect;
    if (!DspSucceeded(plain->LockRect(0, &rect, nullptr, 0))) return false;
    bits = static_cast<uint8_t*>(rect.bits);
    // slicePitch stays 0 here: d is 1 for a 2D texture, so the slice term below vanishes.
    rowPitch = static_cast<uint32_t>(rect.pitch);
  } else {
    return false;
  }
  const float size[3] = {1.0f / static_cast<float>(w), 1.0f / static_cast<float>(h), 1.0f / static_cast<float>(d)};
  float position[3], value[4];
  for (uint32_t z = 0; z < d; ++z) {
    // Samples at texel centres: an edge of 4 gives 0.125, 0.375, 0.625 and 0.875.
    position[2] = (static_cast<float>(z) + 0.5f) * size[2];
    for (uint32_t y = 0; y < h; ++y) {
      position[1] = (static_cast<float>(y) + 0.5f) * size[1];
      // Steps by the pitches the lock returned, since a row may be longer than 4 * w bytes.
      uint8_t* row = bits + size_t{z} * slicePitch + size_t{y} * rowPitch;
      for (uint32_t x = 0; x < w; ++x) {
        position[0] = (static_cast<float>(x) + 0.5f) * size[0];
        Evaluate(position, size, value);
        StoreTexel(row + 4 * x, PackTexel(value));
      }
    }
  }
  // A non-null volume at this point means LockBox succeeded, so the unlock matches the lock.
  if (volume) {
    volume->UnlockBox(0);
  } else {
    plain->UnlockRect(0);
  }
  return true;
}
