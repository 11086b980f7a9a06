#include "res/ResUnitBase.h"

#include "base/BaseStream.h"
#include "res/ResRead.h"

std::vector<SResEquipmentEntry> ResReadEquipmentList(CBaseStreamInput& in) {
  const uint32_t count = StreamReadCount(in, 2 + 4 + 14);
  std::vector<SResEquipmentEntry> list;
  list.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    SResEquipmentEntry e;
    e.Slot = StreamRead<uint16_t>(in);
    e.ItemID = StreamRead<uint32_t>(in);
    e.GenericItem.Load(in);
    list.push_back(e);
  }
  return list;
}

float SizeClassToRadius(uint32_t sizeClass) {
  switch (sizeClass) {
    case 1:
      return 0.6f;
    case 2:
      return 1.2f;
    case 3:
      return 1.6f;
    case 4:
      return 2.4f;
    case 5:
      return 4.0f;
    default:
      return 1.0f;
  }
}

CResUnitBase::CResUnitBase(CBaseStreamInput& in) {
  CResUnitID::Load(in);
  m_version = StreamRead<uint8_t>(in);
  if (m_version != 1) throw ResVersionError("CResUnitBase::CResUnitBase: wrong file version! (Version: ", m_version);
  m_health = StreamRead<uint16_t>(in);
  m_mana = StreamRead<uint16_t>(in);
  m_ac = StreamRead<uint16_t>(in);
  m_scaling = StreamRead<float>(in);
  m_race = StreamRead<uint8_t>(in);
  m_flags = StreamRead<uint8_t>(in);
  m_size = StreamRead<uint16_t>(in);
  m_sizeClass = StreamRead<uint8_t>(in);
  m_rotationSpeed = StreamRead<uint16_t>(in);
  m_detailViewId = StreamRead<uint32_t>(in);
  for (std::string& text : m_texts) StreamReadString(in, text);
  m_models = CResModelList(in);
  m_spells = CResSpellManager(in);
  m_abilities = ResReadAbilityList(in);
}
