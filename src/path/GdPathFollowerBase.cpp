/*
 * Moves a figure along a path of two levels: coarse way points, from which a point a limited way
 * ahead is picked, and cell way points leading towards it. MoveStep builds candidate headings,
 * collects the neighbouring figures, works out a step length and takes the first heading that is
 * free throughout. Failing that, the figure moves along the best partly free heading, swaps places
 * with the blocker, or turns or squirms. These parts hand their results on through m_candidates,
 * m_nearby, m_figureBlocking and m_blockingFigureId, so their order matters. The record functions
 * write the same fields for saves, checksums and dumps, and the order of writing is the format.
 */
#include "path/GdPathFollowerBase.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>

#include "base/BaseChecksum32.h"
#include "base/BaseStream.h"
#include "gd/aspect/GdAspect.h"
#include "gd/core/GdDump.h"
#include "gd/core/GdServices.h"
#include "gd/entity/GdEntity.h"
#include "gd/entity/GdEntityCast.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/job/GdJobChainGoto.h"
#include "gd/job/GdJobManager.h"
#include "gd/world/GdFreeSpot.h"
#include "gd/world/GdPathGrid.h"
#include "gd/world/GdSpatialQuery.h"
#include "gd/world/GdWorld.h"
#include "path/GdPathGrid.h"

namespace {

// A count and not a flag, so that guards may nest: the checksum returns to the live values when
// the last guard on this thread is gone.
thread_local int t_checksumAsLoaded = 0;

// Maps a state to the one a loaded follower starts with. Loading and the as-loaded checksum both
// go through here, so they cannot disagree about the state.
template <class TState>
TState StateAfterLoad(TState state) {
  if (state == kGdPathStateWaitHighLevel || state == kGdPathStateWaitLowLevel || state == kGdPathStateSwapping) {
    return kGdPathStateReplan;
  }
  return state;
}

}  // namespace

CGdPathChecksumAsLoaded::CGdPathChecksumAsLoaded() { ++t_checksumAsLoaded; }
CGdPathChecksumAsLoaded::~CGdPathChecksumAsLoaded() { --t_checksumAsLoaded; }
bool CGdPathFollowerBase::ChecksumAsLoaded() { return t_checksumAsLoaded != 0; }

namespace {
constexpr float kOneDegree = 0.017453292f;
// About five degrees, in radians: the spacing of the headings that FindSquirmDirection probes.
constexpr float kSquirmStep = 0.0872f;
// A step shorter than this counts as no step at all.
constexpr float kTinyStep = 0.0001f;
constexpr float kNull = 1.1920929e-7f;
// During a swap, a visible position nearer than this to its destination jumps onto it.
constexpr float kSwapSnap = 0.25f;
// A brake estimate counts down the speed in steps of twice the
// acceleration; without acceleration it would never end, and past this many
// steps the figure brakes anyway.
constexpr uint32_t kMaxBrakeSteps = 100000;

float Dot(const SGdPoint2& a, const SGdPoint2& b) { return a.x * b.x + a.y * b.y; }
float Length(const SGdPoint2& a) { return std::sqrt(a.x * a.x + a.y * a.y); }
SGdPoint2 Sub(const SGdPoint2& a, const SGdPoint2& b) { return {a.x - b.x, a.y - b.y}; }
// A null vector stays null instead of dividing by zero. Its dot product with any finite direction
// is 0, so a candidate measured against it does not count as forward.
SGdPoint2 Unit(const SGdPoint2& a) {
  const float l = Length(a);
  return l > 0.0f ? SGdPoint2{a.x / l, a.y / l} : SGdPoint2{};
}
bool IsNull(const SGdPoint2& p) { return std::fabs(p.x) < kNull && std::fabs(p.y) < kNull; }

// A stable sort of the few candidates of a step, without the buffer a
// general stable sort takes: the keys are finite (alignments are products
// of unit directions), so every stable sort gives this order.
template <class Less>
void SortCandidates(std::vector<SGdPathFollowerCandidate>& c, const Less& less) {
  // The scan backwards stops at the first element that c[i] does not precede, an equal one
  // included, so ties keep their order. Callers rely on that, because earlier candidates are
  // preferred.
  for (size_t i = 1; i < c.size(); ++i) {
    size_t j = i;
    while (j > 0 && less(c[i], c[j - 1])) --j;
    if (j == i) continue;
    // Copied out first, because the shift below overwrites c[i].
    const SGdPathFollowerCandidate moved = c[i];
    std::move_backward(c.begin() + static_cast<std::ptrdiff_t>(j), c.begin() + static_cast<std::ptrdiff_t>(i),
                       c.begin() + static_cast<std::ptrdiff_t>(i) + 1);
    c[j] = moved;
  }
}

const IGdPathGrid* Grid() { return GetGdPathGrid(); }
// Without a grid the clearance is 0, which is below every size class above 0, so such figures find
// no passable ground.
uint8_t ClearanceAt(const SGdPoint2& p) {
  const IGdPathGrid* grid = Grid();
  return grid ? grid->GetClearance(CGeoVector3{p.x, 0.0f, p.y}) : 0;
}
uint32_t SectorAt(const SGdPoint2& p) {
  const IGdPathGrid* grid = Grid();
  return grid ? grid->GetSector(CGeoVector3{p.x, 0.0f, p.y}) : 0;
}
// Takes signed cells, as way points store them. Negative ones must be refused before the cast,
// which would turn them into huge unsigned numbers.
uint8_t ClearanceOfCell(int32_t x, int32_t y) {
  const IGdPathGrid* grid = Grid();
  return grid && x >= 0 && y >= 0 ? grid->GetClearanceOfCell(static_cast<uint32_t>(x), static_cast<uint32_t>(y)) : 0;
}

[[noreturn]] void ThrowVersion(uint8_t version) {
  throw std::runtime_error("CGdPathFollowerBase::CGdPathFollowerBase - wrong Version (Version: " +
                           std::to_string(version) + ")");
}

// A point takes 8 bytes and a cell way point 16, the numbers the loading constructor passes to
// StreamReadCount.
void WritePoint(CBaseStreamOutput& out, const SGdPoint2& p) {
  StreamWrite<float>(out, p.x);
  StreamWrite<float>(out, p.y);
}
// The two reads are separate statements because their order is the format; as arguments of one
// call their order would be unspecified.
SGdPoint2 ReadPoint(CBaseStreamInputSeekable& in) {
  SGdPoint2 p;
  p.x = StreamRead<float>(in);
  p.y = StreamRead<float>(in);
  return p;
}
void WriteLLP(CBaseStreamOutput& out, const SGdPathWaypointLLP& p) {
  WritePoint(out, p.world);
  StreamWrite<int32_t>(out, p.cellX);
  StreamWrite<int32_t>(out, p.cellY);
}
SGdPathWaypointLLP ReadLLP(CBaseStreamInputSeekable& in) {
  SGdPathWaypointLLP p;
  p.world = ReadPoint(in);
  p.cellX = StreamRead<int32_t>(in);
  p.cellY = StreamRead<int32_t>(in);
  return p;
}

std::string Num(uint32_t v) { return std::to_string(v); }
std::string Num(int32_t v) { return std::to_string(v); }
std::string Num(float v) { return GdFormatFloat(v); }
template <class T>
void Line(CBaseStreamTextOutput& out, const char* label, T value) {
  out.Write(std::string(label) + Num(value) + "\n");
}
template <class T>
void Pair(CBaseStreamTextOutput& out, const char* label, T a, T b) {
  out.Write(std::string(label) + Num(a) + "," + Num(b) + "\n");
}
}  // namespace

// Brings a yaw into the range from 0 up to but not including two pi: -0.1 becomes about 6.183. An
// infinite yaw would never leave the loops, so a yaw that is not finite gives 0. The second loop
// also catches a tiny negative yaw that rounding lifts to exactly two pi.
float GdPathWrapYaw(float yaw) {
  if (!std::isfinite(yaw)) return 0.0f;
  while (yaw < 0.0f) yaw += kGdPathTwoPi;
  while (yaw >= kGdPathTwoPi) yaw -= kGdPathTwoPi;
  return yaw;
}

// Yaw 0 faces along -y, a quarter of a turn faces +x and half a turn faces +y. A null direction
// gives half a turn, so callers for whom that matters test for it first, as TurnTowards does.
float GdPathYawFromDirection(const SGdPoint2& d) { return GdPathWrapYaw(kGdPathPi - std::atan2(d.x, d.y)); }

// The inverse of GdPathYawFromDirection. The result has unit length, so dot products of two such
// directions are cosines.
SGdPoint2 GdPathDirectionFromYaw(float yaw) { return {std::sin(kGdPathPi - yaw), std::cos(kGdPathPi - yaw)}; }

// Keeps the exact point beside its cell instead of moving it to the cell's centre. For (1, 2) the
// cell point is about (1.93, 3.36), so the cell is (1, 3).
SGdPathWaypointLLP GdPathWaypointAt(const SGdPoint2& p) {
  const SPathPoint c = GdPathCellPoint(p);
  return {p, static_cast<int32_t>(c.x), static_cast<int32_t>(c.y)};
}

// --- construction and records ---------------------------------------------------------

CGdPathFollowerBase::CGdPathFollowerBase(uint8_t kind, CGdFigure* figure, const CGdTarget& target)
    : IGdPathFollower(kind), m_figure(figure), m_target(target) {
  // The size class and radius are copies of the figure's values and go stale when those change;
  // RefreshSizeClass renews them. Without a figure they keep their defaults.
  if (m_figure) m_radiusType = m_figure->GetSizeClass();
  m_goal = m_target.GetPosition(true);
  if (m_figure) m_radius = m_figure->GetCylinderRadius();
}

