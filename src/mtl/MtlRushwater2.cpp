/*
 * Draws water in two passes whose colour and wave constants come from a shared parameter store.
 * The material listens to that store and recomputes its constants on a change, so a draw only
 * reads finished values. The handler creates nine programs up front and picks a vertex and pixel
 * pair by pass, quality and reflection. The named water entries let one sequence of writes serve
 * every pair. Registration in SetUp and removal in the destructor must stay matched.
 */
#include "mtl/MtlRushwater2.h"

#include <algorithm>

#include "dsp/DspDrawParams.h"
#include "dsp/DspSceneContext.h"
#include "dsp/DspShaderTable.h"
#include "dsp/DspTexture.h"
#include "dsp/DspView.h"
#include "dsp/dx9/DspRenderStateDX9.h"
#include "mtl/MtlCommon.h"
#include "mtl/MtlPrograms.h"
#include "mtl/MtlWater.h"
#include "mtl/MtlWaterFrame.h"

namespace {

// The order must match ERushSlot. The handler casts a program by its slot without a check, so a
// swapped row would treat a pixel program as a vertex program.
constexpr EMtlProgram kRushPrograms[9] = {
    EMtlProgram::kVsRushWater2MUL,       EMtlProgram::kPsRushWater2MUL,       EMtlProgram::kVsRushWater2ADD,
    EMtlProgram::kPsRushWater2ADD,       EMtlProgram::kPsRushWater2ADDNR,     EMtlProgram::kVsRushWater2SimpleMUL,
    EMtlProgram::kPsRushWater2SimpleMUL, EMtlProgram::kVsRushWater2SimpleADD, EMtlProgram::kPsRushWater2SimpleADD,
};
enum ERushSlot : uint32_t { kRsVsMul, kRsPsMul, kRsVsAdd, kRsPsAdd, kRsPsAddNR, kRsVsSMul, kRsPsSMul, kRsVsSAdd,
                            kRsPsSAdd };

}  // namespace

CMtlRushwater2::CMtlRushwater2(CBaseStreamInput& stream) : CDspMaterial(stream, 6144) {
  rushMap = mtl::LoadMap(*this, kDspKeyCustom1, 0, mtl::kAddressWrap);
  // By position; a short list keeps the defaults.
  mtl::ScalarAt(*this, 0, speed1);
  mtl::ScalarAt(*this, 1, speed2);
  SetUp();
}

CMtlRushwater2::CMtlRushwater2() : CDspMaterial(6144) { SetUp(); }

void CMtlRushwater2::SetUp() {
  CMtlWaterParameters::Instance()->AddListener(this);
  passCount = 2;
  priorities[0] = 4096;
  priorities[1] = 4352;
  // Has to come before the call below, which indexes both names. Names already present are kept, a
  // short list is filled up with empty ones and a longer one is cut.
  strings.resize(2);
  OnWaterParametersChanged();
}

CMtlRushwater2::~CMtlRushwater2() {
  delete rushMap;
  // The material may outlive the store, so the list is touched only while the store exists.
  // Without the removal the store would later call a destroyed listener.
  if (CMtlWaterParameters::HasInstance()) CMtlWaterParameters::Instance()->RemoveListener(this);
}

void CMtlRushwater2::OnWaterParametersChanged() {
  const CMtlWaterParameters* store = CMtlWaterParameters::Instance();
  // The first string names the colour set, the second the wave set, in the order of the two data
  // entries in DescribeParameters.
  colorConstants = ComputeWaterColorConstants(store->GetColorParameters(strings[0]));
  waveConstants = ComputeWaterWaveConstants(store->GetWaveParameters(strings[1]));
}

uint32_t CMtlRushwater2::Render(CDspView* view, const SDspDrawParams* params, CDspMaterialDynamicData*,
                                uint32_t passIndex) {
  // The handler dereferences the scene unchecked and relies on this test.
  if (!params || !params->scene) return 0;
  return CMtlRushwater2Handler::Instance()->Render(view, *this, *params, passIndex);
}

void CMtlRushwater2::DescribeParameters(CDspMaterialDesc& d) {
  d.name = "Rushwater2";
  d.vertexFormat = 0x2800C001;
  d.AddParameter("Rushwater Map", kDspKeyCustom1);
  d.AddScalar("UVSpeed 1", kDspKeyCustom1, 0, 0, 0);
  d.AddScalar("UVSpeed 2", kDspKeyCustom2, 0, 0, 0);
  d.AddData("Color Params", nullptr);
  d.AddData("Wave Params", nullptr);
  // The editor names the point size "waterdepth".
  d.bytes[1] = 1;
}

CMtlRushwater2Handler::CMtlRushwater2Handler() : CDspHandlerSingleton("MtlRushwater2") {
  for (uint32_t i = 0; i < 9; ++i) m_programs[i] = MtlCreateProgram(kRushPrograms[i]);
}

CMtlRushwater2Handler::~CMtlRushwater2Handler() {
  for (int i = 8; i >= 0; --i) m_programs[i].reset();
}

