/*
 * Carries the interface's questions and marks over to the running visual world. Calls that need
 * the visual main fetch it through a stored source and go on to its interface services; when
 * either is missing they do nothing or return an empty or neutral answer. Picking turns the
 * current camera and view rectangle into a pick view, lets the services find the visuals, and
 * ToGUI turns the hits into game entities with a fog mark. The building ghost lives in the
 * services, while the tool effect is held here by a handle.
 */
#include "gui/GUIVisVisualWorld.h"

#include <cmath>

#include "base/GeoMatrix.h"
#include "base/GeoRay.h"
#include "base/GeoTransform.h"
#include "dsp/DspView.h"
#include "dsp/drw/DrwNode.h"
#include "gd/GdMain.h"
#include "gd/entity/GdEntity.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/world/GdWorld.h"
#include "gui/GUIHelpers.h"
#include "trn/TrnCoverageMap.h"
#include "trn/TrnMain.h"
#include "ui/UIToolkit.h"
#include "vis/camera/VisCameraController.h"
#include "vis/main/VisInterfaceServices.h"
#include "vis/main/VisMain.h"
#include "vis/base/VisManager.h"
#include "vis/main/VisPreviewObject.h"
#include "vis/effect/VisFxNodeBase.h"
#include "vis/sound/VisSound.h"
#include "vis/view/VisTerrain.h"

namespace {

// The services take the reach from the direction's length, so a unit direction (0, 0, 1) becomes
// (0, 0, 10000). A zero ray stays zero.
CGeoRay Segment(const SGUIRay& ray) {
  return CGeoRay(ray.origin, ray.direction * CGUIVisVisualWorld::kRayLength);
}

SVisRect ToVis(const SUIRect& r) { return {r.left, r.top, r.right, r.bottom}; }

}  // namespace

CGUIVisVisualWorld::CGUIVisVisualWorld(VisMainSource visMain, CameraSource camera, ViewSource view)
    : m_visMain(std::move(visMain)), m_camera(std::move(camera)), m_view(std::move(view)) {}

CVisMain* CGUIVisVisualWorld::Vis() const { return m_visMain ? m_visMain() : nullptr; }

CVisInterfaceServices* CGUIVisVisualWorld::Services() const {
  CVisMain* vis = Vis();
  return vis ? vis->GetInterfaceServices() : nullptr;
}

// Without a source the view is the whole virtual screen.
SUIRect CGUIVisVisualWorld::ViewRect() const { return m_view ? m_view() : SUIRect{0.0f, 0.0f, 1024.0f, 768.0f}; }

// On false the output is left untouched, so callers must test the result before using the view.
bool CGUIVisVisualWorld::GetPickView(SVisPickView& out) const {
  const CVisCameraController* camera = m_camera ? m_camera() : nullptr;
  if (!camera) return false;
  // The aspect of the picture the camera draws: its view's viewport, or the
  // view rectangle in screen pixels.
  float aspect = 0.0f;
  if (const CDspView* view = camera->GetView()) {
    uint32_t x = 0, y = 0, w = 0, h = 0;
    view->GetViewport(x, y, w, h);
    // A viewport with no width or height leaves the aspect at 0, which leads to the fallback
    // below.
    if (w && h) aspect = float(w) / float(h);
  }
  if (aspect <= 0.0f) {
    const SUIScreenScale& scale = UIGetScreenScale();
    const SUIRect r = ViewRect();
    // Virtual units are stretched to the real screen, so their own ratio would be wrong. 1024 x
    // 768 shown on 1920 x 1080 has scales 1.875 and 1.40625 and gives 1.78, not 1.33.
    const float w = r.Width() * scale.virtualToPixelX, h = r.Height() * scale.virtualToPixelY;
    // An empty view rectangle would divide by zero; 4:3 stands in.
    aspect = w > 0.0f && h > 0.0f ? w / h : 4.0f / 3.0f;
  }
  out = VisMakePickView(camera->GetTransform(), camera->GetFov(), aspect);
  return true;
}

