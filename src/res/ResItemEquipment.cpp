/*
 * Reads an equipment item field by field in stored order; the two accepted layouts differ by a
 * single byte. The set ID is not part of the data and stays 0 here.
 */
#include "res/ResItemEquipment.h"

#include "base/BaseStream.h"
#include "res/ResRead.h"

CResItemEquipment::CResItemEquipment(CBaseStreamInput& in) {
  m_version = StreamRead<uint8_t>(in);
  if (m_version != 2 && m_version != 3) {
    throw ResVersionError("CResItemEquipment::CResItemEquipment: unhandled version (Version: ", m_version);
  }
  m_id = StreamRead<uint32_t>(in);
  m_equipmentType = StreamRead<uint8_t>(in);
  m_acBonus = StreamRead<uint16_t>(in);
  m_healthBonus = StreamRead<uint16_t>(in);
  m_manaBonus = StreamRead<uint16_t>(in);
  m_unnamedFloat = StreamRead<float>(in);
  m_level = StreamRead<uint16_t>(in);
  m_unnamedWord = StreamRead<uint32_t>(in);
  m_value = StreamRead<uint32_t>(in);
  m_tradePrice = StreamRead<uint32_t>(in);
  // Version 2 has no such byte, so its items keep flags of 0; reading it anyway would shift the
  // names and all that follows.
  if (m_version == 3) m_flags = StreamRead<uint8_t>(in);
  for (std::string& name : m_names) StreamReadString(in, name);
  m_abilities = ResReadAbilityList(in);
  m_attacks.Load(in);
  m_models = CResModelList(in);
  m_kinds = ResReadU32List(in);
}
