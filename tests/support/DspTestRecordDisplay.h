#pragma once
// A display main over the recording device for tests: headless video, a
// window of the given client size, a temporary user folder for the log, and
// the message boxes collected instead of shown. The recorder is the test's to
// inject failures and capabilities into before the device is created.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dsp/dx9/DspDeviceObjects.h"

class CDspBaseMainDX9;
class CDspRecordDirect3D9;
class CDspRecordDevice;
class CTestHeadlessVideo;
class CTestTempFolder;
namespace plat {
class CWindow;
}

class CTestRecordDisplay {
 public:
  // The display main is made at once through the display factory (kind 0).
  explicit CTestRecordDisplay(uint32_t maxShader = 0, int32_t clientWidth = 800, int32_t clientHeight = 600);
  ~CTestRecordDisplay();
  CTestRecordDisplay(const CTestRecordDisplay&) = delete;
  CTestRecordDisplay& operator=(const CTestRecordDisplay&) = delete;

  CDspRecordDirect3D9& Recorder() { return *m_recorder; }
  // The device created last, null before.
  CDspRecordDevice* Device() const;
  CDspBaseMainDX9& Main() const;
  plat::CWindow* Window() const { return m_window; }

  // Makes the display main anew over the same recorder, so that it reads the
  // injected adapters from the start.
  void RestartDisplay(uint32_t maxShader = 0);
  // Slot 6 with display format code 2.
  bool CreateDevice(uint32_t width, uint32_t height, bool fullscreen = false, uint32_t refreshLimit = 0);
  // One frame: BeginFrame and, when it answers true, EndFrame. False when
  // nothing was drawn.
  bool Frame(bool* reset = nullptr);

  // The log file's text so far; the texts of the message boxes shown.
  std::string LogText() const;
  const std::vector<std::string>& Boxes() const;
  // Lines of the log holding the text.
  size_t CountLogLines(const std::string& text) const;

 private:
  class CBoxes;
  std::unique_ptr<CTestTempFolder> m_docs;
  std::unique_ptr<CTestHeadlessVideo> m_video;
  std::unique_ptr<CBoxes> m_boxes;
  CDspRecordDirect3D9* m_recorder = nullptr;
  plat::CWindow* m_window = nullptr;
};

// A device-object slot that writes "Object.Phase" into a shared list and then
// hands the call on to the slot it replaced.
class CTestDeviceObjectSlot final : public IDspDeviceObjectSlot {
 public:
  CTestDeviceObjectSlot(EDspDeviceObject object, std::vector<std::string>& log,
                        std::unique_ptr<IDspDeviceObjectSlot> inner);
  void Create(CDspBaseMainDX9& main) override;
  void Release(CDspBaseMainDX9& main) override;
  void Restore(CDspBaseMainDX9& main) override;
  void Shutdown(CDspBaseMainDX9& main) override;

 private:
  void Note(const char* phase);
  EDspDeviceObject m_object;
  std::vector<std::string>& m_log;
  std::unique_ptr<IDspDeviceObjectSlot> m_inner;
};

// Puts a recording slot in front of every device-wide object of the display main.
void InstallDeviceObjectSpies(CDspBaseMainDX9& main, std::vector<std::string>& log);
