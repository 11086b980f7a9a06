/*
 * Lets effect tracks drive a water decal on the context's height field. Float parameters go
 * straight to the decal's material, size, address mode or shadow bits, while vector parameters go
 * through a helper shared by decals. Transform changes wait in m_pendingLocal until Update applies
 * them.
 */
#include "fx/FxNodeWaterDecal.h"

#include "base/GeoVector3.h"
#include "dsp/DspTexture.h"
#include "fx/FxContext.h"
#include "fx/FxNodeDecal.h"

namespace {

// Runs while the base classes are being initialised, so a null context has to be handled here and
// yields a null height field.
CTrnHeightField* WaterDecalTerrain(const SFxContext* context) { return context ? context->heightField : nullptr; }

}  // namespace

CFxNodeWaterDecal::CFxNodeWaterDecal(SFxContext* context, const std::string& resource, IDrwRenderScene* scene,
                                     CDrwNodeLink* link)
    : CFxNode(context), CTrnWaterDecalNode(WaterDecalTerrain(context), resource, 1.0f, scene, link) {
  SetResourceName(resource);
}

CFxNodeWaterDecal::CFxNodeWaterDecal(const CFxNodeWaterDecal& other, IDrwRenderScene* scene)
    : CFxNode(other), CTrnWaterDecalNode(other, scene) {}

CDrwNode* CFxNodeWaterDecal::Clone(IDrwRenderScene* scene) const {
  return new CFxNodeWaterDecal(*this, scene == OwnContext() ? GetContext() : scene);
}

bool CFxNodeWaterDecal::Update(CDspView*) {
  FxUpdateLocal(*this, *this, m_pendingLocal);
  return true;
}

void CFxNodeWaterDecal::ApplyFloat(uint32_t id, float value) {
  CTrnWaterDecalMaterial& material = GetWaterMaterial();
  switch (id) {
    case 5:
      material.alpha = value;
      break;
    case 6:
      SetSize(value);
      break;
    case 7:
      material.textureLayer = value;
      break;
    case 61:
      SetAddressMode(static_cast<int32_t>(value));
      break;
    case 62: {
      // The fraction is dropped first, so 2.7 selects mode 2. A mode outside 0 to 3 leaves both
      // shadow settings as they were.
      const auto mode = static_cast<int32_t>(value);
      if (mode < 0 || mode > 3) break;
      // Bit 1 casts into the shadow map (a pass bit: the flag word's 0x2 is
      // "drawable"), bit 2 receives it.
      SetPassMask((GetPassMask() & ~kDrwPassShadowMap) | ((mode & 1) ? kDrwPassShadowMap : 0u));
      // Both bits are cleared before being set, so modes replace each other: 0 turns both off, 1
      // only casts, 2 only receives, 3 does both.
      SetFlags((GetFlags() & ~kDrwNodeShadowMap) | ((mode & 2) ? kDrwNodeShadowMap : 0u));
      break;
    }
    default:
      break;
  }
}

void CFxNodeWaterDecal::ApplyVector(uint32_t id, const CGeoVector3& v) {
  FxApplyDecalVector(id, v, m_pendingLocal, FxLinkScale(*this), GetWaterMaterial().color);
}

void CFxNodeWaterDecal::DescribeParameters(SFxNodeDescription& d) {
  d.typeName = "WaterDecal";
  CFxNode::DescribeParameters(d);
  for (uint32_t id : {0u, 1u, 4u, 5u, 6u, 7u, 61u, 62u}) DescribeParameter(d.parameters, id);
}
