#include "app/AppGlDevice.h"

#include <cstring>

#include "base/DbgLogger.h"
#include "platform/display/IDspDirect3D9.h"
#include "platform/display/gl/GlDirect3D9.h"
#include "platform/window/Window.h"

namespace {

constexpr uint32_t kDefaultPaceHz = 60;

void LogGl(const char* module, const char* text) {
  CDbgLogger::Instance()->LogFormatted(kLogError, module, "%s", text);
}

// The device's hardware cursor goes to the window layer, which shows it as
// the host's colour cursor.
void HandCursorToWindow(const SDspGlCursor& cursor) {
  plat::SetDeviceCursor(cursor.argb.data(), cursor.width, cursor.height, cursor.hotSpotX, cursor.hotSpotY,
                        cursor.visible && !cursor.argb.empty());
}

}  // namespace

IDspDirect3D9* AppOpenGlDevice(plat::CWindow* window, std::string* reason) {
  if (!window) {
    *reason = "no window";
    return nullptr;
  }
  if (std::strcmp(plat::GetVideoDriverName(), "dummy") == 0) {
    *reason = "the dummy video driver has no OpenGL";
    return nullptr;
  }
  SDspGlOptions options;
  options.log = &LogGl;
  options.cursor = &HandCursorToWindow;
  // Presents never wait for the screen (no vertical sync): frames are paced
  // at the display's refresh rate instead, 60 a second where it is not known
  // or there is no screen, so that no frame loop spins a core.
  uint32_t width = 0, height = 0, hz = 0;
  const bool known = !plat::IsHeadless() && plat::GetDesktopDisplayMode(width, height, hz) && hz != 0;
  options.paceHz = known ? hz : kDefaultPaceHz;
  IDspDirect3D9* d3d = DspCreateGlDirect3D9(window->GetNativeHandle(), options, reason);
  if (d3d && plat::IsHeadless()) {
    const std::string missing = DspGlMissingExtension(d3d);
    if (!missing.empty()) {
      *reason = "OpenGL lacks " + missing;
      d3d->Release();
      return nullptr;
    }
  }
  return d3d;
}
