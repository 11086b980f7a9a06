// The game's path grid is the same on every run, on every load of one
// savegame and whatever the heap looked like when it was built.

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "GdPathTestGrid.h"
#include "gd/GdMain.h"
#include "path/PathPlugins.h"
#include "support/GdTestGame.h"
#include "content/TempFolder.h"

namespace {

// Every rect with its class, serial and sector, and two searches' paths.
std::string Snapshot() {
  CGdPathGrid& grid = *CGdPathGrid::Get();
  std::ostringstream out;
  std::vector<CPathRect*> rects;
  grid.GetRectWorld().GetQuadTree().CollectAll(rects);
  for (const CPathRect* r : rects) {
    out << r->GetSerial() << ':' << r->x0 << ',' << r->y0 << '-' << r->x1 << ',' << r->y1 << '/' << int(r->clearance)
        << '@' << (r->GetSector() ? r->GetSector()->GetId() : 0) << ' ';
  }
  const SGdPoint2 a{2.0f, 3.0f}, b{30.0f, 20.0f};
  const auto walk = grid.FindWalkPath(nullptr, a, b, 1, 0.6f, 0);
  for (const CGdGridVector2& c : walk->GetPath()) out << c.x << ',' << c.y << ' ';
  CGdPathMachineRect rect(CGdPathGoalRect(&grid.GetRectMap(), CGdPathGrid::ToCell(a), CGdPathGrid::ToCell(b), 1, 0,
                                          nullptr),
                          &grid.GetRectMap());
  rect.Run();
  for (const CPathRect* r : rect.GetPath()) out << r->GetSerial() << ' ';
  out << grid.GetPathLength(a, b, 0);
  return out.str();
}

// Allocations of many sizes, kept while the next grid is built.
std::vector<std::unique_ptr<char[]>> Clutter(size_t n) {
  std::vector<std::unique_ptr<char[]>> blocks;
  for (size_t i = 0; i < n; ++i) blocks.push_back(std::make_unique<char[]>(16 + (i * 37) % 600));
  return blocks;
}

TEST(GdPathDeterminism, BuildsRepeatWhateverTheHeap) {
  std::string first;
  {
    CGdSimHarness sim(GdPathTestOptions(20.0f, 7));
    first = Snapshot();
  }
  const auto clutter = Clutter(5000);
  CGdSimHarness sim(GdPathTestOptions(20.0f, 7));
  EXPECT_EQ(Snapshot(), first);
  EXPECT_EQ(PathCheckRectWorld(CGdPathGrid::Get()->GetRectWorld(), true), "");
}

TEST(GdPathDeterminism, LoadsOfOneSavegameGiveTheSameGrid) {
  CTestTempFolder temp{true};
  CTestPluginScope plugins;
  plugins.Edit(&PathRegisterPlugins);
  std::string fresh, first;
  {
    CTestGame::SOptions options;
    options.seed = 4;
    CTestGame game(options);
    ASSERT_NE(CGdPathGrid::Get(), nullptr);
    fresh = Snapshot();
    game.Save(temp / "path.cnk", kGdModeSavegame);
  }
  {
    CTestGame loaded(temp / "path.cnk", kGdModeSavegame, 0);
    first = Snapshot();
  }
  const auto clutter = Clutter(3000);
  CTestGame again(temp / "path.cnk", kGdModeSavegame, 0);
  EXPECT_EQ(Snapshot(), first);
  EXPECT_EQ(first, fresh);
}

}  // namespace
