// Not compiled: the visual floor check's fixture, a fade that reads the
// clock's singleton instead of the clock of its scene. The check must refuse
// it.
#include "vis/base/VisTime.h"

double FadeNow() {
  const CVisTime* clock = CVisTime::Instance();
  return clock ? clock->GetTime() : 0.0;
}
