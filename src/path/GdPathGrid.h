#pragma once
// The game's path grid: the one entry point to path finding of a running
// game. The world makes it through the plug-in record's factory and keeps it
// in the game's service set; it converts map points into cells of 0.7 m,
// owns the clearance grid, the rect world over it with its rect map, the
// walking and flying cell maps and the path scheduler, keeps the rect world
// current as blockers and the map's blocking change, answers the questions
// of walkability, starts the searches and measures paths.
//
// Blocker changes apply at once only while the game runs (registry state 7)
// once the rects have been built; before, footprints wait in the rect
// world's queue until FlushPendingBlockers.

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <unordered_map>
#include <memory>
#include <utility>

#include "gd/world/GdPathGrid.h"
#include "path/GdPathCell.h"
#include "path/GdPathLLPMap.h"
#include "path/GdPathMachines.h"
#include "path/GdPathScheduler.h"
#include "path/core/PathClearanceGrid.h"
#include "path/core/PathRectWorld.h"
#include "path/core/PathRectWorldMap.h"

class CAiPathGoalRectWeight;
class CGdBitGrid;

using CGdPathWayPoints = std::deque<SGdPoint2>;

class CGdPathGrid : public IGdPathGrid {
 public:
  static constexpr uint32_t kStepBudget = 10000;
  static constexpr float kNoPathLength = 100000.0f;
  // Searches of this many steps or more have their length cached.
  static constexpr uint16_t kCacheThreshold = 300;
  static constexpr float kWayPointInset = 0.25f;
  static constexpr float kLineTolerance = 0.001f;

  // A map of width × height world cells of 1.4 m over the world's merged
  // blocking grid, which must outlive the grid and keep its words in place:
  // every area update reads it again.
  CGdPathGrid(uint32_t width, uint32_t height, const CGdBitGrid& blocking);
  ~CGdPathGrid() override;
  CGdPathGrid(const CGdPathGrid&) = delete;
  CGdPathGrid& operator=(const CGdPathGrid&) = delete;

  // The running game's grid, null without one (or with another kind).
  static CGdPathGrid* Get();

  // --- Blocking ------------------------------------------------------------
  void AddBlocker(CGdEntityPositioned& entity, const CGeoMesh* mesh, const CGeoMesh* placementMesh) override;
  void RemoveBlocker(CGdEntityPositioned& entity, const CGeoMesh* mesh) override;
  void RemoveBlockerAt(CGdEntityPositioned& entity, const CGeoMesh* mesh, const CGeoTransform& transform) override;
  void MoveBlocker(CGdEntityPositioned& entity, const CGeoMesh* mesh, const CGeoTransform& oldTransform,
                   const CGeoMesh* placementMesh) override;
  void FlushPendingBlockers(bool incremental) override;
  void UpdateWorldArea(int32_t x0, int32_t y0, int32_t x1, int32_t y1, bool set) override;

  // --- Queries -------------------------------------------------------------
  uint32_t GetSector(const CGeoVector3& point) const override { return GetSector(SGdPoint2{point.x, point.z}); }
  uint32_t GetSector(const SGdPoint2& point) const { return SectorAt(ToCell(point)); }
  uint32_t GetSectorAtCell(const SGdPoint2& cell) const override;
  // Two points that both lie in no rect count as the same sector.
  bool AreInSameSector(const SGdPoint2& a, const SGdPoint2& b) const override {
    return m_world.IsSameSector(ToCell(a), ToCell(b));
  }
  uint8_t GetClearance(const CGeoVector3& point) const override { return GetClearance(SGdPoint2{point.x, point.z}); }
  // Without the guard of ToCell: a cell point it would move outside every
  // grid lies outside this one already.
  uint8_t GetClearance(const SGdPoint2& point) const { return m_world.GetClearance(GdPathCellPoint(point)); }
  uint8_t GetClearanceAtCell(const SGdPoint2& cell) const;
  uint8_t GetClearanceOfCell(uint32_t x, uint32_t y) const override;
  static bool IsWithinRange(const SGdPoint2& a, const SGdPoint2& b, float minimum, float maximum, float radiusA,
                            float radiusB, bool tight) {
    return GdPathIsWithinRange(a, b, minimum, maximum, radiusA, radiusB, tight);
  }
  bool IsFootprintWalkable(std::span<const SGeoSpan> spans, int32_t dx, int32_t dy) const override;
  bool IsSpotTakenByFigure(const CGdFigure& figure, const SGdPoint2& point) const override;
  float FindFirstFigureOnRay(const CGdFigure& figure, const SGdPoint2& origin, const SGdPoint2& direction,
                             CGdFigure*& hit) const override;
  uint32_t GetStepBudget() const { return m_stepBudget; }
  void GetSchedulerLoad(uint32_t& nominal, uint32_t& used) const override;

