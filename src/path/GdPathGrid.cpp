/*
 * Carries blocker and map changes into the rect world and passes queries on to the parts that can
 * answer them. Each change first drops the remembered answers to length questions. While IsLive
 * holds, it then alters the rects at once and restarts the scheduled searches; before that,
 * footprints are only queued by entity id. A full flush sets m_built, without which IsLive stays
 * false.
 */
#include "path/GdPathGrid.h"

#include <cmath>

#include "base/GeoTransform.h"
#include "gd/core/GdServices.h"
#include "gd/entity/GdEntityPositioned.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/world/GdBitGrid.h"
#include "gd/world/GdFreeSpot.h"
#include "path/GdPathFigures.h"

namespace {

// Grids hold at most 65535 cells a side.
uint16_t CellsOf(uint32_t worldCells) { return static_cast<uint16_t>(std::min<uint32_t>(2u * worldCells, 0xFFFFu)); }

SPathBlockingBitmap ViewOf(const CGdBitGrid& grid) {
  return {grid.GetWidth(), grid.GetHeight(), grid.GetWordsPerRow(), grid.GetWords()};
}

}  // namespace

// Members are built in the order of their declaration, and later ones take earlier ones: the world
// needs the clearance grid, and the rect map needs the world's quad tree. Reordering them in the
// class would hand out unbuilt parts. A map of 100 × 80 world cells gives 200 × 160 path cells.
CGdPathGrid::CGdPathGrid(uint32_t width, uint32_t height, const CGdBitGrid& blocking)
    : m_clearance(CellsOf(width), CellsOf(height)),
      m_world(CellsOf(width), CellsOf(height), ViewOf(blocking), m_clearance),
      m_rectMap(&m_world.GetQuadTree()),
      m_walkMap(&m_clearance, kGdPathCellSize),
      m_flyMap(&m_clearance, kGdPathCellSize),
      m_scheduler(std::make_unique<CGdPathScheduler>(*this, GetGdTriggerManager())) {}

CGdPathGrid::~CGdPathGrid() = default;

CGdPathGrid* CGdPathGrid::Get() { return dynamic_cast<CGdPathGrid*>(GetGdPathGrid()); }

std::unique_ptr<IGdPathGrid> PathCreateGrid(uint32_t width, uint32_t height, const CGdBitGrid& blocking) {
  return std::make_unique<CGdPathGrid>(width, height, blocking);
}

SPathPoint CGdPathGrid::Guard(const SPathPoint& cell) {
  // Beyond this no grid reaches, and the rect world would lower the point
  // onto its last row or column.
  constexpr float kFar = 65536.0f;
  // The comparisons are negated so that a coordinate that is not a number fails as well. A cell x
  // of 70000 gives (-1, -1), which lies outside every grid.
  if (!(std::fabs(cell.x) < kFar) || !(std::fabs(cell.y) < kFar)) return {-1.0f, -1.0f};
  return cell;
}

bool CGdPathGrid::IsLive() const {
  const CGdIdAdministration* ids = GetGdIdAdministration();
  // Without an id administration there is no game state to ask, and built rects are enough.
  return m_built && (!ids || ids->GetState() == kGdStateRunning);
}

// Leaves the remembered answers in m_asked alone; callers drop them through OnWorldChanging
// beforehand.
void CGdPathGrid::OnRectsChanged() {
  m_scheduler->RestartAll();
  m_lengths.clear();
}

// --- Blocking ---------------------------------------------------------------

void CGdPathGrid::AddBlocker(CGdEntityPositioned& entity, const CGeoMesh* mesh, const CGeoMesh* placementMesh) {
  OnWorldChanging();
  if (IsLive()) {
    m_world.AddFootprint(entity.GetId(), entity.GetTransform(), mesh, placementMesh, true);
    m_scheduler->RestartAll();
  } else {
    m_world.QueueFootprint(entity.GetId(), entity.GetTransform(), mesh);
  }
  m_lengths.clear();
}

void CGdPathGrid::RemoveBlocker(CGdEntityPositioned& entity, const CGeoMesh* mesh) {
  OnWorldChanging();
  if (IsLive()) {
    // Uses the entity's present transform, so the entity must still stand where its footprint was
    // added. After a move, RemoveBlockerAt with the old transform is the one to call.
    RemoveBlockerAt(entity, mesh, entity.GetTransform());
  } else {
    m_world.UnqueueFootprint(entity.GetId());
  }
  m_lengths.clear();
}

// Alters the rects without asking IsLive, unlike RemoveBlocker, so that decision rests with the
// caller.
void CGdPathGrid::RemoveBlockerAt(CGdEntityPositioned& entity, const CGeoMesh* mesh, const CGeoTransform& transform) {
  OnWorldChanging();
  m_world.RemoveFootprint(entity.GetId(), transform, mesh, true);
  OnRectsChanged();
}

