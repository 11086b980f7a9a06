// Path search over generated maps: the game's path grid (a rect path
// requested from the scheduler at its 10,000 steps a simulation step, way
// points on the shared sides of the rect path, then walking legs of at most
// 20 m and 750 steps for class-1 movers) against a plain octile A* over the
// same cell graph (class-1 cells, every step of the 8 allowed, diagonals
// between blocked cells too), with a binary heap and flat arrays. No figures.
//
//   mb2_bench_PathBench [--size=512] [--kinds=boxes,blobs,maze]
//                       [--densities=0.15,0.30] [--seed=1] [--pairs=1000]
//                       [--map=file.txt] [Google Benchmark flags]
//
// Prints one report line per map, then runs the per-query benchmarks.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "gd/world/GdBitGrid.h"
#include "path/GdPathGrid.h"
#include "support/PathTestGraphs.h"
#include "support/PathTestMaps.h"

namespace {

constexpr float kSqrt2 = 1.41421356f;
// Way points and leg ends are in metres, while path lengths in the results are in cells of 0.7 m.
// A full leg of 20 m is therefore about 28 cells in a straight line.
constexpr float kLegMetres = 20.0f;
constexpr uint32_t kLegSteps = 750;

// This is CPU time of the whole process over its threads, not wall time, so time spent waiting
// does not count. Only differences between two calls mean anything.
double CpuSeconds() {
  timespec ts;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// Small blocks in use plus blocks the allocator maps on their own.
size_t HeapInUse() {
  // The fields of mallinfo2 are size_t, so heaps of more than 2 GB don't wrap as they would in the
  // int fields of mallinfo.
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

CGdBitGrid ToBitGrid(const SPathTestMap& map) {
  CGdBitGrid bits(map.width, map.height);
  for (uint32_t y = 0; y < map.height; ++y) {
    for (uint32_t x = 0; x < map.width; ++x) bits.Set(x, y, map.IsBlocked(x, y));
  }
  return bits;
}

// The game's grid over a map, built as when a game starts.
struct SWorld {
  // Must stay declared before grid: members are built in declaration order, and the constructor
  // hands bits to the grid.
  CGdBitGrid bits;
  CGdPathGrid grid;
  double buildSeconds = 0;
  size_t bytes = 0;

  explicit SWorld(const SPathTestMap& map) : bits(ToBitGrid(map)), grid(map.width, map.height, bits) {}
  const CPathClearanceGrid& Cells() const { return grid.GetClearanceGrid(); }
};

std::unique_ptr<SWorld> BuildWorld(const SPathTestMap& map) {
  const size_t before = HeapInUse();
  const double t0 = CpuSeconds();
  auto w = std::make_unique<SWorld>(map);
  // Flushed inside the timed and measured span, so the build time and memory both include this
  // work.
  w->grid.FlushPendingBlockers(false);
  w->buildSeconds = CpuSeconds() - t0;
  // The words of the world's own bit grid are taken off again, as they are input and not part of
  // the path grid. Temporary blocks freed during the build don't show, because only blocks still
  // in use are compared.
  w->bytes = HeapInUse() - before - w->bits.GetWords().size() * sizeof(uint32_t);
  return w;
}

// Start and goal cells in the largest sector.
std::vector<std::pair<SPathTestCell, SPathTestCell>> PickPairs(const SWorld& w, uint32_t count, uint64_t seed) {
  const CPathSector* largest = nullptr;
  const CPathRectWorld& world = w.grid.GetRectWorld();
  for (const CPathSector* s : world.GetSectorSet().GetSectors()) {
    // The strict comparison keeps the first of several sectors of equal size, so the choice
    // depends on the order of the sector set.
    if (!largest || s->GetSize() > largest->GetSize()) largest = s;
  }
  std::vector<SPathTestCell> cells;
  for (uint32_t y = 0; y < w.Cells().GetHeight(); ++y) {
    for (uint32_t x = 0; x < w.Cells().GetWidth(); ++x) {
      // Adding 0.5 asks for the sector at the middle of the cell instead of on its corner, where
      // rects meet.
      if (world.GetSector({x + 0.5f, y + 0.5f}) == largest) cells.push_back({x, y});
    }
  }
  CPathTestRandom rnd(seed);
  std::vector<std::pair<SPathTestCell, SPathTestCell>> pairs;
  for (uint32_t i = 0; i < count && !cells.empty(); ++i) {
    // A braced list is evaluated left to right, so the start is drawn before the goal and a seed
    // gives the same pairs on every run. Both draws come from the same list, so start and goal can
    // be the same cell.
    pairs.push_back({cells[rnd.Below(uint32_t(cells.size()))], cells[rnd.Below(uint32_t(cells.size()))]});
  }
  return pairs;
}

// --- The reference: octile A* on flat arrays --------------------------------

class COctileAStar {
 public:
  // Keeps a reference to the grid, which must outlive the search object. The arrays are sized once
  // here and reused by each Find; m_w and m_h must stay declared before them, as their sizes come
  // from those two.
  explicit COctileAStar(const CPathClearanceGrid& g)
      : m_grid(g), m_w(g.GetWidth()), m_h(g.GetHeight()), m_g(size_t(m_w) * m_h), m_seen(size_t(m_w) * m_h, 0) {}

  // Length of the shortest 8-connected path in cells, -1 without path.
  float Find(SPathTestCell s, SPathTestCell t, uint32_t& nodes) {
    // A new generation makes all marks in m_seen outdated at once, so the arrays need no clearing
    // between queries. The count starts at 0 and is raised first, so the zeros of a fresh m_seen
    // don't match the first query's 1.
    ++m_generation;
    m_heap.clear();
    nodes = 0;
    auto h = [&](uint32_t x, uint32_t y) {
      const float dx = std::fabs(float(x) - float(t.x));
      const float dy = std::fabs(float(y) - float(t.y));
      // Octile distance: the shorter axis is covered by diagonals, the rest straight. For dx 3 and
      // dy 1 that is 3 + 0.414 = 3.414, one diagonal and two straight steps. It does not exceed
      // the real length, so the first valid pop of the goal has the shortest path, up to float
      // rounding.
      return std::max(dx, dy) + (kSqrt2 - 1.0f) * std::min(dx, dy);
    };
    const uint32_t si = s.y * m_w + s.x;
    const uint32_t ti = t.y * m_w + t.x;
    Open(si, 0.0f, h(s.x, s.y));
    while (!m_heap.empty()) {
      // std::greater turns the standard max-heap into a min-heap on f; equal f values are ordered
      // by cell index. Open must push with the same comparison.
      std::pop_heap(m_heap.begin(), m_heap.end(), std::greater<>());
      const auto [f, i] = m_heap.back();
      m_heap.pop_back();
      const float g = m_g[i];
      // Open never updates an entry in place; a better route pushes the cell again. An old entry
      // then has f above the current g + h: pushed with g 3.414 and improved to 2.828, it is 0.586
      // too high and gets dropped. The 1e-3 absorbs float rounding, so valid entries pass.
      if (f > g + h(i % m_w, i / m_w) + 1e-3f) continue;  // stale entry
      // Tested on the pop and not when the goal is first opened, since a shorter route to it might
      // still be in the heap. With start equal to goal this returns 0 with no nodes counted.
      if (i == ti) return g;
      ++nodes;
      const uint32_t x = i % m_w;
      const uint32_t y = i / m_w;
      static constexpr int kDx[8] = {1, 1, 0, -1, -1, -1, 0, 1};
      static constexpr int kDy[8] = {0, -1, -1, -1, 0, 1, 1, 1};
      for (int d = 0; d < 8; ++d) {
        // A step of -1 becomes a huge unsigned number. From x = 0 it wraps to 4294967295, so the
        // single test against m_w below catches both sides of the map.
        const uint32_t nx = x + uint32_t(kDx[d]);
        const uint32_t ny = y + uint32_t(kDy[d]);
        if (nx >= m_w || ny >= m_h || m_grid.GetCell(nx, ny) < 1) continue;
        const uint32_t ni = ny * m_w + nx;
        const float ng = g + ((kDx[d] != 0 && kDy[d] != 0) ? kSqrt2 : 1.0f);
        // m_g holds a value of this query only if the mark matches; otherwise it is left from an
        // earlier query and must not be compared.
        if (m_seen[ni] == m_generation && m_g[ni] <= ng) continue;
        Open(ni, ng, h(nx, ny));
      }
    }
    return -1.0f;
  }

 private:
  // Mark and g are written together, so a cell with the current mark has a valid m_g. A cell can
  // be in the heap several times, and Find sorts out the old entries.
  void Open(uint32_t i, float g, float h) {
    m_seen[i] = m_generation;
    m_g[i] = g;
    m_heap.push_back({g + h, i});
    std::push_heap(m_heap.begin(), m_heap.end(), std::greater<>());
  }

  const CPathClearanceGrid& m_grid;
  uint32_t m_w, m_h;
  std::vector<float> m_g;
  std::vector<uint32_t> m_seen;
  uint32_t m_generation = 0;
  std::vector<std::pair<float, uint32_t>> m_heap;
};

// --- The game's grid: rect path by the scheduler, way points, walking legs ---

struct SPipelineResult {
  // In cells, the unit of COctileAStar::Find, so the two can be divided. It stays -1 when the rect
  // search finds no path.
  float length = -1;
  uint32_t rectNodes = 0;
  uint32_t cellNodes = 0;
  uint32_t stepsUntilReady = 0;
  uint32_t legs = 0;
  uint32_t legsFailed = 0;
  // Hash over the walked cells in order, to compare the paths of two runs.
  uint64_t checksum = 0;
};

// Cell 10 lies at 7 m. RunPipeline divides by the same 0.7 to get back to cells.
SGdPoint2 Metres(SPathTestCell c) { return {0.7f * float(c.x), 0.7f * float(c.y)}; }
// The points must differ, as the distance is a divisor. NextLegEnd ensures this: it calls only
// when the stretch is longer than the metres asked for.
SGdPoint2 Along(const SGdPoint2& from, const SGdPoint2& to, float metres) {
  const float d = GdPathDistance(from, to);
  return {from.x + (to.x - from.x) / d * metres, from.y + (to.y - from.y) / d * metres};
}

// A leg's end on a cell a class-1 mover may not enter moves to the nearest
// one that it may, within 5 m (what the game's followers do with the free-spot
// search), else to the fallback.
SGdPoint2 FixUp(const CGdPathGrid& grid, const SGdPoint2& p, const SGdPoint2& fallback) {
  if (grid.GetClearance(p) >= 1) return p;
  const CGdGridVector2 c = GdPathCellOf(CGdPathGrid::ToCell(p));
  float best = 5.0f;
  SGdPoint2 found = fallback;
  // Seven cells of 0.7 m are 4.9 m, so the window matches the 5 m limit along the axes; its
  // corners are further away and fail the distance test. Among equally near cells the first in row
  // order stays.
  for (int dy = -7; dy <= 7; ++dy) {
    for (int dx = -7; dx <= 7; ++dx) {
      const uint32_t x = c.x + uint32_t(dx), y = c.y + uint32_t(dy);
      if (grid.GetClearanceOfCell(x, y) < 1) continue;
      const SGdPoint2 q = GdPathCellPosition({x, y});
      if (GdPathDistance(p, q) < best) {
        best = GdPathDistance(p, q);
        found = q;
      }
    }
  }
  return found;
}

// The next leg's end as the game's ground followers choose it: the way
// point list followed at most 20 m ahead; passed points leave the list.
SGdPoint2 NextLegEnd(const CGdPathGrid& grid, const SGdPoint2& cur, CGdPathWayPoints& list, const SGdPoint2& goal) {
  if (list.empty()) return goal;
  if (list.size() == 1) {
    const SGdPoint2 p = list.front();
    // An empty list tells RunPipeline that this leg is the last.
    list.clear();
    return p;
  }
  // A copy, so that the indices below stay valid while points are popped from the list itself.
  const CGdPathWayPoints c = list;
  float l = GdPathDistance(c[0], cur);
  // The first point is out of reach, so no point leaves the list and the next call aims at it
  // again.
  if (l > kLegMetres) return FixUp(grid, Along(cur, c[0], kLegMetres), c[0]);
  SGdPoint2 end = c[0];
  for (size_t i = 0; i + 1 < c.size(); ++i) {
    const float a = GdPathDistance(c[i + 1], c[i]);
    // With 5 m to the first point and gaps of 10 m and 12 m, the second gap would reach 27 m. The
    // leg then ends 5 m into that gap, both points before it have left the list, and the third
    // point is at the front for the next call.
    if (l + a > kLegMetres) {
      list.pop_front();
      return FixUp(grid, Along(c[i], c[i + 1], kLegMetres - l), c[i + 1]);
    }
    end = c[i + 1];
    list.pop_front();
    if (list.size() == 1) {
      // The one point left is the one just taken as the end, so the list is emptied to mark the
      // last leg.
      list.clear();
      break;
    }
    l += a;
  }
  return end;
}

// The step counter belongs to the caller and runs on across queries, because they share one
// scheduler and its current step must keep rising.
SPipelineResult RunPipeline(SWorld& w, uint32_t& step, SPathTestCell s, SPathTestCell t) {
  SPipelineResult r;
  CGdPathScheduler& scheduler = w.grid.GetScheduler();
  const SGdPoint2 start = Metres(s);
  const SGdPoint2 target = Metres(t);
  // A request early in a simulation step, then the steps until it is ready.
  scheduler.SetCurrentStep(++step);
  scheduler.Step();
  const auto m = w.grid.RequestRectPath(start, target, 1, nullptr);
  // The search advances only through Step, so the loop must drive the scheduler itself. A request
  // that is finished at once counts 0 steps.
  while (!m->IsFinished()) {
    scheduler.SetCurrentStep(++step);
    scheduler.Step();
    ++r.stepsUntilReady;
  }
  // Read before the test for a path, so the work of searches without a path counts too.
  r.rectNodes = m->GetStepCount();
  if (!m->IsPathFound()) return r;
  CGdPathWayPoints points;
  CGdPathGrid::BuildWayPoints(start, m->GetPath(), points, target, true);
  SGdPoint2 cur = start;
  r.length = 0;
  for (bool last = false; !last;) {
    const SGdPoint2 leg = NextLegEnd(w.grid, cur, points, target);
    // Must come after NextLegEnd, which empties the list when it hands out the last leg; that leg
    // is still walked below.
    last = points.empty();
    const auto walk = w.grid.FindWalkPath(nullptr, cur, leg, 1, 0.6f, kLegSteps);
    ++r.legs;
    r.cellNodes += walk->GetStepCount();
    if (!walk->IsPathFound()) {
      ++r.legsFailed;
      // A failed leg counts as its straight length, 7 m as 10 cells, and the mover is put at its
      // end so that the remaining legs still run. Such queries stay in the length ratios;
      // legsFailed shows how many legs this touched.
      r.length += GdPathDistance(cur, leg) / 0.7f;
      cur = leg;
      continue;
    }
    const auto& path = walk->GetPath();
    // Starts at 1 because each length lies between two neighbouring cells; the first cell of a leg
    // is not hashed.
    for (size_t i = 1; i < path.size(); ++i) {
      r.length += GdPathCellDistance(path[i - 1], path[i]);
      r.checksum = r.checksum * 1000003u + path[i].x * 65536u + path[i].y;
    }
    // The next leg starts from the cell really reached, which can differ slightly from the leg end
    // asked for.
    cur = GdPathCellPosition(path.back());
  }
  return r;
}

struct SOptions {
  // Side of the map in path cells; main halves it for the map generator.
  uint32_t size = 512;
  std::vector<EPathTestMapKind> kinds = {EPathTestMapKind::kBoxes, EPathTestMapKind::kBlobs, EPathTestMapKind::kMaze};
  std::vector<float> densities = {0.15f, 0.30f};
  uint64_t seed = 1;
  uint32_t pairs = 1000;
  std::string mapFile;
};

// Takes the vector by value, so sorting leaves the caller's order alone. The rank is rounded to
// the nearest: for 1000 values and q 0.95 it is 949.05, index 949.
float Percentile(std::vector<float> v, float q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, size_t(q * float(v.size() - 1) + 0.5f))];
}

void Report(const char* name, const SPathTestMap& map, const SOptions& o) {
  auto w = BuildWorld(map);
  // The pair seed is derived from the map seed, 1 giving 10, so the same options give the same
  // queries.
  const auto pairs = PickPairs(*w, o.pairs, o.seed * 7 + 3);
  COctileAStar reference(w->Cells());
  // Starts again for each map, as each map has its own world and scheduler.
  uint32_t step = 0;
  std::vector<SPipelineResult> a;
  a.reserve(pairs.size());
  const double ta0 = CpuSeconds();
  // All queries of one side run before the other side starts, so each time span covers one
  // algorithm over the same pairs.
  for (const auto& [s, t] : pairs) a.push_back(RunPipeline(*w, step, s, t));
  const double ta = CpuSeconds() - ta0;
  std::vector<float> b;
  uint64_t bNodes = 0;
  const double tb0 = CpuSeconds();
  for (const auto& [s, t] : pairs) {
    uint32_t nodes = 0;
    b.push_back(reference.Find(s, t, nodes));
    bNodes += nodes;
  }
  const double tb = CpuSeconds() - tb0;
  std::vector<float> ratios;
  uint64_t rectNodes = 0, cellNodes = 0, legs = 0, failed = 0, checksum = 0, noPath = 0;
  double readySum = 0;
  uint32_t readyMax = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    rectNodes += a[i].rectNodes;
    cellNodes += a[i].cellNodes;
    legs += a[i].legs;
    failed += a[i].legsFailed;
    readySum += a[i].stepsUntilReady;
    readyMax = std::max(readyMax, a[i].stepsUntilReady);
    // Multiplying before adding makes the sum depend on the order of the pairs.
    checksum = checksum * 31 + a[i].checksum;
    // A pair that either side could not solve is left out of the ratios, but its nodes, legs and
    // steps are already in the sums.
    if (a[i].length < 0 || b[i] < 0) {
      ++noPath;
      continue;
    }
    // The reference length is 0 when start and goal are the same cell; such a pair has no ratio.
    if (b[i] > 0) ratios.push_back(a[i].length / b[i]);
  }
  double mean = 0;
  for (float r : ratios) mean += r;
  mean = ratios.empty() ? 0 : mean / double(ratios.size());
  // b/a above 1 means that the game's grid took less CPU time than the reference. The length ratio
  // is the other way round, a/b, so above 1 means longer paths than the shortest.
  std::printf(
      "%-12s build %7.1f ms  mem %6.2f MB  rects %6u  sectors %5zu | (a) %8.1f ms  (b) %8.1f ms  b/a %5.2f | "
      "nodes a %9llu (rect %7llu) b %9llu | ready steps mean %.2f max %u | length a/b mean %.3f p95 %.3f worst %.3f | "
      "legs %llu failed %llu | no path %llu | checksum %016llx\n",
      name, w->buildSeconds * 1e3, double(w->bytes) / 1e6, w->grid.GetRectWorld().GetRectCount(),
      w->grid.GetRectWorld().GetSectorSet().GetSectors().size(), ta * 1e3, tb * 1e3, ta > 0 ? tb / ta : 0.0,
      (unsigned long long)(rectNodes + cellNodes), (unsigned long long)rectNodes, (unsigned long long)bNodes,
      a.empty() ? 0.0 : readySum / double(a.size()), readyMax, mean, Percentile(ratios, 0.95f),
      ratios.empty() ? 0.0f : *std::max_element(ratios.begin(), ratios.end()), (unsigned long long)legs,
      (unsigned long long)failed, (unsigned long long)noPath, (unsigned long long)checksum);
  std::fflush(stdout);
}

