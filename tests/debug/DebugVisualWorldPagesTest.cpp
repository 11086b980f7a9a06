// The visual world's pages of the overlay: the visual main's counters, the
// sound layer's page only with a sound system, and the preview object's page
// following the preview as it is made and deleted.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "debug/DebugMain.h"
#include "debug/DebugVisualWorldPages.h"
#include "dsp/DspView.h"
#include "dsp/dx9/DspBaseMainDX9.h"
#include "support/DspTestRecordDisplay.h"
#include "support/SndTestCapture.h"
#include "support/VisTestWorld.h"
#include "vis/main/VisInterfaceServices.h"
#include "vis/main/VisMain.h"
#include "vis/sound/VisSound.h"

namespace {

class DebugVisualWorldPagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_display.CreateDevice(640, 480));
    m_vis = &m_world.CreateVisMain();
    m_view = m_display.Main().CreateView("main", nullptr, 0);
    ASSERT_NE(m_view, nullptr);
  }
  void TearDown() override { m_view->Release(); }

  // The text the page at a position draws in one frame ("" for none).
  std::string Show(CDebugMain& overlay, int32_t position) {
    while (overlay.GetPosition() != position) overlay.NextPage();
    bool reset = false;
    EXPECT_TRUE(m_display.Main().BeginFrame(reset));
    overlay.Render(m_view);
    m_display.Main().EndFrame();
    return overlay.GetDrawnTexts().empty() ? std::string() : overlay.GetDrawnTexts().front().text;
  }

  CTestRecordDisplay m_display;
  CTestVisWorld m_world{3, 32, true};
  CVisMain* m_vis = nullptr;
  CDspView* m_view = nullptr;
};

TEST_F(DebugVisualWorldPagesTest, WithoutSoundTheVisualMainAndPreviewPagesFollowTheirObjects) {
  CDebugMain overlay(nullptr);
  DebugAddVisualWorldPages(overlay, *m_vis);
  ASSERT_EQ(overlay.GetPageCount(), 2u);  // the silent layer has no page
  const std::string vis = Show(overlay, 0);
  EXPECT_EQ(vis, m_vis->GetDebugText());
  EXPECT_EQ(vis.rfind("VIS MAIN DEBUG\nvisuals:", 0), 0u) << vis;

  EXPECT_EQ(Show(overlay, 1), "");  // no preview yet
  CVisInterfaceServices* services = m_vis->GetInterfaceServices();
  ASSERT_NE(services, nullptr);
  services->CreatePreviewObject("base/gfx/objects/missing_house.drs");
  EXPECT_EQ(Show(overlay, 1).rfind("PREVIEW OBJECT DEBUG \npos:(", 0), 0u);
  services->DeletePreviewObject();
  EXPECT_EQ(Show(overlay, 1), "");
}

TEST_F(DebugVisualWorldPagesTest, WithASoundSystemTheLayerShowsItsPage) {
  CTestSoundRig rig;
  SVisSoundContext context;
  context.sound = &rig.Sound();
  CreateVisSound(context);
  {
    CDebugMain overlay(nullptr);
    DebugAddVisualWorldPages(overlay, *m_vis);
    ASSERT_EQ(overlay.GetPageCount(), 3u);
    EXPECT_EQ(Show(overlay, 1).rfind("SOUND DEBUG\ncurrent Track: kSoundCategoryNone\n", 0), 0u);
  }
  DestroyVisSound();
}

}  // namespace
