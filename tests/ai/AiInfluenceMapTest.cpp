/*
 * Tests the grid that divides the map into cells and the influence maps that keep 16-bit values
 * per cell in several layers. Positions are turned into cells, entities and deposits change the
 * values of their cells, and spreading or smoothing carries those values to neighbouring cells in
 * other layers. Since the maps keep their checksum between changes, the tests compare it with one
 * computed afresh after each kind of write. Savegames hold only one layer of a strategic map; the
 * resource map is tested against deposits and clearances supplied by the test game.
 */
#include "ai/AiInfluenceMap.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "ai/AiInfluenceMapResource.h"
#include "ai/AiMain.h"
#include "base/BaseMemoryStream.h"
#include "base/BaseStream.h"
#include "gd/entity/GdEntity.h"
#include "gd/entity/GdEntityRef.h"
#include "support/AiTestKit.h"
#include "content/GdTestEntities.h"
#include "support/TestFreshChecksum.h"

namespace {

// The map's checksum, kept between changes, and the same from every byte.
uint32_t InfluenceKeptSum(const CAiInfluenceMap& map) {
  CBaseChecksum32 sum;
  map.WriteCrc(sum);
  return sum.GetValue();
}
// Hands WriteCrc an output stream instead of a checksum object, so the sum is computed from the
// bytes written and can expose a kept sum that is out of date.
uint32_t InfluenceFreshSum(const CAiInfluenceMap& map) {
  return TestFreshSum([&](CBaseStreamOutput& out) { map.WriteCrc(out); });
}

TEST(AiGridMapTest, CellsCoverTheMapAndPositionsLandInsideIt) {
  // The counts are whole numbers, so cells are not square here: 512 / 45 is about 11.38 m along x
  // and 256 / 22 about 11.64 m along z.
  const CAiGridMap grid(512.0f, 256.0f);
  EXPECT_EQ(grid.GetCountX(), 45u);
  EXPECT_EQ(grid.GetCountZ(), 22u);
  EXPECT_EQ(grid.GetCellsPerMetreX(), 45.0f / 512.0f);
  EXPECT_EQ(grid.GetCellsPerMetreZ(), 22.0f / 256.0f);
  struct SCase {
    float x, z;
    SAiCell cell;
  };
  // A negative position counts by its distance from zero: x = -20 gives 20 x 45 / 512 = 1.76, so
  // cell 1, and z = -1e30 ends in the last row. The far edge itself, x = 512, would be cell 45 and
  // is held at 44. Not-a-number gives cell 0.
  const SCase cases[] = {
      {511.9f, 255.9f, {44, 21}}, {-3.0f, 0.0f, {0, 0}},        {-20.0f, 5.0f, {1, 0}},
      {512.0f, 256.0f, {44, 21}}, {1e30f, -1e30f, {44, 21}},    {std::nanf(""), 12.0f, {0, 1}},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.z);
    EXPECT_EQ(grid.WorldToCell(c.x, c.z), c.cell);
  }
  // Cells are numbered row by row along x: 21 x 45 + 44 = 989, the last of the 990 cells.
  EXPECT_EQ(grid.GetCellIndex(grid.WorldToCell(511.9f, 255.9f)), 989u);
  // CellToWorld gives the corner of the cell nearest the origin, not its centre.
  const SAiPoint corner = grid.CellToWorld(1, 2);
  EXPECT_FLOAT_EQ(corner.x, 512.0f / 45.0f);
  EXPECT_FLOAT_EQ(corner.z, 2.0f * 256.0f / 22.0f);
}

