/*
 * Walks a figure to a point on the ground in a loop of states. A rect search yields coarse way
 * points, each leg towards one of them gets its own cell search, and FollowPath steps along the
 * cells until IsAtGoal holds. The stages are tied together by the states they return and by two
 * lists: m_wayPointsHLP for the way points still ahead and m_wayPointsLLP for the cells of the
 * current leg. The simple follower below skips all planning and takes one straight step per
 * update.
 */
#include "path/GdPathFollowerGoto.h"

#include <cmath>
#include <stdexcept>

#include "base/BaseStream.h"
#include "gd/entity/GdFigure.h"
#include "path/GdPathGrid.h"

namespace {
float Distance(const SGdPoint2& a, const SGdPoint2& b) { return GdPathDistance(a, b); }
}  // namespace

// The goal counts only when no points are left. From (0,0) over (3,0) and (3,4) the result is 3 +
// 4 = 7, wherever the goal lies.
float GdPathRemainingLength(const SGdPoint2& from, const std::deque<SGdPoint2>& points, const SGdPoint2& goal) {
  if (points.empty()) return Distance(from, goal);
  float length = Distance(from, points.front());
  for (size_t i = 1; i < points.size(); ++i) length += Distance(points[i - 1], points[i]);
  return length;
}

// --- CGdPathFollowerGoto -------------------------------------------------------------------

CGdPathFollowerGoto::CGdPathFollowerGoto(CGdFigure* figure, const CGdTarget& target)
    : CGdPathFollowerBase(kGdPathFollowerGoto, figure, target) {
  if (Distance(Position(), TargetPosition()) <= kArrivalDistance) {
    m_finished = 1;
    m_state = kGdPathStateArrived;
    return;
  }
  // The search may refuse at once, so a new follower can already be failed or unreachable before
  // its first Update.
  m_state = StartHighLevelSearch();
}

CGdPathFollowerGoto::CGdPathFollowerGoto(CGdFigure* figure, CBaseStreamInputSeekable& in)
    : CGdPathFollowerBase(kGdPathFollowerGoto, figure, in) {
  if (StreamRead<uint8_t>(in) != kVersion) {
    throw std::runtime_error("CGdPathFollowerGoto::CGdPathFollowerGoto - wrong Version");
  }
  // Tells which search was pending when saving; Update acts on it once and then clears it.
  m_mode = StreamRead<uint8_t>(in);
}

uint8_t CGdPathFollowerGoto::PendingSearch() const { return m_highLevel ? 1 : (m_lowLevel ? 2 : 0); }

void CGdPathFollowerGoto::Save(CBaseStreamOutput& out, uint32_t mode) {
  CGdPathFollowerBase::Save(out, mode);
  StreamWrite<uint8_t>(out, kVersion);
  StreamWrite<uint8_t>(out, PendingSearch());
}

void CGdPathFollowerGoto::WriteCrc(CBaseStreamOutput& out) {
  WriteKindAndCrc(out);
  // Searches are not saved: a loaded follower has none pending.
  StreamWrite<uint8_t>(out, ChecksumAsLoaded() ? 0 : PendingSearch());
}

void CGdPathFollowerGoto::Dump(CBaseStreamTextOutput& out) {
  DumpHead(out, "CGdPathFollowerGoto");
  CGdPathFollowerBase::Dump(out);
  const uint8_t pending = PendingSearch();
  // The colon is printed only with a pending search: "Mode:2" for a cell search, "Mode0" for none.
  out.Write((pending ? "Mode:" : "Mode") + std::to_string(pending) + "\n");
  DumpTail(out, "CGdPathFollowerGoto");
}

// Returns -1 while the rect search runs, because its start has cleared the way points. The cells
// of the current leg are not counted; the length starts with the straight line to the next way
// point.
float CGdPathFollowerGoto::GetRemainingPathLength() {
  if (m_highLevel) return -1.0f;
  return GdPathRemainingLength(Position(), m_wayPointsHLP, m_goal);
}

