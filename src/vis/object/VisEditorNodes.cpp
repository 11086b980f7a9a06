/*
 * Draws editor and debug shapes for areas, script zones, portal points and sound zones.
 * Construction builds meshes and materials, hangs draw nodes below the visual, files it in the
 * scene's index and registers it as a listener of its entity. Position changes then move the node,
 * its index entry and its pick volume where it has one, while the `Update` of resizable shapes
 * polls the entity for a new radius or box. When the entity is destroyed, the visual unregisters,
 * clears its entity pointers and deletes itself, so the destructors accept a null entity.
 */
#include "vis/object/VisEditorNodes.h"

#include <algorithm>

#include "base/GeoRay.h"
#include "dsp/DspHelperMeshes.h"
#include "dsp/DspQuadMesh.h"
#include "dsp/drw/DrwNodeLink.h"
#include "dsp/drw/DrwRenderScene.h"
#include "gd/entity/GdEntityArea.h"
#include "gd/world/GdEntityZone.h"
#include "gd/world/GdPortalPoint.h"
#include "vis/base/VisManager.h"
#include "vis/sound/VisSound.h"

namespace {

constexpr float kWhite[3] = {1.0f, 1.0f, 1.0f};
constexpr float kBlack[3] = {0.0f, 0.0f, 0.0f};
constexpr float kMarkerRed[3] = {1.0f, 0.0f, 0.0f};
constexpr float kAtmosphereColour[3] = {0.0f, 1.0f, 0.0f};
constexpr float kMusicColour[3] = {1.0f, 0.0f, 1.0f};
constexpr float kMusicOpacity = 0.5f;

// The marker's colour: diffuse 0.7 and ambient 0.3 of it.
void SetMarkerColour(CDspSingleColorMaterial& material, const float colour[3]) {
  // Red (1, 0, 0) gives 0.7 and 0.3 in the first channel, which add up to the full colour.
  for (int i = 0; i < 3; ++i) {
    material.block.diffuse[i] = 0.7f * colour[i];
    material.block.second[i] = 0.3f * colour[i];
  }
}

// The kind-0 box as the quadtree files it: never below the ground plane.
CGeoBox TreeBox(const CDrwNode& node) {
  CGeoBox box = node.GetBounds().box[kDrwBoundsDrawn];
  // A sphere of radius 5 around a point at height 0 spans -5 to 5 and is filed as 0 to 5.
  box.min.y = std::max(box.min.y, 0.0f);
  return box;
}

// The box moved to be centred on `centre`, its size kept.
CGeoBox Recentred(const CGeoBox& box, const CGeoVector3& centre) {
  // A box of size 4 x 2 x 4 moved to (10, 1, 10) spans 8 to 12, 0 to 2 and 8 to 12.
  const CGeoVector3 half = box.GetSize() * 0.5f;
  return CGeoBox(centre.x - half.x, centre.y - half.y, centre.z - half.z, centre.x + half.x, centre.y + half.y,
                 centre.z + half.z);
}

void Unregister(IDrwRenderScene* context, CGdEntityPositioned* entity, const CDrwNode* node) {
  CVisManager* manager = VisServicesOf(context);
  // Only when the manager lists this very node: a different visual registered for the same entity
  // must stay.
  if (manager && entity && manager->GetVisual(entity->GetRef()) == node) manager->UnregisterVisual(entity->GetRef());
}

}  // namespace

// Makes x and z relative to the box's centre, because the mesh hangs below a node that the
// entity's transform places; y is passed through unchanged. With x from 10 to 14, cx is 12 and the
// result runs from -2 to 2.
void VisZoneRectangle(const CGeoBox& box, float lo[3], float hi[3]) {
  const float cx = 0.5f * (box.min.x + box.max.x);
  const float cz = 0.5f * (box.min.z + box.max.z);
  lo[0] = box.min.x - cx;
  lo[1] = box.min.y;
  lo[2] = box.min.z - cz;
  hi[0] = box.max.x - cx;
  hi[1] = box.max.y;
  hi[2] = box.max.z - cz;
}

// ---- editor visualisation node

