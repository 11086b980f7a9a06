/*
 * Holds what a static terrain decal needs for drawing: a display for the terrain's light, up to
 * two textures and two projection planes. Construction gives the textures clamped, linear
 * sampling; Render filters out draws that would show nothing and passes the rest to the shared
 * handler. Display and textures are borrowed and have to outlive the material.
 */
#include "trn/TrnDecalMaterial.h"

#include <algorithm>

#include "dsp/DspDrawParams.h"
#include "dsp/DspTexture.h"
#include "trn/TrnDecalMaterialHandler.h"

namespace {

constexpr uint32_t kStaticDecalLinear = 0x603;
constexpr uint32_t kStaticDecalClamp = 0x502;

void ClampSampling(CDspTexture* texture) {
  CDspBaseTextures* manager = CDspBaseTextures::Get();
  if (!texture || !manager || texture->GetHandle() == -1) return;
  // The states are set by texture handle, so other users of the same texture are affected as well.
  manager->SetUseOwnSamplerStates(texture->GetHandle(), true);
  manager->SetSamplerState(texture->GetHandle(), kDspSamplerFilters, kStaticDecalLinear);
  manager->SetSamplerState(texture->GetHandle(), kDspSamplerAddress, kStaticDecalClamp);
}

}  // namespace

CTrnDecalMaterial::CTrnDecalMaterial(const CTrnDisplay* display_, CDspTexture* first, CDspTexture* second,
                                     const float u[4], const float v[4])
    : CDspMaterial(kPriorityOpaque), display(display_), firstTexture(first), secondTexture(second) {
  priorities[0] = kPriority;
  std::copy(u, u + 4, uPlane);
  std::copy(v, v + 4, vPlane);
  ClampSampling(firstTexture);
  ClampSampling(secondTexture);
}

// The textures are shared with the source and got their sampler states when it was made, so they
// are not set again.
CTrnDecalMaterial::CTrnDecalMaterial(const CTrnDecalMaterial& other)
    : CDspMaterial(kPriorityOpaque),
      display(other.display),
      firstTexture(other.firstTexture),
      secondTexture(other.secondTexture) {
  priorities[0] = kPriority;
  std::copy(std::begin(other.uPlane), std::end(other.uPlane), uPlane);
  std::copy(std::begin(other.vPlane), std::end(other.vPlane), vPlane);
}

uint32_t CTrnDecalMaterial::Render(CDspView* view, const SDspDrawParams* params, CDspMaterialDynamicData*, uint32_t) {
  // Cleared first, so a draw that is skipped below does not report the program of an earlier one.
  lastPixelShader = kTrnStaticDecalPsNone;
  // A faded-out decal is not drawn at all; nor one without its image (an
  // unbound sampler would lay a dark patch on the ground).
  if (!params || !(params->opacity > 0.0f)) return 0;
  if (!firstTexture || !firstTexture->IsValid()) return 0;
  return CTrnDecalMaterialHandler::Instance()->Render(view, *this, *params);
}

uint32_t CTrnDecalMaterial::RenderToShadowmap(CDspView*, const SDspDrawParams*, CDspMaterialDynamicData*) { return 0; }
