#include "trn/TrnCoverageMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <limits>
#include <thread>
#include <vector>

#include "base/BaseMemoryStream.h"
#include "base/BaseStream.h"
#include "base/GeoTransform.h"
#include "geo/GeoMesh.h"
#include "geo/TrnHeightField.h"
#include "support/TestCycleCounter.h"
#include "support/TrnTestTerrain.h"

namespace {

class CFakeFogTexture final : public ITrnCoverageTexture {
 public:
  CFakeFogTexture(uint32_t cells, uint32_t format) : texels(cells, 0xDEAD), m_format(format) {}
  uint16_t* LockCoverage(uint32_t& format) override {
    format = m_format;
    ++locks;
    return texels.data();
  }
  void UnlockCoverage() override { ++unlocks; }
  std::vector<uint16_t> texels;
  uint32_t locks = 0;
  uint32_t unlocks = 0;

 private:
  uint32_t m_format;
};

uint32_t CountVisible(const CTrnCoverageMap& map, uint8_t atLeast = 1) {
  uint32_t n = 0;
  for (uint32_t y = 0; y < map.GetHeight(); ++y) {
    for (uint32_t x = 0; x < map.GetWidth(); ++x) n += map.GetCell(x, y).visibility >= atLeast ? 1 : 0;
  }
  return n;
}

// A square of cells as one mesh: x from x0 to x1, z from z0 to z1 (metres).
CGeoMesh Square(float x0, float z0, float x1, float z1) {
  CGeoMesh mesh;
  for (auto [x, z] : {std::pair{x0, z0}, {x1, z0}, {x1, z1}, {x0, z1}}) mesh.GetVertices().Add({x, 0, z, 1});
  for (uint16_t i : {0, 1, 2, 0, 2, 3}) mesh.GetIndices().Add(i);
  return mesh;
}

std::string Saved(const CTrnCoverageMap& map) {
  CBaseMemoryStreamOutput out;
  map.Save(out);
  return std::string(reinterpret_cast<const char*>(out.GetData()), out.GetSize());
}

void LoadFrom(CTrnCoverageMap& map, const std::string& bytes) {
  CBaseMemoryStreamInput in(bytes.data(), uint32_t(bytes.size()), false);
  map.Load(in);
}

}  // namespace

TEST(TrnCoverageMap, OffsetsRunOutwardWithEqualDistancesInGenerationOrder) {
  CTrnCoverageMap map;
  const CTrnCoverageMap::SOffset* o = map.GetOffsets();
  EXPECT_EQ(o[0].dx, 0);
  EXPECT_EQ(o[0].dy, 0);
  const std::pair<int, int> ring[] = {{0, -1}, {-1, 0}, {1, 0}, {0, 1}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(o[1 + i].dx, ring[i].first);
    EXPECT_EQ(o[1 + i].dy, ring[i].second);
  }
  // (1, 0) spans its corners at -45 and +45 degrees: sectors 96 to 160.
  EXPECT_EQ(o[3].first, 96);
  EXPECT_EQ(o[3].count, 65);
  int previous = 0;
  for (uint32_t i = 0; i < CTrnCoverageMap::kOffsetCount; ++i) {
    const int d = o[i].dx * o[i].dx + o[i].dy * o[i].dy;
    ASSERT_GE(d, previous);
    previous = d;
  }
  EXPECT_EQ(o[CTrnCoverageMap::kOffsetCount - 1].dx, -64);
}

