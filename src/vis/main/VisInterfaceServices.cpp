/*
 * Carries out the interface's requests on the visual world: picking, previews, labels, markers,
 * point effects and figure animations. Requests name entities by reference; Visual looks up the
 * node, and a cast to the needed interface decides whether the request applies, so a missing or
 * unsuited visual is skipped quietly. The picking methods share one pattern: collect nodes from
 * the scene into m_scratch, filter them with Pickable, measure a distance and sort nearest first.
 * The preview, way points, grid views and point effects belong to this object and go with it.
 */
#include "vis/main/VisInterfaceServices.h"

#include <algorithm>
#include <cmath>

#include "base/GeoRay.h"
#include "dsp/DspBaseMain.h"
#include "dsp/drw/DrwNode.h"
#include "gd/GdMain.h"
#include "gd/core/GdServices.h"
#include "gd/entity/GdEntity.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdPlayerBase.h"
#include "gd/world/GdWorld.h"
#include "geo/GeoCamera.h"
#include "geo/TrnQuadTree.h"
#include "log/LogCmdSender.h"
#include "log/LogTypeBase.h"
#include "vis/main/VisGridMarkers.h"
#include "vis/base/VisInterfaceTwin.h"
#include "vis/main/VisMain.h"
#include "vis/base/VisManager.h"
#include "vis/main/VisPreviewObject.h"
#include "vis/effect/VisPositionedFXNode.h"
#include "vis/figure/VisFigureBase.h"
#include "vis/node/VisNode.h"
#include "vis/overlay/VisWayPoint.h"
#include "vis/scene/VisScene.h"
#include "vis/view/VisTerrain.h"

namespace {

// A goto click or walk-dust effect: it leaves the services' list when it
// goes, by its own update past its end or with the visual world.
class CVisPointEffectNode final : public CVisPositionedFXNode {
 public:
  // The node enters the caller's list itself and keeps a reference to it, so the list must outlive
  // the node.
  CVisPointEffectNode(CVisScene& scene, const char* file, const CGeoVector3& point, std::vector<CDrwNode*>& live)
      : CVisPositionedFXNode(&scene, file, CGeoBox(-5, -5, -5, 5, 5, 5), point, 0.0f, 0), m_live(live) {
    m_live.push_back(this);
  }
  ~CVisPointEffectNode() override { std::erase(m_live, static_cast<CDrwNode*>(this)); }

 private:
  std::vector<CDrwNode*>& m_live;
};

IVisInterfaceTwin* TwinOf(CDrwNode* node) { return dynamic_cast<IVisInterfaceTwin*>(node); }
CVisNode* NodeOf(CDrwNode* node) { return dynamic_cast<CVisNode*>(node); }

// Used with stable sorts, so entries at equal distance keep the order in which the scene delivered
// them.
bool ByDistance(const SVisPick& a, const SVisPick& b) { return a.distance < b.distance; }

}  // namespace

// The field of view is the full horizontal angle in radians. At 90 degrees scaleX is 1, and an
// aspect of 1.6 makes scaleY 1.6; an aspect of 0 or less falls back to equal scales.
SVisPickView VisMakePickView(const CGeoTransform& camera, float fov, float aspect) {
  SVisPickView v;
  v.camera = camera;
  v.scaleX = 1.0f / std::tan(fov * 0.5f);
  v.scaleY = aspect > 0.0f ? v.scaleX * aspect : v.scaleX;
  // The display's perspective: infinite far plane, near plane 0.1.
  CGeoMatrix44 p;
  // With row vectors, w becomes the view depth z and the projected depth becomes (z - 0.1) / z: 0
  // at the near plane, 0.9 at z = 1, and closer to 1 the farther away.
  p.m[0][0] = v.scaleX;
  p.m[1][1] = v.scaleY;
  p.m[2][2] = 1.0f;
  p.m[2][3] = 1.0f;
  p.m[3][2] = -0.1f;
  p.m[3][3] = 0.0f;
  // InverseRigid relies on a camera transform without scale.
  v.viewProjection = MatrixFrom4x3(camera.InverseRigid()) * p;
  return v;
}

