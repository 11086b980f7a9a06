/*
 * Checks how the desktop turns device input into events, routes them through its layers and widget
 * tree, and keeps its lists, sounds and tooltip in order. Probe layers and widgets append what
 * they receive to one shared list, and the tests compare that list with an expected sequence.
 * Input enters through the test desktop's fake devices, and running a frame turns it into events;
 * some tests post events directly and run the queue themselves. The later tests shut the toolkit
 * down and start it again, or delete widgets that are still registered.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/window/InputState.h"
#include "snd/SndChannel.h"
#include "snd/SndMain.h"
#include "snd/SndSfxManager.h"
#include "snd/SndVolumeControl.h"
#include "support/SndTestCapture.h"
#include "content/TempFolder.h"
#include "support/UiTestDesktop.h"
#include "ui/InpControlsDX8.h"
#include "ui/UIDesktop.h"
#include "ui/UIEventManager.h"
#include "ui/UIToolkit.h"

namespace {

// One note made by a probe. The defaulted comparison lets whole sequences be compared with a
// single EXPECT_EQ.
struct SSeen {
  std::string who;
  int32_t kind;
  int32_t detail;  // key, wheel steps, modifiers or character, by test
  bool operator==(const SSeen&) const = default;
};
// Shared by all probes, so the order of notes across different widgets is kept too. Anything that
// compares it must clear it first.
std::vector<SSeen> g_seen;

// A layer that notes what routing hands it and answers with a set result.
class CProbeLayer : public CUIScreenLayer {
 public:
  // Attaches itself to the running desktop, so the toolkit must be up before a probe is made.
  CProbeLayer(const std::string& name, int32_t result)
      : CUIScreenLayer(name, u"", {0, 0, 10, 10}, CUIDesktop::Instance()), m_result(result) {}
  // Overrides the entry point of routing, so every event offered to the layer is noted, whatever
  // its kind. A result other than 0 counts as handled and can stop the routing.
  int32_t HandleEvent(CUIEvent* e) override {
    g_seen.push_back({GetName(), e->GetKind(), 0});
    return m_result;
  }
  void SetResult(int32_t r) { m_result = r; }

 private:
  int32_t m_result;
};

// A tree widget that notes keyboard, character and broadcast events.
class CProbeWidget : public CUIWidget {
 public:
  CProbeWidget(const std::string& name, CUIWidget* parent) : CUIWidget(name, u"", {0, 0, 10, 10}, parent) {}
  // The note is made first and returns 0, so the answer is simply the flag: 1 handles the key, 0
  // lets it travel on.
  int32_t OnKeyDown(const CUIKeyboardEvent* e) override { return Note(e, e->GetKey()) | m_handlesKeys; }
  void SetHandlesKeys(int32_t on) { m_handlesKeys = on; }
  int32_t OnKeyRepeat(const CUIKeyboardEvent* e) override { return Note(e, e->GetKey()); }
  int32_t OnKeyUp(const CUIKeyboardEvent* e) override { return Note(e, e->GetKey()); }
  int32_t OnChar(const CUI_WM_CHAR_Event* e) override { return Note(e, e->GetChar()); }
  int32_t OnWmKeyDown(const CUI_WM_KEYDOWN_Event* e) override {
    return Note(e, static_cast<int32_t>(e->GetKeyCode()));
  }
  // Reports the wheel as handled, unlike the key and character notes, which return 0.
  int32_t OnMouseWheel(const CUIMouseEvent* e) override {
    Note(e, e->GetWheel());
    return 1;
  }
  // Reads the payload as an int, so a broadcast sent while a probe is in the tree must point to
  // one that is still alive.
  void OnBroadcast(void* data) override { g_seen.push_back({GetName(), kUIEventBroadcast, *static_cast<int*>(data)}); }

 private:
  int32_t m_handlesKeys = 0;
  int32_t Note(const CUIEvent* e, int32_t detail) {
    g_seen.push_back({GetName(), e->GetKind(), detail});
    return 0;
  }
};

class UIDesktop : public ::testing::Test {
 protected:
  // The desktop member is built before SetUp runs, so the list starts empty for the test body.
  void SetUp() override { g_seen.clear(); }
  CUiTestDesktop ui;
};

using Seen = std::vector<SSeen>;

}  // namespace

TEST_F(UIDesktop, AQuickSecondKeyPressPostsKindThreeBeforeItsPressAndAThirdIsPlain) {
  new CProbeWidget("keys", &ui.Desktop());
  ui.Input().Controls().SetDoublePressTime(0.3f);
  for (int press = 0; press < 3; ++press) {
    ui.Key(SDL_SCANCODE_A);
    // The 0.2 s between presses lies inside the 0.3 s window set above, so the second press counts
    // as quick.
    ui.Frames(9);  // 0.2 s from press to press
  }
  // Kind 1 is a press, 2 a release and 3 the quick second press. The third press is just as close
  // to the second, yet yields no kind 3: a pair is used up once reported.
  const Seen expected = {{"keys", 1, 10}, {"keys", 2, 10}, {"keys", 3, 10}, {"keys", 1, 10},
                         {"keys", 2, 10}, {"keys", 1, 10}, {"keys", 2, 10}};
  EXPECT_EQ(g_seen, expected);
}

TEST_F(UIDesktop, WheelAmountsBecomeWholeStepsAndModifierKeysSetTheirBits) {
  auto* probe = new CProbeWidget("wheel", &ui.Desktop());
  // Fills the screen so that the wheel, which goes to the widget under the pointer, reaches the
  // probe.
  probe->SetRect({0, 0, 1024, 768}, 1);
  ui.PointAt(100, 100);
  // A step is 120 units: 120 gives 1, -240 gives -2, and 60 is cut to 0 but still sends an event.
  // The cast carries the negative amount through the unsigned parameter.
  for (int32_t amount : {120, -240, 60}) plat::PushDeviceEvent(plat::EInputDevice::Mouse, plat::kMouseOffsetWheel,
                                                               static_cast<uint32_t>(amount));
  ui.Frame();
  EXPECT_EQ(g_seen, (Seen{{"wheel", 26, 1}, {"wheel", 26, -2}, {"wheel", 26, 0}}));

  const struct {
    SDL_Scancode scan;
    uint32_t bit;
  } modifiers[] = {{SDL_SCANCODE_RCTRL, 2},    {SDL_SCANCODE_LCTRL, 1},     {SDL_SCANCODE_RALT, 8},
                   {SDL_SCANCODE_LALT, 4},     {SDL_SCANCODE_RSHIFT, 0x20}, {SDL_SCANCODE_LSHIFT, 0x10}};
  // Each key is pressed alone and released again, so a bit left behind by one key would fail the
  // zero check before the next.
  for (const auto& m : modifiers) {
    SCOPED_TRACE(m.bit);
    ui.Input().Key(m.scan, true);
    ui.Frame();
    EXPECT_EQ(ui.Desktop().GetModifiers(), m.bit);
    ui.Input().Key(m.scan, false);
    ui.Frame();
    EXPECT_EQ(ui.Desktop().GetModifiers(), 0u);
  }
  ui.Press(SDL_BUTTON_MIDDLE);
  // The middle button is bit value 4.
  EXPECT_EQ(ui.Desktop().GetMouseButtons(), 4u);
  ui.Release(SDL_BUTTON_MIDDLE);
  EXPECT_EQ(ui.Desktop().GetMouseButtons(), 0u);
}

// Ctrl+O pressed and released within a few milliseconds, all between two
// frames, or slowly: the edges come in their order, and the release of O
// carries Ctrl also when Ctrl was let go first (as `xdotool key ctrl+o`
// does), so the chord acts whichever key goes up first.
TEST_F(UIDesktop, AChordsKeyReleaseCarriesTheModifiersHeldAtItsPress) {
  class CChordProbe : public CUIWidget {
   public:
    explicit CChordProbe(CUIWidget* parent) : CUIWidget("chord", u"", {0, 0, 10, 10}, parent) {}
    int32_t OnKeyDown(const CUIKeyboardEvent* e) override { return Note(e); }
    int32_t OnKeyUp(const CUIKeyboardEvent* e) override { return Note(e); }

   private:
    int32_t Note(const CUIKeyboardEvent* e) {
      // Packs key and modifiers into one number. O, key 24, with left Ctrl held gives 24 * 256 + 1
      // = 6145.
      g_seen.push_back({GetName(), e->GetKind(), e->GetKey() * 256 + static_cast<int32_t>(e->GetModifiers())});
      return 0;
    }
  };
  new CChordProbe(&ui.Desktop());
  constexpr int32_t kCtrl = 76 * 256, kO = 24 * 256;
  // Runs all four combinations of timing and release order; the edges must be the same whether or
  // not frames fall between them.
  for (const bool slow : {false, true}) {
    for (const bool ctrlFirst : {false, true}) {
      SCOPED_TRACE(testing::Message() << (slow ? "frames between" : "one frame") << (ctrlFirst ? ", Ctrl up first" : ""));
      g_seen.clear();
      ui.Input().Key(SDL_SCANCODE_LCTRL, true);
      ui.Input().Key(SDL_SCANCODE_O, true);
      if (slow) ui.Frame();
      ui.Input().Key(ctrlFirst ? SDL_SCANCODE_LCTRL : SDL_SCANCODE_O, false);
      if (slow) ui.Frame();
      ui.Input().Key(ctrlFirst ? SDL_SCANCODE_O : SDL_SCANCODE_LCTRL, false);
      ui.Frame();
      // Ctrl's own release no longer carries its bit, while O's release keeps the 1 from its press
      // even if Ctrl went up earlier.
      const Seen up = ctrlFirst ? Seen{{"chord", 2, kCtrl}, {"chord", 2, kO + 1}}
                                : Seen{{"chord", 2, kO + 1}, {"chord", 2, kCtrl}};
      Seen expected = {{"chord", 1, kCtrl + 1}, {"chord", 1, kO + 1}};
      expected.insert(expected.end(), up.begin(), up.end());
      EXPECT_EQ(g_seen, expected);
      // The remembered modifiers belong to the key's release event; the desktop's current state is
      // back to 0.
      EXPECT_EQ(ui.Desktop().GetModifiers(), 0u);
    }
  }
  // O pressed alone and released alone carries nothing from the chord before.
  g_seen.clear();
  ui.Input().Key(SDL_SCANCODE_O, true);
  ui.Input().Key(SDL_SCANCODE_O, false);
  ui.Frame();
  EXPECT_EQ(g_seen, (Seen{{"chord", 1, kO}, {"chord", 2, kO}}));
}

TEST_F(UIDesktop, TypedTextBecomesCharacterEventsAndEditingKeysRepeatWithoutRecords) {
  new CProbeWidget("edit", &ui.Desktop());
  // The text is UTF-8. The first character fits one 16-bit unit, 0xE4; the second does not and
  // arrives as two events, the surrogates 0xD83D and 0xDE00.
  ui.Type("\xC3\xA4\xF0\x9F\x98\x80");
  EXPECT_EQ(g_seen, (Seen{{"edit", 4097, 0xE4}, {"edit", 4097, 0xD83D}, {"edit", 4097, 0xDE00}}));
  g_seen.clear();
  ui.Key(SDL_SCANCODE_ESCAPE);  // a key, never a character
  EXPECT_EQ(g_seen, (Seen{{"edit", 1, 48}, {"edit", 2, 48}}));
  g_seen.clear();

  ui.Input().Key(SDL_SCANCODE_BACKSPACE, true);
  ui.Frame();
  for (int i = 0; i < 3; ++i) {
    // The third argument marks the press as an automatic repeat.
    ui.Input().Key(SDL_SCANCODE_BACKSPACE, true, true);
    ui.Frame();
  }
  ui.Input().Key(SDL_SCANCODE_BACKSPACE, false);
  ui.Frame();
  // Kind 4098 comes before the press and again for each of the three repeats. The press and
  // release, kinds 1 and 2, appear once each.
  const Seen expected = {{"edit", 4098, 51}, {"edit", 1, 51},    {"edit", 4098, 51},
                         {"edit", 4098, 51}, {"edit", 4098, 51}, {"edit", 2, 51}};
  EXPECT_EQ(g_seen, expected);
}

TEST_F(UIDesktop, RoutingThroughCaptureModalAllEventsFocusAndUnhandledLayers) {
  CUIDesktop& desktop = ui.Desktop();
  auto* capture = new CProbeLayer("capture", 1);
  auto* modal = new CProbeLayer("modal", 0);
  auto* all1 = new CProbeLayer("all1", 0);
  auto* all2 = new CProbeLayer("all2", 0);
  auto* unhandled = new CProbeLayer("unhandled", 0);
  desktop.AddInputCapture(capture);
  desktop.PushModalLayer(modal);
  desktop.AddAllEventsLayer(all1);
  desktop.AddAllEventsLayer(all2);
  desktop.AddUnhandledEventsLayer(unhandled);
  // Sends one key press through the whole routing and returns the names of the receivers in order.
  // The list is cleared first, so each call stands alone.
  auto post = [&] {
    g_seen.clear();
    desktop.PostEvent(new CUIKeyboardEvent(kUIEventKeyDown, 0, 10));
    desktop.GetEvents().ProcessEvents();
    std::vector<std::string> who;
    for (const SSeen& s : g_seen) who.push_back(s.who);
    return who;
  };
  using Who = std::vector<std::string>;
  EXPECT_EQ(post(), (Who{"capture"}));  // handled: nobody else sees it
  capture->SetResult(0);
  // With nobody handling the key, it passes capture, modal, all-events and unhandled layers in
  // that order.
  EXPECT_EQ(post(), (Who{"capture", "modal", "all1", "all2", "unhandled"}));
  all2->SetResult(1);  // one all-events layer handling it is enough
  EXPECT_EQ(post(), (Who{"capture", "modal", "all1", "all2"}));
  all2->SetResult(0);

  // A key nobody handled reaches the focused widget, though it is outside the modal layer.
  auto* box = new CUIWidget("box", u"", {0, 0, 10, 10}, &desktop);
  auto* edit = new CProbeWidget("edit", box);
  edit->SetFocusable(1);
  // Makes edit answer that it handled the key, which is why the unhandled layer is missing from
  // the sequence below.
  edit->SetHandlesKeys(1);
  ASSERT_TRUE(box->SetFocus(edit));
  EXPECT_EQ(post(), (Who{"capture", "modal", "all1", "all2", "edit"}));

  // A broadcast goes to the tree only.
  g_seen.clear();
  // The event carries a pointer to this local, so the queue has to run before it goes out of
  // scope.
  int data = 7;
  desktop.PostEvent(new CUIBroadcastEvent(kUIEventBroadcast, &data));
  desktop.GetEvents().ProcessEvents();
  // The probe layers would have noted any call to HandleEvent, so the single entry shows that
  // routing passed them by.
  EXPECT_EQ(g_seen, (Seen{{"edit", kUIEventBroadcast, 7}}));
}

TEST_F(UIDesktop, EventsPostedWhileTheQueueRunsAreHandledInTheSamePassAndACloseDeletesOnce) {
  CUIDesktop& desktop = ui.Desktop();
  auto* panel = new CUIWidget("panel", u"", {0, 0, 10, 10}, &desktop);
  int closes = 0;
  // The callback refers to the local counter, so the panel must not close after the test body has
  // ended.
  panel->SetRecordBinding(kRecClose, BindCallable<CUIWidget*, const CUICloseEvent*>(
                                         [&closes](CUIWidget*, const CUICloseEvent*) { ++closes; }));
  // A handler asks for the close twice while the queue runs.
  auto* asker = new CProbeLayer("asker", 0);
  desktop.AddAllEventsLayer(asker);
  desktop.PostEvent(new CUIKeyboardEvent(kUIEventKeyDown, 0, 10));
  struct SAsk : CUIWidget {
    CUIWidget* target;
    explicit SAsk(CUIWidget* t) : target(t) {}
    int32_t OnKeyDown(const CUIKeyboardEvent*) override {
      // Posted from inside ProcessEvents, so the queue grows while it is being worked through.
      CUIDesktop::Instance()->PostEvent(new CUICloseEvent(target));
      CUIDesktop::Instance()->PostEvent(new CUICloseEvent(target));
      return 1;
    }
  };
  desktop.AddChild(new SAsk(panel));
  desktop.GetEvents().ProcessEvents();
  // The first close deletes the panel; the second, already queued for the same widget, must
  // neither call the binding again nor touch the deleted panel.
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(desktop.FindChild("panel"), nullptr);
  // A single ProcessEvents call was made, so an empty queue shows that the late events ran in that
  // same pass.
  EXPECT_EQ(desktop.GetEvents().GetQueuedCount(), 0u);
}

TEST_F(UIDesktop, EveryLayerListHoldsAWidgetOnceAndADeletedWidgetLeavesNoList) {
  CUIDesktop& desktop = ui.Desktop();
  auto* layer = new CUIScreenLayer("layer", u"", {0, 0, 100, 100}, &desktop);
  layer->SetModal(1);
  // Set twice, entered once: a single SetModal(0) must then be enough to empty the list.
  layer->SetModal(1);
  EXPECT_EQ(desktop.GetModalLayers().size(), 1u);
  layer->SetModal(0);
  EXPECT_TRUE(desktop.GetModalLayers().empty());
  EXPECT_EQ(ui.Display().GetCursorReleases(), 2);

  // Registers the layer in every place that may hold a pointer to it, so that the delete below has
  // to remove them all.
  layer->SetModal(1);
  layer->SetInputCapture(1);
  desktop.AddAllEventsLayer(layer);
  desktop.AddAllEventsLayer(layer);
  desktop.AddUnhandledEventsLayer(layer);
  desktop.AddOverlay(layer);
  desktop.AttachToCursor(layer, 0);
  EXPECT_EQ(desktop.GetAllEventsLayers().size(), 1u);
  // Focus and mouse capture go to a child, which is deleted along with its parent; both pointers
  // must be cleared then as well.
  auto* focused = new CUIWidget("focused", u"", {0, 0, 10, 10}, layer);
  focused->SetFocusable(1);
  layer->SetFocus(focused);
  CUIWidget::SetMouseCapture(focused);

  delete layer;
  EXPECT_TRUE(desktop.GetModalLayers().empty());
  EXPECT_TRUE(desktop.GetInputCaptureLayers().empty());
  EXPECT_TRUE(desktop.GetAllEventsLayers().empty());
  EXPECT_TRUE(desktop.GetUnhandledEventsLayers().empty());
  EXPECT_EQ(CUIWidget::GetKeyboardFocus(), nullptr);
  EXPECT_EQ(CUIWidget::GetMouseCapture(), nullptr);
  // Running frames makes the desktop walk its overlays and cursor attachments, which have no size
  // check in this test.
  ui.Frames(2);  // overlays and cursor attachments are gone too: nothing dangles
}

TEST_F(UIDesktop, ShutdownStartsTheNextToolkitClean) {
  auto* w = new CUIWidget("w", u"", {0, 0, 10, 10}, &ui.Desktop());
  w->SetFocusable(1);
  ui.Desktop().SetFocus(w);
  ShutdownUIToolkit();
  EXPECT_FALSE(IsUIToolkitRunning());
  EXPECT_EQ(CUIWidget::GetKeyboardFocus(), nullptr);
  // Every view the toolkit created on the display must have been given back by the shutdown.
  EXPECT_EQ(ui.Display().GetLiveViews(), 0);
  InitUIToolkit(1024, 768, false, "", nullptr, nullptr, nullptr);
  EXPECT_TRUE(IsUIToolkitRunning());
  // Id numbering starts again at 1 for the desktop of the new toolkit.
  EXPECT_EQ(CUIDesktop::Instance()->GetId(), 1);
  // A handle of 0 means that no sound was started.
  EXPECT_EQ(CUIDesktop::Instance()->PlayUISound("click.wav", 0), 0u);  // no sound system
}

TEST_F(UIDesktop, InterfaceSoundsPlayUnderTheInterfaceTag) {
  CTestSoundRig rig;
  CTestTempFolder tmp;
  tmp.WriteFile("config.xml", "<c><soundVolume uiui=\"0.5\"/></c>");
  rig.Sound().GetVolumeControl().Load(tmp / "config.xml", "soundVolume");
  // The fixture's toolkit runs without sound, so it is restarted with the rig's sound system.
  ShutdownUIToolkit();
  InitUIToolkit(1024, 768, false, "", nullptr, &rig.Sound(), nullptr);
  const uint32_t handle = CUIDesktop::Instance()->PlayUISound(rig.Tone("click.wav", 660, 500), 0);
  ASSERT_NE(handle, 0u);
  CSndChannel* channel = rig.Sound().GetSfxManager().GetChannel(handle);
  ASSERT_TRUE(channel);
  // The volume comes from the uiui entry in the configuration, which shows the tag the sound was
  // played under.
  EXPECT_FLOAT_EQ(channel->GetVolume(), 0.5f);
  CUIDesktop::Instance()->StopUISound(handle, 0);
  EXPECT_EQ(channel->GetEffect().GetFactor(), 0.0f);
  // The rig is local and is destroyed before the fixture, so the toolkit must drop it here and go
  // on without sound.
  ShutdownUIToolkit();
  InitUIToolkit(1024, 768, false, "", nullptr, nullptr, nullptr);
}

TEST_F(UIDesktop, TheTooltipWaitsItsDelayUnlessZeroAndMovingOnCancelsThePendingOne) {
  CUIDesktop& desktop = ui.Desktop();
  auto* tip = new CUIWidget("tip", u"", {0, 0, 50, 20}, nullptr);
  desktop.SetTooltip(tip);
  auto* slow = new CUIWidget("slow", u"", {100, 100, 200, 200}, &desktop);
  slow->SetTooltipText(u"slow");
  slow->SetTooltipDelay(0.1f);
  auto* quick = new CUIWidget("quick", u"", {300, 100, 400, 200}, &desktop);
  quick->SetTooltipText(u"quick");
  quick->SetTooltipDelay(0);

  ui.PointAt("slow");
  EXPECT_FALSE(tip->IsVisible());
  // Six frames of 0.02 s pass the 0.1 s delay.
  ui.Frames(6);  // 0.12 s
  EXPECT_TRUE(tip->IsVisible());
  EXPECT_EQ(tip->GetText(), u"slow");

  ui.PointAt(150, 300);  // away: hidden at once
  EXPECT_FALSE(tip->IsVisible());
  ui.PointAt("slow");
  // A zero delay shows the tip at once, although the wait for the first widget is still running.
  ui.PointAt("quick");  // before the delay ran out
  EXPECT_TRUE(tip->IsVisible());
  EXPECT_TRUE(desktop.IsTooltipFor(quick));
  // These 0.2 s would let the first widget's delay run out; the text staying "quick" shows that
  // its wait was cancelled.
  ui.Frames(10);
  EXPECT_EQ(tip->GetText(), u"quick");
  quick->SetTooltipText(u"changed");  // shown: refreshed at once
  EXPECT_EQ(tip->GetText(), u"changed");
  // Deleting the widget whose tip is showing must clear the tooltip's target and hide it.
  delete quick;
  EXPECT_FALSE(desktop.IsTooltipFor(quick));
  EXPECT_FALSE(tip->IsVisible());
}
