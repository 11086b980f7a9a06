/*
 * Renders the icon quad of an action button with its own shader pair, the icon texture and a
 * generated clock texture. Each material carries the values of one button, while the handler
 * reached through Instance owns the shaders and the clock. For a draw, GetPixelConstants splits
 * both colour transforms into scales, weights and saturation and packs them into six rows, and the
 * handler's Render binds them with the textures and the render state. The pixel entry order, the
 * register map and the row order describe one layout and have to change together.
 */
#include "gui/GUIActionButtonMaterial.h"

#include <vector>

#include "dsp/DspRenderState.h"
#include "dsp/DspShaderTable.h"
#include "dsp/DspTexture.h"
#include "dsp/dx9/DspRenderStateDX9.h"
#include "gui/shaders/ShaderFamilies.h"
#include "platform/display/DspPixelFormat.h"

namespace {

// Roughly the square root of one half. Weights and scales are multiplied with each other, so one
// factor on each halves the product, matching the 0.5 on the translation.
constexpr float kHalfSqrt2 = 0.7071f;
constexpr uint32_t kTextureOwnSamplers = 1;
constexpr uint32_t kFiltersLinear = 0x603;
constexpr uint32_t kAddressClamp = 0x502;
constexpr uint32_t kSrgbOff = 0x801;

// Pixel parameters in class order: the first transform's translation (with
// the progress), scales and weights at c5-c3, the second's at c2-c0, then the
// icon's and the clock's sampler stages.
enum EPixelEntry : uint32_t {
  kFirstTranslation,
  kFirstScales,
  kFirstWeights,
  kSecondTranslation,
  kSecondScales,
  kSecondWeights,
  kIconStage,
  kClockStage,
};

// Indexed by EPixelEntry: six constant registers counting down from 5, then sampler stages 0 and 1
// for icon and clock. Both arguments are ignored.
std::vector<int32_t> MapPs(uint32_t, uint32_t) { return {5, 4, 3, 2, 1, 0, 0, 1}; }

const SDspShaderClassDef kVertexClass = {"CShdVS_GuiActionButton",
                                         kShaderFamilyGuiActionButton,
                                         {},
                                         EDspShaderStage::Vertex,
                                         0,
                                         {{0, kDspModel11, 0}},
                                         nullptr,
                                         {},
                                         {0, 0, 0, 0, 0}};
// The register names follow the EPixelEntry order, with empty names for the two sampler entries.
const SDspShaderClassDef kPixelClass = {
    "CShdPS_GuiActionButton",
    kShaderFamilyGuiActionButton,
    {},
    EDspShaderStage::Pixel,
    0,
    {{0, kDspModel11, 0}},
    &MapPs,
    {"REG_FIRST_T", "REG_FIRST_S", "REG_FIRST_W", "REG_SECOND_T", "REG_SECOND_S", "REG_SECOND_W", "", ""},
    {0, 0, 0, 0, 0}};

// Weights with the saturation (c0 or c3), scales (c1 or c4), translation (c2 or c5).
void WriteSplit(const SGUIColorTransform& transform, float weights[4], float scales[4], float translation[4]) {
  const SGUISplitColorTransform split = SplitColorTransform(transform);
  for (size_t i = 0; i < 3; ++i) {
    weights[i] = split.weights[i] * kHalfSqrt2;
    scales[i] = split.scales[i] * kHalfSqrt2;
    translation[i] = split.translation[i] * 0.5f;
  }
  weights[3] = split.saturation * kHalfSqrt2;
  scales[3] = 0.0f;
  translation[3] = 0.0f;
}

}  // namespace

std::array<float, 3> SGUISplitColorTransform::Apply(const std::array<float, 3>& rgb) const {
  const float mixed = weights[0] * rgb[0] + weights[1] * rgb[1] + weights[2] * rgb[2];
  std::array<float, 3> out{};
  for (size_t c = 0; c < 3; ++c) out[c] = scales[c] * (saturation * rgb[c] + mixed) + translation[c];
  return out;
}

// Approximates M[r][c] as scales[c] * (weights[r] + saturation on the diagonal). That keeps seven
// matrix values of nine, so it suits scales and grey blends but loses detail of an arbitrary
// matrix. For the unusable look each column sums to 0.6, the red weight is 0.18 / 0.6001, about
// 0.3, and the saturation is about 0.
SGUISplitColorTransform SplitColorTransform(const SGUIColorTransform& m) {
  SGUISplitColorTransform out;
  // The small addend keeps a zero column from dividing by zero.
  for (int c = 0; c < 3; ++c) out.scales[size_t(c)] = m.At(0, c) + m.At(1, c) + m.At(2, c) + 0.0001f;
  const std::array<float, 3>& s = out.scales;
  // Each weight is the mean of the two off-diagonal entries in its row, each divided by its
  // column's scale; the diagonal is left for the saturation.
  out.weights[0] = (m.At(0, 1) / s[1] + m.At(0, 2) / s[2]) / 2;
  out.weights[1] = (m.At(1, 0) / s[0] + m.At(1, 2) / s[2]) / 2;
  out.weights[2] = (m.At(2, 0) / s[0] + m.At(2, 1) / s[1]) / 2;
  out.saturation = ((m.At(0, 0) / s[0] - out.weights[0]) + (m.At(1, 1) / s[1] - out.weights[1]) +
                    (m.At(2, 2) / s[2] - out.weights[2])) *
                   0.33333334f;
  out.translation = m.t;
  return out;
}

