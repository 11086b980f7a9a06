#pragma once
// Localized name and description of a game-data record. The texts come from
// the language file after loading, never from the record's stored form.

#include <string>

class CResLocaStrings {
 public:
  CResLocaStrings() : m_name(u"no string"), m_description(u"no description") {}
  virtual ~CResLocaStrings() = default;
  CResLocaStrings(const CResLocaStrings&) = default;
  CResLocaStrings& operator=(const CResLocaStrings&) = default;

  std::u16string GetName() const { return m_name; }
  std::u16string GetDescription() const { return m_description; }
  void SetTexts(const std::u16string& name, const std::u16string& description) {
    m_name = name;
    m_description = description;
  }

 private:
  std::u16string m_name;
  std::u16string m_description;
};
