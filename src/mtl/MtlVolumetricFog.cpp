/*
 * Draws a fog volume in one of two ways: as a table-shader pass that reads the scene depth, or as
 * one flat colour with a computed opacity. The material loads its map and values from the stream,
 * and on each draw tests the feature bit and the pixel shader model. View pass code 8 then goes to
 * the flat material it owns; other passes go to a shared handler that holds the two programs and
 * sets constants, samplers and render states anew for each draw.
 */
#include "mtl/MtlVolumetricFog.h"

#include <cmath>

#include "dsp/DspBaseMain.h"
#include "dsp/DspDrawParams.h"
#include "dsp/DspSceneContext.h"
#include "dsp/DspShaderTable.h"
#include "dsp/DspStdMaterials.h"
#include "dsp/DspTexture.h"
#include "dsp/DspView.h"
#include "dsp/dx9/DspRenderStateDX9.h"
#include "mtl/MtlCommon.h"
#include "mtl/MtlPrograms.h"

CMtlVolumetricFog::CMtlVolumetricFog(CBaseStreamInput& stream) : CDspMaterial(stream, kPriority) {
  densityMap = mtl::LoadMap(*this, kDspKeyDiffuse, mtl::kTextureSrgb, mtl::kAddressWrap);
  // By position; a missing entry keeps its default.
  mtl::ScalarAt(*this, 0, extinction);
  mtl::ScalarAt(*this, 1, influence);
  mtl::ColorAt(*this, 0, fogColor);
  // The red is a placeholder: RenderFlat overwrites all four colour components before it draws.
  // Alpha blending is needed because the fog's opacity travels in the colour's alpha.
  const float red[3] = {1, 0, 0};
  flat = std::make_unique<CDspMonoColorMaterial>(red, 0);
  flat->block.blend = kDspBlendAlpha;
  flat->priorities[0] = kPriorityBlended;
}

CMtlVolumetricFog::~CMtlVolumetricFog() {
  flat.reset();
  delete densityMap;
}

bool CMtlVolumetricFog::Enabled() {
  return (mtl::Features() & kFeatureVolumetricFog) && mtl::PixelModel() >= 0x200;
}

uint32_t CMtlVolumetricFog::Render(CDspView* view, const SDspDrawParams* params, CDspMaterialDynamicData* data,
                                   uint32_t passIndex) {
  if (!Enabled() || !params) return 0;
  // This branch comes before the opacity test because RenderFlat makes its own.
  if (view && view->GetPass() == 8) return RenderFlat(view, params, data, passIndex);
  if (!(params->opacity > 0.0f)) return 0;
  return CMtlVolumetricFogHandler::Instance()->Render(view, *this, *params);
}

uint32_t CMtlVolumetricFog::RenderDepth(CDspView* view, const SDspDrawParams* params, CDspMaterialDynamicData* data) {
  if (!Enabled()) return 0;
  // The base version is named explicitly because this class overrides RenderToShadowmap to return
  // 0, so a virtual call would draw nothing.
  const uint32_t result = CDspMaterial::RenderToShadowmap(view, params, data);
  // The back faces go into the depth target.
  if (CDspRenderStateDX9* s = mtl::State()) s->SetCull(0x702);
  return result;
}

uint32_t CMtlVolumetricFog::RenderFlat(CDspView* view, const SDspDrawParams* params, CDspMaterialDynamicData* data,
                                       uint32_t passIndex) {
  if (!params || !(params->opacity > 0.0f)) return 0;
  const float* h = meshHalfExtent;
  const float length = std::sqrt(h[0] * h[0] + h[1] * h[1] + h[2] * h[2] + h[3] * h[3]);
  // Opacity follows 1 - e^(-x), so it nears 1 for large volumes without passing it. With half
  // extents (2, 2, 1, 0) the length is 3; at opacity 1 and extinction 0.1 the alpha is 1 -
  // e^-0.45, about 0.36.
  flat->block.color[3] = 1.0f - std::exp(-1.5f * params->opacity * length * extinction);
  for (int i = 0; i < 3; ++i) flat->block.color[i] = fogColor[i];
  return flat->Render(view, params, data, passIndex);
}

