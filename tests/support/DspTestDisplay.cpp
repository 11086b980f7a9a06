/*
 * Opens a headless window with a graphics device for a test and copies what was drawn into a
 * CTestImage. CTestGlDevice calls the OpenGL factory directly, while CTestDisplay goes through the
 * display main and hands it OpenTestGl as the way to start OpenGL. Both feed one process-wide log
 * that their constructors clear, so two live objects would mix or lose lines. A failed start is
 * kept as a reason text for the test to report. A CTestDisplay needs its CreateDevice call before
 * Started() or Reason() tell anything.
 */
#include "support/DspTestDisplay.h"

#include <cstdlib>
#include <cstring>

#include "base/BaseSingleton.h"
#include "base/FsFileSystem.h"
#include "dsp/DspBaseMain.h"
#include "dsp/dx9/DspBaseMainDX9.h"
#include "platform/MessageBox.h"
#include "platform/display/DspPixelFormat.h"
#include "platform/display/IDspDirect3D9.h"
#include "platform/display/gl/GlDirect3D9.h"
#include "platform/window/Window.h"
#include "support/HeadlessVideo.h"
#include "content/DspPostEffectFiles.h"
#include "content/TempFolder.h"

namespace {

// The log callback receives no context argument, so its lines go to a static list that outlives
// the device that wrote them.
std::vector<std::string>& GlLog() {
  static std::vector<std::string> log;
  return log;
}

void KeepGlLog(const char* module, const char* text) { GlLog().push_back(std::string(module) + ": " + text); }

std::vector<SDspGlCursor>& GlCursors() {
  static std::vector<SDspGlCursor> cursors;
  return cursors;
}

void KeepGlCursor(const SDspGlCursor& cursor) { GlCursors().push_back(cursor); }

plat::LResult GlTestWindowProc(plat::CWindow* w, uint32_t m, plat::WParam wp, plat::LParam lp) {
  return plat::DefWindowProc(w, m, wp, lp);
}

plat::CWindow* MakeGlWindow(int32_t width, int32_t height) {
  plat::RegisterWindowClass(u"DspTestGlWindow", GlTestWindowProc, -1);
  return plat::CWindow::Create(u"DspTestGlWindow", u"Display test", plat::WS_POPUP, 0, 0, width, height, true);
}

// The display main gets this function through SDspDeviceChoice. A null window is answered with a
// reason and no interface, which happens when the video driver could not make an OpenGL window.
IDspDirect3D9* OpenTestGl(plat::CWindow* window, std::string* reason) {
  if (!window) {
    *reason = "no OpenGL window on the offscreen video driver";
    return nullptr;
  }
  // Just the log is hooked here, so a CTestDisplay adds nothing to the list
  // CTestGlDevice::Cursors() returns.
  SDspGlOptions options;
  options.log = &KeepGlLog;
  return DspCreateGlDirect3D9(window->GetNativeHandle(), options, reason);
}

}  // namespace

// The value must be exactly "1": unset, "0" and "true" all leave the tests free to skip.
bool DspTestGlRequired() {
  const char* require = std::getenv("MB2_REQUIRE_GL");
  return require && std::strcmp(require, "1") == 0;
}

// ---------------------------------------------------------------------------

CTestGlDevice::CTestGlDevice(uint32_t width, uint32_t height, std::vector<std::string> hiddenExtensions)
    : m_video(std::make_unique<CTestHeadlessVideo>("offscreen")) {
  // Drops what an earlier device left, so Log() and Cursors() start with this one. References a
  // test still holds from those calls see the lists emptied.
  GlLog().clear();
  GlCursors().clear();
  m_window = MakeGlWindow(static_cast<int32_t>(width), static_cast<int32_t>(height));
  // From here on a failure leaves m_device null, which is what Started() checks, and fills
  // m_reason for the skip message.
  if (!m_window) {
    m_reason = "no OpenGL window on the offscreen video driver";
    return;
  }
  SDspGlOptions options;
  options.hiddenExtensions = std::move(hiddenExtensions);
  options.log = &KeepGlLog;
  options.cursor = &KeepGlCursor;
  m_d3d = DspCreateGlDirect3D9(m_window->GetNativeHandle(), options, &m_reason);
  if (!m_d3d) return;
  SDspPresentParameters9 parameters;
  parameters.backBufferWidth = width;
  parameters.backBufferHeight = height;
  parameters.backBufferFormat = D3DFMT_X8R8G8B8;
  const DspResult r = m_d3d->CreateDevice(0, D3DDEVTYPE_HAL, m_window->GetNativeHandle(), 0, &parameters, &m_device);
  if (DspFailed(r)) {
    // Started() tests this pointer, and the destructor releases it, so it must be null after a
    // failed creation.
    m_device = nullptr;
    m_reason = std::string("CreateDevice answered ") + DspResultName(r);
  }
}

CTestGlDevice::~CTestGlDevice() {
  // The device goes before the interface that made it, and the window they were created on goes
  // after both. m_video is a member, so it is destroyed after this body and outlives the window.
  DspSafeRelease(m_device);
  DspSafeRelease(m_d3d);
  delete m_window;
}

const std::vector<std::string>& CTestGlDevice::Log() { return GlLog(); }

const std::vector<SDspGlCursor>& CTestGlDevice::Cursors() { return GlCursors(); }

std::string CTestGlDevice::Renderer() const {
  SDspAdapterIdentifier9 id;
  if (m_d3d) m_d3d->GetAdapterIdentifier(0, 0, &id);
  return id.description;
}

