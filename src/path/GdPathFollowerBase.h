#pragma once
// The base of the path followers: what moves one figure towards one target a
// little in every step. It works on two lists of way points, the high-level
// points of a rect search (metres) and the low-level points of a cell search
// (0.7 m cells), and moves the figure only through its position and turning
// operations: candidates near the current heading are probed in sub-steps
// against the ground and the figures nearby, the first free one (or else the
// freest) is taken with acceleration, braking and a turning limit. Blocking
// figures are swapped with, stepped round or squirmed past. The kinds add
// their searches, arrival tests and records.
//
// Every decision reads only simulation state, so peers compute the same
// moves.

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "base/GeoVector3.h"
#include "gd/core/GdPoint2.h"
#include "gd/entity/GdTarget.h"
#include "gd/job/GdPathFollower.h"
#include "path/GdPathCell.h"

class CBaseStreamInputSeekable;
class CGdFigure;

// A low-level way point: its world point and its cell.
struct SGdPathWaypointLLP {
  SGdPoint2 world;
  int32_t cellX = 0;
  int32_t cellY = 0;
  bool operator==(const SGdPathWaypointLLP&) const = default;
};

// One trial heading of a movement step.
struct SGdPathFollowerCandidate {
  CGeoVector3 end;
  SGdPoint2 direction;
  float alignment = 0.0f;
  uint8_t freeSubSteps = 0;
  float subStepLength = 0.0f;
  float speed = 0.0f;  // metres per step at the end of the sub-step
  uint32_t forward = 0;
};

// A figure near the mover in this step: its ground position, yaw, walking
// speed, radius and overlap limit (both radii squared), read when the step
// collects it (nothing else moves while one figure takes its step), and,
// once a test needs it, its facing.
struct SGdPathFollowerNearby {
  CGdFigure* figure = nullptr;
  SGdPoint2 position;
  float yaw = 0.0f;
  float speed = 0.0f;
  float radius = 0.0f;
  float limit = 0.0f;
  bool hasFacing = false;
  SGdPoint2 facing;
};

// A neighbour that may block a squirm probe: the point it is tested at and
// its overlap limit (both radii squared).
struct SGdPathSquirmObstacle {
  SGdPoint2 at;
  float limit = 0.0f;
};

inline constexpr float kGdPathPi = 3.1415927f;
inline constexpr float kGdPathTwoPi = 6.2831855f;

// pi - atan2(x, z), in [0, 2 pi).
float GdPathYawFromDirection(const SGdPoint2& d);
// (sin(pi - yaw), cos(pi - yaw)).
SGdPoint2 GdPathDirectionFromYaw(float yaw);
// Into [0, 2 pi).
float GdPathWrapYaw(float yaw);

// While one lives on a thread, followers write their checksums as a load
// would leave them (a pending search or swap becomes planning again), so a
// test can compare a loaded game with the game it was saved from.
class CGdPathChecksumAsLoaded {
 public:
  CGdPathChecksumAsLoaded();
  ~CGdPathChecksumAsLoaded();
  CGdPathChecksumAsLoaded(const CGdPathChecksumAsLoaded&) = delete;
  CGdPathChecksumAsLoaded& operator=(const CGdPathChecksumAsLoaded&) = delete;
};

class CGdPathFollowerBase : public IGdPathFollower {
 public:
  static constexpr uint8_t kVersion = 8;
  static constexpr int32_t kProblemLimit = 40;
  static constexpr uint8_t kSubSteps = 9;
  // Legs are planned this far ahead: high level 20 m, low level 10 m.
  static constexpr float kHighLevelLookAhead = 20.0f;
  static constexpr float kLowLevelLookAhead = 10.0f;
  static constexpr float kNearbyRadius = 5.0f;
  static constexpr uint32_t kMaxLowLevelSteps = 750;

  // For the figure and a copy of the target: Goal is the target's position
  // (refreshed), Radius and RadiusType the figure's; State Created.
  CGdPathFollowerBase(uint8_t kind, CGdFigure* figure, const CGdTarget& target);
  // Reads the base block (versions 1 to 8; older ones lack fields, which
  // take their defaults). A version outside 1 to 8, or way-point counts the
  // bytes left cannot hold, throw std::runtime_error: the rest of the figure
  // could not be read. A follower saved while waiting for a search or while
  // swapping plans again (Replan).
  CGdPathFollowerBase(uint8_t kind, CGdFigure* figure, CBaseStreamInputSeekable& in);
  ~CGdPathFollowerBase() override = default;

