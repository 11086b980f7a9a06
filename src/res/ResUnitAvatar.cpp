#include "res/ResUnitAvatar.h"

#include "base/BaseStream.h"
#include "res/ResRead.h"

CResUnitAvatar::CResUnitAvatar(CBaseStreamInput& in) : CResUnitBase(in) {
  const uint8_t version = StreamRead<uint8_t>(in);
  if (version != 2) {
    throw ResVersionError("CResUnitAvatar::CResUnitAvatar: wrong file version! (Version: ", version, ")\n");
  }
  m_head = StreamRead<uint16_t>(in);
  m_level = StreamRead<uint16_t>(in);
  m_skillPoints = StreamRead<uint8_t>(in);
  m_experience = StreamRead<uint32_t>(in);
  StreamReadWString(in, m_name);
  m_equipment = ResReadEquipmentList(in);
  m_skills = ResReadU32List(in);
  m_startSpells = CResSpellManager(in);
}
