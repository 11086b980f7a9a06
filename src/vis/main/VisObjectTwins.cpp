#include "vis/main/VisObjectTwins.h"

#include "vis/building/VisBuilding.h"
#include "vis/main/VisWorldBuild.h"
#include "gd/entity/GdEntityImpostor.h"
#include "vis/main/VisMain.h"
#include "vis/object/VisImpostor.h"
#include "vis/object/VisLever.h"
#include "vis/object/VisObject.h"
#include "vis/object/VisProjectile.h"
#include "vis/object/VisWater.h"

void VisInstallBuildingAndObjectTwins() {
  VisSetTwinCreatorIfNone(EVisTwinClass::kBuilding, VisCreateBuildingTwin);
  VisSetTwinCreatorIfNone(EVisTwinClass::kObject, VisCreateObjectTwin);
  VisSetTwinCreatorIfNone(EVisTwinClass::kLever, VisCreateLeverTwin);
  VisSetTwinCreatorIfNone(EVisTwinClass::kPortal, VisCreatePortalTwin);
  VisSetTwinCreatorIfNone(EVisTwinClass::kTravelStone, VisCreateTravelStoneTwin);
  VisSetTwinCreatorIfNone(EVisTwinClass::kObjectResource, VisCreateDepositTwin);
  VisSetTwinCreatorIfNone(EVisTwinClass::kProjectile, VisCreateProjectileTwin);
  VisSetTwinCreatorIfNone(EVisTwinClass::kWater, VisCreateWaterTwin);
  VisSetTwinCreatorIfNone(EVisTwinClass::kImpostor, [](IVisWorld& world, CGdEntity& entity) -> CDrwNode* {
    auto* impostor = dynamic_cast<CGdEntityImpostor*>(&entity);
    auto* main = dynamic_cast<CVisMain*>(&world);
    if (!impostor || !main) return nullptr;
    auto* visual = new CVisImpostor(impostor);
    visual->SetOnDestroyed([main](CVisImpostor* gone) { main->DeleteImpostor(gone); });
    return visual;
  });
}