// --- Per-query Google benchmarks on one map --------------------------------

SWorld& SharedWorld() {
  // Built on the first call and then shared by the query benchmarks, so they measure on the same
  // map, and outside their timed loops.
  static std::unique_ptr<SWorld> w = BuildWorld(PathTestMakeMap(EPathTestMapKind::kBlobs, 256, 256, 0.15f, 1));
  return *w;
}

void BM_RectSearch(benchmark::State& state) {
  SWorld& w = SharedWorld();
  const auto pairs = PickPairs(w, 256, 5);
  size_t i = 0;
  for (auto _ : state) {
    // The index wraps around, so any number of iterations cycles through the same pairs.
    const auto& [s, t] = pairs[i++ % pairs.size()];
    // The machine is built anew for each query, so its setup is part of the time. Run works
    // without the scheduler and its limit per step.
    CGdPathMachineRect m(CGdPathGoalRect(&w.grid.GetRectMap(), CGdPathGrid::ToCell(Metres(s)),
                                         CGdPathGrid::ToCell(Metres(t)), 1, 0, nullptr),
                         &w.grid.GetRectMap());
    m.Run();
    benchmark::DoNotOptimize(m.IsPathFound());
  }
}
BENCHMARK(BM_RectSearch);

void BM_WalkLeg(benchmark::State& state) {
  SWorld& w = SharedWorld();
  const auto pairs = PickPairs(w, 256, 5);
  size_t i = 0;
  for (auto _ : state) {
    const auto& [s, t] = pairs[i++ % pairs.size()];
    // At most 20 m towards the target.
    const SGdPoint2 a = Metres(s), b = Metres(t);
    // For a target 80 m away f is 0.25; one within 20 m is taken whole. The lower bound of 1e-3
    // prevents a division by zero when both cells are the same. The end is not moved to a free
    // cell as in RunPipeline, so legs towards blocked ground are timed as well.
    const float f = std::min(1.0f, kLegMetres / std::max(GdPathDistance(a, b), 1e-3f));
    const auto m = w.grid.FindWalkPath(nullptr, a, {a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f}, 1, 0.6f, kLegSteps);
    benchmark::DoNotOptimize(m->IsPathFound());
  }
}
BENCHMARK(BM_WalkLeg);