CGeoVector3 VisViewDirection(const SVisPickView& view, float ndcX, float ndcY) {
  // Undoes the projection's scales for a point at depth 1. With scaleX 2, ndcX 0.5 gives a
  // sideways part of 0.25. The result is not normalised, so callers that need distances must use
  // its length.
  return view.camera.TransformVector(CGeoVector3(ndcX / view.scaleX, ndcY / view.scaleY, 1.0f));
}

CVisInterfaceServices::CVisInterfaceServices(CVisMain& main)
    : m_main(main), m_wayPoints(std::make_unique<CVisWayPointSet>()) {}

// The grid views unregister from the world as they are destroyed, so this object must go while the
// world and the scene still exist.
CVisInterfaceServices::~CVisInterfaceServices() {
  DestroyGridMarkerViews();
  DeleteWayPoints();
  m_preview.reset();
  // Each leaves the list as it goes.
  while (!m_pointEffects.empty()) delete m_pointEffects.back();
}

CDrwNode* CVisInterfaceServices::Visual(const SGdEntityRef& ref) const {
  CVisManager* manager = CVisManager::Instance();
  return manager ? manager->GetVisual(ref) : nullptr;
}

const SGdEntityRef* CVisInterfaceServices::Pickable(const CDrwNode* node) const {
  // A node can be picked only when it is enabled and the manager knows its entity. Interface twins
  // then answer for their own pick volume, while other nodes need valid drawn bounds. The returned
  // reference belongs to the manager's records; callers copy it into the pick.
  if (!(node->GetFlags() & kDrwNodeEnabled)) return nullptr;
  CVisManager* manager = CVisManager::Instance();
  const SGdEntityRef* ref = manager ? manager->FindEntityRef(node) : nullptr;
  if (!ref) return nullptr;
  if (const auto* twin = dynamic_cast<const IVisInterfaceTwin*>(node)) {
    if (!twin->HasPickVolume()) return nullptr;
  } else if (!node->GetBounds().IsValid(kDrwBoundsDrawn)) {
    return nullptr;
  }
  return ref;
}

// ---- picking ---------------------------------------------------------------------------

VisPickList CVisInterfaceServices::PickEntitiesOnRay(const CGeoRay& ray, float parameter) const {
  VisPickList out;
  CVisScene* scene = m_main.GetScene();
  const float length = ray.direction.Length();
  // A ray without direction (no camera yet) meets nothing.
  if (!scene || !(length > 0.0f)) return out;
  // The scratch list is shared by the collecting methods, so none of them may be called while
  // another still walks it.
  m_scratch.clear();
  scene->CollectOnRay(ray, kPickDistance, 1u, m_scratch);
  for (CDrwNode* node : m_scratch) {
    const SGdEntityRef* ref = Pickable(node);
    if (!ref) continue;
    // Faded objects let the click through; a fading figure can still be taken.
    if (node->GetOpacity() < kMinPickOpacity && ref->category != kGdCategoryFigure) continue;
    SGeoHit hit;
    if (!node->IntersectRay(hit, ray, parameter)) continue;
    // A zero numerator is taken as a hit at the ray's origin without dividing.
    const float t = hit.numerator == 0.0f ? 0.0f : std::fabs(hit.GetT());
    // The parameter counts in direction lengths: t = 3 on a direction of length 2 is stored as 6.
    // This makes it comparable with the ground distance used for the cut below.
    out.push_back({t * length, node, *ref});
  }
  std::stable_sort(out.begin(), out.end(), ByDistance);
  // Nothing behind the ground the ray meets (with a little slack for feet
  // in the grass), and nothing far off.
  float cut = kTerrainCutMax;
  const STrnRayHit ground = IntersectTerrain(ray);
  // The margin lets objects slightly behind the ground point stay, but the sum is capped, so a
  // distant ground hit never extends the reach past kTerrainCutMax.
  if (ground.hit) cut = std::min((ground.point - ray.origin).Length() + kTerrainCutMargin, kTerrainCutMax);
  std::erase_if(out, [cut](const SVisPick& p) { return p.distance > cut; });
  return out;
}

