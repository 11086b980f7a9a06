/*
 * Fetches the health aspect by type; the downcast is not checked.
 */
#include "gd/GdBuilding.h"

#include "gd/GdAspectHealth.h"

CGdAspectHealth* CGdBuilding::GetAspectHealth() const {
  return static_cast<CGdAspectHealth*>(GetAspect(kGdAspectTypeHealth));
}
