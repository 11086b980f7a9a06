#pragma once
// Localized texts of a skill: name, description and the in-game item type text.

#include <string>

#include "res/ResLocaStrings.h"

class CResLocaStringsSkill : public CResLocaStrings {
 public:
  CResLocaStringsSkill() : m_inGameItemType(u"no InGameItemType") {}

  std::u16string GetInGameItemType() const { return m_inGameItemType; }
  void SetTexts(const std::u16string& name, const std::u16string& description, const std::u16string& itemType) {
    CResLocaStrings::SetTexts(name, description);
    m_inGameItemType = itemType;
  }

 private:
  std::u16string m_inGameItemType;
};