uint32_t CGdPathFollowerGoto::Update() {
  RefreshSizeClass();
  // A cell search pending in the record is begun again from where the figure stands. The returned
  // state is dropped, and clearing m_mode afterwards keeps this from happening on each update.
  if (m_mode == 2) StartLowLevelSearch();
  m_mode = 0;
  ClearStepFlags();
  return RunStates([this](uint32_t state) -> uint32_t {
    switch (state) {
      case kGdPathStateWaitHighLevel:
        return WaitHighLevelSearch();
      case kGdPathStateWaitLowLevel:
        return WaitLowLevelSearch();
      case kGdPathStateNextLeg:
        // The way point just passed must go first, or the new leg could be planned back to it.
        DropPassedHighLevelWaypoint();
        return StartLowLevelSearch();
      case kGdPathStateFollow:
        return FollowPath();
      case kGdPathStateTurning:
        return TurnToTarget();
      case kGdPathStateSwapping:
        return UpdateSwapping();
      case kGdPathStateReplan:
        return StartHighLevelSearch();
      default:
        return state;
    }
  });
}

bool CGdPathFollowerGoto::IsAtGoal() {
  if (m_finished) return true;
  if (Distance(Position(), m_goal) < kArrivalDistance) return true;
  // With m_figureBlocking set, being on the last cell point of the last leg is near enough; the
  // exact goal may be occupied.
  return m_figureBlocking && m_wayPointsHLP.empty() && m_wayPointsLLP.size() <= 1;
}

bool CGdPathFollowerGoto::ResolveBlocker() { return ResolveBlockerWith(true, true); }

// Only a plain world point is tested, for clearance and for lying in the figure's own sector;
// targets of other categories pass here.
bool CGdPathFollowerGoto::IsTargetPassable() {
  if (m_target.ref.category != kGdCategoryWorld) return true;
  const CGdPathGrid* grid = CGdPathGrid::Get();
  if (!grid) return false;
  const SGdPoint2 t = m_target.GetPoint();
  return grid->GetClearance(t) >= m_radiusType && grid->GetSector(t) == grid->GetSector(Position());
}

uint32_t CGdPathFollowerGoto::StartHighLevelSearch() {
  if (!EnsureStartCellPassable()) return kGdPathStateUnreachable;
  m_problemCounter = 0;
  m_wayPointsHLP.clear();
  // The goal is read anew for each plan, as the target may have moved since the last one.
  m_goal = TargetPosition();
  if (!IsTargetPassable()) return kGdPathStateFailed;
  CGdPathGrid* grid = CGdPathGrid::Get();
  if (!grid) return kGdPathStateUnreachable;
  m_highLevel = grid->RequestRectPath(Position(), m_goal, m_radiusType, m_figure);
  return kGdPathStateWaitHighLevel;
}

uint32_t CGdPathFollowerGoto::WaitHighLevelSearch() {
  if (!m_highLevel || !m_highLevel->IsFinished()) {
    SetFigureFlags(CGdFigure::kFlagStanding);
    return kGdPathStateWaitHighLevel;
  }
  uint32_t next = kGdPathStateUnreachable;
  if (m_highLevel->IsPathFound()) {
    const std::deque<CPathRect*> rects = m_highLevel->GetPath();
    CGdPathGrid::BuildWayPoints(Position(), rects, m_wayPointsHLP, m_goal, false);
    const CGdPathGrid* grid = CGdPathGrid::Get();
    // Where the figure fits at the goal, the last built point gives way to the exact goal: A, B, C
    // becomes A, B, goal. Elsewhere the walk ends at the last built point. An empty list gains the
    // goal and so still counts as a path.
    if (grid && grid->GetClearance(m_goal) >= m_radiusType) {
      if (!m_wayPointsHLP.empty()) m_wayPointsHLP.pop_back();
      m_wayPointsHLP.push_back(m_goal);
    }
    next = m_wayPointsHLP.empty() ? kGdPathStateUnreachable : kGdPathStateNextLeg;
  }
  // Released after the rects have been used; GetRemainingPathLength and PendingSearch take a set
  // pointer for a running search.
  m_highLevel.reset();
  return next;
}

