/*
 * Checks the order in which SAiSpiral::Step() visits the cells around a centre, ring by ring. Each
 * further ring is entered at its corner (round, round).
 */
#include "ai/AiSpiral.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

namespace {

TEST(AiSpiralTest, WalksRingOneThenJumpsToTheNextCorner) {
  SAiSpiral s;
  std::vector<std::pair<int, int>> seen;
  for (int n = 0; n < 9; ++n) {
    s.Step();
    seen.emplace_back(s.x, s.y);
  }
  // Ring 1 takes seven steps, without (1, 1); the eighth lands on (2, 2).
  const std::vector<std::pair<int, int>> expected{{0, 1},   {-1, 1}, {-1, 0}, {-1, -1}, {0, -1},
                                                  {1, -1},  {1, 0},  {2, 2},  {1, 2}};
  EXPECT_EQ(seen, expected);
}

TEST(AiSpiralTest, EachRingCoversItsBorderAndNeverTheCentre) {
  SAiSpiral s;
  // Ring 2 starts at its corner; 16 steps cover all 16 cells of its border.
  while (s.round < 2) s.Step();
  std::set<std::pair<int, int>> ring{{s.x, s.y}};
  for (int n = 0; n < 15; ++n) {
    s.Step();
    EXPECT_EQ(s.round, 2);
    ring.emplace(s.x, s.y);
  }
  EXPECT_EQ(ring.size(), 16u);
  for (const auto& [x, y] : ring) EXPECT_TRUE(x == 2 || x == -2 || y == 2 || y == -2) << x << "," << y;
  s.Step();
  EXPECT_EQ(s.round, 3);
  EXPECT_EQ(std::make_pair(s.x, s.y), std::make_pair(3, 3));
}

}  // namespace
