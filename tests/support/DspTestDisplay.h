#pragma once
// Headless drawing for display tests. `CTestGlDevice` is the OpenGL device
// alone on an offscreen window (conformance of the device); `CTestDisplay` is
// the window and the display main on a chosen device, as the game makes them.
//
// GL tests skip with a message when OpenGL cannot start here; with
// MB2_REQUIRE_GL=1 (tools/test.sh sets it) that is a failure instead:
//   CTestGlDevice gl;
//   MB2_SKIP_WITHOUT_GL(gl);

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "support/DspTestImage.h"

class CDspBaseMainDX9;
struct SDspGlCursor;
class CTestHeadlessVideo;
class CTestTempFolder;
class IDspDevice9;
class IDspDirect3D9;
class IDspSurface9;
enum class EDspDeviceKind : uint32_t;
namespace plat {
class CWindow;
}

// True when MB2_REQUIRE_GL=1.
bool DspTestGlRequired();

// A render target's pixels, copied through GetRenderTargetData (an X8 format
// reads alpha 255); empty when the copy fails.
CTestImage DspTestReadRenderTarget(IDspDevice9* device, IDspSurface9* source);

#define MB2_SKIP_WITHOUT_GL(display)                                                         \
  do {                                                                                       \
    if (!(display).Started()) {                                                              \
      if (DspTestGlRequired()) FAIL() << "OpenGL could not start: " << (display).Reason();  \
      GTEST_SKIP() << "OpenGL could not start: " << (display).Reason();                     \
    }                                                                                        \
  } while (false)

class CTestGlDevice {
 public:
  // A window and a device of the given back-buffer size (X8R8G8B8, no depth).
  // Hidden extensions are treated as absent (the device then refuses creation).
  explicit CTestGlDevice(uint32_t width = 64, uint32_t height = 64, std::vector<std::string> hiddenExtensions = {});
  ~CTestGlDevice();
  CTestGlDevice(const CTestGlDevice&) = delete;
  CTestGlDevice& operator=(const CTestGlDevice&) = delete;

  bool Started() const { return m_device != nullptr; }
  const std::string& Reason() const { return m_reason; }
  IDspDirect3D9* D3D() const { return m_d3d; }
  IDspDevice9* Device() const { return m_device; }
  std::string Renderer() const;
  // The device's log lines ("module: text").
  static const std::vector<std::string>& Log();
  // Every cursor state the device handed to the window layer, in order.
  static const std::vector<SDspGlCursor>& Cursors();

  // A render target's pixels (the back buffer by default), through GetRenderTargetData.
  CTestImage Capture(IDspSurface9* target = nullptr) const;

 private:
  std::unique_ptr<CTestHeadlessVideo> m_video;
  plat::CWindow* m_window = nullptr;
  IDspDirect3D9* m_d3d = nullptr;
  IDspDevice9* m_device = nullptr;
  std::string m_reason;
};

class CTestDisplay {
 public:
  // Headless video (offscreen for OpenGL), a temporary user folder for the
  // log, message boxes collected, and the display main made by the factory
  // (`shaderVersionLimit` as the game's setting: 0 none, 0x104 the 1.x path).
  CTestDisplay(EDspDeviceKind kind, int32_t clientWidth = 320, int32_t clientHeight = 240,
               uint32_t shaderVersionLimit = 0);
  ~CTestDisplay();
  CTestDisplay(const CTestDisplay&) = delete;
  CTestDisplay& operator=(const CTestDisplay&) = delete;

  CDspBaseMainDX9& Main() const;
  plat::CWindow* Window() const { return m_window; }
  // Slot 6 with display format code 2, windowed.
  bool CreateDevice(uint32_t width, uint32_t height);
  // True once the display main draws with OpenGL (after CreateDevice).
  bool Started() const { return m_started; }
  const std::string& Reason() const { return m_reason; }
  // The back buffer as the display main captures it.
  CTestImage Capture() const;
  std::string LogText() const;

 private:
  class CBoxes;
  std::unique_ptr<CTestTempFolder> m_docs;
  std::unique_ptr<CTestHeadlessVideo> m_video;
  std::unique_ptr<CBoxes> m_boxes;
  plat::CWindow* m_window = nullptr;
  EDspDeviceKind m_kind;
  bool m_started = false;
  std::string m_reason;
};
