#include "vis/main/VisObjectTwins.h"

#include "vis/building/VisBuilding.h"
#include "vis/main/VisWorldBuild.h"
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
}