void CMtlVolumetricFog::DescribeParameters(CDspMaterialDesc& d) {
  d.name = "VolumetricFog";
  d.flag = 1;
  d.vertexFormat = 0x20801;
  d.AddParameter("Density Map", kDspKeyDiffuse);
  d.AddScalar("Extinction Coefficient", 0, 0, 0, 0);
  d.AddScalar("Density Map Influence", 0, 0, 0, 0);
  d.AddScalar("Density Map Scroll Speed", 0, 0, 0, 0);
  d.AddColor("Fog Color", 0);
}

CMtlVolumetricFogHandler::CMtlVolumetricFogHandler() : CDspHandlerSingleton("MtlFog") {
  m_vs = std::make_unique<CDspTableVertexShader>(MtlProgramClass(EMtlProgram::kVsVolFog));
  m_ps = std::make_unique<CDspTablePixelShader>(MtlProgramClass(EMtlProgram::kPsVolFog));
}

CMtlVolumetricFogHandler::~CMtlVolumetricFogHandler() {
  m_ps.reset();
  m_vs.reset();
}

uint32_t CMtlVolumetricFogHandler::Render(CDspView* view, const CMtlVolumetricFog& m, const SDspDrawParams& params) {
  CDspRenderStateDX9* state = mtl::State();
  if (!state) return 0;
  const uint32_t result = m_vs->Activate(params, 8) | 0x20801;
  const SVisSceneContext* scene = params.scene;
  uint32_t x = 0, y = 0, w = 0, h = 0;
  if (view) view->GetViewport(x, y, w, h);
  const float W = static_cast<float>(w), H = static_cast<float>(h);
  // Maps clip space to texture coordinates with y flipped, plus half a texel: at W = 1280, x = -1
  // gives 0.5 / 1280, the centre of the first column.
  const float screen[16] = {0.5f, 0, 0, 0, 0, -0.5f, 0, 0, 0, 0, 0, 0, 0.5f + 0.5f / W, 0.5f + 0.5f / H, 0, 1};
  const float noPlane[4] = {0, 0, 0, 0};
  DspSetVertexEntry(*m_vs, 0, scene ? scene->depthPlane : noPlane);
  DspSetVertexEntry(*m_vs, 1, screen, 4);
  m_ps->Activate();
  const float t = mtl::FrameTime();
  const float scroll[4] = {m.scrollSpeed[0] * t, m.scrollSpeed[1] * t, m.scrollSpeed[2] * t, 0.7f};
  // A missing scene or a zero scale falls back to 1, which keeps the division below finite.
  const float depthScale = scene && scene->depthScale != 0.0f ? scene->depthScale : 1.0f;
  const float fog[4] = {m.fogColor[0], m.fogColor[1], m.fogColor[2], m.extinction / depthScale * params.opacity};
  const float zero[4] = {0, 0, 0, 0};
  DspSetPixelEntry(*m_ps, 0, zero);
  DspSetPixelEntry(*m_ps, 1, scroll);
  DspSetPixelEntry(*m_ps, 2, fog);
  DspSetSamplerEntry(*m_ps, 3, m.densityMap);
  DspSetSamplerEntry(*m_ps, 4, scene ? scene->sceneDepth : nullptr);
  state->SetBlend(kDspBlendOpAdd, 0x10B, 0x106);
  state->SetSeparateAlpha(false);
  const float factor[4] = {1, 1, 1, view && view->alphaOutput ? view->alphaOffset : 1.0f};
  state->SetBlendFactorColor(factor);
  state->SetAlphaTest(kDspCompareOff, 0.0f);
  // Depth is tested but not written, so the translucent volume does not hide what is drawn after
  // it.
  state->SetDepth(kDspCompareLessEqual, false);
  state->SetCull(mtl::kCullCcw);
  state->SetSrgbWrite(mtl::kSrgbOff);
  return result;
}
