#include "gd/GdFigure.h"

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
