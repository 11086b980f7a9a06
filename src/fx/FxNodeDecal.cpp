/*
 * Drives a terrain decal from effect tracks. Update rebuilds the pending transform through
 * FxUpdateLocal; position and turn arrive there by way of ApplyVector, while size, colour and
 * blending go to the decal or its material. Scale, id 2, has no case here, so the size comes from
 * id 6.
 */
#include "fx/FxNodeDecal.h"

#include <cmath>

#include "base/GeoVector3.h"
#include "fx/FxContext.h"

namespace {

int32_t DecalFloor(float value) { return static_cast<int32_t>(std::floor(value)); }

CTrnHeightField* TerrainOf(const SFxContext* context) { return context ? context->heightField : nullptr; }

}  // namespace

CFxNodeDecal::CFxNodeDecal(SFxContext* context, const std::string& resource, IDrwRenderScene* scene,
                           CDrwNodeLink* link)
    : CFxNode(context), CTrnDecalNodeDynamic(TerrainOf(context), resource, 1.0f, scene, link) {
  // The copy constructor passes this name to the decal base, so a clone depends on it being set.
  SetResourceName(resource);
}

CFxNodeDecal::CFxNodeDecal(const CFxNodeDecal& other, IDrwRenderScene* scene)
    : CFxNode(other), CTrnDecalNodeDynamic(other, other.GetResourceName(), scene) {}

CDrwNode* CFxNodeDecal::Clone(IDrwRenderScene* scene) const {
  return new CFxNodeDecal(*this, scene == OwnContext() ? GetContext() : scene);
}

bool CFxNodeDecal::Update(CDspView*) {
  FxUpdateLocal(*this, *this, m_pendingLocal);
  return true;
}

void CFxNodeDecal::ApplyFloat(uint32_t id, float value) {
  CTrnDecalDynamicMaterial& material = GetDecalMaterial();
  switch (id) {
    case 5:
      material.alpha = value;
      break;
    case 60:
      material.blendParameter = value;
      break;
    case 6:
      SetSize(value);
      break;
    case 8:
      material.blendCode = DecalFloor(value);
      // Raised here and for id 55, so the blend code is normalised again when either it or the
      // shading mode is set.
      material.normaliseBlendCode = true;
      break;
    case 55:
      material.shadingMode = DecalFloor(value);
      material.normaliseBlendCode = true;
      break;
    default:
      break;
  }
}

void FxApplyDecalVector(uint32_t id, const CGeoVector3& v, CGeoTransform& pending, float linkScale, float rgb[3]) {
  switch (id) {
    case 0:
      FxApplyTransform(pending, 0, v, linkScale);
      break;
    case 1:
      // Tilt is removed before the turn is applied: (10, 90, 5) becomes (0, 90, 0).
      FxApplyTransform(pending, 1, {0.0f, v.y, 0.0f});
      break;
    case 4:
      rgb[0] = v.x;
      rgb[1] = v.y;
      rgb[2] = v.z;
      break;
    default:
      break;
  }
}

void CFxNodeDecal::ApplyVector(uint32_t id, const CGeoVector3& v) {
  // The colour array is handed over directly, so id 4 writes straight into the material.
  FxApplyDecalVector(id, v, m_pendingLocal, FxLinkScale(*this), GetDecalMaterial().colour);
}

void CFxNodeDecal::DescribeParameters(SFxNodeDescription& d) {
  d.typeName = "Decal";
  CFxNode::DescribeParameters(d);
  for (uint32_t id : {0u, 1u, 4u, 5u, 60u, 6u, 8u, 55u}) DescribeParameter(d.parameters, id);
}
