/*
 * Draws scrolling water from two maps, a tint and six scalars. The material lets stream values
 * replace its defaults and passes a draw on only when a scene exists and the pixel model is high
 * enough. The shared handler turns the frame time into scroll offsets, the view into scaled camera
 * and world rows, and the light block into square-root colours. It writes them by entry number, so
 * the numbers must agree with the register maps of the two Rushwater programs.
 */
#include "mtl/MtlRushwater.h"

#include "dsp/DspDrawParams.h"
#include "dsp/DspSceneContext.h"
#include "dsp/DspShaderTable.h"
#include "dsp/DspTexture.h"
#include "dsp/DspView.h"
#include "dsp/dx9/DspRenderStateDX9.h"
#include "mtl/MtlCommon.h"
#include "mtl/MtlPrograms.h"

CMtlRushwater::CMtlRushwater(CBaseStreamInput& stream) : CDspMaterial(stream, kPriority) {
  rushMap = mtl::LoadMap(*this, kDspKeyCustom1, 0, mtl::kAddressWrap);
  waterMap = mtl::LoadMap(*this, kDspKeyCustom2, 0, mtl::kAddressWrap);
  // By position; a missing entry keeps its default.
  mtl::ColorAt(*this, 0, tint);
  // The order here is the order of the scalars in the stream, and DescribeParameters lists them in
  // the same order.
  float* values[6] = {&refractionIndex, &bumpStrength, &reflectionThreshold, &transparencyThreshold, &speed1, &speed2};
  for (size_t i = 0; i < 6; ++i) mtl::ScalarAt(*this, i, *values[i]);
}

CMtlRushwater::~CMtlRushwater() {
  // Both maps belong to the material.
  delete rushMap;
  delete waterMap;
}

void CMtlRushwater::FresnelFactors(float index, float out[4]) {
  const float a = index - 1.0f;
  // An index of exactly 1 refracts nothing and reflects nothing.
  const float d = a + 0.02f != 0.0f ? a / (a + 0.02f) : 0.0f;
  // An index of 1.33 gives a = 0.33, d = 0.943 and c = 0.062, so the outputs are 0.884 and 0.058.
  // The denominator is zero only at an index of -4.
  const float c = a + 5.0f != 0.0f ? a / (a + 5.0f) : 0.0f;
  out[0] = (1.0f - c) * d;
  out[1] = c * d;
  out[2] = out[3] = 0.0f;
}

uint32_t CMtlRushwater::Render(CDspView* view, const SDspDrawParams* params, CDspMaterialDynamicData*, uint32_t) {
  // The scene is checked here because the handler reads its textures without a test of its own.
  if (!params || !params->scene || mtl::PixelModel() < 0x200) return 0;
  return CMtlRushwaterHandler::Instance()->Render(view, *this, *params);
}

void CMtlRushwater::DescribeParameters(CDspMaterialDesc& d) {
  d.name = "Rushwater";
  d.vertexFormat = 0x8028001;
  d.AddParameter("Rush Map", kDspKeyCustom1);
  d.AddParameter("Water Map", kDspKeyCustom2);
  d.AddColor("Tint Color", kDspKeyCustom1);
  d.AddScalar("Index of Refraction", kDspKeyCustom1, 0, 0, 0);
  d.AddScalar("Bump Strength", kDspKeyCustom2, 0, 0, 0);
  d.AddScalar("R-Threshold", DspKey("cst3"), 0, 0, 0);
  d.AddScalar("T-Threshold", DspKey("cst4"), 0, 0, 0);
  d.AddScalar("UV speed 1", DspKey("cst5"), 0, 0, 0);
  d.AddScalar("UV speed 2", DspKey("cst6"), 0, 0, 0);
}

CMtlRushwaterHandler::CMtlRushwaterHandler() : CDspHandlerSingleton("MtlRushwater") {
  m_vs = std::make_unique<CDspTableVertexShader>(MtlProgramClass(EMtlProgram::kVsRushwater));
  m_ps = std::make_unique<CDspTablePixelShader>(MtlProgramClass(EMtlProgram::kPsRushwater));
}

