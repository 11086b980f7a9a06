/*
 * Decides which visual twin an entity gets, makes it through a table of creators, and fills the
 * world with twins at load. An entity is first mapped to a row, then that row's creator builds the
 * node, which goes to the visual manager or, for impostors, to a list held by CVisMain. The table
 * belongs to the manager, so without one no twins are made. BuildWorld sets up creators, terrain
 * and sea before it walks the entities; entities created later go through the same CreateVisual.
 * Team changes look the twin up again by the entity's reference and recolour it.
 */
#include "vis/main/VisWorldBuild.h"

#include <cmath>

#include "gd/GdMain.h"
#include "gd/entity/GdEntity.h"
#include "gd/entity/GdEntityPositioned.h"
#include "gd/entity/GdEntityRef.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdPlayerBase.h"
#include "gd/entity/GdTeamManager.h"
#include "gd/world/GdSpatialQuery.h"
#include "gd/world/GdWorld.h"
#include "log/LogCmdSender.h"
#include "log/LogTypeBase.h"
#include "dsp/DspBaseMain.h"
#include "mtl/MtlWater.h"
#include "dsp/drw/DrwNode.h"
#include "vis/main/VisMain.h"
#include "vis/base/VisManager.h"
#include "vis/main/VisObjectTwins.h"
#include "vis/scene/VisScene.h"
#include "vis/view/VisOcean.h"
#include "vis/scene/VisScene.h"
#include "vis/view/VisTerrain.h"

namespace {

// The manager's twin table, a row for each class; null without a manager.
std::vector<VisTwinCreator>* TwinTable() {
  CVisManager* manager = CVisManager::Instance();
  if (!manager) return nullptr;
  std::vector<VisTwinCreator>& table = manager->GetTwinCreators();
  // Gives the table its full length on each access, so a valid row can be indexed directly.
  // Creators already set survive, and added rows are empty.
  table.resize(static_cast<size_t>(EVisTwinClass::kCount));
  return &table;
}

}  // namespace

// Replaces whatever the row held; an empty creator switches the row off. Rows from kCount upwards
// are ignored.
void VisSetTwinCreator(EVisTwinClass row, VisTwinCreator creator) {
  std::vector<VisTwinCreator>* table = TwinTable();
  if (table && row < EVisTwinClass::kCount) (*table)[static_cast<uint32_t>(row)] = std::move(creator);
}

void VisSetTwinCreatorIfNone(EVisTwinClass row, VisTwinCreator creator) {
  std::vector<VisTwinCreator>* table = TwinTable();
  if (table && row < EVisTwinClass::kCount && !(*table)[static_cast<uint32_t>(row)])
    (*table)[static_cast<uint32_t>(row)] = std::move(creator);
}

// Empties the rows but keeps them, after which VisSetTwinCreatorIfNone can fill them again.
void VisClearTwinCreators() {
  if (std::vector<VisTwinCreator>* table = TwinTable())
    for (VisTwinCreator& creator : *table) creator = nullptr;
}

// The order of the tests decides when several apply: a figure's task wins over its abilities, and
// an object with both the lever and the portal aspect becomes a lever.
EVisTwinClass VisTwinClassOf(const CGdEntity& entity, bool editor) {
  switch (entity.GetCategory()) {
    case kGdCategoryFigure: {
      const auto* figure = dynamic_cast<const CGdFigure*>(&entity);
      // A figure entity that is not a CGdFigure counts as task 0 and can still become a shadow
      // creature or a plain figure.
      const uint32_t task = figure ? figure->GetTask() : 0;
      if (task == 1) return EVisTwinClass::kFigureWorker;
      if (task == 2 || task == 3) return EVisTwinClass::kAvatar;
      if (entity.HasAbility(kVisAbilityShadowCreature)) return EVisTwinClass::kShadowCreature;
      return EVisTwinClass::kFigure;
    }
    case kGdCategoryBuilding:
      return EVisTwinClass::kBuilding;
    case kGdCategoryObject:
      if (entity.HasAspect(kVisAspectLever)) return EVisTwinClass::kLever;
      if (entity.HasAspect(kVisAspectTravelStone)) return EVisTwinClass::kTravelStone;
      if (entity.HasAspect(kVisAspectPortal)) return EVisTwinClass::kPortal;
      return EVisTwinClass::kObject;
    case 5:
      return EVisTwinClass::kObjectResource;
    case 6:
      return EVisTwinClass::kImpostor;
    case 13:
      return EVisTwinClass::kWater;
    case 15:
      return EVisTwinClass::kProjectile;
    case 17:
      // This row and the ones below exist only with an editor source. In the game they give kNone,
      // and CreateVisual stops before it looks for a creator.
      return editor ? EVisTwinClass::kSoundDebugAtmosphere : EVisTwinClass::kNone;
    case 18:
      return editor ? EVisTwinClass::kSoundDebugMusic : EVisTwinClass::kNone;
    case 19:
      return editor ? EVisTwinClass::kEditorPortalPoint : EVisTwinClass::kNone;
    case 20:
      return editor ? EVisTwinClass::kEditorDefenseArea : EVisTwinClass::kNone;
    case 21:
      return editor ? EVisTwinClass::kEditorNoBuildArea : EVisTwinClass::kNone;
    case 22:
      return editor ? EVisTwinClass::kEditorScriptZone : EVisTwinClass::kNone;
    default:
      return EVisTwinClass::kNone;
  }
}