  // --- IGdPathFollower -------------------------------------------------------------
  bool IsFinished() const override { return m_finished != 0; }
  uint32_t GetState() const override { return m_state; }
  void BeginSwap(const CGeoVector3& position) override;
  // The kind byte, the base block; kinds append theirs.
  void Save(CBaseStreamOutput& out, uint32_t mode) override;
  // The base's values; kinds put their kind byte before and their fields after.
  void WriteCrc(CBaseStreamOutput& out) override;
  // The base's dump block.
  void Dump(CBaseStreamTextOutput& out) override;

  // --- following a path --------------------------------------------------------------
  virtual bool TurnTowards(const SGdPoint2& direction);
  virtual uint32_t TurnToTarget();
  virtual void AppendLowLevelWaypoints(const std::vector<CGdGridVector2>& cells, bool appendExactEnd);
  virtual bool IsAtGoal() { return true; }
  virtual bool IsGoalPassable();
  virtual bool IsWaypointReachable();
  virtual void SelectNextHighLevelWaypoint();
  virtual float GetDistanceToWaypoint();
  virtual bool ProbeCandidate(uint8_t index, float wanted);
  virtual bool ResolveBlocker();
  virtual bool IsTargetPassable();
  virtual void CollectNearbyFigures();
  virtual bool BuildCandidates();
  // Turns to newYaw when the figure fits at both probe points towards
  // testYaw; `obstacles` are the neighbours that can reach those points.
  virtual bool TryStepDirection(float testYaw, float newYaw, const std::vector<SGdPathSquirmObstacle>& obstacles);
  virtual bool MoveByCandidates(float step, bool anyForward);
  virtual float GetStepLength(bool anyForward);
  virtual bool MoveToBestCandidate();
  virtual uint32_t StartHighLevelSearch() { return kGdPathStateCreated; }
  virtual uint32_t StartLowLevelSearch() { return kGdPathStateCreated; }

  bool MoveStep();
  void DropPassedHighLevelWaypoint();
  void DropPassedLowLevelWaypoints();
  void SelectLowLevelWaypoint();
  bool EnsureStartCellPassable();
  void RefreshSizeClass();
  float GetMaxStepLength() const;
  // (length of this step, new speed) towards the wanted speed in metres per step.
  void AccelerateTowards(float wanted, float& length, float& speed) const;
  // With `inside`, bit i is set for each sub-step i the count found inside
  // the world's margin.
  uint8_t CountFreeSubSteps(const SGdPoint2& p, const SGdPoint2& direction, float length,
                            uint32_t* inside = nullptr);

  // --- blocking, swapping, squirming ---------------------------------------------------
  bool IsBlockedByNearby(const SGdPoint2& point, const SGdPoint2& direction, uint8_t subStep);
  // Whether the neighbour blocks the point of a sub-step of a probe from
  // `from` along `direction` (none: any direction): it overlaps the point
  // where it stands then, and does not lie behind.
  static bool BlocksSubStep(SGdPathFollowerNearby& n, const SGdPoint2& from, const SGdPoint2& point,
                            const SGdPoint2& direction, uint8_t subStep);
  // The neighbours that can overlap any of the first `count` sub-step
  // points of a probe from the figure along `direction` by `length` each in
  // IsBlockedByNearby's overlap test, in m_nearby's order: a neighbour is
  // left out only where every one of those points provably misses it (by a
  // margin far above the roundings of the test).
  const std::vector<SGdPathFollowerNearby*>& NeighboursInReach(const SGdPoint2& direction, float length,
                                                               uint8_t count);
  // The neighbours that can overlap a point within `reach` of the figure in
  // IsBlockedByNearby's test without a direction (sub-step 0).
  void CollectSquirmObstacles(float reach, std::vector<SGdPathSquirmObstacle>& out);
  static bool IsSwapCandidate(const CGdFigure& figure);
  uint32_t UpdateSwapping();
  bool OnNoMove();
  bool FindSquirmDirection();
  void AdvanceSquirm();
  void StopSquirm();

