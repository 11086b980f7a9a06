/*
 * Tests and hands out a melee place's points by size class, and finds the combat interface of a
 * building entity.
 */
#include "gd/aspect/GdCombatBuildingSite.h"

#include "gd/aspect/GdCombatHelpers.h"
#include "gd/entity/GdEntityPositioned.h"

bool SGdBuildingPlace::HasTransform(uint8_t sizeClass) const {
  // Class 1 reads slot 0 and class 3 slot 2; other classes never index the array.
  if (sizeClass < 1 || sizeClass > 3) return true;
  return !IsNullVector3(transforms[sizeClass - 1].translation);
}

CGeoTransform SGdBuildingPlace::GetTransform(uint8_t sizeClass) const {
  if (sizeClass < 1 || sizeClass > 3) return CGeoTransform();
  return transforms[sizeClass - 1];
}

IGdBuildingCombatSite* GdGetBuildingCombatSite(CGdEntityPositioned* entity) {
  if (!entity || entity->GetCategory() != kGdCategoryBuilding) return nullptr;
  return dynamic_cast<IGdBuildingCombatSite*>(entity);
}
