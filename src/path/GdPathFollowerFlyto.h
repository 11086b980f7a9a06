#pragma once
// The flying path followers. Fliers ignore the ground: they never plan over
// the rect world, never test cell clearance, and head for their goal in
// straight legs of at most 20 m, each an immediate flying cell search; a leg
// without a path fails at once. The next leg is planned while the current
// one still has a few points left, so a flier never stops between legs.
//
// CGdPathFollowerBaseAviatic is the flying movement and leg selection;
// CGdPathFollowerFlytoRange adds a target with a distance band. The kinds:
// 6 fly to a point, 7 straight flight, 8 melee, 9 ranged, 10 the rest.

#include <cstdint>
#include <memory>
#include <vector>

#include "path/GdPathFollowerBase.h"
#include "path/GdPathMachines.h"

class CGdPathFollowerBaseAviatic : public CGdPathFollowerBase {
 public:
  static constexpr uint8_t kVersion = 1;
  // A leg ends at most this far ahead.
  static constexpr float kLegLength = 20.0f;
  // A leg that does not end at the goal is replanned below this many points.
  static constexpr size_t kReplanPoints = 13;

  CGdPathFollowerBaseAviatic(uint8_t kind, CGdFigure* figure, const CGdTarget& target)
      : CGdPathFollowerBase(kind, figure, target) {}
  // The base block, a version byte (not looked at) and u32 LastStep.
  CGdPathFollowerBaseAviatic(uint8_t kind, CGdFigure* figure, CBaseStreamInputSeekable& in);

  float GetRemainingPathLength() override;
  void Dump(CBaseStreamTextOutput& out) override;
  // The kind byte, the base's values and LastStep.
  void WriteCrc(CBaseStreamOutput& out) override;
  void Save(CBaseStreamOutput& out, uint32_t mode) override;
  void AppendLowLevelWaypoints(const std::vector<CGdGridVector2>& cells, bool appendExactEnd) override;
  bool IsGoalPassable() override { return true; }
  bool IsWaypointReachable() override { return true; }
  void SelectNextHighLevelWaypoint() override;
  bool ProbeCandidate(uint8_t index, float wanted) override { return ProbeCandidateWith(index, wanted, false); }
  bool BuildCandidates() override;
  bool TryStepDirection(float testYaw, float newYaw, const std::vector<SGdPathSquirmObstacle>& obstacles) override {
    return TryStepDirectionWith(testYaw, newYaw, obstacles, false);
  }
  bool MoveByCandidates(float step, bool anyForward) override {
    return MoveByCandidatesWith(step, anyForward, false);
  }
  bool MoveToBestCandidate() override { return MoveToBestCandidateWith(false); }

  uint32_t GetLastStep() const { return m_lastStep; }

 protected:
  // Arrived (and finished) when already facing the target, else turning.
  uint32_t TurnOrArrive();
  // The next leg's search, unless this update has planned its share.
  uint32_t NextLeg();
  // A leg search that found no way: the figure stands, one INFO line names
  // the class, and the flight fails.
  uint32_t MissLeg();
  // The kinds' update: a loaded pending search is only forgotten, the step's
  // flags cleared, then the state loop with the kind's wait and follow.
  template <class Wait, class Follow>
  uint32_t UpdateFlight(Wait&& wait, Follow&& follow);
  // The legs one update may plan: a guard against a leg too short to fly
  // replanning for ever within one step.
  static constexpr uint32_t kMaxLegsPerUpdate = 8;
  uint32_t m_legsThisUpdate = 0;
  uint32_t m_lastStep = 0;
};

template <class Wait, class Follow>
uint32_t CGdPathFollowerBaseAviatic::UpdateFlight(Wait&& wait, Follow&& follow) {
  if (m_mode == 2) m_mode = 0;
  ClearStepFlags();
  RefreshSizeClass();
  m_legsThisUpdate = 0;
  return RunStates([&](uint32_t state) -> uint32_t {
    switch (state) {
      case kGdPathStateWaitLowLevel:
        return wait();
      case kGdPathStateFollow:
        return follow();
      case kGdPathStateTurning:
        return TurnToTarget();
      case kGdPathStateSwapping:
        return UpdateSwapping();
      case kGdPathStateReplan:
        return StartLowLevelSearch();
      case kGdPathStateCreated:
        return kGdPathStateArrived;
      default:
        return state;
    }
  });
}

class CGdPathFollowerFlytoRange : public CGdPathFollowerBaseAviatic {
 public:
  static constexpr uint8_t kVersion = 1;

  // The target's entity id, and its radius when it is a figure, when it has
  // a collision aspect.
  CGdPathFollowerFlytoRange(uint8_t kind, CGdFigure* figure, const CGdTarget& target, const SGdRange& range);
  // The flying base's block, then u8 version 1, target entity, target
  // radius, range and the pending search (into Mode), then the kind's
  // version byte; a version other than 1 throws std::runtime_error.
  CGdPathFollowerFlytoRange(uint8_t kind, CGdFigure* figure, CBaseStreamInputSeekable& in);

  uint32_t Update() override;
  void Dump(CBaseStreamTextOutput& out) override;
  void WriteCrc(CBaseStreamOutput& out) override;
  void Save(CBaseStreamOutput& out, uint32_t mode) override;
  bool IsAtGoal() override;
  void SelectNextHighLevelWaypoint() override;

  virtual uint32_t FollowPath();
  virtual uint32_t WaitLowLevelSearch();
  virtual bool HasTargetMoved();

