#include "vis/overlay/VisOverlaySwitches.h"

#include "vis/core/VisMain.h"

uint32_t g_visDialogStates = 1;
uint8_t g_visInterfaceHidden = 0;

void VisSetHealthBarSwitch(uint32_t on) { g_visOverlay.healthbars = on; }
void VisSetDonutSwitch(uint32_t on) { g_visOverlay.donuts = on; }
void VisSetDigitSwitch(uint32_t on) { g_visOverlay.digits = on; }
void VisSetDialogStateSwitch(uint32_t on) { g_visDialogStates = on; }
void VisSetInterfaceHidden(bool hidden) { g_visInterfaceHidden = hidden ? 1 : 0; }

uint32_t VisGetHealthBarSwitch() { return g_visOverlay.healthbars; }
uint32_t VisGetDonutSwitch() { return g_visOverlay.donuts; }
uint32_t VisGetDigitSwitch() { return g_visOverlay.digits; }