TEST(AiInfluenceMapTest, AccessorsSaturateWrapAndClampTheCell) {
  const CAiGridMap grid(112.0f, 112.0f);  // 10 x 10
  CAiInfluenceMapStrategic map(grid, CAiInfluenceMapStrategic::kHostile);
  map.SetValue({2, 3}, 0, 65530);
  // Adding stops at the top, as 65530 + 10 would not fit in 16 bits. Subtracting below does not
  // stop at zero: 3 - 5 wraps to 65534.
  map.AddValue({2, 3}, 0, 10);
  EXPECT_EQ(map.GetValue(2, 3, 0), 65535);
  map.SetValue({4, 4}, 0, 3);
  map.SubtractValue({4, 4}, 0, 5);
  EXPECT_EQ(map.GetValue(4, 4, 0), 65534);
  map.SetBits({1, 1}, 4, 0x1);
  // TestBits asks for all bits of the mask, so 0x1 alone does not satisfy 0x3.
  EXPECT_FALSE(map.TestBits({1, 1}, 4, 0x3));
  map.SetBits({1, 1}, 4, 0x2);
  EXPECT_TRUE(map.TestBits({1, 1}, 4, 0x3));
  map.ClearBits({1, 1}, 4, 0x1);
  EXPECT_EQ(map.GetValue(1, 1, 4), 0x2);
  // A cell past the grid is its border cell, never an error.
  map.AddValue({10, 99}, 2, 7);
  EXPECT_EQ(map.GetValue(9, 9, 2), 7);
  EXPECT_EQ(map.GetValue(12, 9, 2), 7);
}

TEST(AiInfluenceMapTest, FindMaxCellKeepsTheFirstHighestCell) {
  const CAiGridMap grid(112.0f, 112.0f);
  CAiInfluenceMapStrategic map(grid, CAiInfluenceMapStrategic::kFriendly);
  // With nothing above zero the result is the map's corner (0, 0), not the centre of a cell. A
  // caller cannot take it for a found maximum.
  SAiPoint p = map.FindMaxCell(1);
  EXPECT_EQ(p.x, 0.0f);
  EXPECT_EQ(p.z, 0.0f);
  map.SetValue({3, 7}, 1, 5);
  map.SetValue({6, 2}, 1, 5);
  p = map.FindMaxCell(1);
  // Both cells hold 5. The winner has the higher cell index, 73 against 26, so the search does not
  // follow the index order: the cell with the lower x comes first here.
  EXPECT_EQ(grid.WorldToCell(p.x, p.z), (SAiCell{3, 7}));
  // A found cell is returned as its centre: 3.5 cells of 11.2 m are 39.2 m.
  EXPECT_FLOAT_EQ(p.x, 3.5f / grid.GetCellsPerMetreX());
}

TEST(AiInfluenceMapTest, EntitiesCountInTheirLayersAndRemovalPairsWithAdding) {
  const CAiGridMap grid(112.0f, 112.0f);
  CAiInfluenceMapStrategic hostile(grid, CAiInfluenceMapStrategic::kHostile);
  CAiInfluenceMapStrategic friendly(grid, CAiInfluenceMapStrategic::kFriendly);
  hostile.Update(kGdCategoryFigure, 1, true, 50.0f, 50.0f);  // worker
  hostile.Update(kGdCategoryFigure, 4, true, 50.0f, 50.0f);  // soldier
  hostile.Update(kGdCategoryBuilding, 0, true, 50.0f, 50.0f);
  // The three entities share one cell and end as 1 in layer 0 and 2 in layer 2.
  EXPECT_EQ(hostile.GetValueAt(50.0f, 50.0f, 0), 1);
  EXPECT_EQ(hostile.GetValueAt(50.0f, 50.0f, 2), 2);
  friendly.Update(kGdCategoryFigure, 1, true, 50.0f, 50.0f);
  friendly.Update(kGdCategoryFigure, 2, true, 50.0f, 50.0f);
  EXPECT_EQ(friendly.GetValueAt(50.0f, 50.0f, 0), 1);
  EXPECT_EQ(friendly.GetValueAt(50.0f, 50.0f, 1), 1);
  // A building counts in layer 1 of the friendly map. Adding and removing it at the same position
  // leaves the 1 that was there before.
  friendly.Update(kGdCategoryBuilding, 0, true, 50.0f, 50.0f);
  friendly.Update(kGdCategoryBuilding, 0, false, 50.0f, 50.0f);
  EXPECT_EQ(friendly.GetValueAt(50.0f, 50.0f, 1), 1);
  // An unpaired removal wraps, as its callers must know.
  friendly.Update(kGdCategoryBuilding, 0, false, 5.0f, 5.0f);
  EXPECT_EQ(friendly.GetValueAt(5.0f, 5.0f, 1), 0xFFFF);
}