  // --- fields, for the kinds and tests -------------------------------------------------
  CGdFigure* GetFigure() const { return m_figure; }
  const SGdPoint2& GetGoal() const { return m_goal; }
  const CGdTarget& GetTarget() const { return m_target; }
  const std::deque<SGdPathWaypointLLP>& GetWayPointsLLP() const { return m_wayPointsLLP; }
  const SGdPoint2& GetWayPointHLP() const { return m_wayPointHLP; }
  const SGdPathWaypointLLP& GetWayPointLLP() const { return m_wayPointLLP; }
  const std::vector<SGdPathFollowerCandidate>& GetCandidates() const { return m_candidates; }
  std::vector<SGdPathFollowerNearby>& GetNearby() { return m_nearby; }
  uint32_t GetStateBeforeSwapping() const { return m_stateBeforeSwapping; }
  uint32_t GetMode() const { return m_mode; }
  // The Mode a load of this follower starts with (the kinds that save their
  // pending search put it there).
  virtual uint32_t ModeAfterLoad() const { return m_mode; }
  // Whether checksums are being written as a load would leave the follower.
  static bool ChecksumAsLoaded();
  uint32_t GetTurn() const { return m_turn; }
  uint32_t GetSquirm() const { return m_squirm; }
  uint8_t GetSquirmCount() const { return m_squirmCount; }
  uint32_t GetSwap() const { return m_swap; }
  uint32_t GetMovetoBestNode() const { return m_movetoBestNode; }
  float GetRadius() const { return m_radius; }

 protected:
  // One pass of the state loop: the handler of each state until a terminal
  // state gives the result or a handler keeps its state (Running).
  template <class Handler>
  uint32_t RunStates(Handler&& handler);
  // The figure's ground position.
  SGdPoint2 Position() const;
  // The target's position, asked with refresh.
  SGdPoint2 TargetPosition();
  void SetFigureFlags(uint32_t bits);
  void ClearStepFlags();
  // Ends the wait for a cell search (any of the searches' machines). While it
  // runs the figure stands and the state stays waiting. A found path's cells
  // become low-level points (without the figure's own first cell for
  // `dropFirst`, without the goal's cell for `dropLast`, the exact end added
  // for `exactEnd`); a miss gives the state `onMiss(search)` answers. Either
  // way the search is released.
  template <class Machine, class OnMiss>
  uint32_t TakeCellSearch(std::unique_ptr<Machine>& search, bool dropFirst, bool dropLast, bool exactEnd,
                          OnMiss&& onMiss);
  // A walking search that missed: towards the best node it reached (these
  // cells), else the figure stands stuck.
  uint32_t ApproachBestNode(const std::vector<CGdGridVector2>& cells);
  // Sets the standing flag.
  void StandStill();
  // The kinds' dumps: header, checksum, type, base, their lines, closing.
  void DumpHead(CBaseStreamTextOutput& out, const char* name);
  // The kind byte and the base's values, the head of every kind's checksum.
  void WriteKindAndCrc(CBaseStreamOutput& out);
  static void DumpTail(CBaseStreamTextOutput& out, const char* name);
  // The base's ResolveBlocker up to the swap; the goto kind arrives instead
  // of swapping with a blocker beyond its goal, and may swap with one that
  // turns.
  bool ResolveBlockerWith(bool allowTurningBlocker, bool arriveBeforeBlocker);
  template <class... Prefix>
  void WriteCrcFields(CBaseStreamOutput& out, Prefix... prefix);
  // The shared bodies of the movement operations; `ground` false gives the
  // flying forms, which never look at the ground's clearance.
  bool BuildCandidatesToward(const SGdPoint2& d1, const SGdPoint2& d2);
  bool ProbeCandidateWith(uint8_t index, float wanted, bool ground);
  bool TryStepDirectionWith(float testYaw, float newYaw, const std::vector<SGdPathSquirmObstacle>& obstacles,
                            bool ground);
  bool MoveByCandidatesWith(float step, bool anyForward, bool ground);
  bool MoveToBestCandidateWith(bool ground);
  // One straight step at the goal through everything; a flier arrives
  // within 0.25 m (a walker within 0.01 m) and moves only where the figure
  // fits the ground.
  uint32_t StepStraight(bool flying);
  bool TargetIsFigure() const { return m_target.ref.category == kGdCategoryFigure; }
  // The range followers' step: up to `factor` times the normal one when
  // chasing a figure, limited by the current speed plus the acceleration,
  // and none while braking onto the way point.
  float RangeStepLength(bool anyForward, float factor);
  // Whether the target, now at t, has moved from Goal by at least a quarter
  // of the figure's distance beyond r (r at least 1 m), that quarter being
  // over 0.5 m; `absolute` also counts a figure that far inside r.
  bool MovedBeyondRange(const SGdPoint2& t, float r, bool absolute);
  // The ranged kinds' test: beyond the maximum or the minimum, or the path
  // has run out.
  bool MovedBeyondMinOrMax(const SGdPoint2& t, const SGdRange& range);
  // The range followers' target: its entity id, and its radius (a figure's
  // cylinder, a deposit's `depositRadius`), when it has a collision aspect.
  void MeasureRangeTarget(float depositRadius, uint32_t& entity, float& radius);
  // The range followers' block after their bases': u8 version 1 (else
  // std::runtime_error with `error`), target entity, target radius, range
  // and the pending search (into Mode).
  void ReadRangeBlock(CBaseStreamInputSeekable& in, const char* error, uint32_t& entity, float& radius,
                      SGdRange& range);
  static void WriteRangeBlock(CBaseStreamOutput& out, uint32_t entity, float radius, const SGdRange& range,
                              uint8_t pending);
  // IsBlockedByNearby over a list of neighbours (or pointers to them).
  template <class List>
  bool IsBlockedByAnyOf(List& nearby, const SGdPoint2& point, const SGdPoint2& direction, uint8_t subStep);

