/*
 * Moves flying figures towards a target leg by leg. A leg heads for the goal or for a point
 * kLegLength along the line to it; a cell search plans it, and the cells found become the
 * low-level points that the figure follows. FollowPath asks NextLeg for another leg when the
 * points run short, progress stalls or, for the range kinds, the target moves. m_lastStep carries
 * between these methods whether the current leg ends at the goal. The range kinds arrive within a
 * distance band round the target, while the simple kind starts no search here. Save and the
 * loading constructors must keep the same fields in the same order, base first.
 */
#include "path/GdPathFollowerFlyto.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "base/BaseChecksum32.h"
#include "base/BaseStream.h"
#include "base/DbgLogger.h"
#include "gd/core/GdDump.h"
#include "gd/core/GdServices.h"
#include "gd/core/GdTriggerManager.h"
#include "gd/entity/GdEntity.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/world/GdFreeSpot.h"
#include "path/GdPathFollowerGoto.h"
#include "path/GdPathGrid.h"

namespace {

// Cells are 0.7 m wide, so this is 1 / 0.7; a coordinate of 3.0 m gives 4.29, which truncates to
// cell 4.
constexpr float kCellsPerMetre = 1.4285715f;

const char* ClassName(uint8_t kind) {
  switch (kind) {
    case kGdPathFollowerFlyto:
      return "CGdPathFollowerFlyto";
    case kGdPathFollowerFlytoSimple:
      return "CGdPathFollowerFlytoSimple";
    case kGdPathFollowerFlytoRangeMelee:
      return "CGdPathFollowerFlytoRangeMelee";
    case kGdPathFollowerFlytoRangeRange:
      return "CGdPathFollowerFlytoRangeRange";
    // A kind without a case above is reported under this name in logs, dumps and load errors, so a
    // new kind needs its own case.
    default:
      return "CGdPathFollowerFlytoRangeOther";
  }
}

// The kinds' own version byte: another version's layout is unknown, and the
// rest of the figure would be misread.
void ReadKindVersion(uint8_t kind, CBaseStreamInputSeekable& in) {
  const uint8_t version = StreamRead<uint8_t>(in);
  if (version == 1) return;
  const std::string name = ClassName(kind);
  throw std::runtime_error(name + "::" + name + " - wrong Version (Version: " + std::to_string(version) + ")");
}

// The step is passed twice, as an int for the leading %i and unsigned for the closing %u; the
// arguments must stay in the order of the format's placeholders.
void LogNoLeg(uint8_t kind, const CGdFigure& figure) {
  const std::string format = std::string("[%i] ") + ClassName(kind) + ": No LLP Way found! Figure: %u, GdStep: %u";
  const uint32_t step = GdCurrentStep();
  CDbgLogger::Instance()->LogFormatted(kLogInfo, "GD", format.c_str(), static_cast<int>(step), figure.GetId(), step);
}

}  // namespace

// --- the flying base ---------------------------------------------------------------------------

CGdPathFollowerBaseAviatic::CGdPathFollowerBaseAviatic(uint8_t kind, CGdFigure* figure, CBaseStreamInputSeekable& in)
    : CGdPathFollowerBase(kind, figure, in) {
  // Consumes the version byte that Save puts ahead of m_lastStep; without this read the four bytes
  // of m_lastStep would start one byte too early.
  StreamRead<uint8_t>(in);
  m_lastStep = StreamRead<uint32_t>(in);
}

void CGdPathFollowerBaseAviatic::Save(CBaseStreamOutput& out, uint32_t mode) {
  CGdPathFollowerBase::Save(out, mode);
  StreamWrite<uint8_t>(out, kVersion);
  StreamWrite<uint32_t>(out, m_lastStep);
}

void CGdPathFollowerBaseAviatic::WriteCrc(CBaseStreamOutput& out) {
  WriteKindAndCrc(out);
  StreamWrite<uint32_t>(out, m_lastStep);
}

