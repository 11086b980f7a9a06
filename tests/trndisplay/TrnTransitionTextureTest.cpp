#include "trn/TrnTransitionTexture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <utility>

#include "trn/TrnSectorAtom.h"

namespace {

// The weight of a rank in a texel: red, blue, green for ranks 0, 1, 2.
uint32_t RankWeight(uint32_t texel, uint32_t rank) {
  const uint32_t shift[3] = {16, 0, 8};
  return (texel >> shift[rank]) & 0xFF;
}

bool ValidCode(uint32_t code) {
  return (code & 3u) != 3u && ((code >> 2) & 3u) != 3u && ((code >> 4) & 3u) != 3u;
}

}  // namespace

// Every corner of every code reads its own texture's layer at full weight,
// and a point of the square carries one rank whichever code names it: a
// terrain triangle then shows each corner's texture at that corner.
TEST(TrnTransitionTexture, EachCornerReadsItsOwnLayer) {
  constexpr uint32_t kSize = 128;
  const std::vector<uint32_t> texels = TrnBuildTransitionTexels(kSize);
  ASSERT_EQ(texels.size(), kSize * kSize);
  std::map<std::pair<long, long>, uint32_t> rankAt;
  for (uint32_t code = 0; code < CTrnSectorAtom::kSlotCodes; ++code) {
    if (!ValidCode(code)) continue;
    for (uint32_t corner = 0; corner < 3; ++corner) {
      const float s = CTrnSectorAtom::SlotValue(code, corner);
      const float u = s - std::floor(s), v = std::floor(s) * 0.333333f;
      const uint32_t rank = (code >> (2 * corner)) & 3u;
      const auto key = std::make_pair(std::lround(u * 3.0f), std::lround(v * 3.0f));
      const auto [it, fresh] = rankAt.emplace(key, rank);
      EXPECT_EQ(it->second, rank) << "code " << code << " corner " << corner;
      const uint32_t column = std::min(kSize - 1, uint32_t(u * float(kSize)));
      const uint32_t row = std::min(kSize - 1, uint32_t(v * float(kSize)));
      const uint32_t texel = texels[row * kSize + column];
      EXPECT_GE(RankWeight(texel, rank), 240u) << "code " << code << " corner " << corner;
      EXPECT_EQ(texel >> 24, 0xFFu);
    }
  }
}

// Inside a triangle of three ranks the weights blend and add up to one.
TEST(TrnTransitionTexture, AMixedTriangleBlendsAllThreeLayers) {
  constexpr uint32_t kSize = 96;
  const std::vector<uint32_t> texels = TrnBuildTransitionTexels(kSize);
  const uint32_t code = 36;  // ranks 0, 1, 2 at corners 0, 1, 2
  float u = 0.0f, v = 0.0f;
  for (uint32_t corner = 0; corner < 3; ++corner) {
    const float s = CTrnSectorAtom::SlotValue(code, corner);
    u += (s - std::floor(s)) / 3.0f;
    v += std::floor(s) * 0.333333f / 3.0f;
  }
  const uint32_t texel = texels[uint32_t(v * kSize) * kSize + uint32_t(u * kSize)];
  uint32_t sum = 0;
  for (uint32_t rank = 0; rank < 3; ++rank) {
    EXPECT_NEAR(double(RankWeight(texel, rank)), 85.0, 12.0) << rank;
    sum += RankWeight(texel, rank);
  }
  EXPECT_NEAR(double(sum), 255.0, 2.0);
}
