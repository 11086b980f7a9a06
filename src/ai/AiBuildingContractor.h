#pragma once
// A building contractor of a computer clan: one per class of building
// (resource, defence, military) in the clan's building planner. It owns the
// tech tree of what it may order, answers which building or upgrade its
// class needs next, and counts what is planned, being built and standing.
// The kinds override Decide and add their own stored block.

#include <cstdint>
#include <memory>
#include <string>

#include "ai/AiTechTree.h"
#include "gd/entity/GdEntityRef.h"

class CAiClan;
class CBaseStreamInput;
class CBaseStreamOutput;
class CBaseStreamTextOutput;
class CGdBuilding;
class CGdListenerLoadSaveLoad;
class CGdListenerLoadSaveSave;

// The proposal of a planner or contractor: Type 0 none, 1 unit, 2 building,
// 3 building upgrade, 4 unit upgrade; Parameter the producing or upgraded
// building; Rank 2 urgent, 1 ordinary.
struct SAiProductionRequest {
  uint32_t Type = 0;
  uint32_t ID = 0;
  uint32_t Parameter = 0;
  uint32_t Rank = 0;
  bool IsEmpty() const { return Type == 0 && ID == 0 && Parameter == 0 && Rank == 0; }
  bool operator==(const SAiProductionRequest&) const = default;
};

class CAiBuildingContractor {
 public:
  static constexpr uint8_t kVersion = 2;
  // CheckBuildable.
  static constexpr uint32_t kBuildable = 1;
  static constexpr uint32_t kRequirementsMissing = 2;
  static constexpr uint32_t kGoodBlocked = 3;
  static constexpr uint32_t kOrderedRecently = 4;
  // Steps before a type ordered once may be ordered again.
  static constexpr uint32_t kOrderPause = 3000;

  explicit CAiBuildingContractor(const SGdEntityRef& clan);
  // The base block (savegames only); version 1 carries a flat tree. Another
  // version throws std::runtime_error naming class and version.
  CAiBuildingContractor(const SGdEntityRef& clan, CBaseStreamInput& in, uint32_t mode, CGdListenerLoadSaveLoad* load);
  virtual ~CAiBuildingContractor();
  CAiBuildingContractor(const CAiBuildingContractor&) = delete;
  CAiBuildingContractor& operator=(const CAiBuildingContractor&) = delete;

  virtual void Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) const;
  virtual void DumpDesync(CBaseStreamTextOutput& out) const;
  virtual void OnBuildingRemoved(uint32_t id, uint32_t upgrade, bool finished);
  virtual SAiProductionRequest Decide() { return {}; }
  virtual void ResetRanks();
  // Takes the bonus off the entry's rank; the entry, null when absent.
  virtual CAiTechTreeData* ReleaseBoost(uint32_t id, uint32_t upgrade);
  virtual void OnSavegameLoaded() {}

  // Counters of the planner's orders. A key the tree lacks changes nothing
  // and reads 0; counters stop at 0 rather than wrapping.
  CAiTechTreeData* OnPlanStarted(uint32_t id, uint32_t upgrade);
  void OnPlanEnded(uint32_t id, uint32_t upgrade);
  void OnPlanPlaced(uint32_t id, uint32_t upgrade);
  void OnPlanDone(const CGdBuilding& building);
  uint32_t GetNumber(uint32_t id, uint32_t upgrade) const;
  uint32_t GetInBuild(uint32_t id, uint32_t upgrade) const;
  uint32_t GetCount(uint32_t id, uint32_t upgrade) const;
  bool HasEntry(uint32_t id, uint32_t upgrade) const;
  void WriteCrc(CBaseStreamOutput& out) const;

  uint32_t CheckBuildable(uint32_t type);
  SAiProductionRequest RequestBuilding(uint32_t type);
  // The lowest entity id of the clan's buildings of the upgrade's type that
  // can start it.
  SAiProductionRequest RequestUpgrade(uint32_t upgrade);

  const std::string& GetName() const { return m_name; }
  uint32_t GetNumberOfBuildings() const { return m_numberOfBuildings; }
  uint32_t GetPlanned() const { return m_planned; }
  uint32_t GetConstructsBuild() const { return m_constructsBuild; }
  CAiTechTreeBase* GetTechTree() const { return m_techTree.get(); }
  void SetTechTree(std::unique_ptr<CAiTechTreeBase> tree) { m_techTree = std::move(tree); }

 protected:
  CAiClan* GetClan() const;
  // Whether a cost good is blocked: the blackboard marks it unavailable
  // and the clan cannot spend any of it.
  bool IsCostBlocked(uint32_t id, uint32_t kind) const;
  void SaveBase(CBaseStreamOutput& out) const;

  std::string m_name;
  uint32_t m_numberOfBuildings = 0;
  uint32_t m_planned = 0;
  uint32_t m_constructsBuild = 0;
  SGdEntityRef m_clan;
  std::unique_ptr<CAiTechTreeBase> m_techTree;
};

// Lowers an unsigned counter, stopping at 0.
inline void AiDecrement(uint32_t& counter) {
  if (counter > 0) --counter;
}