void CGdPathFollowerBaseAviatic::Dump(CBaseStreamTextOutput& out) {
  CBaseChecksum32 crc;
  // WriteCrc is virtual, so inside a derived kind's dump this line shows the checksum of the whole
  // follower, not of the flying base alone.
  WriteCrc(crc);
  out.Write("# CGdPathFollowerBaseAviatic#\n");
  GdDumpLine(out, "Crc", crc.GetValue());
  CGdPathFollowerBase::Dump(out);
  GdDumpLine(out, "LastStep", uint32_t{m_lastStep});
  DumpTail(out, "CGdPathFollowerBaseAviatic");
}

// The straight distance to the goal; bends in the planned way points are not counted.
float CGdPathFollowerBaseAviatic::GetRemainingPathLength() { return GdPathDistance(Position(), m_goal); }

void CGdPathFollowerBaseAviatic::SelectNextHighLevelWaypoint() {
  const SGdPoint2 p = Position();
  const float d = GdPathDistance(m_goal, p);
  // A goal further off than one leg gets an intermediate point on the straight line to it: at
  // three leg lengths away the point lies a third of the way along. A goal at exactly kLegLength
  // is already taken as the last leg.
  if (d > kLegLength) {
    m_wayPointHLP = {p.x + (m_goal.x - p.x) / d * kLegLength, p.y + (m_goal.y - p.y) / d * kLegLength};
    m_lastStep = 0;
  } else {
    m_wayPointHLP = m_goal;
    m_lastStep = 1;
  }
}

// Adds to the points already queued, so whoever starts a new leg must clear m_wayPointsLLP first,
// or the figure would follow the old leg before the new one.
void CGdPathFollowerBaseAviatic::AppendLowLevelWaypoints(const std::vector<CGdGridVector2>& cells,
                                                         bool appendExactEnd) {
  for (const CGdGridVector2& c : cells) {
    m_wayPointsLLP.push_back({GdPathCellPosition(c), static_cast<int32_t>(c.x), static_cast<int32_t>(c.y)});
  }
  // The exact end is the end of the leg, which is the goal only on the last leg. An x of 1.2 m
  // gives 1.71 and so cell 1, where rounding to the nearest would give 2. The world point keeps
  // the exact coordinates.
  if (appendExactEnd) {
    // The exact end's cell is truncated, without the half cell of the
    // ground's conversion.
    m_wayPointsLLP.push_back({m_wayPointHLP, static_cast<int32_t>(m_wayPointHLP.x * kCellsPerMetre),
                              static_cast<int32_t>(m_wayPointHLP.y * kCellsPerMetre)});
  }
}

bool CGdPathFollowerBaseAviatic::BuildCandidates() {
  const SGdPoint2 p = Position();
  const auto towards = [&p](const SGdPoint2& q) {
    const SGdPoint2 d{q.x - p.x, q.y - p.y};
    const float l = std::sqrt(d.x * d.x + d.y * d.y);
    // A figure standing exactly on the point has no direction to it; the check avoids a division
    // by zero.
    return l > 0.0f ? SGdPoint2{d.x / l, d.y / l} : SGdPoint2{};
  };
  const SGdPoint2 d1 = towards(m_wayPointLLP.world);
  // The second direction looks ahead to the third queued point, so that the headings can take
  // account of a coming bend. With two points or fewer it falls back to the first direction.
  const SGdPoint2 d2 = m_wayPointsLLP.size() > 2 ? towards(m_wayPointsLLP[2].world) : d1;
  return BuildCandidatesToward(d1, d2);
}

// Serves as the onMiss answer of TakeCellSearch: the state returned here becomes the follower's
// next state, so one failed leg ends the whole flight.
uint32_t CGdPathFollowerBaseAviatic::MissLeg() {
  StandStill();
  LogNoLeg(GetKind(), *m_figure);
  return kGdPathStateFailed;
}

