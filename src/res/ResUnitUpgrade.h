#pragma once
// An upgrade researched for a buildable unit, paired with a partner upgrade
// of the same unit while the game data loads.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "res/ResCost.h"
#include "res/ResLocaStrings.h"
#include "res/ResRequirements.h"

class CBaseStreamInput;

class CResUnitUpgrade : public CResLocaStrings {
 public:
  CResUnitUpgrade() = default;
  // Every member in the record's order, the lists deep: the action bar
  // checks against a copy that outlives a reload of the game data.
  CResUnitUpgrade(const CResUnitUpgrade& other) = default;
  CResUnitUpgrade& operator=(const CResUnitUpgrade& other) = default;
  CResUnitUpgrade(CResUnitUpgrade&& other) = default;
  CResUnitUpgrade& operator=(CResUnitUpgrade&& other) = default;
  ~CResUnitUpgrade() override = default;
  // Throws std::runtime_error on a version other than 1.
  explicit CResUnitUpgrade(CBaseStreamInput& in);

  uint16_t GetID() const { return m_id; }
  uint16_t GetBuildingType() const { return m_buildingType; }
  uint32_t GetResearchTime() const { return m_researchTime; }  // milliseconds
  uint32_t GetUnitID() const { return m_unitId; }
  uint32_t GetUpgradedUnitID() const { return m_upgradedUnitId; }
  std::pair<uint8_t, uint8_t> GetButtonPlace() const { return {m_buttonRow, m_buttonColumn}; }
  std::string GetIcon() const { return m_texts[0]; }
  std::string GetText2() const { return m_texts[1]; }
  std::string GetText3() const { return m_texts[2]; }
  const SResRequirements& GetRequirements() const { return m_requirements; }
  const std::vector<SResCost>& GetCosts() const { return m_costs; }
  // Charged when the owner already has the partner upgrade.
  const std::vector<SResCost>& GetCostsAlternative() const { return m_costsAlternative; }
  // The partner upgrade's id; 0 while unpaired.
  uint32_t GetConditionID() const { return m_partnerId; }
  void SetConditionID(uint32_t partnerId) { m_partnerId = partnerId; }

 private:
  uint16_t m_id = 0;
  uint16_t m_buildingType = 0;
  uint32_t m_researchTime = 0;
  uint32_t m_unitId = 0;
  uint32_t m_upgradedUnitId = 0;
  uint8_t m_buttonRow = 0;
  uint8_t m_buttonColumn = 0;
  std::string m_texts[3];
  SResRequirements m_requirements;
  std::vector<SResCost> m_costs;
  std::vector<SResCost> m_costsAlternative;
  uint32_t m_partnerId = 0;
};
