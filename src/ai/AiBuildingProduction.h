#pragma once
// The building planner of a computer clan's construction chief: it owns the
// three building contractors, fills their tech trees from the game data for
// a new clan, tells them of buildings that appear, finish or go, and picks
// one of their proposals each think cycle.

#include <memory>

#include "ai/AiMilitaryBuilding.h"
#include "ai/AiProduction.h"
#include "ai/AiResourceContractors.h"

class CAiBuildingProduction : public CAiProductionBase {
 public:
  // A new clan: the trees from the faction's allowed buildings.
  explicit CAiBuildingProduction(const SGdEntityRef& clan);
  // The request, then the contractors' blocks: resource, military, defence.
  CAiBuildingProduction(const SGdEntityRef& clan, CBaseStreamInput& in, uint32_t mode, CGdListenerLoadSaveLoad* load);
  ~CAiBuildingProduction() override;

  void Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) const override;
  void OnBuildingAdded(CGdBuilding& building) override;
  void OnBuildingRemoved(CGdBuilding& building) override;
  void OnUpgradeDone(uint32_t upgrade) override;
  void WriteCrc(CBaseStreamOutput& out) const override;
  // The request, then each contractor's counters and tree.
  void DumpDesync(CBaseStreamTextOutput& out) const override;
  void Decide() override;

  void NotePlanPlaced(uint32_t id, uint32_t upgrade);
  void NotePlanDone(const CGdBuilding& building);
  void NotePlanStarted(const SAiProductionRequest& request);
  void NotePlanEnded(uint32_t type);
  bool MayPlan(uint32_t type) const;
  uint32_t HasPlanInHand(const SAiProductionRequest& request) const;
  CAiTechTreeData* ReleaseBoost(uint32_t id, uint32_t upgrade);
  void ResetRanks();
  void OnSavegameLoaded();

  // The contractor of a building type, or of the type an upgrade belongs to.
  CAiBuildingContractor& ContractorOf(uint32_t id, uint32_t upgrade) const;
  CAiResourceBuilding& GetResource() const { return *m_resource; }
  CAiMilitaryBuilding& GetMilitary() const { return *m_military; }
  CAiDefenseBuilding& GetDefense() const { return *m_defense; }

 private:
  std::unique_ptr<CAiResourceBuilding> m_resource;
  std::unique_ptr<CAiMilitaryBuilding> m_military;
  std::unique_ptr<CAiDefenseBuilding> m_defense;
};
