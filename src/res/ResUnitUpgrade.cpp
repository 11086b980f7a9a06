/*
 * Reads one upgrade record field by field in stored order. The partner id is not stored and stays
 * 0 until SetConditionID is called.
 */
#include "res/ResUnitUpgrade.h"

#include "base/BaseStream.h"
#include "res/ResRead.h"

CResUnitUpgrade::CResUnitUpgrade(CBaseStreamInput& in) {
  const uint8_t version = StreamRead<uint8_t>(in);
  if (version != 1) {
    throw ResVersionError("CResUnitUpgrade::CResUnitUpgrade: wrong file version! (Version: ", version, ")\n");
  }
  m_id = StreamRead<uint16_t>(in);
  m_buildingType = StreamRead<uint16_t>(in);
  m_researchTime = StreamRead<uint32_t>(in);
  m_unitId = StreamRead<uint32_t>(in);
  m_upgradedUnitId = StreamRead<uint32_t>(in);
  m_buttonRow = StreamRead<uint8_t>(in);
  m_buttonColumn = StreamRead<uint8_t>(in);
  for (std::string& text : m_texts) StreamReadString(in, text);
  m_requirements = SResRequirements(in);
  // Both cost lists share one format, so swapping these two reads would raise no error and merely
  // exchange the prices.
  m_costs = ResReadCostList(in);
  m_costsAlternative = ResReadCostList(in);
}
