/*
 * Walks a figure until it stands within a distance band around a target, with both radii taken
 * into account. The base class runs the state loop of rect search, cell search per leg and
 * following, while the four kinds differ in how rects become way points, when the figure has
 * arrived and when a moved target forces a new plan. Each kind's constructor for a new walk ends
 * with Begin, which either finishes, turns or requests the first search. m_goal holds the target's
 * position as last planned for; comparing it with the live position shows whether the target has
 * moved.
 */
#include "path/GdPathFollowerGotoRange.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "base/BaseChecksum32.h"
#include "base/BaseStream.h"
#include "gd/aspect/GdAspect.h"
#include "gd/core/GdDump.h"
#include "gd/core/GdServices.h"
#include "gd/entity/GdEntity.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/world/GdFreeSpot.h"
#include "gd/world/GdPathGrid.h"
#include "path/GdPathFollowerGoto.h"
#include "path/GdPathGrid.h"

namespace {

// Lets the shared Dump print the name of the kind; a kind not listed gets the name of the last
// one.
const char* RangeClassName(uint8_t kind) {
  switch (kind) {
    case kGdPathFollowerGotoRangeResource:
      return "CGdPathFollowerGotoRangeResource";
    case kGdPathFollowerGotoRangeMelee:
      return "CGdPathFollowerGotoRangeMelee";
    case kGdPathFollowerGotoRangeRange:
      return "CGdPathFollowerGotoRangeRange";
    default:
      return "CGdPathFollowerGotoRangeOther";
  }
}
}  // namespace

// --- the range base ---------------------------------------------------------------------------

CGdPathFollowerGotoRange::CGdPathFollowerGotoRange(uint8_t kind, CGdFigure* figure, const CGdTarget& target,
                                                   const SGdRange& range)
    : CGdPathFollowerBase(kind, figure, target), m_range(range) {
  // The state is left to Begin, which the kinds call. Called from here, a virtual such as
  // StartHighLevelSearch would not reach a kind's override, as the derived object does not exist
  // yet.
  MeasureRangeTarget(kResourceRadius, m_targetEntity, m_targetRadius);
}

// Reads in the order in which Save writes. The kinds' loading constructors do not call Begin, so
// loading requests no search.
CGdPathFollowerGotoRange::CGdPathFollowerGotoRange(uint8_t kind, CGdFigure* figure, CBaseStreamInputSeekable& in)
    : CGdPathFollowerBase(kind, figure, in) {
  ReadRangeBlock(in, "CGdPathFollowerGotoRange::CGdPathFollowerGotoRange - wrong Version", m_targetEntity,
                 m_targetRadius, m_range);
  // The kind's own version byte, not looked at.
  StreamRead<uint8_t>(in);
}

void CGdPathFollowerGotoRange::Save(CBaseStreamOutput& out, uint32_t mode) {
  CGdPathFollowerBase::Save(out, mode);
  WriteRangeBlock(out, m_targetEntity, m_targetRadius, m_range, PendingSearch());
  // The kind's version byte, which the loading constructor takes off the stream last.
  StreamWrite<uint8_t>(out, 1);
}

void CGdPathFollowerGotoRange::WriteCrc(CBaseStreamOutput& out) {
  WriteKindAndCrc(out);
  // Searches are not saved: a loaded follower has none pending.
  StreamWriteRun(out, static_cast<uint32_t>(m_targetEntity), m_targetRadius, m_range.minimum, m_range.maximum,
                 static_cast<uint8_t>(ChecksumAsLoaded() ? 0 : PendingSearch()));
}

void CGdPathFollowerGotoRange::Dump(CBaseStreamTextOutput& out) {
  const char* name = RangeClassName(GetKind());
  DumpHead(out, name);
  // The checksum takes the place of an output stream, so WriteCrc feeds its values into it and the
  // dump shows the sum of just what WriteCrc covers.
  CBaseChecksum32 crc;
  WriteCrc(crc);
  out.Write("# CGdPathFollowerGotoRange#\n");
  GdDumpLine(out, "Crc", crc.GetValue());
  CGdPathFollowerBase::Dump(out);
  const uint8_t pending = PendingSearch();
  out.Write((pending ? "Mode:" : "Mode") + std::to_string(pending) + "\n");
  out.Write("TargetEntity" + std::to_string(m_targetEntity) + "\n");
  out.Write("TargetRadius" + GdFormatFloat(m_targetRadius) + "\n");
  out.Write("Range:" + GdFormatFloat(m_range.minimum) + GdFormatFloat(m_range.maximum) + "\n");
  // The blocks are nested, so the inner one of the base is closed before that of the kind.
  DumpTail(out, "CGdPathFollowerGotoRange");
  DumpTail(out, name);
}

