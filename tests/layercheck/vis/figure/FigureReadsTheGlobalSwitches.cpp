// Not compiled: the visual floor check's fixture, a figure that reads the
// global display switches instead of its scene's. The check must refuse it.
#include "vis/base/VisSettings.h"

bool FigureHidden() { return VisGetSettings().frame.outlineMode != 0; }
