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
  // Version 4 adds the seen flags of the faction-9 rules (version 3 reads
  // them as clear).
  static constexpr uint8_t kKindVersion = 4;
  // The faction-9 rules' building upgrades.
  static constexpr uint32_t kSeen58 = 0x1, kSeen59 = 0x2, kSeen60 = 0x4;

  // Draws the strategy from the game's generator.
  explicit CAiMilitaryBuilding(const SGdEntityRef& clan);
  // Versions 1 and 2 of the kind's block are read and dropped; version 3
  // holds the strategy and the tree. Another version throws
  // std::runtime_error naming class and version.
  CAiMilitaryBuilding(const SGdEntityRef& clan, CBaseStreamInput& in, uint32_t mode, CGdListenerLoadSaveLoad* load);

  void Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) const override;
  // The faction's key building first, the faction-9 rules, then the next
  // step of a branch chosen by strategy and the clan's possible units; a
  // due unit upgrade takes the request's place.
  SAiProductionRequest Decide() override;
  CAiTechTreeBranchData NextStepDeep(SAiTechTreeBranch& branch, uint32_t chosenState);
  CAiTechTreeBranchData NextStepFlat(SAiTechTreeBranch& branch);
  CAiTechTreeBranchData NextStepFirst(SAiTechTreeBranch& branch);
  uint32_t ChooseUnitUpgrade();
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
  CAiTechTreeBranching& Tree() { return static_cast<CAiTechTreeBranching&>(*m_techTree); }

 private:
  void Prune(AiDependencyMap& map);
  bool DecideFaction9(SAiProductionRequest& out);
  uint32_t PossibleUnitCount() const;
  bool ClanHasUnit(uint32_t unit) const;
  CAiTechTreeBranchData StepData(const SAiTechTreeStep& step) const;
  bool IsMilitaryType(uint16_t type) const;

  uint32_t m_strategy = kDeep;
  uint32_t m_loadedVersion = kKindVersion;
  // Of this contractor: the seen flags are stored, the need flags are
  // recomputed by each faction-9 decision.
  uint8_t m_seen = 0;
  bool m_need61 = false, m_need62 = false, m_need64 = false;
  std::map<SAiTechTreeStep, std::vector<CResUnitID>, SAiStepLess> m_enabledUnits;
};
