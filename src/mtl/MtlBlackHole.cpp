/*
 * Draws a translucent surface with an environment cube and animated noise. The material keeps the
 * values of its record, while a singleton handler owns the shader pair and sets constants,
 * samplers and render states anew for a draw. The noise volume is borrowed from the lava handler,
 * so this material depends on that singleton as well. From pixel model 2.0 on, two noise layers
 * and a factor blend are set up; below it, one layer and plain alpha blending.
 */
#include "mtl/MtlBlackHole.h"

#include "dsp/DspDrawParams.h"
#include "dsp/DspShaderTable.h"
#include "dsp/DspTexture.h"
#include "dsp/DspView.h"
#include "dsp/dx9/DspRenderStateDX9.h"
#include "mtl/MtlCommon.h"
#include "mtl/MtlLava.h"
#include "mtl/MtlPrograms.h"

CMtlBlackHole::CMtlBlackHole(CBaseStreamInput& stream) : CDspMaterial(stream, kPriorityBlended) {
  // With another parameter version no map is loaded, so innerEnvironment stays null and is bound
  // as null when drawing.
  if (parameterVersion == 1) {
    innerEnvironment =
        mtl::LoadMap(*this, kDspKeyDiffuse, mtl::kTextureSrgb, mtl::kAddressMirror, mtl::EMapKind::kCube);
    // All five or none: a short list keeps the defaults.
    if (scalars.size() >= 5) {
      float* values[5] = {&noiseSize, &noiseSpeed, &noiseTurbulence, &noiseHardness, &warpMass};
      for (size_t i = 0; i < 5; ++i) mtl::ScalarAt(*this, i, *values[i]);
    }
  }
  passCount = 1;
}

CMtlBlackHole::~CMtlBlackHole() { delete innerEnvironment; }

uint32_t CMtlBlackHole::Render(CDspView* view, const SDspDrawParams* params, CDspMaterialDynamicData*, uint32_t) {
  // Written as a negated comparison so that a NaN opacity is refused along with zero and negative
  // ones.
  if (!params || !(params->opacity > 0.0f)) return 0;
  return CMtlBlackHoleHandler::Instance()->Render(view, *this, *params);
}

void CMtlBlackHole::DescribeParameters(CDspMaterialDesc& d) {
  d.name = "Black Hole";
  d.flag = 1;
  d.vertexFormat = 0x20008801;
  d.AddParameter("Inner environment", kDspKeyDiffuse);
  // These names follow the order of the constructor's value list, which reads the scalars by
  // position; changing one order without the other would mislabel the values.
  for (const char* name : {"Noise size", "Noise speed", "Noise turbulence", "Noise hardness", "Warp mass"}) {
    d.AddScalar(name, 0, 0, 0, 0);
  }
}

CMtlBlackHoleHandler::CMtlBlackHoleHandler() : CDspHandlerSingleton("MtlBlackHole") {
  m_vs = std::make_unique<CDspTableVertexShader>(MtlProgramClass(EMtlProgram::kVsBlackHole));
  m_ps = std::make_unique<CDspTablePixelShader>(MtlProgramClass(EMtlProgram::kPsBlackHole));
}

CMtlBlackHoleHandler::~CMtlBlackHoleHandler() {
  m_ps.reset();
  m_vs.reset();
}

uint32_t CMtlBlackHoleHandler::Render(CDspView* view, const CMtlBlackHole& m, const SDspDrawParams& params) {
  CDspRenderStateDX9* state = mtl::State();
  if (!state) return 0;
  const float o = params.opacity;
  const bool model20 = mtl::PixelModel() >= 0x200;
  const float t = mtl::FrameTime() * m.noiseSpeed;
  // A noise size of 0 gives a scale of 0 instead of a division by zero. The second factor is three
  // times the first, so the second layer repeats three times as densely.
  const float a = m.noiseSize != 0.0f ? 0.015625f / m.noiseSize : 0.0f;
  const float b = m.noiseSize != 0.0f ? 0.046875f / m.noiseSize : 0.0f;
  const uint32_t result = m_vs->Activate(params, 8) | 0x6E028813;
  // The offsets carry the layers' own scales and opposite signs, so the layers drift against each
  // other along y. With size 1, speed 2 and a time of 10, t is 20: the first offset is -0.3125 and
  // the second 0.28125.
  const float scale1[4] = {a, a, a, 0}, offset1[4] = {0, -t * a, 0, 0};
  float axis[4];
  mtl::CameraRow(view, 2, 1.0f, axis);
  DspSetVertexEntry(*m_vs, 5, scale1);
  DspSetVertexEntry(*m_vs, 4, offset1);
  DspSetVertexEntry(*m_vs, 3, axis);
  if (model20) {
    const float scale2[4] = {b, b, b, 0}, offset2[4] = {0, 0.3f * t * b, 0, 0};
    DspSetVertexEntry(*m_vs, 2, scale2);
    DspSetVertexEntry(*m_vs, 1, offset2);
  }
  m_ps->Activate();
  DspSetSamplerEntry(*m_ps, 6, m.innerEnvironment);
  DspSetSamplerEntry(*m_ps, 7, CMtlLavaHandler::GetNoiseTexture());
  // The two program families take hardness at different scales: a value of 8 becomes 4 for model
  // 2.0 and 1 below it. Turbulence is passed to model 2.0 only.
  const float shape20[4] = {m.noiseTurbulence / 2.0f, 0, 0, m.noiseHardness / 2.0f};
  const float shape1x[4] = {0, 0, 0, m.noiseHardness / 8.0f};
  DspSetPixelEntry(*m_ps, 5, model20 ? shape20 : shape1x);
  float warpX[4], warpY[4];
  mtl::CameraRow(view, 0, m.warpMass / 16.0f, warpX);
  mtl::CameraRow(view, 1, m.warpMass / 16.0f, warpY);
  DspSetPixelEntry(*m_ps, 1, warpX);
  DspSetPixelEntry(*m_ps, 0, warpY);
  DspSetPixelEntry(*m_ps, 3, params.tint);
  DspSetPixelEntry(*m_ps, 2, params.secondColor);
  const float opacity[4] = {0, 0, 0, o};
  DspSetPixelEntry(*m_ps, 4, opacity);
  if (model20) {
    state->SetBlend(kDspBlendOpAdd, 0x10B, 0x106);
    state->SetSeparateAlpha(false);
    // When the view outputs alpha, colour and alpha get different reduced factors; otherwise all
    // four are 1 and the blend factor changes nothing.
    const bool glow = view && view->alphaOutput;
    const float factor[4] = {glow ? 0.5714286f : 1.0f, glow ? 0.5714286f : 1.0f, glow ? 0.5714286f : 1.0f,
                             glow ? 0.25f : 1.0f};
    state->SetBlendFactorColor(factor);
    state->SetSrgbWrite(mtl::kSrgbOn);
  } else {
    state->SetBlendMode(kDspBlendAlpha);
  }
  state->SetDepth(kDspCompareLessEqual, true);
  state->SetAlphaTest(kDspCompareOff, 0.0f);
  state->SetCull(mtl::kCullCcw);
  return result;
}
