/*
 * Turns the cached render state into device calls, sending only what is marked as changed. Commit
 * takes the device from the display main, then works through blending, tests, shader constants,
 * texture stages and rasterizer states, clearing the marks of each group once it is sent.
 * CommitStage looks a stage's texture up in the texture manager and lets the texture's own sampler
 * states replace those of the stage. The translators turn the low byte of a code into the Direct3D
 * 9 number by table, so the high byte plays no part.
 */
#include "dsp/dx9/DspRenderStateDX9.h"

#include <algorithm>
#include <bit>

#include "dsp/dx9/DspBaseMainDX9.h"
#include "dsp/dx9/DspBaseTexturesDX9.h"
#include "platform/display/IDspDirect3D9.h"

CDspRenderStateDX9* CDspRenderStateDX9::s_instance = nullptr;

namespace {

// Device state numbers the commit sets beyond the shared ones.
constexpr uint32_t kRsLastPixel = 16;
constexpr uint32_t kRsPointSprites = 156;
constexpr uint32_t kRsSlopeScaledDepthBias = 175;
constexpr uint32_t kRsBlendFactor = 193;
constexpr uint32_t kRsDepthBias = 195;
constexpr uint32_t kRsSeparateAlpha = 206;
constexpr uint32_t kRsSourceBlendAlpha = 207;
constexpr uint32_t kRsDestBlendAlpha = 208;
constexpr uint32_t kRsBlendOpAlpha = 209;
constexpr uint32_t kSampBorderColor = 4;
constexpr uint32_t kSampMipLodBias = 8;
constexpr uint32_t kSampMaxAnisotropy = 10;
// Texture-coordinate projection of a stage, for devices that take it as a
// sampler state of ours (fixed-function stage states are not in our interface).
constexpr uint32_t kSampProjected = 0x100 + 24;

constexpr uint32_t kNone = 0xFFFFFFFFu;

// Render and sampler states travel as 32-bit integers, so a float state is passed as its bit
// pattern and not converted: 1.0f goes out as 0x3F800000.
uint32_t FloatBits(float v) { return std::bit_cast<uint32_t>(v); }

}  // namespace

uint32_t DspTranslateBlendFactor(uint32_t code) {
  // zero, one, src colour, inv src colour, src alpha, inv src alpha, dest
  // colour, inv dest colour, dest alpha, inv dest alpha, blend factor, inv
  // blend factor, -, -, src alpha saturated.
  static constexpr uint32_t kTable[16] = {kNone, 1, 2, 3, 4, 5, 6, 9, 10, 7, 8, 14, 15, kNone, kNone, 11};
  // The order differs from Direct3D's, where the destination alpha factors come before the colour
  // ones: a low byte of 7 gives 9, D3DBLEND_DESTCOLOR.
  const uint32_t i = code & 0xFF;
  return i < 16 ? kTable[i] : kNone;
}

uint32_t DspTranslateComparison(uint32_t code) {
  // -, off, never, always, equal, not equal, less, greater or equal, less or equal, greater.
  static constexpr uint32_t kTable[10] = {0, 0, 1, 8, 3, 6, 2, 7, 4, 5};
  // A low byte of 6 gives 2, D3DCMP_LESS. The first two entries are 0, which is no Direct3D
  // comparison; Commit turns a test off through its enable state instead.
  const uint32_t i = code & 0xFF;
  return i < 10 ? kTable[i] : 0;
}

uint32_t DspTranslateAddress(uint32_t code) {
  static constexpr uint32_t kTable[6] = {0, 1, 3, 4, 2, 5};  // wrap, clamp, border, mirror, mirror once
  // 0x502 has the low byte 2 and gives 3, D3DTADDRESS_CLAMP.
  const uint32_t i = code & 0xFF;
  return i < 6 ? kTable[i] : 0;
}

uint32_t DspTranslateFilter(uint32_t code, bool anisotropic) {
  static constexpr uint32_t kPlain[4] = {0, 0, 1, 2};  // -, none, point, linear
  static constexpr uint32_t kAniso[4] = {0, 0, 3, 3};
  // 0x603 gives 2 (linear), or 3 (anisotropic) when anisotropy is on; 0x601 gives 0 either way.
  // Anisotropy replaces point as well as linear.
  const uint32_t i = code & 0xFF;
  return i < 4 ? (anisotropic ? kAniso[i] : kPlain[i]) : 0;
}

