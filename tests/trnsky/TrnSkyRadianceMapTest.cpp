#include "trn/TrnSkyRadianceMap.h"

#include <gtest/gtest.h>

#include <cmath>

#include "support/TestCycleCounter.h"

namespace {

// Fills every slot's buffer through generations whose scale marks them:
// the radiance of a slot is its sky's times `scale`.
void RunGeneration(CTrnSkyRadianceMap& map, const STrnSkyParameters& sky, float scale, float slotScale = 1.0f) {
  map.Finish(sky, scale, slotScale);
  while (map.IsGenerating()) map.Generate(~uint64_t(0) / 2);
}

TEST(TrnSkyRadianceMap, ATinyBudgetStillFinishesOneRowPerCall) {
  CTestCycleCounter counter(1000);  // every read is past a budget of 1
  CTrnSkyRadianceMap map;
  map.Init(64, 32);
  map.Finish(STrnSkyParameters(), 1.0f, 1.0f);
  for (uint32_t call = 1; call <= 32; ++call) {
    map.Generate(1);
    EXPECT_EQ(map.GetRowsDone() % 32, call % 32);
  }
  EXPECT_FALSE(map.IsGenerating());
  // A budget of many reads computes several rows in one call.
  map.Finish(STrnSkyParameters(), 1.0f, 1.0f);
  map.Generate(5000);
  EXPECT_EQ(map.GetRowsDone(), 5u);  // one read starts the call, one follows each row
}

TEST(TrnSkyRadianceMap, SampleWrapsAzimuthClampsRowsAndInterpolatesSnapshots) {
  CTrnSkyRadianceMap map;
  map.Init(64, 32);
  STrnSkyParameters sky;
  RunGeneration(map, sky, 1.0f);
  RunGeneration(map, sky, 1.0f);
  map.Finish(sky, 1.0f, 1.0f);  // slot 0 in course; slots 1 (older) and 2 (newer) complete
  const float* newer = map.GetBuffer(map.NewerSlot());
  auto cell = [&](uint32_t r, uint32_t c) {
    const float* p = newer + (size_t(r) * 64 + c) * 3;
    return CGeoVector3(p[0], p[1], p[2]);
  };
  // Below the horizon reads row 0 exactly at a cell centre's column.
  const float centre0 = 0.5f / 64.0f * 6.2831855f;
  EXPECT_EQ(map.Sample(centre0, -0.5f), map.Sample(centre0, -1.5f));
  EXPECT_NEAR(map.Sample(centre0, -0.5f).y, cell(0, 0).y, 1e-6f);
  // The last column's neighbour wraps to column 0.
  const CGeoVector3 seam = map.Sample(6.2831855f, -0.5f);
  EXPECT_NEAR(seam.y, 0.5f * (cell(0, 63).y + cell(0, 0).y), 1e-5f);
  // Azimuth pi: (pi + 2 pi) x 64 / 2 pi - 0.5 = 95.5, masked to columns 31 and 32.
  EXPECT_NEAR(map.Sample(3.1415927f, -0.5f).y, 0.5f * (cell(0, 31).y + cell(0, 32).y), 1e-5f);
  // At the zenith the row stops short of the table's end.
  EXPECT_TRUE(std::isfinite(map.Sample(0.0f, 1.5707964f).y));

  // On a map two columns wide, pi wraps to column 0 itself.
  CTrnSkyRadianceMap narrow;
  narrow.Init(2, 4);
  RunGeneration(narrow, sky, 1.0f);
  RunGeneration(narrow, sky, 1.0f);
  narrow.Finish(sky, 1.0f, 1.0f);
  const float* nb = narrow.GetBuffer(narrow.NewerSlot());
  EXPECT_NEAR(narrow.Sample(3.1415927f, -0.5f).y, 0.5f * (nb[1] + nb[4]), 1e-5f);
}

TEST(TrnSkyRadianceMap, ValuesClampAndTexelsEncodeWithASharedMultiplier) {
  CTrnSkyRadianceMap map;
  map.Init(8, 4);
  RunGeneration(map, STrnSkyParameters(), 1e6f);
  const float* buffer = map.GetBuffer(map.GetCurrentSlot());  // complete, not yet handed on
  for (uint32_t i = 0; i < 8 * 4 * 3; ++i) EXPECT_LE(buffer[i], CTrnSkyRadianceMap::kMaxRadiance);
  EXPECT_EQ(buffer[0], CTrnSkyRadianceMap::kMaxRadiance);

  struct SCase {
    CGeoVector3 radiance;
    uint32_t texel;
  } cases[] = {
      {{0, 0, 0}, 0x80000000u},                 // black: alpha round(255 x 0.5), colour 0
      {{1, 1, 1}, 0x80FFFFFFu},                 // the floor multiplier 0.25 holds 1
      {{4, 1, 0}, 0xFFFF8000u},                 // red sets the multiplier; green sqrt(1/4)
      {{3.995f, 3.995f, 3.995f}, 0xFFFFFFFFu},  // the largest stored value
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.texel);
    EXPECT_EQ(CTrnSkyRadianceMap::Encode(c.radiance), c.texel);
  }
  // Decoding 4 a^2 c^2 gives the radiance back within the 8-bit steps.
  const uint32_t t = CTrnSkyRadianceMap::Encode({2.0f, 0.3f, 0.05f});
  auto decode = [t](int shift) {
    const float a = float(t >> 24) / 255.0f, c = float((t >> shift) & 0xFF) / 255.0f;
    return 4.0f * a * a * c * c;
  };
  EXPECT_NEAR(decode(16), 2.0f, 0.02f);
  EXPECT_NEAR(decode(8), 0.3f, 0.01f);
  EXPECT_NEAR(decode(0), 0.05f, 0.005f);
}

