/*
 * Drives the application's main loop inside the test process: a derived application counts its
 * frames and hands the frame number to a script, which posts messages, resizes the window or loses
 * the device at a chosen frame. A typical test calls Create, installs the script, calls Run and
 * compares the result with what the script captured. Such a script must also cause the end of the
 * run, since the loop has no frame limit of its own. The display driver, the input object and the
 * file system are reached through global accessors, so the fixture destroys the registered
 * singletons after each test.
 */
#include <gtest/gtest.h>
#include <time.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <thread>

#include "app/DspApplication.h"
#include "base/DbgLogger.h"
#include "base/FsFileSystem.h"
#include "dsp/dx9/DspBaseMainDX9.h"
#include "platform/display/DspRecordDevice.h"
#include "platform/window/Window.h"
#include "support/HeadlessVideo.h"
#include "content/DspPostEffectFiles.h"
#include "content/TempFolder.h"
#include "ui/InpControlsDX8.h"

namespace {

// An application whose frames run a script.
class CTestApp : public CDspApplication {
 public:
  using CDspApplication::CDspApplication;

  std::function<void(CTestApp&, int)> script;  // called with the frame number, from 1
  // Answer to CreateShell. False makes Run return kRunContinue before the first frame.
  bool shellCreated = true;
  bool shellActive = false;
  int frames = 0;
  int restoredCount = 0;
  std::vector<bool> activations;

