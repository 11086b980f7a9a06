/*
 * Draws static terrain decals with the terrain's own lighting. Register maps place the same named
 * entries differently for each shader model, and the entry enums index those maps. Render converts
 * the light colours for the colour space, fills the vertex constants from the display or from
 * neutral defaults, and then lets the dynamic shadow settings choose one of three pixel programs.
 * Blending comes last and depends on the pixel shader version. Missing displays are handled
 * throughout, so each value read from one has a fallback.
 */
#include "trn/TrnDecalMaterialHandler.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "dsp/DspBaseMain.h"
#include "dsp/DspDrawParams.h"
#include "dsp/DspGeneratedShader.h"
#include "dsp/DspRenderState.h"
#include "dsp/DspShaderTable.h"
#include "dsp/DspTexture.h"
#include "dsp/DspView.h"
#include "dsp/dx9/DspBaseMainDX9.h"
#include "dsp/dx9/DspRenderStateDX9.h"
#include "trn/TrnDecalMaterial.h"
#include "trn/TrnDisplay.h"
#include "trn/shaders/ShaderFamilies.h"

namespace {

// Vertex entries in the class's record order.
enum ETdsVertexEntry : uint32_t {
  // These values are positions in the vector MapTdsVertex returns and in kTdsVertexNames, not
  // register numbers; the shadow rows stand in the order 2, 1, 0, 3, so writing them by counting
  // up from the first would mix them up.
  kTdsShadow2, kTdsShadow1, kTdsShadow0, kTdsShadow3, kTdsLight, kTdsLightMapScale, kTdsLightMapOffset,
  kTdsCurrent1, kTdsCurrent0, kTdsPrevious1, kTdsPrevious0, kTdsVPlane, kTdsUPlane, kTdsGridScale,
  kTdsGridOffset, kTdsVertexEntries,
};
enum ETdsPixelEntry : uint32_t {
  kTdsPsLight, kTdsPsDirect, kTdsPsAmbient, kTdsPsBlend, kTdsPsTint, kTdsPsAdd,
  kTdsFirst, kTdsSecond, kTdsLightMap, kTdsSunPrevious, kTdsSunCurrent, kTdsShadowMap, kTdsPixelEntries,
};

// The shadow rows and the light only in the model-2.0 program.
std::vector<int32_t> MapTdsVertex(uint32_t, uint32_t model) {
  // An entry of -1 has no register. On model 2.0 shadow rows 0 to 3 land in c20 to c23 and the
  // light in c24; on model 1.1 these five are absent.
  const bool v20 = model == kDspModel20;
  return {v20 ? 22 : -1, v20 ? 21 : -1, v20 ? 20 : -1, v20 ? 23 : -1, v20 ? 24 : -1, 12, 13, 19, 18, 17, 16, 15,
          14, 10, 11, 0};
}
// Model 2.0 keeps c0 and c1 for the view's alpha-output pair.
std::vector<int32_t> MapTdsPixel(uint32_t, uint32_t model) {
  // The six constants occupy c2 to c7 on model 2.0 and c0 to c5 below it. The five samplers keep
  // their numbers, and the shadow map has none in the plain program.
  const int32_t base = model == kDspModel20 ? 2 : 0;
  return {base, base + 1, base + 2, base + 3, base + 4, base + 5, 0, 1, 2, 3, 4, -1};
}
// Needs no test of the model, since the shadow classes are listed for 2.0 alone; it adds the
// shadow map as sampler 5.
std::vector<int32_t> MapTdsPixelShadow(uint32_t, uint32_t) { return {2, 3, 4, 5, 6, 7, 0, 1, 2, 3, 4, 5}; }

const std::vector<const char*> kTdsVertexNames = {
    "REG_SHADOW2", "REG_SHADOW1", "REG_SHADOW0", "REG_SHADOW3", "REG_LIGHT",   "REG_LM_SCALE", "REG_LM_OFFSET",
    "REG_CUR1",    "REG_CUR0",    "REG_PREV1",   "REG_PREV0",   "REG_V_PLANE", "REG_U_PLANE",  "REG_GRID_SCALE",
    "REG_GRID_OFFSET", ""};
const std::vector<const char*> kTdsPixelNames = {
    "REG_LIGHT", "REG_DIRECT", "REG_AMBIENT", "REG_BLEND", "REG_TINT", "REG_ADD",
    "S_FIRST",   "S_SECOND",   "S_LIGHTMAP",  "S_SUN_PREVIOUS", "S_SUN_CURRENT", "S_SHADOW"};

const std::vector<SDspVariantDef> kTdsVs = {{0, kDspModel11, 0}, {0, kDspModel20, 0}};
const std::vector<SDspVariantDef> kTdsPs = {{0, kDspModel11, 0}, {0, kDspModel14, 0}, {0, kDspModel20, 0}};
const std::vector<SDspVariantDef> kTdsPs20 = {{0, kDspModel20, 0}};

// Index 0 is the vertex class, and 1 + ETrnStaticDecalPixelShader gives the pixel class. The
// handler stores class i at m_ps[i - 1], so the enumerator indexes m_ps directly.
const SDspShaderClassDef& TdsClass(uint32_t i) {
  using S = EDspShaderStage;
  static const SDspShaderClassDef kClasses[kTrnStaticDecalProgramCount] = {
      {"CShdVS_TerrainDecal", kShaderFamilyTrnDecal, {}, S::Vertex, 0, kTdsVs, &MapTdsVertex, kTdsVertexNames, {}},
      {"CShdPS_TerrainDecal", kShaderFamilyTrnDecal, {}, S::Pixel, 0, kTdsPs, &MapTdsPixel, kTdsPixelNames, {}},
      {"CShdPS_TerrainDecal_Shadowmap_1x1", kShaderFamilyTrnDecal, {"SHADOW"}, S::Pixel, 0, kTdsPs20,
       &MapTdsPixelShadow, kTdsPixelNames, {}},
      {"CShdPS_TerrainDecal_Shadowmap_12irregular", kShaderFamilyTrnDecal, {"SHADOW", "IRREGULAR"}, S::Pixel, 0,
       kTdsPs20, &MapTdsPixelShadow, kTdsPixelNames, {}},
  };
  return kClasses[i];
}

constexpr uint32_t kTdsCompareGreater = 0x409;
constexpr uint32_t kTdsSrgbOn = 0x802;
constexpr uint32_t kTdsBlendFactor = 0x10B;
constexpr uint32_t kTdsSourceAlpha = 0x105;
constexpr uint32_t kTdsInverseSourceAlpha = 0x106;

}  // namespace

