#pragma once
// A worker gathering a good (chain type 4): find a deposit of the good near
// the work base, walk there, gather a load, find the owner's nearest
// building that takes the good, walk there, hand the load over, and again.
// It waits a moment when nothing is free and ends when no deposit or no
// drop-off is left. It listens to the deposit or building it works with,
// through one listener part for each kind.

#include <cstdint>

#include "gd/core/GdPoint2.h"
#include "gd/entity/GdBuildingListener.h"
#include "gd/entity/GdObjectListener.h"
#include "gd/entity/GdTarget.h"
#include "gd/job/GdJob.h"
#include "gd/job/GdJobChain.h"
#include "gd/job/GdJobTimedWork.h"

class CGdObjectResource;
class CGdPlayerBase;

class CGdJobChainCollectResource : public CGdJobChainWork {
 public:
  static constexpr uint8_t kVersion = 2;
  static constexpr float kDepositRadius = 20.0f;
  static constexpr float kNear = 5.0f;
  static constexpr float kDropOffRange = 9999.0f;
  // The gathering factor a computer player's profile gives in percent.
  static constexpr uint32_t kKeyGatherFactor = 10;

  // From the point (or a free spot within 2 m of it).
  CGdJobChainCollectResource(CGdFigure* figure, const SGdPoint2& workBase, uint32_t good);
  // After the chain record: u8 version 2 and the fields; another version
  // throws std::runtime_error.
  CGdJobChainCollectResource(CGdFigure* figure, CBaseStreamInputSeekable& in, uint32_t mode,
                             CGdListenerLoadSaveLoad* load);
  // Lets go of its deposit or building.
  ~CGdJobChainCollectResource() override;

  void Dump(CBaseStreamTextOutput& out) override;
  void WriteCrc(CBaseStreamOutput& out) override;
  void Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) override;
  void Start(CGdJobManager* manager) override;
  // The running job goes at once.
  void OnJobEnded(uint32_t result) override;
  CGdTarget GetTarget() const { return m_target; }

  uint32_t GetResource() const { return m_resource; }

  // What a player receives for one load of the good: 10, 12 with the good's
  // bonus; a computer player's profile scales it by its gathering factor.
  static uint32_t DeliveryAmount(const CGdPlayerBase& player, uint32_t good);

 private:
  class CBuildingPart : public CGdBuildingListener {
   public:
    explicit CBuildingPart(CGdJobChainCollectResource& chain) : m_chain(chain) {}
    void OnBuildingDying(CGdBuilding* building, uint32_t steps) override;
    void OnBuildingDestroyed(CGdBuilding* building) override;

   private:
    CGdJobChainCollectResource& m_chain;
  };
  class CResourcePart : public CGdObjectResourceListener {
   public:
    explicit CResourcePart(CGdJobChainCollectResource& chain) : m_chain(chain) {}
    void OnObjectResourceDestroyed(CGdObjectResource* deposit) override;

   private:
    CGdJobChainCollectResource& m_chain;
  };

  void NextStep(bool arrived) override;
  // 1 walking, 2 there, 3 wait, 4 nothing found.
  uint32_t SearchResource(bool arrived);
  uint32_t SearchDeliverTarget(bool arrived);
  void Deliver();
  void ReleaseTarget();
  void Pause();
  // A walk to the target (or point) into the range with a new follower of
  // the kind; false when none could be made.
  bool Walk(const CGdTarget& target, float range, uint8_t kind, uint32_t runMode);
  void WriteFields(CBaseStreamOutput& out) const;

  CBuildingPart m_buildingPart{*this};
  CResourcePart m_resourcePart{*this};
  SGdPoint2 m_workBase;
  CGdTarget m_target;
  uint32_t m_resource = 0;
  uint8_t m_deliverPosition = 255;
  uint32_t m_rangeWalk = 0;
};

// Gathers one load: ten ticks after the job's duration, then ends.
class CGdJobCollectResource : public CGdJob {
 public:
  static constexpr uint8_t kVersion = 1;
  static constexpr uint32_t kTriggerWork = 2;
  static constexpr uint32_t kTickSteps = 12;

  CGdJobCollectResource(CGdJobChain* chain, const CGdTarget& target, uint32_t good);
  CGdJobCollectResource(CGdJobChain* chain, CBaseStreamInputSeekable& in, uint32_t mode,
                        CGdListenerLoadSaveLoad* load);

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

  // The good it gathers (1 stone, 4 iron, 5 verdin).
  uint32_t GetResource() const { return m_resource; }

 private:
  void WriteFields(CBaseStreamOutput& out) const;

  uint32_t m_workValue = 0;
  CGdTarget m_target;
  uint32_t m_cancelled = 0;
  uint32_t m_resource = 0;
};

// Waits the job's duration (at least one step) standing still.
class CGdJobPauseWork : public CGdJobTimedWork {
 public:
  explicit CGdJobPauseWork(CGdJobChain* chain);
  // After the job record: u8 version 1 and the steps; another version
  // throws std::runtime_error.
  CGdJobPauseWork(CGdJobChain* chain, CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load);

  void Dump(CBaseStreamTextOutput& out) override;
};

// Steps of a job of the game data's duration for the job type: ms x 10 /
// 1000, at least one.
uint32_t GdJobDurationSteps(uint32_t jobType);
