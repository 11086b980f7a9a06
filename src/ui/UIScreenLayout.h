#pragma once
// Which screen layouts the interface picks: the wide-screen variants when the
// application's client area is wider than 1.4 : 1. Set once per cycle by the
// application before the shell exists.

#include <cstdint>

void UISetWideScreen(uint8_t wide);
uint8_t UIIsWideScreen();
