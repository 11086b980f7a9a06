/*
 * Draws a real toolkit desktop through the installed draw surface and inspects the draws and
 * presents that reach a recording device. An install object puts the surface, and display services
 * if there are none, in place for its lifetime, so tests create it before starting the toolkit and
 * shut the toolkit down before it goes. Further tests cover a frame the device refuses and what
 * the install object leaves behind.
 */
#include <gtest/gtest.h>

#include "base/BaseMemoryStream.h"
#include "dsp/dx9/DspBaseMainDX9.h"
#include "platform/display/DspDevice9Types.h"
#include "platform/display/DspRecordDevice.h"
#include "support/DspTestImages.h"
#include "support/DspTestRecordDisplay.h"
#include "content/TempFolder.h"
#include "support/UiFontKit.h"
#include "ui/UIDesktop.h"
#include "ui/UIDisplayServices.h"
#include "ui/UIDspDisplayServices.h"
#include "ui/UIDspDrawSurface.h"
#include "ui/UIFont.h"
#include "ui/UILabel.h"
#include "ui/UIToolkit.h"

namespace {

struct UIDspDrawSurface : ::testing::Test {
  CTestRecordDisplay display{0, 1024, 768};
  CTestTempFolder folder;
  // Makes relative names such as fonts/test_0.tga resolve inside the temporary folder.
  CTestWorkingFolder cwd{folder.Path()};
  UIDspDrawSurface() { display.CreateDevice(1024, 768); }
};

// Tells whether the vertex layout bound for a draw carries a colour; an empty declaration gives
// false.
bool HasColorElement(const SDspRecordDraw& draw) {
  for (const SDspVertexElement9& e : draw.state.declaration) {
    if (e.usage == D3DDECLUSAGE_COLOR) return true;
  }
  return false;
}

}  // namespace

// The desktop as the game draws it: a coloured rectangle and a label through
// the installed surface, inside the display main's frame.
TEST_F(UIDspDrawSurface, ADesktopWithALabelAndAColouredRectangleReachesTheDeviceAsDraws) {
  STestTgaSpec tga;
  tga.width = 16;
  tga.height = 16;
  folder.WriteFile("fonts/test_0.tga", TestWriteTga(tga));
  CUIDspDrawSurfaceInstall install(display.Main());
  ASSERT_EQ(UIGetDrawSurface(), &install.Surface());
  ASSERT_NE(UIGetDisplayServices(), nullptr) << "display services come with the surface when none are installed";
  {
    const std::string bytes = UiWriteDft(UiThreeGlyphFont());
    CBaseMemoryStreamInput in(bytes.data(), static_cast<uint32_t>(bytes.size()), true);
    // Declared after the install, so it is built with services available and destroyed before they
    // are taken away.
    CUIFont font(in, "test.dft");
    InitUIToolkit(1024, 768, false, "", nullptr, nullptr, nullptr);
    CUIDesktop* desktop = CUIDesktop::Instance();
    auto* rectangle = new CUIWidget("rectangle", u"", SUIRect{10, 20, 110, 70}, desktop);
    rectangle->SetBackgroundColor(0xFF2080C0);
    auto* label = new CUILabel("label", u"AB", SUIRect{200, 100, 400, 140}, desktop);
    label->SetFont(&font);

    display.Device()->ClearLog();
    // Taken after the setup, so the difference counts only what the one Draw call presents.
    const uint64_t presents = display.Device()->CountCalls(EDspRecordOp::Present);
    desktop->Draw(true);
    EXPECT_EQ(display.Device()->CountCalls(EDspRecordOp::Present), presents + 1) << "the frame bracket presents";

    const auto& draws = display.Device()->GetDraws();
    ASSERT_EQ(draws.size(), 2u) << display.LogText();
    // The surface's own count must agree with the device log, and no batch may have been skipped
    // on the way.
    EXPECT_EQ(install.Surface().GetDrawCount(), 2u);
    EXPECT_EQ(install.Surface().GetSkippedCount(), 0u);
    int quads = 0, glyphs = 0;
    for (const SDspRecordDraw& draw : draws) {
      ASSERT_EQ(draw.state.streams.count(0), 1u);
      // The two draws are told apart by their texture, not by their order: only the label's has
      // one.
      if (draw.GetTexture(0) != 0) {
        // Two glyph quads in one batch, from the glyph vertex layout.
        ++glyphs;
        // Two letters of two triangles each make four, which also shows that both went out in a
        // single draw.
        EXPECT_EQ(draw.primitiveCount, 4u);
        EXPECT_EQ(draw.state.streams.at(0).stride, sizeof(SUIGlyphVertex));
      } else {
        // The untextured quad: vertex colours, blended, neither depth-tested nor culled.
        ++quads;
        EXPECT_EQ(draw.primitiveCount, 2u);
        EXPECT_EQ(draw.state.streams.at(0).stride, 32u);
        EXPECT_TRUE(HasColorElement(draw));
        // In Direct3D 9 cull mode 1 is D3DCULL_NONE, and 0 for D3DRS_ZENABLE turns the depth test
        // off.
        EXPECT_EQ(draw.GetRenderState(D3DRS_CULLMODE), 1u);
        EXPECT_EQ(draw.GetRenderState(D3DRS_ZENABLE), 0u);
        EXPECT_EQ(draw.GetRenderState(D3DRS_ALPHABLENDENABLE), 1u);
      }
    }
    EXPECT_EQ(quads, 1);
    EXPECT_EQ(glyphs, 1);

    // A second frame draws the same again, from the same declarations.
    display.Device()->ClearLog();
    desktop->Draw(true);
    EXPECT_EQ(display.Device()->GetDraws().size(), 2u);
    // Called inside the block, while the font that the label points to still exists.
    ShutdownUIToolkit();
  }
}