VisPickList CVisInterfaceServices::CollectVisualsInFrustum(const SVisPickView& view, float distance) const {
  VisPickList out;
  CVisScene* scene = m_main.GetScene();
  if (!scene) return out;
  CGeoCamera volume(view.viewProjection);
  // The projection has no far plane of its own, so the caller's distance is applied to the volume
  // here.
  volume.ScaleDepth(distance);
  m_scratch.clear();
  scene->GetTree().CollectVisible(volume, 1, 0, 0, 1u, m_scratch);
  for (CDrwNode* node : m_scratch) {
    const SGdEntityRef* ref = Pickable(node);
    if (!ref) continue;
    const CDrwBounds& bounds = node->GetBounds();
    // The box test is skipped for nodes without valid drawn bounds. Pickable lets such twins
    // through on their pick volume, and they must not be lost here.
    if (bounds.IsValid(kDrwBoundsDrawn) && !volume.IsBoxVisible(bounds.box[kDrwBoundsDrawn])) continue;
    // The distance runs from the eye to the node's origin, not to the nearest point of its box.
    const float d = (node->GetWorldTransform().translation - volume.GetEye()).Length();
    out.push_back({d, node, *ref});
  }
  std::stable_sort(out.begin(), out.end(), ByDistance);
  return out;
}

VisPickList CVisInterfaceServices::CollectVisualsInSphere(const CGeoVector3& centre, float radius) const {
  VisPickList out;
  CVisScene* scene = m_main.GetScene();
  // Written as a negated comparison so that a NaN radius is refused along with zero and negative
  // ones.
  if (!scene || !(radius > 0.0f)) return out;
  const CGeoVector3 reach(radius, radius, radius);
  m_scratch.clear();
  // The box is only a first, wider selection. With radius 10, a node at offset (8, 0, 8) lies
  // inside it but is 11.3 away, so the distance test below drops it.
  scene->GetTree().CollectInBox(CGeoBox(centre - reach, centre + reach), 1u, m_scratch);
  for (CDrwNode* node : m_scratch) {
    const SGdEntityRef* ref = Pickable(node);
    if (!ref) continue;
    const float d = (node->GetWorldTransform().translation - centre).Length();
    if (d <= radius) out.push_back({d, node, *ref});
  }
  std::stable_sort(out.begin(), out.end(), ByDistance);
  return out;
}

VisPickList CVisInterfaceServices::CollectVisualsInScreenRect(const SVisPickView& view, const SVisRect& viewport,
                                                              const SVisRect& rect) const {
  VisPickList out;
  const float width = viewport.right - viewport.left, height = viewport.bottom - viewport.top;
  // The corners may come in either order, as when a selection is dragged up or to the left.
  const float left = std::min(rect.left, rect.right), right = std::max(rect.left, rect.right);
  const float top = std::min(rect.top, rect.bottom), bottom = std::max(rect.top, rect.bottom);
  const CGeoMatrix44& m = view.viewProjection;
  // The picks arrive sorted by distance from the eye, and filtering them in turn keeps that order.
  for (const SVisPick& pick : CollectVisualsInFrustum(view, m_main.GetMaxDistance())) {
    const CDrwBounds& bounds = pick.visual->GetBounds();
    // The reference box is preferred over the drawn one when it is valid.
    const CGeoBox& box =
        bounds.IsValid(kDrwBoundsReference) ? bounds.box[kDrwBoundsReference] : bounds.box[kDrwBoundsDrawn];
    float x0 = 0.0f, x1 = 0.0f, y0 = 0.0f, y1 = 0.0f;
    bool any = false;
    // The three bits of c choose min or max on each axis: c = 5 takes max x, min y and max z.
    for (int c = 0; c < 8; ++c) {
      const float x = (c & 1) ? box.max.x : box.min.x;
      const float y = (c & 2) ? box.max.y : box.min.y;
      const float z = (c & 4) ? box.max.z : box.min.z;
      float h[4];
      for (int k = 0; k < 4; ++k) h[k] = x * m.m[0][k] + y * m.m[1][k] + z * m.m[2][k] + m.m[3][k];
      // A corner behind the eye has no place on the screen.
      if (h[3] <= 1e-6f) continue;
      // Maps -1..1 to the viewport: 0.5 in a viewport from 0 to 800 lands at 600. The y line below
      // is flipped, because projected y grows upwards and screen y downwards.
      const float sx = viewport.left + (h[0] / h[3] * 0.5f + 0.5f) * width;
      const float sy = viewport.top + (0.5f - h[1] / h[3] * 0.5f) * height;
      if (!any) {
        x0 = x1 = sx;
        y0 = y1 = sy;
        any = true;
      } else {
        x0 = std::min(x0, sx);
        x1 = std::max(x1, sx);
        y0 = std::min(y0, sy);
        y1 = std::max(y1, sy);
      }
    }
    // The object's screen rectangle has to overlap the selection; merely touching an edge does not
    // count. An object with all corners behind the eye has no rectangle and is left out.
    if (any && x0 < right && x1 > left && y0 < bottom && y1 > top) out.push_back(pick);
  }
  return out;
}

