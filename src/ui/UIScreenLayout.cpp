#include "ui/UIScreenLayout.h"

namespace {
uint8_t g_wideScreen = 0;
}

void UISetWideScreen(uint8_t wide) { g_wideScreen = wide; }
uint8_t UIIsWideScreen() { return g_wideScreen; }
