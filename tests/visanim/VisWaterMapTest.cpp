// Water look-ups of the visuals: the visual water map by 4 x 4 cell blocks
// and the game's water bodies by cell, both safe outside their grids.

#include <gtest/gtest.h>

#include "vis/base/VisWaterMap.h"

TEST(VisWaterMap, CellsReadTheirBlocksBitAndNothingOutsideTheMap) {
  // 33 blocks wide: two words a row.
  CVisWaterMap map(33, 2);
  EXPECT_EQ(map.GetGrid().GetWordsPerRow(), 2u);
  map.SetWaterBlock(32, 1, true);
  map.SetWaterBlock(33, 1, true);  // outside: nothing
  const struct {
    uint32_t x, y;
    bool water;
  } cells[] = {{128, 4, true}, {131, 7, true}, {127, 4, false}, {128, 3, false}, {132, 4, false},
               {128, 8, false}, {0, 0, false}, {0xFFFFFFFFu, 4, false}};
  for (const auto& c : cells) EXPECT_EQ(map.IsWaterCell(c.x, c.y), c.water) << c.x << ", " << c.y;
  EXPECT_FALSE(CVisWaterMap().IsWaterCell(0, 0));
}

TEST(VisWaterMap, WaterAtACellIsNullForIdZeroUnknownIdsAndOutside) {
  CGdWorldWaterMap water(4, 3);
  int lake = 0, pond = 0;
  auto* lakeBody = reinterpret_cast<CGdWater*>(&lake);
  water.SetWater(0, reinterpret_cast<CGdWater*>(&pond));
  water.SetWater(7, lakeBody);
  water.SetId(1, 2, 7);
  water.SetId(2, 2, 9);
  EXPECT_EQ(VisGetWaterAt(water, 1, 2), lakeBody);
  EXPECT_EQ(VisGetWaterAt(water, 0, 0), nullptr);  // id 0, though a body is entered under it
  EXPECT_EQ(VisGetWaterAt(water, 2, 2), nullptr);  // no body of id 9
  for (const auto& [x, y] : {std::pair<int64_t, int64_t>{-1, 0}, {4, 0}, {0, 3}, {0, -1}})
    EXPECT_EQ(VisGetWaterAt(water, x, y), nullptr) << x << ", " << y;
}
