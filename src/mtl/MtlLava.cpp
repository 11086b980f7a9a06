/*
 * Draws lava whose glow runs between a cold and a hot colour, steered by a scrolling noise volume.
 * The material holds the record's values and its two maps; the singleton handler owns the programs
 * and the noise volume, which the black hole material also samples. From pixel model 2.0 on, one
 * pass does everything; below that, pass 0 draws the lit surface and pass 1 blends the glow over
 * it. The material's constructor and the handler's Render test the same model threshold, so the
 * pass count and the chosen path must be changed together.
 */
#include "mtl/MtlLava.h"

#include <algorithm>
#include <cmath>

#include "dsp/DspDrawParams.h"
#include "dsp/DspShaderTable.h"
#include "dsp/DspTexture.h"
#include "dsp/DspView.h"
#include "dsp/dx9/DspRenderStateDX9.h"
#include "mtl/MtlCommon.h"
#include "mtl/MtlNoise.h"
#include "mtl/MtlPrograms.h"
#include "platform/display/DspPixelFormat.h"

namespace {

constexpr float kRadianceLimit = 31000.0f;
constexpr uint32_t kLavaResult = 0x6E020813;

// Opacity, alpha test, cull and depth as the standard materials draw.
void LavaSurfaceStates(CDspView* view, const CMtlLava& m, float o, bool alphaOutputReference) {
  CDspRenderStateDX9* state = mtl::State();
  // Only a partly transparent draw needs blending; at an opacity of 1 it is switched off, and the
  // factor set below has no effect.
  if (o < 1.0f) {
    state->SetBlendMode(kDspBlendFactor);
  } else {
    state->SetBlendMode(kDspBlendOff);
  }
  const float factor[4] = {o, o, o, o};
  state->SetBlendFactorColor(factor);
  // The whole condition selects the value: an alpha-output view with an alphaOffset of 0.5 gives a
  // reference of 0.25, and everything else gives 0.5. RenderSurface passes false and so gets the
  // fixed 0.5.
  const float reference =
      alphaOutputReference && view && view->alphaOutput ? 0.5f * view->alphaOffset : 0.5f;
  state->SetAlphaTest(m.alphaTest ? 0x407u : kDspCompareOff, reference);
  state->SetCull(mtl::kCullCcw);
  // The depth flag follows opacity: at 0.5 and above it is on, at 0.4 it is off.
  state->SetDepth(kDspCompareLessEqual, o >= 0.5f);
}

// Missing data gives zeros, so callers can set the constant unconditionally. Any non-zero
// slotCount leads to four floats being read, so the first slot must hold that many. Squaring turns
// 0.5 into 0.25.
void SlotOrZero(const CDspMaterialDynamicData* data, bool squared, float out[4]) {
  std::fill(out, out + 4, 0.0f);
  if (!data || !data->slots || data->slotCount == 0) return;
  for (int i = 0; i < 4; ++i) out[i] = squared ? data->slots[i] * data->slots[i] : data->slots[i];
}

}  // namespace

float MtlLightIntensity(const SDspDrawParams& params, float exponent) {
  const float b = params.scales[0], m = params.scales[1];
  return (params.flag ? b : std::pow(b, exponent)) * m;
}

CMtlLava::CMtlLava(CBaseStreamInput& stream) : CDspMaterial(stream, kPriorityOpaque) {
  diffuseMap = mtl::LoadMap(*this, kDspKeyDiffuse, mtl::kTextureSrgb, mtl::kAddressWrap);
  specularMap = mtl::LoadMap(*this, kDspKeySpecular, mtl::kTextureSrgb, mtl::kAddressWrap);
  // By position; a missing entry keeps its default.
  mtl::ColorAt(*this, 0, coldColor);
  mtl::ColorAt(*this, 1, hotColor);
  // The position in this list is the scalar's index in the record, and DescribeParameters names
  // the scalars in the same order.
  float* values[6] = {&coldRadiance, &hotRadiance, &noiseSize, &noiseSpeed, &noiseHardness, &colorPerturb};
  for (size_t i = 0; i < 6; ++i) mtl::ScalarAt(*this, i, *values[i]);
  // The last two scalars are taken as a pair: a record with seven keeps both defaults, although
  // the seventh is present.
  if (scalars.size() >= 8) {
    mtl::ScalarAt(*this, 6, temperaturePerturb);
    mtl::ScalarAt(*this, 7, hdrExponent);
  }
  alphaTest = flags & kFlagAlphaTest;
  alphaRef = 0.25f;
  priorities[0] = alphaTest ? kPriorityAlphaTest : kPriorityOpaque;
  // The older models need a second pass for the glow. The pass count is fixed when the material is
  // built, whereas the handler asks for the model again at each draw.
  if (mtl::PixelModel() < 0x200) {
    passCount = 2;
    priorities[1] = alphaTest ? 2304 : 1280;
  }
  // A second pointer to the same map, not a copy: the destructor frees the map through diffuseMap.
  if (alphaTest) texture = diffuseMap;
}

