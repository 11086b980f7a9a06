#include "vis/overlay/VisOverlaySwitches.h"

#include "vis/base/VisSettings.h"

namespace {

SVisOverlaySwitches* OverlaySwitchesToEdit() {
  SVisSettings* settings = VisEditSettings();
  return settings ? &settings->overlay : nullptr;
}

}  // namespace

void VisSetHealthBarSwitch(uint32_t on) {
  if (SVisOverlaySwitches* overlay = OverlaySwitchesToEdit()) overlay->healthbars = on;
}
void VisSetDonutSwitch(uint32_t on) {
  if (SVisOverlaySwitches* overlay = OverlaySwitchesToEdit()) overlay->donuts = on;
}
void VisSetDigitSwitch(uint32_t on) {
  if (SVisOverlaySwitches* overlay = OverlaySwitchesToEdit()) overlay->digits = on;
}
void VisSetDialogStateSwitch(uint32_t on) {
  if (SVisSettings* settings = VisEditSettings()) settings->dialogStates = on;
}
void VisSetInterfaceHidden(bool hidden) {
  if (SVisSettings* settings = VisEditSettings()) settings->interfaceHidden = hidden ? 1 : 0;
}

uint32_t VisGetHealthBarSwitch() { return VisGetSettings().overlay.healthbars; }
uint32_t VisGetDonutSwitch() { return VisGetSettings().overlay.donuts; }
uint32_t VisGetDigitSwitch() { return VisGetSettings().overlay.digits; }