// Save writes the kind before the version, and here the kind arrives as an argument, so it must
// already have been read from the stream. The reads follow the order of the writes in Save. Fields
// that an older record lacks are skipped and keep their defaults.
CGdPathFollowerBase::CGdPathFollowerBase(uint8_t kind, CGdFigure* figure, CBaseStreamInputSeekable& in)
    : IGdPathFollower(kind), m_figure(figure) {
  const uint8_t version = StreamRead<uint8_t>(in);
  // Another version's fields cannot be told apart: the rest of the figure
  // would be misread.
  if (version < 1 || version > kVersion) ThrowVersion(version);
  m_state = StreamRead<uint8_t>(in);
  if (version >= 7) m_stateBeforeSwapping = StreamRead<uint8_t>(in);
  m_mode = StreamRead<uint32_t>(in);
  m_turn = StreamRead<uint32_t>(in);
  m_finished = StreamRead<uint32_t>(in);
  m_squirm = StreamRead<uint32_t>(in);
  if (version >= 6) m_squirmCount = StreamRead<uint8_t>(in);
  if (version >= 3) m_swap = StreamRead<uint32_t>(in);
  if (version >= 5) m_movetoBestNode = StreamRead<uint32_t>(in);
  m_problemCounter = StreamRead<int32_t>(in);
  m_figureBlocking = StreamRead<uint32_t>(in);
  m_blockingFigureId = StreamRead<uint32_t>(in);
  m_radius = StreamRead<float>(in);
  m_radiusType = StreamRead<uint8_t>(in);
  m_startPosition.x = StreamRead<float>(in);
  m_startPosition.y = StreamRead<float>(in);
  m_startPosition.z = StreamRead<float>(in);
  m_goal = ReadPoint(in);
  // Records of versions 2 and 3 hold two more words here. They are read and dropped so that the
  // target starts at the right byte.
  if (version == 2 || version == 3) {
    StreamRead<uint32_t>(in);
    StreamRead<uint32_t>(in);
  }
  m_target.Read(in);
  if (version >= 8) {
    m_wayPointHLP = ReadPoint(in);
    m_wayPointLLP = ReadLLP(in);
  }
  const uint32_t high = StreamReadCount(in, 8);
  for (uint32_t i = 0; i < high; ++i) m_wayPointsHLP.push_back(ReadPoint(in));
  const uint32_t low = StreamReadCount(in, 16);
  for (uint32_t i = 0; i < low; ++i) m_wayPointsLLP.push_back(ReadLLP(in));
  // Searches are not saved: a follower that waited for one plans again.
  m_state = StateAfterLoad(m_state);
}

// The order and widths here are the layout of kVersion. A change to either needs a new version
// number and a branch for it in the loading constructor. The state goes out as it is, since
// waiting and swapping states are mapped on loading.
void CGdPathFollowerBase::Save(CBaseStreamOutput& out, uint32_t /*mode*/) {
  StreamWrite<uint8_t>(out, GetKind());
  StreamWrite<uint8_t>(out, kVersion);
  StreamWrite<uint8_t>(out, static_cast<uint8_t>(m_state));
  StreamWrite<uint8_t>(out, static_cast<uint8_t>(m_stateBeforeSwapping));
  StreamWrite<uint32_t>(out, m_mode);
  StreamWrite<uint32_t>(out, m_turn);
  StreamWrite<uint32_t>(out, m_finished);
  StreamWrite<uint32_t>(out, m_squirm);
  StreamWrite<uint8_t>(out, m_squirmCount);
  StreamWrite<uint32_t>(out, m_swap);
  StreamWrite<uint32_t>(out, m_movetoBestNode);
  StreamWrite<int32_t>(out, m_problemCounter);
  StreamWrite<uint32_t>(out, m_figureBlocking);
  StreamWrite<uint32_t>(out, m_blockingFigureId);
  StreamWrite<float>(out, m_radius);
  StreamWrite<uint8_t>(out, m_radiusType);
  StreamWrite<float>(out, m_startPosition.x);
  StreamWrite<float>(out, m_startPosition.y);
  StreamWrite<float>(out, m_startPosition.z);
  WritePoint(out, m_goal);
  m_target.Write(out);
  WritePoint(out, m_wayPointHLP);
  WriteLLP(out, m_wayPointLLP);
  // The count precedes the points, because the reader has no other way to know where the list
  // ends.
  StreamWrite<uint32_t>(out, static_cast<uint32_t>(m_wayPointsHLP.size()));
  for (const SGdPoint2& p : m_wayPointsHLP) WritePoint(out, p);
  StreamWrite<uint32_t>(out, static_cast<uint32_t>(m_wayPointsLLP.size()));
  for (const SGdPathWaypointLLP& p : m_wayPointsLLP) WriteLLP(out, p);
}

void CGdPathFollowerBase::WriteCrc(CBaseStreamOutput& out) { WriteCrcFields(out); }

// The kind travels as a prefix in the same run as the first fields, ahead of the state, so it
// costs no separate write.
void CGdPathFollowerBase::WriteKindAndCrc(CBaseStreamOutput& out) { WriteCrcFields(out, GetKind()); }

// The checksum runs for every moving figure each step: the fixed fields go as
// runs of the bytes one write per value gives.
template <class... Prefix>
void CGdPathFollowerBase::WriteCrcFields(CBaseStreamOutput& out, Prefix... prefix) {
  // When set, the state and mode go in as loading would leave them, so a live follower that waits
  // for a search can be compared with one read back from a save. The other fields are written as
  // they stand.
  const bool asLoaded = t_checksumAsLoaded;
  // Each value enters with the width of its type, hence the casts. Widening a field or moving it
  // within the run changes the checksum of every follower.
  StreamWriteRun(out, prefix...,
                 static_cast<uint8_t>(asLoaded ? StateAfterLoad(m_state) : m_state),
                 static_cast<uint8_t>(m_stateBeforeSwapping), static_cast<uint32_t>(asLoaded ? ModeAfterLoad() : m_mode),
                 m_turn, m_finished, m_squirm, m_squirmCount, m_swap, m_movetoBestNode, m_problemCounter,
                 m_figureBlocking, m_blockingFigureId, static_cast<uint32_t>(m_figure ? m_figure->GetId() : 0), m_radius,
                 m_radiusType, m_startPosition.x, m_startPosition.y, m_startPosition.z, m_goal.x, m_goal.y);
  m_target.WriteCrc(out);
  StreamWriteRun(out, m_wayPointHLP.x, m_wayPointHLP.y, m_wayPointLLP.world.x, m_wayPointLLP.world.y,
                 m_wayPointLLP.cellX, m_wayPointLLP.cellY, static_cast<uint32_t>(m_wayPointsHLP.size()));
  for (const SGdPoint2& p : m_wayPointsHLP) StreamWriteRun(out, p.x, p.y);
  StreamWrite<uint32_t>(out, static_cast<uint32_t>(m_wayPointsLLP.size()));
  for (const SGdPathWaypointLLP& p : m_wayPointsLLP) StreamWriteRun(out, p.world.x, p.world.y, p.cellX, p.cellY);
}

void CGdPathFollowerBase::Dump(CBaseStreamTextOutput& out) {
  // The checksum object is itself an output stream, so WriteCrc feeds it the same bytes it would
  // write anywhere else. It comes first in the dump, which lets two dumps be compared by one line.
  CBaseChecksum32 crc;
  WriteCrc(crc);
  out.Write("# CGdPathFollowerBase#\n");
  GdDumpLine(out, "Crc", crc.GetValue());
  Line(out, "State:", m_state);
  Line(out, "State before Swapping:", m_stateBeforeSwapping);
  Line(out, "Mode:", m_mode);
  Line(out, "Turn:", m_turn);
  Line(out, "Finished :", m_finished);
  Line(out, "Squirm :", m_squirm);
  Line(out, "SquirmCount :", uint32_t{m_squirmCount});
  Line(out, "Swap :", m_swap);
  Line(out, "MovetoBestNode :", m_movetoBestNode);
  Line(out, "ProblemCounter:", m_problemCounter);
  Line(out, "FigureBlocking:", m_figureBlocking);
  Line(out, "BlockingFigureID:", m_blockingFigureId);
  Line(out, "FigureID:", m_figure ? m_figure->GetId() : 0u);
  Line(out, "Radius:", m_radius);
  Line(out, "RadiusType:", uint32_t{m_radiusType});
  Pair(out, "StartPosition X: Y:", m_startPosition.x, m_startPosition.y);
  Pair(out, "Goal X: Y:", m_goal.x, m_goal.y);
  Pair(out, "WayPointHLP X: Y:", m_wayPointHLP.x, m_wayPointHLP.y);
  Pair(out, "WayPointLLP WorldPos X: Y:", m_wayPointLLP.world.x, m_wayPointLLP.world.y);
  Pair(out, "WayPointLLP GripdPos X: Y:", m_wayPointLLP.cellX, m_wayPointLLP.cellY);
  m_target.Dump(out);
  Line(out, "Size WayPointsHLP:", static_cast<uint32_t>(m_wayPointsHLP.size()));
  for (const SGdPoint2& p : m_wayPointsHLP) Pair(out, "WayPointHLP X: Y:", p.x, p.y);
  Line(out, "Size WayPointsLLP:", static_cast<uint32_t>(m_wayPointsLLP.size()));
  for (const SGdPathWaypointLLP& p : m_wayPointsLLP) {
    Pair(out, "WorldWayPointLLP X: Y:", p.world.x, p.world.y);
    Pair(out, "GridWayPointLLP X: Y:", p.cellX, p.cellY);
  }
  out.Write("# \\CGdPathFollowerBase#\n");
  out.Write(std::string(89, '-') + "\n");
}

// Opens a named block in the form Dump uses, with the checksum and kind at its head; DumpTail
// closes it under the same name.
void CGdPathFollowerBase::DumpHead(CBaseStreamTextOutput& out, const char* name) {
  CBaseChecksum32 crc;
  WriteCrc(crc);
  out.Write(std::string("# ") + name + "#\n");
  GdDumpLine(out, "Crc", crc.GetValue());
  Line(out, "Type:", uint32_t{GetKind()});
}

