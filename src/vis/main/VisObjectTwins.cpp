/*
 * Fills the twin table with creator functions, which turn a game entity into its visual node when
 * given a world and that entity. Most rows name a creator defined with its visual class; the
 * editor and sound debug rows come from one template, and the impostor row is written out here
 * because it needs the visual main. Rows are set only where none exists, so installing again
 * replaces nothing.
 */
#include "vis/main/VisObjectTwins.h"

#include "vis/building/VisBuilding.h"
#include "vis/main/VisWorldBuild.h"
#include "gd/entity/GdEntityArea.h"
#include "gd/entity/GdEntityImpostor.h"
#include "gd/world/GdEntityZone.h"
#include "gd/world/GdPortalPoint.h"
#include "vis/base/VisWorld.h"
#include "vis/main/VisMain.h"
#include "vis/object/VisEditorNodes.h"
#include "vis/object/VisImpostor.h"
#include "vis/object/VisLever.h"
#include "vis/object/VisObject.h"
#include "vis/object/VisProjectile.h"
#include "vis/object/VisWater.h"

namespace {

// Makes a creator for one pair of node and entity type. The cast checks the entity at run time, so
// an entity of another type yields null instead of a node over the wrong data.
template <class TNode, class TEntity>
VisTwinCreator EditorCreator() {
  return [](IVisWorld& world, CGdEntity& entity) -> CDrwNode* {
    auto* typed = dynamic_cast<TEntity*>(&entity);
    return typed ? new TNode(world.GetScene(), typed) : nullptr;
  };
}

// The editor rows (portal points, areas, script zones) and the sound debug
// rows (atmosphere and music zones); the table asks for them only with an
// editor source.
void InstallEditorTwins() {
  VisSetTwinCreatorIfNone(EVisTwinClass::kEditorPortalPoint, EditorCreator<CVisEditorPortalPoint, CGdPortalPoint>());
  VisSetTwinCreatorIfNone(EVisTwinClass::kEditorDefenseArea,
                          EditorCreator<CVisEditorDefenseArea, CGdEntityAreaDefense>());
  VisSetTwinCreatorIfNone(EVisTwinClass::kEditorNoBuildArea,
                          EditorCreator<CVisEditorNoBuildArea, CGdEntityAreaNoBuild>());
  VisSetTwinCreatorIfNone(EVisTwinClass::kEditorScriptZone, EditorCreator<CVisEditorScriptZone, CGdEntityScriptZone>());
  VisSetTwinCreatorIfNone(EVisTwinClass::kSoundDebugAtmosphere, EditorCreator<CVisSoundDebugNode, CGdEntityAtmoZone>());
  VisSetTwinCreatorIfNone(EVisTwinClass::kSoundDebugMusic, EditorCreator<CVisSoundDebugNode, CGdEntityMusicZone>());
}

}  // namespace

void VisInstallBuildingAndObjectTwins() {
  InstallEditorTwins();
  VisSetTwinCreatorIfNone(EVisTwinClass::kBuilding, VisCreateBuildingTwin);
  VisSetTwinCreatorIfNone(EVisTwinClass::kObject, VisCreateObjectTwin);
  VisSetTwinCreatorIfNone(EVisTwinClass::kLever, VisCreateLeverTwin);
  VisSetTwinCreatorIfNone(EVisTwinClass::kPortal, VisCreatePortalTwin);
  VisSetTwinCreatorIfNone(EVisTwinClass::kTravelStone, VisCreateTravelStoneTwin);
  VisSetTwinCreatorIfNone(EVisTwinClass::kObjectResource, VisCreateDepositTwin);
  VisSetTwinCreatorIfNone(EVisTwinClass::kProjectile, VisCreateProjectileTwin);
  VisSetTwinCreatorIfNone(EVisTwinClass::kWater, VisCreateWaterTwin);
  // Needs the visual main itself, not just the world interface, so any other world gets no
  // impostor twin.
  VisSetTwinCreatorIfNone(EVisTwinClass::kImpostor, [](IVisWorld& world, CGdEntity& entity) -> CDrwNode* {
    auto* impostor = dynamic_cast<CGdEntityImpostor*>(&entity);
    auto* main = dynamic_cast<CVisMain*>(&world);
    if (!impostor || !main) return nullptr;
    auto* visual = new CVisImpostor(impostor);
    // The callback keeps a plain pointer to the main, which therefore has to outlive the
    // impostor's visual.
    visual->SetOnDestroyed([main](CVisImpostor* gone) { main->DeleteImpostor(gone); });
    return visual;
  });
}
