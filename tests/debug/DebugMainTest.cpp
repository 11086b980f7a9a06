/*
 * Tests the debug overlay and the statistics it keeps from the profiler. Pages are callbacks that
 * Render calls with the view. They print at once or queue world texts for the next frame, and the
 * tests read back what was drawn. Paging also goes through the configuration, so each overlay test
 * runs in its own folder. The statistics tests need no display and drive the profiler with a
 * hand-set clock.
 */
#include "debug/DebugMain.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Config.h"
#include "base/DbgProfiler.h"
#include "content/TempFolder.h"
#include "debug/DebugProfilerStats.h"
#include "dsp/DspView.h"
#include "dsp/dx9/DspBaseMainDX9.h"
#include "platform/PlatformClock.h"
#include "support/DspTestRecordDisplay.h"

namespace {

// A display with one view looking from the origin along +z, in a folder of
// its own (the overlay keeps its page and value in "config.xml").
class DebugMainTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_display.CreateDevice(640, 480));
    m_view = m_display.Main().CreateView("main", nullptr, 0);
    ASSERT_NE(m_view, nullptr);
    m_view->SetPerspectiveCamera(CGeoTransform(), 1.0f, -1.0f);
  }
  // Runs before the members are destroyed, so the view is released while its display still exists.
  void TearDown() override { m_view->Release(); }

  // One overlay frame.
  void Frame(CDebugMain& overlay) {
    bool reset = false;
    ASSERT_TRUE(m_display.Main().BeginFrame(reset));
    overlay.Render(m_view);
    m_display.Main().EndFrame();
  }

  // The order matters: the working folder needs the temporary one, and the display is created
  // after both and destroyed before them.
  CTestTempFolder m_tmp{true};
  CTestWorkingFolder m_cwd{m_tmp.Path()};
  CTestRecordDisplay m_display;
  CDspView* m_view = nullptr;
};

std::vector<std::string> Texts(const CDebugMain& overlay) {
  std::vector<std::string> out;
  for (const SDebugPrintedText& t : overlay.GetDrawnTexts()) out.push_back(t.text);
  return out;
}

TEST_F(DebugMainTest, IdsCountOnAndRemovalShiftsOnlyTheMatchingPosition) {
  CDebugMain overlay(nullptr);
  for (uint32_t i = 1; i <= 14; ++i) EXPECT_EQ(overlay.AddDebugPage({}), i);
  overlay.RemoveDebugPage(3);
  EXPECT_EQ(overlay.AddDebugPage({}), 15u);  // ids are never reused

  // The position is compared with the id itself.
  for (int i = 0; i < 5; ++i) overlay.NextPage();
  ASSERT_EQ(overlay.GetPosition(), 5);
  // At position 5, removing id 7 changes nothing, while removing id 5 steps back to 4.
  overlay.RemoveDebugPage(7);
  EXPECT_EQ(overlay.GetPosition(), 5);
  overlay.RemoveDebugPage(5);
  EXPECT_EQ(overlay.GetPosition(), 4);
  overlay.RemoveDebugPage(99);  // not registered: nothing erased
  // Fifteen pages were added and ids 3, 7 and 5 removed. Id 99 did not count.
  EXPECT_EQ(overlay.GetPageCount(), 12u);
}

TEST_F(DebugMainTest, PagingWrapsZeroesTheValueOnlyForwardsAndIsStored) {
  CDebugMain overlay(nullptr);
  overlay.PreviousPage();  // no pages: nothing
  EXPECT_EQ(overlay.GetPosition(), 0);
  for (int i = 0; i < 3; ++i) overlay.AddDebugPage({});
  overlay.NextValue();
  // Going back from page 0 of three wraps to 2, and going on from 2 wraps to 0.
  overlay.PreviousPage();
  EXPECT_EQ(overlay.GetPosition(), 2);
  overlay.NextPage();
  EXPECT_EQ(overlay.GetPosition(), 0);
  EXPECT_EQ(overlay.GetValue(), 0);
  // The fallback 9 is no valid position here, so reading 0 proves that the entry was stored.
  EXPECT_EQ(CConfig::Instance()->GetUInt("DebugMain", "OptionFunctionIndex", 9), 0u);
  overlay.PreviousPage();
  EXPECT_EQ(CConfig::Instance()->GetUInt("DebugMain", "OptionFunctionIndex", 9), 2u);
}

TEST_F(DebugMainTest, AStoredPositionBeyondThePagesShowsTheFirstPage) {
  // Stored before the overlay is built, because it takes its position from the configuration then.
  CConfig::Instance()->SetUInt("DebugMain", "OptionFunctionIndex", 40);
  CDebugMain overlay(nullptr);
  std::vector<int> drawn;
  for (int i = 0; i < 20; ++i) overlay.AddDebugPage([&drawn, i](CDspView*) { drawn.push_back(i); });
  // The position is not checked against the page count until a frame is rendered, as pages are
  // added after construction.
  EXPECT_EQ(overlay.GetPosition(), 40);
  Frame(overlay);
  EXPECT_EQ(drawn, std::vector<int>({0}));
  EXPECT_EQ(overlay.GetPosition(), 0);
}

