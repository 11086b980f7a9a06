#pragma once
// A running game behind the real game widget (a fixture of tests/gui) drawn
// on the OpenGL device at 640 x 480, its texts in the fonts fontbake bakes.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "GlTestGameFolder.h"
#include "content/TempFolder.h"
#include "support/DspTestDisplay.h"
#include "support/TestCycleCounter.h"
#include "support/UiTestDesktop.h"
#include "ui/UIDspDrawSurface.h"
#include "ui/UIImageManager.h"
#include "ui/UIToolkit.h"

// The display comes first and goes last: the toolkit, the game widget and
// their materials are made and released while it lives.
// The device is made before the game's folder and session exist, as in a
// display test of its own, in a working folder of its own (it stages its
// post-effect files there).
// The world's background work (the sky's radiance, the sun's shadow, the fog
// of war) runs in slices of processor cycles: counted by reads of each
// thread, as in the acceptance runs, the slices end after the same work on a
// busy machine as on an idle one, so the world behind the interface draws the
// same picture.
struct SGlTestDisplayFirst {
  static constexpr uint32_t kWidth = 640, kHeight = 480;
  // About a microsecond of a real processor per read.
  static constexpr uint64_t kCyclesPerRead = 3000;
  SGlTestDisplayFirst() { created = display->CreateDevice(kWidth, kHeight); }
  CTestThreadCycleCounter cycles{kCyclesPerRead};
  CTestTempFolder deviceFolder{true};
  CTestWorkingFolder deviceCwd{deviceFolder.Path()};
  std::optional<CTestDisplay> display{std::in_place, EDspDeviceKind::Gl, int32_t(kWidth), int32_t(kHeight)};
  bool created = false;
};

// `Game` is a running-game fixture with a game folder `folder`.
// The test desktop's input shuts the video down when it goes, so the
// display is released first, by the fixture's tear-down.
template <class Game>
class CGlTestRunningGame : public SGlTestDisplayFirst, public Game {
 protected:
  void SetUp() override {
    ASSERT_TRUE(created) << display->LogText();
    MB2_SKIP_WITHOUT_GL(*display);
    std::string message;
    ASSERT_TRUE(GlTestBakeFonts(this->folder.Tmp(), message)) << message;
    // The toolkit starts again over the OpenGL surface (its views and fonts
    // are made at the start).
    install = std::make_unique<CUIDspDrawSurfaceInstall>(display->Main());
    ShutdownUIToolkit();
    InitUIToolkit(float(kWidth), float(kHeight), false, "", &localization, nullptr, nullptr);
    Game::SetUp();
  }
  void TearDown() override {
    Game::TearDown();
    // The widgets' materials and the image cache's atlases belong to this
    // display and its services: they go first.
    ShutdownUIToolkit();
    CUIImageManager::Destroy();
    install.reset();
    display.reset();
  }
  std::unique_ptr<CUIDspDrawSurfaceInstall> install;
  CUiFakeLocalization localization;
};
