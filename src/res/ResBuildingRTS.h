#pragma once
// A building that players build: faction, cost, requirements, the units it
// produces, the population it provides and its upgrades.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "res/ResBuildingBase.h"
#include "res/ResBuildingUpgrade.h"
#include "res/ResCost.h"
#include "res/ResRequirements.h"

class CResBuildingRTS : public CResBuildingBase {
 public:
  CResBuildingRTS() = default;
  // Throws std::runtime_error on a wrong version of any part.
  explicit CResBuildingRTS(CBaseStreamInput& in);

  uint32_t GetFraction() const { return m_fraction; }
  uint32_t GetParameter() const { return m_parameter; }
  // The same stored value seen as a time: the construction work is counted
  // in the milliseconds of the build job's ticks, so it is how long one
  // worker builds the house.
  uint32_t GetBuildTime() const { return m_parameter; }
  std::pair<uint8_t, uint8_t> GetButtonPlace() const { return {m_buttonRow, m_buttonColumn}; }
  // Population places while the building has no upgrade.
  uint16_t GetProvidedUnitSlots() const { return m_unitSlots; }
  std::string GetIcon() const { return m_icon; }
  const std::vector<CResBuildingUpgrade>& GetUpgrades() const { return m_upgrades; }
  const SResRequirements& GetRequirements() const { return m_requirements; }
  const std::vector<SResCost>& GetCosts() const { return m_costs; }
  const std::vector<uint32_t>& GetProducibleUnits() const { return m_producibleUnits; }
  const std::vector<uint32_t>& GetUnitUpgrades() const { return m_unitUpgrades; }
  bool HasUpgrade(uint16_t upgradeId) const;
  // A copy of the embedded upgrade; an empty upgrade record when there is none.
  CResBuildingUpgrade FindBuildingUpgrade(uint16_t upgradeId) const;
  void AddUnitUpgrade(uint32_t unitUpgradeId) { m_unitUpgrades.push_back(unitUpgradeId); }

 private:
  uint32_t m_fraction = 0;
  uint32_t m_parameter = 0;
  uint8_t m_buttonRow = 0;
  uint8_t m_buttonColumn = 0;
  uint16_t m_unitSlots = 0;
  std::string m_icon;
  std::vector<CResBuildingUpgrade> m_upgrades;
  SResRequirements m_requirements;
  std::vector<SResCost> m_costs;
  std::vector<uint32_t> m_producibleUnits;
  std::vector<uint32_t> m_unitUpgrades;  // filled while the unit upgrades load
};
