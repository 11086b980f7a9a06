/*
 * Draws cloud sprites with one vertex and one pixel program and sets the render states they need.
 * The material carries the density map and the brightness, and its Render hands itself to the
 * single handler, which owns the programs. The handler activates both, uploads the sun and the
 * map, sets blend, depth and the other states, and returns the accepted vertex components, or 0
 * when it could not prepare the draw.
 */
#include "trn/CldMaterial.h"

#include <vector>

#include "dsp/DspDrawParams.h"
#include "dsp/DspGeneratedShader.h"
#include "dsp/DspRenderState.h"
#include "dsp/DspShaderTable.h"
#include "dsp/DspTexture.h"
#include "dsp/DspView.h"
#include "dsp/dx9/DspBaseMainDX9.h"
#include "dsp/dx9/DspRenderStateDX9.h"
#include "trn/shaders/ShaderFamilies.h"

namespace {

// Vertex: light direction c10, light colour and brightness c11. Pixel: the
// density map at s0.
std::vector<int32_t> CldMapVertex(uint32_t, uint32_t) { return {10, 11}; }
std::vector<int32_t> CldMapPixel(uint32_t, uint32_t) { return {0}; }
// Positions in the list returned by CldMapVertex: entry 0 goes to c10 and entry 1 to c11. The two
// orders must stay in step.
enum ECldVertexEntry : uint32_t { kCldLightDirection, kCldLightColor };

const SDspShaderClassDef& CldClass(uint32_t i) {
  // Built on the first call and kept for the run, so the returned references stay valid. Index 0
  // is the vertex class, index 1 the pixel class.
  static const SDspShaderClassDef kClasses[2] = {
      {"CShdVS_Clouds",
       kShaderFamilyClouds,
       {},
       EDspShaderStage::Vertex,
       0,
       {{0, kDspModel11, 0}, {0, kDspModel20, 0}},
       &CldMapVertex,
       {"REG_LIGHT_DIR", "REG_LIGHT_COLOR"},
       {0, 0, 0, 0, 0}},
      {"CShdPS_Clouds",
       kShaderFamilyClouds,
       {},
       EDspShaderStage::Pixel,
       0,
       {{0, kDspModel11, 0}, {0, kDspModel14, 0}, {0, kDspModel20, 0}},
       &CldMapPixel,
       {""},
       {}},
  };
  return kClasses[i];
}

constexpr uint32_t kCldLinear = 0x603;
// Blend factors: one, inverse source alpha, the blend-factor colour.
constexpr uint32_t kCldOne = 0x102, kCldInverseSourceAlpha = 0x106, kCldBlendFactor = 0x10B;

}  // namespace

CCldMaterial::CCldMaterial() : CDspMaterial(kPriorityBlended) {}

CCldMaterial::~CCldMaterial() = default;

uint32_t CCldMaterial::Render(CDspView* view, const SDspDrawParams* params, CDspMaterialDynamicData*, uint32_t) {
  // The handler takes the parameters by reference, so a null pointer has to end here, with 0.
  return params ? CCldMaterialHandler::Instance()->Render(view, *this, *params) : 0;
}

void CCldMaterial::DescribeParameters(CDspMaterialDesc& d) {
  d.name = "Clouds";
  d.vertexFormat = 0x28001;
  d.AddParameter("Density Map", kDspKeyCustom1);
}

CCldMaterialHandler::CCldMaterialHandler() : CDspHandlerSingleton("CldMaterial") {
  m_vs = std::make_unique<CDspTableVertexShader>(CldClass(0));
  m_ps = std::make_unique<CDspTablePixelShader>(CldClass(1));
}

CCldMaterialHandler::~CCldMaterialHandler() = default;

uint32_t CCldMaterialHandler::Render(CDspView* view, const CCldMaterial& m, const SDspDrawParams& params) {
  CDspRenderStateDX9* state = CDspRenderStateDX9::Get();
  const CDspBaseMainDX9* main = CDspBaseMainDX9::Get();
  if (!state || !main) return 0;
  // The chain stops at the first failure, before any constant or render state below is touched.
  if (!m_vs->ActivatePlain() || !m_vs->HasProgram() || !m_ps->Activate() || !m_ps->HasProgram()) return 0;
  // The draw's sun: its direction, then its colour.
  const float* sun = params.directional;
  const float direction[4] = {sun[0], sun[1], sun[2], 0.0f};
  const float color[4] = {sun[3], sun[4], sun[5], m.brightness};
  DspSetVertexEntry(*m_vs, kCldLightDirection, direction);
  DspSetVertexEntry(*m_vs, kCldLightColor, color);
  DspSetSamplerEntry(*m_ps, 0, m.densityMap.get());
  state->SetFilter(0, kCldLinear, kCldLinear, kCldLinear);
  if (main->GetPixelShaderVersion() >= 0x200) {
    state->SetBlend(kDspBlendOpAdd, kCldBlendFactor, kCldInverseSourceAlpha);
    // A glow view keeps nearly all of its destination alpha.
    const float factor[4] = {1.0f, 1.0f, 1.0f, view && view->alphaOutput ? 0.0625f : 1.0f};
    // The fourth component scales the alpha the source adds, because separate alpha is turned off
    // below. With 0.0625, a source alpha of 0.8 adds 0.05; with 1 it adds the full 0.8.
    state->SetBlendFactorColor(factor);
  } else {
    // Here the source is added at full weight, its alpha included, in a glow view as in any other.
    state->SetBlend(kDspBlendOpAdd, kCldOne, kCldInverseSourceAlpha);
  }
  state->SetSeparateAlpha(false);
  state->SetAlphaTest(kDspCompareOff, 0.0f);
  state->SetCull(0x703);
  // Behind the scene the clouds fill only what the depth leaves uncovered.
  state->SetDepth(view && view->IsBehindScene() ? kDspCompareLessEqual : kDspCompareOff, false);
  state->SetSrgbWrite(0x801);
  return CCldMaterial::kComponents;
}

void CldCreatePrograms(std::unique_ptr<CDspGeneratedShader> (&out)[2]) {
  // Builds instances of its own from the same class definitions, so the handler and its programs
  // are not involved.
  out[0] = std::make_unique<CDspTableVertexShader>(CldClass(0));
  out[1] = std::make_unique<CDspTablePixelShader>(CldClass(1));
}