// Having no row, no creator or a creator that returns null are all normal outcomes and leave the
// entity without a twin.
void CVisMain::CreateVisual(CGdEntity* entity) {
  if (!entity) return;
  const EVisTwinClass row = VisTwinClassOf(*entity, m_editorSource != nullptr);
  if (row == EVisTwinClass::kNone) return;
  std::vector<VisTwinCreator>* table = TwinTable();
  if (!table) return;
  const VisTwinCreator& creator = (*table)[static_cast<uint32_t>(row)];
  if (!creator) return;
  CDrwNode* visual = creator(*this, *entity);
  if (!visual) return;
  // Impostor twins are owned by this list and never reach the manager; DeleteImpostor removes them
  // by node pointer.
  if (row == EVisTwinClass::kImpostor) {
    m_impostors.emplace_back(visual);
    return;
  }
  // Needs no null test, because TwinTable returned a table and does so only with a manager.
  CVisManager* manager = CVisManager::Instance();
  // An entity registered twice keeps its first twin.
  if (manager->GetVisual(entity->GetRef())) {
    // The creator has already run and handed over its node, so the surplus one has to be deleted
    // here.
    delete visual;
    return;
  }
  manager->RegisterVisual(entity->GetRef(), visual);
}

// Erasing the entry destroys the node, so the caller's pointer dangles afterwards. A pointer that
// is not in the list changes nothing.
void CVisMain::DeleteImpostor(const CDrwNode* impostor) {
  std::erase_if(m_impostors, [impostor](const std::unique_ptr<CDrwNode>& p) { return p.get() == impostor; });
}

// Requires m_scene and the display settings to exist. Without a game main it still makes a terrain
// view and reports progress, but no sea and no twins.
void CVisMain::BuildWorld() {
  VisInstallBuildingAndObjectTwins();
  CGdMain* main = GetGdMain();
  m_terrainView = std::make_unique<CVisTerrain>(main ? main->GetWorld() : nullptr, m_scene.get(),
                                                (GetDisplaySettings()->GetRenderSettings().flags & kVisFlagGrass) != 0);
  // The sea at the default level until the lighting file names its own.
  if (CGdWorld* world = main ? main->GetWorld() : nullptr) {
    m_ocean = std::make_unique<CVisOcean>(world->GetWorldSizeX(), world->GetWorldSizeY(), CGdWorld::kCellMetres,
                                          CVisOcean::kDefaultLevel, world, &main->GetIdAdministration());
    m_scene->SetDefaultWater(m_ocean.get());
    // The water handler computes its ripple texture when it is made: at the
    // load, not inside the first frame that draws water.
    if (GetDisplayDriver()) CMtlWaterHandler::Instance();
  }
  // The pointers are copied out because the query and its results end with the block below.
  std::vector<CGdEntity*> entities;
  if (main) {
    CGdSpatialQuery query;
    query.QueryAll(SGdCategoryMask::All());
    for (CGdEntityPositioned* e : query.GetResults()) entities.push_back(e);
  }
  // A hundred batches of ceil(n / 100), each followed by a progress call, so
  // that the load screen advances in even steps (also for no entities).
  const size_t batch = (entities.size() + 99) / 100;
  size_t next = 0;
  for (int call = 0; call < 100; ++call) {
    for (size_t k = 0; k < batch && next < entities.size(); ++k) CreateVisual(entities[next++]);
    if (m_progress) m_progress();
  }
  // Impostors are not in the spatial index.
  if (main) {
    for (const auto& [id, entity] : main->GetIdAdministration().GetIdMap())
      if (entity && entity->GetCategory() == 6) CreateVisual(entity);
  }
}

void CVisMain::OnEntityCreate(CGdEntity* entity) { CreateVisual(entity); }

// Works out colour and relation afresh from the entity's current owner and team, so the old team
// is not needed.
void CVisMain::OnTeamChanged(CGdEntity* entity, uint32_t /*oldTeam*/) {
  if (!entity) return;
  const uint32_t category = entity->GetCategory();
  if (category != kGdCategoryFigure && category != kGdCategoryBuilding) return;
  CVisManager* manager = CVisManager::Instance();
  // A missing manager, a missing twin and a node that is not an IVisTwin all end as null here, so
  // the one test below covers them and manager can be used at the end.
  auto* twin = dynamic_cast<IVisTwin*>(manager ? manager->GetVisual(entity->GetRef()) : nullptr);
  if (!twin) return;
  CGdMain* main = GetGdMain();
  uint8_t color = 0;
  uint8_t relation = 0;
  if (main) {
    CGdIdAdministration& ids = main->GetIdAdministration();
    // The team records carry no colour byte: without an owner, colour 0.
    if (const uint32_t owner = entity->GetOwner())
      if (const auto* player = dynamic_cast<const CGdPlayerBase*>(ids.GetEntity(owner))) color = player->GetColor();
    const CLogTypeBase* session = GetLogType();
    // Without a session, sender or local player, the relation is taken from team 0.
    const CGdEntity* local = session && session->GetCmdSender() ? session->GetCmdSender()->GetLocalPlayer() : nullptr;
    relation = ids.GetTeamManager()->GetRelation(local ? local->GetTeam() : 0, entity->GetTeam());
  }
  // Stays true for buildings; a figure keeps it only with unit kind 2.
  bool rts = true;
  if (category == kGdCategoryFigure) {
    const auto* figure = dynamic_cast<const CGdFigure*>(entity);
    rts = figure && figure->GetUnitKind() == 2;
  }
  twin->SetTeamColor(manager->GetTeamColorData(color, relation, rts));
}
