/*
 * Puts a point light source into an effect's node tree and lets tracks drive it. Update hands
 * m_pendingLocal to FxUpdateLocal, and ApplyVector writes transform values into that same member,
 * while colour, range, intensity and exponent go straight to the light's setters.
 */
#include "fx/FxNodeLight.h"

#include "base/GeoVector3.h"

CFxNodeLight::CFxNodeLight(SFxContext* context, const SDspPointLight& light, IDrwRenderScene* scene,
                           CDrwNodeLink* link)
    : CFxNode(context), CDrwLightSourcePoint(light, scene, link) {
  SetResourceName("");
}

CFxNodeLight::CFxNodeLight(const CFxNodeLight& other, IDrwRenderScene* scene)
    : CFxNode(other), CDrwLightSourcePoint(other, scene) {}

CDrwNode* CFxNodeLight::Clone(IDrwRenderScene* scene) const {
  // A request for this node's own context is answered with the scene behind GetContext(); another
  // scene passes through unchanged.
  return new CFxNodeLight(*this, scene == OwnContext() ? GetContext() : scene);
}

bool CFxNodeLight::Update(CDspView*) {
  FxUpdateLocal(*this, *this, m_pendingLocal);
  return true;
}

void CFxNodeLight::ApplyFloat(uint32_t id, float value) {
  switch (id) {
    case 9:
      SetRange(value);
      break;
    case 40:
      SetIntensity(value);
      break;
    case 59:
      SetExponent(value);
      break;
    default:
      break;
  }
}

void CFxNodeLight::ApplyVector(uint32_t id, const CGeoVector3& v) {
  // Passes the link's scale along, so the distance an aiming link measured reaches the light's
  // transform.
  if (id == 0) FxApplyTransform(m_pendingLocal, 0, v, FxLinkScale(*this));
  if (id == 4) SetColour(v.x, v.y, v.z);
}

void CFxNodeLight::DescribeParameters(SFxNodeDescription& d) {
  d.typeName = "Light";
  CFxNode::DescribeParameters(d);
  for (uint32_t id : {0u, 4u, 9u, 40u, 59u}) DescribeParameter(d.parameters, id);
}
