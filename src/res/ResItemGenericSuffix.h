/*
 * Holds one suffix record as read by the stream constructor and hands out its parts unchanged.
 * Localized texts live in the base class and are set separately through SetTexts.
 */
#pragma once
// The suffix of a generic item: a proc spell, a rod spell, extra damage and abilities.

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "res/GtAttack.h"
#include "res/ResLocaStrings.h"

class CBaseStreamInput;

class CResItemGenericSuffix : public CResLocaStrings {
 public:
  CResItemGenericSuffix() = default;
  // Reads version 7; throws std::runtime_error on any other.
  CResItemGenericSuffix(CBaseStreamInput& in, uint8_t contentBit);

  uint32_t GetID() const { return m_id; }
  float GetRating() const { return m_rating; }
  uint32_t GetProcSpell() const { return m_procSpell; }
  uint16_t GetProcChance() const { return m_procChance; }
  float GetProcSpellPowerFactor() const { return m_procPowerFactor; }
  uint32_t GetRodSpell() const { return m_rodSpell; }
  float GetRodSpellPower() const { return m_rodSpellPower; }
  uint16_t GetDrawWeight() const { return m_drawWeight; }
  uint8_t GetFlags() const { return m_flags; }  // bit 0: never drawn at random
  uint8_t GetContentBit() const { return m_contentBit; }
  // The name stored in the record itself, separate from GetName of the base class, which gives the
  // localized text.
  std::string GetNameText() const { return m_name; }
  const std::set<uint32_t>& GetGroups() const { return m_groups; }
  bool FitsGroup(uint32_t groupId) const { return m_groups.count(groupId) != 0; }
  // Entries keep their stored order, and repeated damage types stay separate.
  const std::vector<SGtAttackDamage>& GetExtraDamage() const { return m_extraDamage; }
  const std::vector<uint32_t>& GetAbilities() const { return m_abilities; }

 private:
  uint32_t m_id = 0;
  float m_rating = 0.0f;
  uint32_t m_procSpell = 0;
  uint16_t m_procChance = 0;
  float m_procPowerFactor = 0.0f;
  uint32_t m_rodSpell = 0;
  float m_rodSpellPower = 0.0f;
  uint16_t m_drawWeight = 0;
  uint8_t m_flags = 0;
  // Not part of the stored record: CResMain passes 1 shifted by the data folder's index, so index
  // 2 gives 4.
  uint8_t m_contentBit = 0;
  std::string m_name;
  // An empty set means FitsGroup is false for any group.
  std::set<uint32_t> m_groups;
  std::vector<SGtAttackDamage> m_extraDamage;
  std::vector<uint32_t> m_abilities;
};
