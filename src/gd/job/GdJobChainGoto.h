#pragma once
// Walks a figure along way points, or after an entity that it keeps
// approaching: for each leg a path follower of the kind the figure and the
// order need, driven every step by a walking job (CGdJobGoto), which also
// serves every other chain that moves a figure. The goto mode decides what
// happens to the figure's combat while it walks (1 a walk order, fighting
// again near the end; 2 undisturbed; 3 crusade; 4 scout; 5 patrol; 6 follow).

#include <cstdint>
#include <vector>

#include "gd/core/GdPoint2.h"
#include "gd/job/GdJob.h"
#include "gd/job/GdJobChain.h"
#include "gd/job/GdWayPointManager.h"

class CGdTarget;

enum EGdGotoMode : uint32_t {
  kGdGotoWalk = 1,
  kGdGotoUndisturbed = 2,
  kGdGotoCrusade = 3,
  kGdGotoScout = 4,
  kGdGotoPatrol = 5,
  kGdGotoFollow = 6,
};

class CGdJobChainGoto : public CGdJobChain {
 public:
  static constexpr uint8_t kVersion = 4;

  // Towards an entity, leg after leg, until it is within reach.
  CGdJobChainGoto(CGdFigure* figure, uint32_t targetEntity, const SGdRange& range, uint32_t gotoMode,
                  uint32_t runMode, uint32_t walkStraight);
  // Along the way points; `swap` makes the legs glide into a place taken
  // from another figure. A patrol (mode 5) walks back and forth, never runs.
  CGdJobChainGoto(CGdFigure* figure, const std::vector<SGdPoint2>& wayPoints, const SGdRange& range,
                  uint32_t gotoMode, uint32_t runMode, uint32_t walkStraight, uint32_t swap = 0);
  // After the chain record: u8 version 4 (3: one more u32 before Swap, read
  // and dropped), the way points, target entity, range, u8 goto mode, run
  // mode, walk straight and swap; another version throws std::runtime_error.
  CGdJobChainGoto(CGdFigure* figure, CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load);

  void WriteCrc(CBaseStreamOutput& out) override;
  void Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) override;
  void Start(CGdJobManager* manager) override;
  // Ends the running leg at once; the walk goes on at the same way point
  // when the chain is resumed.
  void Interrupt() override;
  void Resume() override;
  void OnJobEnded(uint32_t result) override;
  virtual uint32_t GetGotoMode() const { return m_gotoMode; }
  virtual SGdPoint2 GetCurrentWayPoint() const { return m_wayPoints.GetCurrentWayPoint(); }

  const CGdWayPointManager& GetWayPoints() const { return m_wayPoints; }
  uint32_t GetTargetEntity() const { return m_targetEntity; }
  const SGdRange& GetRange() const { return m_range; }
  uint32_t GetRunMode() const { return m_runMode; }
  uint32_t GetSwap() const { return m_swap; }

 private:
  void SetModes(uint32_t gotoMode, uint32_t runMode);
  // The next leg (or the current one again): its follower and walking job,
  // or the end of the chain.
  void NextLeg(bool advance);
  bool CreateLegFollower(const CGdTarget& target);
  // The record's fields after the way points, also the checksum's.
  void WriteFields(CBaseStreamOutput& out) const;

  CGdWayPointManager m_wayPoints;
  uint32_t m_targetEntity = 0;
  SGdRange m_range;
  uint32_t m_gotoMode = 0;
  uint32_t m_runMode = 0;
  uint32_t m_walkStraight = 0;
  uint32_t m_swap = 0;
};

// Drives the chain's path follower once a step and ends with its outcome.
class CGdJobGoto : public CGdJob {
 public:
  static constexpr uint8_t kVersion = 2;
  static constexpr uint32_t kTriggerStep = 2;
  // A walk order fights again within this many metres of its end (and on
  // the last quarter of the path).
  static constexpr float kCombatOnDistance = 15.0f;

  CGdJobGoto(CGdJobChain* chain, uint32_t runMode, uint32_t walkMode);
  // After the job record: u8 version 2 (1: one more u32 after RunMode, read
  // and dropped); another version throws std::runtime_error.
  CGdJobGoto(CGdJobChain* chain, CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load);
  // Gives the combat back and clears the walking flags of the figure.
  ~CGdJobGoto() override;

  int Trigger(uint32_t reason) override;
  void RequestEnd() override;
  void Cancel() override;
  void Dump(CBaseStreamTextOutput& out) override;
  bool IsInterruptible() const override { return true; }
  bool IsCancelable() const override { return true; }
  void WriteCrc(CBaseStreamOutput& out) override;
  uint32_t GetStartStep() const override { return 0; }
  uint32_t GetEndStep() const override { return 0; }
  void Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) override;
  uint32_t GetWalkMode() const override { return m_walkMode; }

  uint32_t GetRunMode() const { return m_runMode; }

 private:
  void SwitchCombat(bool on);
  // The record's fields, also the checksum's.
  void WriteFields(CBaseStreamOutput& out) const;

  uint32_t m_cancelled = 0;
  uint32_t m_runMode = 0;
  uint32_t m_combatSwitchedOff = 0;
  uint32_t m_walkMode = 0;
  float m_walkDistance = -1.0f;
};