// The cap stops a chain of following, planning and waiting from going round without end when
// searches finish at once. Beyond it the answer is the state FollowPath already runs in, and
// RunStates ends its pass when a handler keeps its state. The old points stay queued in that case.
uint32_t CGdPathFollowerBaseAviatic::NextLeg() {
  if (++m_legsThisUpdate > kMaxLegsPerUpdate) return kGdPathStateFollow;
  return StartLowLevelSearch();
}

// Faces the target where it is now, not m_goal, which may be older. m_finished is set only once
// TurnTowards reports success; until then the turning state is kept for further steps.
uint32_t CGdPathFollowerBaseAviatic::TurnOrArrive() {
  const SGdPoint2 p = Position();
  const SGdPoint2 t = TargetPosition();
  if (TurnTowards({t.x - p.x, t.y - p.y})) {
    m_finished = 1;
    return kGdPathStateArrived;
  }
  return kGdPathStateTurning;
}

// --- the flying range base ---------------------------------------------------------------------

CGdPathFollowerFlytoRange::CGdPathFollowerFlytoRange(uint8_t kind, CGdFigure* figure, const CGdTarget& target,
                                                     const SGdRange& range)
    : CGdPathFollowerBaseAviatic(kind, figure, target), m_range(range) {
  // A flier's deposit target has no radius of its own.
  MeasureRangeTarget(0.0f, m_targetEntity, m_targetRadius);
}

CGdPathFollowerFlytoRange::CGdPathFollowerFlytoRange(uint8_t kind, CGdFigure* figure, CBaseStreamInputSeekable& in)
    : CGdPathFollowerBaseAviatic(kind, figure, in) {
  // The pending search read here goes into m_mode. The kind's version byte follows the range
  // block, matching the order in Save.
  ReadRangeBlock(in, "CGdPathFollowerFlytoRange::CGdPathFollowerFlytoRange - wrong Version", m_targetEntity,
                 m_targetRadius, m_range);
  ReadKindVersion(kind, in);
}

void CGdPathFollowerFlytoRange::Save(CBaseStreamOutput& out, uint32_t mode) {
  CGdPathFollowerBaseAviatic::Save(out, mode);
  WriteRangeBlock(out, m_targetEntity, m_targetRadius, m_range, PendingSearch());
  // The kind's version byte; ReadKindVersion accepts only 1, so the two have to change together.
  StreamWrite<uint8_t>(out, 1);
}

void CGdPathFollowerFlytoRange::WriteCrc(CBaseStreamOutput& out) {
  CGdPathFollowerBaseAviatic::WriteCrc(out);
  // Searches are not saved: a loaded follower has none pending.
  StreamWriteRun(out, m_targetEntity, m_targetRadius, m_range.minimum, m_range.maximum,
                 static_cast<uint8_t>(ChecksumAsLoaded() ? 0 : PendingSearch()));
}

void CGdPathFollowerFlytoRange::Dump(CBaseStreamTextOutput& out) {
  const char* name = ClassName(GetKind());
  DumpHead(out, name);
  CBaseChecksum32 crc;
  WriteCrc(crc);
  out.Write("# CGdPathFollowerFlytoRange#\n");
  GdDumpLine(out, "Crc", crc.GetValue());
  CGdPathFollowerBaseAviatic::Dump(out);
  out.Write("Mode:" + std::to_string(PendingSearch()) + "\n");
  out.Write("TargetEntity:" + std::to_string(m_targetEntity) + "\n");
  out.Write("TargetRadius:" + GdFormatFloat(m_targetRadius) + "\n");
  out.Write("Range:" + GdFormatFloat(m_range.minimum) + GdFormatFloat(m_range.maximum) + "\n");
  // Closes the blocks from the inside out: first the range base's, then the kind's opened by
  // DumpHead.
  DumpTail(out, "CGdPathFollowerFlytoRange");
  DumpTail(out, name);
}

