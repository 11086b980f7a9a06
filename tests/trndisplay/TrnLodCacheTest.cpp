/*
 * Checks how terrain leaves are collected by rectangle and how the LOD cache hands out, ages and
 * forgets its texture slots. A recording renderer stands in for real drawing, so a test tells a
 * cache hit from a miss by whether the list of rendered regions grew. Requests go through Acquire,
 * and AgeSlots marks the start of a new frame between them. Separately, Invalidate and SetMapSize
 * gather a dirty rectangle, which RefreshDirty turns into one map sector render per leaf.
 */
#include "trn/TrnLodCache.h"

#include <gtest/gtest.h>

#include <vector>

#include "dsp/DspTexture.h"
#include "dsp/dx9/DspBaseMainDX9.h"
#include "support/DspTestRecordDisplay.h"
#include "support/TrnTestTerrain.h"
#include "trn/TrnData.h"
#include "trn/TrnSectorList.h"

namespace {

// Notes each render request and draws nothing. Regions are kept as pointers into the terrain
// data's sectors, so they are good only while that data lives; map sectors are kept as copied
// rectangles. Both lists grow across calls, so tests compare sizes or clear them first.
class CRecordingRenderer final : public ITrnLodRenderer {
 public:
  void RenderLodRegion(CDspView&, const CTrnSector& node, uint32_t level) override {
    regions.push_back({&node, level});
  }
  void RenderMapSector(CDspView&, const CTrnSector& sector) override { sectors.push_back(sector.GetRect()); }
  std::vector<std::pair<const CTrnSector*, uint32_t>> regions;
  std::vector<STrnCellRect> sectors;
};

// Member order matters: the cache is built on the display, the renderer and the data, so it is
// declared after them and destroyed before them. The 256 x 256 terrain gives 8 x 8 = 64 leaves of
// 32 cells.
struct SLodFixture {
  CTestRecordDisplay display;
  CTestTerrain terrain{256, 256, 3};
  CTrnData data{terrain.Heights(), terrain.Map()};
  CRecordingRenderer renderer;
  std::unique_ptr<CTrnLodCache> cache;
  CTrnSectorList leaves;

  SLodFixture() {
    // The cache stays null when the device can't be created, which is why each test using the
    // fixture asserts it before anything else.
    if (display.CreateDevice(800, 600)) cache = std::make_unique<CTrnLodCache>(display.Main(), renderer, &data);
    data.CollectOverlapping(leaves, {0, 0, 256, 256});
  }
};

// Packs a slot the way Acquire returns it, level in the high half and slot index in the low: level
// 1, slot 1 is 0x10001. Acquire's -1 for no slot can't collide with these small values.
int32_t Code(uint32_t level, uint32_t slot) { return static_cast<int32_t>((level << 16) | slot); }

}  // namespace

TEST(TrnSectorList, CollectOverlappingFindsLeavesStrictlyInsideInStoredOrder) {
  CTestTerrain terrain(256, 128, 1);
  CTrnData data(terrain.Heights(), terrain.Map());
  CTrnSectorList all;
  data.CollectOverlapping(all, {0, 0, 256, 128});
  // 256 / 32 = 8 columns by 128 / 32 = 4 rows.
  ASSERT_EQ(all.Size(), 32u);
  EXPECT_GE(all.Capacity(), 32u);
  // Child order (0, 0), (1, 0), (0, 1), (1, 1) inside each 64-cell child.
  EXPECT_EQ(all[0]->GetRect().x0, 0);
  EXPECT_EQ(all[1]->GetRect().x0, 32);
  EXPECT_EQ(all[2]->GetRect().y0, 32);
  EXPECT_EQ(all[4]->GetRect().x0, 64);
  // A 128-cell top-level sector holds 16 leaves, so index 16 is the first leaf of the second one.
  EXPECT_EQ(all[16]->GetRect().x0, 128);

  struct SCase {
    STrnCellRect rect;
    size_t leaves;
  };
  const SCase cases[] = {
      {{32, 0, 64, 32}, 1},     // exactly one atom: its neighbours only touch it
      {{31, 0, 33, 1}, 2},      // across one atom border
      {{127, 31, 129, 33}, 4},  // across the corner of two top-level sectors
      {{256, 0, 300, 128}, 0},  // touching the map's edge from outside
  };
  for (const SCase& c : cases) {
    CTrnSectorList list;
    data.CollectOverlapping(list, c.rect);
    EXPECT_EQ(list.Size(), c.leaves) << c.rect.x0 << "," << c.rect.y0 << " - " << c.rect.x1 << "," << c.rect.y1;
  }
}