CVisEditorVisualisationNode::CVisEditorVisualisationNode(IDrwRenderScene* context, CGdEntityPositioned* entity,
                                                         const float colour[3])
    : CVisNotificationNode(context, entity), m_positioned(entity), m_markerMaterial(kBlack, uint8_t{0}) {
  std::copy(colour, colour + 3, m_colour);
  // Registered through the listener base; the removal uses the same cast, since with several base
  // classes the pointer values can differ.
  entity->AddListener(static_cast<CGdEntityPositionedListener*>(this), kListenerTag);
  m_markerMaterial.block.alpha = kMarkerOpacity;
  m_markerMaterial.priorities[0] = kMarkerPriority;
  SetMarkerColour(m_markerMaterial, kMarkerRed);

  const CGeoVector3 at = entity->GetTransform().translation;
  // Kept in world space: for an entity at y = 3 the centre is at 4 and the sphere spans 3 to 5.
  // The drawn marker gets the same lift as a local offset.
  m_pick = CGeoSphere(1.0f, CGeoVector3(at.x, at.y + 1.0f, at.z));

  m_markerMesh = std::make_unique<CSphereMesh>();
  m_markerMesh->SetRadius(1.0f);
  m_marker = new CDrwMeshNode(m_markerMesh.get(), nullptr, &m_markerMaterial, context, new CDrwNodeLinkDefault(this));
  CGeoTransform up;
  up.translation = CGeoVector3(0.0f, 1.0f, 0.0f);
  m_marker->SetLocalTransform(up);
}

CVisEditorVisualisationNode::~CVisEditorVisualisationNode() {
  // The entry exists only once a shape has been attached.
  if (m_inTree)
    if (IDrwRenderScene* scene = GetContext()) scene->RemoveIndexItem(this, 0);
  // Null when the entity went first; its handler has then removed the listener already.
  if (m_positioned) m_positioned->RemoveListener(static_cast<CGdEntityPositionedListener*>(this));
  // The draw nodes go before the meshes and materials they show.
  SetMainNode(nullptr);
  delete m_marker;
  m_marker = nullptr;
}

// The last step of both shape calls. The mesh stays owned by the caller's member, and the draw
// node only shows it.
void CVisEditorVisualisationNode::AttachShape(CDspMesh* mesh) {
  m_shapeMaterial = std::make_unique<CDspSingleColorMaterial>(m_colour, uint8_t{0});
  SetMainNode(new CDrwMeshNode(mesh, nullptr, m_shapeMaterial.get(), GetContext(), new CDrwNodeLinkDefault(this)));
  // Placed before the bounds are read, as the editor box and the index entry are taken from them.
  SetLocalTransform(m_positioned->GetTransform());
  m_editorBox = GetBounds().box[kDrwBoundsDrawn];
  if (IDrwRenderScene* scene = GetContext(); scene && !m_inTree) {
    scene->AddIndexItem(this, 0, GetBounds().box[kDrwBoundsDrawn]);
    m_inTree = 1;
  }
}

void CVisEditorVisualisationNode::CreateSphereShape(const float words[3], float radius) {
  // These three numbers are only stored: the mesh takes nothing but the radius, and its place
  // comes from the node's transform.
  std::copy(words, words + 3, m_areaWords);
  m_radius = radius;
  m_rectangle.reset();
  m_sphere = std::make_unique<CSphereMesh>();
  m_sphere->SetRadius(radius);
  AttachShape(m_sphere.get());
  m_sphereShape = 1;
}

// The corners are relative to the node, as `VisZoneRectangle` gives them.
void CVisEditorVisualisationNode::CreateRectangleShape(const CGeoVector3& corner0, const CGeoVector3& corner1) {
  m_corners[0] = corner0;
  m_corners[1] = corner1;
  m_sphere.reset();
  m_rectangle = std::make_unique<CDspQuadMesh>(false);
  const float a[3] = {corner0.x, corner0.y, corner0.z};
  const float b[3] = {corner1.x, corner1.y, corner1.z};
  m_rectangle->SetBox(a, b);
  AttachShape(m_rectangle.get());
  m_sphereShape = 0;
}

// Tests the small sphere around the marker and not the shape, so a wide area can be picked only at
// its marker.
bool CVisEditorVisualisationNode::IntersectRay(SGeoHit& out, const CGeoRay& ray, float) const {
  out = ray.IntersectSphere(m_pick);
  return out.IsHit();
}

// Nothing to poll here, since placement arrives through the listener; the classes whose shape can
// change size override this.
bool CVisEditorVisualisationNode::Update(CDspView*) { return true; }

