#pragma once
// Inside the platform layer only: SDL events become window messages here.

#include <SDL.h>

#include <deque>
#include <vector>

#include "platform/window/WindowMessages.h"

namespace plat {

// Event type that carries posted messages (registered when video starts).
uint32_t SdlPostedEventType();
void SdlSetPostedEventType(uint32_t type);

// Appends the messages one event stands for (none, one or several) and keeps
// the keyboard and mouse state in step.
void TranslateSdlEvent(const SDL_Event& event, std::deque<SMessage>& out);

// Every window alive, oldest first.
std::vector<CWindow*> SdlAllWindows();

// Forgets the keyboard and mouse state (focus lost).
void ResetInputState();
// Forgets that and the buffered device events and the pointer (video ended).
void ResetInputDevices();

// PC set-1 scan code of an SDL key (extended keys with bit 7), 0 when none.
uint8_t SdlScancodeToPcScan(SDL_Scancode code);
// Virtual-key code of an SDL key, 0 when none.
uint32_t SdlKeyToVirtualKey(const SDL_Keysym& key);

}  // namespace plat
