/*
 * Checks the fixed-size handle table on its own, then the display's main object through a test
 * display whose device records the calls made to it. The tests of the main object cover who owns a
 * material handler and how requested settings are cut down to their ceilings. Handlers get their
 * id while they are being constructed, so the display is set up before the first of them.
 */
#include <gtest/gtest.h>

#include <vector>

#include "dsp/DspBaseMain.h"
#include "dsp/DspHandleTable.h"
#include "dsp/DspMaterialHandler.h"
#include "dsp/dx9/DspBaseMainDX9.h"
#include "platform/display/DspRecordDevice.h"
#include "support/DspTestRecordDisplay.h"

TEST(DspHandleTable, LowestFreeFirstFixedCapacityAndRemovalWhileIterating) {
  CDspHandleTable<int> table(4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(table.Add(10 + i), i);
  EXPECT_EQ(table.Add(99), -1);  // full: nothing changes
  EXPECT_EQ(table.GetCount(), 4u);

  table.Remove(7);  // above the highest index: ignored
  EXPECT_EQ(table.GetCount(), 4u);
  table.Remove(2);
  table.Remove(2);  // already free: ignored
  table.Remove(1);
  EXPECT_EQ(table.GetCount(), 2u);
  EXPECT_EQ(table.Add(20), 1);  // freed indices come back lowest first
  EXPECT_EQ(table.Add(21), 2);
  table.Remove(3);
  // Freeing the top index pulls this mark down to the next one in use, here from 3 to 2.
  EXPECT_EQ(table.GetHighest(), 2);

  // Removing the current and a later entry while iterating visits the rest once.
  std::vector<int> seen;
  for (int* v = table.First(); v; v = table.Next()) {
    seen.push_back(*v);
    if (*v == 10) {
      // Indices 0, 1 and 2 hold 10, 20 and 21 at this point. The loop frees 0, where the cursor
      // stands, and 2, which lies ahead, so Next has to go on from a free index and pass over
      // another; 20 is the last value seen.
      table.Remove(table.GetCursor());
      table.Remove(2);
    }
  }
  EXPECT_EQ(seen, (std::vector<int>{10, 20}));
  EXPECT_EQ(table.GetCount(), 1u);
  EXPECT_EQ(table.Get(0), nullptr);
  ASSERT_NE(table.Get(1), nullptr);
  EXPECT_EQ(*table.Get(1), 20);
  table.Remove(1);
  EXPECT_EQ(table.First(), nullptr);
}

namespace {

class CCountingHandler final : public CDspMaterialHandler {
 public:
  CCountingHandler(int* destroyed, int* restored)
      : CDspMaterialHandler("Counting"), m_destroyed(destroyed), m_restored(restored) {}
  ~CCountingHandler() override { ++*m_destroyed; }
  void CreateResources() override { ++*m_restored; }

 private:
  int* m_destroyed;
  int* m_restored;
};

}  // namespace

TEST(DspBaseMain, TheHundredFirstHandlerFailsAndShutdownDestroysTheRegisteredOnes) {
  // The counters outlive the display, because its end destroys the remaining handlers and each
  // destructor still writes through its pointer.
  int destroyed = 0, restored = 0;
  {
    CTestRecordDisplay display;
    std::vector<CCountingHandler*> handlers;
    for (int i = 0; i < 100; ++i) handlers.push_back(new CCountingHandler(&destroyed, &restored));
    EXPECT_EQ(handlers[99]->GetId(), 99);
    auto* extra = new CCountingHandler(&destroyed, &restored);
    EXPECT_EQ(extra->GetId(), -1);
    int32_t id = 5;
    EXPECT_FALSE(display.Main().RegisterHandler(extra, id));
    EXPECT_EQ(id, -1);
    // A refused handler is not owned by the display, so the test frees it.
    delete extra;
    delete handlers[42];  // unregisters itself
    auto* next = new CCountingHandler(&destroyed, &restored);
    EXPECT_EQ(next->GetId(), 42);

    ASSERT_TRUE(display.CreateDevice(1024, 768));
    display.Main().ResetDevice();  // every handler makes its device objects again
    EXPECT_EQ(restored, 100);
    // One is the refused handler, the other is number 42. The 100 still registered bring the count
    // to 102 once the display is gone.
    EXPECT_EQ(destroyed, 2);
  }
  EXPECT_EQ(destroyed, 102);
}

TEST(DspBaseMain, ApplySettingsClampsToTheCeilingsAndTellsWhetherAllWasGranted) {
  struct Case {
    uint32_t pixelShader;
    SDspSettings request;
    bool granted;
    SDspSettings enabled;
  };
  // At 0x104 the features 0xFFFF shrink to 0x0193. At 0x200 the features 0x03BF pass whole, and
  // the 20 cut to 8 alone makes the answer false. A request equal to its ceiling counts as
  // granted, and negative values such as -5 pass unchanged.
  const Case cases[] = {
      {0x104, {0xFFFF, 0.5f, 2, 3, 0}, false, {0x0193, 0.5f, 2, 3, 0}},
      {0x104, {0x0193, -1.0f, 2, 3, 0}, true, {0x0193, -1.0f, 2, 3, 0}},
      {0x104, {0x0193, 0.0f, 1, 0, -1}, true, {0x0193, 0.0f, 1, 0, -1}},
      {0x200, {0x03BF, 0.0f, 20, 2, 2}, false, {0x03BF, 0.0f, 8, 2, 2}},
      {0x200, {0x0001, 0.0f, 8, -5, -1}, true, {0x0001, 0.0f, 8, -5, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request.features);
    // A new display per case keeps one row's settings from reaching the next.
    CTestRecordDisplay display;
    display.Recorder().SetShaderVersions(0x200, c.pixelShader);
    ASSERT_TRUE(display.CreateDevice(1024, 768));
    EXPECT_EQ(display.Main().ApplySettings(c.request), c.granted);
    const SDspSettings& e = display.Main().GetEnabledSettings();
    EXPECT_EQ(e.features, c.enabled.features);
    EXPECT_EQ(e.textureDetailBias, c.enabled.textureDetailBias);
    EXPECT_EQ(e.qualityLevel, c.enabled.qualityLevel);
    EXPECT_EQ(e.shadowFilterMode, c.enabled.shadowFilterMode);
    EXPECT_EQ(e.waterQuality, c.enabled.waterQuality);
  }
}
