/*
 * Drives the widget event queue and the panel slider by hand. The first test posts events to a
 * recording widget and drains its manager, so the order of handling can be compared as a list. The
 * slider tests put panels into numbered groups, start a slide with SlideGroup and pass exact times
 * to Advance, so positions follow from distance and speed alone. Only the last test also calls
 * Update, which takes its time from the shared timer.
 */
#include <gtest/gtest.h>

#include <vector>

#include "gui/GUIEvents.h"
#include "gui/GUIPanelSlider.h"
#include "base/BaseTimer.h"
#include "log/LogGameSetup.h"
#include "ui/UIWidget.h"

namespace {

// Records what it handles; the first event of code 1 posts two more.
class CRecordingOwner : public CUIWidget {
 public:
  CRecordingOwner() : CUIWidget("owner", u"", {}, nullptr), m_manager(new CGUIEventManager(this)) {
    SetEventManager(m_manager);
  }
  // The kind is recorded before the size test, so the size is 1 only during the very first event.
  // A later event of the same kind posts nothing, which keeps the queue from refilling itself.
  int32_t HandleEvent(CUIEvent* e) override {
    handled.push_back(e->GetKind());
    if (e->GetKind() == kGUIEventQuickSave && handled.size() == 1) {
      PostEvent(new CGUIEvent(kGUIEventQuickLoad, 0));
      PostEvent(new CGUIEvent(kGUIEventArmy, 0));
    }
    return 0;
  }
  CGUIEventManager* m_manager;  // owned by the widget
  std::vector<int32_t> handled;
};

}  // namespace

TEST(GUIEventManager, EventsPostedWhileHandlingRunInTheSameProcessingAfterTheCurrentOne) {
  CRecordingOwner owner;
  owner.PostEvent(new CGUIEvent(kGUIEventQuickSave, 0));
  owner.PostEvent(new CGUIEvent(kGUIEventNextEnemy, 0));
  // One call must drain four events: the two posted above, then the two that handling the first
  // one appends behind kGUIEventNextEnemy.
  owner.m_manager->ProcessEvents();
  EXPECT_EQ(owner.handled, (std::vector<int32_t>{kGUIEventQuickSave, kGUIEventNextEnemy, kGUIEventQuickLoad,
                                                 kGUIEventArmy}));
  EXPECT_EQ(owner.m_manager->GetQueuedCount(), 0u);
  // Events still queued when the widget goes are deleted with it (ASan).
  owner.PostEvent(new CGUIEventLoadSavegame("x.sav", 0));
}

TEST(GUIEventManager, TheLoadMapEventKeepsItsOwnCopyOfTheSetup) {
  // The event is read only after the inner block has destroyed the setup, so a kept reference
  // would point at a dead object. It is never posted, so the test deletes it itself.
  CGUIEventLoadMap* event;
  {
    SGameSetup setup;
    setup.GameMode = 3;
    setup.Players.resize(2);
    event = new CGUIEventLoadMap("map\\P101.map", setup, 0);
  }
  EXPECT_EQ(event->GetSetup().GameMode, 3u);
  EXPECT_EQ(event->GetSetup().Players.size(), 2u);
  EXPECT_EQ(event->GetMapPath(), "map\\P101.map");
  delete event;
}

namespace {

class CSlidingPanel : public CUIWidget {
 public:
  explicit CSlidingPanel(const SUIRect& rect) : CUIWidget("panel", u"", rect, nullptr) {}
  void OnSlideStart(uint8_t kind) override { starts.push_back(kind); }
  void OnSlideEnd(uint8_t kind) override { ends.push_back(kind); }
  std::vector<uint8_t> starts, ends;
};

}  // namespace

TEST(GUIPanelSlider, APanelSlidesOutAtItsSpeedAndEndsExactlyOnItsHiddenPlace) {
  CSlidingPanel panel({0, 100, 200, 150});
  CGUIPanelSlider slider;
  // Half a second for the panel's width of 200 gives the speed; the hidden left edge is 0 - 200 =
  // -200.
  slider.AddPanel(&panel, 7, 0, 0.5f);
  EXPECT_EQ(slider.GetPanels()[0].hiddenX, -200.0f);
  slider.SlideGroup(7, false);
  EXPECT_EQ(panel.starts, std::vector<uint8_t>{0});
  slider.Advance(0.1f);
  EXPECT_FLOAT_EQ(panel.GetRect().left, -40.0f);  // 400 units a second
  EXPECT_FLOAT_EQ(panel.GetRect().right, 160.0f);
  for (int i = 0; i < 4; ++i) slider.Advance(0.1f);
  slider.Advance(0.1f);  // float steps may leave a hair: one more frame ends it
  EXPECT_EQ(panel.GetRect().left, -200.0f);
  EXPECT_EQ(panel.GetRect().right, 0.0f);
  EXPECT_EQ(panel.ends, std::vector<uint8_t>{0});
  EXPECT_EQ(slider.GetMovingCount(), 0u);
}

