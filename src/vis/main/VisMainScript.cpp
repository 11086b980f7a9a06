// The visual main's answers to map scripts that act on figures' visuals
// and on the fog of war: freezing, hiding weapons, one-time animations,
// showing only tagged figures, copied equipment, circles the scripts
// reveal and cover again, and the picture's fade-in. Only the picture
// changes; the game data stays as it is.

#include <algorithm>

#include "base/FsFileSystem.h"
#include "base/StringConversion.h"
#include "gd/GdMain.h"
#include "gd/aspect/GdAspect.h"
#include "gd/aspect/GdAspectNPCTag.h"
#include "gd/entity/GdBuilding.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdObject.h"
#include "gd/world/GdSpatialQuery.h"
#include "trn/TrnMain.h"
#include "vis/base/VisManager.h"
#include "vis/figure/VisAvatar.h"
#include "vis/figure/VisFigureBase.h"
#include "vis/main/VisMain.h"
#include "vis/render/VisFOW.h"
#include "vis/render/VisRenderState.h"
#include "vis/view/VisTerrain.h"

namespace {

// Coverage written for a revealed entity's collision shape.
constexpr uint8_t kRevealCoverage = 0x80;

CVisFigureBase* ScriptFigureVisualOf(const CGdEntity* entity) {
  CVisManager* manager = CVisManager::Instance();
  if (!manager || !entity || entity->GetRef().category != kGdCategoryFigure) return nullptr;
  return dynamic_cast<CVisFigureBase*>(manager->GetVisual(entity->GetRef()));
}

const CGeoMesh* ScriptCollisionMeshOf(const CGdEntity& entity) {
  if (const auto* building = dynamic_cast<const CGdBuilding*>(&entity)) return building->GetCollisionMesh();
  if (const auto* object = dynamic_cast<const CGdObject*>(&entity)) return object->GetCollisionMesh();
  return nullptr;
}

}  // namespace

CVisFigureBase* CVisMain::TaggedFigureVisual(const std::string& tag) const {
  CGdMain* main = GetGdMain();
  return main ? ScriptFigureVisualOf(main->GetIdAdministration().GetEntityByScriptTag(tag)) : nullptr;
}

void CVisMain::OnPlayOneTimeAnim(const SGdEntityRef& entity, const std::string& animation, uint32_t flag) {
  CGdMain* main = GetGdMain();
  CVisFigureBase* visual = main ? ScriptFigureVisualOf(main->GetIdAdministration().GetEntityByRef(entity)) : nullptr;
  if (visual && CFsFileSystem::Instance()->FileExists(animation)) visual->PlayOneTimeAnimation(animation, flag != 0);
}

void CVisMain::OnFigureFreeze(const std::string& tag) {
  if (CVisFigureBase* visual = TaggedFigureVisual(tag)) visual->FreezeAnimation();
}

void CVisMain::OnFigureHideWeapons(const std::string& tag, uint32_t flag) {
  if (CVisFigureBase* visual = TaggedFigureVisual(tag)) visual->SetWeaponsSheathed(flag != 0);
}

void CVisMain::OnFigureRenderOnly(const std::vector<std::string>& tags, uint32_t keepNPCs) {
  CGdMain* main = GetGdMain();
  if (!main) return;
  for (const auto& [id, entity] : main->GetIdAdministration().GetIdMap()) {
    const auto* figure = dynamic_cast<const CGdFigure*>(entity);
    CVisFigureBase* visual = ScriptFigureVisualOf(figure);
    if (!visual) continue;
    const auto* tag = static_cast<const CGdAspectNPCTag*>(figure->GetAspect(kGdAspectTypeNPCTag));
    // The action keeps its tags upper case.
    const bool listed = tag && std::find(tags.begin(), tags.end(), StringToUpper(tag->GetTag())) != tags.end();
    const bool kept = keepNPCs && (figure->GetTask() == 3 || figure->GetUnitKind() == 1);
    if (listed || kept) visual->AddFlags(1);
    else visual->RemoveFlags(1);
  }
}

void CVisMain::OnFigureCopyEquipment(const std::string& sourceTag, const std::string& targetTag) {
  // Only campaign figures wear equipment; the others look as their unit
  // record says.
  auto* source = dynamic_cast<CVisAvatar*>(TaggedFigureVisual(sourceTag));
  auto* target = dynamic_cast<CVisAvatar*>(TaggedFigureVisual(targetTag));
  if (source && target && source != target) target->TakeOverEquipment(*source);
}

void CVisMain::OnFOWDiscover(uint32_t area, float x, float y, float radius, float height, uint32_t /*value*/) {
  const CGeoVector3 centre(x, 0.0f, y);
  if (CVisFOW* fow = m_render ? m_render->GetFOW() : nullptr) fow->AddReveal(area, centre, radius, height);
  // What stands in the circle is drawn into the coverage map, so that the
  // terrain below it shows as seen.
  CTrnMain* terrain = m_terrainView ? m_terrainView->GetTerrainMain() : nullptr;
  CVisManager* manager = CVisManager::Instance();
  if (!GetGdMain() || !terrain || !manager) return;
  CGdSpatialQuery query;
  query.QueryCircleAt(centre, radius, SGdCategoryMask{4, 0});
  for (CGdEntityPositioned* entity : query.GetResults()) {
    const CDrwNode* visual = manager->GetVisual(entity->GetRef());
    const CGeoMesh* mesh = ScriptCollisionMeshOf(*entity);
    if (!visual || !mesh) continue;
    const CDrwBounds& bounds = visual->GetBounds();
    const CGeoBox& box = bounds.valid[kDrwBoundsReference] ? bounds.box[kDrwBoundsReference] : bounds.box[kDrwBoundsDrawn];
    terrain->GetCoverageMap().DrawMesh(*mesh, entity->GetTransform(), box.max.y - box.min.y, kRevealCoverage);
  }
}

void CVisMain::OnFOWCover(uint32_t area) {
  if (CVisFOW* fow = m_render ? m_render->GetFOW() : nullptr) fow->RemoveReveal(area);
}

void CVisMain::OnFadeIn() {
  // Black from the next frame on, whatever a fade under way had reached.
  m_fadeIn = 1;
  m_fadeStart = -1.0f;
  m_fadeCover = 1.0f;
}