// Both counts are clamped, the second against the already clamped first, so firstRunStageCount
// never exceeds totalStageCount, the bound of the stage loop in Commit.
CDspRenderStateDX9::CDspRenderStateDX9(uint32_t totalStages, uint32_t firstRunStages) {
  totalStageCount = std::min(totalStages, kDspStageCount);
  firstRunStageCount = std::min(firstRunStages, totalStageCount);
  s_instance = this;
}

CDspRenderStateDX9::~CDspRenderStateDX9() {
  // Cleared only if it still points here, so destroying an older cache leaves a newer one
  // registered.
  if (s_instance == this) s_instance = nullptr;
}

// Binds the stage's texture and its sampler states. Without a texture manager or an entry for the
// handle the stage is unbound and its sampler states stay as they are, since nothing samples
// through them.
void CDspRenderStateDX9::CommitStage(IDspDevice9* device, uint32_t stage, bool projection, bool srgbReads) {
  CDspBaseTexturesDX9* textures = CDspBaseTexturesDX9::Get();
  const SDspTextureEntry* entry = textures ? textures->GetEntry(stages[stage].texture) : nullptr;
  if (!entry) {
    device->SetTexture(stage, nullptr);
    return;
  }
  device->SetTexture(stage, entry->texture);
  const SDspSamplerStage& s = stages[stage];
  // The choice is made for the whole set: address, filter, anisotropy and border colour come
  // either from the texture or from the stage, never mixed.
  const bool own = entry->useOwnStates != 0;
  const uint32_t* address = own ? entry->address : s.address;
  const uint32_t* filter = own ? entry->filter : s.filter;
  const uint32_t anisotropy = own ? entry->maxAnisotropy : s.maxAnisotropy;
  const bool aniso = anisotropy > 1;
  device->SetSamplerState(stage, D3DSAMP_ADDRESSU, DspTranslateAddress(address[0]));
  device->SetSamplerState(stage, D3DSAMP_ADDRESSV, DspTranslateAddress(address[1]));
  device->SetSamplerState(stage, D3DSAMP_ADDRESSW, DspTranslateAddress(address[2]));
  device->SetSamplerState(stage, D3DSAMP_MINFILTER, DspTranslateFilter(filter[0], aniso));
  device->SetSamplerState(stage, D3DSAMP_MAGFILTER, DspTranslateFilter(filter[1], aniso));
  device->SetSamplerState(stage, D3DSAMP_MIPFILTER, DspTranslateFilter(filter[2], aniso));
  // An anisotropy of 0 is sent as 1, the lowest value the device takes.
  device->SetSamplerState(stage, kSampMaxAnisotropy, std::max(anisotropy, 1u));
  // The stage has no bias to offer here, so 0 is sent to clear what an earlier texture with its
  // own bias may have left on the device.
  device->SetSamplerState(stage, kSampMipLodBias, FloatBits(own ? entry->lodBias : 0.0f));
  device->SetSamplerState(stage, kSampBorderColor, PackColor(own ? entry->borderColor : s.borderColor));
  if (projection) device->SetSamplerState(stage, kSampProjected, own && entry->projected ? 256 : 0);
  if (srgbReads) {
    device->SetSamplerState(stage, D3DSAMP_SRGBTEXTURE,
                            ((entry->flags & kDspTexSrgb) || entry->srgb) ? 1u : 0u);
  }
}