CMtlRushwaterHandler::~CMtlRushwaterHandler() {
  m_ps.reset();
  m_vs.reset();
}

uint32_t CMtlRushwaterHandler::Render(CDspView* view, const CMtlRushwater& m, const SDspDrawParams& params) {
  CDspRenderStateDX9* state = mtl::State();
  if (!state) return 0;
  const float t = mtl::FrameTime();
  float fresnel[4];
  CMtlRushwater::FresnelFactors(m.refractionIndex, fresnel);
  m_vs->ActivatePlain();
  // Two offset pairs, each moving only in its second component. With the default speeds, t = 10
  // gives -1 and -1.41.
  const float scroll[4] = {0.0f, t * m.speed1, 0.0f, t * m.speed2};
  DspSetVertexEntry(*m_vs, 0, scroll);

  m_ps->Activate();
  DspSetSamplerEntry(*m_ps, 11, m.rushMap);
  DspSetSamplerEntry(*m_ps, 12, m.waterMap);
  DspSetSamplerEntry(*m_ps, 9, params.scene->environmentCube);
  DspSetSamplerEntry(*m_ps, 10, params.scene->screen);
  // Light colours in the square-root space on every device.
  const float* l = params.directional;
  float above[4], below[4];
  mtl::SqrtColor(l + 6, above);
  mtl::SqrtColor(l + 9, below);
  float ambient[4] = {0, 0, 0, 0};
  // The mean is taken after the square roots: channels of 1 and 0 give 0.5, where rooting their
  // mean would give 0.707.
  for (int i = 0; i < 3; ++i) ambient[i] = (above[i] + below[i]) * 0.5f;
  // Direction in the first four floats, square-root colour in the last four; entry 7 takes both as
  // two registers, so they must stay adjacent.
  float light[8] = {l[0], l[1], l[2], 0.0f};
  mtl::SqrtColor(l + 3, light + 4);
  const float k = m.refractionIndex - 1.0f;
  float refrX[4], refrY[4], bumpX[4], bumpY[4];
  mtl::CameraRow(view, 0, k, refrX);
  mtl::CameraRow(view, 1, k, refrY);
  mtl::WorldRow(view, 0, m.bumpStrength, bumpX);
  mtl::WorldRow(view, 1, m.bumpStrength, bumpY);
  // The defaults 0.66 and 0.33 give 1.98 and -0.01.
  const float thresholds[4] = {3.0f * m.reflectionThreshold, 3.0f * m.transparencyThreshold - 1.0f, 1.0f, -0.5f};
  const float tint[4] = {m.tint[0], m.tint[1], m.tint[2], 0.0f};
  // The Y row comes before the X row, here and for the bump rows at entries 4 and 5.
  DspSetPixelEntry(*m_ps, 0, refrY);
  DspSetPixelEntry(*m_ps, 1, refrX);
  DspSetPixelEntry(*m_ps, 2, tint);
  DspSetPixelEntry(*m_ps, 3, thresholds);
  DspSetPixelEntry(*m_ps, 4, bumpY);
  DspSetPixelEntry(*m_ps, 5, bumpX);
  DspSetPixelEntry(*m_ps, 6, fresnel);
  DspSetPixelEntry(*m_ps, 7, light, 2);
  DspSetPixelEntry(*m_ps, 8, ambient);

  state->SetBlendMode(kDspBlendAlpha);
  state->SetAlphaTest(kDspCompareOff, 0.0f);
  state->SetDepth(kDspCompareLessEqual, true);
  state->SetCull(mtl::kCullCcw);
  // The light colours already carry the square root; an sRGB conversion on write would encode them
  // a second time.
  state->SetSrgbWrite(mtl::kSrgbOff);
  return 0x6E028813;
}
