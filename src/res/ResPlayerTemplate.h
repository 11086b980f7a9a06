#pragma once
// The start of a new campaign for a player: avatar, building plans, unit
// upgrades, starting items, quest states and heroes.

#include <cstdint>
#include <string>
#include <vector>

#include "res/ResGenericItemID.h"

class CBaseStreamInput;

// A plan for a building, or for the building upgrade UpgradeID when BuildingType is 0.
struct SResBuildingPlan {
  uint16_t BuildingType = 0;
  uint32_t UpgradeID = 0;
};

struct SResInventoryEntry {
  uint8_t ItemType = 0;  // as in item slots
  uint32_t ItemID = 0;
  CResGenericItemID GenericItem;
  uint8_t Count = 0;
};

struct SResQuestState {
  uint32_t QuestID = 0;
  uint8_t State = 0;
};

class CResPlayerTemplate {
 public:
  CResPlayerTemplate() = default;
  virtual ~CResPlayerTemplate() = default;
  CResPlayerTemplate(const CResPlayerTemplate&) = default;
  CResPlayerTemplate& operator=(const CResPlayerTemplate&) = default;
  // Reads versions 3 and 4; throws std::runtime_error on any other.
  explicit CResPlayerTemplate(CBaseStreamInput& in);

  uint8_t GetVersion() const { return m_version; }
  uint32_t GetID() const { return m_id; }
  uint32_t GetAvatarUnitID() const { return m_avatarUnitId; }
  std::string GetTitle() const { return m_title; }
  const std::vector<SResBuildingPlan>& GetBuildingPlans() const { return m_buildingPlans; }
  const std::vector<uint32_t>& GetUnitUpgrades() const { return m_unitUpgrades; }
  const std::vector<SResInventoryEntry>& GetInventory() const { return m_inventory; }
  const std::vector<SResQuestState>& GetQuests() const { return m_quests; }
  // The n-th hero joins at party position n.
  const std::vector<uint32_t>& GetHeroes() const { return m_heroes; }

 private:
  uint8_t m_version = 0;
  uint32_t m_id = 0;
  uint32_t m_avatarUnitId = 0;
  std::string m_title;
  std::vector<SResBuildingPlan> m_buildingPlans;
  std::vector<uint32_t> m_unitUpgrades;
  std::vector<SResInventoryEntry> m_inventory;
  std::vector<SResQuestState> m_quests;
  std::vector<uint32_t> m_heroes;
};