void CGdPathFollowerBase::DumpTail(CBaseStreamTextOutput& out, const char* name) {
  out.Write(std::string("# \\") + name + "#\n");
  out.Write(std::string(89, '-') + "\n");
}

// --- small helpers ------------------------------------------------------------------------

SGdPoint2 CGdPathFollowerBase::Position() const {
  // The world's x and z become the plane's x and y. This is the game position, which can differ
  // from the visible one that GetDistanceToWaypoint and UpdateSwapping read.
  const CGeoVector3& p = m_figure->GetPosition();
  return {p.x, p.z};
}

SGdPoint2 CGdPathFollowerBase::TargetPosition() { return m_target.GetPosition(true); }

// SetFlags takes the whole word, so the present flags are merged in; otherwise the job bits among
// them would be lost.
void CGdPathFollowerBase::SetFigureFlags(uint32_t bits) { m_figure->SetFlags(m_figure->GetFlags() | bits); }

void CGdPathFollowerBase::StandStill() { SetFigureFlags(CGdFigure::kFlagStanding); }

// Returns the follower's next state. Given cells, the path ends at the last of them and not at
// m_wayPointHLP, and m_movetoBestNode records that. Without cells there is nowhere to go, and the
// figure stands as stuck.
uint32_t CGdPathFollowerBase::ApproachBestNode(const std::vector<CGdGridVector2>& cells) {
  if (cells.empty()) {
    StandStill();
    return kGdPathStateStuck;
  }
  AppendLowLevelWaypoints(cells, false);
  m_movetoBestNode = 1;
  return kGdPathStateFollow;
}

void CGdPathFollowerBase::ClearStepFlags() {
  m_figure->ClearFlags(CGdFigure::kFlagStanding | CGdFigure::kFlagTurning);
}

// The figure's size class can shrink in the middle of a path, when ResolveBlockerWith swaps two
// figures of different size. Clearance tests against the old class would then be too strict.
void CGdPathFollowerBase::RefreshSizeClass() {
  m_radiusType = m_figure->GetSizeClass();
  m_radius = m_figure->GetCylinderRadius();
}

// The factor 0.1 turns a speed into a length per step, and the factor 10 in the
// SetWalkSpeedCurrent calls turns it back. A running speed of 3 with modifier 1 gives 0.3. Any
// current job other than a goto in run mode gets the walking speed.
float CGdPathFollowerBase::GetMaxStepLength() const {
  const CGdJobChain* chain = m_figure->GetJobManager().GetCurrentJobChain();
  // Asked for every follower in every step: the cast that compares the
  // job's own type first.
  const auto* job = chain ? GdAsExactFirst<CGdJobGoto>(chain->GetCurrentJob()) : nullptr;
  const bool run = job && job->GetRunMode() != 0;
  return (run ? m_figure->GetWalkSpeedRun() : m_figure->GetWalkSpeedWalk()) * m_figure->GetWalkSpeedModifier() * 0.1f;
}

// Speeds up by at most one acceleration and brakes by at most two. The length is the mean of the
// old and new speed. From 0.2 with an acceleration of 0.05, a wanted 0.4 gives speed 0.25 and
// length 0.225, while a wanted 0 gives speed 0.1 and length 0.15.
void CGdPathFollowerBase::AccelerateTowards(float wanted, float& length, float& speed) const {
  const float cur = m_figure->GetWalkSpeedCurrent() * 0.1f;
  const float acc = m_figure->GetAcceleration() * 0.1f;
  speed = wanted >= cur ? std::min(wanted, cur + acc) : std::max(wanted, cur - 2.0f * acc);
  length = (speed + cur) * 0.5f;
  if (length < kTinyStep) length = 0.0f;
}

// --- the movement step ---------------------------------------------------------------------

bool CGdPathFollowerBase::MoveStep() {
  // The last step's results must go before the probes run: a probe sets the blocking fields on a
  // hit but does not clear them, and ResolveBlocker would act on a figure that is no longer in the
  // way. The squirm state is left alone, as it spans several steps.
  m_figureBlocking = 0;
  m_finished = 0;
  m_turn = 0;
  m_swap = 0;
  m_blockingFigureId = 0;
  // The headings come first because both the step length and the choice of a move need to know
  // whether one of them leads forward. The neighbours must be collected before a candidate is
  // probed.
  const bool anyForward = BuildCandidates();
  CollectNearbyFigures();
  // Worked out in every state, and it may lower the walking speed even when no move follows.
  const float step = GetStepLength(anyForward);
  if (m_state == kGdPathStateNextLeg || m_state == kGdPathStateFollow) return MoveByCandidates(step, anyForward);
  return false;
}

CGdPathFollowerBase::SHeading CGdPathFollowerBase::HeadingOf(float yaw) {
  return {yaw, GdPathWrapYaw(yaw + kOneDegree), GdPathWrapYaw(yaw - kOneDegree), GdPathDirectionFromYaw(yaw)};
}

bool CGdPathFollowerBase::BuildCandidates() {
  const SGdPoint2 p = Position();
  SGdPoint2 d1;
  SGdPoint2 d2;
  // With fewer than three points there is no corner to weigh up, so both directions point at the
  // current way point.
  if (m_wayPointsLLP.size() < 3) {
    d1 = d2 = Unit(Sub(m_wayPointLLP.world, p));
  } else {
    const IGdPathGrid* grid = Grid();
    const uint32_t s = SectorAt(p);
    const SGdPoint2& p1 = m_wayPointsLLP[1].world;
    const SGdPoint2& p2 = m_wayPointsLLP[2].world;
    // Point 0 is where the path began, so the choice is among the points ahead. The look-ahead
    // point is tried first, then point 2, each needing a walkable straight line; point 1 is taken
    // without a test. The second direction keeps a heading from counting as forward if it leads
    // away from the path's course.
    if (grid && grid->IsLineWalkable(p, m_wayPointLLP.world, m_radiusType, s)) {
      d1 = Unit(Sub(m_wayPointLLP.world, p));
      d2 = Unit(Sub(p2, p));
    } else if (grid && grid->IsLineWalkable(p, p2, m_radiusType, s)) {
      d1 = Unit(Sub(p2, p));
      d2 = Unit(Sub(p1, p));
    } else {
      d1 = d2 = Unit(Sub(p1, p));
    }
  }
  return BuildCandidatesToward(d1, d2);
}

// Fills m_candidates with the present yaw, one and two turns to either side and, where needed, the
// aim itself. A turn is half of what the figure can rotate in a step: a rotation speed of 2 gives
// 0.1, so the outer headings lie 0.2 away. Alignment is measured against d1, and a forward heading
// needs a positive product with both d1 and d2.
bool CGdPathFollowerBase::BuildCandidatesToward(const SGdPoint2& d1, const SGdPoint2& d2) {
  m_candidates.clear();
  const float aimYaw = GdPathYawFromDirection(d1);
  const float yaw = m_figure->GetYaw();
  const float t = m_figure->GetRotationSpeed() * 0.05f;
  bool anyForward = false;
  bool aimHit = false;
  // The five headings round the yaw, with their one-degree bounds and
  // directions, are kept while the yaw and the turn stay the same (a figure
  // walking straight keeps its yaw from step to step).
  if (!m_headingsReady || std::bit_cast<uint32_t>(yaw) != m_headingsYaw ||
      std::bit_cast<uint32_t>(t) != m_headingsTurn) {
    // The order matters below: entry 2 is the upper end of the reachable arc and entry 4 the
    // lower.
    const float headings[5] = {yaw, GdPathWrapYaw(yaw + t), GdPathWrapYaw(yaw + 2.0f * t), GdPathWrapYaw(yaw - t),
                               GdPathWrapYaw(yaw - 2.0f * t)};
    for (size_t k = 0; k < 5; ++k) m_headings[k] = HeadingOf(headings[k]);
    m_headingsReady = true;
    // Kept as bits, so a yaw that is not a number still matches itself, which a float comparison
    // would not do.
    m_headingsYaw = std::bit_cast<uint32_t>(yaw);
    m_headingsTurn = std::bit_cast<uint32_t>(t);
  }
  const auto add = [&](const SHeading& heading) {
    // The first heading within a degree of the aim takes the aim instead.
    SGdPoint2 direction = heading.direction;
    if (!aimHit && aimYaw <= heading.hi && aimYaw >= heading.lo) {
      direction = GdPathDirectionFromYaw(aimYaw);
      aimHit = true;
    }
    SGdPathFollowerCandidate c;
    c.direction = direction;
    c.alignment = Dot(c.direction, d1);
    c.forward = Dot(c.direction, d1) > 0.0f && Dot(c.direction, d2) > 0.0f ? 1 : 0;
    if (c.forward) anyForward = true;
    m_candidates.push_back(c);
  };
  for (const SHeading& heading : m_headings) add(heading);
  // The reachable arc runs from lo up to hi, and hi is the smaller number when the arc crosses 0.
  // With yaw 0.1 and a turn of 0.1, hi is 0.3 and lo about 6.183. An aim of 6.25 then lies inside,
  // and an aim of 3 outside.
  const float hi = m_headings[2].yaw;
  const float lo = m_headings[4].yaw;
  bool outside = false;
  bool inside = false;
  if (hi >= lo) {
    outside = aimYaw > hi || aimYaw < lo;
    inside = aimYaw < hi && aimYaw > lo;
  } else {
    outside = hi < aimYaw && aimYaw < lo;
    inside = !outside;
  }
  if (m_squirm == 0 && outside) {
    // The aim is out of reach in this step. The mark keeps ResolveBlocker from swapping and lets
    // OnNoMove turn on the spot instead of squirming.
    m_turn = 1;
  } else if (inside && anyForward && !aimHit) {
    // The aim lies within the arc but none of the five headings is within a degree of it, so it
    // becomes a sixth candidate.
    add(HeadingOf(aimYaw));
  }
  // Forward headings come first, then the better aligned ones. The probes follow this order, so
  // the sort decides which of several free headings is walked.
  SortCandidates(m_candidates, [](const SGdPathFollowerCandidate& a, const SGdPathFollowerCandidate& b) {
    if (a.forward != b.forward) return a.forward > b.forward;
    return a.alignment > b.alignment;
  });
  return anyForward;
}

