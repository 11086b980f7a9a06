#pragma once
// The building contractor of every other building type of the clan's
// faction (neither resource nor defence) with their upgrades: it plans in
// branches, chains of steps in the order the game data's requirements force,
// ending in what makes new units available.

#include <cstdint>
#include <map>
#include <vector>

#include "ai/AiBuildingContractor.h"
#include "res/ResUnitID.h"

class CResBuildingRTS;

// Prerequisite step -> the steps that require it, in insertion order; keys
// by id, then upgrade flag.
struct SAiStepLess {
  bool operator()(const SAiTechTreeStep& a, const SAiTechTreeStep& b) const {
    return a.Id != b.Id ? a.Id < b.Id : a.Upgrade < b.Upgrade;
  }
};
using AiDependencyMap = std::map<SAiTechTreeStep, std::vector<SAiTechTreeStep>, SAiStepLess>;

class CAiMilitaryBuilding : public CAiBuildingContractor {
 public:
  enum EAiBuildStrategy : uint32_t { kFast = 1, kDeep = 2, kFlat = 3 };
  static constexpr uint8_t kKindVersion = 3;

  // Draws the strategy from the game's generator.
  explicit CAiMilitaryBuilding(const SGdEntityRef& clan);
  // Versions 1 and 2 of the kind's block are read and dropped; version 3
  // holds the strategy and the tree. Another version throws
  // std::runtime_error naming class and version.
  CAiMilitaryBuilding(const SGdEntityRef& clan, CBaseStreamInput& in, uint32_t mode, CGdListenerLoadSaveLoad* load);

  void Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) const override;
  // Reopens the branches that hold the lost step.
  void OnBuildingRemoved(uint32_t id, uint32_t upgrade, bool finished) override;
  // Every rank 1 again, the branches rebuilt from the game data.
  void ResetRanks() override;
  // Blocks older than version 2 held a flat tree: rebuilt as branches,
  // keeping the stored counters.
  void OnSavegameLoaded() override;
  virtual void AddTechTreeEntry(uint32_t id, uint32_t upgrade, uint32_t rank);

  void AddMilitaryBuilding(uint16_t type, const CResBuildingRTS& record, AiDependencyMap& map);
  void CollectDependencies(AiDependencyMap& map, bool allowedOnly = true);
  void BuildBranches(AiDependencyMap& map);
  void BuildTrunk(AiDependencyMap& map);
  void RecordEnabledUnits();
  void ExtendBranches(AiDependencyMap& map, const SAiTechTreeStep& key);
  void LinkPrerequisite(const SAiTechTreeStep& prerequisite, const SAiTechTreeStep& dependent);
  void RemoveWithDependents(AiDependencyMap& map, const SAiTechTreeStep& step);
  void InsertIntoBranches(AiDependencyMap& map, const SAiTechTreeStep& step);
  void RebuildKeepingEntries(AiDependencyMap& map, const std::vector<CAiTechTreeData>& entries);

  uint32_t GetStrategy() const { return m_strategy; }
  void SetStrategy(uint32_t strategy) { m_strategy = strategy; }
  uint32_t GetLoadedVersion() const { return m_loadedVersion; }
  const std::map<SAiTechTreeStep, std::vector<CResUnitID>, SAiStepLess>& GetEnabledUnits() const {
    return m_enabledUnits;
  }
  CAiTechTreeBranching& Tree() { return static_cast<CAiTechTreeBranching&>(*m_techTree); }

 private:
  void Prune(AiDependencyMap& map);
  bool IsMilitaryType(uint16_t type) const;

  uint32_t m_strategy = kDeep;
  uint32_t m_loadedVersion = kKindVersion;
  std::map<SAiTechTreeStep, std::vector<CResUnitID>, SAiStepLess> m_enabledUnits;
};