uint32_t CGdPathFollowerGoto::StartLowLevelSearch() {
  m_problemCounter = 0;
  m_goal = TargetPosition();
  SelectNextHighLevelWaypoint();
  m_wayPointsLLP.clear();
  m_startPosition = m_figure->GetWorldPosition();
  CGdPathGrid* grid = CGdPathGrid::Get();
  if (!grid) return kGdPathStateUnreachable;
  // The plane of the path grid is world x and z, so z becomes the second coordinate.
  m_lowLevel = grid->FindWalkPath(m_figure, {m_startPosition.x, m_startPosition.z}, m_wayPointHLP,
                                  m_figure->GetSizeClass(), m_figure->GetCylinderRadius(), kMaxLowLevelSteps);
  return kGdPathStateWaitLowLevel;
}

uint32_t CGdPathFollowerGoto::WaitLowLevelSearch() {
  // When no path was found, the callback sends the figure to the closed node of least cost, if
  // that beats the start.
  return TakeCellSearch(m_lowLevel, true, true, true,
                        [this](const CGdPathMachineWalk& m) { return ApproachBestNode(GdPathBestNodeCells(m)); });
}

uint32_t CGdPathFollowerGoto::FollowPath() {
  if (!IsGoalPassable()) return kGdPathStateFailed;
  DropPassedLowLevelWaypoints();
  SelectLowLevelWaypoint();
  // A way point out of reach voids the whole plan, so the rect search runs again; too many
  // problems on the way redo just the leg.
  if (!IsWaypointReachable()) return StartHighLevelSearch();
  if (m_problemCounter == kProblemLimit) return StartLowLevelSearch();
  if (m_movetoBestNode == 0) {
    // Replans early so that the figure need not stop between legs: with way points left, 12 cells
    // trigger it and 13 do not. The last leg is walked to its end.
    if (!m_wayPointsHLP.empty() && m_wayPointsLLP.size() < 13) return StartLowLevelSearch();
  } else if (m_wayPointsLLP.size() == 1) {
    m_movetoBestNode = 0;
    return StartLowLevelSearch();
  }
  if (!MoveStep()) {
    SetFigureFlags(CGdFigure::kFlagStanding);
    return kGdPathStateFollow;
  }
  if (m_swap) return kGdPathStateSwapping;
  return IsAtGoal() ? kGdPathStateArrived : kGdPathStateFollow;
}

// --- CGdPathFollowerGotoSimple ---------------------------------------------------------------

CGdPathFollowerGotoSimple::CGdPathFollowerGotoSimple(CGdFigure* figure, CBaseStreamInputSeekable& in)
    : CGdPathFollowerBase(kGdPathFollowerGotoSimple, figure, in) {
  // Read to move the stream past the byte, even though its value is not used.
  StreamRead<uint8_t>(in);
}

void CGdPathFollowerGotoSimple::Save(CBaseStreamOutput& out, uint32_t mode) {
  CGdPathFollowerBase::Save(out, mode);
  StreamWrite<uint8_t>(out, kVersion);
}

void CGdPathFollowerGotoSimple::WriteCrc(CBaseStreamOutput& out) {
  WriteKindAndCrc(out);
}

void CGdPathFollowerGotoSimple::Dump(CBaseStreamTextOutput& out) {
  DumpHead(out, "CGdPathFollowerGotoSimple");
  CGdPathFollowerBase::Dump(out);
  DumpTail(out, "CGdPathFollowerGotoSimple");
}

uint32_t CGdPathFollowerGotoSimple::Update() { return StepStraight(false); }