// Sets the first state. In range, the figure has arrived if it already faces the target, else it
// turns on the spot; out of range, the rect search starts.
void CGdPathFollowerGotoRange::Begin() {
  if (InRange(false)) {
    const SGdPoint2 p = Position();
    const SGdPoint2 t = TargetPosition();
    if (TurnTowards({t.x - p.x, t.y - p.y})) {
      m_finished = 1;
      m_state = kGdPathStateArrived;
    } else {
      m_state = kGdPathStateTurning;
    }
  } else if (GetKind() == kGdPathFollowerGotoRangeMelee) {
    SGdPoint2 spot;
    // Only the existence of a spot matters here; the spot itself is dropped and the search still
    // heads for the target.
    if (FindFreeSpotAroundTarget(*m_figure, m_goal, m_targetRadius, spot)) {
      m_state = StartHighLevelSearch();
    } else {
      SetFigureFlags(CGdFigure::kFlagStanding);
      m_state = kGdPathStateFailed;
    }
  } else {
    m_state = StartHighLevelSearch();
  }
  if (GetKind() == kGdPathFollowerGotoRangeRange) {
    // Keeps the maximum at least half a metre above the sum of the radii: with radii 0.5 and 0.7 a
    // maximum of 1.0 becomes 1.7. This comes after the range test above, which has used the
    // maximum as given.
    m_range.maximum = std::max(m_range.maximum, m_radius + m_targetRadius + 0.5f);
  }
}

// The tight test measures to where the target is now, the other one to m_goal, the position of the
// last plan.
bool CGdPathFollowerGotoRange::InRange(bool tight) {
  return GdPathIsWithinRange(Position(), tight ? TargetPosition() : m_goal, m_range.minimum, m_range.maximum, m_radius,
                             m_targetRadius, tight);
}