CTestImage DspTestReadRenderTarget(IDspDevice9* device, IDspSurface9* source) {
  CTestImage image;
  SDspSurfaceDesc9 desc;
  IDspSurface9* copy = nullptr;
  // The order matters: GetDesc fills the size and format the copy is made with, since
  // GetRenderTargetData wants a system-memory surface matching the source. A failure at any step
  // skips the rest and returns the empty image.
  if (device && source && DspSucceeded(source->GetDesc(&desc)) &&
      DspSucceeded(device->CreateOffscreenPlainSurface(desc.width, desc.height, desc.format, D3DPOOL_SYSTEMMEM,
                                                       &copy)) &&
      DspSucceeded(device->GetRenderTargetData(source, copy))) {
    SDspLockedRect9 locked;
    if (DspSucceeded(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
      image = CTestImage::FromArgb(locked.bits, desc.width, desc.height, static_cast<uint32_t>(locked.pitch),
                                   desc.format == D3DFMT_X8R8G8B8);
      copy->UnlockRect();
    }
  }
  DspSafeRelease(copy);
  return image;
}

// Call it only once Started() is true, because m_device is used without a check.
CTestImage CTestGlDevice::Capture(IDspSurface9* target) const {
  IDspSurface9* source = target;
  if (!source && DspFailed(m_device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &source))) return {};
  // GetBackBuffer hands over a reference of its own. A surface passed by the caller gets one here,
  // so the single Release below balances both cases.
  if (target) source->AddRef();
  CTestImage image = DspTestReadRenderTarget(m_device, source);
  source->Release();
  return image;
}

// ---------------------------------------------------------------------------

class CTestDisplay::CBoxes final : public plat::IPlatMessageBox {
 public:
  // Answers Ok at once, whatever buttons were asked for, so a headless run does not wait for a
  // click.
  plat::EMessageBoxAnswer Show(const std::string& text, const std::string& caption, plat::EMessageBoxButtons,
                               plat::EMessageBoxIcon) override {
    shown.push_back(caption + ": " + text);
    return plat::EMessageBoxAnswer::Ok;
  }
  std::vector<std::string> shown;
};

CTestDisplay::CTestDisplay(EDspDeviceKind kind, int32_t clientWidth, int32_t clientHeight,
                           uint32_t shaderVersionLimit)
    : m_docs(std::make_unique<CTestTempFolder>(true)),
      m_video(std::make_unique<CTestHeadlessVideo>(kind == EDspDeviceKind::Gl ? "offscreen" : "dummy")),
      m_boxes(std::make_unique<CBoxes>()),
      m_kind(kind) {
  // The result is not used. The name matches the folder under Documents where LogText looks for
  // the log.
  CFsFileSystem::Instance()->GetUserFolder("Mythbinder2");
  plat::SetMessageBox(m_boxes.get());
  GlLog().clear();
  m_window = kind == EDspDeviceKind::Gl ? MakeGlWindow(clientWidth, clientHeight) : nullptr;
  // If the OpenGL window cannot be made, a plain one takes its place, so the display main can
  // still be built and Started() can report the problem later.
  if (!m_window) {
    plat::RegisterWindowClass(u"DspTestGlWindow", GlTestWindowProc, -1);
    m_window = plat::CWindow::Create(u"DspTestGlWindow", u"Display test", plat::WS_POPUP, 0, 0, clientWidth,
                                     clientHeight);
  }
  SDspDeviceChoice choice;
  choice.kind = kind;
  choice.openGl = &OpenTestGl;
  CreateDisplayDriver(0, m_window, shaderVersionLimit, choice);
}

// The display driver goes first because it was given the window. The message box hook is cleared
// while m_boxes still exists, as it would otherwise point at freed memory once the members are
// destroyed.
CTestDisplay::~CTestDisplay() {
  DestroyDisplayDriver();
  delete m_window;
  plat::SetMessageBox(nullptr);
  CBaseSingletonRegistry::DestroyAll();
}

CDspBaseMainDX9& CTestDisplay::Main() const { return *CDspBaseMainDX9::Get(); }

// Returns whether the display main made a device, which is not the same as Started(): with the
// recorder the result can be true while Started() stays false.
bool CTestDisplay::CreateDevice(uint32_t width, uint32_t height) {
  // The device reads its post-effect files from the working folder.
  TestStagePostEffects(".");
  const bool created = Main().CreateDevice(kDspPfX8R8G8B8, width, height, 0, 0);
  // The log says which device draws: the adapter's description, or why
  // OpenGL could not start.
  const std::string log = LogText();
  const std::string description = "Device description = ";
  // The last description in the log counts, as earlier ones may belong to a device that was given
  // up.
  const size_t at = log.rfind(description);
  // 16 is the length of "Recording device", so just the start of the description is compared and
  // any text after it is ignored.
  m_started = m_kind == EDspDeviceKind::Gl && created && at != std::string::npos &&
              log.compare(at + description.size(), 16, "Recording device") != 0;
  if (!m_started) {
    const size_t why = log.find("OpenGL could not start (");
    // Cuts from the match to the end of its line. Without a line break find gives npos, and substr
    // then takes the rest of the log.
    m_reason = why != std::string::npos ? log.substr(why, log.find('\n', why) - why)
               : created                ? "the display main draws with the recorder"
                                        : "the display main could not create its device";
  }
  return created;
}

CTestImage CTestDisplay::Capture() const {
  SDspImage image;
  Main().CaptureBackBuffer(image);
  if (image.bytes.empty()) return {};
  return CTestImage::FromArgb(image.bytes.data(), image.width, image.height, image.pitch,
                              image.format == kDspPfX8R8G8B8);
}

std::string CTestDisplay::LogText() const { return m_docs->ReadFile("Documents/Mythbinder2/Diag/log.txt"); }
