// Not compiled: the visual floor check's fixture, a building that changes
// the global display switches instead of its scene's. The check must refuse
// it.
#include "vis/base/VisSettings.h"

void HideFigures() {
  if (SVisSettings* settings = VisEditSettings()) settings->frame.outlineMode = 1;
}
