/*
 * Clicks, types, drags and waits through CUiDriver and checks what the widgets, the frame counter
 * and the failure messages show. The driver looks a widget up by name, refuses it when a user
 * could not reach it, and otherwise feeds input devices or queued SDL events, running a frame
 * callback after its steps. The fixture passes ui.Frame() as that callback, so widgets react
 * inside the driver's own call. Clicks come back through one delegate into a map keyed by widget
 * name. The last test turns control around: a script runner hands each frame the driver wants to
 * an outside loop.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "base/BaseMemoryStream.h"
#include "content/TempFolder.h"
#include "support/UiFontKit.h"
#include "support/UiDriver.h"
#include "support/UiTestDesktop.h"
#include "ui/UIButton.h"
#include "ui/UIDesktop.h"
#include "ui/UIEdit.h"
#include "ui/UIFont.h"
#include "ui/UIScreenLayer.h"
#include "ui/UIScrollBar.h"

namespace {

// Clicks counted by the clicked widget's name.
struct SClicksByName {
  void Take(CUIWidget* w, const CUIMouseEvent*) { ++count[w->GetName()]; }
  std::map<std::string, int> count;
};

// A plain desktop: buttons in a layer, one disabled, one hidden, one under a
// covering panel, and a modal dialog that is hidden until a test shows it.
class UiDriver : public ::testing::Test {
 protected:
  // The member initialisers have run by now, so layer, dialog and delegate are ready for Button().
  // "cover" is created after "under" and its rectangle encloses that button on every side, which
  // gives the covered case.
  UiDriver() {
    Button("play", {100, 100, 200, 140}, layer);
    Button("quit", {100, 200, 200, 240}, layer)->SetEnabled(0);
    Button("secret", {100, 300, 200, 340}, layer)->SetVisible(0);
    Button("under", {300, 100, 400, 140}, layer);
    auto* cover = new CUIWidget("cover", u"", SUIRect{280, 80, 420, 160}, layer);
    cover->SetBackgroundColor(0xFF000000);
    dialog->SetVisible(0);
    Button("dialog_ok", {460, 400, 560, 440}, dialog);
  }

  // Reports to the shared delegate, which tells buttons apart by name alone, so names must differ
  // within a test. The returned pointer lets the constructor chain SetEnabled or SetVisible.
  CUIButton* Button(const std::string& name, const SUIRect& rect, CUIWidget* parent) {
    auto* b = new CUIButton(name, u"", rect, parent);
    b->SetClickSoundEnabled(0);
    b->SetRecord<kRecClick>(delegate);
    return b;
  }
  // A wide edit box in a font of lower-case letters.
  CUIEdit* Edit() {
    // The edit gets a raw pointer to the font held by the fixture. Call this once per test: a
    // second call would destroy the font given to the first edit.
    const std::string bytes = UiWriteDft(UiLetterFont(u"abcdefghijklmnopqrstuvwxyz"));
    CBaseMemoryStreamInput in(bytes.data(), static_cast<uint32_t>(bytes.size()), true);
    font = std::make_unique<CUIFont>(in, "edit.dft");
    auto* edit = new CUIEdit("name", u"", SUIRect{100, 500, 900, 530}, layer);
    edit->SetFont(font.get());
    return edit;
  }
  void ShowDialog(bool on) {
    dialog->SetVisible(on ? 1 : 0);
    dialog->SetModal(on ? 1 : 0);
  }

  std::unique_ptr<CUIFont> font;  // outlives the desktop
  CUiTestDesktop ui;
  // Declaration order matters from here on: both layers need ui, the delegate keeps the address of
  // clicks, and the driver takes its input from ui.
  CUIScreenLayer* layer = new CUIScreenLayer("layer", u"", {0, 0, 1024, 768}, &ui.Desktop());
  CUIScreenLayer* dialog = new CUIScreenLayer("dialog", u"", {400, 300, 624, 468}, &ui.Desktop());
  SClicksByName clicks;
  CBaseDelegateImpl2<SClicksByName, CUIWidget*, const CUIMouseEvent*> delegate{&clicks, &SClicksByName::Take};
  CUiDriver driver{ui.Input(), [this] { ui.Frame(); }};
};

}  // namespace

TEST_F(UiDriver, AClickReachesTheButtonThroughTheInputDevices) {
  ASSERT_TRUE(driver.Click("play"));
  EXPECT_EQ(clicks.count["play"], 1);
  EXPECT_EQ(driver.GetFramesRun(), 3) << "move, press and release each take a frame";
  ASSERT_TRUE(driver.Click("play"));
  EXPECT_EQ(clicks.count["play"], 2);
}

TEST_F(UiDriver, AClickThatCannotReachItsWidgetFailsWithTheWidgetsName) {
  struct SCase {
    const char* name;
    const char* says;
  };
  for (const SCase& c : {SCase{"nothing", "\"nothing\": no widget of that name"},
                         SCase{"quit", "\"quit\" is disabled"},
                         SCase{"secret", "\"secret\" is hidden"},
                         SCase{"under", "\"under\" is covered by \"cover\""}}) {
    SCOPED_TRACE(c.name);
    const ::testing::AssertionResult r = driver.Click(c.name);
    EXPECT_FALSE(r);
    EXPECT_NE(std::string(r.message()).find(c.says), std::string::npos) << r.message();
  }
  // Looking a name up with count[...] inserts a zero entry, so no such lookup may come before this
  // check.
  EXPECT_TRUE(clicks.count.empty());
  EXPECT_EQ(driver.GetFramesRun(), 0) << "a refused click sends nothing";
}

TEST_F(UiDriver, AModalDialogTakesTheClicksUntilItCloses) {
  ShowDialog(true);
  const ::testing::AssertionResult behind = driver.Click("play");
  EXPECT_FALSE(behind);
  EXPECT_NE(std::string(behind.message()).find("\"play\" is behind the modal layer \"dialog\""), std::string::npos)
      << behind.message();
  ASSERT_TRUE(driver.Click("dialog_ok"));
  EXPECT_EQ(clicks.count["dialog_ok"], 1);

  // The toolkit's own modality, not just the driver's check: a player's
  // click at the button's place while the dialog is up does nothing.
  driver.MoveTo(150, 120);
  // (150, 120) is the centre of "play". Press and release go through ui directly, so the driver
  // gets no chance to refuse them.
  ui.Press();
  ui.Release();
  EXPECT_EQ(clicks.count["play"], 0);

  ShowDialog(false);
  ASSERT_TRUE(driver.Click("play"));
  EXPECT_EQ(clicks.count["play"], 1);
}

TEST_F(UiDriver, KeysAndTextReachTheFocusedEdit) {
  CUIEdit* edit = Edit();
  ASSERT_TRUE(driver.Click("name"));
  // The click before this gives the edit its focus. The 37 characters include a space, which is
  // not among the letters given to UiLetterFont but must still be kept in the text; Backspace then
  // takes the final "j".
  driver.Type("abcdefghijklmnopqrstuvwxyz abcdefghij");  // longer than one text event holds
  driver.Key(SDL_SCANCODE_BACKSPACE);
  EXPECT_EQ(edit->GetText(), u"abcdefghijklmnopqrstuvwxyz abcdefghi");
}

TEST_F(UiDriver, WaitForCountsFramesAndNamesWhatItWaitedFor) {
  int frames = 0;
  CUiDriver counting(ui.Input(), [&] {
    ++frames;
    ui.Frame();
  });
  // The wait ends as soon as the condition holds, after 3 of the 5 frames allowed. The failing
  // wait below uses up its whole budget of 4, which brings the count to 7.
  EXPECT_TRUE(counting.WaitFor([&] { return frames == 3; }, 5));
  EXPECT_EQ(frames, 3);
  const ::testing::AssertionResult late = counting.WaitFor([] { return false; }, 4, "the main menu");
  EXPECT_FALSE(late);
  EXPECT_EQ(frames, 7);
  EXPECT_NE(std::string(late.message()).find("the main menu not reached within 4 frames"), std::string::npos);
  EXPECT_NE(std::string(late.message()).find("quit [disabled]"), std::string::npos) << "the tree comes with it";
}

TEST_F(UiDriver, ReadsTheTreeTheMenuIdAndTheUserFiles) {
  layer->FindChild("play")->SetText(u"Play \u00E9");
  // The dump lists a parent before its children, and the children in order of creation. An entry
  // holds name, visible, enabled, text and depth, with the text turned into UTF-8: U+00E9 becomes
  // the bytes C3 A9.
  const std::vector<SUiWidgetDump> tree = CUiDriver::DumpTree();
  ASSERT_GE(tree.size(), 3u);
  EXPECT_EQ(tree[0], (SUiWidgetDump{"layer", true, true, "", 1}));
  EXPECT_EQ(tree[1], (SUiWidgetDump{"play", true, true, "Play \xC3\xA9", 2}));
  EXPECT_EQ(tree[2], (SUiWidgetDump{"quit", true, false, "", 2}));

  EXPECT_EQ(driver.GetMenuId(), -1);
  int32_t menu = 6;
  // The hook captures menu by reference and replaces the -1 reported while no hook is set.
  driver.SetMenuIdHook([&] { return menu; });
  EXPECT_EQ(driver.GetMenuId(), 6);

  CTestTempFolder documents(true);
  documents.WriteFile("Documents/Mythbinder2/config.xml", "<config/>");
  documents.WriteFile("Documents/Mythbinder2/save/a~1.sav", "bytes");
  EXPECT_EQ(CUiDriver::ReadConfig(), "<config/>");
  EXPECT_EQ(CUiDriver::ReadUserFile("save/a~1.sav"), "bytes");
  // A missing file reads as an empty string, so a caller cannot tell it from an empty one.
  EXPECT_EQ(CUiDriver::ReadUserFile("missing.txt"), "");

  driver.GameWidget().LoadMapFile("base/map/test");
  driver.GameWidget().StartReplay("replays/r.rpl");
  EXPECT_EQ(driver.GameWidget().Calls(),
            (std::vector<CUiGameWidgetSeam::SCall>{{CUiGameWidgetSeam::EKind::LoadMapFile, "base/map/test"},
                                                   {CUiGameWidgetSeam::EKind::StartReplay, "replays/r.rpl"}}));
}

TEST_F(UiDriver, ADragPressesOnItsSourceMovesInFramesAndReleasesAtTheTarget) {
  // A 200-unit track from y 115 to 315 showing 100 of 400: the thumb spans 115 to 165.
  auto* bar = new CUIScrollBar(1, SUIRect{500, 100, 515, 330});
  layer->AddChild(bar);
  bar->UpdateAbsoluteRect();
  bar->SetRange(0, 300, 100, 400);
  // The thumb's centre is at y 140, so the pointer moves 10 units. The 50-unit thumb has 150 units
  // of free travel for positions 0 to 300, 2 a unit, hence 20.
  ASSERT_TRUE(driver.Drag("scroll_thumb", 507, 150));  // 10 units of 200 down the track
  EXPECT_FLOAT_EQ(bar->GetPos(), 20);
  EXPECT_FALSE(bar->GetThumb()->IsDragging()) << "released";

  const ::testing::AssertionResult refused = driver.Drag("quit", "play");
  EXPECT_FALSE(refused);
  EXPECT_NE(std::string(refused.message()).find("\"quit\" is disabled"), std::string::npos) << refused.message();
}

// The full stack: SDL events queued for the window, translated by the pump
// of the next frame, as in the game's own loop.
TEST_F(UiDriver, FullStackModeQueuesSdlEventsForTheWindow) {
  CUiDriver sdl(ui.Input().Window(), [this] { ui.Frame(); });
  ASSERT_TRUE(sdl.Click("play"));
  EXPECT_EQ(clicks.count["play"], 1);
  EXPECT_FALSE(sdl.Click("under"));
  CUIEdit* edit = Edit();
  ASSERT_TRUE(sdl.Click("name"));
  sdl.Type("abc");
  sdl.Key(SDL_SCANCODE_BACKSPACE);
  EXPECT_EQ(edit->GetText(), u"ab");
}

// A script played from a loop the driver does not own, one frame a step.
TEST_F(UiDriver, AScriptRunnerPlaysTheDriverFromAForeignFrameLoop) {
  int loopFrames = 0;
  CUiScriptRunner runner([&](CUiScriptRunner& r) {
    // FrameFunction() makes the driver wait for the outer loop where the other tests run a frame
    // on the spot.
    CUiDriver scripted(ui.Input(), r.FrameFunction());
    EXPECT_TRUE(scripted.Click("play"));
    EXPECT_EQ(loopFrames, 3) << "each driver frame is one frame of the loop";
  });
  // Step() returns true while the script waits for a frame. The click needs three, so the loop
  // body runs three times and the fourth Step() lets the script finish and returns false.
  while (runner.Step()) {
    ui.Frame();
    ++loopFrames;
  }
  EXPECT_TRUE(runner.Finished());
  EXPECT_EQ(runner.Error(), "");
  EXPECT_EQ(clicks.count["play"], 1);

  // A runner dropped while its script waits for a frame unwinds the script.
  bool unwound = false;
  {
    // The mark lives on the script's own stack, so its destructor runs only if dropping the runner
    // unwinds that endless loop. The flag is declared outside the block to outlive the runner.
    CUiScriptRunner waiting([&](CUiScriptRunner& r) {
      struct SMark {
        bool& flag;
        ~SMark() { flag = true; }
      } mark{unwound};
      for (;;) r.Yield();
    });
    EXPECT_TRUE(waiting.Step());
  }
  EXPECT_TRUE(unwound);
}
