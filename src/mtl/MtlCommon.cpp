/*
 * Gives the effect materials a layer over the display, the timer and the view that tolerates their
 * absence. The device and timer queries look up their singleton at call time and fall back to 0 or
 * false, so a material can be constructed without a display. LoadMap and the readers by position
 * serve the constructors; the row, colour and shadow helpers prepare shader constants during a
 * draw.
 */
#include "mtl/MtlCommon.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "base/BaseTimer.h"
#include "dsp/DspBaseMain.h"
#include "dsp/DspDrawParams.h"
#include "dsp/DspShaderTable.h"
#include "dsp/DspTexture.h"
#include "dsp/DspView.h"
#include "dsp/dx9/DspBaseMainDX9.h"
#include "dsp/dx9/DspRenderStateDX9.h"

namespace mtl {

// The caller owns the returned texture and has to delete it, as the lava and black hole
// destructors do.
CDspTexture* LoadMap(const CDspMaterial& m, uint32_t key, uint32_t flags, uint32_t address, EMapKind kind) {
  std::string name;
  float detail = 0.0f;
  if (!m.GetTexture(key, name, detail)) return nullptr;
  CDspTexture* texture = kind == EMapKind::kCube ? static_cast<CDspTexture*>(new CDspStdCubeTexture(name, detail, flags))
                                                 : new CDspStdTexture(name, detail, flags);
  CDspBaseTextures* manager = CDspBaseTextures::Get();
  // The filter and address mode are stored with the texture's own handle. An invalid texture skips
  // this but is still returned, so a non-null result does not prove that the map loaded.
  if (manager && texture->IsValid()) {
    manager->SetUseOwnSamplerStates(texture->GetHandle(), true);
    manager->SetSamplerState(texture->GetHandle(), kSamplerFilter, kFilterLinear);
    manager->SetSamplerState(texture->GetHandle(), kSamplerAddress, address);
  }
  return texture;
}

bool ScalarAt(const CDspMaterial& m, size_t index, float& out) {
  if (index >= m.scalars.size()) return false;
  out = m.scalars[index].AsFloat();
  return true;
}

bool ColorAt(const CDspMaterial& m, size_t index, float rgb[3]) {
  if (index >= m.colors.size()) return false;
  for (int i = 0; i < 3; ++i) rgb[i] = m.colors[index].rgb[i];
  return true;
}

float FrameTime() {
  return CBaseTimer::HasInstance() ? CBaseTimer::Instance()->GetTime() : 0.0f;
}

uint32_t PixelModel() {
  const CDspBaseMainDX9* main = CDspBaseMainDX9::Get();
  return main ? main->GetPixelShaderVersion() : 0;
}

int32_t WaterQuality() {
  const CDspBaseMain* main = GetDisplayDriver();
  return main ? main->GetEnabledSettings().waterQuality : 0;
}

uint32_t Features() {
  const CDspBaseMain* main = GetDisplayDriver();
  return main ? main->GetEnabledSettings().features : 0;
}

bool LinearColorSpace() {
  const CDspBaseMain* main = GetDisplayDriver();
  return main && main->GetColorSpace() == kDspColorSpaceLinear;
}

// Unlike the queries above, this passes a null on: callers must test it before setting states.
CDspRenderStateDX9* State() { return CDspRenderStateDX9::Get(); }

bool ShadowMapping(const SDspDrawParams& params, int32_t& filter) {
  filter = 0;
  const CDspBaseMain* main = GetDisplayDriver();
  if (!main) return false;
  filter = main->GetEnabledSettings().shadowFilterMode;
  // Both bits of the mask are required: features of 0x4 alone leave 0x4, which is not 0xC, and the
  // result is false. The filter has been written by then, so it can be non-zero even when shadows
  // are off.
  return (main->GetEnabledSettings().features & 0xC) == 0xC && params.shadowMap;
}

void SetShadowRows(const CDspGeneratedShader& vs, const SDspDrawParams& params) {
  const uint32_t entries[4] = {4, 3, 2, 5};
  for (int row = 0; row < 4; ++row) DspSetVertexEntry(vs, entries[row], params.shadowMatrix[row]);
}

void SqrtColor(const float in[3], float out[4]) {
  // Negatives are raised to 0 first because their square root would be NaN, which would spread
  // through the shader's arithmetic. An input of 0.25 gives 0.5.
  for (int i = 0; i < 3; ++i) out[i] = std::sqrt(std::max(in[i], 0.0f));
  out[3] = 0.0f;
}

namespace {
void RowOf(const CGeoTransform& t, int row, float s, float out[4]) {
  const CGeoVector3 r = t.rotation.Row(row);
  out[0] = r.x * s;
  out[1] = r.y * s;
  out[2] = r.z * s;
  out[3] = 0.0f;
}
}  // namespace

// Without a view the row is all zeros, so the shader constant is still defined. Only the rotation
// is read, which makes the result a direction that the camera's position does not affect.
void CameraRow(const CDspView* view, int row, float s, float out[4]) {
  if (!view) {
    std::fill(out, out + 4, 0.0f);
    return;
  }
  RowOf(view->GetSetup().camera, row, s, out);
}

void WorldRow(const CDspView* view, int row, float s, float out[4]) {
  if (!view) {
    std::fill(out, out + 4, 0.0f);
    return;
  }
  RowOf(view->GetSetup().world, row, s, out);
}

}  // namespace mtl