// Returning without a device happens before any mark is cleared, so the changes stay pending for
// the next commit that has one.
void CDspRenderStateDX9::Commit() {
  CDspBaseMainDX9* main = CDspBaseMainDX9::Get();
  IDspDevice9* device = main ? main->GetDevice() : nullptr;
  if (!device) return;
  const bool ps20 = main->GetPixelShaderVersion() >= 0x200;

  // The "leave" operation skips only the blend states; the colour write mask and the sRGB write
  // state below are still sent.
  if (blendChanged) {
    if (blendOperation == kDspBlendOpOff) {
      device->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
    } else if (blendOperation != kDspBlendOpLeave) {
      device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
      device->SetRenderState(D3DRS_SRCBLEND, DspTranslateBlendFactor(sourceFactor));
      device->SetRenderState(D3DRS_DESTBLEND, DspTranslateBlendFactor(destinationFactor));
      // Direct3D numbers the operations from 1, so a low byte of 3 becomes 1, D3DBLENDOP_ADD.
      device->SetRenderState(D3DRS_BLENDOP, (blendOperation & 0xFF) - 2);
      device->SetRenderState(kRsBlendFactor, PackColor(blendFactorColor));
      device->SetRenderState(kRsSeparateAlpha, separateAlpha ? 1 : 0);
      // With separate alpha off the device uses the colour factors and operation for alpha too, so
      // the alpha ones need not be sent.
      if (separateAlpha) {
        device->SetRenderState(kRsSourceBlendAlpha, DspTranslateBlendFactor(sourceAlphaFactor));
        device->SetRenderState(kRsDestBlendAlpha, DspTranslateBlendFactor(destinationAlphaFactor));
        device->SetRenderState(kRsBlendOpAlpha, (alphaBlendOperation & 0xFF) - 2);
      }
    }
    device->SetRenderState(D3DRS_COLORWRITEENABLE, colorWriteMask & 0xF);
    device->SetRenderState(D3DRS_SRGBWRITEENABLE, ps20 && srgbWrite == 0x802 ? 1 : 0);
    blendChanged = 0;
  }

  if (testChanged) {
    if (alphaComparison == kDspCompareOff) {
      device->SetRenderState(D3DRS_ALPHATESTENABLE, 0);
    } else {
      device->SetRenderState(D3DRS_ALPHATESTENABLE, 1);
      device->SetRenderState(D3DRS_ALPHAFUNC, DspTranslateComparison(alphaComparison));
      // The reference is scaled to 0..255 and truncated: 0.5 gives 127.5 and is sent as 127.
      device->SetRenderState(D3DRS_ALPHAREF, static_cast<uint32_t>(static_cast<int32_t>(alphaReference * 255.0f)));
    }
    // Direct3D writes no depth while the depth test is disabled, so depthWrite is ignored here.
    // Writing without testing takes the "always" comparison instead of "off".
    if (depthComparison == kDspCompareOff) {
      device->SetRenderState(D3DRS_ZENABLE, 0);
      device->SetRenderState(D3DRS_ZWRITEENABLE, 0);
    } else {
      device->SetRenderState(D3DRS_ZENABLE, 1);
      device->SetRenderState(D3DRS_ZFUNC, DspTranslateComparison(depthComparison));
      device->SetRenderState(D3DRS_ZWRITEENABLE, depthWrite ? 1 : 0);
    }
    device->SetRenderState(D3DRS_CULLMODE, cull & 0xFF);
    testChanged = 0;
  }

  // The range is half open and goes out in one call: first 4 and end 7 send the three registers c4
  // to c6. Setting both ends to 0 afterwards makes it empty, so the next commit sends nothing
  // unless it is widened again.
  if (vertexEnd > vertexFirst) {
    device->SetVertexShaderConstantF(vertexFirst, vertexConstants[vertexFirst], vertexEnd - vertexFirst);
  }
  vertexFirst = vertexEnd = 0;
  if (pixelEnd > pixelFirst) {
    device->SetPixelShaderConstantF(pixelFirst, pixelConstants[pixelFirst], pixelEnd - pixelFirst);
  }
  pixelFirst = pixelEnd = 0;

  CDspBaseTexturesDX9* textures = CDspBaseTexturesDX9::Get();
  uint32_t changed = changedStages;
  // The texture manager reports only that some texture's states changed, not which stages use it,
  // so 16 stages are marked; the loop still stops at totalStageCount.
  if (textures && textures->AreSamplerStatesChanged()) changed = 0xFFFF;
  for (uint32_t stage = 0; stage < totalStageCount; ++stage) {
    if (changed & (1u << stage)) CommitStage(device, stage, stage < firstRunStageCount, ps20);
  }
  changedStages = 0;
  if (textures) textures->ClearSamplerStatesChanged();

  if (rasterChanged) {
    static constexpr uint32_t kFill[4] = {0, 3, 2, 1};  // -, solid, wireframe, point
    device->SetRenderState(kRsLastPixel, lastPixel);
    // A fill code of 1 gives 3, D3DFILL_SOLID; a low byte of 4 or more gives 0 and does not read
    // past the table.
    device->SetRenderState(D3DRS_FILLMODE, (fill & 0xFF) < 4 ? kFill[fill & 0xFF] : 0);
    device->SetRenderState(kRsDepthBias, FloatBits(depthBias));
    device->SetRenderState(kRsSlopeScaledDepthBias, FloatBits(slopeScaledDepthBias));
    device->SetRenderState(kRsPointSprites, pointSprites);
    rasterChanged = 0;
  }
}