TEST(TrnCoverageMap, RevealWithoutLineOfSightTakesOffsetsStrictlyInsideTheRadius) {
  CTestTerrain terrain(64, 64, 1, 0.0f);
  CTrnCoverageMap map;
  map.Reveal({10, 10, 5, 2, false});  // not set up: nothing
  map.Init(terrain.Heights(), nullptr);
  struct SCase {
    STrnViewer viewer;
    uint32_t cells;
  };
  const SCase cases[] = {
      {{20, 20, 0, 2, false}, 1},   {{20, 20, 1, 2, false}, 1},     {{20, 20, 1.5f, 2, false}, 5},
      {{20, 20, 2, 2, false}, 9},   {{19.6f, 20.4f, 2, 2, false}, 9},  // rounds to cell (20, 20)
      {{0, 0, 2, 2, false}, 4},     {{63, 63, 1.5f, 2, false}, 3},  // clipped at the map's edges
      {{20, 20, 200, 2, false}, 64 * 64},                            // the table ends at 64 cells
      {{20, 20, 1e20f, 2, false}, 64 * 64},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.viewer.radius);
    map.ProcessAll(0.0f);  // clears the running bytes through the decay of two uploads
    for (uint32_t y = 0; y < 64; ++y) {
      for (uint32_t x = 0; x < 64; ++x) map.Cell(x, y).visibility = 0;
    }
    map.Reveal(c.viewer);
    EXPECT_EQ(CountVisible(map, 255), c.cells);
    EXPECT_EQ(map.GetCell(uint32_t(c.viewer.x + 0.5f), uint32_t(c.viewer.y + 0.5f)).visibility, 255);
  }
}

TEST(TrnCoverageMap, AViewerWhoseCentreOrRadiusIsNoCellRevealsNothing) {
  CTestTerrain terrain(64, 64, 1, 0.0f);
  CTrnCoverageMap map;
  map.Init(terrain.Heights(), nullptr);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  for (const bool sight : {false, true}) {
    for (const STrnViewer& v : {STrnViewer{nan, 20, 5, 2, sight}, STrnViewer{20, nan, 5, 2, sight},
                                STrnViewer{inf, 20, 5, 2, sight}, STrnViewer{20, -3.0e9f, 5, 2, sight},
                                STrnViewer{20, 20, nan, 2, sight}}) {
      map.Reveal(v);
      EXPECT_EQ(CountVisible(map), 0u) << v.x << " " << v.y << " " << v.radius << " " << sight;
    }
  }
  map.Reveal({20, 20, 2, 2, true});
  EXPECT_EQ(CountVisible(map, 255), 9u);
}

TEST(TrnCoverageMap, LineOfSightStopsAtOccludersUnlessTheViewerStandsInOne) {
  CTestTerrain terrain(64, 64, 1, 0.0f);
  CTrnCoverageMap map;
  map.Init(terrain.Heights(), nullptr);
  // An 8 m building over columns 29..33, rows 25..35.
  for (uint32_t y = 25; y <= 35; ++y) {
    for (uint32_t x = 29; x <= 33; ++x) map.SetOccluder(x, y, 0x80 | 32);
  }
  map.Reveal({26, 30, 20, 2, true});
  EXPECT_EQ(map.GetCell(26, 30).visibility, 255);
  EXPECT_EQ(map.GetCell(28, 30).visibility, 255);  // before the building
  EXPECT_EQ(map.GetCell(29, 30).visibility, 255);  // its face shows
  EXPECT_EQ(map.GetCell(38, 30).visibility, 0);    // behind it
  EXPECT_EQ(map.GetCell(18, 30).visibility, 255);  // the other way
  EXPECT_EQ(map.GetCell(26, 42).visibility, 255);

  // A viewer inside the building starts with every sector closed: its own
  // occluder cells raise no horizon, so it sees out over the roof.
  for (uint32_t y = 0; y < 64; ++y) {
    for (uint32_t x = 0; x < 64; ++x) map.Cell(x, y).visibility = 0;
  }
  map.Reveal({31, 30, 20, 2, true});
  EXPECT_EQ(map.GetCell(38, 30).visibility, 255);
  EXPECT_EQ(map.GetCell(24, 30).visibility, 255);

  // Hills hide what lies below them.
  CTestTerrain hill(64, 64, 1, 0.0f);
  for (uint32_t y = 0; y < 64; ++y) hill.SetHeight(40, y, 30.0f);
  CTrnCoverageMap valley;
  valley.Init(hill.Heights(), nullptr);
  valley.Reveal({30, 30, 30, 2, true});
  EXPECT_EQ(valley.GetCell(40, 30).visibility, 255);
  EXPECT_EQ(valley.GetCell(45, 30).visibility, 0);
}

