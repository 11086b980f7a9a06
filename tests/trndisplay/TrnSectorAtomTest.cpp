/*
 * Checks how terrain atoms turn the texture index painted at each corner into triangle lists, one
 * list for each combination of three textures. The combination table is sorted by texture use, if
 * at all, before BuildGeometry, because the lists are keyed by index into it. Each triangle then
 * carries a code for its corners' textures, and each vertex a slot value made from that code.
 * Later tests change heights, copy vertices out and paint an index too high for the table.
 */
#include "trn/TrnSectorAtom.h"

#include <gtest/gtest.h>

#include <bit>

#include "geo/TrnHeightField.h"
#include "platform/display/DspRecordDevice.h"
#include "support/DspTestRecordDisplay.h"
#include "support/TrnTestTerrain.h"
#include "trn/TrnCombinationTable.h"
#include "trn/TrnData.h"
#include "trn/TrnVertices.h"

namespace {

// Four float steps below 1.0f / 3 (0x3EAAAAAB). Three of these stay under 1, so 3 x kThird + 1 is
// still below 2 and the whole part of a slot value remains readable. The bits are written out
// because the tests compare exactly.
const float kThird = std::bit_cast<float>(0x3EAAAAA7u);

// Walks root, child and grandchild and compares the rectangle's first corner, so x and y have to
// be multiples of 32 inside the map; otherwise it throws. The atom still belongs to data, which
// must outlive the reference.
const CTrnSectorAtom& AtomAt(const CTrnData& data, int32_t x, int32_t y) {
  for (const auto& root : data.GetSectors()) {
    for (uint32_t i = 0; i < 4; ++i) {
      for (uint32_t k = 0; k < 4; ++k) {
        const CTrnSector* atom = root->GetChild(i)->GetChild(k);
        if (atom->GetRect().x0 == x && atom->GetRect().y0 == y) return dynamic_cast<const CTrnSectorAtom&>(*atom);
      }
    }
  }
  throw std::logic_error("no atom there");
}

// Each triangle is in one list only, so the sizes add up without counting any twice.
uint32_t TriangleCount(const CTrnSectorAtom& atom) {
  uint32_t n = 0;
  for (const auto& [index, list] : atom.GetLists()) n += uint32_t(list.triangles.size());
  return n;
}

}  // namespace

TEST(TrnCombinationTable, FindsTheFirstCombinationHoldingTheMaskAfterSorting) {
  CTrnCombinationTable table;
  // Before sorting the order is lexicographic: textures 0, 1, 2 come first and 29, 30, 31 last.
  EXPECT_EQ(table.Get(0).mask, 0x7u);
  EXPECT_EQ(table.Get(CTrnCombinationTable::kCount - 1).mask, 0xE0000000u);
  uint32_t counts[32] = {};
  counts[5] = 100;
  counts[7] = 50;
  counts[9] = 10;
  table.Sort(counts);
  // The set 5, 7, 9 holds all three textures in use, so it sorts ahead of the other sets with 9.
  const STrnCombination& found = table.Get(table.Find(1u << 9));
  EXPECT_EQ(found.textures[0], 5);
  EXPECT_EQ(found.textures[1], 7);
  EXPECT_EQ(found.textures[2], 9);
  // Equal keys keep the lexicographic order: texture 0 completes with 5 and 7.
  EXPECT_EQ(table.Get(table.Find(1u)).mask, (1u << 0) | (1u << 5) | (1u << 7));
  // The result for no match is also the index of the first combination, so 0 alone does not tell
  // the two apart.
  EXPECT_EQ(table.Find(0xFu), 0u);  // four textures: none
}

TEST(TrnSectorAtom, SlotValuesUseTheFloatJustBelowOneThird) {
  EXPECT_EQ(CTrnSectorAtom::SlotValue(0, 0), 2 * kThird);
  EXPECT_EQ(CTrnSectorAtom::SlotValue(0, 1), 3 * kThird + 1);
  // A code holds each corner's rank among the three textures, two bits a corner: 36 = 0 + 1 x 4 +
  // 2 x 16 means ranks 0, 1, 2, and 21 = 1 + 4 + 16 means rank 1 at all three.
  EXPECT_EQ(CTrnSectorAtom::SlotValue(36, 2), 2 * kThird + 2);
  EXPECT_EQ(CTrnSectorAtom::SlotValue(21, 2), 0 * kThird + 2);
  // 2 x 0.33333322 + 1: corner 2 of code 0.
  EXPECT_EQ(CTrnSectorAtom::SlotValue(0, 2), 2 * kThird + 1);
  uint32_t invalid = 0;
  for (uint32_t code = 0; code < CTrnSectorAtom::kSlotCodes; ++code) {
    // Ranks run from 0 to 2, so 3 is invalid. With corner 0 at 3, the other two corners leave 4 x
    // 4 = 16 codes.
    if (CTrnSectorAtom::SlotValue(code, 0) == -kThird - 1) ++invalid;
  }
  EXPECT_EQ(invalid, 16u);
}