void CGdPathFollowerFlytoRange::Begin() {
  // A figure already in range skips the search and only has to turn to the target.
  if (GdPathIsWithinRange(Position(), m_goal, m_range.minimum, m_range.maximum, m_radius, m_targetRadius, false)) {
    m_state = TurnOrArrive();
    return;
  }
  if (GetKind() == kGdPathFollowerFlytoRangeMelee) {
    SGdPoint2 spot;
    // Only the existence of a free spot matters: the spot itself is dropped and the search still
    // aims along the line to m_goal. Without one, the melee kind fails before any search is
    // started.
    if (!FindFreeSpotAroundTarget(*m_figure, m_goal, m_targetRadius, spot)) {
      SetFigureFlags(CGdFigure::kFlagStanding);
      m_state = kGdPathStateFailed;
      return;
    }
  }
  m_state = StartLowLevelSearch();
}

uint32_t CGdPathFollowerFlytoRange::Update() {
  return UpdateFlight([this] { return WaitLowLevelSearch(); }, [this] { return FollowPath(); });
}

// Fails without looking at m_lowLevel. A kind that waits for a leg from StartRangeLeg needs a wait
// built on TakeLeg, or the cells found would never become way points.
uint32_t CGdPathFollowerFlytoRange::WaitLowLevelSearch() { return kGdPathStateFailed; }

uint32_t CGdPathFollowerFlytoRange::FollowPath() {
  DropPassedLowLevelWaypoints();
  SelectLowLevelWaypoint();
  if (HasTargetMoved()) {
    // The goal must be renewed before the leg is planned, because StartRangeLeg measures from
    // m_goal and does not refresh it itself.
    m_goal = TargetPosition();
    return NextLeg();
  }
  // Too many problems on this path lead to a fresh one; StartRangeLeg zeroes the counter, so the
  // new leg starts with the full allowance.
  if (m_problemCounter == kProblemLimit) return NextLeg();
  // The last leg is followed to its end, since nothing lies beyond it. An intermediate leg is
  // replaced as soon as fewer than kReplanPoints remain, before it runs out.
  if (m_lastStep == 1 || m_wayPointsLLP.size() >= kReplanPoints) {
    if (!MoveStep()) {
      SetFigureFlags(CGdFigure::kFlagStanding);
      return kGdPathStateFollow;
    }
    // The swap is tested before arrival, so that a step which began one goes on to the swapping
    // state even if the figure is already in range.
    if (m_swap) return kGdPathStateSwapping;
    return IsAtGoal() ? kGdPathStateArrived : kGdPathStateFollow;
  }
  return NextLeg();
}

bool CGdPathFollowerFlytoRange::IsAtGoal() {
  if (m_finished) return true;
  return GdPathIsWithinRange(Position(), TargetPosition(), m_range.minimum, m_range.maximum, m_radius, m_targetRadius,
                             true);
}

void CGdPathFollowerFlytoRange::SelectNextHighLevelWaypoint() {
  CGdPathFollowerBaseAviatic::SelectNextHighLevelWaypoint();
  // If the leg would end inside the maximum range, the goal itself becomes its end. With a leg end
  // 3 m short of the goal and a maximum of 5 m, 5 > 3 makes this the last leg; with a maximum of 2
  // m it stays an intermediate one.
  if (m_range.maximum > GdPathDistance(m_goal, m_wayPointHLP)) {
    m_wayPointHLP = m_goal;
    m_lastStep = 1;
  }
}

// The exact comparison comes first, so a target that has not moved at all is settled without the
// range test.
bool CGdPathFollowerFlytoRange::HasTargetMoved() {
  const SGdPoint2 t = TargetPosition();
  // Deep inside the range the quarter is negative: the target never counts
  // as moved there.
  return !(t == m_goal) && MovedBeyondRange(t, m_range.maximum, false);
}

