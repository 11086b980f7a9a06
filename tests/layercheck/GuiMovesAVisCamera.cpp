// A fixture of the layer check (never compiled): an interface file that moves
// a camera controller of the visual world past the interface's door.
#include "gui/GUIVisualWorld.h"
#include "vis/camera/VisCameraController.h"