SGUIRay CGUIVisVisualWorld::GetScreenRay(float x, float y) const {
  SVisPickView view;
  if (!GetPickView(view)) return {};
  const SUIRect r = ViewRect();
  if (r.Width() <= 0.0f || r.Height() <= 0.0f) return {};
  // Maps the view rectangle to -1..1 with y turned round, since screen y grows downwards. In a
  // 1024 x 768 view at the origin, the point (256, 192) gives (-0.5, 0.5), and the centre gives
  // (0, 0).
  const float ndcX = 2.0f * (x - r.left) / r.Width() - 1.0f;
  const float ndcY = 1.0f - 2.0f * (y - r.top) / r.Height();
  const CGeoVector3 d = VisViewDirection(view, ndcX, ndcY);
  const float length = d.Length();
  // Written as a negation so that a NaN length is caught as well as zero.
  if (!(length > 0.0f)) return {};
  return {view.camera.translation, d * (1.0f / length)};
}

// Keeps the order of the services' list. Visuals whose reference leads to no entity are dropped,
// so a returned pick has a non-null entity.
GUIPickList CGUIVisVisualWorld::ToGUI(const std::vector<SVisPick>& picks, bool withDistance) const {
  GUIPickList out;
  CVisMain* vis = Vis();
  CGdMain* gd = vis ? vis->GetGdMain() : nullptr;
  if (!gd) return out;
  const bool fog = IsFOWDisplayFlagSet();
  for (const SVisPick& p : picks) {
    CGdEntity* entity = gd->GetIdAdministration().GetEntityByRef(p.ref);
    // The entity found must also be of the category the visual was made for, else the pick is
    // dropped.
    if (!entity || entity->GetCategory() != p.ref.category) continue;
    SGUIPick pick;
    pick.distance = withDistance ? p.distance : 0.0f;
    pick.entity = entity;
    if (fog) {
      const CGeoVector3& at = p.visual->GetWorldTransform().translation;
      // Ground that is explored but out of sight counts as fogged. With the fog display off the
      // mark stays false.
      pick.fogged = (GetFogOfWarFlagsAt(at.x, at.z) & kGUIFogInSight) == 0;
    }
    out.push_back(pick);
  }
  return out;
}

GUIPickList CGUIVisVisualWorld::PickEntities(const SGUIRay& ray, float factor) const {
  CVisInterfaceServices* services = Services();
  if (!services) return {};
  return ToGUI(services->PickEntitiesOnRay(Segment(ray), factor), true);
}

GUIPickList CGUIVisVisualWorld::CollectVisualsInScreenRect(const SGUIScreenRect& rect) const {
  CVisInterfaceServices* services = Services();
  SVisPickView view;
  if (!services || !GetPickView(view)) return {};
  const SUIRect viewport = ViewRect();
  const SVisRect selection{rect.left, rect.top, rect.right, rect.bottom};
  // Rectangle picks have no ray to measure along, so their distances are reported as 0.
  return ToGUI(services->CollectVisualsInScreenRect(view, ToVis(viewport), selection), false);
}

GUIPickList CGUIVisVisualWorld::CollectVisualsInFrustum() const {
  CVisInterfaceServices* services = Services();
  SVisPickView view;
  if (!services || !GetPickView(view)) return {};
  // Reaches as far as the services' selection distance, not the length of a pick ray.
  return ToGUI(services->CollectVisualsInFrustum(view, CVisInterfaceServices::kSelectionDistance), false);
}

bool CGUIVisVisualWorld::IntersectTerrain(const SGUIRay& ray, CGeoVector3& point) const {
  CVisInterfaceServices* services = Services();
  if (!services) return false;
  const STrnRayHit hit = services->IntersectTerrain(Segment(ray));
  if (!hit.hit) return false;
  // Written on a hit alone; after a miss the caller's point keeps its old value.
  point = hit.point;
  return true;
}

bool CGUIVisVisualWorld::IsFOWDisplayFlagSet() const {
  const CVisMain* vis = Vis();
  return vis && vis->IsFOWDisplayFlagSet();
}