TEST(TrnCoverageMap, DrawMeshSaturatesTallOccludersAndClampsSpansToTheGrid) {
  CTestTerrain terrain(32, 32, 1, 0.0f);
  CTrnCoverageMap map;
  map.Init(terrain.Heights(), nullptr);
  const CGeoTransform place(CGeoMatrix33(), {0, 0, 0});
  // 40 m would wrap to 8 m in seven bits: it keeps 127 units.
  map.DrawMesh(Square(4, 4, 8, 8), place, 40.0f, 0x80);
  EXPECT_EQ(map.GetOccluder(5, 5), 0xFF);
  EXPECT_EQ(map.GetOccluder(2, 2), 0);
  map.DrawMesh(Square(10, 4, 12, 6), place, 3.0f, 0x80);
  EXPECT_EQ(map.GetOccluder(10, 4), 0x80 | 12);
  // Reaching past every side of the map writes only the cells inside it.
  map.DrawMesh(Square(-10, -10, 50, 50), place, 1.0f, 0x80);
  EXPECT_EQ(map.GetOccluder(0, 0), 0x80 | 4);
  EXPECT_EQ(map.GetOccluder(31, 31), 0x80 | 4);
}

// The viewers' kept sweeps are dropped on every occluder change: reads and
// writes of the value a cell already holds must not count as one.
TEST(TrnCoverageMap, OccluderChangesCountOnlyWhenACellsByteChanges) {
  CTestTerrain terrain(32, 32, 1, 0.0f);
  CTrnCoverageMap map;
  map.Init(terrain.Heights(), nullptr);
  const CGeoTransform place(CGeoMatrix33(), {0, 0, 0});
  const uint64_t start = map.GetOccluderChanges();
  EXPECT_EQ(map.GetOccluder(3, 3), 0);
  map.SetOccluder(3, 3, 0);
  EXPECT_EQ(map.GetOccluderChanges(), start);
  map.SetOccluder(3, 3, 0x80 | 8);
  const uint64_t set = map.GetOccluderChanges();
  EXPECT_GT(set, start);
  map.DrawMesh(Square(4, 4, 8, 8), place, 3.0f, 0x80);
  const uint64_t drawn = map.GetOccluderChanges();
  EXPECT_GT(drawn, set);
  // The same building stamped again, as objects do when they are placed anew.
  map.DrawMesh(Square(4, 4, 8, 8), place, 3.0f, 0x80);
  map.SetOccluder(3, 3, 0x80 | 8);
  EXPECT_EQ(map.GetOccluderChanges(), drawn);
}