  // The count goes up before the script is called, so the first frame is 1 and, after the run,
  // frames also includes the frame that asked for the end.
  void Update() override {
    ++frames;
    if (script) script(*this, frames);
  }
  bool CreateShell() override { return shellCreated; }
  bool IsShellActive() const override { return shellActive; }
  void OnDeviceRestored() override { ++restoredCount; }
  // Recorded first, then forwarded: without the forwarding call this override would replace the
  // base class's own handling.
  void OnActivate(bool active) override {
    activations.push_back(active);
    CDspApplication::OnActivate(active);
  }
};

// Makes the application draw with a recorder of the test's (released by the
// test) that offers the 320 x 200 mode of the tests' windows.
CDspRecordDirect3D9* UseRecorder(CDspApplication& app) {
  CDspRecordDirect3D9* recorder = CDspRecordDirect3D9::Create();
  SDspRecordAdapter adapter = DspDefaultRecordAdapter();
  // Added to the default modes, which stay available.
  adapter.modes.push_back({320, 200, 60, D3DFMT_X8R8G8B8});
  recorder->SetAdapters({adapter});
  SDspDeviceChoice choice;
  choice.kind = EDspDeviceKind::Record;
  choice.recorder = recorder;
  app.SetDisplayDevice(choice);
  return recorder;
}

// CPU time of the calling thread alone, so another thread's work does not count. Subtract two
// readings only if both come from the same thread. 2 s and 500,000,000 ns give 2.5.
double ThreadCpuSeconds() {
  timespec ts;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// The members are built before SetUp and destroyed after TearDown, so the folder and the headless
// video still exist while the singletons are being destroyed.
class DspApplication : public ::testing::Test {
 protected:
  void SetUp() override {
    CFsFileSystem::Instance()->GetUserFolder("Mythbinder2");
    TestStagePostEffects(".");  // the device reads them from the working folder
  }
  void TearDown() override { CBaseSingletonRegistry::DestroyAll(); }

  CTestTempFolder docs{true};
  CTestHeadlessVideo video;
};

}  // namespace

TEST_F(DspApplication, WideScreenAndRefreshRateFollowTheMode) {
  struct Case {
    uint32_t width, height;
    uint32_t wide;
  };
  // The ratios are 1.4, 1.25 and 1.6: the first and last count as wide, 1.25 does not.
  for (const Case& c : {Case{1400, 1000, 1}, Case{1280, 1024, 0}, Case{1680, 1050, 1}}) {
    CTestApp app(c.width, c.height, 1, 0, 60);
    EXPECT_EQ(app.IsWideScreen(), c.wide) << c.width << "x" << c.height;
    EXPECT_EQ(CDspApplication::GetCurrent(), &app);
  }
  // The constructor registers the application as the current one; its destruction at the end of
  // each round clears that again.
  EXPECT_EQ(CDspApplication::GetCurrent(), nullptr);
  // The requested 75 Hz is kept with a third argument of 1 (full screen) and reported as 0 in a
  // window.
  EXPECT_EQ(CTestApp(800, 600, 0, 0, 75).GetRefreshRate(), 0u);
  EXPECT_EQ(CTestApp(800, 600, 1, 0, 75).GetRefreshRate(), 75u);

  // No size: the desktop mode of the first display.
  uint32_t w = 0, h = 0, hz = 0;
  ASSERT_TRUE(plat::GetDesktopDisplayMode(w, h, hz));
  // A zero width is enough to drop the given height of 600 and the 75 Hz as well.
  CTestApp desktop(0, 600, 0, 0, 75);
  EXPECT_EQ(desktop.GetWidth(), static_cast<int32_t>(w));
  EXPECT_EQ(desktop.GetHeight(), static_cast<int32_t>(h));
  EXPECT_EQ(desktop.GetRefreshRate(), hz);
}

TEST_F(DspApplication, QuitMessagesEndTheRunWithQuitOrRestart) {
  struct Case {
    int exitCode;
    int result;
  };
  // Exit code 1 alone among these asks for a restart; 0 and 5 both end as a plain quit.
  for (const Case& c : {Case{1, CDspApplication::kRunRestart}, Case{0, CDspApplication::kRunQuit},
                        Case{5, CDspApplication::kRunQuit}}) {
    CFsFileSystem::Instance()->GetUserFolder("Mythbinder2");
    CTestApp app(320, 200, 0, 2, 0);
    ASSERT_EQ(app.Create(0), 1);
    ASSERT_NE(GetDisplayDriver(), nullptr);
    EXPECT_EQ(GetDisplayDriver()->GetShaderVersionLimit(), 2u);
    app.script = [&](CTestApp&, int frame) {
      // Posted during frame 2 and found by the pump before frame 3, hence the two frames expected
      // below.
      if (frame == 2) plat::PostQuitMessage(c.exitCode);
    };
    EXPECT_EQ(app.Run(), c.result) << c.exitCode;
    EXPECT_EQ(app.frames, 2);
    EXPECT_FALSE(app.IsRunning());
    EXPECT_EQ(app.GetWindow(), nullptr);  // the run tears the window down
    EXPECT_EQ(GetDisplayDriver(), nullptr);
    EXPECT_EQ(CInpControlsDX8::Get(), nullptr);
  }
}

TEST_F(DspApplication, CloseEndsTheNextPumpEvenWithMessagesQueued) {
  CTestApp app(320, 200, 0, 0, 0);
  ASSERT_EQ(app.Create(0), 1);
  app.script = [](CTestApp& a, int frame) {
    // The close is handled after frame 3, yet frame 4 still runs. The pump after that must end the
    // run ahead of the 50 characters queued in frame 4, so a fifth frame would mean they delayed
    // it.
    if (frame == 3) plat::PostMessage(a.GetWindow(), plat::WM_CLOSE, 0, 0);
    if (frame == 4) {
      for (int i = 0; i < 50; ++i) plat::PostMessage(a.GetWindow(), plat::WM_CHAR, 'x', 1);
    }
  };
  EXPECT_EQ(app.Run(), CDspApplication::kRunQuit);
  EXPECT_EQ(app.frames, 4);
}

TEST_F(DspApplication, InactiveIdleWindowWaitsInsteadOfSpinning) {
  CTestApp app(320, 200, 0, 0, 0);
  ASSERT_EQ(app.Create(0), 1);
  double cpuAtDeactivation = 0;
  std::chrono::steady_clock::time_point wallAtDeactivation;
  std::thread waker;
  app.script = [&](CTestApp& a, int frame) {
    // The thread may be started just once: assigning to a std::thread that is still joinable
    // terminates the process.
    if (frame != 2) return;
    plat::PostMessage(a.GetWindow(), plat::WM_ACTIVATEAPP, 0, 0);
    cpuAtDeactivation = ThreadCpuSeconds();
    wallAtDeactivation = std::chrono::steady_clock::now();
    waker = std::thread([] {
      std::this_thread::sleep_for(std::chrono::seconds(1));
      plat::PostQuitMessage(0);
    });
  };
  EXPECT_EQ(app.Run(), CDspApplication::kRunQuit);
  const double cpu = ThreadCpuSeconds() - cpuAtDeactivation;
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallAtDeactivation).count();
  // Must come before the thread object goes out of scope, for the same reason.
  waker.join();
  EXPECT_GE(wall, 0.9);
  // For a wait of one second this allows 0.25 s of CPU time; a loop polling without a pause would
  // use close to the whole second.
  EXPECT_LT(cpu, 0.25 * wall) << "the pump spun while the window was inactive";
  EXPECT_EQ(app.frames, 2);  // no frame ran while inactive
  // The script sends just the deactivation; the leading true comes from the run activating the
  // application itself.
  EXPECT_EQ(app.activations, (std::vector<bool>{true, false}));
}

