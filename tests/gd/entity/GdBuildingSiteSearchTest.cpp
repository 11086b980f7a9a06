// The building-site search that the build tool and the computer players
// share, over a test that frees chosen cells around a snapped point.
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "gd/entity/GdBuildingSiteSearch.h"

namespace {

// Cells as (column, row) offsets from the snapped point at (7.0, 14.0);
// the site's height is 1.
struct SCells {
  std::set<std::pair<int, int>> free;
  bool all = false;
  int tests = 0;
  bool operator()(float x, float z, CGeoVector3& site) {
    ++tests;
    const std::pair<int, int> cell{int(std::lround((x - 7.0f) / 0.7f)), int(std::lround((z - 14.0f) / 0.7f))};
    if (!all && free.count(cell) == 0) return false;
    site = CGeoVector3(x, 1.0f, z);
    return true;
  }
};

const auto kAlwaysFree = [](const CGeoVector3&) { return true; };

TEST(GdBuildingSiteSearch, SnappedFreeCellsNearestRingCellsAndNothing) {
  struct SCase {
    const char* name;
    std::set<std::pair<int, int>> free;
    bool snap;
    float x, z;  // the expected site; (0, 0) for none
  };
  const SCase cases[] = {
      {"snapped cell free, hover: the ground point", {{0, 0}}, false, 7.3f, 14.2f},
      {"snapped cell free, click: the snapped cell", {{0, 0}}, true, 7.0f, 14.0f},
      {"free only at (+1, 0) and (0, -1): first in ring order", {{1, 0}, {0, -1}}, true, 7.7f, 14.0f},
      {"a nearer cell of a later ring beats a corner of an earlier one", {{3, 3}, {4, 0}}, true, 9.8f, 14.0f},
      {"a corner of ring 7 is still searched", {{7, 7}}, true, 11.9f, 18.9f},
      {"no free cell within 7 rings", {{8, 0}}, true, 0.0f, 0.0f},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.name);
    SCells cells;
    cells.free = c.free;
    SGdSiteMemory memory;
    const CGeoVector3 site = GdFindBuildingSite(CGeoVector3(7.3f, 0.0f, 14.2f), c.snap, memory, cells, kAlwaysFree);
    EXPECT_NEAR(site.x, c.x, 1e-4f);
    EXPECT_NEAR(site.z, c.z, 1e-4f);
    EXPECT_EQ(memory.IsSet(), c.x != 0.0f);
  }
}

TEST(GdBuildingSiteSearch, TheRememberedSiteHoldsWithin2_8MetresWhileItIsStillFree) {
  SCells cells;
  cells.free = {{2, 0}};  // 1.4 m east of the snapped point
  SGdSiteMemory memory;
  EXPECT_NEAR(GdFindBuildingSite(CGeoVector3(7.0f, 0.0f, 14.0f), true, memory, cells, kAlwaysFree).x, 8.4f, 1e-4f);
  // The cursor moves 2.1 m east; the nearest free cell is 1.4 m from the
  // remembered site, which stays while it is free.
  cells.free = {{4, 0}};
  const CGeoVector3 cursor(9.1f, 0.0f, 14.0f);
  EXPECT_NEAR(GdFindBuildingSite(cursor, true, memory, cells, kAlwaysFree).x, 8.4f, 1e-4f);
  // Taken since: the new find wins and is remembered.
  const auto taken = [](const CGeoVector3&) { return false; };
  EXPECT_NEAR(GdFindBuildingSite(cursor, true, memory, cells, taken).x, 9.8f, 1e-4f);
  EXPECT_NEAR(memory.site[0], 9.8f, 1e-4f);
  // Nothing free: the memory empties.
  cells.free.clear();
  EXPECT_EQ(GdFindBuildingSite(cursor, true, memory, cells, kAlwaysFree).x, 0.0f);
  EXPECT_FALSE(memory.IsSet());
}

TEST(GdBuildingSiteSearch, NearlyEqualCellsAreNotTestedAgain) {
  SCells cells;
  cells.free = {{-1, -1}};
  SGdSiteMemory memory;
  GdFindBuildingSite(CGeoVector3(7.0f, 0.0f, 14.0f), true, memory, cells, kAlwaysFree);
  // The centre, the corner (-1, -1) found first, then only the four edge
  // cells of ring 1, which lie more than 0.1 m nearer.
  EXPECT_EQ(cells.tests, 1 + 1 + 4);
}

}  // namespace