  uint32_t m_mode = 0;
  uint32_t m_state = kGdPathStateCreated;
  uint32_t m_stateBeforeSwapping = kGdPathStateCreated;
  uint32_t m_turn = 0;
  uint32_t m_squirm = 0;
  uint8_t m_squirmCount = 0;
  uint32_t m_movetoBestNode = 0;
  uint32_t m_swap = 0;
  uint32_t m_finished = 0;
  int32_t m_problemCounter = 0;
  uint32_t m_figureBlocking = 0;
  uint32_t m_blockingFigureId = 0;
  CGdFigure* m_figure = nullptr;
  float m_radius = 0.0f;
  uint8_t m_radiusType = 1;
  CGeoVector3 m_startPosition;
  SGdPoint2 m_goal;
  CGdTarget m_target;
  SGdPoint2 m_wayPointHLP;
  SGdPathWaypointLLP m_wayPointLLP;
  std::vector<SGdPathFollowerCandidate> m_candidates;
  // A heading of the candidates: its yaw, the yaws a degree above and below
  // it (wrapped) and its direction; the five round the figure's yaw are kept
  // for its yaw and turn (bits).
  struct SHeading {
    float yaw, hi, lo;
    SGdPoint2 direction;
  };
  static SHeading HeadingOf(float yaw);
  std::array<SHeading, 5> m_headings{};
  bool m_headingsReady = false;
  uint32_t m_headingsYaw = 0;
  uint32_t m_headingsTurn = 0;
  std::vector<SGdPathFollowerNearby> m_nearby;
  // For the probes of a step (all from one point with one sub-step
  // length), by neighbour in m_nearby's order: its offset from the figure
  // (x, y and the square of its length), its move per sub-step (x, y) and
  // the square it must stay beyond, each a run of m_nearby.size() floats.
  std::vector<float> m_probeReach;
  bool m_probeReachReady = false;
  SGdPoint2 m_probeReachAt;
  float m_probeReachLength = 0.0f;
  // The neighbours that may block the probe being made, found by a pass
  // that marks those apart without a branch each.
  std::vector<uint8_t> m_probeApart;
  std::vector<SGdPathFollowerNearby*> m_probeNearby;
  std::vector<SGdPathSquirmObstacle> m_squirmObstacles;
  std::deque<SGdPoint2> m_wayPointsHLP;
  std::deque<SGdPathWaypointLLP> m_wayPointsLLP;
};

template <class Handler>
uint32_t CGdPathFollowerBase::RunStates(Handler&& handler) {
  for (;;) {
    switch (m_state) {
      case kGdPathStateArrived:
        return kGdPathFollowArrived;
      case kGdPathStateFailed:
        return kGdPathFollowFailed;
      case kGdPathStateStuck:
        return kGdPathFollowStuck;
      case kGdPathStateUnreachable:
        return kGdPathFollowUnreachable;
      default:
        break;
    }
    const uint32_t next = handler(m_state);
    if (next == m_state) return kGdPathFollowRunning;
    m_state = next;
  }
}

// The cell of a map point (the nearest for non-negative coordinates).
SGdPathWaypointLLP GdPathWaypointAt(const SGdPoint2& p);

template <class Machine, class OnMiss>
uint32_t CGdPathFollowerBase::TakeCellSearch(std::unique_ptr<Machine>& search, bool dropFirst, bool dropLast,
                                             bool exactEnd, OnMiss&& onMiss) {
  if (!search || !search->IsFinished()) {
    StandStill();
    return kGdPathStateWaitLowLevel;
  }
  uint32_t next = kGdPathStateFollow;
  if (search->IsPathFound()) {
    std::vector<CGdGridVector2> cells(search->GetPath().begin(), search->GetPath().end());
    if (dropFirst && !cells.empty()) cells.erase(cells.begin());
    if (dropLast && !cells.empty()) cells.pop_back();
    AppendLowLevelWaypoints(cells, exactEnd);
  } else {
    next = onMiss(static_cast<const Machine&>(*search));
  }
  search.reset();
  return next;
}
