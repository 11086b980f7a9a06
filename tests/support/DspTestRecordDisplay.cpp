/*
 * Brings up a display main over a recording device, with its surroundings replaced for the test,
 * and takes all of it down again. The constructor prepares folder, video, message boxes, recorder
 * and window, then leaves the driver to `RestartDisplay`, which can be called again over the same
 * recorder and window. Message boxes and the log file can be read back as text. The spy slots at
 * the end write the phases of device objects into a list owned by the caller.
 */
#include "support/DspTestRecordDisplay.h"

#include "base/BaseSingleton.h"
#include "base/FsFileSystem.h"
#include "dsp/DspBaseMain.h"
#include "dsp/dx9/DspBaseMainDX9.h"
#include "platform/MessageBox.h"
#include "platform/display/DspPixelFormat.h"
#include "platform/display/DspRecordDevice.h"
#include "platform/window/Window.h"
#include "support/HeadlessVideo.h"
#include "content/DspPostEffectFiles.h"
#include "content/TempFolder.h"

// Answers Ok at once, so code that asks a question goes on without a user, and keeps each box as
// "caption: text".
class CTestRecordDisplay::CBoxes final : public plat::IPlatMessageBox {
 public:
  plat::EMessageBoxAnswer Show(const std::string& text, const std::string& caption, plat::EMessageBoxButtons,
                               plat::EMessageBoxIcon) override {
    shown.push_back(caption + ": " + text);
    return plat::EMessageBoxAnswer::Ok;
  }
  std::vector<std::string> shown;
};

namespace {

plat::LResult TestWindowProc(plat::CWindow* w, uint32_t m, plat::WParam wp, plat::LParam lp) {
  return plat::DefWindowProc(w, m, wp, lp);
}

}  // namespace

CTestRecordDisplay::CTestRecordDisplay(uint32_t maxShader, int32_t clientWidth, int32_t clientHeight)
    : m_docs(std::make_unique<CTestTempFolder>(true)),
      m_video(std::make_unique<CTestHeadlessVideo>()),
      m_boxes(std::make_unique<CBoxes>()),
      m_recorder(CDspRecordDirect3D9::Create()) {
  CFsFileSystem::Instance()->GetUserFolder("Mythbinder2");
  // The platform gets a bare pointer here, so the destructor has to unhook it before `m_boxes`
  // goes.
  plat::SetMessageBox(m_boxes.get());
  plat::RegisterWindowClass(u"DspTestWindow", TestWindowProc, -1);
  m_window = plat::CWindow::Create(u"DspTestWindow", u"Display test", plat::WS_CAPTION, 0, 0, clientWidth,
                                   clientHeight);
  RestartDisplay(maxShader);
}

void CTestRecordDisplay::RestartDisplay(uint32_t maxShader) {
  // The old driver goes first, since the new one takes over the same window and recorder. Whatever
  // was set in the recorder stays for the new driver to find.
  DestroyDisplayDriver();
  SDspDeviceChoice choice;
  choice.kind = EDspDeviceKind::Record;
  choice.recorder = m_recorder;
  CreateDisplayDriver(0, m_window, maxShader, choice);
}

// The driver goes before the recorder and the window it was made with. The members follow after
// this body in reverse order, so the temporary folder is still there while the singletons are
// destroyed.
CTestRecordDisplay::~CTestRecordDisplay() {
  DestroyDisplayDriver();
  m_recorder->Release();
  delete m_window;
  plat::SetMessageBox(nullptr);
  CBaseSingletonRegistry::DestroyAll();
}

CDspRecordDevice* CTestRecordDisplay::Device() const { return m_recorder->GetDevice(); }

CDspBaseMainDX9& CTestRecordDisplay::Main() const { return *CDspBaseMainDX9::Get(); }

bool CTestRecordDisplay::CreateDevice(uint32_t width, uint32_t height, bool fullscreen, uint32_t refreshLimit) {
  // The device reads its post-effect files from the working folder.
  TestStagePostEffects(".");
  return Main().CreateDevice(kDspPfX8R8G8B8, width, height, refreshLimit, fullscreen ? 1 : 0);
}

bool CTestRecordDisplay::Frame(bool* reset) {
  bool wasReset = false;
  const bool drawn = Main().BeginFrame(wasReset);
  // Written even when no frame was drawn, so a caller can tell a reset from a plain refusal.
  if (reset) *reset = wasReset;
  if (drawn) Main().EndFrame();
  return drawn;
}

std::string CTestRecordDisplay::LogText() const {
  return m_docs->ReadFile("Documents/Mythbinder2/Diag/log.txt");
}

const std::vector<std::string>& CTestRecordDisplay::Boxes() const { return m_boxes->shown; }

// Counts occurrences that do not overlap: "aa" is found twice in "aaaa", and a line holding the
// text twice counts as two. `text` must not be empty, as the search moves on by its length.
size_t CTestRecordDisplay::CountLogLines(const std::string& text) const {
  const std::string log = LogText();
  size_t n = 0;
  for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + text.size())) ++n;
  return n;
}

CTestDeviceObjectSlot::CTestDeviceObjectSlot(EDspDeviceObject object, std::vector<std::string>& log,
                                             std::unique_ptr<IDspDeviceObjectSlot> inner)
    : m_object(object), m_log(log), m_inner(std::move(inner)) {}

// Noted before the inner slot is called, so an entry stands ahead of whatever the inner call
// causes to be logged. The list is held by reference and must outlive the slot.
void CTestDeviceObjectSlot::Note(const char* phase) {
  m_log.push_back(std::string(DspDeviceObjectName(m_object)) + "." + phase);
}

void CTestDeviceObjectSlot::Create(CDspBaseMainDX9& main) {
  Note("Create");
  if (m_inner) m_inner->Create(main);
}

void CTestDeviceObjectSlot::Release(CDspBaseMainDX9& main) {
  Note("Release");
  if (m_inner) m_inner->Release(main);
}

void CTestDeviceObjectSlot::Restore(CDspBaseMainDX9& main) {
  Note("Restore");
  if (m_inner) m_inner->Restore(main);
}

void CTestDeviceObjectSlot::Shutdown(CDspBaseMainDX9& main) {
  Note("Shutdown");
  if (m_inner) m_inner->Shutdown(main);
}

void InstallDeviceObjectSpies(CDspBaseMainDX9& main, std::vector<std::string>& log) {
  for (uint32_t i = 0; i < kDspDeviceObjectCount; ++i) {
    const auto object = static_cast<EDspDeviceObject>(i);
    // Done in two steps because the spy needs the old slot when it is built; in between, the place
    // holds null. Installing spies twice nests them, and each phase is then logged twice.
    auto inner = main.ReplaceDeviceObjectSlot(object, nullptr);
    main.ReplaceDeviceObjectSlot(object, std::make_unique<CTestDeviceObjectSlot>(object, log, std::move(inner)));
  }
}