void CVisEditorVisualisationNode::SetShapeRadius(float radius) {
  // Rewriting the circles locks the vertex buffer: only on a change.
  if (!m_sphere || m_radius == radius) return;
  m_radius = radius;
  m_sphere->SetRadius(radius);
}

void CVisEditorVisualisationNode::OnVisPositionChanged(CGdEntityPositioned* entity, const CGeoVector3&) {
  const CGeoTransform transform = entity->GetTransform();
  SetLocalTransform(transform);
  const CGeoVector3& at = transform.translation;
  m_pick.center = CGeoVector3(at.x, at.y + 1.0f, at.z);
  // Follows the new transform, because the box comes from the node's bounds. The editor box below
  // is only shifted and keeps its size.
  if (IDrwRenderScene* scene = GetContext(); scene && m_inTree) scene->MoveIndexItem(this, 0, TreeBox(*this));
  m_editorBox = Recentred(m_editorBox, at);
}

// The node must have been made with `new`, as it deletes itself here. Clearing the pointer keeps
// the destructor from removing the listener a second time, and the delete comes last because no
// member may be used after it.
void CVisEditorVisualisationNode::OnEntityPositionedDestroyed(CGdEntityPositioned* entity) {
  Unregister(GetContext(), entity, this);
  entity->RemoveListener(static_cast<CGdEntityPositionedListener*>(this));
  m_positioned = nullptr;
  delete this;
}

// ---- areas and script zones

namespace {

// Takes any area type that offers a transform and a radius.
template <class TArea>
void CreateAreaSphere(CVisEditorVisualisationNode& node, const TArea& area) {
  const CGeoVector3 at = area.GetTransform().translation;
  const float words[3] = {at.x, at.y, at.z};
  node.CreateSphereShape(words, area.GetRadius());
}

}  // namespace

CVisEditorDefenseArea::CVisEditorDefenseArea(IDrwRenderScene* context, CGdEntityAreaDefense* area)
    : CVisEditorVisualisationNode(context, area, kWhite) {
  CreateAreaSphere(*this, *area);
}

bool CVisEditorDefenseArea::Update(CDspView*) {
  // The downcast holds because the constructor accepts no other entity type. The radius is polled,
  // since the position callback does not touch it.
  if (const auto* area = static_cast<const CGdEntityAreaDefense*>(Positioned())) SetShapeRadius(area->GetRadius());
  return true;
}

CVisEditorNoBuildArea::CVisEditorNoBuildArea(IDrwRenderScene* context, CGdEntityAreaNoBuild* area)
    : CVisEditorVisualisationNode(context, area, kWhite) {
  CreateAreaSphere(*this, *area);
}

bool CVisEditorNoBuildArea::Update(CDspView*) {
  if (const auto* area = static_cast<const CGdEntityAreaNoBuild*>(Positioned())) SetShapeRadius(area->GetRadius());
  return true;
}

CVisEditorScriptZone::CVisEditorScriptZone(IDrwRenderScene* context, CGdEntityScriptZone* zone)
    : CVisEditorVisualisationNode(context, zone, kWhite) {
  // The shape is chosen once, here; `Update` later asks the node, not the zone, which one it has.
  if (zone->GetUseSphere()) {
    const SGdZoneSphere& circle = zone->GetSphere();
    const float words[3] = {circle.x, circle.y, circle.z};
    CreateSphereShape(words, circle.radius);
  } else {
    float lo[3], hi[3];
    VisZoneRectangle(zone->GetBox(), lo, hi);
    CreateRectangleShape(CGeoVector3(lo[0], lo[1], lo[2]), CGeoVector3(hi[0], hi[1], hi[2]));
  }
}

bool CVisEditorScriptZone::Update(CDspView*) {
  const auto* zone = static_cast<const CGdEntityScriptZone*>(Positioned());
  // No entity is left to read from, but the node still does not ask to be removed.
  if (!zone) return true;
  if (IsSphere()) {
    SetShapeRadius(zone->GetSphere().radius);
  } else if (CDspQuadMesh* mesh = GetRectangleMesh()) {
    float lo[3], hi[3];
    VisZoneRectangle(zone->GetBox(), lo, hi);
    // Written at every update, without the comparison that guards the radius.
    mesh->SetBox(lo, hi);
  }
  return true;
}

// ---- portal point

