#pragma once
// The switches the overlays read every frame, in the display switches of
// the visual manager (vis/base/VisSettings.h): health bars, rings and digits
// (the options set them), the dialog-state markers and the interface-hidden
// state. Without a manager the setters change nothing. The console's
// "Hide..." functions take a flag and turn the switch off for any non-zero
// value.

#include <cstdint>

void VisSetHealthBarSwitch(uint32_t on);
void VisSetDonutSwitch(uint32_t on);
void VisSetDigitSwitch(uint32_t on);
void VisSetDialogStateSwitch(uint32_t on);
void VisSetInterfaceHidden(bool hidden);

uint32_t VisGetHealthBarSwitch();
uint32_t VisGetDonutSwitch();
uint32_t VisGetDigitSwitch();

// The console forms: 0 shows, any other value hides.
inline void VisHideHealthbars(int32_t flag) { VisSetHealthBarSwitch(flag == 0 ? 1u : 0u); }
inline void VisHideDonuts(int32_t flag) { VisSetDonutSwitch(flag == 0 ? 1u : 0u); }
inline void VisHideDigits(int32_t flag) { VisSetDigitSwitch(flag == 0 ? 1u : 0u); }
inline void VisHideDialogStates(int32_t flag) { VisSetDialogStateSwitch(flag == 0 ? 1u : 0u); }