// When a link in the chain is missing the answer is explored and in sight, so that a missing fog
// map hides nothing from the interface.
uint32_t CGUIVisVisualWorld::GetFogOfWarFlagsAt(float x, float z) const {
  constexpr uint32_t kClear = kGUIFogExplored | kGUIFogInSight;
  const CVisMain* vis = Vis();
  if (!vis || !vis->IsFOWDisplayFlagSet()) return kClear;
  const CVisTerrain* terrain = vis->GetTerrainView();
  const CTrnMain* main = terrain ? terrain->GetTerrainMain() : nullptr;
  const CGdMain* gd = vis->GetGdMain();
  const CGdWorld* world = gd ? gd->GetWorld() : nullptr;
  if (!main || !world) return kClear;
  const CTrnCoverageMap& map = main->GetCoverageMap();
  // No fog computed yet: nothing can be told apart.
  if (map.GetState() == CTrnCoverageMap::kNotSetUp || map.GetWidth() == 0 || map.GetHeight() == 0) return kClear;
  SGUIFogOfWarGrid grid;
  // Cells per metre, which turn a world position into a cell: 512 cells over 1024 metres give 0.5,
  // so x = 300 falls in column 150. The world's Y size runs along z here.
  grid.xFactor = float(map.GetWidth()) / world->GetWorldSizeXMeter();
  grid.zFactor = float(map.GetHeight()) / world->GetWorldSizeYMeter();
  grid.width = map.GetWidth();
  grid.height = map.GetHeight();
  grid.explored = map.GetExploredPlane();
  grid.shown = map.GetShownPlane();
  grid.cellCount = map.GetWidth() * map.GetHeight();
  // The leading :: is needed: inside the class the plain name finds this method, which takes no
  // grid.
  return ::GetFogOfWarFlagsAt(grid, x, z);
}

void CGUIVisVisualWorld::ShowWaypoints(const std::vector<SGdPoint2>& points) {
  if (CVisInterfaceServices* services = Services()) services->ShowWayPoints(points);
}

void CGUIVisVisualWorld::ClearWaypoints() {
  if (CVisInterfaceServices* services = Services()) services->DeleteWayPoints();
}

void CGUIVisVisualWorld::SetSelectionMarks(const std::vector<SGUISelectionMark>& marks) {
  CVisInterfaceServices* services = Services();
  if (!services) return;
  std::vector<SVisSelectionEntry> entries;
  entries.reserve(marks.size());
  for (const SGUISelectionMark& m : marks) entries.push_back({m.kind, m.ref});
  // A mark is both the ring on the ground and the twin's look: hover marks
  // (1, 6, 10) brighten it, the others set its selection kind.
  services->UpdateSelectionHighlight(entries);
  // Both calls get the same complete list, so ring and look cannot disagree about a mark.
  services->SetMarkerKinds(entries);
}

void CGUIVisVisualWorld::SetHealthBars(const std::vector<SGUIHealthBar>& bars) {
  CVisInterfaceServices* services = Services();
  if (!services) return;
  std::vector<SVisEntityFlag> entries;
  entries.reserve(bars.size());
  for (const SGUIHealthBar& b : bars) entries.push_back({b.ref, b.on});
  services->SetHealthBars(entries);
}

void CGUIVisVisualWorld::SetNameLabels(const std::vector<SGUINameLabel>& labels) {
  CVisInterfaceServices* services = Services();
  if (!services) return;
  std::vector<SVisLabelEntry> entries;
  entries.reserve(labels.size());
  // The braces fill the entry by position, and its order is not that of SGUINameLabel: shown comes
  // before the reference. A changed field order on either side must be followed here.
  for (const SGUINameLabel& l : labels) entries.push_back({l.text, l.shown, l.ref, l.colour});
  services->UpdateEntityLabels(entries);
}

void CGUIVisVisualWorld::SetFieldLabels(const std::vector<SGUIFieldLabel>& labels) {
  CVisInterfaceServices* services = Services();
  if (!services) return;
  std::vector<SVisGroupLabelEntry> groups;
  groups.reserve(labels.size());
  // Filled by position as well, with the deposits last.
  for (const SGUIFieldLabel& l : labels) groups.push_back({l.text, l.shown, l.ref, l.deposits});
  services->UpdateGroupLabels(groups);
}

