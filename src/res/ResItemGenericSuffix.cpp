/*
 * Reads one suffix record in a fixed field order: scalar values first, then name, groups, extra
 * damage and abilities. The three lists vary in length, so each must be read to its end before the
 * next one starts.
 */
#include "res/ResItemGenericSuffix.h"

#include "base/BaseStream.h"
#include "res/ResRead.h"

CResItemGenericSuffix::CResItemGenericSuffix(CBaseStreamInput& in, uint8_t contentBit) : m_contentBit(contentBit) {
  const uint8_t version = StreamRead<uint8_t>(in);
  if (version != 7) {
    throw ResVersionError("CResItemGenericSuffix::CResItemGenericSuffix: unhandled version (Version: ", version);
  }
  m_id = StreamRead<uint32_t>(in);
  m_rating = StreamRead<float>(in);
  m_procSpell = StreamRead<uint32_t>(in);
  m_procChance = StreamRead<uint16_t>(in);
  m_procPowerFactor = StreamRead<float>(in);
  m_rodSpell = StreamRead<uint32_t>(in);
  m_rodSpellPower = StreamRead<float>(in);
  m_drawWeight = StreamRead<uint16_t>(in);
  m_flags = StreamRead<uint8_t>(in);
  StreamReadString(in, m_name);
  for (uint32_t id : ResReadU32List(in)) m_groups.insert(id);
  // 9 is the stored size of one entry: a type byte and two four-byte floats.
  const uint32_t count = StreamReadCount(in, 9);
  m_extraDamage.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    SGtAttackDamage d;
    d.DamageType = StreamRead<uint8_t>(in);
    d.MinDamage = StreamRead<float>(in);
    d.MaxDamage = StreamRead<float>(in);
    m_extraDamage.push_back(d);
  }
  m_abilities = ResReadAbilityList(in);
}
