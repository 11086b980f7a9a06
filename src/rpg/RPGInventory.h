#pragma once
// The party's inventory: building plans, unit upgrades, item slots and the
// mouse slot.

#include "rpg/RPGBuildingPlan.h"
#include "rpg/RPGInventoryBase.h"
#include "rpg/RPGUnitUpgrade.h"

class CRPGInventory {
 public:
  CRPGInventory() : m_items(kRPGContainerInventory) {}
  virtual ~CRPGInventory() = default;
  CRPGInventory(const CRPGInventory&) = default;
  CRPGInventory& operator=(const CRPGInventory&) = default;

  CRPGBuildingPlan& GetBuildingPlans() { return m_plans; }
  const CRPGBuildingPlan& GetBuildingPlans() const { return m_plans; }
  CRPGUnitUpgrade& GetUnitUpgrades() { return m_upgrades; }
  const CRPGUnitUpgrade& GetUnitUpgrades() const { return m_upgrades; }
  CRPGInventoryBase& GetItems() { return m_items; }
  const CRPGInventoryBase& GetItems() const { return m_items; }
  CRPGInventoryMouse& GetMouseInventory() { return m_mouse; }
  const CRPGInventoryMouse& GetMouseInventory() const { return m_mouse; }

  // Version 3 stores the mouse too, so that an item held at saving is kept.
  // Reads versions 1 to 3; throws std::runtime_error on any other.
  void Load(CBaseStreamInput& in);
  void Save(CBaseStreamOutput& out) const;
  void WriteCrc(CBaseChecksum32& crc) const;
  virtual void Dump(CBaseStreamTextOutput& out) const;

 private:
  CRPGBuildingPlan m_plans;
  CRPGUnitUpgrade m_upgrades;
  CRPGInventoryBase m_items;
  CRPGInventoryMouse m_mouse;
};
