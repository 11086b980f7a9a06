/*
 * Reads a tint map, a decal map and up to two scalars from the stream and draws a refracting,
 * reflecting surface with them. The material keeps the values and turns away invisible draws; one
 * shared handler then sets programs, constants, textures and render state. The Fresnel weights are
 * worked out anew for each draw from the stored reflectivity. The shadowed and the plain branch
 * number their pixel entries differently, so an edit to one cannot be copied to the other. A
 * result of 0 means that nothing was set up.
 */
#include "mtl/MtlReflectRefract.h"

#include "dsp/DspDrawParams.h"
#include "dsp/DspSceneContext.h"
#include "dsp/DspShaderTable.h"
#include "dsp/DspTexture.h"
#include "dsp/DspView.h"
#include "dsp/dx9/DspRenderStateDX9.h"
#include "mtl/MtlCommon.h"
#include "mtl/MtlPrograms.h"

CMtlReflectRefract::CMtlReflectRefract(CBaseStreamInput& stream) : CDspMaterial(stream, kPriority) {
  tintMap = mtl::LoadMap(*this, kDspKeyCustom1, mtl::kTextureSrgb, mtl::kAddressWrap);
  decalMap = mtl::LoadMap(*this, kDspKeyCustom2, mtl::kTextureSrgb, mtl::kAddressWrap);
  // By position. One scalar gives both values; a record without any keeps
  // k = r = 0 (a plain tinted window without Fresnel highlights).
  if (scalars.size() == 1) {
    // A single scalar of 1.5 gives 0.5 for both.
    refraction = reflectivity = scalars[0].AsFloat() - 1.0f;
  } else if (scalars.size() >= 2) {
    // Scalars after the second are ignored. The pair 1.5 and 3 gives refraction 0.5 and
    // reflectivity 1; a second scalar of 0 counts as 1 and gives 0.333, so it does not switch the
    // reflection off.
    refraction = scalars[0].AsFloat() - 1.0f;
    const float y = scalars[1].AsFloat();
    reflectivity = (y == 0.0f ? 1.0f : y) * 0.33333334f;
  }
}

CMtlReflectRefract::~CMtlReflectRefract() {
  // The material owns both maps; deleting a null pointer does nothing.
  delete tintMap;
  delete decalMap;
}

void CMtlReflectRefract::FresnelCoefficients(float out[4]) const {
  const float r = reflectivity;
  // The tests avoid a zero denominator, which a negative r of -0.02 or -5 would give. For r = 0.5,
  // a = 0.962 and f0 = 0.091, so the weights are 0.874 and 0.087; together they make a.
  const float a = r + 0.02f != 0.0f ? r / (r + 0.02f) : 0.0f;
  const float f0 = r + 5.0f != 0.0f ? r / (r + 5.0f) : 0.0f;
  out[0] = a * (1.0f - f0);
  out[1] = a * f0;
  out[2] = out[3] = 0.0f;
}

uint32_t CMtlReflectRefract::Render(CDspView* view, const SDspDrawParams* params, CDspMaterialDynamicData*,
                                    uint32_t) {
  // Written as a negated test so that a NaN opacity is turned away too.
  if (!params || !(params->opacity > 0.0f)) return 0;
  return CMtlReflectRefractHandler::Instance()->Render(view, *this, *params);
}

void CMtlReflectRefract::DescribeParameters(CDspMaterialDesc& d) {
  d.name = "Reflect-Refract";
  d.vertexFormat = 0x8024001;
  d.AddParameter("Tint/Blur Map", kDspKeyCustom1);
  d.AddParameter("Decal Map", kDspKeyCustom2);
  d.AddScalar("Index of Refraction", 0, 0x40000000u, 0x3F800000u, 0);
  d.AddScalar("Reflectivity", 0, 0x40000000u, 0x3F800000u, 0);
  d.bytes[0] = 1;
}

