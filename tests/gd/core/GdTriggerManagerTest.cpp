#include "gd/core/GdTriggerManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "base/BaseMemoryStream.h"
#include "base/CnkFileInput.h"
#include "base/CnkFileOutput.h"
#include "gd/core/GdServices.h"
#include "content/GdTestTrigger.h"
#include "content/TempFolder.h"

namespace {

using Log = std::vector<std::string>;

class GdTriggerManagerTest : public ::testing::Test {
 protected:
  CTestTrigger& Make(const std::string& name) {
    objects.push_back(std::make_unique<CTestTrigger>(name, log, tm));
    return *objects.back();
  }
  void Step(uint32_t step) { GdTestStep(tm, step); }
  Log Take() { return std::exchange(log, {}); }

  CGdTriggerManager tm;
  CGdServicesScope services{SGdServices{.triggerManager = &tm}};
  Log log;
  std::vector<std::unique_ptr<CTestTrigger>> objects;
};

TEST_F(GdTriggerManagerTest, EveryStepEntriesRunFirstThenDueEntriesInOrderAdded) {
  auto& a = Make("a");
  auto& b = Make("b");
  auto& c = Make("c");
  tm.Schedule(&a, 2, 1);
  tm.ScheduleEveryStep(&b, 2);
  tm.ScheduleAt(&c, 2, 3);
  tm.Schedule(&a, 2, 1);  // the same pair twice: two calls
  tm.ScheduleEveryStep(&c, 4);
  Step(1);
  EXPECT_EQ(Take(), (Log{"b:2@1", "c:4@1"}));
  Step(2);
  EXPECT_EQ(Take(), (Log{"b:2@2", "c:4@2", "a:1@2", "c:3@2", "a:1@2"}));
  Step(3);
  EXPECT_EQ(Take(), (Log{"b:2@3", "c:4@3"}));
  EXPECT_TRUE(tm.IsScheduled({&b, 2}));
  EXPECT_FALSE(tm.IsScheduled({&a, 1}));
}

TEST_F(GdTriggerManagerTest, RemoveTakesOneEqualEntryPerBucket) {
  auto& a = Make("a");
  tm.Schedule(&a, 1, 5);
  tm.Schedule(&a, 1, 5);
  tm.Schedule(&a, 2, 5);
  tm.ScheduleEveryStep(&a, 5);
  tm.Schedule(&a, 2, 6);
  tm.Remove(&a, 5);
  EXPECT_EQ(tm.GetObjectTriggers(&a), (std::vector<SGdObjectTrigger>{{1, 5}, {2, 6}}));
  tm.RemoveEveryStep(&a, 6);  // only looks at the every-step bucket
  EXPECT_EQ(tm.GetObjectTriggers(&a).size(), 2u);
  tm.RemoveAll(&a);
  EXPECT_TRUE(tm.GetObjectTriggers(&a).empty());
}

TEST_F(GdTriggerManagerTest, ScheduleAtIgnoresPastStepsAndDelayZeroDependsOnTheRunningBucket) {
  tm.SetCurrentStep(10);
  auto& a = Make("a");
  auto& every = Make("every");
  auto& timed = Make("timed");
  tm.ScheduleAt(&a, 10, 1);
  tm.ScheduleAt(&a, 9, 1);
  EXPECT_TRUE(tm.GetObjectTriggers(&a).empty());

  // From the every-step run, delay 0 lands in this step's bucket, which has
  // not been copied yet: it runs in the same step.
  every.onTrigger = [&](uint32_t) {
    if (tm.GetCurrentStep() == 11) tm.Schedule(&a, 0, 2);
  };
  tm.ScheduleEveryStep(&every, 1);
  // From the step's own bucket it would be lost; it runs in the next step.
  timed.onTrigger = [&](uint32_t) { tm.Schedule(&a, 0, 3); };
  tm.ScheduleAt(&timed, 11, 1);
  Step(11);
  EXPECT_EQ(Take(), (Log{"every:1@11", "timed:1@11", "a:2@11"}));
  Step(12);
  EXPECT_EQ(Take(), (Log{"every:1@12", "a:3@12"}));
}

TEST_F(GdTriggerManagerTest, RemovalDuringTheRunNeitherSkipsNorRepeats) {
  auto& a = Make("a");
  auto& b = Make("b");
  auto& c = Make("c");
  auto& d = Make("d");
  // a removes itself and the next entry (b); c must still run once.
  a.onTrigger = [&](uint32_t) {
    tm.Remove(&a, 1);
    tm.Remove(&b, 1);
  };
  for (auto* o : {&a, &b, &c}) tm.Schedule(o, 1, 1);
  // d destroys an object whose entries are still pending in this run.
  auto& victim = Make("victim");
  d.onTrigger = [&](uint32_t) {
    objects.erase(std::find_if(objects.begin(), objects.end(), [&](auto& p) { return p.get() == &victim; }));
  };
  tm.Schedule(&d, 1, 1);
  tm.Schedule(&victim, 1, 1);
  tm.Schedule(&c, 1, 2);
  Step(1);
  EXPECT_EQ(Take(), (Log{"a:1@1", "c:1@1", "d:1@1", "c:2@1"}));
}

TEST_F(GdTriggerManagerTest, EntriesAddedToTheEveryStepBucketDuringItsRunStartNextStep) {
  auto& a = Make("a");
  auto& b = Make("b");
  a.onTrigger = [&](uint32_t) {
    if (!tm.IsScheduled({&b, 1})) tm.ScheduleEveryStep(&b, 1);
  };
  tm.ScheduleEveryStep(&a, 1);
  Step(1);
  EXPECT_EQ(Take(), (Log{"a:1@1"}));
  Step(2);
  EXPECT_EQ(Take(), (Log{"a:1@2", "b:1@2"}));
}

TEST_F(GdTriggerManagerTest, RemovingMostEntriesKeepsTheOrderOfTheRestAndDropsEmptiedBuckets) {
  // Enough entries that removed ones are compacted away, in the every-step
  // bucket and a timed one, also while the every-step run is going on.
  std::vector<CTestTrigger*> all;
  for (int i = 0; i < 60; ++i) all.push_back(&Make("t" + std::to_string(i)));
  for (CTestTrigger* t : all) {
    tm.ScheduleEveryStep(t, 1);
    tm.Schedule(t, 2, 2);
  }
  all[0]->onTrigger = [&](uint32_t reason) {
    if (reason != 1 || tm.GetCurrentStep() != 1) return;
    for (int i = 1; i < 60; ++i) {
      if (i % 4 != 0) tm.RemoveAll(all[i]);
    }
  };
  Step(1);
  Log expected;
  for (int i = 0; i < 60; i += 4) expected.push_back("t" + std::to_string(i) + ":1@1");
  EXPECT_EQ(Take(), expected);
  Step(2);
  expected.clear();
  for (int reason : {1, 2}) {
    for (int i = 0; i < 60; i += 4) expected.push_back("t" + std::to_string(i) + ":" + std::to_string(reason) + "@2");
  }
  EXPECT_EQ(Take(), expected);
  EXPECT_EQ(tm.GetBucketCount(), 1u);
  for (int i = 0; i < 60; i += 4) tm.RemoveAll(all[i]);
  EXPECT_EQ(tm.GetBucketCount(), 0u);
  EXPECT_TRUE(tm.GetObjectTriggers(all[0]).empty());
}

TEST_F(GdTriggerManagerTest, AnObjectLeavesItsSchedulerWhenItGoesAndEntriesMovedOverdueCanBeRemoved) {
  // Entries that a step jump moved stay removable.
  auto& moved = Make("moved");
  tm.Schedule(&moved, 2, 1);
  tm.Schedule(&moved, 3, 2);
  tm.MoveOverdueTriggers(5);
  EXPECT_EQ(tm.GetObjectTriggers(&moved), (std::vector<SGdObjectTrigger>{{5, 1}, {5, 2}}));
  tm.RemoveAll(&moved);
  EXPECT_EQ(tm.GetBucketCount(), 0u);

  // A trigger object that is destroyed takes its entries with it.
  struct CPlain : CGdTriggerBase {
    CPlain() : CGdTriggerBase(kGdTriggerKindJob) {}
    int Trigger(uint32_t) override { return 1; }
  };
  auto plain = std::make_unique<CPlain>();
  tm.Schedule(plain.get(), 1, 1);
  tm.ScheduleEveryStep(plain.get(), 2);
  plain.reset();
  EXPECT_EQ(tm.GetBucketCount(), 0u);

  // An object belongs to one scheduler at a time; one that outlives its
  // scheduler is let go.
  auto other = std::make_unique<CGdTriggerManager>();
  CPlain shared;
  other->Schedule(&shared, 1, 1);
  EXPECT_THROW(tm.Schedule(&shared, 1, 1), std::logic_error);
  other.reset();
  tm.Schedule(&shared, 1, 1);
  EXPECT_TRUE(tm.IsScheduled({&shared, 1}));
}

TEST_F(GdTriggerManagerTest, RemovalsDuringARunCancelThePendingEqualEntryWhateverItsBucket) {
  auto& first = Make("first");
  auto& t = Make("t");
  tm.ScheduleEveryStep(&t, 7);
  tm.Schedule(&first, 1, 1);
  tm.Schedule(&t, 1, 7);
  tm.Schedule(&t, 5, 8);
  // The every-step entry goes, and with it the equal entry of this step
  // that has not run yet.
  first.onTrigger = [&](uint32_t) { tm.RemoveEveryStep(&t, 7); };
  Step(1);
  EXPECT_EQ(Take(), (Log{"t:7@1", "first:1@1"}));
  EXPECT_FALSE(tm.IsScheduled({&t, 7}));

  // Remove matches the run list by object and reason, whatever the bucket.
  tm.Schedule(&first, 1, 1);
  tm.Schedule(&t, 1, 8);
  first.onTrigger = [&](uint32_t) { tm.Remove(&t, 8); };
  Step(2);
  EXPECT_EQ(Take(), (Log{"first:1@2"}));
  EXPECT_EQ(tm.GetObjectTriggers(&t), (std::vector<SGdObjectTrigger>{}));
}

TEST_F(GdTriggerManagerTest, AStepJumpRunsTheSkippedTriggersAfterTheNewStep) {
  tm.SetCurrentStep(100);
  auto& a = Make("a");
  tm.ScheduleAt(&a, 501, 1);
  tm.ScheduleAt(&a, 300, 2);
  tm.ScheduleAt(&a, 101, 3);
  tm.ScheduleAt(&a, 500, 4);
  tm.ScheduleAt(&a, 502, 5);
  tm.ScheduleEveryStep(&a, 6);
  Step(500);
  EXPECT_EQ(Take(), (Log{"a:6@500"}));
  Step(501);
  EXPECT_EQ(Take(), (Log{"a:6@501", "a:1@501", "a:3@501", "a:2@501", "a:4@501"}));
  Step(502);
  EXPECT_EQ(Take(), (Log{"a:6@502", "a:5@502"}));
}

TEST_F(GdTriggerManagerTest, SavedBlocksComeBackWithoutEntriesThatAreDue) {
  tm.SetCurrentStep(20);
  auto& a = Make("a");
  tm.ScheduleEveryStep(&a, 9);
  tm.ScheduleAt(&a, 21, 3);
  tm.ScheduleAt(&a, 40, 200);
  CBaseMemoryStreamOutput out;
  tm.SaveObjectTriggers(&a, out);
  const std::vector<uint8_t> expected = {1, 3, 0,  21, 0, 0, 0, 3, 40, 0, 0, 0, 200,
                                         0xFF, 0xFF, 0xFF, 0xFF, 9};
  ASSERT_EQ(std::vector<uint8_t>(out.GetData(), out.GetData() + out.GetSize()), expected);

  CGdTriggerManager loaded;
  loaded.SetCurrentStep(21);  // the entry due at 21 is lost
  auto& b = Make("b");
  CBaseMemoryStreamInput in(out.GetData(), out.GetSize(), false);
  loaded.TriggerLoad(&b, in);
  EXPECT_EQ(loaded.GetObjectTriggers(&b), (std::vector<SGdObjectTrigger>{{40, 200}, {kGdEveryStep, 9}}));
  loaded.RemoveAll(&b);

  const uint8_t wrong[] = {2, 0, 0};
  CBaseMemoryStreamInput bad(wrong, sizeof wrong, false);
  try {
    loaded.TriggerLoad(&b, bad);
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "CGdTriggerManager::TriggerLoad: wrong file version! (Version: 2)\n");
  }
  const uint8_t shortBlock[] = {1, 2, 0, 30, 0, 0, 0, 1};
  CBaseMemoryStreamInput cut(shortBlock, sizeof shortBlock, false);
  EXPECT_ANY_THROW(loaded.TriggerLoad(&b, cut));
  EXPECT_TRUE(loaded.GetObjectTriggers(&b).empty());
}