TEST(TrnSectorAtom, OneTextureCellsGiveCodeZeroAndTheLastTwoRowsAndColumnsNone) {
  // Texture 0 is the first of every combination holding it, so its rank is 0
  // at every corner (a texture of a higher index ranks after lower ones).
  CTestTerrain terrain(128, 128, 9, 10.0f, 0);
  CTrnData data(terrain.Heights(), terrain.Map());
  CTrnCombinationTable table;
  // Sorting has to come before BuildGeometry; afterwards the indices stored with the lists would
  // point at other combinations.
  table.Sort(data.GetTextureCounts());
  data.BuildGeometry(table);
  const CTrnSectorAtom& first = AtomAt(data, 0, 0);
  ASSERT_EQ(first.GetLists().size(), 1u);
  const auto& [index, list] = *first.GetLists().begin();
  EXPECT_EQ(index, table.Find(1u << 0));
  EXPECT_EQ(list.triangles.size(), 2u * 32 * 32);
  // Vertices are not shared: triangle n owns entries 3n to 3n + 2, since a corner's slot value can
  // differ from one triangle to the next.
  EXPECT_EQ(list.vertices.size(), 3 * list.triangles.size());
  for (const CTrnSectorAtom::STriangle& t : list.triangles) EXPECT_EQ(t.code, 0);
  // Cell (1, 0) has parity 1: patterns 2 and 3 with corners (1,0) (1,1) (2,0), then (2,1) (2,0) (1,1).
  EXPECT_EQ(list.triangles[2].pattern, 2);
  EXPECT_EQ(list.triangles[3].pattern, 3);
  // First corner of triangle 3, which is (2, 1) in the order given above.
  const STrnVertex& v = list.vertices[3 * 3];
  EXPECT_EQ(v.x, 2);
  EXPECT_EQ(v.y, 1);
  EXPECT_EQ(v.slot, 2 * kThird);
  EXPECT_EQ(v.height, terrain.Heights().GetSample(2, 1));

  // The last atom stops before cell 126 in both directions.
  const CTrnSectorAtom& last = AtomAt(data, 96, 96);
  // 126 - 96 = 30 cells a side remain, with two triangles each.
  EXPECT_EQ(TriangleCount(last), 2u * 30 * 30);
  for (const CTrnSectorAtom::STriangle& t : last.GetLists().begin()->second.triangles) {
    EXPECT_LT(t.x, 126);
    EXPECT_LT(t.y, 126);
  }
}

TEST(TrnSectorAtom, ThreeAscendingTexturesGiveCode36) {
  CTestTerrain terrain(128, 128, 1, 0.0f, 2);
  // Cell (0, 0), parity 0: its first triangle's corners are (1,0), (0,0), (1,1).
  terrain.Paint(0, 0, 5);
  terrain.Paint(1, 1, 9);
  CTrnData data(terrain.Heights(), terrain.Map());
  CTrnCombinationTable table;
  data.BuildGeometry(table);
  const CTrnSectorAtom& atom = AtomAt(data, 0, 0);
  // The table was not sorted here, so the index is looked up by mask and not assumed.
  const uint32_t index = table.Find((1u << 2) | (1u << 5) | (1u << 9));
  const auto it = atom.GetLists().find(index);
  ASSERT_NE(it, atom.GetLists().end());
  const CTrnSectorAtom::STriangle& t = it->second.triangles.front();
  EXPECT_EQ(t.x, 0);
  EXPECT_EQ(t.y, 0);
  EXPECT_EQ(t.pattern, 0);
  EXPECT_EQ(t.code, 36);
  // Corners (1,0), (0,0), (1,1) carry textures 2, 5 and 9, ranks 0, 1 and 2. Each rank gives its
  // corner another slot value.
  EXPECT_EQ(it->second.vertices[0].slot, 2 * kThird + 1);
  EXPECT_EQ(it->second.vertices[1].slot, 1 * kThird + 2);
  EXPECT_EQ(it->second.vertices[2].slot, 2 * kThird + 2);
}