TEST(AiInfluenceMapTest, SpreadingFallsOffAndStopsAtImpassableCells) {
  const CAiGridMap grid(112.0f, 112.0f);  // 10 x 10
  CAiInfluenceMapStrategicFriendly data(grid);
  data.EditLayer(1)[grid.GetCellIndex(4, 5)] = 1;
  // Reads layer 1 and writes the spread values to layer 2, here without any impassable cells.
  data.Propagate(0.4f, 1, 1, 2, nullptr);
  // A reference to the layer itself, so the helper below also reads the results of the later
  // Propagate calls.
  const AiLayer& spread = data.GetLayer(2);
  const auto at = [&](uint32_t i, uint32_t j) { return spread[grid.GetCellIndex(i, j)]; };
  // The first sweep gives the next cells trunc(0.4 x 100) = 40, then 16; the
  // later sweeps only add to them.
  EXPECT_GE(at(5, 5), 40);
  // Two cells from the source: 40 x 0.4 = 16.
  EXPECT_GE(at(6, 5), 16);
  EXPECT_GT(at(5, 5), at(6, 5));
  EXPECT_GT(at(6, 5), at(8, 5));
  EXPECT_EQ(data.GetLayer(1)[grid.GetCellIndex(4, 5)], 1);  // the source stays

  // A column of impassable value 1 receives but passes nothing on; value 2
  // receives nothing either.
  for (const uint16_t wall : {1, 2}) {
    SCOPED_TRACE(wall);
    AiLayer impassable(grid.GetCellCount(), 0);
    // The wall fills all ten rows of column 6, so nothing can reach columns 7 to 9 around its
    // ends.
    for (uint32_t j = 0; j < 10; ++j) impassable[grid.GetCellIndex(6, j)] = wall;
    // The run without a wall left values beyond column 6. The zeros expected there now show that
    // each call starts its target layer afresh instead of adding to it.
    data.Propagate(0.4f, 2, 1, 2, &impassable);
    EXPECT_EQ(at(6, 5) > 0, wall == 1);
    for (uint32_t i = 7; i < 10; ++i) {
      for (uint32_t j = 0; j < 10; ++j) EXPECT_EQ(at(i, j), 0) << i << ", " << j;
    }
  }
}

TEST(AiInfluenceMapTest, SavegamesKeepOnlyTheMarkLayerAndRefuseAnotherGrid) {
  const CAiGridMap grid(112.0f, 112.0f);
  CAiInfluenceMapStrategic friendly(grid, CAiInfluenceMapStrategic::kFriendly);
  friendly.SetValue({3, 3}, 3, 2);
  friendly.Update(kGdCategoryFigure, 2, true, 40.0f, 40.0f);
  CBaseMemoryStreamOutput out;
  friendly.Save(out, kGdModeSavegame);
  CBaseMemoryStreamOutput mapOut;
  friendly.Save(mapOut, kGdModeMap);
  // In map mode nothing at all is written.
  EXPECT_EQ(mapOut.GetSize(), 0u);
  // 406 bytes: 6 ahead of the cells and 4 for each of the 100 cells of a single layer.
  EXPECT_EQ(out.GetSize(), 1u + 1u + 4u + 4u * 100u);

  CAiInfluenceMapStrategic loaded(grid, CAiInfluenceMapStrategic::kFriendly);
  CBaseMemoryStreamInput in(out.GetData(), out.GetSize(), false);
  loaded.Load(in, kGdModeSavegame);
  EXPECT_EQ(loaded.GetValue(3, 3, 3), 2);
  // What Update counted is not in the savegame, so the loaded map starts with zero there.
  EXPECT_EQ(loaded.GetValueAt(40.0f, 40.0f, 0), 0);

  const CAiGridMap smaller(56.0f, 56.0f);
  CAiInfluenceMapStrategic other(smaller, CAiInfluenceMapStrategic::kFriendly);
  CBaseMemoryStreamInput again(out.GetData(), out.GetSize(), false);
  // The savegame of a 112 m grid does not fit the grid of a 56 m map, and Load must throw instead
  // of filling the wrong cells.
  EXPECT_THROW(other.Load(again, kGdModeSavegame), std::runtime_error);
}