// Gives the speed to aim for, as a length per step: one acceleration above the present speed,
// capped at the maximum, then lowered until the figure can brake before the way point and turn
// onto it. AccelerateTowards makes the actual step from it.
float CGdPathFollowerBase::GetStepLength(bool anyForward) {
  const float acc = m_figure->GetAcceleration() * 0.1f;
  const float dec = 2.0f * acc;
  const float cur = m_figure->GetWalkSpeedCurrent() * 0.1f;
  const float dist = GetDistanceToWaypoint();
  const float max = GetMaxStepLength();
  const float v = std::min(cur + acc, max);
  // No heading leads forward: the figure slows to half its speed, but not below what one braking
  // step takes off.
  if (!anyForward) return std::max(dec, cur * 0.5f);
  // Even half of the present speed would pass the way point, so the speed is cut to fit the
  // distance and no step is wanted.
  if (cur * 0.5f > dist) {
    m_figure->SetWalkSpeedCurrent(dist * 0.5f * 10.0f, false);
    return 0.0f;
  }
  const float remaining = dist - cur * 0.5f;
  float result = v;
  // Without acceleration nothing brakes: the estimate is skipped.
  if (dec > 0.0f) {
    uint32_t k = 0;
    // Counts the braking steps from v down to 0, each taken at full speed v for the estimate. With
    // v 0.5 and dec 0.2 that is 3 steps and a length of 1.5. The estimate is too long on purpose
    // of the comparison: if it fits, v certainly does.
    for (float x = v; x > 0.0f && k < kMaxBrakeSteps; ++k) x = std::max(x - dec, 0.0f);
    const float s = v * static_cast<float>(k);
    if (s > remaining) {
      float total = 0.0f;
      uint32_t m = 0;
      // The distance needed when braking starts now: the speeds after each braking step, added up.
      // If what remains is no longer than that, the figure must brake at once and the wanted speed
      // is 0.
      for (float x = cur; x > dec && m < kMaxBrakeSteps; ++m) {
        x -= dec;
        total += x;
      }
      if (remaining <= total) return 0.0f;
      // The distance left over is spread over the braking steps as extra speed. With m 2 and dec
      // 0.2, an h of 0.3 gives 0.3 / 2 = 0.15. An h of 0.5 exceeds 2 * 0.2, so j becomes 1 and kk
      // 3, and the result is (0.5 - 0.2) / 3 + 0.2 = 0.3.
      const float h = remaining - total;
      uint32_t j = 0;
      float sum = 0.0f;
      float kk = static_cast<float>(m);
      while (h > (sum + kk) * dec && j < kMaxBrakeSteps) {
        sum += kk;
        kk += 1.0f;
        ++j;
      }
      // The divisor cannot be 0: h is positive here, so even with m 0 the loop ran once and made
      // kk 1.
      result = (h - static_cast<float>(j) * dec) / kk + static_cast<float>(j) * dec;
    }
  }
  if (result > 0.0f && dist > 0.25f) {
    const float c = Dot(GdPathDirectionFromYaw(m_figure->GetYaw()), Unit(Sub(m_wayPointLLP.world, Position())));
    if (!(std::fabs(c - 1.0f) <= 1.1920929e-7f)) {
      // The way point's distance over twice the sine of the angle to it is the radius of the
      // circle that leaves along the facing and passes through the point. Times the rotation per
      // step, that is the longest arc that still meets it. With a rotation speed of 2, a distance
      // of 1 and an angle of 30 degrees the limit is 0.2. A way point straight ahead has sine 0
      // and is excluded above.
      result = std::min(result, m_figure->GetRotationSpeed() * 0.1f * dist / (2.0f * std::sqrt(1.0f - c * c)));
    }
  }
  return result;
}

bool CGdPathFollowerBase::MoveByCandidates(float step, bool anyForward) {
  return MoveByCandidatesWith(step, anyForward, true);
}

// Tries the candidates in their sorted order and takes the first whose sub-steps are all free. The
// fallbacks follow from mild to drastic: a partly free heading, a swap with the blocker, then
// turning or squirming. Returns whether the step was dealt with, which need not mean that the
// figure moved.
bool CGdPathFollowerBase::MoveByCandidatesWith(float step, bool anyForward, bool ground) {
  bool found = false;
  int taken = -1;
  for (size_t i = 0; i < m_candidates.size(); ++i) {
    // A flier never heads backwards while it may head forwards, not even squirming.
    if ((m_squirm == 0 || !ground) && anyForward && m_candidates[i].alignment < 0.0f) continue;
    if (ProbeCandidate(static_cast<uint8_t>(i), step)) {
      found = true;
      if (m_candidates[i].freeSubSteps == kSubSteps) {
        taken = static_cast<int>(i);
        break;
      }
    }
  }
  if (taken >= 0) {
    const SGdPathFollowerCandidate& c = m_candidates[static_cast<size_t>(taken)];
    m_figure->SetWalkSpeedCurrent(c.speed * 10.0f, false);
    const SGdPoint2 p = Position();
    // The angle comes from the difference to the old position, so it must be set before the figure
    // is moved. The end is that of the first sub-step; the others are a look ahead.
    m_figure->SetAngle(GdPathYawFromDirection(Sub({c.end.x, c.end.z}, p)), false);
    m_figure->SetPosition({c.end.x, 0.0f, c.end.z});
    // A clean step takes 1 off the counter and a poor one adds 2, so it falls back only when clean
    // steps are more than twice as frequent.
    m_problemCounter = std::max(m_problemCounter - 1, 0);
    if (ground) AdvanceSquirm();
    return true;
  }
  if (found && MoveToBestCandidate()) return true;
  if (ResolveBlocker()) return true;
  return OnNoMove();
}

bool CGdPathFollowerBase::ProbeCandidate(uint8_t index, float wanted) {
  return ProbeCandidateWith(index, wanted, true);
}

// Sub-step i ends i lengths along the heading. The candidate records how many of them are free in
// a row, and takes its end, length and speed from the first, which is the move that would be made.
// Returns false when not even that one is free.
bool CGdPathFollowerBase::ProbeCandidateWith(uint8_t index, float wanted, bool ground) {
  SGdPathFollowerCandidate& c = m_candidates[index];
  float len = 0.0f;
  float speed = 0.0f;
  AccelerateTowards(wanted, len, speed);
  const SGdPoint2 p = Position();
  uint32_t inside = 0;
  // The count is 0 when there is no length to walk or when the first sub-step would already reach
  // the way point.
  const uint8_t n = CountFreeSubSteps(p, c.direction, len, &inside);
  if (n == 0) return false;
  // Most neighbours are out of reach of every sub-step of the probe: one
  // test each sets them aside, and the sub-steps test the rest, in the same
  // order, so the first blocking neighbour stays the same.
  const std::vector<SGdPathFollowerNearby*>& nearby = NeighboursInReach(c.direction, len, n);
  const IGdPathGrid* grid = Grid();
  bool any = false;
  for (uint8_t i = 1; len != 0.0f && i <= n; ++i) {
    const SGdPoint2 point{p.x + c.direction.x * (static_cast<float>(i) * len),
                          p.y + c.direction.y * (static_cast<float>(i) * len)};
    // The count tested this very point against the world's margin (a
    // flier's probe leaves that to the count alone).
    if (ground && (inside & (1u << i)) == 0) break;
    // Tested before the clearance, because a hit at the first sub-step also records the blocker
    // that ResolveBlocker reads after the candidates have failed.
    if (IsBlockedByAnyOf(nearby, point, c.direction, i)) break;
    if (ground && (grid ? grid->GetClearance(CGeoVector3{point.x, 0.0f, point.y}) : 0) < m_radiusType) break;
    c.freeSubSteps = i;
    any = true;
    if (i == 1) {
      c.end = {point.x, 0.0f, point.y};
      c.subStepLength = len;
      c.speed = speed;
    }
  }
  return any;
}

uint8_t CGdPathFollowerBase::CountFreeSubSteps(const SGdPoint2& p, const SGdPoint2& direction, float length,
                                               uint32_t* inside) {
  if (length <= 0.0f) return 0;
  const float reach = GetDistanceToWaypoint();
  const auto subStep = [&](uint8_t i) {
    return SGdPoint2{p.x + direction.x * (static_cast<float>(i) * length),
                     p.y + direction.y * (static_cast<float>(i) * length)};
  };
  // Each coordinate of the sub-step points moves one way from the first to
  // the last (every rounding keeps order, the length being positive), and
  // the margin is a box: with both ends inside, every point is.
  const bool allInside = GdIsInsideWorldMargin(subStep(1)) && GdIsInsideWorldMargin(subStep(kSubSteps));
  uint8_t count = 0;
  for (uint8_t i = 1; i <= kSubSteps; ++i) {
    const SGdPoint2 point = subStep(i);
    // A point outside is passed over, not taken as the end. Its bit in the mask stays clear, and
    // the ground probe stops there.
    if (!allInside && !GdIsInsideWorldMargin(point)) continue;
    if (inside) *inside |= 1u << i;
    // A sub-step that reaches the way point or passes it does not count: with sub-steps of 0.1 and
    // the way point 0.25 away, the count ends at 2.
    if (Length(Sub(point, p)) >= reach) break;
    count = i;
  }
  return count;
}

bool CGdPathFollowerBase::MoveToBestCandidate() { return MoveToBestCandidateWith(true); }

