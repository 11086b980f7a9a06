#pragma once
// The spells a unit, hero, avatar, building, upgrade or skill record grants.

#include <cstdint>
#include <vector>

class CBaseStreamInput;

struct SResSpellEntry {
  uint32_t SpellID = 0;
  float PowerFactor = 0.0f;
  uint32_t Enabled = 0;  // non-zero: the owner has the spell available
};

class CResSpellManager {
 public:
  CResSpellManager() = default;
  // Throws std::runtime_error on a version other than 1.
  explicit CResSpellManager(CBaseStreamInput& in);

  bool HasSpells() const { return !m_spells.empty(); }
  // Some entry with this id is enabled.
  bool HasSpell(uint32_t spellId) const;
  // Of the first entry with this id; 0 when there is none.
  float GetPowerFactor(uint32_t spellId) const;
  const std::vector<SResSpellEntry>& GetSpells() const { return m_spells; }
  uint8_t GetVersion() const { return m_version; }

 private:
  uint8_t m_version = 0;
  std::vector<SResSpellEntry> m_spells;
};