CMtlLava::~CMtlLava() {
  delete diffuseMap;
  delete specularMap;
}

uint32_t CMtlLava::Render(CDspView* view, const SDspDrawParams* params, CDspMaterialDynamicData* data,
                          uint32_t passIndex) {
  if (!params || !(params->opacity > 0.0f)) return 0;
  return CMtlLavaHandler::Instance()->Render(view, *this, *params, data, passIndex);
}

void CMtlLava::DescribeParameters(CDspMaterialDesc& d) {
  d.name = "Diff/Spec Lava";
  d.vertexFormat = 0x20801;
  d.AddParameter("Diffuse Map", kDspKeyDiffuse);
  d.AddParameter("Specular Map", kDspKeySpecular);
  d.AddColor("Cold Color", 0);
  d.AddColor("Hot Color", 0);
  for (const char* name : {"Cold Radiance", "Hot Radiance", "Noise Size", "Noise Speed", "Noise Hardness",
                           "Color Perturb", "Temperature Perturb", "HDR Exponent"}) {
    d.AddScalar(name, 0, 0, 0, 0);
  }
  d.AddAlphaTestFlag();
}

CMtlLavaHandler::CMtlLavaHandler() : CDspHandlerSingleton("MtlLava") {
  auto vertex = [](EMtlProgram p) { return std::make_unique<CDspTableVertexShader>(MtlProgramClass(p)); };
  auto pixel = [](EMtlProgram p) { return std::make_unique<CDspTablePixelShader>(MtlProgramClass(p)); };
  m_vs = vertex(EMtlProgram::kVsLava);
  m_ps = pixel(EMtlProgram::kPsLava);
  m_psShadow1x1 = pixel(EMtlProgram::kPsLavaShadow1x1);
  m_psShadow2x2 = pixel(EMtlProgram::kPsLavaShadow2x2);
  m_psShadowIrregular = pixel(EMtlProgram::kPsLavaShadowIrregular);
  m_vsMC = vertex(EMtlProgram::kVsLavaMC);
  m_vsNS = vertex(EMtlProgram::kVsLavaNS);
  m_psMC = pixel(EMtlProgram::kPsLavaMC);
  m_psNS = pixel(EMtlProgram::kPsLavaNS);
  m_noiseProgram = std::make_unique<CShdTS_Noise>();
  m_noiseProgram->Create();
  m_noise = std::make_unique<CDspDynamicTexture>(kDspTextureVolume, kDspPfA8R8G8B8, 0, 32, 32, 32);
  if (CDspBaseTextures* manager = CDspBaseTextures::Get(); manager && m_noise->IsValid()) {
    manager->SetUseOwnSamplerStates(m_noise->GetHandle(), true);
    manager->SetSamplerState(m_noise->GetHandle(), mtl::kSamplerFilter, mtl::kFilterLinear);
    // The noise offsets keep growing with time, so the volume has to repeat; clamping would leave
    // the noise stuck at an edge.
    manager->SetSamplerState(m_noise->GetHandle(), mtl::kSamplerAddress, mtl::kAddressWrap);
  }
  m_noiseProgram->Fill(*m_noise);
}

CMtlLavaHandler::~CMtlLavaHandler() {
  // Everything is released in the reverse of the order in which the constructor made it, the noise
  // volume before the program that fills it.
  m_noise.reset();
  m_noiseProgram.reset();
  m_psNS.reset();
  m_psMC.reset();
  m_vsNS.reset();
  m_vsMC.reset();
  m_psShadowIrregular.reset();
  m_psShadow2x2.reset();
  m_psShadow1x1.reset();
  m_ps.reset();
  m_vs.reset();
}

// Refills the existing volume instead of replacing it, so the pointer given out by GetNoiseTexture
// stays the same.
void CMtlLavaHandler::CreateResources() {
  if (m_noise) m_noiseProgram->Fill(*m_noise);
}

