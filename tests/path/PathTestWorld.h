#pragma once
// A rect world over a test map, with its clearance grid, for the path tests.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/PathTestMaps.h"
#include "path/core/PathRectWorld.h"
#include "path/core/PathRectWorldCheck.h"

struct SPathTestWorld {
  SPathTestMap map;
  CPathClearanceGrid grid;
  CPathRectWorld world;

  explicit SPathTestWorld(SPathTestMap m)
      : map(std::move(m)),
        grid(map.width * 2, map.height * 2),
        world(static_cast<uint16_t>(map.width * 2), static_cast<uint16_t>(map.height * 2), map.View(), grid) {}
  // Rects and sectors of the whole map, as when a game starts.
  SPathTestWorld& Build() {
    world.FlushQueuedFootprints(false);
    return *this;
  }
  uint32_t SectorAt(float x, float y) const {
    const CPathSector* s = world.GetSector({x, y});
    return s ? s->GetId() : 0;
  }
};

// Every rect as "x0,y0-x1,y1:class" in quadtree order.
inline std::vector<std::string> PathTestRects(const CPathRectWorld& world) {
  std::vector<CPathRect*> rects;
  world.GetQuadTree().CollectAll(rects);
  std::vector<std::string> out;
  for (const CPathRect* r : rects) {
    out.push_back(std::to_string(r->x0) + "," + std::to_string(r->y0) + "-" + std::to_string(r->x1) + "," +
                  std::to_string(r->y1) + ":" + std::to_string(r->clearance));
  }
  return out;
}

#define EXPECT_PATH_WORLD_CONSISTENT(world, connected) EXPECT_EQ(PathCheckRectWorld(world, connected), "")
