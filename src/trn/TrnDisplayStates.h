#pragma once
// The device constants and state helpers that the terrain display's files
// share (drawing, bakes and the light map); only those files include it.

#include <cstdint>

#include "dsp/DspBaseMain.h"
#include "dsp/DspTexture.h"
#include "dsp/dx9/DspRenderStateDX9.h"

namespace trn_display {

inline constexpr uint32_t kTriangleList = kDspTriangleList;
inline constexpr uint32_t kFormatArgb = 1;
inline constexpr uint32_t kFormatL8 = 12;
inline constexpr uint32_t kFormatA8L8 = 17;
inline constexpr uint32_t kFiltersLinear = 0x603;
inline constexpr uint32_t kAddressClamp = 0x502;
inline constexpr uint32_t kAddressWrap = 0x501;
inline constexpr uint32_t kAddressBorder = 0x503;
inline constexpr uint32_t kLightFormat = 0x20810;
inline constexpr uint32_t kCoverageDisplayMode = 5;
// The light map's border: no point light and hidden (under the fog of war),
// or no point light and seen.
inline constexpr float kBorderHidden[4] = {0, 0, 0, 0}, kBorderSeen[4] = {0, 0, 0, 1};
inline constexpr uint32_t kPatchHeightFormat = 0x200000;
// Blend factors, cull, fill, sRGB writes and write masks of the state cache.
inline constexpr uint32_t kZero = 0x101, kOne = 0x102, kSrcColor = 0x103, kDestColor = 0x107, kInvDestColor = 0x108;
inline constexpr uint32_t kCullNone = 0x701, kCullCcw = 0x703;
inline constexpr uint32_t kFillWire = 0xB02, kFillSolid = 0xB01;
inline constexpr uint32_t kSrgbOff = 0x801, kSrgbOn = 0x802;
inline constexpr uint32_t kWriteRgb = 0x907, kWriteAlpha = 0x908, kWriteAll = 0x90F;
inline constexpr float kLog2E = 1.4426950f;

inline CDspRenderState* State() { return CDspRenderStateDX9::Get(); }

// Blending off, depth test less-or-equal with writes, counter-clockwise
// faces culled.
inline void Opaque(CDspRenderState& s) {
  s.SetBlend(kDspBlendOpOff, kOne, kZero);
  s.SetDepth(kDspCompareLessEqual, true);
  s.SetCull(kCullCcw);
}

inline void SetOwnSampling(const CDspTexture& texture, uint32_t address) {
  CDspBaseTextures* manager = CDspBaseTextures::Get();
  if (!manager || !texture.IsValid()) return;
  manager->SetUseOwnSamplerStates(texture.GetHandle(), true);
  manager->SetSamplerState(texture.GetHandle(), kDspSamplerFilters, kFiltersLinear);
  manager->SetSamplerState(texture.GetHandle(), kDspSamplerAddress, address);
}

}  // namespace trn_display
