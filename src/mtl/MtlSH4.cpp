/*
 * Lights a mesh by a sun and a sky term from a colour map and a parameter map. The handler brings
 * both light directions into the object's frame, scales them into coefficients and gives them to
 * the pixel program beside their colours. Position scale, centre and lit weight are read from the
 * material at each draw, so they must be set before it. Both constructors also make the colour map
 * the material's base texture.
 */
#include "mtl/MtlSH4.h"

#include <cmath>

#include "dsp/DspDrawParams.h"
#include "dsp/DspSceneContext.h"
#include "dsp/DspShaderTable.h"
#include "dsp/DspTexture.h"
#include "dsp/DspView.h"
#include "dsp/dx9/DspRenderStateDX9.h"
#include "mtl/MtlCommon.h"
#include "mtl/MtlPrograms.h"

namespace {

// The caller owns the result, which is never null but may be invalid. Without a manager or a valid
// texture the sampler states are simply not set.
CDspTexture* Sh4Map(const std::string& name, uint32_t flags, float detail) {
  auto* texture = new CDspStdTexture(name, detail, flags);
  CDspBaseTextures* manager = CDspBaseTextures::Get();
  if (manager && texture->IsValid()) {
    manager->SetUseOwnSamplerStates(texture->GetHandle(), true);
    manager->SetSamplerState(texture->GetHandle(), mtl::kSamplerFilter, mtl::kFilterLinear);
    manager->SetSamplerState(texture->GetHandle(), mtl::kSamplerAddress, mtl::kAddressClamp);
  }
  return texture;
}

// A zero vector is left as it is, which avoids a division by zero.
void Normalise3(float v[3]) {
  const float l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  if (l > 0.0f) {
    for (int i = 0; i < 3; ++i) v[i] /= l;
  }
}

}  // namespace

CMtlSH4::CMtlSH4(const std::string& colorName, const std::string& parameterName) : CDspMaterial(kPriorityAlphaTest) {
  colorMap = Sh4Map(colorName, mtl::kTextureSrgb, 0.0f);
  parameterMap = Sh4Map(parameterName, 0, 0.0f);
  texture = colorMap;
}

CMtlSH4::CMtlSH4(CBaseStreamInput& stream) : CDspMaterial(stream, kPriorityAlphaTest) {
  colorMap = mtl::LoadMap(*this, kDspKeyDiffuse, mtl::kTextureSrgb, mtl::kAddressClamp);
  parameterMap = mtl::LoadMap(*this, kDspKeyCustom1, 0, mtl::kAddressClamp);
  texture = colorMap;
}

CMtlSH4::~CMtlSH4() {
  // The colour map is also reachable as texture, but this class deletes it once, through colorMap.
  delete parameterMap;
  delete colorMap;
}

uint32_t CMtlSH4::Render(CDspView* view, const SDspDrawParams* params, CDspMaterialDynamicData*, uint32_t) {
  // A NaN opacity fails this test too, and the scene must exist because the handler reads its fog
  // cube.
  if (!params || !(params->opacity > 0.0f) || !params->scene) return 0;
  return CMtlSH4Handler::Instance()->Render(view, *this, *params);
}

void CMtlSH4::DescribeParameters(CDspMaterialDesc& d) {
  d.name = "SH4";
  d.vertexFormat = 0x20008002;
  d.AddParameter("color map [M]", kDspKeyDiffuse);
  d.AddParameter("parameter map", kDspKeyCustom1);
  d.AddAlphaTestFlag();
}

CMtlSH4Handler::CMtlSH4Handler() : CDspHandlerSingleton("MtlSH4") {
  m_vs = std::make_unique<CDspTableVertexShader>(MtlProgramClass(EMtlProgram::kVsSH4));
  m_ps = std::make_unique<CDspTablePixelShader>(MtlProgramClass(EMtlProgram::kPsSH4));
}

CMtlSH4Handler::~CMtlSH4Handler() {
  m_ps.reset();
  m_vs.reset();
}

uint32_t CMtlSH4Handler::Render(CDspView* view, const CMtlSH4& m, const SDspDrawParams& params) {
  CDspRenderStateDX9* state = mtl::State();
  if (!state) return 0;
  m_vs->ActivatePlain();
  const float* h = m.meshHalfExtent;
  // Maps signed 16-bit steps to mesh units: with a half extent of 2, a stored 32767 becomes 2 and
  // -32767 becomes -2. The fourth component passes unscaled.
  const float scale[4] = {h[0] / 32767.0f, h[1] / 32767.0f, h[2] / 32767.0f, h[3]};
  DspSetVertexEntry(*m_vs, 0, scale);
  DspSetVertexEntry(*m_vs, 1, m.meshCentre);

  // Both lights in the object's own frame: its axes are the world rows.
  float x[4], y[4], z[4];
  mtl::WorldRow(view, 0, 1.0f, x);
  mtl::WorldRow(view, 1, 1.0f, y);
  mtl::WorldRow(view, 2, 1.0f, z);
  const float* l = params.directional;
  // Each component is the dot product of one object axis with the light direction. Normalising
  // afterwards removes a uniform scale in the world rows.
  float sun[3] = {x[0] * l[0] + x[1] * l[1] + x[2] * l[2], y[0] * l[0] + y[1] * l[1] + y[2] * l[2],
                  z[0] * l[0] + z[1] * l[1] + z[2] * l[2]};
  // The same product for the world direction (0, 1, 0), which leaves just the second component of
  // each row.
  float up[3] = {x[1], y[1], z[1]};
  Normalise3(sun);
  Normalise3(up);

  m_ps->Activate();
  DspSetSamplerEntry(*m_ps, 6, m.colorMap);
  DspSetSamplerEntry(*m_ps, 7, m.parameterMap);
  DspSetSamplerEntry(*m_ps, 8, params.scene->fogCube);
  // Equals sqrt(3 / (4 pi)), the factor of the linear band of real spherical harmonics. The first
  // three coefficients follow the direction; the fourth is the same for every direction.
  constexpr float kY1 = 0.48860252f;
  const float sunColor[4] = {l[3], l[4], l[5], 0.0f};
  const float sunCoef[4] = {kY1 * sun[0], kY1 * sun[1], kY1 * sun[2], 0.2880948f};
  const float skyColor[4] = {l[6], l[7], l[8], 0.0f};
  const float skyCoef[4] = {kY1 * up[0], kY1 * up[1], kY1 * up[2], 0.5641906f};
  DspSetPixelEntry(*m_ps, 1, m.litWeight);
  DspSetPixelEntry(*m_ps, 2, skyColor);
  DspSetPixelEntry(*m_ps, 3, sunColor);
  DspSetPixelEntry(*m_ps, 4, skyCoef);
  DspSetPixelEntry(*m_ps, 5, sunCoef);

  // Opacity only decides whether the mesh is drawn at all; with blending off, 0.3 looks the same
  // as 1.
  state->SetBlendMode(kDspBlendOff);
  state->SetAlphaTest(0x409, 0.0f);
  state->SetCull(mtl::kCullCcw);
  state->SetDepth(kDspCompareLessEqual, true);
  state->SetSrgbWrite(mtl::kSrgbOn);
  return 0x66028013;
}
