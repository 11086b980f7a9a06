/*
 * Reads one upgrade stage from the stream of its building, in the exact order the fields are
 * stored. Any field added or moved here shifts everything read after it, including the rest of the
 * building.
 */
#include "res/ResBuildingUpgrade.h"

#include "base/BaseStream.h"
#include "res/ResRead.h"

CResBuildingUpgrade::CResBuildingUpgrade(uint16_t buildingType, CBaseStreamInput& in) : m_buildingId(buildingType) {
  const uint8_t version = StreamRead<uint8_t>(in);
  if (version != 1) {
    throw ResVersionError("CResBuildingUpgrade::CResBuildingUpgrade: wrong file version! (Version: ", version, ")\n");
  }
  m_id = StreamRead<uint16_t>(in);
  m_healthBonus = StreamRead<uint16_t>(in);
  m_acBonus = StreamRead<uint16_t>(in);
  m_upgradeTime = StreamRead<uint32_t>(in);
  m_unitSlots = StreamRead<uint16_t>(in);
  m_buttonRow = StreamRead<uint8_t>(in);
  m_buttonColumn = StreamRead<uint8_t>(in);
  for (std::string& text : m_texts) StreamReadString(in, text);
  m_abilities = ResReadAbilityList(in);
  m_requirements = SResRequirements(in);
  m_costs = ResReadCostList(in);
  // Two model lists are stored back to back, and swapping these reads would swap their contents
  // unnoticed.
  m_models = CResModelList(in);
  m_models2 = CResModelList(in);
  m_spells = CResSpellManager(in);
}