TEST_F(GdTriggerManagerTest, TheStepIsSavedInSavegamesOnly) {
  CTestTempFolder temp;
  tm.SetCurrentStep(4321);
  for (uint32_t mode : {1u, 2u}) {
    const std::string path = temp / ("w" + std::to_string(mode));
    {
      CCnkFileOutput out(path, 0, 0, false);
      tm.Save(out, mode);
      ASSERT_TRUE(out.Close());
    }
    CCnkFileInput in(path);
    EXPECT_EQ(in.FindChunk(1023, 0, 1), mode == 2);
    EXPECT_EQ(CGdTriggerManager(in, 2).GetCurrentStep(), mode == 2 ? 4321u : 0u);
    EXPECT_EQ(CGdTriggerManager(in, 1).GetCurrentStep(), 0u);
  }
}

TEST_F(GdTriggerManagerTest, TheStoredOrderInterleavesTheLoadedBlocksAsTheyWereScheduled) {
  CTestTempFolder temp;
  tm.SetCurrentStep(20);
  auto& a = Make("a");
  auto& b = Make("b");
  auto& c = Make("c");
  tm.ScheduleAt(&b, 30, 1);
  tm.ScheduleAt(&a, 30, 2);
  tm.ScheduleEveryStep(&c, 5);
  tm.ScheduleAt(&c, 30, 3);
  tm.ScheduleEveryStep(&a, 6);
  tm.ScheduleAt(&a, 30, 4);
  tm.ScheduleAt(&b, 31, 7);
  // Saved as a game saves: the step, then each object's block in its record.
  const std::string path = temp / "order";
  std::vector<CBaseMemoryStreamOutput> blocks(3);
  {
    CCnkFileOutput out(path, 0, 0, false);
    tm.Save(out, 2);
    tm.BeginSaveOrder();
    for (int i = 0; i < 3; ++i) tm.SaveObjectTriggers(objects[i].get(), blocks[i]);
    tm.SaveOrder(out);
    ASSERT_TRUE(out.Close());
  }
  // An older savegame: the same without the order chunk.
  const std::string older = temp / "older";
  {
    CCnkFileOutput out(older, 0, 0, false);
    tm.Save(out, 2);
    ASSERT_TRUE(out.Close());
  }
  for (uint32_t step = 21; step <= 31; ++step) Step(step);
  const Log expected = Take();
  ASSERT_EQ(std::vector<std::string>(expected.end() - 9, expected.end()),
            (Log{"c:5@30", "a:6@30", "b:1@30", "a:2@30", "c:3@30", "a:4@30", "c:5@31", "a:6@31", "b:7@31"}));

  // Loads the blocks (in the order given) into a fresh scheduler, with or
  // without the order chunk, and runs the same steps.
  auto replay = [&](const std::string& file, std::vector<int> sequence) {
    CCnkFileInput in(file);
    CGdTriggerManager loaded(in, 2);
    std::vector<std::unique_ptr<CTestTrigger>> copies;
    for (const char* name : {"a", "b", "c"}) copies.push_back(std::make_unique<CTestTrigger>(name, log, loaded));
    for (int i : sequence) {
      CBaseMemoryStreamInput block(blocks[i].GetData(), blocks[i].GetSize(), false);
      loaded.TriggerLoad(copies[i].get(), block);
    }
    loaded.LoadOrder(in);
    for (uint32_t step = 21; step <= 31; ++step) GdTestStep(loaded, step);
    return Take();
  };
  EXPECT_EQ(replay(path, {0, 1, 2}), expected);

  // Without the chunk (an older savegame) the entries run in load order.
  const Log loadOrder = replay(older, {0, 1, 2});
  EXPECT_EQ(std::vector<std::string>(loadOrder.end() - 9, loadOrder.end()),
            (Log{"a:6@30", "c:5@30", "a:2@30", "a:4@30", "b:1@30", "c:3@30", "a:6@31", "c:5@31", "b:7@31"}));
  // A chunk that does not fit the blocks read (one is missing) changes nothing.
  EXPECT_EQ(replay(path, {0, 1}), replay(older, {0, 1}));

  // Malformed chunks end the load with an error.
  for (const std::vector<uint8_t>& bytes :
       {std::vector<uint8_t>{2, 0, 0, 0, 0}, std::vector<uint8_t>{1, 1, 0, 0, 0, 30, 0, 0, 0, 9, 0, 0, 0, 0}}) {
    const std::string bad = temp / "bad";
    {
      CCnkFileOutput out(bad, 0, 0, false);
      CBaseMemoryStreamOutput* chunk = out.BeginChunk(CGdTriggerManager::kChunkOrder, 0, 1);
      chunk->Write(bytes.data(), bytes.size());
      out.EndChunk();
      ASSERT_TRUE(out.Close());
    }
    CCnkFileInput in(bad);
    CGdTriggerManager loaded(in, 2);
    EXPECT_THROW(loaded.LoadOrder(in), std::runtime_error);
  }
}

TEST_F(GdTriggerManagerTest, DayTime) {
  EXPECT_EQ(tm.GetDayTime(), 6000.0f * (1.0f / 14400.0f));
  tm.SetCurrentStep(8400);
  EXPECT_EQ(tm.GetDayTime(), 0.0f);
  tm.SetCurrentStep(8399);
  EXPECT_LT(tm.GetDayTime(), 1.0f);
}

using GdTriggerManagerDeathTest = GdTriggerManagerTest;

TEST_F(GdTriggerManagerDeathTest, ReasonsThatCannotBeSavedAreRefused) {
  auto& a = Make("a");
  tm.Schedule(&a, 1, 255);
  EXPECT_TRUE(tm.IsScheduled({&a, 255}));
  EXPECT_EXIT(tm.Schedule(&a, 1, 256), ::testing::ExitedWithCode(255), "cannot be saved");
  EXPECT_EXIT(tm.ScheduleEveryStep(&a, 300), ::testing::ExitedWithCode(255), "cannot be saved");
}

}  // namespace
