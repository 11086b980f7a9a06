/*
 * Checks delegates, event fields, timers and text conversion without a desktop. A delegate or a
 * record made from it must reach the right object, even when the method comes from a second base
 * class. The timer tests move a simulated clock on by one frame, then collect the events that the
 * timer manager reports as due. That manager is a singleton, so the fixture destroys it around
 * each test to keep timers and ids from carrying over.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/BaseTimer.h"
#include "base/StringConversion.h"
#include "support/UiTestInput.h"
#include "ui/BaseDelegate.h"
#include "ui/UIEvent.h"
#include "ui/UITimerManager.h"
#include "ui/UIWidget.h"

namespace {

// Comes first in SBoth and has data of its own, so the SRight part lies at a different address. A
// call without the pointer adjustment would work on this part, which is why the test also checks
// that left is still 1.
struct SLeft {
  virtual ~SLeft() = default;
  int left = 1;
};
struct SRight {
  virtual ~SRight() = default;
  void Take(CUIWidget* w, const CUIMouseEvent* e) {
    seen.push_back(w);
    wheel = e ? e->GetWheel() : -1;
  }
  std::vector<CUIWidget*> seen;
  int32_t wheel = 0;
};
struct SBoth : SLeft, SRight {};

}  // namespace

TEST(UIDelegates, ABindingToAClassWithSeveralBasesCallsTheRightObject) {
  SBoth both;
  CUIWidget widget;
  const CUIMouseEvent e(kUIEventMouseWheel, {}, {}, 0, 0, -2);
  // The member lives in the second base: the object adjustment must be applied.
  CBaseDelegateImpl2<SBoth, CUIWidget*, const CUIMouseEvent*> delegate(&both, &SBoth::Take);
  delegate.Invoke(&widget, &e);
  ASSERT_EQ(both.seen.size(), 1u);

  // The exported record calls the same object once the delegate is gone.
  auto temporary = std::make_unique<CBaseDelegateImpl2<SBoth, CUIWidget*, const CUIMouseEvent*>>(&both, &SBoth::Take);
  widget.SetRecord<kRecMouseWheel>(*temporary);
  temporary.reset();
  widget.OnMouseWheel(&e);
  ASSERT_EQ(both.seen.size(), 2u);
  EXPECT_EQ(both.seen[1], &widget);
  EXPECT_EQ(both.wheel, -2);
  EXPECT_EQ(both.left, 1);

  // An empty binding disconnects the record: the call still returns 1, but the object sees nothing
  // new.
  widget.SetRecordBinding(kRecMouseWheel, SBaseDelegateBinding{});
  EXPECT_EQ(widget.OnMouseWheel(&e), 1);  // the result stands whether bound or not
  EXPECT_EQ(both.seen.size(), 2u);
}

TEST(UIEvents, FieldsOfTheEventClasses) {
  // The last argument packs two values: its low 16 bits are the repeat count, 3, and the upper
  // bits are the scan bits. The character byte is the low byte of 0x263A.
  const CUI_WM_CHAR_Event c(0x263A, 0x263A, 0x00AB0003);
  EXPECT_EQ(c.GetKind(), 4097);
  EXPECT_EQ(c.GetChar(), u'\u263A');
  EXPECT_EQ(c.GetCharByte(), 0x3A);
  EXPECT_EQ(c.GetRepeatCount(), 3u);
  EXPECT_EQ(c.GetScanBits(), 0x00AB0000u);
  EXPECT_FALSE(c.IsBroadcast());
  const CUIBroadcastEvent b(kUIEventBroadcast, nullptr);
  EXPECT_TRUE(b.IsBroadcast());
  EXPECT_EQ(CUICloseEvent(nullptr).GetWidgetId(), 0);
  EXPECT_EQ(CUI_WM_KEYDOWN_Event(51).GetKind(), 4098);
}

namespace {

class UITimers : public ::testing::Test {
 protected:
  void SetUp() override { CUITimerManager::Destroy(); }
  void TearDown() override { CUITimerManager::Destroy(); }

  // Advances one frame and returns the ids that fired.
  std::vector<int32_t> Update() {
    in.Frame();
    std::vector<CUIEvent*> events;
    Timers().Update(events);
    std::vector<int32_t> ids;
    for (CUIEvent* e : events) {
      EXPECT_EQ(e->GetKind(), kUIEventTimer);
      ids.push_back(static_cast<CUITimerEvent*>(e)->GetTimerId());
      // Update hands over the events, so the caller deletes each one after reading its id.
      delete e;
    }
    return ids;
  }
  static CUITimerManager& Timers() { return *CUITimerManager::Instance(); }

  CUiTestInput in{64, 64};
};

using Ids = std::vector<int32_t>;

}  // namespace

TEST_F(UITimers, ImmediateTimersFireAtTheNextLaterUpdateAndRepeatsCountDown) {
  const int32_t now = Timers().AddTimer(0, 1);
  EXPECT_EQ(now, 1);
  const int32_t thrice = Timers().AddTimer(0, 3);
  // A count of 0 behaves like 1: the timer fires once and has then ended.
  const int32_t zero = Timers().AddTimer(0, 0);
  EXPECT_EQ(Update(), (Ids{now, thrice, zero}));
  EXPECT_EQ(Timers().GetEndedIds(), (Ids{now, zero}));
  EXPECT_EQ(Update(), (Ids{thrice}));
  // The ended list covers the latest update only, so it is empty again when nothing ended.
  EXPECT_TRUE(Timers().GetEndedIds().empty());
  EXPECT_EQ(Update(), (Ids{thrice}));
  EXPECT_EQ(Timers().GetEndedIds(), (Ids{thrice}));
  EXPECT_EQ(Update(), Ids{});
  EXPECT_TRUE(Timers().GetEndedIds().empty());
}

TEST_F(UITimers, AnIntervalCountsFromTheUpdateThatFiredAndRemovalFindsEndedIds) {
  // A count of -1 repeats until the timer is removed.
  const int32_t every = Timers().AddTimer(0.05f, -1);
  EXPECT_EQ(Update(), Ids{});  // 20 ms
  EXPECT_EQ(Update(), Ids{});  // 40 ms
  EXPECT_EQ(Update(), (Ids{every}));  // 60 ms, next due at 110 ms
  EXPECT_EQ(Update(), Ids{});
  EXPECT_EQ(Update(), Ids{});
  // Counted from the 50 ms at which it was due, the timer would be due again at 100 ms, one frame
  // earlier.
  EXPECT_EQ(Update(), (Ids{every}));  // 120 ms
  Timers().RemoveTimer(every);
  const int32_t once = Timers().AddTimer(0, 1);
  EXPECT_EQ(Update(), (Ids{once}));
  // The timer has already fired for the last time; removing it also takes its id off the ended
  // list.
  Timers().RemoveTimer(once);
  EXPECT_TRUE(Timers().GetEndedIds().empty());
  Timers().RemoveTimer(12345);  // unknown: nothing changes
}

TEST_F(UITimers, StepTimersStandStillWhileTheStepDoes) {
  Timers().SetFrame(10);
  const int32_t id = Timers().AddFrameTimer(2, 1);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(Update(), Ids{});
  // Two steps after 10 is not enough: the timer fires once the step has gone past 12, however many
  // updates run meanwhile.
  Timers().SetFrame(12);
  EXPECT_EQ(Update(), Ids{});
  Timers().SetFrame(13);
  EXPECT_EQ(Update(), (Ids{id}));
}

TEST(UIStringConversion, EmptyTextSurrogatePairsAndLongTextConvertWhole) {
  EXPECT_EQ(Utf8ToWide(""), u"");
  EXPECT_EQ(AnsiToWide(""), u"");
  EXPECT_EQ(WideToUtf8(u""), "");
  EXPECT_EQ(WideToAnsi(u""), "");
  EXPECT_EQ(Utf8ToWide("a\xF0\x9F\x98\x80"), (std::u16string{u'a', char16_t(0xD83D), char16_t(0xDE00)}));
  const std::u16string longText(20000, u'\u00E9');
  const std::string utf8 = WideToUtf8(longText);
  // This letter takes two bytes in UTF-8 and one in the ANSI text.
  EXPECT_EQ(utf8.size(), 40000u);
  EXPECT_EQ(Utf8ToWide(utf8), longText);
  EXPECT_EQ(WideToAnsi(longText).size(), 20000u);
}
