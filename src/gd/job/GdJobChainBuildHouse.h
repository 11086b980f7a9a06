#pragma once
// A worker building or repairing a building (chain type 3): it takes one of
// the building's work places, walks there and works in build jobs, each
// advancing the construction or repairing by one unit, until the building
// needs no more work. A human player's worker that raised a gathering
// building goes on to gather its good.

#include <cstdint>

#include "gd/entity/GdBuildingListener.h"
#include "gd/job/GdJob.h"
#include "gd/job/GdJobChain.h"
#include "gd/job/GdJobTimedWork.h"

class CGdBuilding;

class CGdJobChainBuildHouse : public CGdJobChainWork {
 public:
  static constexpr uint8_t kVersion = 2;
  static constexpr float kNear = 5.0f;
  static constexpr float kGatherRadius = 30.0f;
  // Demonic buildings (types 205 to 211) are raised this much faster.
  static constexpr float kDemonicFactor = 4.5833335f;

  // A missing building leaves the chain to fail when it starts.
  CGdJobChainBuildHouse(CGdFigure* figure, uint32_t building);
  // After the chain record: u8 version 2 and the fields; another version
  // throws std::runtime_error.
  CGdJobChainBuildHouse(CGdFigure* figure, CBaseStreamInputSeekable& in, uint32_t mode,
                        CGdListenerLoadSaveLoad* load);
  // Leaves the building and its place.
  ~CGdJobChainBuildHouse() override;

  void Dump(CBaseStreamTextOutput& out) override;
  void WriteCrc(CBaseStreamOutput& out) override;
  void Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) override;
  void Start(CGdJobManager* manager) override;
  void OnJobEnded(uint32_t result) override;

  uint32_t GetBuilding() const { return m_building; }

  // The building is unfinished or damaged.
  bool NeedsWork() const;
  // One unit of work by the worker: repairs (level x 4 health) or builds.
  static void DoBuildWork(CGdFigure& worker, CGdBuilding& building);
  static bool IsDemonic(uint16_t type) { return type >= 205 && type <= 211; }

 private:
  class CBuildingPart : public CGdBuildingListener {
   public:
    explicit CBuildingPart(CGdJobChainBuildHouse& chain) : m_chain(chain) {}
    void OnBuildingDying(CGdBuilding* building, uint32_t steps) override;
    void OnBuildingDestroyed(CGdBuilding* building) override;

   private:
    CGdJobChainBuildHouse& m_chain;
  };

  CGdBuilding* GetBuildingEntity() const;
  void NextStep(bool arrived) override;
  void GiveBackPosition();
  void StartAutoCollect();
  // Gathering, when asked, then the end of the chain.
  void End(uint32_t result);

  CBuildingPart m_buildingPart{*this};
  uint32_t m_building;
  uint8_t m_buildPosition = 255;
  uint32_t m_autoCollect = 0;
  uint32_t m_rangeWalk = 0;
};

// One work tick at the building: the job's duration (a fifth of it for the
// demon workers of unit 188), at least one step.
class CGdJobBuild : public CGdJobTimedWork {
 public:
  static constexpr uint32_t kFastWorker = 188;

  explicit CGdJobBuild(CGdJobChain* chain, uint32_t type = kGdJobBuild);
  CGdJobBuild(CGdJobChain* chain, uint32_t type, CBaseStreamInputSeekable& in, uint32_t mode,
              CGdListenerLoadSaveLoad* load);
  CGdJobBuild(CGdJobChain* chain, CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load)
      : CGdJobBuild(chain, kGdJobBuild, in, mode, load) {}

  void Dump(CBaseStreamTextOutput& out) override;
};

// The demonic build job (type 31): saved and restored, started by no chain.
class CGdJobBuildDemonic : public CGdJobBuild {
 public:
  explicit CGdJobBuildDemonic(CGdJobChain* chain) : CGdJobBuild(chain, kGdJobBuildDemonic) {}
  CGdJobBuildDemonic(CGdJobChain* chain, CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load)
      : CGdJobBuild(chain, kGdJobBuildDemonic, in, mode, load) {}
};
