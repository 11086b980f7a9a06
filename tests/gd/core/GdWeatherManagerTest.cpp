/*
 * Drives CGdWeatherManager through a real trigger manager and a seeded random generator, both
 * published through a services scope. Weather tables reach the manager as container files in a
 * temp folder or entry by entry, and steps are then run one at a time. The checks read the
 * manager's getters, its pending triggers and the generator's state words, so an extra or missing
 * random draw shows as well as a wrong weather.
 */
#include "gd/core/GdWeatherManager.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <stdexcept>

#include "base/BaseMemoryStream.h"
#include "base/CnkFileInput.h"
#include "base/CnkFileOutput.h"
#include "gd/core/GdServices.h"
#include "gd/core/GdTriggerManager.h"
#include "gd/core/GtRandom.h"
#include "support/ChunkWriter.h"
#include "content/GdTestTrigger.h"
#include "content/TempFolder.h"

namespace {

class GdWeatherManagerTest : public ::testing::Test {
 protected:
  // A container holding chunk 1019 with the given content.
  std::string Container(const std::string& content, uint16_t type = 1) {
    CTestChunkWriter writer;
    writer.Add(kGdChunkWeather, 0, type, content);
    // The counter gives each container its own name, so one test can build several.
    const std::string path = temp / ("c" + std::to_string(++files));
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // caller opens it.
    std::ofstream(path, std::ios::binary) << writer.Bytes();
    return path;
  }
  // Builds the table's bytes: a version byte of 1, a 16-bit entry count, then a name and a chance
  // byte for each entry, in the order given.
  static std::string MapTable(const std::vector<SGdWeatherEntry>& entries) {
    CBaseMemoryStreamOutput out;
    StreamWrite<uint8_t>(out, 1);
    StreamWrite<uint16_t>(out, static_cast<uint16_t>(entries.size()));
    for (const auto& e : entries) {
      StreamWriteString(out, e.Name);
      StreamWrite<uint8_t>(out, e.Chance);
    }
    return std::string(reinterpret_cast<const char*>(out.GetData()), out.GetSize());
  }
  void Step() { GdTestStep(tm, tm.GetCurrentStep() + 1); }
  // Runs the steps in between one by one, so triggers due on the way fire. A step already reached
  // runs nothing.
  void StepTo(uint32_t step) {
    while (tm.GetCurrentStep() < step) Step();
  }
  std::vector<SGdObjectTrigger> Pending(const CGdWeatherManager& w) { return tm.GetObjectTriggers(&w); }
  // Reseeds the game's generator with the first seed whose draws satisfy `want`.
  template <class Want>
  void SeedFor(Want want) {
    // Each seed is tried on a probe, so the search takes no draws from the game's generator. The
    // condition must draw with the same bounds and in the same order as the code under test, and
    // one that no seed meets would loop forever.
    for (uint32_t seed = 0;; ++seed) {
      CGtRandom probe(seed);
      if (want(probe)) {
        random.Reseed(seed);
        return;
      }
    }
  }
  // The next draw of 0..100 passes the change gate (at most 5).
  void OpenGate() {
    SeedFor([](CGtRandom& r) { return r.Next(100) <= 5; });
  }