uint32_t CGdPathFollowerFlytoRange::StartRangeLeg(bool lastLegOnly) {
  m_problemCounter = 0;
  // Must run before the search is set up: it chooses m_wayPointHLP and sets m_lastStep, which
  // decides the range below.
  SelectNextHighLevelWaypoint();
  m_wayPointsLLP.clear();
  m_startPosition = m_figure->GetWorldPosition();
  CGdPathGrid* grid = CGdPathGrid::Get();
  if (!grid) return kGdPathStateFailed;
  // With lastLegOnly, an intermediate leg is searched with a default range, since the target's
  // range has no meaning round a point on the way. Otherwise each leg carries m_range.
  const SGdRange legRange = !lastLegOnly || m_lastStep ? m_range : SGdRange{};
  // The cast gives null for an entity that is not a positioned one, and the search is then started
  // without an entity.
  const auto* entity = dynamic_cast<const CGdEntityPositioned*>(EntityById(m_targetEntity));
  // The ground plane is x and z of the world position. Assigning the new search releases an
  // earlier one still held.
  m_lowLevel = grid->FindFlyRangePath(m_figure, {m_startPosition.x, m_startPosition.z}, m_wayPointHLP,
                                      legRange.minimum, legRange.maximum, entity, m_radius, m_targetRadius,
                                      kMaxLowLevelSteps);
  return kGdPathStateWaitLowLevel;
}

uint32_t CGdPathFollowerFlytoRange::TakeLeg(bool exactEnd) {
  // Drops the cell the figure stands in but keeps the last one, since a range path ends where the
  // range is met: cells A, B, C, D become B, C, D, followed by the leg's end if exactEnd is set.
  return TakeCellSearch(m_lowLevel, true, false, exactEnd, [this](const CGdPathMachineFlyRange&) { return MissLeg(); });
}

// --- kind 6 --------------------------------------------------------------------------------------

CGdPathFollowerFlyto::CGdPathFollowerFlyto(CGdFigure* figure, const CGdTarget& target)
    : CGdPathFollowerBaseAviatic(kGdPathFollowerFlyto, figure, target) {
  if (GdPathDistance(Position(), TargetPosition()) <= kArrivalDistance) {
    m_state = TurnOrArrive();
    return;
  }
  m_state = StartLowLevelSearch();
}

CGdPathFollowerFlyto::CGdPathFollowerFlyto(CGdFigure* figure, CBaseStreamInputSeekable& in)
    : CGdPathFollowerBaseAviatic(kGdPathFollowerFlyto, figure, in) {
  if (StreamRead<uint8_t>(in) != kVersion) {
    throw std::runtime_error("CGdPathFollowerFlyto::CGdPathFollowerFlyto - wrong Version");
  }
  // The search itself is not in the stream; this byte records only which one was pending, so
  // m_lowLevel starts empty after a load.
  m_mode = StreamRead<uint8_t>(in);
}

void CGdPathFollowerFlyto::Save(CBaseStreamOutput& out, uint32_t mode) {
  CGdPathFollowerBaseAviatic::Save(out, mode);
  StreamWrite<uint8_t>(out, kVersion);
  StreamWrite<uint8_t>(out, PendingSearch());
}

void CGdPathFollowerFlyto::WriteCrc(CBaseStreamOutput& out) {
  CGdPathFollowerBaseAviatic::WriteCrc(out);
  StreamWrite<uint8_t>(out, ChecksumAsLoaded() ? 0 : PendingSearch());
}

void CGdPathFollowerFlyto::Dump(CBaseStreamTextOutput& out) {
  DumpHead(out, "CGdPathFollowerFlyto");
  CGdPathFollowerBaseAviatic::Dump(out);
  out.Write("Mode:" + std::to_string(PendingSearch()) + "\n");
  DumpTail(out, "CGdPathFollowerFlyto");
}