TEST(TrnCoverageMap, UploadSpreadsExploresFadesAndFillsTheTexture) {
  CTestTerrain terrain(16, 16, 1, 0.0f);
  CFakeFogTexture texture(16 * 16, CTrnCoverageMap::kTextureFormatA8L8);
  CTrnCoverageMap map;
  map.Init(terrain.Heights(), &texture);
  // Four visible neighbours lift the cell between them to their mean.
  for (auto [x, y] : {std::pair{4u, 5u}, {6u, 5u}, {5u, 4u}, {5u, 6u}}) map.Cell(x, y).visibility = 200;
  map.Cell(10, 10).visibility = 100;
  map.Upload(0.0f, 0.5f);
  EXPECT_EQ(map.GetState(), CTrnCoverageMap::kCycleRunning);
  EXPECT_EQ(map.GetCell(5, 5).shown, 200);
  EXPECT_EQ(map.GetCell(10, 10).explored, 100);
  EXPECT_EQ(texture.texels[10 * 16 + 10], 100);
  EXPECT_EQ(texture.locks, 1u);
  EXPECT_EQ(texture.unlocks, 1u);
  // No decay at the fade's start: the running byte keeps its value.
  EXPECT_EQ(map.GetCell(10, 10).visibility, 100);
  EXPECT_EQ(map.GetVisibility({10.5f, 0, 10.5f}), 0u);  // the fade starts from the old value

  // Five seconds later: decay 127, the explored floor 100 x 5 / 16 = 31.
  map.Cell(10, 10).visibility = 0;
  map.Process(1000, 5.0f);
  map.Process(1000, 5.0f);
  ASSERT_EQ(map.GetState(), CTrnCoverageMap::kCycleComplete);
  map.Upload(5.0f, 0.5f);
  EXPECT_EQ(map.GetCell(10, 10).shown, 31);
  EXPECT_EQ(texture.texels[10 * 16 + 10], 100 * 256 + 31);
  EXPECT_EQ(map.GetCell(5, 5).visibility, 200 - 127);
  // Half-way through the fade, and points off the map read its edge cells.
  map.Process(1000, 5.25f);
  EXPECT_FLOAT_EQ(map.GetFadeFraction(), 0.5f);
  EXPECT_EQ(map.GetVisibility({10.5f, 0, 10.5f}), uint32_t(100 + ((31 - 100) * 32768 >> 16)));
  map.Cell(0, 3) = {0, 0, 90, 90};
  map.Cell(3, 0) = {0, 0, 70, 70};
  EXPECT_EQ(map.GetVisibility({-5, 0, 3.5f}), 90u);
  EXPECT_EQ(map.GetVisibility({3.5f, 0, -40}), 70u);

  // A texture that is not 16 bits a texel is left alone; the cells go on.
  CFakeFogTexture wrong(16 * 16, 21);
  CTrnCoverageMap other;
  other.Init(terrain.Heights(), &wrong);
  other.Cell(1, 1).visibility = 50;
  other.Upload(0.0f, 0.0f);
  EXPECT_EQ(wrong.texels[17], 0xDEAD);
  EXPECT_EQ(wrong.unlocks, 1u);
  EXPECT_EQ(other.GetCell(1, 1).explored, 50);
  EXPECT_EQ(other.GetVisibility({1.5f, 0, 1.5f}), 50u);  // a fade of no length is complete
}

namespace {

// The upload's sweeps, cell by cell in row order, as the reference for the
// block-wise ones.
void PlainUpload(std::vector<STrnCoverageCell>& cells, uint32_t w, uint32_t h, uint32_t decay,
                 std::vector<uint16_t>& texels) {
  for (uint32_t y = 1; y + 1 < h; ++y)
    for (uint32_t x = 1; x + 1 < w; ++x) {
      const size_t i = size_t(y) * w + x;
      const uint32_t sum = uint32_t(cells[i - 1].visibility) + cells[i + 1].visibility + cells[i - w].visibility +
                           cells[i + w].visibility;
      if (sum > 511 && cells[i].visibility < sum / 4) cells[i].visibility = uint8_t(sum / 4);
    }
  for (size_t i = 0; i < cells.size(); ++i) {
    STrnCoverageCell& c = cells[i];
    c.explored = std::max(c.explored, c.visibility);
    const uint8_t shown = std::max<uint8_t>(c.visibility, uint8_t(c.explored * 5 / 16));
    texels[i] = uint16_t(c.shown * 256 + shown);
    c.shownBefore = c.shown;
    c.shown = shown;
    c.visibility = uint8_t(c.visibility > decay ? c.visibility - decay : 0);
  }
}

}  // namespace

