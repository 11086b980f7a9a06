/*
 * Keeps an equipment item's fixed values, which need no scaling by level, unlike those of a
 * generic item. The stream constructor fills everything except the set ID, which is added
 * afterwards through SetSetID. Getters that return references point into the record and must not
 * outlive it.
 */
#pragma once
// An authored equipment item: a named weapon, armour piece or jewel.

#include <cstdint>
#include <string>
#include <vector>

#include "res/ResAttackManager.h"
#include "res/ResLocaStrings.h"
#include "res/ResModelList.h"

class CBaseStreamInput;

class CResItemEquipment : public CResLocaStrings {
 public:
  // Leaves the version at 0, which no loaded record has, since loading accepts only 2 and 3.
  CResItemEquipment() = default;
  // Reads versions 2 and 3; throws std::runtime_error on any other.
  explicit CResItemEquipment(CBaseStreamInput& in);

  uint8_t GetVersion() const { return m_version; }
  uint32_t GetID() const { return m_id; }
  // 1 head, 2 neck, 3 ring, 4 armour, 5 one-handed, 6 two-handed, 7 ranged,
  // 8 shield, 9 dual-wield, 10 rod, 11 own position.
  uint32_t GetEquipmentType() const { return m_equipmentType; }
  uint16_t GetArmourClassBonus() const { return m_acBonus; }
  uint16_t GetHealthBonus() const { return m_healthBonus; }
  uint16_t GetManaBonus() const { return m_manaBonus; }
  float GetUnnamedFloat() const { return m_unnamedFloat; }
  uint16_t GetLevel() const { return m_level; }
  uint32_t GetUnnamedWord() const { return m_unnamedWord; }
  uint32_t GetValue() const { return m_value; }
  uint32_t GetTradePrice() const { return m_tradePrice; }
  // 0 until SetSetID is called.
  uint32_t GetSetID() const { return m_setId; }
  void SetSetID(uint32_t setId) { m_setId = setId; }
  uint8_t GetFlags() const { return m_flags; }
  // Returns a copy, while GetNameText(0) gives a reference to the same text.
  std::string GetIconName() const { return m_names[0]; }
  // 0 is the icon name, 1 to 3 the further names.
  const std::string& GetNameText(uint32_t index) const { return m_names[index & 3]; }
  const std::vector<uint32_t>& GetAbilities() const { return m_abilities; }
  const CResAttackManager& GetAttackManager() const { return m_attacks; }
  const CResModelList& GetModels() const { return m_models; }
  const std::vector<uint32_t>& GetKinds() const { return m_kinds; }

 private:
  uint8_t m_version = 0;
  uint32_t m_id = 0;
  // Stored as a byte and widened on reading.
  uint32_t m_equipmentType = 0;
  uint16_t m_acBonus = 0;
  uint16_t m_healthBonus = 0;
  uint16_t m_manaBonus = 0;
  float m_unnamedFloat = 0.0f;
  uint16_t m_level = 0;
  uint32_t m_unnamedWord = 0;
  uint32_t m_value = 0;
  uint32_t m_tradePrice = 0;
  uint32_t m_setId = 0;
  // Stays 0 for records of version 2.
  uint8_t m_flags = 0;
  // The size must stay 4: GetNameText masks its index with 3, so an index of 5 wraps to entry 1
  // instead of running past the end.
  std::string m_names[4];
  std::vector<uint32_t> m_abilities;
  CResAttackManager m_attacks;
  CResModelList m_models;
  std::vector<uint32_t> m_kinds;
};