void BM_OctileAStar(benchmark::State& state) {
  SWorld& w = SharedWorld();
  const auto pairs = PickPairs(w, 256, 5);
  COctileAStar reference(w.Cells());
  size_t i = 0;
  for (auto _ : state) {
    const auto& [s, t] = pairs[i++ % pairs.size()];
    uint32_t nodes = 0;
    // The result is handed to DoNotOptimize so that the compiler can't drop the search.
    benchmark::DoNotOptimize(reference.Find(s, t, nodes));
  }
}
BENCHMARK(BM_OctileAStar);

// The followers' straight-line test: segments of up to 10 m from points of
// the largest sector, as the game asks it (shortcuts and the cell table),
// and by the walk over the rect tree alone.
std::vector<std::pair<SGdPoint2, SGdPoint2>> LineSegments(SWorld& w) {
  std::vector<std::pair<SGdPoint2, SGdPoint2>> out;
  uint32_t state = 17;
  auto next = [&state](float range) {
    // A linear congruential generator that relies on unsigned wrap at 32 bits. The upper 24 bits
    // are used, which a float holds exactly, giving a value from 0 up to but not including range.
    state = state * 1664525u + 1013904223u;
    return static_cast<float>(state >> 8) / static_cast<float>(1u << 24) * range;
  };
  for (const auto& [s, t] : PickPairs(w, 1024, 9)) {
    const SGdPoint2 a = Metres(s);
    // Each axis gets an offset from -10 to 10 m. The end is not checked, so it may lie on blocked
    // ground or in another sector.
    out.push_back({a, {a.x + next(20.0f) - 10.0f, a.y + next(20.0f) - 10.0f}});
  }
  return out;
}