TEST_F(DspApplication, ActiveShellKeepsTheLoopRunningWhileInactive) {
  CTestApp app(320, 200, 0, 0, 0);
  ASSERT_EQ(app.Create(0), 1);
  app.shellActive = true;
  app.script = [](CTestApp& a, int frame) {
    // Frames 3 to 6 run after this deactivation, which the inactive test above shows would stop
    // them without an active shell.
    if (frame == 2) plat::PostMessage(a.GetWindow(), plat::WM_ACTIVATEAPP, 0, 0);
    if (frame == 6) plat::PostQuitMessage(0);
  };
  EXPECT_EQ(app.Run(), CDspApplication::kRunQuit);
  EXPECT_EQ(app.frames, 6);
  EXPECT_FALSE(app.IsActive());
}

TEST_F(DspApplication, SwitchingAwayFromFullScreenSavesGammaAndReleasesInput) {
  CTestApp app(640, 480, 1, 0, 0);
  ASSERT_EQ(app.Create(0), 1);
  // Activation before the run (during the hardware check) changes nothing.
  app.GetWindow()->SendMessage(plat::WM_ACTIVATEAPP, 1, 0);
  EXPECT_FALSE(app.IsActive());

  // These start at values the checks after the run reject, so a script that did not get this far
  // cannot pass unnoticed.
  float gammaWhileAway = 0;
  bool inputWhileAway = true;
  int restoredWhileAway = -1;
  app.script = [&](CTestApp& a, int frame) {
    if (frame == 1) {
      GetDisplayDriver()->SetGamma(1.8f);
      // Sent, not posted: the handler finishes before the call returns, so its effects can be read
      // in the same frame.
      a.GetWindow()->SendMessage(plat::WM_ACTIVATEAPP, 0, 0);
      gammaWhileAway = GetDisplayDriver()->GetGamma();
      inputWhileAway = CInpControlsDX8::Get()->IsActive();
      restoredWhileAway = a.restoredCount;
      a.GetWindow()->SendMessage(plat::WM_ACTIVATEAPP, 1, 0);
      EXPECT_EQ(GetDisplayDriver()->GetGamma(), 1.8f);
      EXPECT_TRUE(CInpControlsDX8::Get()->IsActive());
      EXPECT_EQ(a.restoredCount, restoredWhileAway + 1);
      // The recorder's 640 x 480 mode runs at 60 Hz.
      EXPECT_EQ(CDspBaseMainDX9::Get()->GetDisplayMode().refreshRate, 60u);
      EXPECT_TRUE(CDspBaseMainDX9::Get()->IsFullscreen());
      plat::PostQuitMessage(0);
    }
  };
  EXPECT_EQ(app.Run(), CDspApplication::kRunQuit);
  EXPECT_EQ(gammaWhileAway, 1.0f);
  EXPECT_FALSE(inputWhileAway);
  // The value set by the script outlives the run, although the driver's gamma went to 1.0 in
  // between.
  EXPECT_EQ(app.GetSavedGamma(), 1.8f);
}

