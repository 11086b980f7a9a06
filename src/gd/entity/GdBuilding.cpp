#include "gd/entity/GdBuilding.h"

#include "gd/aspect/GdAspectHealth.h"

CGdAspectHealth* CGdBuilding::GetAspectHealth() const {
  return static_cast<CGdAspectHealth*>(GetAspect(kGdAspectTypeHealth));
}