STrnRayHit CVisInterfaceServices::IntersectTerrain(const CGeoRay& ray) const {
  const CVisTerrain* terrain = m_main.GetTerrainView();
  // No terrain or a ray without direction gives a default result, which callers read as no hit.
  if (!terrain || !(ray.direction.LengthSquared() > 0.0f)) return {};
  return terrain->IntersectRay(ray);
}

// ---- building preview --------------------------------------------------------------------

void CVisInterfaceServices::CreatePreviewObject(const std::string& file) {
  // The old preview goes first, even when there is no scene to hold a new one.
  m_preview.reset();
  if (CVisScene* scene = m_main.GetScene()) m_preview = std::make_unique<CVisPreviewObject>(*scene, file);
}

void CVisInterfaceServices::DeletePreviewObject() { m_preview.reset(); }

void CVisInterfaceServices::MovePreviewObject(const CGeoTransform& transform) {
  if (!m_preview) return;
  const CGdMain* gd = m_main.GetGdMain();
  const CGdWorld* world = gd ? gd->GetWorld() : nullptr;
  if (!world) return;
  const CGeoBox& box = m_preview->GetBounds().box[kDrwBoundsDrawn];
  const float halfX = (box.max.x - box.min.x) * 0.5f, halfZ = (box.max.z - box.min.z) * 0.5f;
  const float x = transform.translation.x, z = transform.translation.z;
  const float width = float(world->GetWorldSizeX()) * CGdWorld::kCellMetres;
  const float depth = float(world->GetWorldSizeY()) * CGdWorld::kCellMetres;
  // The whole footprint must stay on the map, otherwise the preview keeps its last place. On a map
  // 100 wide with halfX 5, x may run from just above 5 up to and including 95.
  if (!(x - halfX > 0.0f && x + halfX <= width && z - halfZ > 0.0f && z + halfZ <= depth)) return;
  CGeoTransform placed = transform;
  // The caller's height is replaced by the terrain's height plus 1.
  placed.translation.y = world->GetHeightField().GetHeightAtWorld(placed.translation) + 1.0f;
  m_preview->SetTransform(placed);
}

void CVisInterfaceServices::SetPreviewObjectState(float alpha, float red, float green, float blue, uint32_t useAlpha) {
  if (m_preview) m_preview->SetColour(alpha, red, green, blue, useAlpha);
}

// ---- markers and labels -------------------------------------------------------------------

void CVisInterfaceServices::ShowWayPoints(const std::vector<SGdPoint2>& points) {
  if (CVisScene* scene = m_main.GetScene()) m_wayPoints->Show(scene, points);
}

void CVisInterfaceServices::DeleteWayPoints() { m_wayPoints->Clear(); }

const std::vector<CVisWayPoint*>& CVisInterfaceServices::GetWayPoints() const { return m_wayPoints->GetFlags(); }

float CVisInterfaceServices::SelectionHighlightFactor() {
  const CDspBaseMain* display = GetDisplayDriver();
  return display && display->GetColorSpace() == kDspColorSpaceLinear ? kHighlightLinear : kHighlightGamma;
}

