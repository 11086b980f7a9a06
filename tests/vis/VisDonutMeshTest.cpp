// The donut mesh of the selection markers, as the visual manager caches it.

#include "dsp/DspHelperMeshes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "dsp/DspVertices.h"
#include "support/DspTestRecordDisplay.h"

TEST(VisDonutMesh, ADonutOfFourByThreeHasTwelveVerticesAndSeventyTwoIndices) {
  CTestRecordDisplay display;
  display.CreateDevice(800, 600);
  CDonutMesh donut(2.0f, 1.0f, 4, 3, false);
  EXPECT_EQ(donut.vertexCount, 12u);
  EXPECT_EQ(donut.indexCount, 72u);
  CDspStdMesh::SVertex* v = nullptr;
  ASSERT_TRUE(donut.LockVertices(v));
  // Width 1 flattens the ring to a height of 0.2 across (0.1 * w * w).
  float low = 0.0f, high = 0.0f;
  for (uint32_t k = 0; k < 12; ++k) {
    low = std::fmin(low, v[k].position[1]);
    high = std::fmax(high, v[k].position[1]);
  }
  EXPECT_NEAR(high - low, 0.2f * std::sin(6.2831855f / 3.0f), 1e-6f);
  // Vertex (1, 0): a quarter turn around, on the outer edge at R + w.
  EXPECT_NEAR(v[3].position[0], -3.0f, 1e-6f);
  EXPECT_NEAR(v[3].position[2], 0.0f, 1e-6f);
  EXPECT_NEAR(v[3].normal[0], -1.0f, 1e-6f);
  donut.UnlockVertices();
  uint16_t* idx = nullptr;
  ASSERT_TRUE(donut.LockIndices16(idx));
  // The first quad: (0, 1, 3) and (1, 4, 3); every vertex is used.
  EXPECT_EQ(std::vector<uint16_t>(idx, idx + 6), (std::vector<uint16_t>{0, 1, 3, 1, 4, 3}));
  EXPECT_EQ(std::set<uint16_t>(idx, idx + 72).size(), 12u);
  EXPECT_LT(*std::max_element(idx, idx + 72), 12);
  donut.UnlockIndices();
}

TEST(VisDonutMesh, TheLastSegmentsCloseTheRing) {
  std::vector<uint32_t> idx(6 * 4 * 3);
  CDonutMesh::MakeIndices(4, 3, idx.data());
  // Cell (3, 2): wraps to segment 0 around and 0 across.
  const uint32_t* last = idx.data() + 6 * (3 * 3 + 2);
  EXPECT_EQ(std::vector<uint32_t>(last, last + 6), (std::vector<uint32_t>{11, 9, 2, 9, 0, 2}));
}