TEST(TrnCoverageMap, UploadGivesTheCellByCellResultOnNoisyCells) {
  // Noise biased to 0 and 255, plus rows whose raised cells raise their right
  // neighbours in turn (chains across block edges), on a map with whole
  // blocks, on one of a block, and on one narrower than a block (the
  // cell-by-cell path alone).
  for (auto [w, h] : {std::pair{64u, 32u}, {16u, 8u}, {8u, 8u}}) {
    SCOPED_TRACE(w);
    CTestTerrain terrain(w, h, 1, 0.0f);
    CFakeFogTexture texture(w * h, CTrnCoverageMap::kTextureFormatA8L8);
    CTrnCoverageMap map;
    map.Init(terrain.Heights(), &texture);
    uint32_t seed = 12345;
    const auto next = [&seed] { return (seed = seed * 1664525u + 1013904223u) >> 24; };
    std::vector<STrnCoverageCell> cells(size_t(w) * h);
    for (uint32_t y = 0; y < h; ++y)
      for (uint32_t x = 0; x < w; ++x) {
        const uint32_t r = next();
        STrnCoverageCell c{uint8_t(r < 96 ? 0 : r < 192 ? 255 : next()), uint8_t(next()), uint8_t(next()), 0};
        if (y % 8 == 3) c.visibility = x % 2 ? 255 : 120;  // chains: 255 above and below
        if (y % 8 == 2 || y % 8 == 4) c.visibility = 255;
        map.Cell(x, y) = cells[size_t(y) * w + x] = c;
      }
    std::vector<uint16_t> texels(cells.size());
    map.Upload(5.0f, 0.5f);  // decay 127
    PlainUpload(cells, w, h, 127, texels);
    for (uint32_t y = 0; y < h; ++y)
      for (uint32_t x = 0; x < w; ++x) {
        const STrnCoverageCell& a = map.GetCell(x, y);
        const STrnCoverageCell& b = cells[size_t(y) * w + x];
        ASSERT_TRUE(a.visibility == b.visibility && a.explored == b.explored && a.shown == b.shown &&
                    a.shownBefore == b.shownBefore)
            << x << "," << y;
        ASSERT_EQ(texture.texels[size_t(y) * w + x], texels[size_t(y) * w + x]) << x << "," << y;
      }
  }
}

TEST(TrnCoverageMap, ProcessSpendsItsCycleBudgetAndEndsTheCycleAfterTheFade) {
  CTestCycleCounter counter(1000);
  CTestTerrain terrain(64, 64, 1, 0.0f);
  CTrnCoverageMap map;
  map.Init(terrain.Heights(), nullptr);
  for (int i = 0; i < 10; ++i) map.GetViewers().push_back({float(5 * i), 10, 3, 2, true});
  map.Upload(1.0f, 0.5f);
  // Deadline 2500 from the read at 0: the reads after viewers give 1000, 2000, 3000.
  const uint32_t done[] = {3, 6, 9, 10, 10};
  const float now[] = {1.1f, 1.2f, 1.3f, 1.6f, 1.7f};
  for (int i = 0; i < 5; ++i) {
    map.Process(2500, now[i]);
    EXPECT_EQ(map.GetViewersDone(), done[i]);
    EXPECT_EQ(map.GetState(), i < 4 ? CTrnCoverageMap::kCycleRunning : CTrnCoverageMap::kCycleComplete) << i;
  }
  EXPECT_FLOAT_EQ(map.GetFadeFraction(), 1.0f);
}