void CVisInterfaceServices::UpdateSelectionHighlight(const std::vector<SVisSelectionEntry>& entries) {
  for (const SVisSelectionEntry& e : entries) {
    IVisInterfaceTwin* twin = TwinOf(Visual(e.ref));
    if (!twin) continue;
    // These three kinds only raise the highlight and leave the selection kind as it was. Other
    // kinds reset the highlight to 1, and outside buildings they also set the selection kind.
    if (e.kind == 1 || e.kind == 6 || e.kind == 10) {
      twin->SetHighlightFactor(SelectionHighlightFactor());
    } else {
      twin->SetHighlightFactor(1.0f);
      if (e.ref.category != kGdCategoryBuilding) twin->SetSelectionKind(e.kind);
    }
  }
}

void CVisInterfaceServices::SetMarkerKinds(const std::vector<SVisSelectionEntry>& entries) {
  for (const SVisSelectionEntry& e : entries)
    if (CVisNode* node = NodeOf(Visual(e.ref))) node->SetDonutDecal(e.kind);
}

void CVisInterfaceServices::SetHealthBars(const std::vector<SVisEntityFlag>& entries) {
  for (const SVisEntityFlag& e : entries)
    if (CVisNode* node = NodeOf(Visual(e.ref))) node->ShowHealthBar(e.flag);
}

void CVisInterfaceServices::UpdateEntityLabels(const std::vector<SVisLabelEntry>& entries) {
  for (const SVisLabelEntry& e : entries) {
    CVisNode* node = NodeOf(Visual(e.ref));
    if (!node) continue;
    if (e.show) {
      // Works on a copy, so the extra 0.3 of height does not build up over repeated calls.
      CGeoVector3 offset = node->GetOverlayOffset();
      offset.y += 0.3f;
      node->ShowText(0, e.text, &offset, &e.colour);
    } else {
      node->RemoveText();
    }
  }
}

void CVisInterfaceServices::UpdateGroupLabels(const std::vector<SVisGroupLabelEntry>& groups) {
  for (const SVisGroupLabelEntry& g : groups) {
    CVisNode* anchor = NodeOf(Visual(g.anchor));
    if (!anchor) continue;
    if (!g.show) {
      anchor->RemoveText();
      continue;
    }
    const CGeoTransform& world = anchor->GetWorldTransform();
    CGeoVector3 sum;
    uint32_t count = 0;
    for (const SGdEntityRef& member : g.members) {
      // Members without a visual are left out of both sum and count, so they do not pull the label
      // aside. With none left, the label sits at the anchor.
      if (const CDrwNode* v = Visual(member)) {
        sum += v->GetWorldTransform().translation;
        ++count;
      }
    }
    const CGeoVector3 mean = count ? sum * (1.0f / float(count)) : world.translation;
    // The offset in the anchor's own axes, free of its scale.
    const CGeoVector3 d = mean - world.translation;
    // The squared length of one row stands for a uniform scale. At scale 2, a world offset of 3
    // along the first axis gives a dot product of 6; divided by 4 that is 1.5, which the anchor's
    // scale turns back into 3.
    const float scale = world.rotation.Row(0).LengthSquared();
    const float inv = scale > 0.0f ? 1.0f / scale : 1.0f;
    const CGeoVector3 local(world.rotation.Row(0).Dot(d) * inv, world.rotation.Row(1).Dot(d) * inv,
                            world.rotation.Row(2).Dot(d) * inv);
    const uint32_t white = 0xFFFFFFFFu;
    anchor->ShowText(0, g.text, &local, &white);
  }
}

void CVisInterfaceServices::ShowRallyPoints(const std::vector<SVisEntityFlag>& entries) {
  for (const SVisEntityFlag& e : entries)
    if (IVisInterfaceTwin* twin = TwinOf(Visual(e.ref))) twin->ShowRallyPoint(e.flag);
}

void CVisInterfaceServices::HideCategory(uint32_t category, uint32_t hide) {
  CVisManager* manager = CVisManager::Instance();
  if (!manager) return;
  // Only visuals that exist now are changed and the setting is not stored, so one created later is
  // unaffected. Disabled visuals also drop out of picking, because Pickable refuses them.
  for (const auto& [ref, visual] : manager->GetVisuals()) {
    if (ref.category != category || !visual) continue;
    if (hide) {
      visual->RemoveFlags(kDrwNodeEnabled);
    } else {
      visual->AddFlags(kDrwNodeEnabled);
    }
  }
}