// After every writer the kept checksum has changed and equals the one from
// every byte; the bytes are the layers' values, 2 bytes each.
TEST(AiInfluenceMapTest, TheKeptChecksumFollowsEveryWriter) {
  const CAiGridMap grid(112.0f, 112.0f);  // 10 x 10
  CAiInfluenceMapStrategic map(grid, CAiInfluenceMapStrategic::kHostile);
  CBaseMemoryStreamOutput bytes;
  map.WriteCrc(bytes);
  EXPECT_EQ(bytes.GetSize(), 5u * 100u * 2u);
  uint32_t last = InfluenceKeptSum(map);
  // The writers run in this order on one map, and each must really change a value for the sum to
  // differ. ClearBits needs the bit that SetBits left, and cell (2, 3) goes from 7 to 8 to 6.
  // Reordering can turn a writer into one that changes nothing and fails the test.
  const std::pair<const char*, std::function<void()>> writers[] = {
      {"SetValue", [&] { map.SetValue({2, 3}, 0, 7); }},
      {"AddValue", [&] { map.AddValue({2, 3}, 0, 1); }},
      {"SubtractValue", [&] { map.SubtractValue({2, 3}, 0, 2); }},
      {"SetBits", [&] { map.SetBits({1, 1}, 4, 0x2); }},
      {"ClearBits", [&] { map.ClearBits({1, 1}, 4, 0x2); }},
      {"Update", [&] { map.Update(kGdCategoryBuilding, 0, true, 50.0f, 50.0f); }},
      {"Spread", [&] { map.Spread(0.4f, 1); }},
      {"EditLayer", [&] { map.GetData().EditLayer(3)[5] = 9; }},
      {"Load", [&] {
         CAiInfluenceMapStrategic other(grid, CAiInfluenceMapStrategic::kHostile);
         // A bit the target map does not have yet, so that loading changes its values and with
         // them the sum.
         other.SetBits({6, 6}, 4, 0x2);
         CBaseMemoryStreamOutput out;
         other.Save(out, kGdModeSavegame);
         CBaseMemoryStreamInput in(out.GetData(), out.GetSize(), false);
         map.Load(in, kGdModeSavegame);
       }},
  };
  for (const auto& [name, write] : writers) {
    SCOPED_TRACE(name);
    write();
    // The kept sum is asked for before the next write, so each writer meets a map whose sum is
    // already stored and has to discard it.
    const uint32_t kept = InfluenceKeptSum(map);
    EXPECT_EQ(kept, InfluenceFreshSum(map));
    EXPECT_NE(kept, last);
    EXPECT_EQ(InfluenceKeptSum(map), kept);
    last = kept;
  }
  // Reading changes nothing.
  EXPECT_EQ(map.GetValue(6, 6, 4), 0x2);
  // Reads through a const reference, so the layer is not opened for writing as EditLayer does.
  EXPECT_EQ(std::as_const(map.GetData()).GetLayer(0).size(), 100u);
  EXPECT_EQ(InfluenceKeptSum(map), last);
}

