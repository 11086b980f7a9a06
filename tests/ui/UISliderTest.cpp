/*
 * Checks slider and progress bar widgets on a simulated desktop, partly by direct calls and partly
 * through the pointer. The slider tests share a fixture whose spy collects the steps the slider
 * fires, so a test can tell a change that was reported from a call that did nothing. Geometry is
 * compared in units of the parent widget, while pointer input is given in desktop coordinates. The
 * last test builds both widgets from a dialog document instead of their constructors.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/MessageBox.h"
#include "support/UiDialogKit.h"
#include "support/UiTestDesktop.h"
#include "ui/UIButton.h"
#include "ui/UIDesktop.h"
#include "ui/UIEvent.h"
#include "ui/UIProgressBar.h"
#include "ui/UIScreenLayer.h"
#include "ui/UISlider.h"

namespace {

struct SStepSpy {
  void Take(CUISlider*, uint32_t step) { fired.push_back(step); }
  std::vector<uint32_t> fired;
};

// A slider whose track is 100 units wide (20-unit step buttons at both ends).
struct UISlider : ::testing::Test {
  // Declared first because the constructor hands this desktop to the slider as its parent.
  CUiTestDesktop ui;
  SStepSpy spy;
  CBaseDelegateImpl2<SStepSpy, CUISlider*, uint32_t> delegate{&spy, &SStepSpy::Take};
  CUISlider* slider = nullptr;
  UISlider() {
    // The 140 units of width less two 20-unit buttons leave the 100-unit track, so with five steps
    // each step covers 20 units.
    slider = new CUISlider("slider", u"", SUIRect{100, 100, 240, 120}, &ui.Desktop());
    slider->SetSteps(5);
    slider->SetStepDelegate(delegate);
  }
};

}  // namespace

TEST_F(UISlider, TrackClicksPickTheFifthUnderThePointerAndTheHandleFollows) {
  ASSERT_FLOAT_EQ(slider->GetTrack()->GetRect().Width(), 100);
  // PointAt takes desktop coordinates, whereas StepFromX counts from the left edge of the track.
  // The edge lies at 100 + 20 = 120.
  const float trackLeft = slider->GetTrack()->GetAbsoluteRect().left;
  // The step is x / 20 rounded down: 19.5 gives 0 and 20 gives 1. The right edge, 100, would give
  // 5 and is held at the last step, 4.
  for (auto [x, step] : {std::pair{0.0f, 0u}, {19.5f, 0u}, {20.0f, 1u}, {79.5f, 3u}, {80.0f, 4u}, {100.0f, 4u}}) {
    SCOPED_TRACE(x);
    EXPECT_EQ(slider->StepFromX(x), step);
  }
  // The handle sits at step / (steps - 1) of the track less its own width.
  slider->SetPos(2);
  // Step 2 of 0 to 4 is halfway along the 80 units the 20-unit handle can travel, hence 40.
  EXPECT_FLOAT_EQ(slider->GetHandle()->GetRect().left, (100 - 20) / 2.0f);
  // The handle covers 40 to 60, so 90 hits the bare track. 90 / 20 picks step 4, which puts the
  // handle at the far end, 80.
  ui.PointAt(trackLeft + 90, 110);
  ui.Press();
  ui.Release();
  EXPECT_EQ(slider->GetPos(), 4u);
  EXPECT_FLOAT_EQ(slider->GetHandle()->GetRect().left, 80);
}

// Each part draws its texture untinted: a clear part drew nothing at all.
TEST_F(UISlider, EveryPartDrawsItsTextureOnAnOpaqueWhiteBackground) {
  const std::pair<CUIWidget*, const char*> parts[] = {{slider->GetTrack(), CUISlider::kTrackTexture},
                                                      {slider->GetHandle(), CUISlider::kHandleTexture},
                                                      {slider->GetLeftButton(), CUISlider::kLeftTexture},
                                                      {slider->GetRightButton(), CUISlider::kRightTexture}};
  for (const auto& [part, texture] : parts) {
    SCOPED_TRACE(texture);
    EXPECT_EQ(part->GetBackgroundColor(), 0xFFFFFFFFu);
    // An assertion, because the next line dereferences the texture. A failure here ends the test,
    // so later parts go unchecked.
    ASSERT_NE(part->GetStateTexture(0), nullptr);
    EXPECT_EQ(part->GetStateTexture(0)->imageName, texture);
  }
}

TEST_F(UISlider, SetPosClampsAndFiresWhileStepsAtTheEndsFireNothing) {
  // Drops whatever was fired during set-up, so the lists below hold this test's steps alone.
  spy.fired.clear();
  // The spy hears the clamped position 4, not the 10 that was asked for.
  slider->SetPos(10);
  EXPECT_EQ(spy.fired, std::vector<uint32_t>{4});
  // Already at step 4, so this moves and fires nothing; StepDown at 0 below behaves the same way.
  // Only the two SetPos calls reach the spy.
  slider->StepUp();
  slider->SetPos(0);
  slider->StepDown();
  EXPECT_EQ(spy.fired, (std::vector<uint32_t>{4, 0}));
  // One step per wheel event; a turn of 0 counts as downwards.
  slider->SetPos(2);
  // The turn of 3 still moves a single step, from 2 to 3. The two events with turn 0 then bring it
  // down to 1.
  CUIMouseEvent up(kUIEventMouseWheel, {}, {}, 0, 0, 3), none(kUIEventMouseWheel, {}, {}, 0, 0, 0);
  slider->OnMouseEvent(&up);
  EXPECT_EQ(slider->GetPos(), 3u);
  slider->OnMouseEvent(&none);
  slider->OnMouseEvent(&none);
  EXPECT_EQ(slider->GetPos(), 1u);
  // Fewer than two steps would divide by zero in the handle placement.
  slider->SetSteps(0);
  EXPECT_EQ(slider->GetSteps(), 2u);
  // Position 1 survives because it is still the last step of the two that remain.
  EXPECT_EQ(slider->GetPos(), 1u);
}

TEST_F(UISlider, AHeldStepButtonRepeatsEveryHalfSecondWhileOverIt) {
  slider->SetPos(0);
  ui.PointAt("slider_right");
  ui.Press();
  ui.Frames(13);  // 0.26 s
  // Pressing alone does not step; the first step needs the button held for half a second.
  EXPECT_EQ(slider->GetPos(), 0u);
  // A frame lasts 0.02 s, so 26 frames make 0.52 s: enough for one repeat and well short of a
  // second one.
  ui.Frames(13);  // past half a second
  EXPECT_EQ(slider->GetPos(), 1u);
  ui.Release();  // the click steps too
  EXPECT_EQ(slider->GetPos(), 2u);
}

TEST(UIProgressBar, RegionsStackFromTheLeftWithinTheRange) {
  CUiTestDesktop ui;
  auto* bar = new CUIProgressBar("bar", u"", SUIRect{0, 0, 200, 10}, &ui.Desktop());
  // A new bar already has region 0, so the first added region gets index 1.
  ASSERT_EQ(bar->AddRegion(), 1);
  bar->SetPos(0.5f, 0);
  bar->SetPos(0.7f, 1);  // cut so that both fill the bar
  EXPECT_FLOAT_EQ(bar->GetPos(1), 0.5f);
  // Region 0 takes half of the 200 units, so region 1 starts at 100 and its cut share of 0.5
  // reaches the right edge.
  EXPECT_EQ(bar->GetRegionWidget(1)->GetRect(), (SUIRect{100, 0, 200, 10}));
  bar->SetPos(-2, 0);  // below the minimum
  EXPECT_FLOAT_EQ(bar->GetPos(0), 0);
  EXPECT_FLOAT_EQ(bar->GetRegionWidget(0)->GetRect().Width(), 0);
  // With minimum equal to maximum there is no span to divide by, and every region must come out
  // with zero width.
  bar->SetRange(3, 3);
  for (int i = 0; i < 2; ++i) EXPECT_FLOAT_EQ(bar->GetRegionWidget(i)->GetRect().Width(), 0);

  // A region index past the list is reported and changes nothing.
  struct SAnswer final : plat::IPlatMessageBox {
    // Keeps the text for the check below and answers at once, so the report does not wait for a
    // user.
    plat::EMessageBoxAnswer Show(const std::string& text, const std::string&, plat::EMessageBoxButtons,
                                 plat::EMessageBoxIcon) override {
      last = text;
      return plat::EMessageBoxAnswer::Ignore;
    }
    std::string last;
  } answer;
  plat::SetMessageBox(&answer);
  bar->SetPos(0.3f, 2);
  // Taken out before answer goes out of scope, as the registered pointer would dangle.
  plat::SetMessageBox(nullptr);
  EXPECT_NE(answer.last.find("CUIProgressBar::SetPos(): Invalid region-index 2!"), std::string::npos);
  EXPECT_EQ(bar->GetRegionCount(), 2u);
}

TEST(UISliderFile, DialogFilesBuildSlidersAndProgressBarsWithTheirAttributes) {
  CUiTestDesktop ui;
  const auto layer = UiLoadDialog(UiDialogDocument(
      CUiDialogElement("Root")
          .Child(CUiDialogElement("Children")
                     .Child(CUiDialogElement("UISlider")
                                .Attr("name", "s")
                                .Attr("width", 200)
                                .Attr("height", 20)
                                .Attr("step_btn_width", 30)
                                .Attr("slider_btn_width", 10)
                                .Attr("slider_steps", 1.9))
                     .Child(CUiDialogElement("UIProgressBar")
                                .Attr("name", "p")
                                .Attr("width", 100)
                                .Attr("height", 8)
                                .Attr("prog_bg_red", 255)
                                .Attr("prog_bg_green", 0)))));
  ASSERT_NE(layer, nullptr);
  // The cast gives null for a widget of another class, so the assertion also proves that the
  // element name chose the right type.
  auto* s = dynamic_cast<CUISlider*>(layer->FindChild("s"));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->GetSteps(), 2u);
  // The 30-unit step buttons are cut from both ends of the 200: 30 to 170.
  EXPECT_EQ(s->GetTrack()->GetRect(), (SUIRect{30, 0, 170, 20}));
  EXPECT_FLOAT_EQ(s->GetHandle()->GetRect().Width(), 10);
  auto* p = dynamic_cast<CUIProgressBar*>(layer->FindChild("p"));
  ASSERT_NE(p, nullptr);
  // The document sets neither blue nor alpha; they come out as 0 and 255.
  EXPECT_EQ(p->GetRegionWidget(0)->GetBackgroundColor(), 0xFFFF0000u);
}