  uint32_t GetTargetEntity() const { return m_targetEntity; }
  float GetTargetRadius() const { return m_targetRadius; }
  const SGdRange& GetRange() const { return m_range; }

 protected:
  // The kinds' constructors' end: arrived or turning when already in range,
  // else the first leg (kind 8 fails without a spot around the goal).
  void Begin();
  // The leg's search into the range; with `lastLegOnly`, the earlier legs
  // fly to the way point itself, as the range is the goal's.
  uint32_t StartRangeLeg(bool lastLegOnly);
  // A finished leg: its cells without the first, with the exact end for
  // `exactEnd`; no path fails with one log line.
  uint32_t TakeLeg(bool exactEnd);
  uint8_t PendingSearch() const { return m_lowLevel ? 2 : 0; }
  uint32_t ModeAfterLoad() const override { return PendingSearch(); }

  uint32_t m_targetEntity = 0;
  float m_targetRadius = 0.0f;
  SGdRange m_range;
  std::unique_ptr<CGdPathMachineFlyRange> m_lowLevel;
};

// Kind 6: the goto chain's plain flight, the idle chain's return, a
// building's attack position nearby.
class CGdPathFollowerFlyto : public CGdPathFollowerBaseAviatic {
 public:
  static constexpr uint8_t kVersion = 1;
  static constexpr float kArrivalDistance = 0.25f;

  CGdPathFollowerFlyto(CGdFigure* figure, const CGdTarget& target);
  // The flying base's record, u8 version 1 (else std::runtime_error) and
  // the pending search (2 or 0).
  CGdPathFollowerFlyto(CGdFigure* figure, CBaseStreamInputSeekable& in);

  uint32_t Update() override;
  void Dump(CBaseStreamTextOutput& out) override;
  void WriteCrc(CBaseStreamOutput& out) override;
  void Save(CBaseStreamOutput& out, uint32_t mode) override;
  bool IsAtGoal() override;
  bool ResolveBlocker() override { return ResolveBlockerWith(true, true); }
  uint32_t StartLowLevelSearch() override;

  uint32_t WaitLowLevelSearch();
  uint32_t FollowPath();

 private:
  uint8_t PendingSearch() const { return m_lowLevel ? 2 : 0; }
  uint32_t ModeAfterLoad() const override { return PendingSearch(); }

  std::unique_ptr<CGdPathMachineFly> m_lowLevel;
};

// Kind 7: the goto chain's simple mode, straight at the goal.
class CGdPathFollowerFlytoSimple : public CGdPathFollowerBaseAviatic {
 public:
  static constexpr uint8_t kVersion = 1;

  CGdPathFollowerFlytoSimple(CGdFigure* figure, const CGdTarget& target);
  // The flying base's record and u8 version 1 (else std::runtime_error).
  CGdPathFollowerFlytoSimple(CGdFigure* figure, CBaseStreamInputSeekable& in);

  uint32_t Update() override { return StepStraight(true); }
  void Dump(CBaseStreamTextOutput& out) override;
  void Save(CBaseStreamOutput& out, uint32_t mode) override;
};

// Kind 8: melee on a figure, spells of range {0, 0}.
class CGdPathFollowerFlytoRangeMelee : public CGdPathFollowerFlytoRange {
 public:
  CGdPathFollowerFlytoRangeMelee(CGdFigure* figure, const CGdTarget& target, const SGdRange& range);
  CGdPathFollowerFlytoRangeMelee(CGdFigure* figure, CBaseStreamInputSeekable& in);
  // Within the two radii + 0.8 m.
  bool IsAtGoal() override;
  // A free spot around the goal.
  bool IsGoalPassable() override;
  float GetStepLength(bool anyForward) override { return RangeStepLength(anyForward, 1.2f); }
  // Every leg into the range, the goal refreshed first.
  uint32_t StartLowLevelSearch() override;
  uint32_t WaitLowLevelSearch() override { return TakeLeg(true); }
};

// Kind 9: ranged attacks, rods, spells with a range.
class CGdPathFollowerFlytoRangeRange : public CGdPathFollowerFlytoRange {
 public:
  CGdPathFollowerFlytoRangeRange(CGdFigure* figure, const CGdTarget& target, const SGdRange& range);
  CGdPathFollowerFlytoRangeRange(CGdFigure* figure, CBaseStreamInputSeekable& in);
  // Within the two radii + 1.0 m.
  bool IsAtGoal() override;
  float GetStepLength(bool anyForward) override { return RangeStepLength(anyForward, 1.2f); }
  uint32_t StartLowLevelSearch() override { return StartRangeLeg(true); }
  uint32_t WaitLowLevelSearch() override { return TakeLeg(false); }
  bool HasTargetMoved() override { return MovedBeyondMinOrMax(TargetPosition(), m_range); }
};

// Kind 10: goto with a range, levers, loot, a building's attack position
// farther away.
class CGdPathFollowerFlytoRangeOther : public CGdPathFollowerFlytoRange {
 public:
  CGdPathFollowerFlytoRangeOther(CGdFigure* figure, const CGdTarget& target, const SGdRange& range);
  CGdPathFollowerFlytoRangeOther(CGdFigure* figure, CBaseStreamInputSeekable& in);
  float GetStepLength(bool anyForward) override { return RangeStepLength(anyForward, 1.0f); }
  uint32_t StartLowLevelSearch() override { return StartRangeLeg(true); }
  uint32_t WaitLowLevelSearch() override { return TakeLeg(true); }
};