TEST(AiResourceMapTest, DepositsFillTheirCellsAndSmoothedLayers) {
  CAiTestGame::SOptions options;
  options.width = 64;  // 89.6 m: 7 x 7 cells
  options.height = 64;
  CAiTestGame game(options);
  CAiTestWorldSeam& seam = *game.Seam();
  const CAiGridMap& grid = game.Ai().GetGridMap();
  ASSERT_GE(grid.GetCountX(), 4u);
  // Cell coordinates 2.5 lie in the middle of cell (2, 2), which the first two deposits share.
  const SAiPoint centre = grid.CellToWorldF(2.5f, 2.5f);
  seam.deposits = {{.id = 1, .x = centre.x, .z = centre.z, .good = 4, .amount = 1000, .amountFree = 1000},
                   {.id = 2, .x = centre.x, .z = centre.z, .good = 1, .amount = 300, .amountFree = 300},
                   {.id = 3, .x = 1.0f, .z = 1.0f, .good = 7, .amount = 50, .amountFree = 50}};
  // Cell (0, 0): 8 of 16 sample points blocked; cell (1, 0): 7.
  game.PathGrid().clearance = [&grid](const CGeoVector3& p) -> uint8_t {
    const float x = p.x * grid.GetCellsPerMetreX(), z = p.z * grid.GetCellsPerMetreZ();  // in cells
    if (z >= 1.0f) return 255;
    // With 4 x 4 sample points per cell, x < 0.5 blocks 2 columns of 4 in cell (0, 0). In cell (1,
    // 0) it is one column of 4 and 3 points of the next. Half of the points therefore makes a cell
    // impassable, and one fewer does not.
    const bool blocked = x < 0.5f || (x >= 1.0f && (x < 1.25f || (x < 1.5f && z < 0.75f)));
    return blocked ? 0 : 255;
  };
  CAiInfluenceMapResource& map = game.Ai().GetResourceMap();
  EXPECT_EQ(map.GetValue(0, 0, CAiInfluenceMapResource::kLayerImpassable), 1);
  EXPECT_EQ(map.GetValue(1, 0, CAiInfluenceMapResource::kLayerImpassable), 0);
  // Good 7 does not appear, not even with a count of zero.
  EXPECT_EQ(map.GetDepositCount(), (std::map<uint32_t, uint32_t>{{1, 1}, {4, 1}}));
  // Both amounts in the cell; the good of the first deposit.
  EXPECT_EQ(map.GetValue(2, 2, 0), 1300);
  EXPECT_EQ(map.GetValue(2, 2, 1), 4);
  // Layer 5 holds the smoothed amounts for good 4: the cell keeps at least its own 1300, and the
  // values fall off with distance.
  EXPECT_GE(map.GetValue(2, 2, 5), 1300);
  EXPECT_GT(map.GetValue(3, 2, 5), map.GetValue(4, 2, 5));
  EXPECT_GT(map.GetValue(4, 2, 5), 0);
  EXPECT_EQ(map.GetValue(2, 2, 3), 0);  // good 1 lost its cell to good 4
  EXPECT_EQ(map.GetValue(0, 0, 0), 0);  // untracked good 7

  const uint32_t before = InfluenceKeptSum(map);
  // The change is applied as a difference: 1300 - 10 = 1290.
  map.OnAmountChanged(seam.deposits[0], 1000, 990);
  EXPECT_EQ(map.GetValue(2, 2, 0), 1290);
  EXPECT_NE(InfluenceKeptSum(map), before);
  EXPECT_EQ(InfluenceKeptSum(map), InfluenceFreshSum(map));
  map.OnMoved(seam.deposits[1], centre.x, centre.z);  // moved within the cell: no change
  EXPECT_EQ(map.GetValue(2, 2, 0), 1290);
  // The record is brought to the new amount by hand, because Remove takes out the amount it finds
  // there: 1290 - 990 - 300 = 0. With 1000 still in it the sum would not come out even.
  seam.deposits[0].amount = 990;
  map.Remove(seam.deposits[0]);
  map.Remove(seam.deposits[1]);
  EXPECT_EQ(map.GetValue(2, 2, 0), 0);
  // The good is cleared too once the cell is empty.
  EXPECT_EQ(map.GetValue(2, 2, 1), 0);
}

TEST(AiResourceMapTest, AOneCellGridSmoothsWithoutReadingPastIt) {
  CAiTestGame::SOptions options;
  options.width = 16;  // 22.4 m: one cell each way
  options.height = 16;
  CAiTestGame game(options);
  game.Seam()->deposits = {{.id = 1, .x = 3.0f, .z = 3.0f, .good = 5, .amount = 100, .amountFree = 100}};
  CAiInfluenceMapResource& map = game.Ai().GetResourceMap();
  ASSERT_EQ(game.Ai().GetGridMap().GetCellCount(), 1u);
  // Without neighbours the single cell still keeps at least its own amount in the smoothed layer
  // of good 5.
  EXPECT_GE(map.GetValue(0, 0, 7), 100);
}

}  // namespace
