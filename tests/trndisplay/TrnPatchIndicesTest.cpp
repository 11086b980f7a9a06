#include "trn/TrnPatchIndices.h"

#include <gtest/gtest.h>

#include <map>

#include "dsp/DspVertices.h"
#include "geo/TrnHeightField.h"
#include "support/DspTestRecordDisplay.h"
#include "support/TrnTestTerrain.h"

TEST(TrnPatchIndices, LevelsHaveTheirTriangleCounts) {
  EXPECT_EQ(CTrnPatchIndices::Triangulate(32, 0, 0).size(), 3u * 2 * 32 * 32);
  EXPECT_EQ(CTrnPatchIndices::Triangulate(32, 4, 0).size(), 3u * 8);
  EXPECT_EQ(CTrnPatchIndices::Triangulate(32, 2, 0).size(), 3u * 2 * 8 * 8);
}

// Every level and variant covers the patch exactly once, with one winding,
// and is watertight: an edge used by one triangle only lies on the patch's
// border, and on a stitched side spans two of the level's steps, so its
// vertices are those of the coarser neighbour (no T-junctions, no cracks).
TEST(TrnPatchIndices, EveryVariantCoversThePatchWithoutCracks) {
  constexpr int32_t a = 32;
  for (uint32_t level = 0; level < 5; ++level) {
    const int32_t g = 1 << level;
    for (uint32_t variant = 0; variant < 16; ++variant) {
      SCOPED_TRACE(testing::Message() << "level " << level << " variant " << variant);
      const std::vector<uint16_t> list = CTrnPatchIndices::Triangulate(a, level, variant);
      ASSERT_EQ(list.size() % 3, 0u);
      int64_t twiceArea = 0;
      std::map<std::pair<uint16_t, uint16_t>, int> edges;
      for (size_t t = 0; t < list.size(); t += 3) {
        int32_t px[3];
        int32_t py[3];
        for (int k = 0; k < 3; ++k) {
          ASSERT_LT(list[t + k], (a + 1) * (a + 1));
          px[k] = list[t + k] % (a + 1);
          py[k] = list[t + k] / (a + 1);
          ++edges[{list[t + k], list[t + (k + 1) % 3]}];
        }
        const int32_t cross = (px[1] - px[0]) * (py[2] - py[0]) - (py[1] - py[0]) * (px[2] - px[0]);
        ASSERT_LT(cross, 0) << "triangle " << t / 3;
        twiceArea -= cross;
      }
      EXPECT_EQ(twiceArea, 2 * a * a);
      for (const auto& [edge, count] : edges) {
        ASSERT_EQ(count, 1);
        if (edges.count({edge.second, edge.first}) != 0) continue;
        const int32_t x0 = edge.first % (a + 1), y0 = edge.first / (a + 1);
        const int32_t x1 = edge.second % (a + 1), y1 = edge.second / (a + 1);
        uint32_t side = 0;
        if (y0 == 0 && y1 == 0) side = 1;
        if (x0 == a && x1 == a) side = 2;
        if (y0 == a && y1 == a) side = 4;
        if (x0 == 0 && x1 == 0) side = 8;
        ASSERT_NE(side, 0u) << "an open edge inside the patch: " << x0 << "," << y0 << " - " << x1 << "," << y1;
        const int32_t length = std::abs(x1 - x0) + std::abs(y1 - y0);
        EXPECT_EQ(length, (variant & side) ? 2 * g : g);
        if (variant & side) {
          EXPECT_EQ((x0 + y0) % (2 * g), 0);
        }
      }
    }
  }
}

TEST(TrnPatchIndices, BuildFillsEveryBufferForTheDevice) {
  CTestRecordDisplay display;
  ASSERT_TRUE(display.CreateDevice(800, 600));
  CTrnPatchIndices indices(5);
  EXPECT_FALSE(indices.Build(16));  // the coarsest step would leave one cell a side
  ASSERT_TRUE(indices.Build(32));
  for (uint32_t level = 0; level < 5; ++level) {
    for (uint32_t variant = 0; variant < 16; ++variant) {
      const uint32_t count = indices.GetIndexCount(level, variant);
      EXPECT_EQ(count, CTrnPatchIndices::Triangulate(32, level, variant).size());
      ASSERT_NE(indices.GetIndices(level, variant), nullptr);
      EXPECT_EQ(indices.GetIndices(level, variant)->GetIndexCount(), count);
    }
  }
}

TEST(TrnHeightSampler, InterpolatesAReducedLevelWithItsSlope) {
  CTestTerrain terrain(64, 64, 1, 0.0f);
  for (uint32_t y = 0; y < 64; ++y) {
    for (uint32_t x = 0; x < 64; ++x) terrain.Heights().Sample(x, y) = float(x) + 0.5f * float(y);
  }
  terrain.Heights().UpdateMaxima();
  CTrnHeightSampler sampler;
  // Level 1 holds each cell's highest corner (s = 1): (10, 20) lies half-way
  // between the samples of cells 9 and 10, rows 19 and 20.
  sampler.Set(terrain.Heights(), 10.0f, 20.0f, 1);
  sampler.Evaluate();
  const float* level1 = terrain.Heights().GetLevel(1);
  const uint32_t w1 = terrain.Heights().GetLevelWidth(1);
  const float expected = 0.25f * (level1[19 * w1 + 9] + level1[19 * w1 + 10] + level1[20 * w1 + 9] + level1[20 * w1 + 10]);
  EXPECT_FLOAT_EQ(sampler.GetValue(), expected);
  EXPECT_FLOAT_EQ(sampler.GetSlope(), 1.0f);  // one metre a column
  // Level 2 (s = 1/2): samples two cells apart, the same slope per cell.
  sampler.Set(terrain.Heights(), 10.0f, 20.0f, 2);
  sampler.Evaluate();
  EXPECT_FLOAT_EQ(sampler.GetSlope(), 1.0f);
}