TEST(GUIPanelSlider, HalfWayOutSlidesBackInHalfTheTime) {
  CSlidingPanel panel({0, 0, 200, 50});
  CGUIPanelSlider slider;
  slider.AddPanel(&panel, 1, 0, 0.5f);
  slider.SlideGroup(1, false);
  slider.Advance(0.25f);
  ASSERT_FLOAT_EQ(panel.GetRect().left, -100.0f);
  slider.SlideGroup(1, true);
  // The way back keeps the speed of 400: 0.2 s covers 80 of the 100 units, leaving -20, and 0.05 s
  // covers the last 20. The outward slide was turned before it arrived, so just one end is
  // reported.
  slider.Advance(0.2f);
  EXPECT_FLOAT_EQ(panel.GetRect().left, -20.0f);
  slider.Advance(0.05f);
  EXPECT_EQ(panel.GetRect().left, 0.0f);
  EXPECT_EQ(panel.ends.size(), 1u);
}

TEST(GUIPanelSlider, SlidesThatCannotMoveEndAtTheNextUpdate) {
  struct SCase {
    const char* what;
    SUIRect rect;
    uint32_t kind;
    bool slideIn;
  };
  const SCase cases[] = {
      {"already at its target", {10, 10, 60, 60}, 0, true},
      {"kind 6 at top 0: zero distance", {10, 0, 60, 60}, 6, false},
      {"kind above 7", {10, 10, 60, 60}, 9, false},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.what);
    CSlidingPanel panel(c.rect);
    CGUIPanelSlider slider;
    slider.AddPanel(&panel, 2, c.kind, 0.5f);
    slider.SlideGroup(2, c.slideIn);
    // No time passes here, so a slide can end only because it has nowhere to go.
    slider.Advance(0.0f);
    EXPECT_EQ(panel.ends.size(), 1u);
    EXPECT_EQ(slider.GetMovingCount(), 0u);
    EXPECT_EQ(panel.GetRect().left, c.rect.left);
    EXPECT_EQ(panel.GetRect().top, c.rect.top);
  }
}

TEST(GUIPanelSlider, OtherGroupsRestartFromWhereTheyAreAndTimeScaleZeroStandsStill) {
  // The panels are declared before the slider that is given their addresses, so they are destroyed
  // after it.
  CSlidingPanel a({0, 0, 100, 100});
  CSlidingPanel b({0, 600, 100, 700});
  CGUIPanelSlider slider;
  slider.AddPanel(&a, 1, 3, 1.0f);
  slider.AddPanel(&b, 2, 5, 1.0f);
  slider.SlideGroup(1, false);
  slider.Advance(0.5f);
  EXPECT_FLOAT_EQ(a.GetRect().left, -50.0f);
  // A group without panels turns every moving panel towards the flag's place.
  slider.SlideGroup(99, true);
  EXPECT_EQ(a.starts.size(), 2u);
  // The turned slide starts from -50, not from the hidden place: 100 units a second for 0.25 s
  // brings it to -25.
  slider.Advance(0.25f);
  EXPECT_FLOAT_EQ(a.GetRect().left, -25.0f);

  CBaseTimer* timer = CBaseTimer::Instance();
  timer->ClearFixedStep();
  timer->SetTimeScale(0.0f);
  // These updates push earlier, non-zero frame times out of the average before the slider reads
  // it.
  for (int i = 0; i < 3; ++i) timer->Update();  // the frame time averages three frames
  slider.SlideGroup(2, false);
  for (int i = 0; i < 4; ++i) {
    timer->Update();
    slider.Update();
  }
  // The timer is shared by the whole process, so the normal scale is put back for the tests that
  // follow.
  timer->SetTimeScale(1.0f);
  EXPECT_FLOAT_EQ(a.GetRect().left, -25.0f);
  EXPECT_EQ(b.GetRect().top, 600.0f);
  EXPECT_EQ(slider.GetMovingCount(), 2u);  // still on their way
  slider.RemovePanel(&b, 2);
  EXPECT_EQ(slider.GetMovingCount(), 1u);
}