uint32_t CGdPathFollowerGotoRange::Update() {
  ClearStepFlags();
  ResumeAfterLoad();
  RefreshSizeClass();
  return RunStates([this](uint32_t state) -> uint32_t {
    switch (state) {
      case kGdPathStateWaitHighLevel:
        return WaitHighLevelSearch();
      case kGdPathStateWaitLowLevel:
        return WaitLowLevelSearch();
      // Entered once the rects have become way points. Dropping a passed one has to come before
      // the leg's search picks its way point from the list.
      case kGdPathStateNextLeg:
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

void CGdPathFollowerGotoRange::ResumeAfterLoad() {
  // Unlike the goto follower, which begins a pending cell search again, this only clears the mark.
  if (m_mode == 1 || m_mode == 2) m_mode = 0;
}

float CGdPathFollowerGotoRange::GetRemainingPathLength() {
  // The way points are cleared when a rect search starts, so there is no length to give until it
  // ends.
  if (m_highLevel) return -1.0f;
  return GdPathRemainingLength(Position(), m_wayPointsHLP, m_goal);
}

bool CGdPathFollowerGotoRange::IsAtGoal() {
  if (m_finished || InRange(true)) return true;
  // Running out of both lists also ends the walk, whether or not the band has been reached.
  return m_wayPointsHLP.empty() && m_wayPointsLLP.empty();
}

bool CGdPathFollowerGotoRange::HasTargetMoved() {
  const SGdPoint2 t = TargetPosition();
  if (t == m_goal) return false;
  // On the way, a move counts only when it is large measured against the maximum range. On the
  // last cell point of the last leg any move counts, so that the figure does not stop where the
  // target used to be.
  if (MovedBeyondRange(t, m_range.maximum, true)) return true;
  return m_wayPointsHLP.empty() && m_wayPointsLLP.size() == 1;
}

void CGdPathFollowerGotoRange::SelectNextHighLevelWaypoint() {
  CGdPathFollowerBase::SelectNextHighLevelWaypoint();
  // Once the chosen way point lies nearer to the goal than the maximum range, the leg goes for the
  // goal itself: with a maximum of 5 and a way point 3 m from the goal, the rest of the list is
  // dropped. A minimum above zero rules this out, because the goal itself would then be too close.
  if (m_range.minimum == 0.0f && m_range.maximum > GdPathDistance(m_goal, m_wayPointHLP)) {
    m_wayPointHLP = m_goal;
    m_wayPointsHLP.clear();
  }
}

uint32_t CGdPathFollowerGotoRange::StartHighLevelSearch() {
  if (!EnsureStartCellPassable()) return kGdPathStateUnreachable;
  m_problemCounter = 0;
  m_wayPointsHLP.clear();
  // From here on m_goal stays fixed until the next plan, and HasTargetMoved compares the live
  // target with it.
  m_goal = TargetPosition();
  if (!IsTargetPassable()) return kGdPathStateUnreachable;
  CGdPathGrid* grid = CGdPathGrid::Get();
  if (!grid) return kGdPathStateUnreachable;
  m_highLevel = grid->RequestRectRangePath(Position(), m_goal, m_range.minimum, m_range.maximum, m_radiusType, m_figure);
  return kGdPathStateWaitHighLevel;
}

// The same request with a range of the caller's choice, but without the tests of the start cell
// and the target that StartHighLevelSearch makes first.
uint32_t CGdPathFollowerGotoRange::StartRangeSearch(const SGdRange& range) {
  m_problemCounter = 0;
  m_wayPointsHLP.clear();
  m_goal = TargetPosition();
  CGdPathGrid* grid = CGdPathGrid::Get();
  if (!grid) return kGdPathStateUnreachable;
  m_highLevel = grid->RequestRectRangePath(Position(), m_goal, range.minimum, range.maximum, m_radiusType, m_figure);
  return kGdPathStateWaitHighLevel;
}

uint32_t CGdPathFollowerGotoRange::StartLowLevelRange(bool lastLegOnly, bool withEntity) {
  m_problemCounter = 0;
  // Has to come before the range is chosen below, as the selection can shorten or empty the list
  // whose size decides there. m_goal is not refreshed: the leg belongs to the plan made for it,
  // and FollowWith replans when the target has moved too far.
  SelectNextHighLevelWaypoint();
  m_wayPointsLLP.clear();
  m_startPosition = m_figure->GetWorldPosition();
  // The band lies around the goal, not around a way point in between. With lastLegOnly and two or
  // more way points left, the leg therefore gets a default range; with one or none it gets the
  // real one.
  const SGdRange range = !lastLegOnly || m_wayPointsHLP.size() < 2 ? m_range : SGdRange{};
  // Stays null when the caller wants no entity, or when the id does not lead to a positioned one.
  const auto* entity = withEntity ? dynamic_cast<const CGdEntityPositioned*>(EntityById(m_targetEntity)) : nullptr;
  CGdPathGrid* grid = CGdPathGrid::Get();
  if (!grid) return kGdPathStateUnreachable;
  m_lowLevel = grid->FindWalkRangePath(m_figure, {m_startPosition.x, m_startPosition.z}, m_wayPointHLP,
                                       range.minimum, range.maximum, entity, m_radiusType, m_radius, m_targetRadius,
                                       kMaxLowLevelSteps);
  return kGdPathStateWaitLowLevel;
}

// The shared wait for the rect search: the figure stands until it is finished, and a search
// without path ends as unreachable. On success `build` turns the rects into way points; it has to
// run before the search is released, as the rects come from it.
template <class Build>
uint32_t CGdPathFollowerGotoRange::WaitRects(Build&& build) {
  if (!m_highLevel || !m_highLevel->IsFinished()) {
    SetFigureFlags(CGdFigure::kFlagStanding);
    return kGdPathStateWaitHighLevel;
  }
  if (!m_highLevel->IsPathFound()) {
    SetFigureFlags(CGdFigure::kFlagStanding);
    m_highLevel.reset();
    return kGdPathStateUnreachable;
  }
  const std::deque<CPathRect*> rects = m_highLevel->GetPath();
  build(rects);
  m_highLevel.reset();
  return kGdPathStateNextLeg;
}

uint32_t CGdPathFollowerGotoRange::WaitCells(bool dropFirst) {
  // The last flag is set only when no way points are left, thus on the final leg, and only if the
  // first cell is dropped too.
  return TakeCellSearch(m_lowLevel, dropFirst, false, dropFirst && m_wayPointsHLP.empty(),
                        [this](const CGdPathMachineWalkRange& m) { return ApproachBestNode(GdPathBestNodeCells(m)); });
}

uint32_t CGdPathFollowerGotoRange::FollowPath() { return FollowWith(true); }

// One update of walking. With targetMoves a moved target leads to a new rect search; without it
// the target's movement is ignored, and a failed step also flags the figure as standing.
uint32_t CGdPathFollowerGotoRange::FollowWith(bool targetMoves) {
  if (!IsGoalPassable()) return kGdPathStateFailed;
  DropPassedLowLevelWaypoints();
  SelectLowLevelWaypoint();
  if (!IsWaypointReachable() || (targetMoves && HasTargetMoved())) return StartHighLevelSearch();
  // The counter is reset by each new search, so reaching the limit costs one new leg and not a new
  // plan.
  if (m_problemCounter == kProblemLimit) return StartLowLevelSearch();
  if (m_movetoBestNode == 0) {
    // The next leg is planned while up to 12 cells are left. On the way to a best node this waits
    // for the last point, or a short walk there would be given up at once.
    if (!m_wayPointsHLP.empty() && m_wayPointsLLP.size() < 13) return StartLowLevelSearch();
  } else if (m_wayPointsLLP.size() == 1) {
    m_movetoBestNode = 0;
    return StartLowLevelSearch();
  }
  if (!MoveStep()) {
    if (!targetMoves) SetFigureFlags(CGdFigure::kFlagStanding);
    return kGdPathStateFollow;
  }
  // A swap comes before the arrival test, so the figure completes it even when it is already close
  // enough.
  if (m_swap) return kGdPathStateSwapping;
  return IsAtGoal() ? kGdPathStateArrived : kGdPathStateFollow;
}

bool CGdPathFollowerGotoRange::IsCellClear() {
  // The exact goal is exempt from the clearance test, since the cell under it need not have room
  // for the figure.
  if (m_wayPointLLP.world == m_goal) return true;
  const IGdPathGrid* grid = GetGdPathGrid();
  // The signs are tested before the casts: a cell of -1 would become 4294967295 as an unsigned
  // index.
  return grid && m_wayPointLLP.cellX >= 0 && m_wayPointLLP.cellY >= 0 &&
         grid->GetClearanceOfCell(static_cast<uint32_t>(m_wayPointLLP.cellX),
                                  static_cast<uint32_t>(m_wayPointLLP.cellY)) >= m_radiusType;
}

bool CGdPathFollowerGotoRange::TargetFlies() {
  // The id is looked up only for a figure target; without one the cast yields null and the answer
  // is no.
  const auto* f = dynamic_cast<const CGdFigure*>(TargetIsFigure() ? EntityById(m_target.ref.id) : nullptr);
  return f && f->IsFlying();
}

// Picks the way point for the next leg about one look-ahead away along the coarse path and drops
// the points it passes. If the look-ahead ends between two points, a point on the line between
// them is taken. Unranged calls and lists of fewer than two points use the base's selection.
void CGdPathFollowerGotoRange::LookAhead(bool ranged) {
  if (!ranged || m_wayPointsHLP.size() < 2) {
    CGdPathFollowerBase::SelectNextHighLevelWaypoint();
    return;
  }
  // A copy, because the loop shortens the list while it still indexes the points by their old
  // places.
  const std::vector<SGdPoint2> c(m_wayPointsHLP.begin(), m_wayPointsHLP.end());
  const SGdPoint2 p = Position();
  const bool flies = TargetFlies();
  m_wayPointHLP = c[0];
  float l = GdPathDistance(c[0], p);
  SGdPoint2 fallback;
  bool interpolated = false;
  if (l <= kHighLevelLookAhead) {
    // On each round l is the path length up to c[i] and at most the look-ahead.
    for (size_t i = 0; i + 1 < c.size(); ++i) {
      const float a = GdPathDistance(c[i + 1], c[i]);
      if (l + a > kHighLevelLookAhead) {
        // A flying target, or a list down to its last two points, gets the planned point even
        // though it lies beyond the look-ahead.
        if (flies || m_wayPointsHLP.size() <= 2) {
          m_wayPointHLP = c[i + 1];
        } else {
          // With a look-ahead of 20 and points at 8, 15, 30 and 40 on a line from the figure, the
          // loop arrives here with l = 15 and a = 15. Then f = 5 / 15 and the way point lies at
          // 20. The divisor is above zero, as l alone does not exceed the look-ahead but l + a
          // does.
          const float f = (kHighLevelLookAhead - l) / a;
          m_wayPointHLP = {c[i].x + (c[i + 1].x - c[i].x) * f, c[i].y + (c[i + 1].y - c[i].y) * f};
          fallback = c[i + 1];
          interpolated = true;
        }
        m_wayPointsHLP.pop_front();
        break;
      }
      m_wayPointHLP = c[i + 1];
      m_wayPointsHLP.pop_front();
      // The one point left is the way point just chosen. Emptying the list marks this leg as the
      // last, which the range choice and the arrival tests depend on.
      if (m_wayPointsHLP.size() == 1) {
        m_wayPointsHLP.clear();
        break;
      }
      l += a;
    }
  } else if (flies) {
    m_wayPointHLP = c[0];
  } else {
    // Even the first point is too far, so the leg ends on the straight line to it: a point 50 away
    // with a look-ahead of 20 gives one 20 from the figure. The list keeps the point for the next
    // leg.
    m_wayPointHLP = {p.x + (c[0].x - p.x) / l * kHighLevelLookAhead, p.y + (c[0].y - p.y) / l * kHighLevelLookAhead};
    fallback = c[0];
    interpolated = true;
  }
  const IGdPathGrid* grid = GetGdPathGrid();
  // An interpolated point is not one the plan has produced, so it may lie where the figure does
  // not fit. Then a free spot within 5 m of it is tried, and failing that the planned point behind
  // it.
  if (interpolated && grid &&
      grid->GetClearance(CGeoVector3{m_wayPointHLP.x, 0.0f, m_wayPointHLP.y}) < m_figure->GetSizeClass()) {
    SGdPoint2 spot;
    FindFreeSpotForFigure(*m_figure, 0.1f, m_wayPointHLP, {0.0f, 5.0f}, spot, true);
    m_wayPointHLP = GdIsPointSet(spot) ? spot : fallback;
  }
}

// --- kind 2 ---------------------------------------------------------------------------------------

CGdPathFollowerGotoRangeResource::CGdPathFollowerGotoRangeResource(CGdFigure* figure, const CGdTarget& target,
                                                                   const SGdRange& range)
    : CGdPathFollowerGotoRange(kGdPathFollowerGotoRangeResource, figure, target, range) {
  // Has to come last, when the target has been measured and calls reach this class's overrides.
  Begin();
}

CGdPathFollowerGotoRangeResource::CGdPathFollowerGotoRangeResource(CGdFigure* figure, CBaseStreamInputSeekable& in)
    : CGdPathFollowerGotoRange(kGdPathFollowerGotoRangeResource, figure, in) {}

void CGdPathFollowerGotoRangeResource::Dump(CBaseStreamTextOutput& out) { CGdPathFollowerGotoRange::Dump(out); }

float CGdPathFollowerGotoRangeResource::GetDistanceToWaypoint() {
  if (!m_wayPointsHLP.empty()) return GdPathDistance(Position(), m_wayPointLLP.world);
  // On the last leg the distance is taken to where the two circles touch: 3.0 from the goal with
  // radii 0.5 and 1.0 gives 1.5. The absolute value keeps it positive when they overlap.
  return std::fabs(GdPathDistance(Position(), m_goal) - (m_targetRadius + m_radius));
}

uint32_t CGdPathFollowerGotoRangeResource::WaitHighLevelSearch() {
  return WaitRects([this](const std::deque<CPathRect*>& rects) {
    CGdPathGrid::BuildWayPoints(Position(), rects, m_wayPointsHLP, m_goal, true);
  });
}

// --- kind 3 ---------------------------------------------------------------------------------------

CGdPathFollowerGotoRangeMelee::CGdPathFollowerGotoRangeMelee(CGdFigure* figure, const CGdTarget& target,
                                                             const SGdRange& range)
    : CGdPathFollowerGotoRange(kGdPathFollowerGotoRangeMelee, figure, target, range) {
  Begin();
}

CGdPathFollowerGotoRangeMelee::CGdPathFollowerGotoRangeMelee(CGdFigure* figure, CBaseStreamInputSeekable& in)
    : CGdPathFollowerGotoRange(kGdPathFollowerGotoRangeMelee, figure, in) {}

void CGdPathFollowerGotoRangeMelee::Dump(CBaseStreamTextOutput& out) { CGdPathFollowerGotoRange::Dump(out); }

// FollowWith asks this before each step, so the walk fails as soon as no free spot is left around
// the goal.
bool CGdPathFollowerGotoRangeMelee::IsGoalPassable() {
  SGdPoint2 spot;
  return FindFreeSpotAroundTarget(*m_figure, m_goal, m_targetRadius, spot) != 0;
}

// The coarse way point and the current cell must both have some clearance, and the way point must
// share the figure's sector. Any clearance above zero will do; the figure's own size is not
// considered here.
bool CGdPathFollowerGotoRangeMelee::IsWaypointReachable() {
  const IGdPathGrid* grid = GetGdPathGrid();
  if (!grid) return false;
  const CGeoVector3 hlp{m_wayPointHLP.x, 0.0f, m_wayPointHLP.y};
  const bool cell = m_wayPointLLP.cellX >= 0 && m_wayPointLLP.cellY >= 0 &&
                    grid->GetClearanceOfCell(static_cast<uint32_t>(m_wayPointLLP.cellX),
                                             static_cast<uint32_t>(m_wayPointLLP.cellY)) != 0;
  return grid->GetClearance(hlp) != 0 && cell && grid->GetSector(hlp) == grid->GetSector(m_figure->GetPosition());
}

bool CGdPathFollowerGotoRangeMelee::IsTargetPassable() {
  const IGdPathGrid* grid = GetGdPathGrid();
  if (!grid) return false;
  if (m_target.ref.category == kGdCategoryWorld) {
    return grid->GetClearance(CGeoVector3{m_target.x, 0.0f, m_target.y}) >= m_radiusType;
  }
  // For a figure only the sector counts: clearance at its position says little, as the attacker
  // stops beside it and not on it.
  if (m_target.ref.category == kGdCategoryFigure) {
    const SGdPoint2 t = TargetPosition();
    return grid->GetSector(CGeoVector3{t.x, 0.0f, t.y}) == grid->GetSector(m_figure->GetPosition());
  }
  return true;
}

// Takes the target out of the list the base has just filled, so that the figure to be approached
// is not treated as one of the neighbours.
void CGdPathFollowerGotoRangeMelee::CollectNearbyFigures() {
  CGdPathFollowerBase::CollectNearbyFigures();
  if (!TargetIsFigure()) return;
  const uint32_t id = m_target.ref.id;
  std::erase_if(m_nearby, [id](const SGdPathFollowerNearby& n) { return n.figure->GetId() == id; });
}

uint32_t CGdPathFollowerGotoRangeMelee::WaitHighLevelSearch() {
  // Checked on each update of the wait, before the search is looked at, so a target that becomes
  // surrounded fails the walk early. Resource objects are exempt.
  if (m_target.ref.category != kGdCategoryObjectResource) {
    SGdPoint2 spot;
    if (!FindFreeSpotAroundTarget(*m_figure, m_goal, m_targetRadius, spot)) return kGdPathStateFailed;
  }
  return WaitRects([this](const std::deque<CPathRect*>& rects) {
    CGdPathGrid::BuildWayPoints(Position(), rects, m_wayPointsHLP, m_goal, false);
    // The last point becomes the target's position without the clearance test of the goto
    // follower: A, B, C turns into A, B, goal.
    if (!m_wayPointsHLP.empty()) m_wayPointsHLP.pop_back();
    m_wayPointsHLP.push_back(m_goal);
  });
}

// --- kind 4 ---------------------------------------------------------------------------------------

CGdPathFollowerGotoRangeRange::CGdPathFollowerGotoRangeRange(CGdFigure* figure, const CGdTarget& target,
                                                             const SGdRange& range)
    : CGdPathFollowerGotoRange(kGdPathFollowerGotoRangeRange, figure, target, range) {
  Begin();
}

CGdPathFollowerGotoRangeRange::CGdPathFollowerGotoRangeRange(CGdFigure* figure, CBaseStreamInputSeekable& in)
    : CGdPathFollowerGotoRange(kGdPathFollowerGotoRangeRange, figure, in) {}

void CGdPathFollowerGotoRangeRange::Dump(CBaseStreamTextOutput& out) { CGdPathFollowerGotoRange::Dump(out); }

// Uses the live target but the test that is not tight, and does not look at m_finished. Running
// out of points ends the walk here as well.
bool CGdPathFollowerGotoRangeRange::IsAtGoal() {
  if (GdPathIsWithinRange(Position(), TargetPosition(), m_range.minimum, m_range.maximum, m_radius, m_targetRadius,
                          false)) {
    return true;
  }
  return m_wayPointsHLP.empty() && m_wayPointsLLP.empty();
}

uint32_t CGdPathFollowerGotoRangeRange::WaitHighLevelSearch() {
  return WaitRects([this](const std::deque<CPathRect*>& rects) {
    CGdPathGrid::BuildWayPoints(Position(), rects, m_wayPointsHLP, m_goal, true);
  });
}

// Leaves out the base's rule for the last cell point: a small move there does not cause a new plan
// as long as the limits of the range are kept.
bool CGdPathFollowerGotoRangeRange::HasTargetMoved() {
  const SGdPoint2 t = TargetPosition();
  if (t == m_goal) return false;
  return MovedBeyondMinOrMax(t, m_range);
}

// --- kind 5 ---------------------------------------------------------------------------------------

CGdPathFollowerGotoRangeOther::CGdPathFollowerGotoRangeOther(CGdFigure* figure, const CGdTarget& target,
                                                             const SGdRange& range)
    : CGdPathFollowerGotoRange(kGdPathFollowerGotoRangeOther, figure, target, range) {
  Begin();
}

CGdPathFollowerGotoRangeOther::CGdPathFollowerGotoRangeOther(CGdFigure* figure, CBaseStreamInputSeekable& in)
    : CGdPathFollowerGotoRange(kGdPathFollowerGotoRangeOther, figure, in) {}

void CGdPathFollowerGotoRangeOther::Dump(CBaseStreamTextOutput& out) { CGdPathFollowerGotoRange::Dump(out); }

float CGdPathFollowerGotoRangeOther::GetDistanceToWaypoint() {
  // On the very last cell the goal itself is the measure, since the cell point need not coincide
  // with it.
  if (m_wayPointsHLP.empty() && m_wayPointsLLP.size() == 1) return GdPathDistance(Position(), m_goal);
  return GdPathDistance(Position(), m_wayPointLLP.world);
}

uint32_t CGdPathFollowerGotoRangeOther::StartHighLevelSearch() {
  const IGdPathGrid* grid = GetGdPathGrid();
  const SGdPoint2 goal = TargetPosition();
  // Within one sector the search aims at the target itself with a default range. Across sectors it
  // needs the real range, as the target may be reachable only from within its band. Without a grid
  // the sectors count as different.
  const bool same = grid && grid->AreInSameSector(Position(), goal);
  return StartRangeSearch(same ? SGdRange{} : m_range);
}

uint32_t CGdPathFollowerGotoRangeOther::WaitHighLevelSearch() {
  return WaitRects([this](const std::deque<CPathRect*>& rects) {
    if (!rects.empty()) {
      CGdPathGrid::BuildWayPoints(Position(), rects, m_wayPointsHLP, m_goal, true);
      return;
    }
    // A path without rects leaves nothing to build from. Outside the band the target's present
    // position becomes the single way point; inside it the list stays empty, as no further way is
    // needed.
    const SGdPoint2 t = TargetPosition();
    if (!GdPathIsWithinRange(Position(), t, m_range.minimum, m_range.maximum, m_radius, m_targetRadius, false)) {
      m_goal = t;
      m_wayPointsHLP = {m_goal};
    }
  });
}