// The handler keeps ownership, so callers must not delete the texture.
CDspTexture* CMtlLavaHandler::GetNoiseTexture() { return Instance()->m_noise.get(); }

uint32_t CMtlLavaHandler::Render(CDspView* view, const CMtlLava& m, const SDspDrawParams& params,
                                 CDspMaterialDynamicData* data, uint32_t passIndex) {
  // This is the one null test of the render state for all three paths; they and LavaSurfaceStates
  // use it without testing again.
  if (!mtl::State()) return 0;
  if (mtl::PixelModel() >= 0x200) return RenderSingle(view, m, params, data);
  if (passIndex == 0) return RenderSurface(view, m, params, data);
  if (passIndex == 1) return RenderGlow(view, m, params);
  return 0;
}

uint32_t CMtlLavaHandler::RenderSingle(CDspView* view, const CMtlLava& m, const SDspDrawParams& params,
                                       CDspMaterialDynamicData* data) {
  const float t = mtl::FrameTime();
  // A noise size of 0 turns the scales and offsets into zeros instead of infinities.
  const float s = m.noiseSize != 0.0f ? 1.0f / m.noiseSize : 0.0f;
  const float a = 0.015625f * s, b = 0.046875f * s;
  const float intensity = MtlLightIntensity(params, m.hdrExponent);
  // Both radiances are capped before they are multiplied by the colours: an intensity of 2 with a
  // hot radiance of 20000 gives 40000, which is cut to 31000.
  const float fc = std::min(intensity * m.coldRadiance, kRadianceLimit);
  const float fh = std::min(intensity * m.hotRadiance, kRadianceLimit);
  float cold[4] = {0, 0, 0, 0}, range[4] = {0, 0, 0, 0};
  for (int i = 0; i < 3; ++i) {
    // Colours are squared here, and the range is stored as hot minus cold, so cold plus range
    // gives the hot colour again. With a cold colour of 0.5 at radiance 2 and a hot colour of 1 at
    // radiance 10, cold is 0.5 and range is 9.5.
    cold[i] = m.coldColor[i] * m.coldColor[i] * fc;
    range[i] = m.hotColor[i] * m.hotColor[i] * fh - cold[i];
  }
  const float noise[4] = {0.5f * m.noiseWarp, 0.5f * m.temperaturePerturb, 0.5f * m.colorPerturb,
                          0.5f * m.noiseHardness};
  const uint32_t result = m_vs->Activate(params, 8) | kLavaResult;
  const float scale1[4] = {a, a, a, 0}, scale2[4] = {b, b, b, 0};
  const float offset1[4] = {0, -a * m.noiseSpeed * t, 0, 0}, offset2[4] = {0, 0.3f * b * m.noiseSpeed * t, 0, 0};
  DspSetVertexEntry(*m_vs, 9, scale1);
  DspSetVertexEntry(*m_vs, 8, scale2);
  DspSetVertexEntry(*m_vs, 7, offset1);
  DspSetVertexEntry(*m_vs, 6, offset2);
  float mask[4];
  SlotOrZero(data, true, mask);
  float tint[4];
  for (int i = 0; i < 4; ++i) tint[i] = params.tint[i] * params.scales[2];

  int32_t filter = 0;
  const bool shadow = mtl::ShadowMapping(params, filter);
  CDspGeneratedPixelShader* ps = m_ps.get();
  if (shadow) {
    // The shadow rows take vertex entries 2 to 5, which is why the noise scales and offsets above
    // sit at 6 to 9.
    mtl::SetShadowRows(*m_vs, params);
    // Another filter mode keeps the previous draw's pixel program.
    ps = filter == 0 ? m_psShadow1x1.get() : (filter == 1 || filter == 2) ? m_psShadowIrregular.get() : nullptr;
  }
  if (ps) {
    ps->Activate();
    DspSetSamplerEntry(*ps, 8, m.diffuseMap);
    DspSetSamplerEntry(*ps, 9, m_noise.get());
    DspSetSamplerEntry(*ps, 10, m.specularMap);
    if (shadow) DspSetSamplerEntry(*ps, 11, params.shadowMap);
    DspSetPixelEntry(*ps, 0, noise);
    DspSetPixelEntry(*ps, 1, mask);
    DspSetPixelEntry(*ps, 4, tint);
    DspSetPixelEntry(*ps, 5, params.secondColor);
    DspSetPixelEntry(*ps, 6, range);
    DspSetPixelEntry(*ps, 7, cold);
  }
  LavaSurfaceStates(view, m, params.opacity, true);
  mtl::State()->SetSrgbWrite(mtl::kSrgbOn);
  return result;
}

