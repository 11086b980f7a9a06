/*
 * Checks the mouse cursor list read from XML, the placing of tooltips, and the recording of
 * numbered movie frames. Fake textures count loads and cursor calls, and temporary folders hold
 * the XML files and the recorded images. The tooltip tests share a fixture whose font gives round
 * sizes, so expected boxes can be worked out by hand. The recorder test runs the desktop frame by
 * frame and compares timer, frame number and files.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/BaseMemoryStream.h"
#include "base/BaseTimer.h"
#include "content/TempFolder.h"
#include "support/UiFakeTextures.h"
#include "support/UiFontKit.h"
#include "support/UiTestDesktop.h"
#include "ui/UIDesktop.h"
#include "ui/UIFont.h"
#include "ui/UIMouseCursors.h"
#include "ui/UIMovieRecorder.h"
#include "ui/UIToolTip.h"

TEST(UIMouseCursors, ReadsTheFileKeepsTheFirstOfANameAndSelectsWithoutRepeatingItself) {
  CUiFakeTextures textures;
  textures.AddImage("gfx\\arrow.tga", 32, 32);
  textures.AddImage("gfx\\hand.tga", 24, 32);
  CTestTempFolder tmp;
  tmp.WriteFile("MouseCursors.xml",
                "<Root><MouseCursorList TexturePath=\"gfx\">\n"
                " <Cursor name=\"arrow\" texture=\"gfx\\arrow.tga\" HotSpotX=\"1\" HotSpotY=\"2\"/>\n"
                " <!-- a comment -->\n"
                " <Cursor name=\"arrow\" texture=\"gfx\\hand.tga\" HotSpotX=\"5\" HotSpotY=\"5\"/>\n"
                " <Cursor name=\"hand\" texture=\"gfx\\hand.tga\" HotSpotX=\"3\" HotSpotY=\"0\"/>\n"
                " <Cursor name=\"broken\" texture=\"gfx\\hand.tga\" HotSpotX=\"3\"/>\n"
                " <Cursor name=\"late\" texture=\"gfx\\hand.tga\" HotSpotX=\"3\" HotSpotY=\"0\"/>\n"
                "</MouseCursorList></Root>\n");
  CUIMouseCursors cursors(tmp / "MouseCursors.xml");
  EXPECT_EQ(textures.GetSearchPath(1), "gfx");
  // The second "arrow" is skipped as a duplicate. "broken" has no HotSpotY and ends the reading,
  // so "late" is never reached although it is complete.
  ASSERT_EQ(cursors.GetCursors().size(), 2u);  // reading ends at the incomplete element
  EXPECT_EQ(cursors.GetCursors().at("arrow").hotSpotX, 1);
  // The source rectangle covers the whole image, 24 by 32.
  EXPECT_EQ(cursors.GetCursors().at("hand").sourceRect, (SUIRect{0, 0, 24, 32}));

  EXPECT_EQ(cursors.SetCursor("arrow"), 1);
  EXPECT_EQ(cursors.SetCursor("arrow"), 1);
  // Selecting the current cursor again succeeds but makes no second call to the display side.
  ASSERT_EQ(textures.GetCursorCalls().size(), 1u);
  EXPECT_EQ(textures.GetCursorCalls()[0].hotSpotY, 2);
  EXPECT_EQ(cursors.SetCursor("nowhere"), 0);
  // A failed selection leaves the current cursor as it was.
  EXPECT_EQ(cursors.GetCurrentName(), "arrow");

  tmp.WriteFile("Bad.xml", "<Root><MouseCursorList><Cursor name=\"a\" texture=\"x\" HotSpotX=\"1\" HotSpotY=\"1\"/>"
                           "</MouseCursorList></Root>");
  // This list has no TexturePath attribute, and no cursor comes out of it.
  CUIMouseCursors noPath(tmp / "Bad.xml");
  EXPECT_TRUE(noPath.GetCursors().empty());
  // A missing file gives an empty list, and selecting from it fails with 0.
  CUIMouseCursors missing(tmp / "missing.xml");
  EXPECT_EQ(missing.SetCursor("a"), 0);
}

namespace {

// Letters of 37.5 pixels at size 75 and line height 75: one line of tip
// text makes a box 80 units high.
class UIToolTip : public ::testing::Test {
 protected:
  UIToolTip() {
    SUiDftFont data = UiLetterFont(u"abcdefghijklmnopqrstuvwxyz");
    data.lineFactor = 1.0f;
    data.size = 75;
    const std::string bytes = UiWriteDft(data);
    CBaseMemoryStreamInput in(bytes.data(), static_cast<uint32_t>(bytes.size()), true);
    font = std::make_unique<CUIFont>(in, "tip.dft");
    // Created without a parent; the desktop receives it through SetTooltip below.
    tip = new CUIToolTip("tip", u"", SUIRect{}, nullptr);
    tip->SetFont(font.get());
    ui.Desktop().SetTooltip(tip);
    target = new CUIWidget("target", u"", SUIRect{100, 700, 200, 740}, &ui.Desktop());
    target->SetTooltipText(u"ab");
    target->SetTooltipDelay(0);
  }
  // The font member is destroyed before ui, so the desktop has to let go of the tooltip here,
  // while its font still exists.
  ~UIToolTip() override { ui.Desktop().SetTooltip(nullptr); }

  CUiTestDesktop ui;
  std::unique_ptr<CUIFont> font;
  CUIToolTip* tip;
  CUIWidget* target;
};

}  // namespace

TEST_F(UIToolTip, FlipsAboveWhenItPassesTheBottomAndPinsWhenNeitherFits) {
  target->SetTooltipBestFit(0);
  target->SetTooltipWidth(200);
  ui.PointAt("target");
  ASSERT_EQ(tip->GetTarget(), target);
  EXPECT_EQ(tip->GetText(), u"ab");
  ui.Frame();
  // Even from the target's top at 700, a box 80 high would reach 780, past 768. It therefore ends
  // at 700 and starts at 620, with its left edge at the pointer's 150.
  EXPECT_EQ(tip->GetRect(), (SUIRect{150, 620, 350, 700}));  // above the target and the pointer

  // The target now spans 50 to 740. Above it the box would start at -30 and below it would pass
  // the bottom, so it is pinned to the screen's lower edge.
  target->SetRect({100, 50, 200, 740}, 1);
  tip->SetTarget(nullptr);
  tip->SetTarget(target);
  ui.Frame();
  EXPECT_EQ(tip->GetRect().top, 768 - 80);
}

TEST_F(UIToolTip, BestFitIsTheTextWidthPlusTenAndCornersClampOnlyRightAndBottom) {
  float w = 0, h = 0;
  tip->SetTarget(target);
  tip->SetTipText(u"ab");
  tip->Measure(w, h);
  // Two letters of 37.5 make 75, and the margin adds 10.
  EXPECT_FLOAT_EQ(w, 75 + 10);
  EXPECT_FLOAT_EQ(h, 80);

  target->SetTooltipBestFit(0);
  target->SetTooltipWidth(200);
  target->SetTooltipCorner(3, {100, 50});
  tip->Relayout({0, 0}, nullptr, SUIRect{0, 0, 1024, 768});
  // Corner 3 puts the box's right bottom at the point: 100 - 200 = -100 and 50 - 80 = -30. Neither
  // is clamped.
  EXPECT_EQ(tip->GetRect(), (SUIRect{-100, -30, 100, 50}));
  target->SetTooltipCorner(1, {1000, 700});
  tip->Relayout({0, 0}, nullptr, SUIRect{0, 0, 1024, 768});
  // Right and bottom are clamped: 1024 - 200 = 824 and 768 - 80 = 688.
  EXPECT_EQ(tip->GetRect(), (SUIRect{824, 688, 1024, 768}));
}

TEST(UIMovieRecorder, SixtyFramesAtTheInterfacePointWriteNumberedFilesWithTheCursorAndTwoSecondsPass) {
  CTestTempFolder tmp;
  // The recorder writes to relative names, so the working folder must be the temporary one for the
  // files to be found below.
  CTestWorkingFolder cwd(tmp.Path());
  CUiTestDesktop ui;
  CUiFakeTextures textures;
  textures.AddImage("gfx\\arrow.tga", 32, 32);
  tmp.WriteFile("MouseCursors.xml",
                "<Root><MouseCursorList TexturePath=\"gfx\">"
                "<Cursor name=\"arrow\" texture=\"gfx\\arrow.tga\" HotSpotX=\"1\" HotSpotY=\"2\"/>"
                "</MouseCursorList></Root>");
  ui.Desktop().SetMouseCursors(std::make_unique<CUIMouseCursors>(tmp / "MouseCursors.xml"));
  ui.Desktop().SetMouseCursor("arrow");
  // Taken after the cursor is set, so that loads made by setting it are not counted.
  const int loadsBefore = textures.GetLoads();
  CUIMovieRecorder& recorder = ui.Desktop().GetMovieRecorder();
  recorder.Start(1);
  const float start = CBaseTimer::Instance()->GetTime();
  ui.Frames(60);
  const float elapsed = CBaseTimer::Instance()->GetTime() - start;
  recorder.Stop();
  // The timer averages three frames: the first two still carry the old step.
  EXPECT_NEAR(elapsed, 2.0f, 0.02f);
  EXPECT_EQ(recorder.GetFrameNumber(), 60u);
  EXPECT_EQ(textures.GetLoads() - loadsBefore, 60);  // the cursor image, once a frame
  for (const char* name : {"movie_00000.tga", "movie_00059.tga"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(tmp.ReadFile(name).size(), 12u);  // the fake's format and size
  }
  // Numbering starts at 0, so the sixtieth file is 00059 and this one must not exist.
  EXPECT_TRUE(tmp.ReadFile("movie_00060.tga").empty());
  // Point 0 frames are not taken at the interface's capture point.
  recorder.Start(0);
  ui.Frame();
  // The number still read 60 after the first Stop, so starting again has reset it.
  EXPECT_EQ(recorder.GetFrameNumber(), 0u);
  recorder.Stop();
}
