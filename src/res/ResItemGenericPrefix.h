#pragma once
// The prefix of a generic item: percentage boni and a rating.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>

class CBaseStreamInput;

struct SResPrefixText {
  std::u16string Text;
  uint8_t Value = 0;
};

class CResItemGenericPrefix {
 public:
  CResItemGenericPrefix() = default;
  virtual ~CResItemGenericPrefix() = default;
  CResItemGenericPrefix(const CResItemGenericPrefix&) = default;
  CResItemGenericPrefix& operator=(const CResItemGenericPrefix&) = default;
  // Reads version 7; throws std::runtime_error on any other.
  CResItemGenericPrefix(CBaseStreamInput& in, uint8_t contentBit);

  uint32_t GetID() const { return m_id; }
  float GetArmourClassPercent() const { return m_acPercent; }
  float GetHealthPercent() const { return m_healthPercent; }
  float GetManaPercent() const { return m_manaPercent; }
  float GetDamagePercent() const { return m_damagePercent; }
  float GetSpeedPercent() const { return m_speedPercent; }
  float GetRating() const { return m_rating; }
  uint16_t GetDrawWeight() const { return m_drawWeight; }
  uint8_t GetFlags() const { return m_flags; }  // bit 0: never drawn at random
  uint8_t GetContentBit() const { return m_contentBit; }
  std::string GetNameText() const { return m_name; }
  const std::set<uint32_t>& GetGroups() const { return m_groups; }
  bool FitsGroup(uint32_t groupId) const { return m_groups.count(groupId) != 0; }

  // Language texts keyed by the base's two language numbers; an empty text
  // and 0 when there is none.
  SResPrefixText GetText(uint8_t a, uint8_t b) const;
  void SetText(uint8_t a, uint8_t b, const SResPrefixText& text) { m_texts[{a, b}] = text; }

 private:
  uint32_t m_id = 0;
  float m_acPercent = 0.0f;
  float m_healthPercent = 0.0f;
  float m_manaPercent = 0.0f;
  float m_damagePercent = 0.0f;
  float m_speedPercent = 0.0f;
  float m_rating = 0.0f;
  uint16_t m_drawWeight = 0;
  uint8_t m_flags = 0;
  uint8_t m_contentBit = 0;
  std::string m_name;
  std::set<uint32_t> m_groups;
  std::map<std::pair<uint8_t, uint8_t>, SResPrefixText> m_texts;
};
