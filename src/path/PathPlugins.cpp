#include "path/PathPlugins.h"

#include "gd/GdPlugins.h"
#include "path/GdPathGrid.h"

void PathRegisterPlugins(SGdPlugins& plugins) { plugins.createPathGrid = &PathCreateGrid; }