void CGUIVisVisualWorld::SetRallyFlag(const SGdEntityRef& building, bool on) {
  // Switching off sends an entry with 0 for the building; an empty list would not name which flag
  // to take down.
  if (CVisInterfaceServices* services = Services())
    services->ShowRallyPoints({{building, on ? 1u : 0u}});
}

void CGUIVisVisualWorld::PlayOrderAcknowledgement(const std::vector<uint32_t>& selection, const CGeoVector3& target,
                                                  uint32_t setKind) {
  // The sound is fetched on its own, not through the services, so the voice does not depend on
  // them.
  CVisSound* sound = GetVisSound();
  if (!sound) return;
  // Enemies at the target count only where the player can see them.
  const bool visible = !IsFOWDisplayFlagSet() || (GetFogOfWarFlagsAt(target.x, target.z) & kGUIFogInSight) != 0;
  sound->PlayOrderAcknowledgement(selection, target, setKind, visible);
}

void CGUIVisVisualWorld::ShowGotoEffect(const CGeoVector3& point) {
  if (CVisInterfaceServices* services = Services()) services->ShowGotoEffect(point);
}

// ---- building ghost ------------------------------------------------------------------------

namespace {
// Axis 1 is y, the vertical one, so the ghost turns on the ground without tilting.
CGeoTransform GhostTransform(const CGeoVector3& position, float angle) {
  return CGeoTransform(MatrixRotationAxis(1, angle), position);
}
}  // namespace

void CGUIVisVisualWorld::ShowBuildingGhost(const std::string& displayFile, const CGeoVector3& position,
                                           float angle) {
  CVisInterfaceServices* services = Services();
  if (!services) return;
  // Created before it is moved, because the move names no object and acts on the current preview.
  services->CreatePreviewObject(displayFile);
  services->MovePreviewObject(GhostTransform(position, angle));
}

void CGUIVisVisualWorld::SetBuildingGhostTransform(const CGeoVector3& position, float angle) {
  if (CVisInterfaceServices* services = Services()) services->MovePreviewObject(GhostTransform(position, angle));
}

void CGUIVisVisualWorld::SetBuildingGhostColour(float alpha, float red, float green, float blue, bool visible) {
  CVisInterfaceServices* services = Services();
  CVisPreviewObject* ghost = services ? services->GetPreviewObject() : nullptr;
  // Without a ghost there is nothing to colour, and no state is stored for a later one.
  if (!ghost) return;
  // The preview's own flag would make the ghost opaque; visibility is the
  // node's to say.
  services->SetPreviewObjectState(alpha, red, green, blue, 1);
  // The colour above is set even for a hidden ghost, so it has its latest look when it is enabled
  // again.
  if (visible) {
    ghost->AddFlags(kDrwNodeEnabled);
  } else {
    ghost->RemoveFlags(kDrwNodeEnabled);
  }
}

void CGUIVisVisualWorld::ShowToolEffect(const SGdEntityRef& figure, const std::string& effectFile) {
  // The old effect goes first, whatever follows: if the figure has no visual or the file gives no
  // effect, none is shown afterwards.
  RemoveToolEffect();
  CVisManager* manager = CVisManager::Instance();
  CDrwNode* visual = manager ? manager->GetVisual(figure) : nullptr;
  if (!visual) return;
  CVisFxNodeBase* effect = VisAttachEffect(effectFile, *visual);
  if (!effect) return;
  // Made endless because the effect has to run until RemoveToolEffect, not for its own duration.
  VisMakeEffectEndless(*effect);
  m_toolEffect = effect;
}

// Also called when no effect is shown, as ShowToolEffect does at its start. Emptying the handle
// afterwards keeps it from naming a deleted node.
void CGUIVisVisualWorld::RemoveToolEffect() {
  VisDeleteEffect(m_toolEffect.Get());
  m_toolEffect = nullptr;
}

void CGUIVisVisualWorld::RemoveBuildingGhost() {
  // The services own the ghost and nothing here points to it, so there is no handle to clear.
  if (CVisInterfaceServices* services = Services()) services->DeletePreviewObject();
}