uint32_t CGdPathFollowerFlyto::Update() {
  return UpdateFlight([this] { return WaitLowLevelSearch(); }, [this] { return FollowPath(); });
}

bool CGdPathFollowerFlyto::IsAtGoal() {
  if (m_finished) return true;
  if (GdPathDistance(Position(), m_goal) < kArrivalDistance) return true;
  // With at most one point left, a blocking figure counts as arrival; otherwise someone standing
  // on the goal could keep this figure from ever finishing.
  return m_figureBlocking && m_wayPointsLLP.size() <= 1;
}

uint32_t CGdPathFollowerFlyto::StartLowLevelSearch() {
  m_wayPointsLLP.clear();
  m_problemCounter = 0;
  // The target is asked again for each leg, and before the leg's end is chosen, so a moving target
  // is followed from leg to leg.
  m_goal = TargetPosition();
  SelectNextHighLevelWaypoint();
  m_startPosition = m_figure->GetWorldPosition();
  CGdPathGrid* grid = CGdPathGrid::Get();
  if (!grid) return kGdPathStateFailed;
  m_lowLevel = grid->FindFlyPath(m_figure, {m_startPosition.x, m_startPosition.z}, m_wayPointHLP, m_radius,
                                 kMaxLowLevelSteps);
  return kGdPathStateWaitLowLevel;
}

uint32_t CGdPathFollowerFlyto::WaitLowLevelSearch() {
  // The last cell gives way to the exact end: cells A, B, C, D become B, C and the leg's end
  // point. A path of a single cell leaves just the exact end.
  return TakeCellSearch(m_lowLevel, true, true, true, [this](const CGdPathMachineFly&) { return MissLeg(); });
}

uint32_t CGdPathFollowerFlyto::FollowPath() {
  // Tested before anything else, so an impassable goal ends the flight instead of causing one new
  // leg after another.
  if (!IsGoalPassable()) return kGdPathStateFailed;
  DropPassedLowLevelWaypoints();
  SelectLowLevelWaypoint();
  // Three reasons for a new leg: the next point cannot be reached, the problem counter has hit its
  // limit, or an intermediate leg is running short. A last leg is not replaced for being short.
  if (!IsWaypointReachable() || m_problemCounter == kProblemLimit ||
      (m_lastStep == 0 && m_wayPointsLLP.size() < kReplanPoints)) {
    return NextLeg();
  }
  if (!MoveStep()) {
    SetFigureFlags(CGdFigure::kFlagStanding);
    // Keeping the state ends this update as running, and the same path is tried again in the next
    // one.
    return kGdPathStateFollow;
  }
  if (m_swap) return kGdPathStateSwapping;
  return IsAtGoal() ? kGdPathStateArrived : kGdPathStateFollow;
}

// --- kind 7 --------------------------------------------------------------------------------------

CGdPathFollowerFlytoSimple::CGdPathFollowerFlytoSimple(CGdFigure* figure, const CGdTarget& target)
    : CGdPathFollowerBaseAviatic(kGdPathFollowerFlytoSimple, figure, target) {
  // Only the goal is set; no search is started, so the follower stays in its created state until
  // its first update.
  m_goal = TargetPosition();
}

CGdPathFollowerFlytoSimple::CGdPathFollowerFlytoSimple(CGdFigure* figure, CBaseStreamInputSeekable& in)
    : CGdPathFollowerBaseAviatic(kGdPathFollowerFlytoSimple, figure, in) {
  ReadKindVersion(kGdPathFollowerFlytoSimple, in);
}

void CGdPathFollowerFlytoSimple::Save(CBaseStreamOutput& out, uint32_t mode) {
  CGdPathFollowerBaseAviatic::Save(out, mode);
  // ReadKindVersion accepts only 1 when loading, so kVersion cannot change without it.
  StreamWrite<uint8_t>(out, kVersion);
}

