/*
 * Runs a random but seeded script of changes on a path world, checks the world after every change
 * and writes rects, sector ids and search results into one string. The tests run the same seed
 * twice with the heap stirred in between and want equal strings, so an outcome that hangs on
 * addresses shows up as a difference. The random draws form one sequence: adding or reordering a
 * draw changes what follows in the script.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "PathTestWorld.h"
#include "path/core/PathGoalRect.h"
#include "path/core/PathMachine.h"
#include "path/core/PathScheduler.h"

namespace {

using CRectMachine = CPathMachine<CPathGoalRect, CPathRectWorldMap>;

struct SScriptOptions {
  bool placementMeshes = false;
  bool worldAreas = false;
};

// Builds a world, changes it at random (footprints added, moved and removed,
// map cells blocked and freed), checks it after every change and dumps its
// rects, sector ids and the paths of scheduled searches.
std::string RunScript(uint64_t seed, const SScriptOptions& options) {
  SPathTestWorld t(PathTestMakeMap(EPathTestMapKind::kBlobs, 64, 64, 0.2f, seed));
  t.Build();
  EXPECT_PATH_WORLD_CONSISTENT(t.world, true);
  CPathTestRandom rnd(seed * 31 + 1);
  const CGeoMesh small = PathTestFlatMesh(1.0f, 0.6f);
  const CGeoMesh large = PathTestFlatMesh(3.5f, 2.0f);
  struct SPlaced {
    uint32_t id;
    CGeoTransform transform;
    const CGeoMesh* mesh;
  };
  std::vector<SPlaced> placed;
  uint32_t nextId = 100;
  std::string dump;
  for (int step = 0; step < 30; ++step) {
    SCOPED_TRACE(step);
    // Actions 0 and 1 both add, so adds outnumber removals; action 4, a map change, can only be
    // drawn with worldAreas set.
    const uint32_t action = rnd.Below(options.worldAreas ? 5 : 4);
    if (action <= 1 || placed.empty()) {
      // At 0.7 m a cell the 128 cells span 89.6 m, so draws from 0.0 to 89.9 also let footprints
      // hang over the edge.
      const float x = static_cast<float>(rnd.Below(900)) / 10.0f;
      const float z = static_cast<float>(rnd.Below(900)) / 10.0f;
      const CGeoMesh* mesh = rnd.Below(2) ? &small : &large;
      const SPlaced p{nextId++, PathTestPlacement(x, z, static_cast<float>(rnd.Below(628)) / 100.0f), mesh};
      // Without placementMeshes the && stops before the draw, so plain scripts use up no random
      // number here.
      const bool placement = options.placementMeshes && rnd.Below(3) == 0;
      t.world.AddFootprint(p.id, p.transform, p.mesh, placement ? p.mesh : nullptr, true);
      placed.push_back(p);
    } else if (action == 2) {
      const size_t i = rnd.Below(static_cast<uint32_t>(placed.size()));
      t.world.RemoveFootprint(placed[i].id, placed[i].transform, placed[i].mesh, true);
      placed.erase(placed.begin() + static_cast<ptrdiff_t>(i));
    } else if (action == 3) {
      SPlaced& p = placed[rnd.Below(static_cast<uint32_t>(placed.size()))];
      // Removal is given the transform of the last add, so it comes before the shift of -3.0 to
      // +2.9; the footprint returns without a placement mesh.
      t.world.RemoveFootprint(p.id, p.transform, p.mesh, true);
      p.transform.translation.x += static_cast<float>(rnd.Below(60)) / 10.0f - 3.0f;
      t.world.AddFootprint(p.id, p.transform, p.mesh, nullptr, true);
    } else {
      const uint32_t x = rnd.Below(64);
      const uint32_t y = rnd.Below(64);
      const bool block = !t.map.IsBlocked(x, y);
      t.map.SetBlocked(x, y, block);
      if (block) {
        t.world.OnWorldAreaBlocked(x, y, x, y, true);
      } else {
        t.world.OnWorldAreaFreed(x, y, x, y, true);
      }
    }
    // A placement mesh can leave a sector whole though the cells are cut, so the strict form of
    // the check is asked for only without them.
    EXPECT_PATH_WORLD_CONSISTENT(t.world, !options.placementMeshes);
    for (const std::string& r : PathTestRects(t.world)) dump += r + ";";
    for (int k = 0; k < 8; ++k) dump += std::to_string(t.SectorAt(16.0f * k + 3, 11.0f * k + 5)) + ",";
    dump += "\n";
  }
  // Scheduled searches between random points.
  const CPathRectWorldMap map(&t.world.GetQuadTree());
  CPathScheduler scheduler;
  std::vector<std::unique_ptr<CRectMachine>> machines;
  for (int k = 0; k < 20; ++k) {
    const SPathPoint a{static_cast<float>(rnd.Below(128)), static_cast<float>(rnd.Below(128))};
    const SPathPoint b{static_cast<float>(rnd.Below(128)), static_cast<float>(rnd.Below(128))};
    machines.push_back(std::make_unique<CRectMachine>(CPathGoalRect(&map, a, b, 1, 0), &map));
    scheduler.AddMachine(machines.back().get());
  }
  for (uint32_t step = 1; step < 20 && !scheduler.GetActive().empty(); ++step) {
    scheduler.SetCurrentStep(step);
    scheduler.Step();
  }
  for (const auto& m : machines) {
    EXPECT_TRUE(m->IsFinished());
    dump += m->IsPathFound() ? "path" : "none";
    // Serials, not pointers: addresses may differ between runs and would spoil the comparison.
    for (const CPathRect* r : m->GetPath()) dump += " " + std::to_string(r->GetSerial());
    dump += "\n";
  }
  return dump;
}

// Leaves the heap in another state: blocks of many sizes, some kept.
std::vector<std::unique_ptr<char[]>> StirHeap(uint32_t seed) {
  CPathTestRandom rnd(seed);
  std::vector<std::unique_ptr<char[]>> kept;
  for (int i = 0; i < 2000; ++i) {
    // Blocks not kept are freed at once and leave holes; the caller has to hold the returned ones
    // during its second run.
    auto block = std::make_unique<char[]>(8 + rnd.Below(700));
    if (rnd.Below(3) == 0) kept.push_back(std::move(block));
  }
  return kept;
}

TEST(PathDeterminism, ChangesKeepTheWorldSoundAndRepeatExactly) {
  const SScriptOptions plain;
  const std::string first = RunScript(5, plain);
  // The space after the word is written only ahead of a rect's serial, so this asks for at least
  // one path with rects in it.
  EXPECT_NE(first.find("path "), std::string::npos);
  const auto stirred = StirHeap(9);
  EXPECT_EQ(RunScript(5, plain), first);
  // Another seed must give another string, or the equality above would prove little.
  EXPECT_NE(RunScript(6, plain), first);
}

TEST(PathDeterminism, PlacementMeshesAndMapChangesKeepTheWorldSound) {
  const SScriptOptions all{true, true};
  const std::string first = RunScript(8, all);
  const auto stirred = StirHeap(10);
  EXPECT_EQ(RunScript(8, all), first);
}

}  // namespace
