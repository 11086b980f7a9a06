#pragma once
// The economic half of a computer clan: its building and unit planners, the
// goods promised to buildings not yet paid, and the resource groups per
// good. This part holds the goods book-keeping, the ordering of the two
// proposals and the record; carrying out building requests needs the
// construction activities.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "ai/AiBuildingProduction.h"
#include "ai/AiChiefBase.h"
#include "ai/AiUnitProduction.h"

struct SResCost;

// One good the worker split may gather, with what the blackboard knows of it.
struct SAiResourceCandidate {
  uint32_t good = 0;
  // Starts at minus the good's gathering groups; after the split, the groups
  // to add (above 0) or to dissolve (below 0).
  int32_t weight = 0;
  uint32_t relative = 0;
  bool hasDeposits = false;
  uint32_t deposits = 0;
};

// The worker split's figures: workers per new group, groups the pool makes.
struct SAiResourcePlan {
  uint32_t perGroup = 0;
  uint32_t newGroups = 0;
};

class CAiConstruction : public CAiChiefBase {
 public:
  static constexpr uint8_t kBlockVersion = 1;
  static constexpr uint32_t kGoods = 6;
  // A good marked unavailable with state 2 is tried again after this long.
  static constexpr uint32_t kUnavailablePause = 1200;
  using GoodsArray = std::array<int32_t, kGoods>;

  explicit CAiConstruction(const SGdEntityRef& clan);
  // The chief base, both planners, then in savegames the goods block
  // (version 1, arrays of exactly 6; anything else throws
  // std::runtime_error naming class and version).
  CAiConstruction(const SGdEntityRef& clan, CBaseStreamInput& in, uint32_t mode, CGdListenerLoadSaveLoad* load);
  ~CAiConstruction() override;

  void OnGroupDeleted(CAiGroup* group) override;
  void OnGroupActivityChanged(CAiGroup* group, uint32_t oldType, uint32_t oldObject, uint32_t newType,
                              uint32_t newObject) override;
  // Fills groups from the pool, ends stale plans, runs the production.
  void Decide() override;
  void OnFigureAdded(CGdFigure& figure) override;
  void OnFigureRemoved(CGdFigure& figure) override;
  void OnBuildingAdded(CGdBuilding& building) override;
  void OnBuildingRemoved(CGdBuilding& building) override;
  void OnBuildingUpgradeAdded(uint32_t upgrade) override;
  // Sends the pool, or else one working group, to repair the building; at
  // most three repair groups.
  void OnBuildingDamaged(CGdBuilding& building) override;
  // Ends the plan that the building carried out.
  void OnBuildingDone(CGdBuilding& building) override { m_buildings->NotePlanDone(building); }
  void WriteCrc(CBaseStreamOutput& out) const override;
  void DumpDesync(CBaseStreamTextOutput& out) const override;
  void Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) const override;
  // Only goods 0 to 5 are reserved: another good answers 0 and changes
  // nothing.
  uint32_t ReleaseReservedGoods(uint32_t good, uint32_t amount, uint32_t flag, uint32_t value) override;
  void ResetRanks() override { m_buildings->ResetRanks(); }
  void AddToTechtree(uint32_t id, uint32_t upgrade) override { m_buildings->ReleaseBoost(id, upgrade); }
  void OnSavegameLoaded() override { m_buildings->OnSavegameLoaded(); }
  uint32_t GetFreeGoodAmount(uint32_t good, uint32_t stock) const override;
  // Divides the pool's workers into gathering groups in proportion to the
  // goods the clan needs; dissolves groups of goods it has too many for.
  void DecideResourceGroups() override;

  // Every cost covered by the free goods.
  bool CanAfford(const std::vector<SResCost>& costs) const;
  // Plans the building's costs; false (nothing planned) when one is short.
  bool ReserveBuildingCosts(uint32_t type);
  bool IsGoodAllowed(uint32_t good, bool dropExpired);
  // Splits the pool over the candidates in proportion to their relative
  // numbers, bounded by the deposits; weights are updated in place. With no
  // candidate nothing is planned (newGroups 0).
  static SAiResourcePlan PlanResourceGroups(uint32_t pool, uint32_t totalGroups,
                                            std::vector<SAiResourceCandidate>& candidates);
  // Hands the building request to a construction group: converts a
  // gathering group or forms one of two pool workers. 1 when it did.
  int AssignConstruction(const SAiProductionRequest& request);
  // The clan's first headquarters: resource buildings for the goods it
  // lacks come first.
  int BuildFirstBuilding(const SAiProductionRequest& request);
  // The requests to carry out this cycle, in order (0, 1 or 2 of them).
  std::vector<SAiProductionRequest> OrderRequests();

  CAiBuildingProduction& GetBuildingProduction() const { return *m_buildings; }
  CAiUnitProduction& GetUnitProduction() const { return *m_units; }
  const GoodsArray& GetReserved() const { return m_reserved; }
  const GoodsArray& GetPlanned() const { return m_planned; }
  const std::map<uint32_t, uint32_t>& GetResGroups() const { return m_resGroups; }
  uint32_t GetTotalResourceGroups() const { return m_totalResourceGroups; }
  uint8_t GetBuildingsSimultanous() const { return m_buildingsSimultanous; }

 private:
  CAiClan* Clan() const;
  void CountResourceGroup(uint32_t good, int delta);
  void FillGroupsFromPool();
  void EndStalePlans();
  AiGoods NeededGoods() const;
  std::unique_ptr<CAiActivity> NewConstructActivity(const SAiProductionRequest& request);
  // The activities of the groups working on the good, in table order.
  std::vector<CAiActivity*> ActivitiesForObject(uint32_t object) const;
  bool OwnsBuildingOfType(uint16_t type) const;

  GoodsArray m_reserved{};
  std::unique_ptr<CAiBuildingProduction> m_buildings;
  std::unique_ptr<CAiUnitProduction> m_units;
  GoodsArray m_planned{};
  std::map<uint32_t, uint32_t> m_resGroups;
  uint32_t m_totalResourceGroups = 0;
  // Buildings one clan may have in construction at once; each chief's own.
  uint8_t m_buildingsSimultanous = 2;
};
