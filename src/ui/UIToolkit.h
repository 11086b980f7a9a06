#pragma once
// Start and end of the widget toolkit, and the factors between the virtual
// 1024 x 768 screen of every interface rectangle and the screen's pixels.

#include <cstdint>
#include <string>

class CSndMain;
class CUIFactory;
class CUILocalization;

struct SUIScreenScale {
  float screenWidth = 1024;
  float screenHeight = 768;
  float virtualToPixelX = 1;  // screen width / 1024
  float virtualToPixelY = 1;
  float pixelToVirtualX = 1;  // 1024 / screen width
  float pixelToVirtualY = 1;
};
const SUIScreenScale& UIGetScreenScale();
void UISetScreenSize(float width, float height);

// Creates the desktop for a screen of that many pixels. Cursors, fonts, the
// widget factory and sound are optional (null or off): the desktop works
// without them.
void InitUIToolkit(float screenWidth, float screenHeight, bool useOwnCursors, const std::string& cursorFile,
                   CUILocalization* localization, CSndMain* sound, CUIFactory* factory);
// Deletes the desktop and resets the state every widget shares (capture,
// focus, id counter), so that a restarted cycle starts clean.
void ShutdownUIToolkit();
bool IsUIToolkitRunning();
