#include "gd/entity/GdFigure.h"

#include "gd/GdPlugins.h"
#include "gd/aspect/GdAspectHealth.h"
#include "res/ResUnitBase.h"

// The figure's size class is the unit record's, so both read the same table.
float CGdFigure::GetCylinderRadius() const { return SizeClassToRadius(m_radiusClass); }

bool CGdFigure::IsSpecialUnitType() const {
  switch (m_unitId) {
    case 80:
    case 95:
    case 107:
    case 177:
    case 194:
      return true;
    default:
      return false;
  }
}

CGdFigure* CreateGdFigure(const SGdFigureCreateInfo& info) {
  const GdFigureCreator creator = GdGetPlugins().createFigure;
  return creator ? creator(info) : nullptr;
}

CGdAspectHealth* CGdFigure::GetAspectHealth() const {
  return static_cast<CGdAspectHealth*>(GetAspect(kGdAspectTypeHealth));
}