  // --- Searches --------------------------------------------------------------
  // Scheduled: the caller owns the machine, which the scheduler runs.
  std::unique_ptr<CGdPathMachineRect> RequestRectPath(const SGdPoint2& start, const SGdPoint2& target,
                                                      uint32_t clearanceClass, const CGdEntityPositioned* mover);
  std::unique_ptr<CGdPathMachineRectRange> RequestRectRangePath(const SGdPoint2& start, const SGdPoint2& target,
                                                                float minRange, float maxRange,
                                                                uint8_t clearanceClass,
                                                                const CGdEntityPositioned* mover);
  // Immediate: finished when returned.
  std::unique_ptr<CGdPathMachineWalk> FindWalkPath(const CGdFigure* figure, const SGdPoint2& start,
                                                   const SGdPoint2& target, uint8_t clearanceClass, float radius,
                                                   uint32_t maximumSteps);
  std::unique_ptr<CGdPathMachineWalkRange> FindWalkRangePath(const CGdFigure* figure, const SGdPoint2& start,
                                                             const SGdPoint2& target, float minRange,
                                                             float maxRange, const CGdEntityPositioned* targetEntity,
                                                             uint8_t clearanceClass, float radius,
                                                             float targetRadius, uint32_t maximumSteps);
  std::unique_ptr<CGdPathMachineFly> FindFlyPath(const CGdFigure* figure, const SGdPoint2& start,
                                                 const SGdPoint2& target, float radius, uint32_t maximumSteps);
  std::unique_ptr<CGdPathMachineFlyRange> FindFlyRangePath(const CGdFigure* figure, const SGdPoint2& start,
                                                           const SGdPoint2& target, float minRange, float maxRange,
                                                           const CGdEntityPositioned* targetEntity, float radius,
                                                           float targetRadius, uint32_t maximumSteps);
  // The computer player's path, with its extra costs; empty without path.
  void FindPathAi(const SGdPoint2& start, const SGdPoint2& target, CGdPathWayPoints& out,
                  const CAiPathGoalRectWeight* weight);
  // One point on the shared side of each pair of consecutive rects (then
  // the target, when asked).
  static void BuildWayPoints(const SGdPoint2& start, const std::deque<CPathRect*>& rects, CGdPathWayPoints& out,
                             const SGdPoint2& target, bool appendTarget);

  // --- Lengths ---------------------------------------------------------------
  float GetPathLength(const SGdPoint2& start, const SGdPoint2& target, uint32_t maximumSteps) override;
  float GetRangePathLength(float fromX, float fromZ, float toX, float toZ, float minimum, float maximum) override;
  using IGdPathGrid::IsLineWalkable;
  bool IsLineWalkable(const SGdPoint2& a, const SGdPoint2& b, uint8_t clearanceClass, uint32_t sector) const override;
  // The same answer without the shortcut for two ends inside one rect: every
  // crossed rect collected and its entry and exit matched (tests compare).
  bool IsLineWalkableTraced(const SGdPoint2& a, const SGdPoint2& b, uint8_t clearanceClass, uint32_t sector) const;

  // --- Parts -----------------------------------------------------------------
  const CPathClearanceGrid& GetClearanceGrid() const { return m_clearance; }
  const CPathRectWorld& GetRectWorld() const { return m_world; }
  const CPathRectWorldMap& GetRectMap() const { return m_rectMap; }
  const CGdPathLLPMap& GetWalkMap() const { return m_walkMap; }
  // Immediate cell searches run so far (a figure for measurements; not
  // part of the game's state).
  uint64_t GetImmediateSearchCount() const { return m_immediateSearches; }
  CGdPathScheduler& GetScheduler() { return *m_scheduler; }
  const CGdPathScheduler& GetScheduler() const { return *m_scheduler; }
  size_t GetCachedLengthCount() const { return m_lengths.size(); }
  // Whether blocker changes apply at once: the game runs and the rects exist.
  bool IsLive() const;

  // The cell point of a map point; points that are not numbers or lie far
  // beyond any grid give a point outside every grid.
  static SPathPoint ToCell(const SGdPoint2& p) { return Guard(GdPathCellPoint(p)); }
  static SPathPoint Guard(const SPathPoint& cell);

 private:
  using RectPair = std::pair<uint32_t, uint32_t>;

  uint32_t SectorAt(const SPathPoint& cell) const;
  CPathRect* RectAt(const SPathPoint& cell) const;
  // Whether a ground point (metres) lies on a cell of the grid.
  bool IsOnGrid(const SGdPoint2& point) const;
  // A change of the rects: searches start over, lengths are measured anew.
  void OnRectsChanged();
  // From start along the rect path's side points to the target.
  static float MeasurePath(const SGdPoint2& start, const std::deque<CPathRect*>& rects, const SGdPoint2& target);

  uint32_t m_stepBudget = kStepBudget;
  std::map<RectPair, float> m_lengths;
  // Lengths asked again with the same arguments (as bits) while the path
  // world stays as it is: every change of blockers, pending footprints or
  // the map's blocking drops them all. The same numbers as measuring anew,
  // which changes nothing else while the world stays (a length measured
  // anew goes to m_lengths only when the first one did).
  struct SAskedLength {
    std::array<uint32_t, 7> bits;
    bool operator==(const SAskedLength&) const = default;
  };
  struct SAskedLengthHash {
    size_t operator()(const SAskedLength& k) const;
  };
  static constexpr size_t kMostAskedLengths = 4096;
  template <class Measure>
  float AskLength(const SAskedLength& key, Measure&& measure);
  void OnWorldChanging() { m_asked.clear(); }
  std::unordered_map<SAskedLength, float, SAskedLengthHash> m_asked;
  CPathClearanceGrid m_clearance;
  CPathRectWorld m_world;
  CPathRectWorldMap m_rectMap;
  CGdPathLLPMap m_walkMap;
  CGdPathAviaticLLPMap m_flyMap;
  bool m_built = false;
  uint64_t m_immediateSearches = 0;
  // Last: destroyed first, so that no search reports to a grid that is going.
  std::unique_ptr<CGdPathScheduler> m_scheduler;
};

// The factory of the plug-in record.
std::unique_ptr<IGdPathGrid> PathCreateGrid(uint32_t width, uint32_t height, const CGdBitGrid& blocking);