void CGdPathFollowerFlytoSimple::Dump(CBaseStreamTextOutput& out) {
  DumpHead(out, "CGdPathFollowerFlytoSimple");
  CGdPathFollowerBaseAviatic::Dump(out);
  DumpTail(out, "CGdPathFollowerFlytoSimple");
}

// --- kinds 8 to 10 -------------------------------------------------------------------------------

CGdPathFollowerFlytoRangeMelee::CGdPathFollowerFlytoRangeMelee(CGdFigure* figure, const CGdTarget& target,
                                                               const SGdRange& range)
    : CGdPathFollowerFlytoRange(kGdPathFollowerFlytoRangeMelee, figure, target, range) {
  // Called here and not in the range base's constructor, because virtual calls made there would
  // not reach this class's StartLowLevelSearch.
  Begin();
}

// Loading does not call Begin: the state and way points come from the stream, and Begin would
// overwrite the state.
CGdPathFollowerFlytoRangeMelee::CGdPathFollowerFlytoRangeMelee(CGdFigure* figure, CBaseStreamInputSeekable& in)
    : CGdPathFollowerFlytoRange(kGdPathFollowerFlytoRangeMelee, figure, in) {}


// Unlike the range base's test this ignores m_finished, so the figure counts as arrived only while
// the target is really in range.
bool CGdPathFollowerFlytoRangeMelee::IsAtGoal() {
  return GdPathIsWithinRange(Position(), TargetPosition(), m_range.minimum, m_range.maximum, m_radius, m_targetRadius,
                             true);
}

// Looks round m_goal, the position last planned for, and needs only that some spot is free; its
// place is not used.
bool CGdPathFollowerFlytoRangeMelee::IsGoalPassable() {
  SGdPoint2 spot;
  return FindFreeSpotAroundTarget(*m_figure, m_goal, m_targetRadius, spot) != 0;
}

uint32_t CGdPathFollowerFlytoRangeMelee::StartLowLevelSearch() {
  m_goal = TargetPosition();
  // Passing false makes intermediate legs search with the melee range too, not just the last one.
  return StartRangeLeg(false);
}

CGdPathFollowerFlytoRangeRange::CGdPathFollowerFlytoRangeRange(CGdFigure* figure, const CGdTarget& target,
                                                               const SGdRange& range)
    : CGdPathFollowerFlytoRange(kGdPathFollowerFlytoRangeRange, figure, target, range) {
  // The free-spot check in Begin is for the melee kind alone, so this kind either turns to the
  // target at once or starts its search.
  Begin();
}

CGdPathFollowerFlytoRangeRange::CGdPathFollowerFlytoRangeRange(CGdFigure* figure, CBaseStreamInputSeekable& in)
    : CGdPathFollowerFlytoRange(kGdPathFollowerFlytoRangeRange, figure, in) {}


// Passes false as the last argument, as Begin does, so both apply the same range test; Begin
// measures to m_goal, this to the target's refreshed position.
bool CGdPathFollowerFlytoRangeRange::IsAtGoal() {
  return GdPathIsWithinRange(Position(), TargetPosition(), m_range.minimum, m_range.maximum, m_radius, m_targetRadius,
                             false);
}

CGdPathFollowerFlytoRangeOther::CGdPathFollowerFlytoRangeOther(CGdFigure* figure, const CGdTarget& target,
                                                               const SGdRange& range)
    : CGdPathFollowerFlytoRange(kGdPathFollowerFlytoRangeOther, figure, target, range) {
  // Comes after the base constructor has filled m_range and m_targetRadius, which Begin reads for
  // its first range test.
  Begin();
}

CGdPathFollowerFlytoRangeOther::CGdPathFollowerFlytoRangeOther(CGdFigure* figure, CBaseStreamInputSeekable& in)
    : CGdPathFollowerFlytoRange(kGdPathFollowerFlytoRangeOther, figure, in) {}

