/*
 * Builds a hero record from a stream. The common unit part comes first, then a block with its own
 * version byte, whose fields are read strictly in stored order and end in two keyed tables.
 */
#include "res/ResUnitHero.h"

#include "base/BaseStream.h"
#include "res/ResRead.h"

CResUnitHero::CResUnitHero(CBaseStreamInput& in) : CResUnitBase(in) {
  const uint8_t version = StreamRead<uint8_t>(in);
  if (version != 4) throw ResVersionError("CResUnitHero::CResUnitHero: wrong file version! (Version: ", version, ")\n");
  m_head = StreamRead<uint16_t>(in);
  m_skillPoints = StreamRead<uint8_t>(in);
  m_special = StreamRead<uint32_t>(in);
  StreamReadString(in, m_npcTag);
  StreamReadWString(in, m_name);
  m_equipment = ResReadEquipmentList(in);
  // In both tables the first entry of a key stays.
  const uint32_t skillCount = StreamReadCount(in, 12);
  for (uint32_t i = 0; i < skillCount; ++i) {
    const uint32_t skill = StreamRead<uint32_t>(in);
    const uint32_t first = StreamRead<uint32_t>(in);
    const uint32_t second = StreamRead<uint32_t>(in);
    m_autoSkills.emplace(skill, std::make_pair(first, second));
  }
  const uint32_t spellCount = StreamReadCount(in, 12);
  for (uint32_t i = 0; i < spellCount; ++i) {
    const uint32_t slot = StreamRead<uint32_t>(in);
    const uint32_t spell = StreamRead<uint32_t>(in);
    const uint32_t value = StreamRead<uint32_t>(in);
    // The slot's inner map is created on first use. Rows (1, 50, 7), (1, 60, 2) and (1, 50, 9)
    // leave slot 1 holding 50 with 7 and 60 with 2.
    m_autoSpells[slot].emplace(spell, value);
  }
}