TEST_F(DebugMainTest, NumbersShowTwoDecimalsUnlessWhole) {
  const struct {
    float value;
    const char* text;
  } cases[] = {{7.0f, "7"}, {0.126f, "0.13"}, {-0.5f, "-0.50"}, {3.0f, "3"}, {2.5f, "2.50"}, {-1.25f, "-1.25"},
               {-4.0f, "-4"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(CDebugMain::FormatNumber(c.value), c.text);
  }
}

TEST_F(DebugMainTest, WorldTextsComeAFrameLaterTenPixelsAboveTheirMark) {
  CDebugMain overlay(nullptr);
  overlay.AddDebugPage([&overlay](CDspView* view) {
    overlay.PrintText(view, "page", 1.0f, 2.0f, false);
    overlay.AddWorldText("here", CGeoVector3(0.0f, 0.0f, 10.0f));
    // On the eye plane and behind the eye: no screen place, no text.
    overlay.AddWorldText("eye", CGeoVector3(1.0f, 0.0f, 0.0f));
    overlay.AddWorldText("behind", CGeoVector3(0.0f, 0.0f, -5.0f));
  });
  Frame(overlay);
  EXPECT_EQ(Texts(overlay), std::vector<std::string>({"page"}));
  Frame(overlay);
  const auto& drawn = overlay.GetDrawnTexts();
  // The first frame's queue is drawn before the page runs again: the mark, its text, then the
  // page's own print. Only the point in front of the eye appears.
  ASSERT_EQ(Texts(overlay), std::vector<std::string>({"+", "here", "page"}));
  const float cx = float(m_view->GetTargetWidth()) * 0.5f, cy = float(m_view->GetTargetHeight()) * 0.5f;
  EXPECT_NEAR(drawn[0].x, cx, 0.01f);
  EXPECT_NEAR(drawn[0].y, cy, 0.01f);
  EXPECT_NEAR(drawn[1].x, cx, 0.01f);
  // Screen y grows downwards, so ten less is above the mark.
  EXPECT_NEAR(drawn[1].y, cy - 10.0f, 0.01f);
}

TEST_F(DebugMainTest, TextOffsetAndColourApplyAtThePrint) {
  CDebugMain overlay(nullptr);
  overlay.SetTextOffset(0.0f, 280.0f);
  overlay.AddDebugPage([&overlay](CDspView* view) {
    // The last argument selects the text offset: 5 + 280 gives 285, while the number printed with
    // false stays at 5.
    overlay.PrintText(view, "a", 5.0f, 5.0f, true);
    overlay.CycleColour();
    overlay.PrintNumber(view, 1.0f, 5.0f, 5.0f, false);
  });
  Frame(overlay);
  const auto& drawn = overlay.GetDrawnTexts();
  ASSERT_EQ(drawn.size(), 2u);
  EXPECT_EQ(drawn[0].y, 285.0f);
  EXPECT_EQ(drawn[0].colour, 0xFFFFFFFFu);
  EXPECT_EQ(drawn[1].y, 5.0f);
  EXPECT_EQ(drawn[1].colour, 0xFF000000u);
  overlay.CycleColour();
  // Three colours take turns, so the next step is back at white.
  EXPECT_EQ(overlay.GetColour(), 0xFFFF32FFu);
  overlay.CycleColour();
  EXPECT_EQ(overlay.GetColour(), 0xFFFFFFFFu);
}

// ---- The profiler's statistics ----

class CStepClock : public plat::IPlatClock {
 public:
  int64_t GetCounter() override { return now; }
  int64_t GetFrequency() override { return 1000; }
  int64_t now = 0;
};

const char kLabel[] = "Label";

TEST(DebugProfilerStatsTest, AStoppedLabelKeepsItsRecordAndDrains) {
  CStepClock clock;
  // Any earlier profiler is destroyed first, so that the one created below starts empty and on
  // this clock.
  CDbgProfiler::Destroy();
  CDbgProfiler::SetClock(&clock);
  CDebugProfilerStats stats;
  CDbgProfiler* profiler = CDbgProfiler::Instance();
  profiler->BeginSample(kLabel);
  clock.now = 4;
  profiler->EndSample();
  stats.Collect(true);
  EXPECT_TRUE(profiler->GetEntries().empty());
  const SDebugProfilerRecord& r = stats.GetRecords().at(kLabel);
  EXPECT_EQ(r.calls, 1u);
  EXPECT_EQ(r.ticks, 4.0f);
  EXPECT_EQ(r.ring.index, 1);  // a new record's first value goes into slot 1
  EXPECT_EQ(r.ring.sum, 4.0f);
  // With the first Collect this makes twenty values, so the 4 is still in the ring though calls
  // and ticks are 0. The next Collect overwrites it and the sum drops to 0, but the record stays.
  for (int i = 0; i < 19; ++i) stats.Collect(true);
  EXPECT_EQ(r.calls, 0u);
  EXPECT_EQ(r.ticks, 0.0f);
  EXPECT_EQ(r.ring.sum, 4.0f);
  stats.Collect(false);
  EXPECT_EQ(r.ring.sum, 0.0f);
  EXPECT_EQ(stats.GetRecords().size(), 1u);
  // The profiler goes and the clock is unset before the local clock leaves scope.
  CDbgProfiler::Destroy();
  CDbgProfiler::SetClock(nullptr);
}

TEST(DebugProfilerStatsTest, TwentyOnePushesOfOneSumToTwenty) {
  SDebugRing ring;
  for (int i = 0; i < 21; ++i) ring.Push(1.0f);
  // The ring holds twenty values: the last push replaces the first one, whose 1 leaves the sum.
  EXPECT_EQ(ring.sum, 20.0f);
}

}  // namespace