  CTestTempFolder temp;
  int files = 0;
  CGdTriggerManager tm;
  CGtRandom random{1};
  // Declared after tm and random because it holds their addresses: members are destroyed in
  // reverse order, so the scope goes first.
  CGdServicesScope services{SGdServices{.triggerManager = &tm, .random = &random}};
};

TEST_F(GdWeatherManagerTest, AMapTableIsSortedAndStartsWithItsFirstWeather) {
  CCnkFileInput in(Container(MapTable({{"rain", 10}, {"sun", 90}, {"fog", 10}})));
  const CGtRandom before = random;
  CGdWeatherManager w(in, 1);
  // Higher chances come first and equal ones keep their stored order: rain and fog, both 10, stay
  // in that sequence behind sun.
  EXPECT_EQ(w.GetWeatherTable(), (std::vector<SGdWeatherEntry>{{"sun", 90}, {"rain", 10}, {"fog", 10}}));
  EXPECT_EQ(w.GetCurrentWeather(), "sun");
  EXPECT_EQ(w.GetTransitionEnd(), 0u);
  EXPECT_EQ(w.GetTransitionProgress(), 0.0f);
  EXPECT_EQ(Pending(w), (std::vector<SGdObjectTrigger>{{300, 23}}));
  EXPECT_EQ(random.GetWord1(), before.GetWord1());  // no draw

  // Without the chunk nothing is set up.
  CTestChunkWriter empty;
  std::ofstream(temp / "empty", std::ios::binary) << empty.Bytes();
  CCnkFileInput none(temp / "empty");
  CGdWeatherManager idle(none, 1);
  EXPECT_TRUE(idle.GetWeatherTable().empty());
  EXPECT_TRUE(Pending(idle).empty());
}

TEST_F(GdWeatherManagerTest, RandomChangesDrawForTheGateAndEachExaminedEntry) {
  CGdWeatherManager w;
  w.AddWeatherEntry({"storm", 100});
  w.AddWeatherEntry({"sun", 100});
  EXPECT_FALSE(w.TryChange());  // the first call only takes the first name
  EXPECT_EQ(w.GetCurrentWeather(), "storm");

  // The picked entry is the current weather: nothing changes, no further entry.
  OpenGate();
  CGtRandom expected = random;
  // Two draws are expected: one for the gate and one for storm. Storm passes with 100 but is
  // already current, so sun is never examined.
  expected.Next(100);
  expected.Next(100);
  EXPECT_FALSE(w.TryChange());
  EXPECT_EQ(random.GetWord1(), expected.GetWord1());
  EXPECT_EQ(random.GetWord2(), expected.GetWord2());

  // A chance of 100 is always taken: the second entry after the first failed.
  w.SetWeatherEntry(0, {"storm", 0});
  SeedFor([](CGtRandom& r) { return r.Next(100) <= 5 && r.Next(100) > 0; });
  tm.SetCurrentStep(40);
  ASSERT_TRUE(w.TryChange());
  EXPECT_EQ(w.GetCurrentWeather(), "sun");
  EXPECT_EQ(w.GetPreviousWeather(), "storm");
  EXPECT_EQ(w.GetTransitionStart(), 40u);
  // A random change takes 300 steps: 40 + 300 = 340.
  EXPECT_EQ(w.GetTransitionEnd(), 340u);
}

TEST_F(GdWeatherManagerTest, TheGateFailingCostsOneDraw) {
  CGdWeatherManager w;
  w.AddWeatherEntry({"a", 100});
  // Takes "a" as the current weather without reaching the gate, so the next call is the one that
  // draws.
  w.TryChange();
  SeedFor([](CGtRandom& r) { return r.Next(100) > 5; });
  CGtRandom expected = random;
  expected.Next(100);
  EXPECT_FALSE(w.TryChange());
  EXPECT_EQ(random.GetWord1(), expected.GetWord1());
  EXPECT_EQ(random.GetWord3(), expected.GetWord3());
}

TEST_F(GdWeatherManagerTest, ScriptedTransitionsLastTheirDurationInSteps) {
  struct SCase {
    uint32_t durationMs;
    uint32_t steps;  // steps until the transition has ended
  };
  // Every 100 ms make one step, rounded down: 1999 ms gives 19. Below 100 ms the quotient is 0,
  // and the transition ends in the next step.
  for (const SCase c : {SCase{2500, 25}, SCase{1999, 19}, SCase{99, 1}, SCase{0, 1}}) {
    SCOPED_TRACE(c.durationMs);
    tm.SetCurrentStep(1000);
    CGdWeatherManager w;
    w.AddWeatherEntry({"sun", 50});
    w.SetWeather("rain", 0, c.durationMs);
    EXPECT_EQ(w.GetCurrentWeather(), "rain");
    EXPECT_EQ(w.GetTransitionStart(), 1000u);
    // While a transition runs, the every-step entry is the only one pending; the timed entry with
    // reason 23 returns once it has ended.
    EXPECT_EQ(Pending(w), (std::vector<SGdObjectTrigger>{{kGdEveryStep, 24}}));
    // A one-step transition has no step between start and end, and its quotient of 0 would be the
    // divisor below. For 2500 ms the halfway check is at step 1012, with 12 / 25 = 0.48.
    if (c.steps > 1) {
      StepTo(1000 + c.steps / 2);
      EXPECT_FLOAT_EQ(w.GetTransitionProgress(), float(c.steps / 2) / float(c.durationMs / 100));
      StepTo(1000 + c.steps - 1);
      EXPECT_NE(w.GetTransitionEnd(), 0u);
    }
    StepTo(1000 + c.steps);
    EXPECT_EQ(w.GetTransitionEnd(), 0u);
    EXPECT_EQ(w.GetTransitionProgress(), 0.0f);
    // The next timed entry counts from the end of the transition: for 2500 ms, 1025 + 300 = 1325.
    EXPECT_EQ(Pending(w), (std::vector<SGdObjectTrigger>{{1000 + c.steps + 300, 23}}));
  }
}

TEST_F(GdWeatherManagerTest, ALockKeepsTheWeather) {
  CGdWeatherManager w;
  w.AddWeatherEntry({"fog", 100});
  w.SetWeather("sun", 1, 0);
  Step();
  ASSERT_EQ(Pending(w), (std::vector<SGdObjectTrigger>{{301, 23}}));
  // With the gate open and fog at 100, the trigger at step 301 would change the weather if the
  // lock did not hold.
  OpenGate();
  const CGtRandom before = random;
  StepTo(301);
  EXPECT_EQ(w.GetCurrentWeather(), "sun");
  // The lock is honoured before the gate's draw, so the generator stays untouched, yet the next
  // attempt is still scheduled 300 steps on.
  EXPECT_EQ(random.GetWord1(), before.GetWord1());
  EXPECT_EQ(Pending(w), (std::vector<SGdObjectTrigger>{{601, 23}}));
}

TEST_F(GdWeatherManagerTest, SavegamesRestoreTheWholeState) {
  tm.SetCurrentStep(50);
  auto w = std::make_unique<CGdWeatherManager>();
  w->AddWeatherEntry({"a", 5});
  w->AddWeatherEntry({"b", 90});  // stored order, not sorted
  w->SetWeather("b", 1, 3000);
  const std::string path = temp / "save";
  {
    CCnkFileOutput out(path, 0, 0, false);
    w->Save(out, 2);
    ASSERT_TRUE(out.Close());
  }
  w.reset();
  CCnkFileInput in(path);
  CGdWeatherManager loaded(in, 2);
  EXPECT_EQ(loaded.GetLocked(), 1u);
  EXPECT_EQ(loaded.GetTransitionStart(), 50u);
  // 3000 ms are 30 steps, so the transition begun at step 50 ends at 80.
  EXPECT_EQ(loaded.GetTransitionEnd(), 80u);
  EXPECT_EQ(loaded.GetCurrentWeather(), "b");
  EXPECT_EQ(loaded.GetPreviousWeather(), "");
  EXPECT_EQ(loaded.GetWeatherTable(), (std::vector<SGdWeatherEntry>{{"a", 5}, {"b", 90}}));
  // The transition was still running when saved, so loading schedules the every-step entry again.
  EXPECT_EQ(Pending(loaded), (std::vector<SGdObjectTrigger>{{kGdEveryStep, 24}}));

  // The map form holds the table alone.
  const std::string mapPath = temp / "map";
  {
    CCnkFileOutput out(mapPath, 0, 0, false);
    loaded.Save(out, 1);
    ASSERT_TRUE(out.Close());
  }
  CCnkFileInput map(mapPath);
  CBaseMemoryStreamInput* chunk = map.GetChunk(kGdChunkWeather, 0, 1);
  // Comparing whole bytes shows that lock, transition and current weather stay out of the map
  // form, and that saving keeps "a" ahead of "b" despite its lower chance.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(chunk->GetData()), chunk->GetSize()),
            MapTable({{"a", 5}, {"b", 90}}));
}

TEST_F(GdWeatherManagerTest, WrongVersionsAreRefused) {
  std::string content = MapTable({{"x", 1}});
  // The first byte is the version, which is checked in both modes.
  content[0] = 2;
  for (uint32_t mode : {1u, 2u}) {
    CCnkFileInput in(Container(content));
    try {
      CGdWeatherManager w(in, mode);
      // Unlike FAIL, this does not return from the test, so the second mode is still tried.
      ADD_FAILURE();
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()), std::string("CGdWeatherManager::CGdWeatherManager: ") +
                                           (mode == 1 ? "map" : "save") +
                                           ", unhandled version! (Version: 2 / Current: 1\n");
    }
  }
  // Six bytes hold the three-byte header and three bytes of the first entry, so the data ends
  // before the nine-letter name is complete.
  CCnkFileInput cut(Container(MapTable({{"long name", 1}}).substr(0, 6)));
  EXPECT_ANY_THROW(CGdWeatherManager(cut, 1));
}

}  // namespace
