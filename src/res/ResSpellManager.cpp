#include "res/ResSpellManager.h"

#include "base/BaseStream.h"
#include "res/ResRead.h"

CResSpellManager::CResSpellManager(CBaseStreamInput& in) {
  m_version = StreamRead<uint8_t>(in);
  if (m_version != 1) {
    throw ResVersionError("CResSpellManager::CResSpellManager: wrong file version! (Version: ", m_version, ")\n");
  }
  const uint32_t count = StreamReadCount(in, 12);
  m_spells.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    SResSpellEntry e;
    e.SpellID = StreamRead<uint32_t>(in);
    e.PowerFactor = StreamRead<float>(in);
    e.Enabled = StreamRead<uint32_t>(in);
    m_spells.push_back(e);
  }
}

bool CResSpellManager::HasSpell(uint32_t spellId) const {
  for (const SResSpellEntry& e : m_spells) {
    if (e.SpellID == spellId && e.Enabled != 0) return true;
  }
  return false;
}

float CResSpellManager::GetPowerFactor(uint32_t spellId) const {
  for (const SResSpellEntry& e : m_spells) {
    if (e.SpellID == spellId) return e.PowerFactor;
  }
  return 0.0f;
}
