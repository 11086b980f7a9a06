#include "gd/GdFigure.h"

float CGdFigure::GetCylinderRadius() const {
  switch (m_radiusClass) {
    case 1:
      return 0.6f;
    case 2:
      return 1.2f;
    case 3:
      return 1.6f;
    case 4:
      return 2.4f;
    case 5:
      return 4.0f;
    default:
      return 1.0f;
  }
}
