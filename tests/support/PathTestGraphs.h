/*
 * Supplies two Map and Goal pairs for a templated search: the Map lists the neighbours of a node,
 * the Goal gives the start node, the heuristic and the cost of a step. The graph pair reads both
 * from one SPathTestGraph, the cell pair computes distances and asks a clearance grid which cells
 * can be entered. The maps and the graph goal keep plain pointers, so the graph or grid must
 * outlive them.
 */
#pragma once
// Small Maps and Goals for search-machine tests and tools: an explicit graph
// of numbered nodes with given costs and heuristics, and 8-connected grid
// cells over a clearance grid (class test on the cell entered, diagonals
// allowed between blocked cells).

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "path/core/PathClearanceGrid.h"
#include "path/core/PathGoal.h"

// Nodes 0 .. n - 1, edges in listing order, a heuristic per node.
struct SPathTestGraph {
  std::vector<std::vector<std::pair<uint32_t, float>>> edges;
  std::vector<float> h;

  explicit SPathTestGraph(uint32_t n) : edges(n), h(n, 0.0f) {}
  // Adds the edge in both directions at the same cost. Both nodes must be below the n given to the
  // constructor, as the index is not checked.
  void Edge(uint32_t a, uint32_t b, float cost) {
    edges[a].push_back({b, cost});
    edges[b].push_back({a, cost});
  }
};

class CPathTestGraphMap {
 public:
  struct CNodeHash {
    static constexpr uint32_t kReservedBuckets = 16;
    // Multiplying by an odd number modulo 2^32 is one-to-one, so two different nodes never share a
    // full hash.
    static uint32_t Hash(uint32_t n) { return n * 0x9E3779B1u; }
    static bool Less(uint32_t a, uint32_t b) { return a < b; }
  };
  explicit CPathTestGraphMap(const SPathTestGraph* g) : m_graph(g) {}
  template <class Goal, class Fn>
  void ForEachNeighbour(const Goal&, uint32_t n, Fn&& fn) const {
    for (const auto& e : m_graph->edges[n]) fn(e.first);
  }
  const SPathTestGraph* GetGraph() const { return m_graph; }

 private:
  const SPathTestGraph* m_graph;
};

class CPathTestGraphGoal : public CPathGoalBase<uint32_t> {
 public:
  CPathTestGraphGoal(const SPathTestGraph* g, uint32_t from, uint32_t to) : m_graph(g) {
    start = from;
    target = to;
  }
  void GetStartNodes(std::vector<SPathNode<uint32_t>>& out) const {
    out.push_back({start, start, m_graph->h[start], 0.0f, kPathNodeOpen});
  }
  float GetHeuristic(uint32_t n) const { return m_graph->h[n]; }
  // The first listed edge to b decides, so with parallel edges the one added first sets the cost.
  // Pairs without an edge give 0, but ForEachNeighbour never produces such a pair.
  float GetStepCost(uint32_t a, uint32_t b) const {
    for (const auto& e : m_graph->edges[a]) {
      if (e.first == b) return e.second;
    }
    return 0.0f;
  }

 private:
  const SPathTestGraph* m_graph;
};

struct SPathTestCell {
  uint32_t x = 0;
  uint32_t y = 0;
  bool operator==(const SPathTestCell&) const = default;
};

class CPathTestCellMap {
 public:
  struct CNodeHash {
    static constexpr uint32_t kReservedBuckets = 128;
    // Unique while both coordinates stay below 65536: cell (3, 5) gives 3 * 65536 + 5 = 196613.
    static uint32_t Hash(const SPathTestCell& c) { return c.y + c.x * 65536u; }
    static bool Less(const SPathTestCell& a, const SPathTestCell& b) { return a.x != b.x ? a.x < b.x : a.y < b.y; }
  };
  explicit CPathTestCellMap(const CPathClearanceGrid* grid) : m_grid(grid) {}
  // Directions 0 to 7: +x, +x-y, -y, -x-y, -x, -x+y, +y, +x+y.
  template <class Goal, class Fn>
  void ForEachNeighbour(const Goal& goal, const SPathTestCell& c, Fn&& fn) const {
    static constexpr int kDx[8] = {1, 1, 0, -1, -1, -1, 0, 1};
    static constexpr int kDy[8] = {0, -1, -1, -1, 0, 1, 1, 1};
    for (int d = 0; d < 8; ++d) {
      // A step of -1 from coordinate 0 wraps to 4294967295, which CanStep then rejects as outside
      // the grid.
      const SPathTestCell n{c.x + static_cast<uint32_t>(kDx[d]), c.y + static_cast<uint32_t>(kDy[d])};
      if (CanStep(n, goal.clearanceClass)) fn(n);
    }
  }
  bool CanStep(const SPathTestCell& to, uint8_t cls) const {
    // The bounds are tested before GetCell reads the grid. Class 0 is refused explicitly, because
    // every cell value would satisfy >= 0.
    return to.x < m_grid->GetWidth() && to.y < m_grid->GetHeight() && cls != 0 && m_grid->GetCell(to.x, to.y) >= cls;
  }

 private:
  const CPathClearanceGrid* m_grid;
};

class CPathTestCellGoal : public CPathGoalBase<SPathTestCell> {
 public:
  CPathTestCellGoal(SPathTestCell from, SPathTestCell to, uint8_t cls, uint32_t maximumSteps) : clearanceClass(cls) {
    start = from;
    target = to;
    maxSteps = maximumSteps;
  }
  void GetStartNodes(std::vector<SPathNode<SPathTestCell>>& out) const {
    out.push_back({start, start, GetHeuristic(start), 0.0f, kPathNodeOpen});
  }
  static float Distance(const SPathTestCell& a, const SPathTestCell& b) {
    // Converted before subtracting, since an unsigned 2 - 5 would wrap instead of giving -3.
    const float dx = static_cast<float>(a.x) - static_cast<float>(b.x);
    const float dy = static_cast<float>(a.y) - static_cast<float>(b.y);
    return std::sqrt(dx * dx + dy * dy);
  }
  float GetHeuristic(const SPathTestCell& c) const { return heuristicWeight * Distance(c, target); }
  float GetStepCost(const SPathTestCell& a, const SPathTestCell& b) const { return Distance(a, b); }

  uint8_t clearanceClass;
  // At 1 the heuristic is the straight-line distance, which no path of these steps can undercut. A
  // larger weight may overestimate. Set it before GetStartNodes, which already uses it for the
  // start node.
  float heuristicWeight = 1.0f;
};