CVisEditorPortalPoint::CVisEditorPortalPoint(IDrwRenderScene* context, CGdPortalPoint* point)
    : CVisNotificationNode(context, point), m_point(point) {
  // Concerns this node alone; the visible model is the separate main node made below.
  RemoveFlags(kDrwNodeDrawable | kDrwNodeFogHidden);
  CDrwResource* mesh = m_meshes.TakeFile(kMeshFile);
  SetLocalTransform(point->GetTransform());
  if (mesh) {
    SetMainNode(new CDrwMeshFileNode(mesh, context, new CDrwNodeLinkDefault(this)));
    // Brings the placement up to date with the model in place, before the bounds are read for the
    // index.
    UpdateWorldTransform();
    AttachListener();
  }
  // Filed even when the mesh is missing, so the destructor can remove the entry without keeping a
  // flag.
  if (context) context->AddIndexItem(this, 0, GetBounds().box[kDrwBoundsDrawn]);
}

CVisEditorPortalPoint::~CVisEditorPortalPoint() {
  DetachListener();
  if (IDrwRenderScene* scene = GetContext()) scene->RemoveIndexItem(this, 0);
  // Done in the body, before the members are destroyed, so the draw node goes while its mesh is
  // still held.
  SetMainNode(nullptr);
}

void CVisEditorPortalPoint::AttachListener() {
  // The flag pairs one registration with one removal, however often either method is called.
  if (!m_point || m_listening) return;
  m_point->AddListener(static_cast<CGdEntityPositionedListener*>(this), kListenerTag);
  m_listening = 1;
}

void CVisEditorPortalPoint::DetachListener() {
  if (!m_point || !m_listening) return;
  m_point->RemoveListener(static_cast<CGdEntityPositionedListener*>(this));
  m_listening = 0;
}

void CVisEditorPortalPoint::OnVisPositionChanged(CGdEntityPositioned* entity, const CGeoVector3&) {
  SetLocalTransform(entity->GetTransform());
  // Passes the drawn box as it is, without the clamp to the ground that `TreeBox` applies.
  if (IDrwRenderScene* scene = GetContext()) scene->MoveIndexItem(this, 0, GetBounds().box[kDrwBoundsDrawn]);
}

void CVisEditorPortalPoint::OnEntityPositionedDestroyed(CGdEntityPositioned* entity) {
  Unregister(GetContext(), entity, this);
  // Has to come before the pointer is cleared, which it needs. The destructor calls it again,
  // finds null and returns.
  DetachListener();
  m_point = nullptr;
  delete this;
}

// ---- sound zone debug node

void CVisSoundDebugNode::CVisSoundDebugHideNode::Render(CDrwRenderList& list, float farDepth) {
  // Asked at each draw, so the shapes can be switched on and off while the nodes exist; without a
  // sound object nothing is drawn.
  const CVisSound* sound = GetVisSound();
  if (sound && sound->IsDebugShapesOn()) CDrwMeshNode::Render(list, farDepth);
}

// Passes the zone as common base and as its own type. The other typed pointer stays null, which is
// how the kinds are told apart later.
CVisSoundDebugNode::CVisSoundDebugNode(IDrwRenderScene* context, CGdEntityAtmoZone* zone)
    : CVisSoundDebugNode(context, zone, zone, nullptr) {}

CVisSoundDebugNode::CVisSoundDebugNode(IDrwRenderScene* context, CGdEntityMusicZone* zone)
    : CVisSoundDebugNode(context, zone, nullptr, zone) {}

CVisSoundDebugNode::CVisSoundDebugNode(IDrwRenderScene* context, CGdEntityZone* zone, CGdEntityAtmoZone* atmo,
                                       CGdEntityMusicZone* music)
    : CVisNotificationNode(context, zone), m_atmo(atmo), m_music(music) {
  // Music zones are drawn at opacity 0.5 and therefore take the blended priority; atmosphere zones
  // take the opaque one.
  if (m_music) {
    m_material = std::make_unique<CDspSingleColorMaterial>(kMusicColour, kMusicOpacity, uint8_t{0});
    m_material->priorities[0] = CDspMaterial::kPriorityBlended;
  } else {
    m_material = std::make_unique<CDspSingleColorMaterial>(kAtmosphereColour, uint8_t{0});
    m_material->priorities[0] = CDspMaterial::kPriorityOpaque;
  }
  CDspMesh* mesh = nullptr;
  if (zone->GetUseSphere()) {
    mesh = CreateSphereMesh(zone->GetSphere().radius);
  } else {
    float lo[3], hi[3];
    VisZoneRectangle(zone->GetBox(), lo, hi);
    mesh = CreateBoxMesh(lo, hi);
  }
  SetMainNode(new CVisSoundDebugHideNode(mesh, nullptr, m_material.get(), context, new CDrwNodeLinkDefault(this)));
  SetLocalTransform(zone->GetTransform());
  // Filed after the transform is set, so that the box is the placed one.
  if (context) context->AddIndexItem(this, 0, GetBounds().box[kDrwBoundsDrawn]);
  m_pickBox = GetBounds().box[kDrwBoundsDrawn];
  zone->AddListener(static_cast<CGdEntityPositionedListener*>(this), kListenerTag);
}