TEST(TrnSectorAtom, CopiesItsVerticesOnlyIntoRoomForAllOfThem) {
  CTestTerrain terrain(128, 128, 2, 5.0f);
  terrain.PaintPatches(0, 3);
  CTrnData data(terrain.Heights(), terrain.Map());
  CTrnCombinationTable table;
  data.BuildGeometry(table);
  const CTrnSectorAtom& atom = AtomAt(data, 32, 64);
  ASSERT_FALSE(atom.GetLists().empty());
  const auto& [index, list] = *atom.GetLists().begin();
  const uint32_t n = uint32_t(list.triangles.size());
  // One vertex more than needed, and a marker in the first, to show whether a refused copy wrote
  // anything.
  std::vector<STrnVertex> room(3 * n + 1);
  room[0].x = 999;
  // Room for one vertex too few: the copy is all or nothing, so it returns 0 and leaves the
  // marker.
  EXPECT_EQ(atom.GetCombinationVertices(index, room.data(), 3 * n - 1), 0u);
  EXPECT_EQ(room[0].x, 999);
  EXPECT_EQ(atom.GetCombinationVertices(index, room.data(), 3 * n), 3 * n);
  EXPECT_EQ(room[3 * n - 1].height, list.vertices.back().height);
  // Textures 29, 30 and 31 have no list in this atom, which also gives 0, however much room there
  // is.
  EXPECT_EQ(atom.GetCombinationVertices(CTrnCombinationTable::kCount - 1, room.data(), 3 * n), 0u);

  CTrnCombinationCounts counts(CTrnCombinationTable::kCount);
  counts.Clear();
  atom.CountCombinations(counts);
  EXPECT_EQ(counts.GetTotal(), 2u * 32 * 32);
  EXPECT_EQ(counts.GetListCount(), atom.GetLists().size());
  EXPECT_EQ(counts.GetCount(index), n);
}

TEST(TrnSectorAtom, NewHeightsReachPreparedVerticesAndTheHeightStreamWithoutARebuild) {
  CTestRecordDisplay display;
  ASSERT_TRUE(display.CreateDevice(800, 600));
  CTestTerrain terrain(128, 128, 4, 8.0f);
  CTrnData data(terrain.Heights(), terrain.Map());
  CTrnCombinationTable table;
  data.BuildGeometry(table);
  const CTrnSectorAtom& atom = AtomAt(data, 32, 32);
  const auto triangles = atom.GetLists().begin()->second.triangles.size();

  terrain.SetHeight(40, 50, 77.0f);
  // The rectangle excludes its end, so this reloads the single sample (40, 50).
  data.ReloadHeights({40, 50, 41, 51});
  const CTrnSectorAtom::SList& list = atom.GetLists().begin()->second;
  // The same number of triangles: the heights are written into the existing lists.
  EXPECT_EQ(list.triangles.size(), triangles);
  uint32_t seen = 0;
  for (const STrnVertex& v : list.vertices) {
    if (v.x == 40 && v.y == 50) {
      EXPECT_EQ(v.height, 77.0f);
      ++seen;
    }
  }
  EXPECT_EQ(seen, 8u);  // an even corner ends the diagonals of all four cells: eight triangles
  float* heights = nullptr;
  ASSERT_GE(atom.GetHeightStream().GetHandle(), 0);
  // The atom lends its stream as const, but locking to read it back is not a const call.
  auto& stream = const_cast<CDspSingleScalarVertices&>(atom.GetHeightStream());
  ASSERT_TRUE(stream.LockAll(heights));
  // 32 cells have 33 corners, so a row is 33 long: 18 x 33 + 8 = 602.
  EXPECT_EQ(heights[(50 - 32) * 33 + (40 - 32)], 77.0f);
  // The last entry is corner (64, 64), on the border with the next atom, so each atom keeps its
  // own copy of shared edges.
  EXPECT_EQ(heights[32 * 33 + 32], terrain.Heights().GetSample(64, 64));
  stream.Unlock();
  EXPECT_EQ(atom.GetBox().max.y, 77.0f);
}

TEST(TrnSectorAtom, IndicesAbove31AreSkippedAndCounted) {
  CTestTerrain terrain(128, 128, 1, 0.0f, 1);
  // A combination mask has 32 bits, so index 40 cannot be part of one.
  terrain.Paint(10, 10, 40);
  CTrnData data(terrain.Heights(), terrain.Map());
  EXPECT_EQ(data.GetInvalidIndexCount(), 1u);
  // The bad sample counts for no texture, which leaves 16384 - 1.
  EXPECT_EQ(data.GetTextureCounts()[1], 128u * 128 - 1);
  CTrnCombinationTable table;
  data.BuildGeometry(table);
  // The eight triangles around corner (10, 10) (the end of four diagonals) are left out.
  EXPECT_EQ(TriangleCount(AtomAt(data, 0, 0)), 2u * 32 * 32 - 8);
}