bool CGdPathFollowerBase::MoveToBestCandidateWith(bool ground) {
  // Sorted now by how far each heading is free. The sort is stable, so among equals the forward
  // and better aligned one stays ahead. The list must not be empty, which the caller ensures by
  // having found a free sub-step.
  SortCandidates(m_candidates, [](const SGdPathFollowerCandidate& a, const SGdPathFollowerCandidate& b) {
    return a.freeSubSteps > b.freeSubSteps;
  });
  const SGdPathFollowerCandidate& c = m_candidates.front();
  if (c.freeSubSteps == 0) {
    m_figure->SetWalkSpeedCurrent(0.0f, true);
  } else {
    m_figure->SetWalkSpeedCurrent(c.speed * 10.0f, false);
    const SGdPoint2 p = Position();
    const SGdPoint2 end{p.x + c.direction.x * c.subStepLength, p.y + c.direction.y * c.subStepLength};
    // Set before the end point is tested, so the figure turns to the heading even if it then
    // cannot move.
    m_figure->SetAngle(GdPathYawFromDirection(Sub(end, p)), false);
    if (GdIsInsideWorldMargin(end) && (!ground || ClearanceAt(end) >= m_radiusType) &&
        !IsBlockedByNearby(end, c.direction, 0)) {
      // The end is tested afresh with sub-step 0, that is, against the neighbours where they stand
      // now. On failure the figure stops instead.
      m_figure->SetPosition({end.x, 0.0f, end.y});
      AdvanceSquirm();
    } else {
      m_figure->SetWalkSpeedCurrent(0.0f, true);
    }
  }
  // The step counts as dealt with even if the figure merely stopped; the counter is what shows
  // repeated trouble.
  m_problemCounter = std::min(m_problemCounter + 2, kProblemLimit);
  return true;
}

// A simpler step length than GetStepLength, without the braking and turning estimates. The factor
// applies just to the pursuit of a figure, and the maximum is halved when no heading leads
// forward.
float CGdPathFollowerBase::RangeStepLength(bool anyForward, float factor) {
  const float a = m_figure->GetAcceleration() * 0.1f;
  const float c = m_figure->GetWalkSpeedCurrent() * 0.1f;
  const float d = Length(Sub(Position(), m_wayPointLLP.world));
  float s = GetMaxStepLength();
  if (TargetIsFigure()) s *= factor;
  if (!anyForward) return s * 0.5f;
  if (c * 0.5f > d) {
    m_figure->SetWalkSpeedCurrent(d * 0.5f * 10.0f, false);
    return 0.0f;
  }
  return std::min(s, c + a);
}

// Tells whether the target has strayed far enough from m_goal to matter. The allowance is a
// quarter of the distance beyond the range: 13 m away with a range of 1, the target may move up to
// 3 m. Within 2 m of the range the answer is false. With `absolute`, a figure inside the range is
// measured the same way.
bool CGdPathFollowerBase::MovedBeyondRange(const SGdPoint2& t, float r, bool absolute) {
  const float ref = r > 1.0f ? r : 1.0f;
  float q = (Length(Sub(Position(), t)) - ref) * 0.25f;
  if (absolute) q = std::fabs(q);
  return q > 0.5f && Length(Sub(m_goal, t)) >= q;
}

// A target that has not moved at all is answered at once. For one that has, the last line also
// says yes when a single cell way point is left, however small the movement, as the path is then
// about to end at the old goal.
bool CGdPathFollowerBase::MovedBeyondMinOrMax(const SGdPoint2& t, const SGdRange& range) {
  if (t == m_goal) return false;
  if (MovedBeyondRange(t, range.maximum, true) || MovedBeyondRange(t, range.minimum, true)) return true;
  return m_wayPointsHLP.empty() && m_wayPointsLLP.size() == 1;
}

// Heads straight for m_goal without way points, candidates or neighbours. A flier has arrived
// within 0.25 m, a walker within 0.01 m.
uint32_t CGdPathFollowerBase::StepStraight(bool flying) {
  RefreshSizeClass();
  const SGdPoint2 p = Position();
  const SGdPoint2 d{m_goal.x - p.x, m_goal.y - p.y};
  const float dist = std::sqrt(d.x * d.x + d.y * d.y);
  const float arrival = flying ? 0.25f : 0.01f;
  // The test for a null offset also guards the divisions by dist below.
  if ((flying ? dist < arrival : dist <= arrival) || (std::fabs(d.x) < kNull && std::fabs(d.y) < kNull)) {
    return kGdPathFollowArrived;
  }
  // Limited to the distance left, so the last step ends on the goal and does not swing past it.
  const float step = std::min(GetMaxStepLength(), dist);
  m_figure->SetWalkSpeedCurrent(step * 10.0f, false);
  const CGeoVector3& w = m_figure->GetPosition();
  const SGdPoint2 next{p.x + d.x / dist * step, p.y + d.y / dist * step};
  // The flier waits in place where the clearance is too low; the follower goes on running and
  // tries again.
  if (flying && ClearanceAt(next) < m_radiusType) return kGdPathFollowRunning;
  m_figure->SetPosition({next.x, w.y, next.y});
  m_figure->SetAngle(GdPathYawFromDirection(d), false);
  return kGdPathFollowRunning;
}

// Leaves entity and radius as the caller set them when the target is gone or has no collision
// aspect, so both need a value beforehand. For a resource the radius changes only if a positive
// deposit radius is given.
void CGdPathFollowerBase::MeasureRangeTarget(float depositRadius, uint32_t& entity, float& radius) {
  CGdIdAdministration* registry = GetGdIdAdministration();
  CGdEntity* e = registry && m_target.ref.id != 0 ? registry->GetEntity(m_target.ref.id) : nullptr;
  if (!e || !e->HasAspect(kGdAspectTypeCollision)) return;
  if (m_target.ref.category == kGdCategoryFigure) {
    if (const auto* f = dynamic_cast<const CGdFigure*>(e)) radius = f->GetCylinderRadius();
  } else if (m_target.ref.category == kGdCategoryObjectResource && depositRadius > 0.0f) {
    radius = depositRadius;
  }
  entity = e->GetId();
}

// Must mirror WriteRangeBlock field by field. The first byte is the block's own version, separate
// from the base record's, and anything but 1 throws with the caller's message.
void CGdPathFollowerBase::ReadRangeBlock(CBaseStreamInputSeekable& in, const char* error, uint32_t& entity,
                                         float& radius, SGdRange& range) {
  if (StreamRead<uint8_t>(in) != 1) throw std::runtime_error(error);
  entity = StreamRead<uint32_t>(in);
  radius = StreamRead<float>(in);
  range.minimum = StreamRead<float>(in);
  range.maximum = StreamRead<float>(in);
  // The byte that WriteRangeBlock takes as pending becomes m_mode and replaces the value held so
  // far.
  m_mode = StreamRead<uint8_t>(in);
}

void CGdPathFollowerBase::WriteRangeBlock(CBaseStreamOutput& out, uint32_t entity, float radius, const SGdRange& range,
                                          uint8_t pending) {
  StreamWrite<uint8_t>(out, 1);
  StreamWrite<uint32_t>(out, entity);
  StreamWrite<float>(out, radius);
  StreamWrite<float>(out, range.minimum);
  StreamWrite<float>(out, range.maximum);
  StreamWrite<uint8_t>(out, pending);
}

// --- way points -------------------------------------------------------------------------------

void CGdPathFollowerBase::SelectNextHighLevelWaypoint() {
  if (m_wayPointsHLP.empty()) {
    m_wayPointHLP = m_goal;
    return;
  }
  if (m_wayPointsHLP.size() == 1) {
    m_wayPointHLP = m_wayPointsHLP.front();
    m_wayPointsHLP.clear();
    return;
  }
  // A copy, because the loop removes points from m_wayPointsHLP while it still needs the old
  // indices.
  const std::vector<SGdPoint2> c(m_wayPointsHLP.begin(), m_wayPointsHLP.end());
  const SGdPoint2 p = Position();
  m_wayPointHLP = c[0];
  float l = Length(Sub(c[0], p));
  SGdPoint2 fallback;
  if (l <= kHighLevelLookAhead) {
    // Walks along the points, with l the length used so far, until the look-ahead ends within a
    // segment, and puts the way point there. Were the look-ahead 10, an l of 4 and a segment of 8
    // would give f = 6 / 8 = 0.75. Since l does not exceed the look-ahead and l + a does, a is
    // above 0.
    for (size_t i = 0; i + 1 < c.size(); ++i) {
      const float a = Length(Sub(c[i + 1], c[i]));
      if (l + a > kHighLevelLookAhead) {
        const float f = (kHighLevelLookAhead - l) / a;
        m_wayPointHLP = {c[i].x + (c[i + 1].x - c[i].x) * f, c[i].y + (c[i + 1].y - c[i].y) * f};
        m_wayPointsHLP.pop_front();
        fallback = c[i + 1];
        break;
      }
      m_wayPointHLP = c[i + 1];
      fallback = c[i + 1];
      m_wayPointsHLP.pop_front();
      // The point still in the list is the one just chosen, so it is dropped; the next call then
      // falls through to the goal.
      if (m_wayPointsHLP.size() == 1) {
        m_wayPointsHLP.clear();
        break;
      }
      l += a;
    }
  } else {
    // Even the first point lies beyond the look-ahead: the way point goes on the straight line
    // towards it, and the list stays whole.
    m_wayPointHLP = {p.x + (c[0].x - p.x) / l * kHighLevelLookAhead, p.y + (c[0].y - p.y) / l * kHighLevelLookAhead};
    fallback = c[0];
  }
  // The point may lie where the figure does not fit (a point on the far
  // side of a rect can fall one cell beyond it): the nearest spot that does,
  // else the next way point itself. The goal is the kinds' to judge.
  const SGdPoint2 toGoal = Sub(m_wayPointHLP, m_goal);
  if (Dot(toGoal, toGoal) > 0.0001f && ClearanceAt(m_wayPointHLP) < m_figure->GetSizeClass()) {
    SGdPoint2 spot;
    FindFreeSpotForFigure(*m_figure, 0.1f, m_wayPointHLP, {0.0f, 5.0f}, spot, true);
    // A spot at the origin is read as none found.
    m_wayPointHLP = IsNull(spot) ? fallback : spot;
  }
}

