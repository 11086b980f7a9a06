#pragma once
// The path grid of a running game (0.7 m cells, sectors, clearance classes)
// as the simulation uses it. The world creates it for the map size from its
// merged blocking grid and tells it which areas changed; blocking entities
// register their footprints with it; make-way placement, the free-spot
// search, commands and aspects ask it for sectors, clearances and path
// lengths. Path finding implements it and plugs its factory into the plug-in
// record; without one, the world runs without a path grid.
//
// 2D points are map points (world x, world z) in metres.

#include <cstdint>
#include <span>

#include "base/GeoVector3.h"
#include "gd/core/GdPoint2.h"

class CGdBitGrid;
class CGdEntityPositioned;
class CGdFigure;
class CGeoMesh;
class CGeoTransform;
struct SGeoSpan;

class IGdPathGrid {
 public:
  virtual ~IGdPathGrid() = default;

  // --- Blocking --------------------------------------------------------------
  // Footprints of blocking entities (buildings, blocking objects) at their
  // current transform. In a running game they change the rects at once and
  // restart every search; while a game is built or loaded they wait in a
  // queue until FlushPendingBlockers. A placement mesh (player buildings)
  // says the footprint cuts no passage. Every change empties the path-length
  // cache.
  virtual void AddBlocker(CGdEntityPositioned& entity, const CGeoMesh* mesh, const CGeoMesh* placementMesh) = 0;
  virtual void RemoveBlocker(CGdEntityPositioned& entity, const CGeoMesh* mesh) = 0;
  // As placed with the given transform (running games only).
  virtual void RemoveBlockerAt(CGdEntityPositioned& entity, const CGeoMesh* mesh, const CGeoTransform& transform) = 0;
  // The entity has moved from the old transform to its current one.
  virtual void MoveBlocker(CGdEntityPositioned& entity, const CGeoMesh* mesh, const CGeoTransform& oldTransform,
                           const CGeoMesh* placementMesh) = 0;
  // Applies the queued footprints; false also builds every rect and sector
  // (once the game runs).
  virtual void FlushPendingBlockers(bool incremental) = 0;
  // World cells x0..x1, y0..y1 (inclusive) have had blocking flags set
  // (`set`) or cleared.
  virtual void UpdateWorldArea(int32_t x0, int32_t y0, int32_t x1, int32_t y1, bool set) = 0;

  // --- Queries -----------------------------------------------------------------
  // Sector of the cell under a point (x, z of a 3D point); 0 where no rect is.
  virtual uint32_t GetSector(const CGeoVector3& point) const = 0;
  // Of a cell point (cell units).
  virtual uint32_t GetSectorAtCell(const SGdPoint2& cell) const = 0;
  // Two points in no rect count as one sector.
  virtual bool AreInSameSector(const SGdPoint2& a, const SGdPoint2& b) const = 0;
  // The two-point reachability test: both points lie in one region (the
  // same non-zero sector). No line is traced: a mover paths around what
  // stands between.
  bool IsLineWalkable(const SGdPoint2& a, const SGdPoint2& b) const {
    const uint32_t sector = GetSector(CGeoVector3(a.x, 0.0f, a.y));
    return sector != 0 && sector == GetSector(CGeoVector3(b.x, 0.0f, b.y));
  }
  // Clearance class under a point: 0 blocked or outside, 1 next to blocking, 3 free.
  virtual uint8_t GetClearance(const CGeoVector3& point) const = 0;
  virtual uint8_t GetClearanceOfCell(uint32_t x, uint32_t y) const = 0;
  // Every cell of the spans, shifted by (dx, dy) cells, inside and walkable.
  virtual bool IsFootprintWalkable(std::span<const SGeoSpan> spans, int32_t dx, int32_t dy) const = 0;
  // Another living figure of the same flying state overlaps a figure standing there.
  virtual bool IsSpotTakenByFigure(const CGdFigure& figure, const SGdPoint2& point) const = 0;
  // Search steps the scheduler may spend per step, and those spent this step.
  virtual void GetSchedulerLoad(uint32_t& nominal, uint32_t& used) const = 0;

  // --- Path lengths --------------------------------------------------------------
  // Metres along the rect path of a class-1 mover; 100000 without path.
  virtual float GetPathLength(const SGdPoint2& start, const SGdPoint2& target, uint32_t maximumSteps) = 0;
  // The same between two entities' ground positions.
  float GetPathLengthBetween(const CGdEntityPositioned& a, const CGdEntityPositioned& b, uint32_t maximumSteps);
  // To within {minimum, maximum} metres of the target; 0 without path.
  virtual float GetRangePathLength(float fromX, float fromZ, float toX, float toZ, float minimum,
                                   float maximum) = 0;
  // The straight line from a to b crosses only rects of the sector with at
  // least the class, without gaps.
  virtual bool IsLineWalkable(const SGdPoint2& a, const SGdPoint2& b, uint8_t clearanceClass,
                              uint32_t sector) const = 0;

  // The nearest living figure of the figure's flying state (the figure
  // itself aside) that a ray from `origin` along `direction` (its length is
  // the reach) meets, both as circles (the other's size-class radius plus
  // the figure's): the distance along the ray, with `hit` set; 1.1754944e-38
  // when the origin already overlaps one; 3.4028235e38 and null without.
  virtual float FindFirstFigureOnRay(const CGdFigure& figure, const SGdPoint2& origin, const SGdPoint2& direction,
                                     CGdFigure*& hit) const;
};

// Whether b is in range of a: with min and max different (or either not a
// number) min <= d <= max; with them equal, d within the two radii plus 1.0
// (0.8 when tight). d is measured in double and compared as a float.
bool GdPathIsWithinRange(const SGdPoint2& a, const SGdPoint2& b, float minimum, float maximum, float radiusA,
                         float radiusB, bool tight);

// What the path searches ask of a dialog aspect (type 2): a figure whose
// dialog is enabled blocks the cell searches of others. A dialog aspect
// implements it; one that does not counts as enabled.
class IGdDialogState {
 public:
  virtual ~IGdDialogState() = default;
  virtual uint32_t IsEnabled() const = 0;
};

// Releases the running game's grid.
void GdDestroyPathGrid();
// Replaces the running game's grid with a new one for a map of x × y world
// cells over its merged blocking grid (none without a plugged-in factory).
void GdCreatePathGrid(uint32_t x, uint32_t y, const CGdBitGrid& blockMerged);
