/*
 * Keeps each light's entry in the scene's object index in step with its life: construction adds
 * it, a bounds refresh moves it for a linked point light, and destruction removes it. A point
 * light's node transform is the source of its position; UpdateBoundingBox copies that into the
 * light record and the box.
 */
#include "dsp/drw/DrwLightSource.h"

#include "base/GeoSphere.h"
#include "base/GeoTransform.h"
#include "dsp/drw/DrwNodeLink.h"
#include "dsp/drw/DrwRenderScene.h"

namespace {

CGeoBox AroundPoint(const CGeoVector3& p, float range) {
  return {p - CGeoVector3(range, range, range), p + CGeoVector3(range, range, range)};
}

}  // namespace

CDrwLightSource::CDrwLightSource(const CGeoBox& box, IDrwRenderScene* context, CDrwNodeLink* link)
    : CDrwNode(context, link), m_lightBox(box) {
  // Lights are found through the object index, never drawn.
  SetPassMask(0);
  // Only the centre goes through the link, so the box is neither turned nor scaled: a centre at x
  // = 1 under a link moved by 10 along x lands at 11.
  if (link) {
    CGeoTransform local;
    local.translation = box.GetCenter();
    CGeoTransform world;
    link->ComputeWorldTransform(world, local);
    const CGeoVector3 half = box.GetSize() * 0.5f;
    m_lightBox = {world.translation - half, world.translation + half};
  }
  // The entry takes m_lightBox as it stands, so the box must be in its final place by now.
  Register();
}

CDrwLightSource::CDrwLightSource(const CDrwLightSource& source, IDrwRenderScene* context)
    : CDrwNode(source, context), m_kind(source.m_kind), m_lightBox(source.m_lightBox) {
  // Index entries are made per node, so the copy needs its own.
  Register();
}

CDrwLightSource::~CDrwLightSource() {
  // Otherwise the index would go on naming a destroyed node.
  if (IDrwRenderScene* context = GetContext()) context->RemoveIndexItem(this, kDrwIndexLights);
}

void CDrwLightSource::Register() {
  if (IDrwRenderScene* context = GetContext()) context->AddIndexItem(this, kDrwIndexLights, m_lightBox);
}

// ---------------------------------------------------------------------------

CDrwLightSourcePoint::CDrwLightSourcePoint(const SDspPointLight& light, IDrwRenderScene* context,
                                           CDrwNodeLink* link)
    : CDrwLightSource(AroundPoint({light.position[0], light.position[1], light.position[2]}, light.range), context,
                      link),
      m_light(light) {
  m_kind = kDrwLightPoint;
  // The record's fourth word names the light kind; the draw records do not read it.
  m_light.unused = 2.0f;
  CGeoTransform local;
  local.translation = {light.position[0], light.position[1], light.position[2]};
  // While the base constructor ran, m_light did not exist and virtual calls could not reach this
  // class; setting the transform here brings the bounds up to date with the record in place.
  SetLocalTransform(local);
}

CDrwLightSourcePoint::CDrwLightSourcePoint(const CDrwLightSourcePoint& source, IDrwRenderScene* context)
    : CDrwLightSource(source, context), m_tag(source.m_tag), m_light(source.m_light) {
  SetLocalTransform(source.GetLocalTransform());
}

CDrwNode* CDrwLightSourcePoint::Clone(IDrwRenderScene* context) const {
  return new CDrwLightSourcePoint(*this, context == OwnContext() ? GetContext() : context);
}

void CDrwLightSourcePoint::UpdateBoundingBox() {
  const CGeoVector3 p = GetParentLink() ? GetWorldTransform().translation : GetLocalTransform().translation;
  m_light.position[0] = p.x;
  m_light.position[1] = p.y;
  m_light.position[2] = p.z;
  // This is where a new SetRange value takes effect: range 5 at x = 10 spans 5 to 15.
  m_lightBox = AroundPoint(p, m_light.range);
  // An unlinked light keeps the entry it registered with.
  if (GetContext() && GetParentLink()) GetContext()->MoveIndexItem(this, kDrwIndexLights, m_lightBox);
  Bounds().Clear();
  Bounds().SetBox(kDrwBoundsLight, m_lightBox);
}

void CDrwLightSourcePoint::ApplyToDrawParams(SDspDrawParams& params) const { params.AddPointLight(m_light, m_tag); }

void CDrwLightSourcePoint::GetBoundingSphere(CGeoSphere& out) const {
  // The radius is the range itself, tighter than the sphere in Bounds(), which encloses the box's
  // corners at about 1.73 times the range.
  out = CGeoSphere(m_light.range, {m_light.position[0], m_light.position[1], m_light.position[2]});
}

void CDrwLightSourcePoint::GetColour(float (&rgb)[3]) const {
  for (int i = 0; i < 3; ++i) rgb[i] = m_light.color[i];
}