CVisSoundDebugNode::~CVisSoundDebugNode() {
  // Null when the entity was destroyed first, as its handler clears both pointers.
  if (CGdEntityZone* zone = Zone()) zone->RemoveListener(static_cast<CGdEntityPositionedListener*>(this));
  if (IDrwRenderScene* scene = GetContext()) scene->RemoveIndexItem(this, 0);
  // The draw node only borrows the mesh and the material, so it must go before the smart pointers
  // free them.
  SetMainNode(nullptr);
}

// At most one of the two pointers is set. After the entity has gone both are null, and so is the
// result.
CGdEntityZone* CVisSoundDebugNode::Zone() const {
  if (m_atmo) return m_atmo;
  return m_music;
}

// Leaves the sphere as the only mesh, and `Update` picks its branch by the mesh that exists.
CSphereMesh* CVisSoundDebugNode::CreateSphereMesh(float radius) {
  m_radius = radius;
  m_sphere = std::make_unique<CSphereMesh>();
  m_sphere->SetRadius(radius);
  m_rectangle.reset();
  return m_sphere.get();
}

CDspQuadMesh* CVisSoundDebugNode::CreateBoxMesh(const float corner0[3], const float corner1[3]) {
  m_rectangle = std::make_unique<CDspQuadMesh>(false);
  m_rectangle->SetBox(corner0, corner1);
  m_sphere.reset();
  return m_rectangle.get();
}

void CVisSoundDebugNode::MoveInTree() {
  if (IDrwRenderScene* scene = GetContext()) scene->MoveIndexItem(this, 0, TreeBox(*this));
}

bool CVisSoundDebugNode::Update(CDspView*) {
  const CGdEntityZone* zone = Zone();
  if (!zone) return true;
  if (m_sphere) {
    // The sphere is rewritten only when the radius differs, the box below at every update.
    if (m_radius != zone->GetSphere().radius) {
      m_radius = zone->GetSphere().radius;
      m_sphere->SetRadius(m_radius);
    }
  } else if (m_rectangle) {
    float lo[3], hi[3];
    VisZoneRectangle(zone->GetBox(), lo, hi);
    m_rectangle->SetBox(lo, hi);
  }
  // The shape may have changed size above, so the placement is refreshed first; the pick box and
  // the tree entry both read the bounds afterwards.
  UpdateWorldTransform();
  m_pickBox = GetBounds().box[kDrwBoundsDrawn];
  MoveInTree();
  return true;
}

// Uses the whole box, so a spherical zone is also hit in the corners outside its sphere.
bool CVisSoundDebugNode::IntersectRay(SGeoHit& out, const CGeoRay& ray, float) const {
  out = ray.IntersectBox(m_pickBox);
  return out.IsHit();
}

void CVisSoundDebugNode::OnVisPositionChanged(CGdEntityPositioned* entity, const CGeoVector3&) {
  const CGeoTransform transform = entity->GetTransform();
  SetLocalTransform(transform);
  MoveInTree();
  // Only shifted here; the next `Update` takes it from the bounds again.
  m_pickBox = Recentred(m_pickBox, transform.translation);
}

void CVisSoundDebugNode::OnEntityPositionedDestroyed(CGdEntityPositioned* entity) {
  Unregister(GetContext(), entity, this);
  entity->RemoveListener(static_cast<CGdEntityPositionedListener*>(this));
  // With both pointers null, `Zone` gives null and the destructor does not remove the listener
  // again.
  m_atmo = nullptr;
  m_music = nullptr;
  delete this;
}
