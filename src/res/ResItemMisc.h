#pragma once
// A miscellaneous item: quest objects, potions and the like.

#include <cstdint>
#include <string>

#include "res/ResLocaStrings.h"

class CBaseStreamInput;

class CResItemMisc : public CResLocaStrings {
 public:
  CResItemMisc() = default;
  // Reads version 1; throws std::runtime_error on any other.
  explicit CResItemMisc(CBaseStreamInput& in);

  uint32_t GetID() const { return m_id; }
  uint32_t GetFlag() const { return m_flag; }
  uint32_t GetValue() const { return m_value; }
  uint32_t GetTradePrice() const { return m_tradePrice; }
  std::string GetIconName() const { return m_names[0]; }
  const std::string& GetNameText(uint32_t index) const { return m_names[index & 3]; }

 private:
  uint8_t m_version = 0;
  uint32_t m_id = 0;
  uint32_t m_flag = 0;
  uint32_t m_value = 0;
  uint32_t m_tradePrice = 0;
  std::string m_names[4];
};
