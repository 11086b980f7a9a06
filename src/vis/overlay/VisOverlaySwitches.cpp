/*
 * Each setter stores one display switch in the record it is given. The overlay nodes are not told;
 * bars, rings and markers read theirs at their next Update.
 */
#include "vis/overlay/VisOverlaySwitches.h"

#include "vis/base/VisSettings.h"

void VisSetHealthBarSwitch(SVisSettings& settings, uint32_t on) { settings.overlay.healthbars = on; }
void VisSetDonutSwitch(SVisSettings& settings, uint32_t on) { settings.overlay.donuts = on; }
void VisSetDigitSwitch(SVisSettings& settings, uint32_t on) { settings.overlay.digits = on; }
void VisSetDialogStateSwitch(SVisSettings& settings, uint32_t on) { settings.dialogStates = on; }
void VisSetInterfaceHidden(SVisSettings& settings, bool hidden) { settings.interfaceHidden = hidden ? 1 : 0; }
