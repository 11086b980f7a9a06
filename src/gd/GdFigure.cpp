#include "gd/GdFigure.h"

#include "res/ResUnitBase.h"

// The figure's size class is the unit record's, so both read the same table.
float CGdFigure::GetCylinderRadius() const { return SizeClassToRadius(m_radiusClass); }