uint32_t CMtlRushwater2Handler::Render(CDspView* view, const CMtlRushwater2& m, const SDspDrawParams& params,
                                       uint32_t passIndex) {
  CDspRenderStateDX9* state = mtl::State();
  const int32_t quality = mtl::WaterQuality();
  // Outside qualities 0-2 and passes 0-1 nothing is drawn, as for the water.
  if (!state || quality < 0 || quality > 2 || passIndex > 1) return 0;
  const SVisSceneContext* scene = params.scene;
  mtl::SWaterFrame f = mtl::MakeWaterFrame(view, m.waveConstants, params, true);
  // Without terrain the fog terms are cleared in this draw's local frame, before SetFogEntries
  // uploads them.
  if (!scene->terrain) {
    std::fill(f.fog1, f.fog1 + 4, 0.0f);
    std::fill(f.fog2, f.fog2 + 4, 0.0f);
  }
  const float t = f.time[0];
  const float scroll[4] = {0.0f, t * m.speed1, 0.0f, t * m.speed2};
  const SMtlWaterColorConstants& k = m.colorConstants;
  float e[4] = {0, 0, 0, 0}, rs[4] = {0, 0, 0, 0};
  for (int i = 0; i < 3; ++i) {
    // The factor equals 1 / ln 2, which turns a base-e exponent into a base-2 one: exp(-x) =
    // 2^(-1.442695 x). A halfK of 0.5 becomes 0.721.
    e[i] = k.halfK[i] * 1.442695f;
    rs[i] = k.R[i];
  }
  // A null view counts as an ordinary pass. At quality 0 the simple programs win below whatever
  // this says, so reflection takes effect only at quality 2.
  const bool reflect = k.bReflection && quality != 1 && !(view && view->GetPass() == 8);
  const bool simple = quality == 0;
  uint32_t vsSlot, psSlot;
  if (passIndex == 0) {
    vsSlot = simple ? kRsVsSMul : kRsVsMul;
    psSlot = simple ? kRsPsSMul : kRsPsMul;
  } else {
    vsSlot = simple ? kRsVsSAdd : kRsVsAdd;
    // Only the pixel program has a variant without reflection. Quality 2, pass 1 and no reflection
    // pair kRsPsAddNR with kRsVsAdd, the vertex program of the reflecting case.
    psSlot = simple ? kRsPsSAdd : reflect ? kRsPsAdd : kRsPsAddNR;
  }
  auto& vs = static_cast<CDspGeneratedVertexShader&>(*m_programs[vsSlot]);
  auto& ps = static_cast<CDspGeneratedPixelShader&>(*m_programs[psSlot]);
  // The shared wave setter expects a grid vector; this material has none to give and passes zeros.
  const float noGrid[4] = {0, 0, 0, 0};
  vs.ActivatePlain();
  mtl::SetWaveEntries(vs, m.waveConstants, noGrid, f);
  DspSetVertexEntry(vs, kWvScroll, scroll);
  DspSetVertexEntry(vs, kWvExtinction, e);
  DspSetVertexEntry(vs, kWvScatter, rs);
  DspSetVertexEntry(vs, kWvSqrtAmbient, f.light2);
  DspSetVertexEntry(vs, kWvLightDir, f.lightDir);
  DspSetVertexEntry(vs, kWvLightColor, f.light);
  DspSetVertexEntry(vs, kWvScale, f.scale);
  mtl::SetFogEntries(vs, f);

  ps.Activate();
  const float a4 = m.waveConstants.rippleAmplitudes[0], a5 = m.waveConstants.rippleAmplitudes[1];
  // For u and v from 0 to 1, -a4 - a5 + 2 a4 u + 2 a5 v runs from -(a4 + a5) to a4 + a5.
  // Amplitudes 0.1 and 0.2 give (-0.3, 0.2, -0.3, 0.4).
  const float ripple[4] = {-a4 - a5, 2.0f * a4, -a4 - a5, 2.0f * a5};
  // The last component is 1 only for the reflecting program, in step with the reflection texture
  // bound further down.
  float er[4] = {e[0], e[1], e[2], psSlot == kRsPsAdd ? 1.0f : 0.0f};
  float cameraX[4], cameraY[4], highlight[4];
  mtl::CameraRow(view, 0, 0.5f * f.scale[0], cameraX);
  mtl::CameraRow(view, 1, 0.5f * f.scale[1], cameraY);
  ScaleVector4(highlight, 11.3f, f.light);
  DspSetPixelEntry(ps, kWpExtinction, e);
  DspSetPixelEntry(ps, kWpExtinctionReflect, er);
  DspSetPixelEntry(ps, kWpRipple, ripple);
  DspSetPixelEntry(ps, kWpCameraX, cameraX);
  DspSetPixelEntry(ps, kWpCameraY, cameraY);
  DspSetPixelEntry(ps, kWpLightDir, f.lightDir);
  DspSetPixelEntry(ps, kWpHighlight, highlight);
  DspSetPixelEntry(ps, kWpLight1, f.light);
  DspSetPixelEntry(ps, kWpSqrtAmbient, f.light2);
  DspSetSamplerEntry(ps, kWpRushMap, m.rushMap);
  // The ripple texture comes from the water handler, and the simple programs go without it.
  if (!simple) DspSetSamplerEntry(ps, kWpRippleMap, CMtlWaterHandler::GetRippleTexture());
  DspSetSamplerEntry(ps, kWpEnvironment, scene->environmentCube);
  DspSetSamplerEntry(ps, kWpFogCube, scene->fogCube);
  // The no-reflection program binds nothing at the reflection stage.
  if (psSlot == kRsPsAdd) DspSetSamplerEntry(ps, kWpReflection, scene->reflection);

  state->SetBlendMode(passIndex == 0 ? kDspBlendMultiply : kDspBlendAdd);
  state->SetAlphaTest(kDspCompareOff, 0.0f);
  state->SetCull(mtl::kCullCcw);
  state->SetSrgbWrite(mtl::kSrgbOff);
  // Pass 1 draws the same surface again, so equal depths have to pass the test.
  state->SetDepth(kDspCompareLessEqual, true);
  return CMtlRushwater2::kResult;
}
