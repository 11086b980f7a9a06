// The cameras' pages of the developers' overlay: one page each for the iso,
// free and debug cameras with their pose texts, the iso page's "LookAt"
// label, and a mode without a camera drawing nothing.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "content/TempFolder.h"
#include "debug/DebugMain.h"
#include "dsp/DspView.h"
#include "dsp/dx9/DspBaseMainDX9.h"
#include "gui/GUIVisualWorld.h"
#include "pg/PGCameraDebugPages.h"
#include "support/DspTestRecordDisplay.h"
#include "vis/camera/VisDebugCameraController.h"
#include "vis/camera/VisFreeCameraController.h"
#include "vis/camera/VisIsoCameraController.h"

namespace {

TEST(GUICameraDebugPages, EachCameraPageShowsItsPoseAndTheIsoPageLabelsItsFocus) {
  CTestTempFolder tmp{true};
  CTestWorkingFolder cwd{tmp.Path()};
  CTestRecordDisplay display;
  ASSERT_TRUE(display.CreateDevice(640, 480));
  CDspView* view = display.Main().CreateView("main", nullptr, 0);
  ASSERT_NE(view, nullptr);
  const CGeoVector3 start(50.0f, 0.0f, 50.0f);
  std::unique_ptr<CVisCameraController> cameras[3] = {
      std::make_unique<CVisIsoCameraController>(view, "iso", start),
      std::make_unique<CVisFreeCameraController>(view, "free", start), nullptr};
  {
    CDebugMain overlay(nullptr);
    PGAddCameraDebugPages(overlay, [&cameras](uint32_t mode) -> const CVisCameraController* {
      return mode < 3 ? cameras[mode].get() : nullptr;
    });
    ASSERT_EQ(overlay.GetPageCount(), 3u);
    const auto frame = [&] {
      bool reset = false;
      ASSERT_TRUE(display.Main().BeginFrame(reset));
      overlay.Render(view);
      display.Main().EndFrame();
    };
    // Whether a drawn text begins with the header (world labels of the
    // frame before come first).
    const auto shows = [&overlay](const std::string& header) {
      for (const SDebugPrintedText& t : overlay.GetDrawnTexts()) {
        if (t.text.rfind(header, 0) == 0) return true;
      }
      return false;
    };
    const auto texts = [&overlay] {
      std::vector<std::string> out;
      for (const SDebugPrintedText& t : overlay.GetDrawnTexts()) out.push_back(t.text);
      return out;
    };
    // The view looks through the iso camera, as the game's does.
    cameras[0]->Update();
    view->SetPerspectiveCamera(cameras[0]->GetTransform(), 1.0f, -1.0f);
    frame();
    ASSERT_FALSE(texts().empty());
    EXPECT_EQ(texts()[0], dynamic_cast<CVisIsoCameraController&>(*cameras[0]).GetDebugText());
    EXPECT_EQ(texts()[0].rfind("ISO CAMERA DEBUG\npos:(", 0), 0u);
    // The world label is drawn a frame later: "+" and the text above it.
    frame();
    const std::vector<std::string> labelled = texts();
    EXPECT_NE(std::find(labelled.begin(), labelled.end(), "LookAt"), labelled.end()) << labelled.size();

    overlay.NextPage();
    frame();
    EXPECT_TRUE(shows("FREE CAMERA DEBUG\n"));
    overlay.NextPage();
    frame();
    EXPECT_FALSE(shows("DEBUG CAMERA DEBUG\n"));  // no debug camera
    cameras[2] = std::make_unique<CVisDebugCameraController>(view, "debug", start);
    frame();
    EXPECT_TRUE(shows("DEBUG CAMERA DEBUG\n"));
  }
  for (auto& camera : cameras) camera.reset();
  view->Release();
}

}  // namespace
