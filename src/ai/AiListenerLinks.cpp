/*
 * Unlinks one listener from every entity in the registry by going through the id map and emptying
 * each matching listener list of it.
 */
#include "ai/AiListenerLinks.h"

#include "gd/core/GdServices.h"
#include "gd/entity/GdBuilding.h"
#include "gd/entity/GdEntityPositioned.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"

void AiRemoveListenerEverywhere(CGdListener* listener) {
  CGdIdAdministration* registry = GetGdIdAdministration();
  if (!registry || !listener) return;
  // Each cast gives null when the object lacks that interface, which switches off the matching
  // loop below. The loops repeat until the list no longer holds the listener, since one removal
  // may leave a second entry behind.
  auto* asEntity = dynamic_cast<CGdEntityListener*>(listener);
  auto* asPositioned = dynamic_cast<CGdEntityPositionedListener*>(listener);
  auto* asFigure = dynamic_cast<CGdFigureListener*>(listener);
  auto* asBuilding = dynamic_cast<CGdBuildingListener*>(listener);
  for (const auto& [id, entity] : registry->GetIdMap()) {
    while (asEntity && entity->GetListeners().Contains(asEntity)) entity->RemoveListener(asEntity);
    auto* positioned = dynamic_cast<CGdEntityPositioned*>(entity);
    while (asPositioned && positioned && positioned->HasListener(asPositioned)) positioned->RemoveListener(asPositioned);
    auto* figure = dynamic_cast<CGdFigure*>(entity);
    while (asFigure && figure && figure->HasListener(asFigure)) figure->RemoveListener(asFigure);
    auto* building = dynamic_cast<CGdBuilding*>(entity);
    while (asBuilding && building && building->HasListener(asBuilding)) building->RemoveListener(asBuilding);
  }
}
