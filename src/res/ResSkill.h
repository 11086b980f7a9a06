#pragma once
// A skill heroes and the avatar learn: stat boni, abilities and spells.

#include <cstdint>
#include <string>
#include <vector>

#include "res/ResLocaStringsSkill.h"
#include "res/ResSpellManager.h"

class CBaseStreamInput;

class CResSkill : public CResLocaStringsSkill {
 public:
  CResSkill() = default;
  // Throws std::runtime_error on a version other than 3.
  explicit CResSkill(CBaseStreamInput& in);

  uint8_t GetVersion() const { return m_version; }
  uint32_t GetID() const { return m_id; }
  uint32_t GetPrerequisite() const { return m_prerequisite; }
  uint16_t GetArmourClassBonus() const { return m_acBonus; }
  uint16_t GetHealthBonus() const { return m_healthBonus; }
  uint16_t GetManaBonus() const { return m_manaBonus; }
  uint16_t GetRequiredSkillCount() const { return m_requiredSkillCount; }
  std::string GetIconName() const { return m_iconName; }
  std::string GetSecondTextureName() const { return m_secondTexture; }
  const std::vector<uint32_t>& GetAbilities() const { return m_abilities; }
  const CResSpellManager& GetSpellManager() const { return m_spells; }

 private:
  uint8_t m_version = 0;
  uint32_t m_id = 0;
  uint32_t m_prerequisite = 0;
  uint16_t m_acBonus = 0;
  uint16_t m_healthBonus = 0;
  uint16_t m_manaBonus = 0;
  uint16_t m_requiredSkillCount = 0;
  std::string m_iconName;
  std::string m_secondTexture;
  std::vector<uint32_t> m_abilities;
  CResSpellManager m_spells;
};