TEST(TrnCoverageMap, ProcessAllEqualsTheSameViewersProcessedInSlices) {
  CTestCycleCounter counter(1000);
  CTestTerrain terrain(64, 64, 11, 12.0f);
  std::vector<STrnViewer> viewers;
  for (int i = 0; i < 12; ++i) viewers.push_back({float(5 * i), float(60 - 4 * i), 6.0f + i, 1.5f, i % 3 != 0});
  CTrnCoverageMap whole;
  CTrnCoverageMap sliced;
  for (CTrnCoverageMap* map : {&whole, &sliced}) {
    map->Init(terrain.Heights(), nullptr);
    map->SetOccluder(20, 40, 0x80 | 40);
    map->GetViewers() = viewers;
  }
  whole.ProcessAll(2.0f);
  for (int pass = 0; pass < 2; ++pass) {
    sliced.Upload(2.0f, 0.0f);
    while (sliced.GetState() == CTrnCoverageMap::kCycleRunning) sliced.Process(1500, 2.0f);
  }
  EXPECT_EQ(whole.GetState(), CTrnCoverageMap::kCycleComplete);
  for (uint32_t y = 0; y < 64; ++y) {
    for (uint32_t x = 0; x < 64; ++x) {
      const STrnCoverageCell& a = whole.GetCell(x, y);
      const STrnCoverageCell& b = sliced.GetCell(x, y);
      ASSERT_EQ(std::tie(a.visibility, a.explored, a.shown, a.shownBefore),
                std::tie(b.visibility, b.explored, b.shown, b.shownBefore))
          << x << ", " << y;
    }
  }
  EXPECT_GT(CountVisible(whole), 500u);
}

// A viewer that stays where it was is applied from what it revealed the
// cycle before: the cells come out as revealing again would leave them, and
// a moved viewer, a changed occluder or a changed height reveals anew.
TEST(TrnCoverageMap, RepeatedViewersGiveTheCellsOfRevealingAgain) {
  CTestTerrain terrain(64, 64, 12, 15.0f);
  std::vector<STrnViewer> viewers;
  for (int i = 0; i < 10; ++i) viewers.push_back({float(6 * i + 2), float(50 - 4 * i), 8.0f + i, 1.5f, i % 4 != 0});
  CTrnCoverageMap cached;
  CTrnCoverageMap direct;
  for (CTrnCoverageMap* map : {&cached, &direct}) {
    map->Init(terrain.Heights(), nullptr);
    map->SetOccluder(30, 30, 0x80 | 60);
    map->SetOccluder(31, 30, 20);
  }
  cached.GetViewers() = viewers;
  for (int cycle = 0; cycle < 5; ++cycle) {
    SCOPED_TRACE(testing::Message() << "cycle " << cycle);
    if (cycle == 2) {
      for (CTrnCoverageMap* map : {&cached, &direct}) map->SetOccluder(12, 40, 90);
    }
    if (cycle == 3) {
      terrain.SetHeight(20, 33, 60.0f);
      viewers[4].x += 3.0f;
      cached.GetViewers() = viewers;
    }
    // Earlier light fades out between cycles; within one, the viewers'
    // partial sightings add up.
    const float now = 20.0f * float(cycle + 1);
    cached.Upload(now, 0.0f);
    direct.Upload(now, 0.0f);
    cached.Process(UINT64_MAX / 2, now);
    for (const STrnViewer& v : viewers) direct.Reveal(v);
    uint32_t partial = 0;
    for (uint32_t y = 0; y < 64; ++y) {
      for (uint32_t x = 0; x < 64; ++x) {
        ASSERT_EQ(cached.GetCell(x, y).visibility, direct.GetCell(x, y).visibility) << x << ", " << y;
        partial += cached.GetCell(x, y).visibility > 0 && cached.GetCell(x, y).visibility < 255;
      }
    }
    EXPECT_GT(partial, 0u);
  }
}

