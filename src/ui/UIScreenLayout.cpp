/*
 * Keeps one wide-screen flag and one screen mode for the whole process, returned as last set.
 */
#include "ui/UIScreenLayout.h"

namespace {
uint8_t g_wideScreen = 0;
SUIScreenMode g_screenMode;
}

void UISetWideScreen(uint8_t wide) { g_wideScreen = wide; }
uint8_t UIIsWideScreen() { return g_wideScreen; }
void UISetScreenMode(const SUIScreenMode& mode) { g_screenMode = mode; }
SUIScreenMode UIGetScreenMode() { return g_screenMode; }
