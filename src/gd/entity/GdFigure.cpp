#include "gd/entity/GdFigure.h"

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

namespace {
GdFigureCreator& FigureCreator() {
  static GdFigureCreator creator = nullptr;
  return creator;
}
}  // namespace

void GdSetFigureCreator(GdFigureCreator creator) { FigureCreator() = creator; }

GdFigureCreator GdGetFigureCreator() { return FigureCreator(); }

CGdFigure* CreateGdFigure(const SGdFigureCreateInfo& info) {
  GdFigureCreator creator = FigureCreator();
  return creator ? creator(info) : nullptr;
}

CGdAspectHealth* CGdFigure::GetAspectHealth() const {
  return static_cast<CGdAspectHealth*>(GetAspect(kGdAspectTypeHealth));
}