// Expects the entity to carry its new transform already; the old one comes in as an argument and
// serves to find the footprint to remove. Before the game is live, the queued footprint is simply
// replaced.
void CGdPathGrid::MoveBlocker(CGdEntityPositioned& entity, const CGeoMesh* mesh, const CGeoTransform& oldTransform,
                              const CGeoMesh* placementMesh) {
  OnWorldChanging();
  const CGeoTransform now = entity.GetTransform();
  if (IsLive()) {
    // Only a move in height changes nothing on the ground.
    bool same = now.translation.x == oldTransform.translation.x && now.translation.z == oldTransform.translation.z;
    // Exact comparison: the slightest turn counts as a move, while a lift from height 0 to 2
    // leaves same true and the rects and searches untouched.
    for (int r = 0; r < 3 && same; ++r) {
      for (int c = 0; c < 3 && same; ++c) same = now.rotation.m[r][c] == oldTransform.rotation.m[r][c];
    }
    if (!same) {
      RemoveBlockerAt(entity, mesh, oldTransform);
      AddBlocker(entity, mesh, placementMesh);
    }
  } else {
    m_world.UnqueueFootprint(entity.GetId());
    m_world.QueueFootprint(entity.GetId(), now, mesh);
  }
  m_lengths.clear();
}

void CGdPathGrid::FlushPendingBlockers(bool incremental) {
  OnWorldChanging();
  m_world.FlushQueuedFootprints(incremental);
  if (!incremental) {
    // Only a full flush opens the way for immediate changes; an incremental one leaves m_built as
    // it was.
    m_built = true;
    // Rects of an earlier build are gone: searches over them start over.
    m_scheduler->RestartAll();
  }
}

void CGdPathGrid::UpdateWorldArea(int32_t x0, int32_t y0, int32_t x1, int32_t y1, bool set) {
  OnWorldChanging();
  // Corners are inclusive. An area wholly below zero must end here, since its upper corner would
  // turn into a huge number when cast to unsigned. One that only begins below zero is cut: (-3,
  // -2) to (4, 5) becomes (0, 0) to (4, 5).
  if (x1 < 0 || y1 < 0 || x0 > x1 || y0 > y1) return;
  const uint32_t ax0 = static_cast<uint32_t>(std::max(x0, 0));
  const uint32_t ay0 = static_cast<uint32_t>(std::max(y0, 0));
  // A running game gets its rects and sectors rebuilt at once, not only the
  // cells: searches and lengths over the old ones start over.
  const bool live = IsLive();
  if (set) {
    m_world.OnWorldAreaBlocked(ax0, ay0, static_cast<uint32_t>(x1), static_cast<uint32_t>(y1), live);
  } else {
    m_world.OnWorldAreaFreed(ax0, ay0, static_cast<uint32_t>(x1), static_cast<uint32_t>(y1), live);
  }
  if (live) OnRectsChanged();
}

// --- Queries ----------------------------------------------------------------

uint32_t CGdPathGrid::SectorAt(const SPathPoint& cell) const {
  // Guarded here because GetSectorAtCell passes cell points on as they come. Points from ToCell go
  // through a second time unchanged. The result 0 stands for a point without a sector.
  const CPathSector* s = m_world.GetSector(Guard(cell));
  return s ? s->GetId() : 0;
}

uint32_t CGdPathGrid::GetSectorAtCell(const SGdPoint2& cell) const { return SectorAt({cell.x, cell.y}); }

uint8_t CGdPathGrid::GetClearanceAtCell(const SGdPoint2& cell) const { return m_world.GetClearance({cell.x, cell.y}); }

uint8_t CGdPathGrid::GetClearanceOfCell(uint32_t x, uint32_t y) const {
  // Cells outside the grid count as blocked, and the test keeps GetCell within its bounds.
  return x < m_clearance.GetWidth() && y < m_clearance.GetHeight() ? m_clearance.GetCell(x, y)
                                                                  : CPathClearanceGrid::kBlocked;
}

bool CGdPathGrid::IsFootprintWalkable(std::span<const SGeoSpan> spans, int32_t dx, int32_t dy) const {
  return m_world.IsFootprintWalkable(spans, dx, dy);
}

bool CGdPathGrid::IsSpotTakenByFigure(const CGdFigure& figure, const SGdPoint2& point) const {
  return GdIsSpotTakenByFigure(point, figure.GetCylinderRadius(), figure.IsFlying(), &figure);
}

float CGdPathGrid::FindFirstFigureOnRay(const CGdFigure& figure, const SGdPoint2& origin, const SGdPoint2& direction,
                                        CGdFigure*& hit) const {
  return GdPathFindFirstFigureOnRay(figure, origin, direction, hit);
}

void CGdPathGrid::GetSchedulerLoad(uint32_t& nominal, uint32_t& used) const {
  nominal = m_scheduler->GetNominalBudget();
  // Unsigned arithmetic still gives the right sum when the budget is overdrawn: a nominal 100 with
  // -20 remaining yields 120 used.
  used = nominal - static_cast<uint32_t>(m_scheduler->GetRemainingBudget());
}
