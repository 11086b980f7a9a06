#pragma once
// The ground followers that need not reach a point but only come within a
// distance band of a target: the range base (a rect search into the band,
// legs like every ground walk, a new plan when the target has moved far
// enough, arrival as soon as the target is within range) and its four
// kinds: resource deposits (2), melee (3), ranged attacks (4) and the rest
// (5: goto with a range, talk, trade, portals, levers, loot, work).

#include <cstdint>
#include <memory>
#include <vector>

#include "path/GdPathFollowerBase.h"
#include "path/GdPathMachines.h"

class CGdPathFollowerGotoRange : public CGdPathFollowerBase {
 public:
  static constexpr uint8_t kVersion = 1;
  // A deposit's radius, whatever its size.
  static constexpr float kResourceRadius = 0.5f;

  // The target's entity id and radius when it has a collision aspect.
  CGdPathFollowerGotoRange(uint8_t kind, CGdFigure* figure, const CGdTarget& target, const SGdRange& range);
  // The base block, then u8 version 1 (else std::runtime_error), target
  // entity, target radius, range and the pending search (into Mode).
  CGdPathFollowerGotoRange(uint8_t kind, CGdFigure* figure, CBaseStreamInputSeekable& in);

  uint32_t Update() override;
  float GetRemainingPathLength() override;
  void Dump(CBaseStreamTextOutput& out) override;
  void WriteCrc(CBaseStreamOutput& out) override;
  void Save(CBaseStreamOutput& out, uint32_t mode) override;
  bool IsAtGoal() override;
  bool IsGoalPassable() override { return true; }
  void SelectNextHighLevelWaypoint() override;
  uint32_t StartHighLevelSearch() override;

  virtual uint32_t WaitHighLevelSearch() { return kGdPathStateUnreachable; }
  virtual uint32_t WaitLowLevelSearch() { return kGdPathStateFailed; }
  virtual uint32_t FollowPath();
  virtual bool HasTargetMoved();
  virtual void ResumeAfterLoad();

  uint32_t GetTargetEntity() const { return m_targetEntity; }
  float GetTargetRadius() const { return m_targetRadius; }
  const SGdRange& GetRange() const { return m_range; }
  bool HasHighLevelSearch() const { return m_highLevel != nullptr; }

 protected:
  // The constructors' end for every kind: arrived or turning when already in
  // range, else the first search (kind 3 fails without a spot around the goal).
  void Begin();
  bool InRange(bool tight);
  // The kinds' forms.
  bool IsCellClear();
  uint32_t StartRangeSearch(const SGdRange& range);
  // The cell search into the band (with `lastLegOnly`, only on the leg that
  // ends at the target; a plain walk to the way point before).
  uint32_t StartLowLevelRange(bool lastLegOnly, bool withEntity);
  // The common frame of waiting for the rect search; `build` makes the way
  // points from the rects and may answer another state (0: go on).
  template <class Build>
  uint32_t WaitRects(Build&& build);
  uint32_t WaitCells(bool dropFirst);
  uint32_t FollowWith(bool targetMoves);
  // The base's look-ahead with the ranged rules of kind 4.
  void LookAhead(bool ranged);
  bool TargetFlies();
  uint8_t PendingSearch() const { return m_highLevel ? 1 : (m_lowLevel ? 2 : 0); }
  uint32_t ModeAfterLoad() const override { return PendingSearch(); }

  uint32_t m_targetEntity = 0;
  float m_targetRadius = 0.0f;
  SGdRange m_range;
  std::unique_ptr<CGdPathMachineRectRange> m_highLevel;
  std::unique_ptr<CGdPathMachineWalkRange> m_lowLevel;
};

// Kind 2: a worker walking to a resource deposit.
class CGdPathFollowerGotoRangeResource : public CGdPathFollowerGotoRange {
 public:
  CGdPathFollowerGotoRangeResource(CGdFigure* figure, const CGdTarget& target, const SGdRange& range);
  CGdPathFollowerGotoRangeResource(CGdFigure* figure, CBaseStreamInputSeekable& in);
  void Dump(CBaseStreamTextOutput& out) override;
  bool IsWaypointReachable() override { return IsCellClear(); }
  // To the deposit's rim on the last leg.
  float GetDistanceToWaypoint() override;
  uint32_t StartLowLevelSearch() override { return StartLowLevelRange(false, false); }
  uint32_t WaitHighLevelSearch() override;
  uint32_t WaitLowLevelSearch() override { return WaitCells(true); }
  uint32_t FollowPath() override { return FollowWith(false); }
};

// Kind 3: melee, and spells of range {0, 0}.
class CGdPathFollowerGotoRangeMelee : public CGdPathFollowerGotoRange {
 public:
  CGdPathFollowerGotoRangeMelee(CGdFigure* figure, const CGdTarget& target, const SGdRange& range);
  CGdPathFollowerGotoRangeMelee(CGdFigure* figure, CBaseStreamInputSeekable& in);
  void Dump(CBaseStreamTextOutput& out) override;
  // A free spot around the goal.
  bool IsGoalPassable() override;
  bool IsWaypointReachable() override;
  bool IsTargetPassable() override;
  // The target figure is never an obstacle.
  void CollectNearbyFigures() override;
  float GetStepLength(bool anyForward) override { return RangeStepLength(anyForward, 1.2f); }
  uint32_t StartLowLevelSearch() override { return StartLowLevelRange(false, true); }
  uint32_t WaitHighLevelSearch() override;
  uint32_t WaitLowLevelSearch() override { return WaitCells(true); }
};

// Kind 4: ranged attacks, rods and spells with a range.
class CGdPathFollowerGotoRangeRange : public CGdPathFollowerGotoRange {
 public:
  CGdPathFollowerGotoRangeRange(CGdFigure* figure, const CGdTarget& target, const SGdRange& range);
  CGdPathFollowerGotoRangeRange(CGdFigure* figure, CBaseStreamInputSeekable& in);
  void Dump(CBaseStreamTextOutput& out) override;
  bool IsAtGoal() override;
  bool IsWaypointReachable() override { return IsCellClear(); }
  void SelectNextHighLevelWaypoint() override { LookAhead(true); }
  float GetStepLength(bool anyForward) override { return RangeStepLength(anyForward, 1.2f); }
  uint32_t StartHighLevelSearch() override { return StartRangeSearch(m_range); }
  uint32_t StartLowLevelSearch() override { return StartLowLevelRange(true, true); }
  uint32_t WaitHighLevelSearch() override;
  uint32_t WaitLowLevelSearch() override { return WaitCells(false); }
  bool HasTargetMoved() override;
};

// Kind 5: goto with a range, talk, trade, portals, levers, loot and work.
class CGdPathFollowerGotoRangeOther : public CGdPathFollowerGotoRange {
 public:
  CGdPathFollowerGotoRangeOther(CGdFigure* figure, const CGdTarget& target, const SGdRange& range);
  CGdPathFollowerGotoRangeOther(CGdFigure* figure, CBaseStreamInputSeekable& in);
  void Dump(CBaseStreamTextOutput& out) override;
  bool IsWaypointReachable() override { return IsCellClear(); }
  // To the goal itself on the last point.
  float GetDistanceToWaypoint() override;
  float GetStepLength(bool anyForward) override { return RangeStepLength(anyForward, 1.0f); }
  // Within one sector a path to the goal itself; across sectors into range.
  uint32_t StartHighLevelSearch() override;
  uint32_t StartLowLevelSearch() override { return StartLowLevelRange(true, true); }
  uint32_t WaitHighLevelSearch() override;
  uint32_t WaitLowLevelSearch() override { return WaitCells(false); }
};
