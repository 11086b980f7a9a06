#pragma once
// Focus of the depth of field, set from outside the visual main: the setters
// live with the focus state, below the figures that call them.

#include "vis/base/VisSettings.h"