// Both variants share this body and the same segments; the template argument picks the test at
// compile time. The sector lookup for the start is timed in both.
template <bool kTraced>
void LineWalkable(benchmark::State& state) {
  SWorld& w = SharedWorld();
  const auto segments = LineSegments(w);
  size_t i = 0, walkable = 0;
  for (auto _ : state) {
    const auto& [a, b] = segments[i++ % segments.size()];
    const uint32_t sector = w.grid.GetSector(a);
    const bool yes = kTraced ? w.grid.IsLineWalkableTraced(a, b, 1, sector) : w.grid.IsLineWalkable(a, b, 1, sector);
    walkable += yes ? 1 : 0;
  }
  // Share of the tests that said yes, from 0 to 1. As the segments are the same, clearly different
  // shares between the two variants mean different answers. The lower bound of 1 avoids 0 / 0.
  state.counters["walkable"] = static_cast<double>(walkable) / static_cast<double>(std::max<size_t>(i, 1));
}
void BM_LineWalkable(benchmark::State& state) { LineWalkable<false>(state); }
BENCHMARK(BM_LineWalkable);
void BM_LineWalkableTraced(benchmark::State& state) { LineWalkable<true>(state); }
BENCHMARK(BM_LineWalkableTraced);

void BM_BuildWorld(benchmark::State& state) {
  const SPathTestMap map = PathTestMakeMap(EPathTestMapKind::kBlobs, 256, 256, 0.15f, 1);
  // The map is made once outside the loop. The world is a temporary that dies at the end of the
  // statement, so its destruction is timed along with the build.
  for (auto _ : state) benchmark::DoNotOptimize(BuildWorld(map)->grid.GetRectWorld().GetRectCount());
}
BENCHMARK(BM_BuildWorld)->Unit(benchmark::kMillisecond);