// ---- material

CGuiActionButtonMaterial::CGuiActionButtonMaterial(CDspTexture* icon, const SGUIColorTransform& first,
                                                   float progressValue)
    : CDspMaterial(kPriorityOpaque), iconTexture(icon), progress(progressValue), m_first(first) {}

void CGuiActionButtonMaterial::GetPixelConstants(float out[6][4]) const {
  WriteSplit(m_second, out[0], out[1], out[2]);
  WriteSplit(m_first, out[3], out[4], out[5]);
  // Must follow the WriteSplit calls, which set this slot to 0. The fraction is centred on zero:
  // 0.25 is stored as -0.25.
  out[5][3] = progress - 0.5f;
}

uint32_t CGuiActionButtonMaterial::Render(CDspView* /*view*/, const SDspDrawParams* /*params*/,
                                          CDspMaterialDynamicData* /*data*/, uint32_t /*passIndex*/) {
  return CGuiActionButtonMaterialHandler::Instance()->Render(*this);
}

// ---- handler

CGuiActionButtonMaterialHandler::CGuiActionButtonMaterialHandler()
    : CDspHandlerSingleton("GuiActionButton"),
      m_vs(std::make_unique<CDspTableVertexShader>(kVertexClass)),
      m_ps(std::make_unique<CDspTablePixelShader>(kPixelClass)),
      m_clock(std::make_unique<CDspStdTexture>(kClockSize, kClockSize, kDspPfA8L8, 0)) {
  // Sampled without wrapping across its edges and filtered between texels.
  if (CDspBaseTextures* manager = CDspBaseTextures::Get(); manager && m_clock->IsValid()) {
    // The sampler settings belong to the texture handle, so they are made once here and not on
    // each draw.
    const int32_t handle = m_clock->GetHandle();
    manager->SetUseOwnSamplerStates(handle, kTextureOwnSamplers != 0);
    manager->SetSamplerState(handle, kDspSamplerFilters, kFiltersLinear);
    manager->SetSamplerState(handle, kDspSamplerAddress, kAddressClamp);
  }
  CreateResources();
}

CGuiActionButtonMaterialHandler::~CGuiActionButtonMaterialHandler() = default;

void CGuiActionButtonMaterialHandler::CreateResources() {
  if (!m_clock || !m_clock->IsValid()) return;
  SDspLockedRect rect;
  if (!m_clock->Lock(rect) || !rect.data) return;
  // Two bytes a texel: luminance 0, then the alpha.
  if (rect.pitch >= 2 * kClockSize) {
    for (uint32_t row = 0; row < kClockSize; ++row) {
      uint8_t* line = rect.data + size_t(row) * rect.pitch;
      for (uint32_t column = 0; column < kClockSize; ++column) {
        line[2 * column] = 0;
        line[2 * column + 1] = GetActionButtonClockAlpha(row, column);
      }
    }
  }
  m_clock->Unlock();
}

uint32_t CGuiActionButtonMaterialHandler::Render(const CGuiActionButtonMaterial& material) {
  CDspRenderStateDX9* state = CDspRenderStateDX9::Get();
  if (!state) return 0;
  // Returns 0 before any texture, constant or render state is set when either shader cannot be
  // activated or has no program.
  if (!m_vs->ActivatePlain() || !m_ps->Activate() || !m_vs->HasProgram() || !m_ps->HasProgram()) return 0;
  if (material.iconTexture) DspSetSamplerEntry(*m_ps, kIconStage, material.iconTexture);
  if (m_clock->IsValid()) DspSetSamplerEntry(*m_ps, kClockStage, m_clock.get());
  float constants[6][4];
  material.GetPixelConstants(constants);
  // Entry k of the class sits at register 5 - k.
  for (uint32_t entry = kFirstTranslation; entry <= kSecondWeights; ++entry) {
    // Entry 0, the first translation, takes row 5, and entry 5, the second weights, takes row 0.
    DspSetPixelEntry(*m_ps, entry, constants[5 - entry]);
  }
  // Device state persists between draws, so blending, alpha test, colour write and depth are all
  // set here and not assumed from the previous material.
  state->SetBlend(kDspBlendOpOff, 0x101, 0x102);
  state->SetSeparateAlpha(false);
  state->SetAlphaTest(kDspCompareOff, 0.0f);
  state->SetSrgbWrite(kSrgbOff);
  // An interface quad: drawn over whatever the frame holds.
  state->SetDepth(kDspCompareOff, false);
  return CGuiActionButtonMaterial::kVertexFormat;
}
