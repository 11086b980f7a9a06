#pragma once
// An item set: boni when several of its members are worn together.

#include <cstdint>
#include <map>
#include <set>

#include "res/ResLocaStrings.h"

class CBaseStreamInput;

struct SResItemSetBonus {
  uint8_t RequiredCount = 0;
  uint16_t Bonus = 0;
};

struct SResItemSetProcBonus {
  uint8_t RequiredCount = 0;
  uint32_t ProcSpell = 0;
  uint8_t ProcChance = 0;
  float ProcSpellPowerFactor = 0.0f;
};

class CResItemSet : public CResLocaStrings {
 public:
  CResItemSet() = default;
  // Reads versions 1 and 2; throws std::runtime_error on any other.
  explicit CResItemSet(CBaseStreamInput& in);

  uint8_t GetVersion() const { return m_version; }
  uint32_t GetID() const { return m_id; }
  const SResItemSetBonus& GetArmourClassBonus() const { return m_acBonus; }
  const SResItemSetBonus& GetHealthBonus() const { return m_healthBonus; }
  const SResItemSetBonus& GetManaBonus() const { return m_manaBonus; }
  const SResItemSetProcBonus& GetProcBonus() const { return m_procBonus; }
  // Ability type id to the number of members that must be worn.
  const std::map<uint32_t, uint8_t>& GetAbilityBoni() const { return m_abilityBoni; }
  const std::set<uint32_t>& GetMembers() const { return m_members; }

 private:
  uint8_t m_version = 0;
  uint32_t m_id = 0;
  SResItemSetBonus m_acBonus;
  SResItemSetBonus m_healthBonus;
  SResItemSetBonus m_manaBonus;
  SResItemSetProcBonus m_procBonus;
  std::map<uint32_t, uint8_t> m_abilityBoni;
  std::set<uint32_t> m_members;
};