TEST(TrnCoverageMap, SavedExploredStateLoadsOnlyIntoAMapOfTheSameSize) {
  CTestTerrain terrain(16, 16, 1, 0.0f);
  CTrnCoverageMap map;
  EXPECT_EQ(Saved(map), std::string("\x0D\xF0\xAD\xBA", 4));  // not set up
  map.Init(terrain.Heights(), nullptr);
  map.Cell(3, 2).explored = 77;
  const std::string bytes = Saved(map);
  ASSERT_EQ(bytes.size(), 12u + 256);
  EXPECT_EQ(bytes.substr(0, 12), std::string("\x01\0\0\0\x10\0\0\0\x10\0\0\0", 12));
  EXPECT_EQ(uint8_t(bytes[12 + 2 * 16 + 3]), 77);

  CTrnCoverageMap copy;
  copy.Init(terrain.Heights(), nullptr);
  LoadFrom(copy, bytes);
  EXPECT_EQ(copy.GetCell(3, 2).explored, 77);

  // Another size: the stored bytes are skipped and explored is cleared; the
  // stream stays aligned for what follows.
  CTestTerrain bigger(32, 16, 1, 0.0f);
  CTrnCoverageMap other;
  other.Init(bigger.Heights(), nullptr);
  other.ExploreAll();
  CBaseMemoryStreamInput in(bytes.data(), uint32_t(bytes.size()), false);
  other.Load(in);
  EXPECT_EQ(in.Tell(), bytes.size());
  EXPECT_EQ(other.GetCell(0, 0).explored, 0);

  other.ExploreAll();
  LoadFrom(other, std::string("\x0D\xF0\xAD\xBA", 4));
  EXPECT_EQ(other.GetCell(5, 5).explored, 0);

  // An unknown marker or a short record is an error that changes nothing.
  for (const std::string& bad : {std::string("\x02\0\0\0", 4), bytes.substr(0, bytes.size() - 1),
                                 std::string("\x01\0\0\0\xFF\xFF\0\0\xFF\xFF\0\0", 12)}) {
    copy.Cell(3, 2).explored = 5;
    EXPECT_THROW(LoadFrom(copy, bad), CBaseStreamException);
    EXPECT_EQ(copy.GetCell(3, 2).explored, 5);
  }
}

TEST(TrnCoverageMap, TheWorkerProcessesWhileTheMainThreadReadsAndStartsCycles) {
  CTestTerrain terrain(64, 64, 3, 8.0f);
  CTrnCoverageMap map;
  map.Init(terrain.Heights(), nullptr);
  std::atomic<bool> stop{false};
  std::atomic<float> clock{0.0f};
  std::thread worker([&] {
    while (!stop.load()) map.Process(20000, clock.load());
  });
  uint32_t cycles = 0;
  uint64_t sum = 0;
  // Bounded by time, not frames: on a loaded machine the worker may get
  // little of the processor while the main thread spins through its frames.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  for (int frame = 0; cycles < 20 && std::chrono::steady_clock::now() < deadline; ++frame) {
    clock.store(float(frame) * 0.01f);
    if (map.GetState() == CTrnCoverageMap::kCycleComplete) {
      std::vector<STrnViewer>& viewers = map.GetViewers();
      viewers.clear();
      for (int i = 0; i < 6; ++i) viewers.push_back({float((frame + 9 * i) % 64), float(7 * i), 10, 2, true});
      map.Upload(clock.load(), 0.05f);
      ++cycles;
    }
    for (int i = 0; i < 16; ++i) sum += map.GetVisibility({float(4 * i), 0, float(3 * i)});
    std::this_thread::sleep_for(std::chrono::microseconds(50));
  }
  stop.store(true);
  worker.join();
  EXPECT_GE(cycles, 2u);
  EXPECT_GT(sum, 0u);
}

