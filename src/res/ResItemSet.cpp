/*
 * Reads one item set: three simple boni, a proc bonus in version 2, then ability boni and member
 * ids.
 */
#include "res/ResItemSet.h"

#include "base/BaseStream.h"
#include "res/ResRead.h"

namespace {

SResItemSetBonus ReadBonus(CBaseStreamInput& in) {
  SResItemSetBonus b;
  b.RequiredCount = StreamRead<uint8_t>(in);
  b.Bonus = StreamRead<uint16_t>(in);
  return b;
}

}  // namespace

CResItemSet::CResItemSet(CBaseStreamInput& in) {
  m_version = StreamRead<uint8_t>(in);
  if (m_version != 1 && m_version != 2) {
    throw ResVersionError("CResItemSet::CResItemSet: unhandled version (Version: ", m_version);
  }
  m_id = StreamRead<uint32_t>(in);
  m_acBonus = ReadBonus(in);
  m_healthBonus = ReadBonus(in);
  m_manaBonus = ReadBonus(in);
  // Version 1 has no such block, so its proc bonus keeps the zero defaults.
  if (m_version == 2) {
    m_procBonus.RequiredCount = StreamRead<uint8_t>(in);
    m_procBonus.ProcSpell = StreamRead<uint32_t>(in);
    m_procBonus.ProcChance = StreamRead<uint8_t>(in);
    m_procBonus.ProcSpellPowerFactor = StreamRead<float>(in);
  }
  // Five bytes per entry: a four-byte ability id and a one-byte member count.
  const uint32_t count = StreamReadCount(in, 5);
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t ability = StreamRead<uint32_t>(in);
    const uint8_t required = StreamRead<uint8_t>(in);
    // A repeated ability keeps the last count read.
    m_abilityBoni[ability] = required;
  }
  for (uint32_t id : ResReadU32List(in)) m_members.insert(id);
}
