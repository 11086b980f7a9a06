#pragma once
// The switches the overlays read every frame, in the display switches of
// the visual manager (vis/base/VisSettings.h): health bars, rings and digits
// (the options set them), the dialog-state markers and the interface-hidden
// state. The overlays read them through their scene; whoever changes them
// hands the record. The console's "Hide..." functions take a flag and turn
// the switch off for any non-zero value.

#include <cstdint>

struct SVisSettings;

void VisSetHealthBarSwitch(SVisSettings& settings, uint32_t on);
void VisSetDonutSwitch(SVisSettings& settings, uint32_t on);
void VisSetDigitSwitch(SVisSettings& settings, uint32_t on);
void VisSetDialogStateSwitch(SVisSettings& settings, uint32_t on);
void VisSetInterfaceHidden(SVisSettings& settings, bool hidden);

// The console forms: 0 shows, any other value hides.
inline void VisHideHealthbars(SVisSettings& settings, int32_t flag) {
  VisSetHealthBarSwitch(settings, flag == 0 ? 1u : 0u);
}
inline void VisHideDonuts(SVisSettings& settings, int32_t flag) { VisSetDonutSwitch(settings, flag == 0 ? 1u : 0u); }
inline void VisHideDigits(SVisSettings& settings, int32_t flag) { VisSetDigitSwitch(settings, flag == 0 ? 1u : 0u); }
inline void VisHideDialogStates(SVisSettings& settings, int32_t flag) {
  VisSetDialogStateSwitch(settings, flag == 0 ? 1u : 0u);
}
