// The display factory and the process-wide accessor of the display main.

#include <algorithm>
#include <string>

#include "base/DbgLogger.h"
#include "dsp/DspBaseMain.h"
#include "dsp/dx9/DspBaseMainDX9.h"
#include "platform/display/DspRecordDevice.h"
#include "platform/window/Window.h"

namespace {

CDspBaseMain* g_main = nullptr;

// A recorder of our own also offers the desktop's mode and the window's
// client size, so that a headless game finds the mode it asks for.
void AddHostModes(CDspRecordDirect3D9& recorder, plat::CWindow* window) {
  std::vector<SDspD3DDisplayMode> extra;
  uint32_t w = 0, h = 0, hz = 0;
  if (plat::GetDesktopDisplayMode(w, h, hz) && w && h) extra.push_back({w, h, 60, D3DFMT_UNKNOWN});
  if (window) {
    const plat::SRect client = window->GetClientRect();
    if (client.Width() > 0 && client.Height() > 0) {
      extra.push_back({static_cast<uint32_t>(client.Width()), static_cast<uint32_t>(client.Height()), 60,
                       D3DFMT_UNKNOWN});
    }
  }
  for (SDspRecordAdapter& adapter : recorder.Injections().adapters) {
    for (SDspD3DDisplayMode mode : extra) {
      for (EDspD3DFormat format : {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5}) {
        mode.format = format;
        const bool known = std::any_of(adapter.modes.begin(), adapter.modes.end(), [&](const SDspD3DDisplayMode& m) {
          return m.width == mode.width && m.height == mode.height && m.format == format;
        });
        if (!known) adapter.modes.push_back(mode);
      }
    }
  }
}

}  // namespace

bool CreateDisplayDriver(uint32_t kind, plat::CWindow* window, uint32_t maxShader, const SDspDeviceChoice& device) {
  if (kind != 0 || g_main) return g_main != nullptr;
  if (device.kind == EDspDeviceKind::Gl) {
    std::string reason = "this program has no OpenGL device";
    IDspDirect3D9* gl = device.openGl ? device.openGl(window, &reason) : nullptr;
    // On a screen a failed start is a failed device creation; a headless run
    // (simulation-only, scripted) keeps going on the recorder.
    if (gl || !plat::IsHeadless()) {
      if (!gl) {
        CDbgLogger::Instance()->LogFormatted(kLogError, "Create Device", "OpenGL could not start (%s).",
                                             reason.c_str());
      }
      g_main = new CDspBaseMainDX9(window, maxShader, gl);
      if (gl) gl->Release();
      return true;
    }
    CDbgLogger::Instance()->LogFormatted(kLogInfo, "Create Device",
                                         "OpenGL could not start (%s); drawing with the recording device.",
                                         reason.c_str());
  }
  CDspRecordDirect3D9* recorder = device.recorder;
  if (recorder) {
    recorder->AddRef();
  } else {
    recorder = CDspRecordDirect3D9::Create();
    AddHostModes(*recorder, window);
  }
  recorder->SetPaced(device.paced);
  g_main = new CDspBaseMainDX9(window, maxShader, recorder);
  recorder->Release();
  return true;
}

void DestroyDisplayDriver() {
  CDspBaseMain* main = g_main;
  if (!main) return;
  g_main = nullptr;
  main->Release();
}

CDspBaseMain* GetDisplayDriver() { return g_main; }