// Turns cells into way points at the cells' world positions. The exact end is added when the path
// should finish at m_wayPointHLP itself and not at the nearest cell.
void CGdPathFollowerBase::AppendLowLevelWaypoints(const std::vector<CGdGridVector2>& cells, bool appendExactEnd) {
  for (const CGdGridVector2& c : cells) {
    m_wayPointsLLP.push_back({GdPathCellPosition(c), static_cast<int32_t>(c.x), static_cast<int32_t>(c.y)});
  }
  // The figure's own position goes to the front: the functions that select and drop way points
  // take entry 0 as the start of the current leg.
  m_wayPointsLLP.push_front(GdPathWaypointAt(Position()));
  if (appendExactEnd) m_wayPointsLLP.push_back(GdPathWaypointAt(m_wayPointHLP));
}

void CGdPathFollowerBase::DropPassedLowLevelWaypoints() {
  const SGdPoint2 p = Position();
  // Entry 1 counts as passed once the figure is closer to entry 2 than to entry 0, with 0.35 m,
  // half a cell, in its favour. Dropping the front makes entry 1 the new start. At least two
  // points remain after the loop.
  while (m_wayPointsLLP.size() > 2 &&
         Length(Sub(p, m_wayPointsLLP[2].world)) < Length(Sub(p, m_wayPointsLLP[0].world)) + 0.35f) {
    m_wayPointsLLP.pop_front();
  }
  // Of two points the front is the start, so just the destination is kept.
  if (m_wayPointsLLP.size() == 2) m_wayPointsLLP.pop_front();
}

void CGdPathFollowerBase::SelectLowLevelWaypoint() {
  if (m_wayPointsLLP.empty()) {
    m_wayPointLLP = GdPathWaypointAt(m_goal);
    return;
  }
  if (m_wayPointsLLP.size() <= 2) {
    m_wayPointLLP = m_wayPointsLLP.back();
    return;
  }
  // Begins with the next point and moves on along the path while it stays within the look-ahead,
  // so the figure heads for a farther point instead of turning at every cell. The measure d starts
  // at the distance to point 2 and grows by each segment.
  m_wayPointLLP = m_wayPointsLLP[1];
  const SGdPoint2 p = Position();
  const SGdPoint2 u = Unit(Sub(m_wayPointsLLP[2].world, p));
  float d = Length(Sub(m_wayPointsLLP[2].world, p));
  for (size_t i = 1; i + 1 < m_wayPointsLLP.size(); ++i) {
    const SGdPoint2 seg = Sub(m_wayPointsLLP[i + 1].world, m_wayPointsLLP[i].world);
    const float len = Length(seg);
    // The quotient is negative only where the product is.
    if (const float along = Dot(u, seg); len > 0.0f && along < 0.0f && along / len < 0.0f) break;
    d += len;
    // The point that would exceed the look-ahead is not taken; the last one that fitted stays.
    if (d > kLowLevelLookAhead) break;
    m_wayPointLLP = m_wayPointsLLP[i + 1];
  }
}

// Of more than two points the first goes once the third is nearer than 3 m. Of exactly two, the
// first goes without a test of distance.
void CGdPathFollowerBase::DropPassedHighLevelWaypoint() {
  if (m_wayPointsHLP.size() > 2) {
    if (Length(Sub(Position(), m_wayPointsHLP[2])) < 3.0f) m_wayPointsHLP.pop_front();
  } else if (m_wayPointsHLP.size() == 2) {
    m_wayPointsHLP.pop_front();
  }
}

// The way point must have room for the figure, the current cell way point must have some
// clearance, and figure and way point must share a sector. Where there is no room, the answer is
// still yes if the way point is the goal to within 1 cm.
bool CGdPathFollowerBase::IsWaypointReachable() {
  if (ClearanceAt(m_wayPointHLP) >= m_radiusType && ClearanceOfCell(m_wayPointLLP.cellX, m_wayPointLLP.cellY) != 0) {
    return SectorAt(Position()) == SectorAt(m_wayPointHLP);
  }
  const SGdPoint2 d = Sub(m_wayPointHLP, m_goal);
  return Dot(d, d) <= 0.0001f;
}

bool CGdPathFollowerBase::IsGoalPassable() { return ClearanceAt(m_goal) >= m_figure->GetSizeClass(); }

// Only a bare point in the world is tested. A target of another category passes, whatever the
// clearance at its position.
bool CGdPathFollowerBase::IsTargetPassable() {
  if (m_target.ref.category != kGdCategoryWorld) return true;
  return ClearanceAt(m_target.GetPoint()) >= m_radiusType;
}

// Measured from the visible position. During a swap that one is still on its way while the game
// position already stands at the new place, so the braking in GetStepLength follows what is seen.
float CGdPathFollowerBase::GetDistanceToWaypoint() {
  const CGeoVector3& v = m_figure->GetVisPosition();
  return Length(Sub({v.x, v.z}, m_wayPointLLP.world));
}

// A figure on ground too narrow for it is set at once on a free spot within 10 m. When there is
// none it stays where it is and the result is false.
bool CGdPathFollowerBase::EnsureStartCellPassable() {
  const SGdPoint2 p = Position();
  if (ClearanceAt(p) >= m_radiusType) return true;
  SGdPoint2 spot;
  if (!FindFreeSpotForUnitType(p, 0, {0.0f, 10.0f}, m_radiusType, 0.1f, false, spot, true)) return false;
  m_figure->SetPosition({spot.x, 0.0f, spot.y});
  return true;
}

// Returns true once the figure faces the direction. A null direction counts as reached, as its yaw
// would be an arbitrary half turn.
bool CGdPathFollowerBase::TurnTowards(const SGdPoint2& direction) {
  if (direction.x == 0.0f && direction.y == 0.0f) return true;
  const float wanted = GdPathYawFromDirection(direction);
  const float yaw = m_figure->GetYaw();
  const float r = m_figure->GetRotationSpeed() * 0.1f;
  const float lo = std::min(yaw, wanted);
  const float hi = std::max(yaw, wanted);
  const float direct = hi - lo;
  const float around = kGdPathTwoPi - hi + lo;
  if (r >= std::min(direct, around)) {
    m_figure->SetAngle(wanted, false);
    return true;
  }
  float next = yaw;
  // Turns the shorter way round. With yaw 0.1 and a wanted 6.2 the direct way is 6.1 and the way
  // through 0 about 0.18, so the yaw decreases although the wanted value is larger, and the wrap
  // below brings it back into range.
  if (around > direct) {
    next = wanted > yaw ? yaw + r : yaw - r;
  } else {
    next = wanted > yaw ? yaw - r : yaw + r;
  }
  m_figure->SetAngle(GdPathWrapYaw(next), false);
  return false;
}

// Returns the follower's next state: arrived once the target is faced, else turning, with the flag
// that ClearStepFlags takes off again.
uint32_t CGdPathFollowerBase::TurnToTarget() {
  if (TurnTowards(Unit(Sub(TargetPosition(), Position())))) return kGdPathStateArrived;
  SetFigureFlags(CGdFigure::kFlagTurning);
  return kGdPathStateTurning;
}

// --- blocking, swapping, squirming -------------------------------------------------------------

void CGdPathFollowerBase::CollectNearbyFigures() {
  m_nearby.clear();
  // The reach table is indexed like m_nearby, so a new set of neighbours makes it invalid.
  m_probeReachReady = false;
  // One query per follower and step: the storage is kept for the next one.
  thread_local CGdSpatialQuery t_query;
  CGdSpatialQuery& query = t_query;
  query.Clear();
  // Around the mover's own point in space: figures on a bridge above or in
  // a hollow below are not in its way.
  query.QuerySphere(CGeoSphere(kNearbyRadius, m_figure->GetWorldPosition()), SGdCategoryMask::Of(kGdCategoryFigure));
  for (CGdEntityPositioned* e : query.GetResults()) {
    if (!e) break;  // where reading would end
    auto* other = GdAsFigure(e);
    if (!other || other == m_figure || !other->IsAlive() || other->IsFlying() != m_figure->IsFlying()) continue;
    const CGeoVector3& at = other->GetPosition();
    const float r = other->GetCylinderRadius();
    // The limit is the sum of the squared radii, which lets figures overlap a little: two radii of
    // 0.5 give 0.5, so they block each other nearer than about 0.71 and not already at 1.
    m_nearby.push_back({other, {at.x, at.z}, other->GetYaw(), other->GetWalkSpeedCurrent(), r,
                        m_radius * m_radius + r * r, false, {}});
  }
}

namespace {

// Where a neighbour is tested against a sub-step: ahead of it along its
// facing by its own speed for that many sub-steps. The facing (a sine and a
// cosine) is worked out once a test needs it: most tests look at sub-step 0
// or 1, or at standing neighbours, where it moves nothing.
SGdPoint2 NearbyPointAt(SGdPathFollowerNearby& n, uint8_t subStep) {
  const SGdPoint2& other = n.position;
  // A neighbour with speed 2 is expected 0.6 m farther along its facing at sub-step 3.
  const float ahead = static_cast<float>(subStep) * n.speed * 0.1f;
  // A zero times a finite facing leaves the position as it is (a yaw that is
  // not finite has no facing: the product is not a number, as below).
  if (ahead == 0.0f && std::isfinite(n.yaw)) return other;
  if (!n.hasFacing) {
    n.facing = GdPathDirectionFromYaw(n.yaw);
    n.hasFacing = true;
  }
  return {other.x + n.facing.x * ahead, other.y + n.facing.y * ahead};
}

// These two let one loop run over the neighbours themselves and over a list of pointers to them.
SGdPathFollowerNearby& AsNearby(SGdPathFollowerNearby& n) { return n; }
SGdPathFollowerNearby& AsNearby(SGdPathFollowerNearby* n) { return *n; }

}  // namespace

