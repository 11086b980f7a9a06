#include "res/ResSkill.h"

#include "base/BaseStream.h"
#include "res/ResRead.h"

CResSkill::CResSkill(CBaseStreamInput& in) {
  m_version = StreamRead<uint8_t>(in);
  if (m_version != 3) throw ResVersionError("CResSkill::CResSkill: wrong file version! (Version: ", m_version, ")\n");
  m_id = StreamRead<uint32_t>(in);
  m_prerequisite = StreamRead<uint32_t>(in);
  m_acBonus = StreamRead<uint16_t>(in);
  m_healthBonus = StreamRead<uint16_t>(in);
  m_manaBonus = StreamRead<uint16_t>(in);
  m_requiredSkillCount = StreamRead<uint16_t>(in);
  StreamReadString(in, m_iconName);
  StreamReadString(in, m_secondTexture);
  m_abilities = ResReadAbilityList(in);
  m_spells = CResSpellManager(in);
}
