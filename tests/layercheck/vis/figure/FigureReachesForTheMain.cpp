// Not compiled: the visual floor check's fixture, a figure source that
// reaches up to the visual main. The check must refuse it.
#include "vis/base/VisManager.h"
#include "vis/figure/VisFigureBase.h"
#include "vis/main/VisMain.h"