CMtlReflectRefractHandler::CMtlReflectRefractHandler() : CDspHandlerSingleton("MtlReflectRefract") {
  m_vs = std::make_unique<CDspTableVertexShader>(MtlProgramClass(EMtlProgram::kVsReflectRefract));
  m_ps = std::make_unique<CDspTablePixelShader>(MtlProgramClass(EMtlProgram::kPsReflectRefract));
  m_psShadow1x1 = std::make_unique<CDspTablePixelShader>(MtlProgramClass(EMtlProgram::kPsReflectRefractShadow1x1));
  m_psShadow2x2 = std::make_unique<CDspTablePixelShader>(MtlProgramClass(EMtlProgram::kPsReflectRefractShadow2x2));
  m_psShadowIrregular =
      std::make_unique<CDspTablePixelShader>(MtlProgramClass(EMtlProgram::kPsReflectRefractShadowIrregular));
}

CMtlReflectRefractHandler::~CMtlReflectRefractHandler() {
  m_psShadowIrregular.reset();
  m_psShadow2x2.reset();
  m_psShadow1x1.reset();
  m_ps.reset();
  m_vs.reset();
}

uint32_t CMtlReflectRefractHandler::Render(CDspView* view, const CMtlReflectRefract& m, const SDspDrawParams& params) {
  CDspRenderStateDX9* state = mtl::State();
  if (!state) return 0;
  const float o = params.opacity;
  float fresnel[4];
  m.FresnelCoefficients(fresnel);
  // Activation returns bits that depend on the draw; they are merged into the result, so it has to
  // run before the result is complete.
  const uint32_t result = m_vs->Activate(params, 8) | 0x6E024813;
  float axisX[4], axisY[4];
  mtl::CameraRow(view, 0, m.refraction, axisX);
  mtl::CameraRow(view, 1, m.refraction, axisY);
  DspSetVertexEntry(*m_vs, 7, axisX);
  DspSetVertexEntry(*m_vs, 6, axisY);
  DspSetVertexEntry(*m_vs, 8, fresnel);

  int32_t filter = 0;
  const bool shadow = mtl::ShadowMapping(params, filter);
  float tint[4];
  for (int i = 0; i < 4; ++i) tint[i] = params.tint[i] * params.scales[2];
  CDspTexture* screen = params.scene ? params.scene->screen : nullptr;
  if (shadow) {
    mtl::SetShadowRows(*m_vs, params);
    // Every filter mode draws the one-tap program; another mode keeps the
    // previous draw's pixel program and parameters.
    if (filter >= 0 && filter <= 2) {
      m_psShadow1x1->Activate();
      DspSetSamplerEntry(*m_psShadow1x1, 7, m.tintMap);
      DspSetSamplerEntry(*m_psShadow1x1, 4, m.decalMap);
      DspSetSamplerEntry(*m_psShadow1x1, 5, screen);
      DspSetSamplerEntry(*m_psShadow1x1, 6, params.shadowMap);
      DspSetPixelEntry(*m_psShadow1x1, 2, tint);
      DspSetPixelEntry(*m_psShadow1x1, 3, params.secondColor);
    }
  } else {
    // Tint map, decal map and screen sit at entries 4, 5 and 6 here but at 7, 4 and 5 in the
    // shadow program, and the two colours swap entries 2 and 3.
    m_ps->Activate();
    DspSetSamplerEntry(*m_ps, 4, m.tintMap);
    DspSetSamplerEntry(*m_ps, 5, m.decalMap);
    DspSetSamplerEntry(*m_ps, 6, screen);
    DspSetPixelEntry(*m_ps, 3, tint);
    DspSetPixelEntry(*m_ps, 2, params.secondColor);
  }
  // Opacity acts through a constant blend factor, not through the pixel program. At 0.4 the
  // surface blends and the depth flag is false; at 0.5 it still blends but the flag is true; from
  // 1 blending is off.
  if (o < 1.0f) {
    state->SetBlendMode(kDspBlendFactor);
    const float factor[4] = {o, o, o, o};
    state->SetBlendFactorColor(factor);
  } else {
    state->SetBlendMode(kDspBlendOff);
  }
  state->SetAlphaTest(kDspCompareOff, 0.0f);
  state->SetDepth(kDspCompareLessEqual, o >= 0.5f);
  state->SetCull(mtl::kCullCcw);
  state->SetSrgbWrite(mtl::kSrgbOn);
  return result;
}
