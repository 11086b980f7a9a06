#pragma once
// Which screen layouts the interface picks: the wide-screen variants when the
// application's client area is wider than 1.4 : 1. Set once per cycle by the
// application before the shell exists.

#include <cstdint>

void UISetWideScreen(uint8_t wide);
uint8_t UIIsWideScreen();

// The screen mode the application cycle runs in (refresh rate 0 in a
// window); all 0 until the application tells it.
struct SUIScreenMode {
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t refreshRate = 0;
};
void UISetScreenMode(const SUIScreenMode& mode);
SUIScreenMode UIGetScreenMode();