bool TakeOption(const char* arg, const char* name, std::string& value) {
  const size_t n = std::strlen(name);
  // The '=' must follow the name directly: "--size=512" yields 512, while "--sizes=1" and a bare
  // "--size" are refused. Reading arg[n] is within the string because the first n characters have
  // matched.
  if (std::strncmp(arg, name, n) != 0 || arg[n] != '=') return false;
  value = arg + n + 1;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  SOptions o;
  // Starts with the program name, as benchmark::Initialize expects, and collects the arguments not
  // taken here.
  std::vector<char*> rest{argv[0]};
  for (int i = 1; i < argc; ++i) {
    std::string v;
    if (TakeOption(argv[i], "--size", v)) {
      // At least 2, because half of it becomes the side of the generated map and 1 would give 0.
      o.size = std::max(2u, uint32_t(std::stoul(v)));
    } else if (TakeOption(argv[i], "--seed", v)) {
      o.seed = std::stoull(v);
    } else if (TakeOption(argv[i], "--pairs", v)) {
      o.pairs = uint32_t(std::stoul(v));
    } else if (TakeOption(argv[i], "--map", v)) {
      o.mapFile = v;
    } else if (TakeOption(argv[i], "--kinds", v)) {
      // A given list replaces the defaults. Names that match no kind are dropped silently, so a
      // list without a match prints no report.
      o.kinds.clear();
      std::stringstream ss(v);
      for (std::string k; std::getline(ss, k, ',');) {
        for (auto kind : {EPathTestMapKind::kBoxes, EPathTestMapKind::kBlobs, EPathTestMapKind::kMaze}) {
          if (k == PathTestMapKindName(kind)) o.kinds.push_back(kind);
        }
      }
    } else if (TakeOption(argv[i], "--densities", v)) {
      o.densities.clear();
      std::stringstream ss(v);
      for (std::string d; std::getline(ss, d, ',');) o.densities.push_back(std::stof(d));
    } else {
      rest.push_back(argv[i]);
    }
  }
  // A map file takes the place of the generated maps, so kinds and densities then have no effect.
  if (!o.mapFile.empty()) {
    std::ifstream f(o.mapFile);
    std::stringstream text;
    text << f.rdbuf();
    Report(o.mapFile.c_str(), PathTestReadMap(text.str()), o);
  } else {
    for (auto kind : o.kinds) {
      for (float d : o.densities) {
        char name[32];
        std::snprintf(name, sizeof(name), "%s %.0f%%", PathTestMapKindName(kind), d * 100.0f);
        // Map cells are 2 by 2 path cells.
        Report(name, PathTestMakeMap(kind, o.size / 2, o.size / 2, d, o.seed), o);
      }
    }
  }
  int n = int(rest.size());
  // Takes a pointer to the count because it removes the flags it knows from the array. The reports
  // have already run by now, so a benchmark filter does not skip them.
  benchmark::Initialize(&n, rest.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