TEST_F(UIDspDrawSurface, ARefusedFrameDrawsAndPresentsNothing) {
  CUIDspDrawSurfaceInstall install(display.Main());
  InitUIToolkit(1024, 768, false, "", nullptr, nullptr, nullptr);
  auto* rectangle = new CUIWidget("rectangle", u"", SUIRect{10, 20, 110, 70}, CUIDesktop::Instance());
  rectangle->SetBackgroundColor(0xFF2080C0);
  // Injects a device loss before the frame begins; the rectangle would otherwise produce a draw,
  // so an empty log means the frame was refused.
  display.Recorder().Injections().loss = 1;
  display.Device()->ClearLog();
  const uint64_t presents = display.Device()->CountCalls(EDspRecordOp::Present);
  CUIDesktop::Instance()->Draw(true);
  EXPECT_TRUE(display.Device()->GetDraws().empty());
  EXPECT_EQ(display.Device()->CountCalls(EDspRecordOp::Present), presents);
  ShutdownUIToolkit();
}

TEST(UIDspDrawSurfaceInstall, PutsBackWhatItFoundAndLeavesOthersServices) {
  CTestRecordDisplay display{0, 640, 480};
  ASSERT_TRUE(display.CreateDevice(640, 480));
  {
    CUIDspDrawSurfaceInstall install(display.Main());
    EXPECT_NE(UIGetDisplayServices(), nullptr);
  }
  // The closing brace above ran the install's destructor; both globals were null before it and
  // must be null again.
  EXPECT_EQ(UIGetDrawSurface(), nullptr);
  EXPECT_EQ(UIGetDisplayServices(), nullptr);

  // Services installed by someone else stay theirs, then and after.
  CUIDspDisplayServices theirs(display.Main(), nullptr);
  UISetDisplayServices(&theirs);
  {
    CUIDspDrawSurfaceInstall install(display.Main());
    // Services already present are left in use instead of being replaced by the install's own.
    EXPECT_EQ(UIGetDisplayServices(), &theirs);
  }
  EXPECT_EQ(UIGetDisplayServices(), &theirs);
  // The global pointer must be cleared before theirs leaves scope, or it would point at a
  // destroyed object.
  UISetDisplayServices(nullptr);
}