TEST(TrnLodCache, StartsWithResetSlotsAndItsTargets) {
  SLodFixture f;
  ASSERT_NE(f.cache, nullptr);
  const uint32_t sizes[] = {512, 256};
  for (uint32_t level = 0; level < 2; ++level) {
    ASSERT_EQ(f.cache->GetSlotCount(level), level == 0 ? 16u : 32u);
    const CTrnLodCache::SSlot& slot = f.cache->GetSlot(level, 0);
    EXPECT_EQ(slot.age, -1);
    EXPECT_EQ(slot.rect.x0, -1000);
    ASSERT_TRUE(slot.texture->IsValid());
    EXPECT_EQ(slot.texture->GetInfo().width, sizes[level]);
    EXPECT_EQ(slot.texture->GetFlags() & kDspTexAutoMipmaps, kDspTexAutoMipmaps);
  }
  EXPECT_EQ(f.cache->GetSlotCount(2), 0u);
  EXPECT_EQ(f.cache->GetSlotCount(3), 0u);
  EXPECT_EQ(f.cache->GetMapTarget(), nullptr);
  EXPECT_FALSE(f.cache->IsDirty());
  ASSERT_NE(f.cache->GetView(), nullptr);

  SDspLockedRect locked;
  ASSERT_TRUE(f.cache->GetGridTexture()->Lock(locked, kDspLockRead));
  // The pitch is in bytes, so it is added before the cast. The texels are copied out because the
  // mapped pointer may not be used after Unlock.
  const auto* row1 = reinterpret_cast<const uint32_t*>(locked.data + locked.pitch);
  const uint32_t corner = reinterpret_cast<const uint32_t*>(locked.data)[5];
  const uint32_t line = row1[0];
  const uint32_t fill = row1[1];
  f.cache->GetGridTexture()->Unlock();
  EXPECT_EQ(corner, 0xFFFFFFFFu);
  EXPECT_EQ(line, 0xFFFFFFFFu);
  EXPECT_EQ(fill, 0xFFCC33AAu);
}

TEST(TrnLodCache, AcquireReusesAMatchingSlotAndFallsThroughFullLevels) {
  SLodFixture f;
  ASSERT_NE(f.cache, nullptr);
  CTrnLodCache& cache = *f.cache;
  // Levels 2 and 3 hold no slots.
  EXPECT_EQ(cache.Acquire(*f.leaves[0], 2), -1);
  EXPECT_EQ(cache.Acquire(*f.leaves[0], 7), -1);
  EXPECT_TRUE(f.renderer.regions.empty());

  cache.AgeSlots();
  // The slots are equally old here, so the first free one wins each time and leaf i lands in slot
  // i.
  for (uint32_t i = 0; i < 16; ++i) EXPECT_EQ(cache.Acquire(*f.leaves[i], 0), Code(0, i));
  EXPECT_EQ(f.renderer.regions.size(), 16u);
  // The same region again in the frame: its slot, nothing rendered.
  EXPECT_EQ(cache.Acquire(*f.leaves[3], 0), Code(0, 3));
  EXPECT_EQ(f.renderer.regions.size(), 16u);
  // A 17th level-0 region in one frame falls to level 1.
  EXPECT_EQ(cache.Acquire(*f.leaves[16], 0), Code(1, 0));
  EXPECT_EQ(f.renderer.regions.back().first, f.leaves[16]);
  // The renderer is told the level that was actually granted, not the level 0 that was asked for.
  EXPECT_EQ(f.renderer.regions.back().second, 1u);
  EXPECT_EQ(cache.GetSlotTexture(Code(1, 0)), cache.GetSlot(1, 0).texture.get());

  // Frame N + 1: slots used in frame N are at age 0 and not taken.
  cache.AgeSlots();
  // Level 0 is still full of age 0 slots, and so is slot 0 of level 1, taken by leaf 16 a frame
  // earlier; the next one is slot 1.
  EXPECT_EQ(cache.Acquire(*f.leaves[20], 0), Code(1, 1));
  // Frame N + 2: the oldest (first on ties) level-0 slot is reused; a
  // region used in N + 1 keeps its slot without being rendered again.
  cache.AgeSlots();
  EXPECT_EQ(cache.Acquire(*f.leaves[30], 0), Code(0, 0));
  EXPECT_EQ(cache.GetSlot(0, 0).rect.x0, f.leaves[30]->GetRect().x0);
  const size_t rendered = f.renderer.regions.size();
  // Asks for level 1 because that is where the fall-through put this region. Its slot is at age 0,
  // too young to be taken for another region but still a match for its own.
  EXPECT_EQ(cache.Acquire(*f.leaves[20], 1), Code(1, 1));
  EXPECT_EQ(f.renderer.regions.size(), rendered);
}