bool CGdPathFollowerBase::BlocksSubStep(SGdPathFollowerNearby& n, const SGdPoint2& from, const SGdPoint2& point,
                                        const SGdPoint2& direction, uint8_t subStep) {
  const SGdPoint2& other = n.position;
  // The overlap first: it is cheap and rules out nearly every neighbour
  // before the direction test's square root (both must hold).
  const SGdPoint2 d = Sub(point, subStep == 1 ? other : NearbyPointAt(n, subStep));
  if (!(n.limit > Dot(d, d))) return false;
  const bool anyDirection = direction.x == 0.0f && direction.y == 0.0f;
  // A neighbour behind the heading does not block, so a figure that already overlaps another can
  // still walk away from it. A null direction asks for the overlap alone.
  return anyDirection || !(Dot(direction, Unit(Sub(other, from))) < 0.0f);
}

template <class List>
bool CGdPathFollowerBase::IsBlockedByAnyOf(List& nearby, const SGdPoint2& point, const SGdPoint2& direction,
                                           uint8_t subStep) {
  const SGdPoint2 p = Position();
  for (auto& entry : nearby) {
    SGdPathFollowerNearby& n = AsNearby(entry);
    if (!BlocksSubStep(n, p, point, direction, subStep)) continue;
    // Just the first sub-step records a blocker, since later ones are a look ahead. The first id
    // of a step stays, and as the candidates are probed best first, it belongs to the most wanted
    // heading that was blocked.
    if (subStep == 1) {
      m_figureBlocking = 1;
      if (m_blockingFigureId == 0) m_blockingFigureId = n.figure->GetId();
    }
    return true;
  }
  return false;
}

bool CGdPathFollowerBase::IsBlockedByNearby(const SGdPoint2& point, const SGdPoint2& direction, uint8_t subStep) {
  return IsBlockedByAnyOf(m_nearby, point, direction, subStep);
}

// May keep a neighbour that turns out not to block, but must not drop one that would. The result
// points into m_nearby and lives in a member, so it holds until the next call or until the
// neighbours are collected again.
const std::vector<SGdPathFollowerNearby*>& CGdPathFollowerBase::NeighboursInReach(const SGdPoint2& direction,
                                                                                  float length, uint8_t count) {
  m_probeNearby.clear();
  const size_t size = m_nearby.size();
  if (size == 0) return m_probeNearby;
  const SGdPoint2 p = Position();
  // The candidates of a step usually differ in direction alone, so the part that does not depend
  // on it is worked out once for a position and length.
  if (!m_probeReachReady || m_probeReachLength != length || !(m_probeReachAt == p)) {
    // Sub-step i tests p + i * m against the neighbour where it stands
    // (i = 1), else ahead of it along its facing by i times its speed (the
    // facing counts only when it moves). The float test rounds its points
    // by a few units in the last place of the coordinates and the moves, and
    // this test rounds alike: the margin lies far above both, and
    // (sqrt(limit) + margin)^2 is bounded without the root, as
    // sqrt(limit) <= (limit + 1) / 2. Numbers that are not finite give
    // comparisons that keep the neighbour.
    m_probeReach.resize(6 * size);
    // Six arrays of `size` floats lie one after another: the offset's x and y, its square, the
    // neighbour's movement per sub-step in x and y, and the squared distance beyond which it
    // cannot block. The pointers read below must keep this order.
    float* r = m_probeReach.data();
    for (size_t k = 0; k < size; ++k) {
      SGdPathFollowerNearby& n = m_nearby[k];
      const float ax = p.x - n.position.x;
      const float ay = p.y - n.position.y;
      const float s = n.speed * 0.1f;
      float vx = 0.0f;
      float vy = 0.0f;
      if (n.speed != 0.0f) {
        if (!n.hasFacing) {
          n.facing = GdPathDirectionFromYaw(n.yaw);
          n.hasFacing = true;
        }
        vx = n.facing.x * s;
        vy = n.facing.y * s;
      }
      const float scale = std::max({std::fabs(p.x), std::fabs(p.y), std::fabs(n.position.x), std::fabs(n.position.y)}) +
                          static_cast<float>(kSubSteps) * (std::fabs(length) + std::fabs(s)) + 1.0f;
      const float margin = 1.0e-2f + 1.0e-5f * scale;
      r[k] = ax;
      r[size + k] = ay;
      r[2 * size + k] = ax * ax + ay * ay;
      r[3 * size + k] = vx;
      r[4 * size + k] = vy;
      // The bound named above, multiplied out: a limit of 0.5 and a margin of 0.01 give 0.5 +
      // 0.015 + 0.0001 = 0.5151.
      r[5 * size + k] = n.limit + margin * (n.limit + 1.0f) + margin * margin;
    }
    m_probeReachReady = true;
    m_probeReachAt = p;
    m_probeReachLength = length;
  }
  const float mx = direction.x * length;
  const float my = direction.y * length;
  const float last = count;
  const bool more = count >= 2;
  const float* ax = m_probeReach.data();
  const float* ay = ax + size;
  const float* aa = ay + size;
  const float* vx = aa + size;
  const float* vy = vx + size;
  const float* beyond = vy + size;
  m_probeApart.resize(size);
  uint8_t* apartOut = m_probeApart.data();
  // With a count of 1 there are no later sub-steps, and the mask lets their part of the test pass.
  const float moreMask = more ? 0.0f : 1.0f;
  for (size_t k = 0; k < size; ++k) {
    // The square at i = 1, and those of a + t b for t in [2, count]: a
    // quadratic aa + 2 t ab + t^2 bb, least at t = 2, t = count, or
    // t = -ab / bb between them, where it is aa - ab^2 / bb (compared times
    // bb).
    const float x1 = ax[k] + mx;
    const float y1 = ay[k] + my;
    const float bx = mx - vx[k];
    const float by = my - vy[k];
    const float ab = ax[k] * bx + ay[k] * by;
    const float bb = bx * bx + by * by;
    const float q2 = aa[k] + 4.0f * ab + 4.0f * bb;
    const float qn = aa[k] + 2.0f * last * ab + last * last * bb;
    // Tells whether the closest approach falls between sub-step 2 and the last, without dividing.
    // An offset of (3, 0) closing by 1 per sub-step with a count of 5 has squares 1 and 4 at the
    // two ends but 0 at t = 3, so testing the ends alone would miss it. Without relative movement
    // bb is 0 and the result false.
    const bool inside = (-ab > 2.0f * bb) & (-ab < last * bb);
    const bool apartLater =
        (q2 > beyond[k]) & (qn > beyond[k]) & ((!inside) | (aa[k] * bb - ab * ab > beyond[k] * bb));
    // The single & evaluates every part, which keeps the loop free of branches.
    apartOut[k] = static_cast<uint8_t>((x1 * x1 + y1 * y1 > beyond[k]) & ((moreMask > 0.0f) | apartLater));
  }
  for (size_t k = 0; k < size; ++k) {
    if (!apartOut[k]) m_probeNearby.push_back(&m_nearby[k]);
  }
  return m_probeNearby;
}

// Gathers what TryStepDirectionWith tests its points against. The reach must be at least the
// longest probe length, or an obstacle near the far probe would be missed.
void CGdPathFollowerBase::CollectSquirmObstacles(float reach, std::vector<SGdPathSquirmObstacle>& out) {
  const SGdPoint2 p = Position();
  const float own = std::fabs(m_radius) + reach + 0.01f;
  // Room for every neighbour, each written and kept only when it may block:
  // no branch per neighbour, as most are out of reach.
  out.resize(m_nearby.size());
  size_t kept = 0;
  for (const SGdPathFollowerNearby& n : m_nearby) {
    // Out of reach on one axis by more than the radii's sum, which bounds the
    // overlap distance (a centimetre spares the probes' rounding). Sub-step 0
    // tests at the position itself; a speed or yaw that is not finite leaves
    // no number to test there, nor does a limit that is not positive overlap
    // anything; a position that is not a number fails the first test.
    const float far = own + std::fabs(n.radius);
    const bool near = std::fabs(n.position.x - p.x) <= far && std::fabs(n.position.y - p.y) <= far;
    const bool testable = std::isfinite(n.speed) && std::isfinite(n.yaw) && n.limit > 0.0f;
    // Written before it is known whether the entry stays; the next one overwrites it if not. As
    // kept does not run ahead of the loop, the write stays within the room made above.
    out[kept] = {n.position, n.limit};
    kept += static_cast<size_t>(near & testable);
  }
  out.resize(kept);
}

bool CGdPathFollowerBase::TryStepDirection(float testYaw, float newYaw,
                                           const std::vector<SGdPathSquirmObstacle>& obstacles) {
  return TryStepDirectionWith(testYaw, newYaw, obstacles, true);
}

// Probes two points along testYaw, one acceleration away and half a metre away, and both must be
// free. The figure is then turned to newYaw, which may fall short of testYaw because rotation per
// step is limited. It is not moved here.
bool CGdPathFollowerBase::TryStepDirectionWith(float testYaw, float newYaw,
                                               const std::vector<SGdPathSquirmObstacle>& obstacles, bool ground) {
  const SGdPoint2 d = GdPathDirectionFromYaw(testYaw);
  const SGdPoint2 p = Position();
  const float near = m_figure->GetAcceleration() * 0.1f;
  for (float len : {near, 0.5f}) {
    const SGdPoint2 point{p.x + d.x * len, p.y + d.y * len};
    // IsBlockedByNearby's test without a direction, on the neighbours in
    // reach; before the ground, as in a crowd it fails first and is cheaper.
    for (const SGdPathSquirmObstacle& o : obstacles) {
      const SGdPoint2 gap = Sub(point, o.at);
      if (o.limit > Dot(gap, gap)) return false;
    }
    if (ground && ClearanceAt(point) < m_radiusType) return false;
  }
  m_figure->SetAngle(newYaw, false);
  return true;
}