void CVisInterfaceServices::SpawnPointEffect(const char* file, const CGeoVector3& point) {
  if (CVisScene* scene = m_main.GetScene()) new CVisPointEffectNode(*scene, file, point, m_pointEffects);
}

void CVisInterfaceServices::ShowGotoEffect(const CGeoVector3& point) { SpawnPointEffect(kGotoEffect, point); }

// ---- figure requests ------------------------------------------------------------------------

CVisFigureBase* CVisInterfaceServices::FigureVisual(const SGdEntityRef& ref) const {
  // Null for a missing visual as well as for one that is no figure, so the callers need a single
  // check.
  return dynamic_cast<CVisFigureBase*>(Visual(ref));
}

void CVisInterfaceServices::PlayFigureAnimation(const SGdEntityRef& ref, const std::string& name, bool loop) {
  // The extension is added here, so names must come without it; the talk animation's path follows
  // the same rule.
  if (CVisFigureBase* figure = FigureVisual(ref)) figure->PlayAnimationFile(name + ".ska", loop);
}

void CVisInterfaceServices::SetFigureAnimationFlag(const SGdEntityRef& ref) {
  if (CVisFigureBase* figure = FigureVisual(ref)) figure->RequestStopSpeech();
}

void CVisInterfaceServices::PlayTalkAnimation(const SGdEntityRef& ref, const std::string& path, float seconds,
                                              bool gesture) {
  if (CVisFigureBase* figure = FigureVisual(ref)) figure->StartSpeech(path + ".ska", seconds, gesture);
}

void CVisInterfaceServices::PlayAvatarEmote(const std::string& emote) {
  const CLogTypeBase* session = m_main.GetLogType();
  const CLogCmdSender* sender = session ? session->GetCmdSender() : nullptr;
  const auto* player = dynamic_cast<const CGdPlayerBase*>(sender ? sender->GetLocalPlayer() : nullptr);
  // The registry is fetched only when a player was found, so a registry on the next line also
  // means a valid player. A break anywhere in the chain ends without an emote.
  CGdIdAdministration* registry = player ? GetGdIdAdministration() : nullptr;
  const CGdEntity* avatar = registry ? registry->GetEntity(player->GetAvatarFigure()) : nullptr;
  if (!avatar) return;
  if (CVisFigureBase* figure = FigureVisual(avatar->GetRef())) figure->PlayEmoteByName(emote);
}

void CVisInterfaceServices::SpawnWalkDust(const CGeoVector3& point) { SpawnPointEffect(kWalkDustEffect, point); }

// ---- grid marker views ----------------------------------------------------------------------

void CVisInterfaceServices::CreateGridMarkerViews() {
  // Old views are removed before the checks, so a call without a scene or world leaves none, and
  // two sets never listen at once.
  DestroyGridMarkerViews();
  CVisScene* scene = m_main.GetScene();
  CGdMain* gd = m_main.GetGdMain();
  CGdWorld* world = gd ? gd->GetWorld() : nullptr;
  if (!scene || !world) return;
  m_handBits = std::make_unique<CVisHandBlockBits>(*scene, *world);
  m_waterBits = std::make_unique<CVisWaterBlockBits>(*scene, *world);
  // Unlike the two block views, which build their markers at once, this one starts hidden and
  // builds on the first ShowHeightmapView with a nonzero value.
  m_heightmap = std::make_unique<CVisAviaticHeightmapView>(*scene, *world);
}

void CVisInterfaceServices::DestroyGridMarkerViews() {
  m_handBits.reset();
  m_waterBits.reset();
  m_heightmap.reset();
}

void CVisInterfaceServices::UpdateBlockBits(uint32_t shown) {
  // Before CreateGridMarkerViews there are no views and the request is dropped, not remembered.
  if (m_handBits) m_handBits->SetShown(shown);
  if (m_waterBits) m_waterBits->SetShown(shown);
}

void CVisInterfaceServices::ShowHeightmapView(uint32_t shown) {
  if (m_heightmap && m_heightmap->IsShown() != (shown != 0)) m_heightmap->SetShown(shown);
}
