/*
 * Holds one upgrade stage as plain values, filled by the stream constructor and then only read.
 * The owning building creates the stages while it loads and hands in its own type, the one value
 * that does not come from the upgrade's stored data. List and model getters return references into
 * the record, so they last no longer than it does.
 */
#pragma once
// One upgrade stage of a player building, stored inside the building record.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "res/ResCost.h"
#include "res/ResLocaStrings.h"
#include "res/ResModelList.h"
#include "res/ResRequirements.h"
#include "res/ResSpellManager.h"

class CBaseStreamInput;

class CResBuildingUpgrade : public CResLocaStrings {
 public:
  // Gives the empty record that CResBuildingRTS::FindBuildingUpgrade returns on a miss: all
  // numbers 0, all texts and lists empty.
  CResBuildingUpgrade() = default;
  // Throws std::runtime_error on a version other than 1.
  CResBuildingUpgrade(uint16_t buildingType, CBaseStreamInput& in);

  uint16_t GetID() const { return m_id; }
  // The type of the building that holds this stage, as passed to the constructor.
  uint16_t GetBuildingID() const { return m_buildingId; }
  uint16_t GetHealthBonus() const { return m_healthBonus; }
  uint16_t GetACBonus() const { return m_acBonus; }
  uint32_t GetUpgradeTime() const { return m_upgradeTime; }  // milliseconds
  uint16_t GetProvidedUnitSlots() const { return m_unitSlots; }
  // Row first, then column, as in CResBuildingRTS.
  std::pair<uint8_t, uint8_t> GetButtonPlace() const { return {m_buttonRow, m_buttonColumn}; }
  std::string GetIcon() const { return m_texts[0]; }
  std::string GetText2() const { return m_texts[1]; }
  std::string GetText3() const { return m_texts[2]; }
  const std::vector<uint32_t>& GetAbilities() const { return m_abilities; }
  const SResRequirements& GetRequirements() const { return m_requirements; }
  const std::vector<SResCost>& GetCosts() const { return m_costs; }
  const CResModelList& GetModels() const { return m_models; }
  const CResModelList& GetModels2() const { return m_models2; }
  const CResSpellManager& GetSpellManager() const { return m_spells; }

 private:
  uint16_t m_buildingId = 0;
  uint16_t m_id = 0;
  uint16_t m_healthBonus = 0;
  uint16_t m_acBonus = 0;
  uint32_t m_upgradeTime = 0;
  uint16_t m_unitSlots = 0;
  uint8_t m_buttonRow = 0;
  uint8_t m_buttonColumn = 0;
  // Stored in this order; entry 0 is the icon.
  std::string m_texts[3];
  std::vector<uint32_t> m_abilities;
  SResRequirements m_requirements;
  std::vector<SResCost> m_costs;
  CResModelList m_models;
  CResModelList m_models2;
  CResSpellManager m_spells;
};