// Looks at the flags alone. Team, speed, merchant and dialog are judged in ResolveBlockerWith.
bool CGdPathFollowerBase::IsSwapCandidate(const CGdFigure& figure) {
  const uint32_t flags = figure.GetFlags();
  return (flags & (CGdFigure::kFlagIdleJob | CGdFigure::kFlagGotoJob)) != 0 &&
         (flags & CGdFigure::kFlagUnswappable) == 0;
}

bool CGdPathFollowerBase::ResolveBlocker() { return ResolveBlockerWith(false, false); }

// Exchanges places with a standing figure that blocks the way, if it is not hostile and is idle or
// on a goto job. Returns true when the step is settled, by a swap or by stopping short of the
// blocker.
bool CGdPathFollowerBase::ResolveBlockerWith(bool allowTurningBlocker, bool arriveBeforeBlocker) {
  // Relies on the probes of this same step having recorded a blocker. While the figure still has
  // to turn towards its aim, it does not swap.
  if (m_turn || m_figureBlocking == 0) return false;
  CGdIdAdministration* registry = GetGdIdAdministration();
  auto* blocker = dynamic_cast<CGdFigure*>(registry ? registry->GetEntity(m_blockingFigureId) : nullptr);
  if (!blocker || !IsSwapCandidate(*blocker)) return false;
  if (blocker->IsHostileTeam(m_figure->GetTeam()) || blocker->GetWalkSpeedCurrent() != 0.0f) return false;
  m_swap = 1;
  CGdJobChain* chain = blocker->GetJobManager().GetCurrentJobChain();
  IGdPathFollower* follower = chain ? chain->GetPathFollower() : nullptr;
  bool swap = true;
  if (blocker->GetFlags() & CGdFigure::kFlagGotoJob) {
    // A blocker on a goto job that faces roughly the same way is left alone; the two headings must
    // not have a positive product. One that is turning on the spot is also left alone unless the
    // caller allows it.
    if (Dot(GdPathDirectionFromYaw(blocker->GetYaw()), GdPathDirectionFromYaw(m_figure->GetYaw())) > 0.0f) {
      swap = false;
    } else if (!allowTurningBlocker && follower && follower->GetState() == kGdPathStateTurning) {
      swap = false;
    }
  } else if (blocker->HasAspect(kGdAspectTypeMerchant)) {
    swap = false;
  } else if (const auto* dialog = dynamic_cast<const IGdDialogState*>(blocker->GetAspect(kGdAspectTypeDialog))) {
    swap = dialog->IsEnabled() == 0;
  } else if (blocker->HasAspect(kGdAspectTypeDialog)) {
    // A dialog aspect that cannot tell counts as enabled.
    swap = false;
  }
  if (!swap) {
    m_swap = 0;
    return false;
  }
  if (arriveBeforeBlocker) {
    const SGdPoint2 p = Position();
    const CGeoVector3& b = blocker->GetPosition();
    // The goal is no farther away than the blocker, so the figure ends its way here instead of
    // pushing past.
    if (!(Length(Sub(m_goal, p)) > Length(Sub({b.x, b.z}, p)))) {
      m_swap = 0;
      m_finished = 1;
      return true;
    }
  }
  // Each figure takes the place the other stood on, so the larger one shrinks to the smaller
  // class; otherwise it might stand where the clearance is too low for it.
  if (blocker->GetSizeClass() != m_radiusType) {
    if (blocker->GetSizeClass() > m_radiusType) {
      blocker->ShrinkSizeClass(m_radiusType);
    } else {
      m_figure->ShrinkSizeClass(blocker->GetSizeClass());
    }
  }
  // A copy, not a reference: the next line moves the figure, and the blocker still needs the old
  // place.
  const CGeoVector3 old = m_figure->GetWorldPosition();
  m_figure->SetWorldPosition(blocker->GetWorldPosition());
  m_swap = 1;
  m_stateBeforeSwapping = m_state;
  if (follower) {
    // A blocker with a follower glides to its new place in the swapping state. One without is
    // moved directly and gets a goto job to that same point.
    follower->BeginSwap(old);
  } else {
    blocker->SetWorldPosition(old);
    blocker->GetJobManager().PushJobChain(std::make_unique<CGdJobChainGoto>(
        blocker, std::vector<SGdPoint2>{{old.x, old.z}}, SGdRange{}, kGdGotoUndisturbed, 1, 0, 1));
  }
  StopSquirm();
  return true;
}

// Called by the follower of the figure that swaps. The game position changes at once, and
// UpdateSwapping then brings the visible one after it.
void CGdPathFollowerBase::BeginSwap(const CGeoVector3& position) {
  m_figure->SetWorldPosition(position);
  m_swap = 1;
  // A second swap during the first keeps the state remembered from before it. Storing the swapping
  // state itself would make UpdateSwapping return to it without end.
  if (m_state != kGdPathStateSwapping) m_stateBeforeSwapping = m_state;
  m_state = kGdPathStateSwapping;
}

uint32_t CGdPathFollowerBase::UpdateSwapping() {
  // The swap may have shrunk the figure, so size class and radius are read again.
  RefreshSizeClass();
  float len = 0.0f;
  float speed = 0.0f;
  AccelerateTowards(GetStepLength(true), len, speed);
  const CGeoVector3& vis = m_figure->GetVisPosition();
  const CGeoVector3& world = m_figure->GetWorldPosition();
  const SGdPoint2 v{vis.x, vis.z};
  const SGdPoint2 w{world.x, world.z};
  const float d = Length(Sub(w, v));
  SGdPoint2 next{v.x + (w.x - v.x) * len, v.y + (w.y - v.y) * len};
  uint32_t result = kGdPathStateSwapping;
  // Close enough to finish: the visible position lands on the game position. The follower has then
  // arrived if it is at the goal, and otherwise resumes the state it had before the swap.
  if (len >= d || d < kSwapSnap) {
    next = w;
    len = d;
    result = IsAtGoal() ? kGdPathStateArrived : m_stateBeforeSwapping;
  }
  m_figure->SetWalkSpeedCurrent(len * 10.0f, false);
  m_figure->SetAngle(GdPathYawFromDirection(Sub(w, v)), false);
  m_figure->SetVisPosition({next.x, 0.0f, next.y});
  return result;
}

bool CGdPathFollowerBase::OnNoMove() {
  SetFigureFlags(CGdFigure::kFlagStanding);
  m_problemCounter = std::min(m_problemCounter + 2, kProblemLimit);
  // The aim was merely out of turning range, so the figure turns on the spot to the best
  // candidate. The speed is left as it is and no squirm begins.
  if (m_turn && m_squirm == 0) {
    if (!m_candidates.empty()) m_figure->SetAngle(GdPathYawFromDirection(m_candidates.front().direction), false);
    return true;
  }
  m_figure->SetWalkSpeedCurrent(0.0f, true);
  // A squirm starts if a free heading was found. While it lasts, a walking figure may also take
  // candidates that lead backwards, which is how it gets out of a corner.
  const bool found = FindSquirmDirection();
  m_squirmCount = 0;
  m_squirm = found ? 1 : 0;
  return found;
}

// Sweeps from the present yaw to the heading opposite the aim, first with rising and then with
// falling yaw, and stops at the first heading whose probes are free. Returns false when both sides
// are blocked throughout.
bool CGdPathFollowerBase::FindSquirmDirection() {
  const SGdPoint2 p = Position();
  const SGdPoint2 aim = m_wayPointsLLP.size() > 2 ? m_wayPointsLLP[2].world : m_wayPointLLP.world;
  const float wanted = GdPathYawFromDirection(Sub(aim, p));
  const float opposite = GdPathWrapYaw(wanted + kGdPathPi);
  const float yaw = m_figure->GetYaw();
  const float r = m_figure->GetRotationSpeed() * 0.1f;
  // Every probe lies within the farther of its two lengths of the figure.
  const float reach = std::max(std::fabs(m_figure->GetAcceleration() * 0.1f), 0.5f);
  CollectSquirmObstacles(reach, m_squirmObstacles);
  for (float sign : {1.0f, -1.0f}) {
    float h = yaw;
    float swept = 0.0f;
    // The way from the yaw round to the opposite heading on this side.
    float span = sign > 0.0f ? GdPathWrapYaw(opposite - yaw) : GdPathWrapYaw(yaw - opposite);
    // The figure already faces away from the aim: the sweep makes a full turn instead of ending
    // after one probe.
    if (span == 0.0f) span = kGdPathTwoPi;
    for (;;) {
      swept += kSquirmStep;
      const bool last = swept >= span;
      // The last probe lands exactly on the opposite heading, even if the step would pass it: a
      // span of 1 takes 12 probes, the twelfth at its end and not at 1.046.
      h = last ? opposite : GdPathWrapYaw(h + sign * kSquirmStep);
      // The figure turns towards the free heading by no more than one step's rotation: with a
      // rotation speed of 2, a heading found 0.35 away turns it by 0.2.
      const float turn = std::min(last ? span : swept, r);
      const float n = GdPathWrapYaw(yaw + sign * turn);
      if (TryStepDirection(h, n, m_squirmObstacles)) return true;
      if (last) break;
    }
  }
  return false;
}

// Called after a move. A squirm begins with the count at 0 and ends with the fourth move, after
// which backward headings are barred again whenever a forward one exists.
void CGdPathFollowerBase::AdvanceSquirm() {
  if (!m_squirm) return;
  if (m_squirmCount == 3) {
    m_squirm = 0;
    m_squirmCount = 0;
  } else {
    ++m_squirmCount;
  }
}

void CGdPathFollowerBase::StopSquirm() {
  m_squirm = 0;
  m_squirmCount = 0;
}