void TrnCreateStaticDecalPrograms(std::unique_ptr<CDspGeneratedShader>* out) {
  out[0] = std::make_unique<CDspTableVertexShader>(TdsClass(0));
  for (uint32_t i = 1; i < kTrnStaticDecalProgramCount; ++i) out[i] = std::make_unique<CDspTablePixelShader>(TdsClass(i));
}

CTrnDecalMaterialHandler::CTrnDecalMaterialHandler()
    : CDspHandlerSingleton("TrnDecal"), m_vs(std::make_unique<CDspTableVertexShader>(TdsClass(0))) {
  for (uint32_t i = 1; i < kTrnStaticDecalProgramCount; ++i)
    m_ps[i - 1] = std::make_unique<CDspTablePixelShader>(TdsClass(i));
}

CTrnDecalMaterialHandler::~CTrnDecalMaterialHandler() {
  // The unsigned counter is tested before it is decremented, so the loop ends after slot 0 without
  // wrapping round inside the body.
  for (uint32_t i = kTrnStaticDecalProgramCount - 1; i-- > 0;) m_ps[i].reset();
  m_vs.reset();
}

uint32_t CTrnDecalMaterialHandler::Render(CDspView* view, CTrnDecalMaterial& m, const SDspDrawParams& params) {
  CDspRenderStateDX9* state = CDspRenderStateDX9::Get();
  if (!state) return 0;
  const CDspBaseMain* main = GetDisplayDriver();
  const CDspBaseMainDX9* dx9 = CDspBaseMainDX9::Get();
  const bool ps20 = dx9 && dx9->GetPixelShaderVersion() >= 0x200;
  const CTrnDisplay* d = m.display;

  // Light colours: below sRGB writes the programs work on square roots.
  const float* direction = params.directional;
  // Nine floats in a row: the light's direction, its direct colour, then the ambient colour.
  const float* direct = params.directional + 3;
  const float* ambient = params.directional + 6;
  float directColour[4] = {0, 0, 0, 0}, ambientColour[4] = {0, 0, 0, 0};
  const bool linear = main && main->GetColorSpace() == kDspColorSpaceLinear;
  for (int c = 0; c < 3; ++c) {
    if (linear) {
      ambientColour[c] = ambient[c];
      directColour[c] = direct[c];
    } else {
      // The direct term is the difference of two roots, so that direct plus ambient gives the root
      // of the full light. Ambient 0.25 and direct 0.75 yield 0.5 and 1.0 - 0.5 = 0.5, where the
      // root of direct alone would make the sum too bright. The clamp to 0 keeps negative light
      // from turning into NaN.
      ambientColour[c] = std::sqrt(std::max(ambient[c], 0.0f));
      directColour[c] = std::sqrt(std::max(direct[c] + ambient[c], 0.0f)) - ambientColour[c];
    }
  }
  // The opacity travels in the fourth component, to both the vertex and the pixel program.
  const float light[4] = {direction[0], direction[1], direction[2], params.opacity};

  m_vs->ActivatePlain();
  const float gridScale[4] = {d ? d->GetCellSizeX() : 1.0f, d ? d->GetCellSizeZ() : 1.0f, 0, 0};
  const float gridOffset[4] = {d ? d->GetOriginX() : 0.0f, d ? d->GetOriginZ() : 0.0f, 0, 0};
  // Two rows of four, scale then offset, laid out like the display's own texel data, which is why
  // the offset is read at texel + 4.
  static constexpr float kNoTexel[8] = {1, 1, 0, 0, 0.5f, 0.5f, 0, 0};
  const float* texel = d ? d->GetLightMapTexel() : kNoTexel;
  DspSetVertexEntry(*m_vs, kTdsGridScale, gridScale);
  DspSetVertexEntry(*m_vs, kTdsGridOffset, gridOffset);
  DspSetVertexEntry(*m_vs, kTdsLightMapScale, texel);
  DspSetVertexEntry(*m_vs, kTdsLightMapOffset, texel + 4);
  DspSetVertexEntry(*m_vs, kTdsUPlane, m.uPlane);
  DspSetVertexEntry(*m_vs, kTdsVPlane, m.vPlane);
  // The default rows pick out x and z, leaving horizontal positions unchanged.
  static constexpr float kIdentityRows[8] = {1, 0, 0, 0, 0, 0, 1, 0};
  const float* previous = d ? d->sunShadowPrevious : kIdentityRows;
  const float* current = d ? d->sunShadowCurrent : kIdentityRows;
  DspSetVertexEntry(*m_vs, kTdsPrevious0, previous);
  DspSetVertexEntry(*m_vs, kTdsPrevious1, previous + 4);
  DspSetVertexEntry(*m_vs, kTdsCurrent0, current);
  DspSetVertexEntry(*m_vs, kTdsCurrent1, current + 4);
  DspSetVertexEntry(*m_vs, kTdsLight, light);  // model 2.0 only (no register below)

  // Both bits of 0xC must be set: features of 4 or 8 alone leave the shadow off, as does a missing
  // shadow map.
  const bool shadowOn = main && (main->GetEnabledSettings().features & 0xC) == 0xC && params.shadowMap;
  if (shadowOn) {
    // Lists the entries by matrix row, undoing the enum's different order.
    const uint32_t rows[4] = {kTdsShadow0, kTdsShadow1, kTdsShadow2, kTdsShadow3};
    for (int r = 0; r < 4; ++r) DspSetVertexEntry(*m_vs, rows[r], params.shadowMatrix[r]);
  }

  // The shadow quality picks the filter; other qualities bind no pixel program.
  ETrnStaticDecalPixelShader choice = kTrnStaticDecalPsPlain;
  if (shadowOn) {
    const int32_t quality = main->GetEnabledSettings().shadowFilterMode;
    choice = quality == 0                    ? kTrnStaticDecalPsShadow1x1
             : (quality == 1 || quality == 2) ? kTrnStaticDecalPsShadowIrregular
                                              : kTrnStaticDecalPsNone;
  }
  m.lastPixelShader = choice;
  // Also keeps -1 from being used as an index. With no program chosen the blend and depth states
  // are still set and the vertex format is returned.
  if (choice != kTrnStaticDecalPsNone) {
    CDspGeneratedPixelShader& ps = *m_ps[choice];
    if (ps.Activate()) {
      // Model-1.x programs take the light colours halved (they double them back).
      const float half = ps20 ? 1.0f : 0.5f;
      float directOut[4], ambientOut[4];
      for (int c = 0; c < 4; ++c) {
        directOut[c] = directColour[c] * half;
        ambientOut[c] = ambientColour[c] * half;
      }
      // Only the fourth component carries the sun shadow blend; it is 1 without a display.
      const float blend[4] = {0, 0, 0, d ? d->sunShadowBlend : 1.0f};
      DspSetPixelEntry(ps, kTdsPsLight, light);
      DspSetPixelEntry(ps, kTdsPsDirect, directOut);
      DspSetPixelEntry(ps, kTdsPsAmbient, ambientOut);
      DspSetPixelEntry(ps, kTdsPsBlend, blend);
      DspSetPixelEntry(ps, kTdsPsTint, params.tint);
      DspSetPixelEntry(ps, kTdsPsAdd, params.secondColor);
      DspSetSamplerEntry(ps, kTdsFirst, m.firstTexture);
      DspSetSamplerEntry(ps, kTdsSecond, m.secondTexture);
      DspSetSamplerEntry(ps, kTdsLightMap, d ? d->GetLightMap() : nullptr);
      // Both sun shadow samplers read the same texture; previous and current differ in the rows
      // written to the vertex program above.
      DspSetSamplerEntry(ps, kTdsSunPrevious, d ? d->GetSunShadowTexture() : nullptr);
      DspSetSamplerEntry(ps, kTdsSunCurrent, d ? d->GetSunShadowTexture() : nullptr);
      // The plain program has no register for this sampler.
      if (choice != kTrnStaticDecalPsPlain) DspSetSamplerEntry(ps, kTdsShadowMap, params.shadowMap);
    }
  }

  if (ps20) {
    // A factor of 1 adds the source colour at full strength, so it matches the other branch only
    // if the colour arrives already multiplied by its alpha. With colour 0.8, alpha 0.25 and
    // ground 0.4, the branch below gives 0.2 + 0.3 = 0.5; here the program must deliver the 0.2
    // itself. The factor's alpha is the view's offset when it outputs alpha.
    const float factor[4] = {1, 1, 1, view && view->alphaOutput ? view->alphaOffset : 1.0f};
    state->SetBlend(kDspBlendOpAdd, kTdsBlendFactor, kTdsInverseSourceAlpha);
    state->SetBlendFactorColor(factor);
  } else {
    state->SetBlend(kDspBlendOpAdd, kTdsSourceAlpha, kTdsInverseSourceAlpha);
  }
  state->SetSeparateAlpha(false);
  // Drops pixels whose alpha does not exceed the threshold, so nearly transparent parts leave the
  // ground untouched.
  state->SetAlphaTest(kTdsCompareGreater, 0.015686f);
  state->SetDepth(kDspCompareLessEqual, false);
  state->SetSrgbWrite(kTdsSrgbOn);
  return CTrnDecalMaterial::kVertexFormat;
}