// The reveal's cells pinned to the sweep as first written: viewers of every
// kind (inside and across the border, standing in an occluder, at the
// table's full radius, with and without line of sight, off the map) over
// hills, low and tall occluders, moving a cell between cycles. Any faster
// form of the sweep must leave the same bytes.
TEST(TrnCoverageMap, RevealLeavesThePinnedCellsForEveryKindOfViewer) {
  CTestTerrain terrain(128, 128, 7, 25.0f);
  std::vector<STrnViewer> viewers;
  for (int i = 0; i < 40; ++i) {
    const float radius = i % 10 == 0 ? 63.0f : float(3 + (i * 7) % 30);
    viewers.push_back({float((i * 37) % 140) - 6.0f, float((i * 53) % 131) - 2.0f, radius, 0.5f + float(i % 4), i % 5 != 3});
  }
  viewers.push_back({5.0f, 3.0f, 20.0f, 2.0f, true});  // in an occluder cell
  viewers.push_back({64.0f, 64.0f, 0.0f, 2.0f, true});
  // Sweeps on helper threads are applied in viewer order: any number of
  // helpers leaves the same cells.
  for (uint32_t helpers : {0u, 1u, 5u}) {
    SCOPED_TRACE(testing::Message() << helpers << " helpers");
    CTrnCoverageMap map;
    map.SetHelperThreads(helpers);
    map.Init(terrain.Heights(), nullptr);
    for (uint32_t y = 3; y < 128; y += 17) {
      for (uint32_t x = 5; x < 128; x += 13) map.SetOccluder(x, y, uint8_t(((x * 7 + y) % 3 == 0 ? 0x80 : 0) | ((x + y) % 90 + 4)));
    }
    std::vector<STrnViewer> moving = viewers;
    uint64_t hash = 1469598103934665603ull;
    for (int cycle = 0; cycle < 3; ++cycle) {
      for (STrnViewer& v : moving) v.x += 1.0f;
      map.GetViewers() = moving;
      map.Upload(float(cycle), 0.0f);
      map.Process(UINT64_MAX / 2, float(cycle));
      for (uint32_t y = 0; y < 128; ++y) {
        for (uint32_t x = 0; x < 128; ++x) hash = (hash ^ map.GetCell(x, y).visibility) * 1099511628211ull;
      }
    }
    EXPECT_EQ(hash, 4766449513688706998ull);
  }
}

// Helpers sweep the viewers ahead of the slice's end; what they swept is
// applied in a later slice, and swept again when the occluders changed in
// between. Slice by slice the cells equal those of one thread.
TEST(TrnCoverageMap, SweepsAheadOfTheSliceGiveTheCellsOfOneThread) {
  CTestCycleCounter counter(1000);
  CTestTerrain terrain(128, 64, 5, 18.0f);
  std::vector<STrnViewer> viewers;
  for (int i = 0; i < 60; ++i) viewers.push_back({float((i * 29) % 128), float((i * 17) % 64), 6.0f + float(i % 9), 1.5f, i % 7 != 0});
  CTrnCoverageMap one;
  CTrnCoverageMap team;
  one.SetHelperThreads(0);
  team.SetHelperThreads(4);
  for (CTrnCoverageMap* map : {&one, &team}) {
    map->Init(terrain.Heights(), nullptr);
    map->SetOccluder(40, 40, 0x80 | 50);
    map->GetViewers() = viewers;
    map->Upload(1.0f, 0.0f);
  }
  for (uint32_t slice = 0; one.GetState() == CTrnCoverageMap::kCycleRunning; ++slice) {
    SCOPED_TRACE(testing::Message() << "slice " << slice);
    ASSERT_LT(slice, 100u);
    // Three viewers a slice (reads at 0, then 1000, 2000, 3000 after each).
    one.Process(2500, 1.0f);
    team.Process(2500, 1.0f);
    ASSERT_EQ(one.GetViewersDone(), team.GetViewersDone());
    ASSERT_EQ(one.GetState(), team.GetState());
    for (uint32_t y = 0; y < 64; ++y) {
      for (uint32_t x = 0; x < 128; ++x) ASSERT_EQ(one.GetCell(x, y).visibility, team.GetCell(x, y).visibility) << x << ", " << y;
    }
    // A wall beside the next viewers, which the helpers may have swept.
    for (uint32_t i = one.GetViewersDone(); i < std::min<uint32_t>(one.GetViewersDone() + 6, 60); ++i) {
      const uint32_t x = std::min(uint32_t(viewers[i].x) + 2, 127u);
      const uint32_t y = uint32_t(viewers[i].y);
      for (CTrnCoverageMap* map : {&one, &team}) map->SetOccluder(x, y, uint8_t(0x80 | (20 + slice)));
    }
  }
  EXPECT_EQ(team.GetViewersDone(), 60u);
}
