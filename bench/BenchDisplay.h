#pragma once
// A display main on a 1024 x 768 fullscreen device that only counts calls:
// the recording device in its count-only mode stands for the hardware and
// does no work of its own, so a benchmark times the display core alone.

#include "content/DspPostEffectFiles.h"
#include "dsp/DspBaseMain.h"
#include "dsp/dx9/DspBaseMainDX9.h"
#include "platform/display/DspPixelFormat.h"
#include "platform/display/DspRecordDevice.h"

class CBenchDisplay {
 public:
  CBenchDisplay() {
    CDspRecordDirect3D9* recorder = CDspRecordDirect3D9::Create();
    recorder->SetCountOnly(true);
    m_main = new CDspBaseMainDX9(nullptr, 0, recorder);
    recorder->Release();
    // The device reads its post-effect files from the working folder.
    TestStagePostEffects(".");
    m_ok = m_main->CreateDevice(kDspPfX8R8G8B8, 1024, 768, 0, 1);
  }
  ~CBenchDisplay() { m_main->Release(); }
  CBenchDisplay(const CBenchDisplay&) = delete;
  CBenchDisplay& operator=(const CBenchDisplay&) = delete;
  CDspBaseMainDX9& Main() { return *m_main; }
  bool Ok() const { return m_ok; }

 private:
  CDspBaseMainDX9* m_main;
  bool m_ok = false;
};

// The same device as the display main of the process, made through the
// display factory: for code that reads the driver through its accessor
// (render lists read the feature bits and quality level there).
class CBenchDisplayDriver {
 public:
  CBenchDisplayDriver() {
    CDspRecordDirect3D9* recorder = CDspRecordDirect3D9::Create();
    recorder->SetCountOnly(true);
    SDspDeviceChoice choice;
    choice.kind = EDspDeviceKind::Record;
    choice.recorder = recorder;
    CreateDisplayDriver(0, nullptr, 0, choice);
    recorder->Release();
    auto* main = static_cast<CDspBaseMainDX9*>(GetDisplayDriver());
    TestStagePostEffects(".");
    m_ok = main && main->CreateDevice(kDspPfX8R8G8B8, 1024, 768, 0, 1);
  }
  ~CBenchDisplayDriver() { DestroyDisplayDriver(); }
  CBenchDisplayDriver(const CBenchDisplayDriver&) = delete;
  CBenchDisplayDriver& operator=(const CBenchDisplayDriver&) = delete;
  CDspBaseMainDX9& Main() { return *static_cast<CDspBaseMainDX9*>(GetDisplayDriver()); }
  bool Ok() const { return m_ok; }

 private:
  bool m_ok = false;
};