// Pass 0 of the older models: the maps and the lighting constants without any noise. The slot
// values go in unsquared here, unlike in RenderSingle.
uint32_t CMtlLavaHandler::RenderSurface(CDspView* view, const CMtlLava& m, const SDspDrawParams& params,
                                        CDspMaterialDynamicData* data) {
  const uint32_t result = m_vsMC->Activate(params, 8) | kLavaResult;
  m_psMC->Activate();
  DspSetSamplerEntry(*m_psMC, 3, m.diffuseMap);
  DspSetSamplerEntry(*m_psMC, 4, m.specularMap);
  float tint[4], mask[4];
  for (int i = 0; i < 4; ++i) tint[i] = params.tint[i] * params.scales[2];
  SlotOrZero(data, false, mask);
  DspSetPixelEntry(*m_psMC, 0, mask);
  DspSetPixelEntry(*m_psMC, 1, tint);
  DspSetPixelEntry(*m_psMC, 2, params.secondColor);
  LavaSurfaceStates(view, m, params.opacity, false);
  return result;
}

uint32_t CMtlLavaHandler::RenderGlow(CDspView*, const CMtlLava& m, const SDspDrawParams& params) {
  const float t = mtl::FrameTime();
  const float s = m.noiseSize != 0.0f ? 1.0f / m.noiseSize : 0.0f;
  const float a = 0.015625f * s;
  const float intensity = MtlLightIntensity(params, m.hdrExponent);
  // These programs work with square roots: the root of colour * colour * radiance is colour * root
  // of radiance, so the colour is not squared as in RenderSingle. Clamping at 0 keeps the root
  // from becoming NaN.
  const float rc = std::sqrt(std::max(intensity * m.coldRadiance, 0.0f));
  const float rh = std::sqrt(std::max(intensity * m.hotRadiance, 0.0f));
  float cold[4] = {0, 0, 0, 0}, range[4] = {0, 0, 0, 0};
  for (int i = 0; i < 3; ++i) {
    // With intensity times radiance at 16 and a colour of 0.5, the root is 4 and the constant is
    // 0.5 * 4 / 16 = 0.125. The hardness below is divided by the same 16 on top of its usual half,
    // hence 32.
    cold[i] = m.coldColor[i] * rc / 16.0f;
    range[i] = (m.hotColor[i] * rh - m.coldColor[i] * rc) / 16.0f;
  }
  const float noise[4] = {0.5f * m.noiseWarp, 0.5f * m.temperaturePerturb, 0.5f * m.colorPerturb,
                          m.noiseHardness / 32.0f};
  const uint32_t result = m_vsNS->Activate(params, 8) | kLavaResult;
  const float scale[4] = {a, a, a, 0}, offset[4] = {0, -a * m.noiseSpeed * t, 0, 0};
  DspSetVertexEntry(*m_vsNS, 2, scale);
  DspSetVertexEntry(*m_vsNS, 1, offset);
  m_psNS->Activate();
  DspSetSamplerEntry(*m_psNS, 4, m.diffuseMap);
  DspSetSamplerEntry(*m_psNS, 5, m_noise.get());
  float tint[4];
  for (int i = 0; i < 4; ++i) tint[i] = params.tint[i] * params.scales[2];
  DspSetPixelEntry(*m_psNS, 0, tint);
  DspSetPixelEntry(*m_psNS, 1, range);
  DspSetPixelEntry(*m_psNS, 2, cold);
  DspSetPixelEntry(*m_psNS, 3, noise);
  CDspRenderStateDX9* state = mtl::State();
  state->SetBlend(kDspBlendOpAdd, 0x10B, 0x102);
  state->SetSeparateAlpha(false);
  const float o = params.opacity;
  const float factor[4] = {o, o, o, o};
  state->SetBlendFactorColor(factor);
  // Uses the same test and reference as pass 0, so the glow is cut by the same rule as the surface
  // under it.
  state->SetAlphaTest(m.alphaTest ? 0x407u : kDspCompareOff, 0.5f);
  state->SetCull(mtl::kCullCcw);
  // Less-or-equal lets the glow through at the surface's own depth, where a strict comparison
  // would reject it.
  state->SetDepth(kDspCompareLessEqual, false);
  return result;
}
