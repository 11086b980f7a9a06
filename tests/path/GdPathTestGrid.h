#pragma once
// A running test simulation with the game's path grid: a world of 64 by 64
// world cells (128 by 128 path cells, 44.8 m a side), free unless a test
// blocks cells, and helpers to wall it in.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "PathTestWorld.h"
#include "path/GdPathGrid.h"
#include "content/GdSimHarness.h"
#include "support/PathTestMaps.h"

inline CGdSimHarness::SOptions GdPathTestOptions(float hills = 0.0f, uint32_t seed = 1) {
  CGdSimHarness::SOptions o;
  o.sizeX = 64;
  o.sizeY = 64;
  o.hills = hills;
  o.seed = seed;
  o.pathGrid = &PathCreateGrid;
  return o;
}

class GdPathGridFixture : public testing::Test {
 protected:
  explicit GdPathGridFixture(const CGdSimHarness::SOptions& options = GdPathTestOptions()) : sim(options) {}

  CGdPathGrid& Grid() { return *CGdPathGrid::Get(); }
  void Block(uint32_t x, uint32_t y) {
    sim.World().SetWorldFlags({static_cast<float>(x), static_cast<float>(y)}, kGdWorldFlagBlocked);
  }
  void Free(uint32_t x, uint32_t y) {
    sim.World().ClearWorldFlags({static_cast<float>(x), static_cast<float>(y)}, kGdWorldFlagBlocked);
  }
  // World column 20 blocked from top to bottom but for the rows given: path
  // cells 40 and 41 (x 28 to 29.4 m).
  void Wall(const std::vector<uint32_t>& gaps = {}) {
    for (uint32_t y = 0; y < 64; ++y) {
      if (std::find(gaps.begin(), gaps.end(), y) == gaps.end()) Block(20, y);
    }
  }
  uint32_t Sector(float x, float z) { return Grid().GetSector(SGdPoint2{x, z}); }
  bool SidesJoined() { return Sector(10.0f, 10.0f) != 0 && Sector(10.0f, 10.0f) == Sector(40.0f, 10.0f); }
  std::string Fault(bool connected = true) { return PathCheckRectWorld(Grid().GetRectWorld(), connected); }

  CGdSimHarness sim;
};