TEST_F(DspApplication, AWindowSizedFromOutsideTakesItsSizeBackAndLostDevicesRestoreTheShell) {
  CTestApp app(320, 200, 0, 0, 0);
  CDspRecordDirect3D9* recorder = UseRecorder(app);
  ASSERT_EQ(app.Create(0), 1);
  int restoredAfterLoss = 0;
  app.script = [&](CTestApp& a, int frame) {
    // The window has no sizing border: sizes given to it from outside (a
    // window manager ignoring the hints, a tool) are taken back, so the back
    // buffer, the input's client size and the device stay as they were.
    if (frame == 1) a.GetWindow()->SetWindowPos(0, 0, 400, 300, false);
    if (frame == 3) a.GetWindow()->SetWindowPos(0, 0, 200, 100, false);
    // The check comes one frame after each resize, which gives the pump a chance to handle it.
    // Both a larger and a smaller size are tried.
    if (frame == 2 || frame == 4) {
      SCOPED_TRACE(frame);
      EXPECT_EQ(a.GetWindow()->GetClientRect().Width(), 320);
      EXPECT_EQ(a.GetWindow()->GetClientRect().Height(), 200);
      EXPECT_EQ(a.GetClientRect().Width(), 320);
      EXPECT_EQ(CInpControlsDX8::Get()->GetClientWidth(), 320);
      EXPECT_EQ(CInpControlsDX8::Get()->GetClientHeight(), 200);
      uint32_t width = 0, height = 0;
      GetDisplayDriver()->GetBackBufferSize(width, height);
      EXPECT_EQ(width, 320u);
      EXPECT_EQ(height, 200u);
      EXPECT_EQ(recorder->GetDevice()->CountCalls(EDspRecordOp::Reset), 0u);
      EXPECT_EQ(a.restoredCount, 0);
    }
    if (frame == 4) {
      restoredAfterLoss = a.restoredCount;
      recorder->LoseDevice();
    }
    if (frame == 5) {
      // Lost: frames go on without drawing until the device can be reset.
      EXPECT_EQ(a.restoredCount, restoredAfterLoss);
      recorder->MakeResettable();
    }
    if (frame == 6) {
      EXPECT_EQ(a.restoredCount, restoredAfterLoss + 1);
      plat::PostQuitMessage(0);
    }
  };
  EXPECT_EQ(app.Run(), CDspApplication::kRunQuit);
  recorder->Release();
}

TEST_F(DspApplication, FailuresOfWindowDeviceAndShell) {
  {
    CTestApp app(320, 200, 0, 0, 0);
    CDspRecordDirect3D9* recorder = UseRecorder(app);
    recorder->RefuseDeviceCreation();
    // Create succeeds although the recorder refuses devices: the refusal surfaces in Run.
    ASSERT_EQ(app.Create(0), 1);
    EXPECT_EQ(app.Run(), CDspApplication::kRunNoDevice);
    recorder->Release();
    EXPECT_EQ(CInpControlsDX8::Get(), nullptr);
    EXPECT_FALSE(app.IsCreated());
    EXPECT_FALSE(app.IsRunning());
  }
  EXPECT_EQ(GetDisplayDriver(), nullptr);  // the application takes it along when it goes
  EXPECT_EQ(plat::CWindow::GetCount(), 0);
  {
    CTestApp app(320, 200, 0, 0, 0);
    ASSERT_EQ(app.Create(0), 1);
    // Setting this after Create is early enough, as the shell is created within Run.
    app.shellCreated = false;
    EXPECT_EQ(app.Run(), CDspApplication::kRunContinue);
    EXPECT_EQ(app.frames, 0);
  }
}

TEST_F(DspApplication, ExceptionInAFrameIsLoggedAndEndsTheProcessThroughTheCrashPath) {
  CTestApp app(320, 200, 0, 0, 0);
  ASSERT_EQ(app.Create(0), 1);
  app.script = [](CTestApp&, int) { throw std::runtime_error("%s%n broken"); };
  // The statement runs in a child process, so the crash does not end the test program. Changes to
  // objects in memory stay in the child; the log and the dump are therefore checked on disk.
  EXPECT_EXIT(app.Run(), ::testing::ExitedWithCode(1), "Access violation");
  const std::string log = docs.ReadFile("Documents/Mythbinder2/Diag/log.txt");
  // The message is logged as it is, never used as a format.
  EXPECT_NE(log.find("[ERROR][BASE]: The application ran into an unhandled exception. Exception message is: \n\n"
                     "%s%n broken"),
            std::string::npos)
      << log;
  EXPECT_TRUE(std::filesystem::exists(docs.Path() + "/Documents/Mythbinder2/Diag/crashdata.mdmp"));
}
