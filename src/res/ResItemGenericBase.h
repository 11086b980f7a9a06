/*
 * Supplies the raw per-level strengths and factors from which CResGenericItemID computes an item's
 * stats, prices and attacks. Nothing is scaled here, so one record serves items of every level.
 * The stream constructor fills the game values, and SetLanguageData later adds the language
 * values, which are 0 and empty until then.
 */
#pragma once
// The base of a generic item: the sort of object and its strength per level.

#include <cstdint>
#include <string>
#include <vector>

#include "res/ResAttackManager.h"
#include "res/ResModelList.h"

class CBaseStreamInput;

class CResItemGenericBase {
 public:
  CResItemGenericBase() = default;
  // Lets a derived object be deleted through a pointer to this class. Declaring it and the copy
  // operations means no implicit moves exist, so moving a record copies its strings and lists.
  virtual ~CResItemGenericBase() = default;
  CResItemGenericBase(const CResItemGenericBase&) = default;
  CResItemGenericBase& operator=(const CResItemGenericBase&) = default;
  // Reads versions 6 and 7; throws std::runtime_error on any other.
  CResItemGenericBase(CBaseStreamInput& in, uint8_t contentBit);

  uint32_t GetID() const { return m_id; }
  uint32_t GetGroupID() const { return m_groupId; }
  // 1 one-handed, 2 ranged, 3-4 armour, 5-6 head, 7 ring, 8 neck, 9 shield,
  // 10 two-handed, 11 dual-wield, 12-16 rods.
  uint32_t GetBaseType() const { return m_baseType; }
  // Multiplied by the item level and raised by the prefix percentage; the same holds for mana.
  float GetHealthPerLevel() const { return m_healthPerLevel; }
  float GetManaPerLevel() const { return m_manaPerLevel; }
  float GetArmourClassPerLevel() const { return m_acPerLevel; }
  // The level at which damage has its full factor of 1.0; from there it changes in a straight line
  // up to level 30.
  uint16_t GetRecordLevel() const { return m_recordLevel; }
  uint32_t GetUnnamedWord() const { return m_unnamedWord; }
  // Multiplies a tenth of the value table entry; the price factor does the same with a twentieth
  // of the price table entry.
  uint32_t GetValueFactor() const { return m_valueFactor; }
  uint32_t GetPriceFactor() const { return m_priceFactor; }
  // Used in two opposite ways: for damage it is the percentage reached at level 30, but for armour
  // it is the percentage at level 1, which then grows to 100. A change to it moves both.
  uint16_t GetPercentAtLevel30() const { return m_percentAt30; }
  uint16_t GetMinimumLevel() const { return m_minimumLevel; }
  uint16_t GetDrawWeight() const { return m_drawWeight; }
  // Bit 0: never drawn at random; bit 1: the slot's item flag.
  uint8_t GetFlags() const { return m_flags; }
  uint8_t GetContentBit() const { return m_contentBit; }
  std::string GetIconName() const { return m_names[0]; }
  // The index wraps at 4, so 5 gives entry 1.
  const std::string& GetNameText(uint32_t index) const { return m_names[index & 3]; }
  const CResAttackManager& GetAttackManager() const { return m_attacks; }
  const CResModelList& GetModels() const { return m_models; }
  const std::vector<uint32_t>& GetKinds() const { return m_kinds; }

  // Filled from the language file.
  uint32_t GetLanguageNumber1() const { return m_languageNumber1; }
  uint32_t GetLanguageNumber2() const { return m_languageNumber2; }
  std::u16string GetLanguageText() const { return m_languageText; }
  // Replaces all three values together, so a second call leaves nothing of the first.
  void SetLanguageData(uint32_t number1, uint32_t number2, const std::u16string& text) {
    m_languageNumber1 = number1;
    m_languageNumber2 = number2;
    m_languageText = text;
  }

 private:
  uint32_t m_id = 0;
  uint32_t m_groupId = 0;
  uint32_t m_baseType = 0;
  float m_healthPerLevel = 0.0f;
  float m_manaPerLevel = 0.0f;
  float m_acPerLevel = 0.0f;
  uint16_t m_recordLevel = 0;
  uint32_t m_unnamedWord = 0;
  uint32_t m_valueFactor = 0;
  uint32_t m_priceFactor = 0;
  uint16_t m_percentAt30 = 0;
  uint16_t m_minimumLevel = 0;
  uint16_t m_drawWeight = 0;
  uint8_t m_flags = 0;
  uint8_t m_contentBit = 0;
  // Must keep 4 entries to match the mask in GetNameText.
  std::string m_names[4];
  CResAttackManager m_attacks;
  CResModelList m_models;
  std::vector<uint32_t> m_kinds;
  uint32_t m_languageNumber1 = 0;
  uint32_t m_languageNumber2 = 0;
  std::u16string m_languageText;
};
