// Not compiled: the visual floor check's fixture, an overlay that asks the
// manager's singleton for a service instead of its scene. The check must
// refuse it.
#include "vis/base/VisManager.h"
#include "vis/overlay/VisHealthBar.h"

void SetupBar(CVisHealthBar& bar) {
  if (CVisManager* manager = CVisManager::Instance()) bar.Use(manager->GetHealthBarMaterial());
}