TEST(TrnLodCache, InvalidateForgetsOverlappingSlotsAndGrowsTheDirtyRectangle) {
  SLodFixture f;
  ASSERT_NE(f.cache, nullptr);
  CTrnLodCache& cache = *f.cache;
  const STrnCellRect held = f.leaves[0]->GetRect();  // {0, 0, 32, 32}
  ASSERT_EQ(cache.Acquire(*f.leaves[0], 0), Code(0, 0));

  // Rectangles are half-open: the slot ends at x = 32, where this one begins, so they share no
  // cell. The dirty rectangle grows all the same.
  cache.Invalidate({32, 0, 40, 8});  // touches the slot at its border only
  EXPECT_EQ(cache.GetSlot(0, 0).rect.x1, held.x1);
  EXPECT_EQ(cache.GetSlot(0, 0).age, 1);
  EXPECT_TRUE(cache.IsDirty());
  cache.Invalidate({4, 50, 10, 60});
  const STrnCellRect dirty = cache.GetDirtyRect();
  // The union of {32, 0, 40, 8} and {4, 50, 10, 60}: the smallest starts and the largest ends.
  EXPECT_EQ(dirty.x0, 4);
  EXPECT_EQ(dirty.y0, 0);
  EXPECT_EQ(dirty.x1, 40);
  EXPECT_EQ(dirty.y1, 60);

  // Shares the single cell (31, 31) with the slot, which is enough to forget it.
  cache.Invalidate({31, 31, 33, 33});
  EXPECT_EQ(cache.GetSlot(0, 0).age, -1);
  EXPECT_EQ(cache.GetSlot(0, 0).rect.x0, -1000);
  // Forgotten, the region is rendered again.
  const size_t rendered = f.renderer.regions.size();
  cache.Acquire(*f.leaves[0], 0);
  EXPECT_EQ(f.renderer.regions.size(), rendered + 1);
}

TEST(TrnLodCache, RefreshDirtyRendersTheLeavesInsideTheDirtyRectangleOnce) {
  SLodFixture f;
  ASSERT_NE(f.cache, nullptr);
  CTrnLodCache& cache = *f.cache;
  cache.SetMapSize(256, 256);
  ASSERT_NE(cache.GetMapTarget(), nullptr);
  EXPECT_EQ(cache.GetMapTarget()->GetInfo().width, 256u);
  // Giving the map a size creates the target and marks all of it dirty, so the first refresh
  // renders all 64 leaves.
  EXPECT_TRUE(cache.IsDirty());
  cache.RefreshDirty();
  EXPECT_EQ(f.renderer.sectors.size(), 64u);
  EXPECT_FALSE(cache.IsDirty());
  cache.RefreshDirty();
  EXPECT_EQ(f.renderer.sectors.size(), 64u);

  f.renderer.sectors.clear();
  // Columns 40 to 70 cross the leaf border at 64, while rows 40 to 50 stay within the leaf row
  // starting at 32, hence two leaves.
  cache.Invalidate({40, 40, 70, 50});
  cache.RefreshDirty();
  ASSERT_EQ(f.renderer.sectors.size(), 2u);
  EXPECT_EQ(f.renderer.sectors[0].x0, 32);
  EXPECT_EQ(f.renderer.sectors[1].x0, 64);

  // Reset forgets the slots and dirties the whole map.
  ASSERT_EQ(cache.Acquire(*f.leaves[5], 1), Code(1, 0));
  cache.Reset();
  EXPECT_EQ(cache.GetSlot(1, 0).age, -1);
  f.renderer.sectors.clear();
  cache.RefreshDirty();
  EXPECT_EQ(f.renderer.sectors.size(), 64u);
}