TEST(TrnSkyRadianceMap, BlendMovesFromTheOlderToTheNewerSnapshot) {
  CTrnSkyRadianceMap map;
  map.Init(16, 8);
  STrnSkyParameters older, newer;
  older.density = 1.0f;
  older.sunDirection = {1, 0, 0};
  newer.density = 4.0f;
  newer.sunDirection = {0, 1, 0};
  RunGeneration(map, older, 1.0f);
  RunGeneration(map, newer, 1.0f);
  map.Finish(STrnSkyParameters(), 1.0f, 1.0f);
  STrnSkyParameters result;
  result.density = -1.0f;
  map.Blend(result);  // 0 rows done: the older snapshot
  EXPECT_EQ(result.density, 1.0f);
  EXPECT_EQ(result.sunDirection, older.sunDirection);
  EXPECT_EQ(result.betaRayleigh, [&] {
    STrnSkyParameters s = older;
    s.Derive();
    return s.betaRayleigh;
  }());
  CTestCycleCounter counter(1000);
  for (int i = 0; i < 4; ++i) map.Generate(1);  // half the rows
  map.Blend(result);
  EXPECT_FLOAT_EQ(result.density, 2.0f);  // geometric: 4^0.5 x 1^0.5
  EXPECT_NEAR(result.sunDirection.x, std::sqrt(0.5f), 1e-6f);
  // A slot scale divides what Sample reads of its slot.
  CTrnSkyRadianceMap plain, scaled;
  for (CTrnSkyRadianceMap* m : {&plain, &scaled}) {
    const float slotScale = m == &scaled ? 2.0f : 1.0f;
    m->Init(16, 8);
    RunGeneration(*m, older, 1.0f, slotScale);
    RunGeneration(*m, older, 1.0f, slotScale);
    m->Finish(older, 1.0f, 1.0f);
  }
  const CGeoVector3 half = scaled.Sample(0.2f, 0.3f);
  EXPECT_GT(half.y, 0.0f);
  EXPECT_FLOAT_EQ(half.y * 2.0f, plain.Sample(0.2f, 0.3f).y);
}

}  // namespace
