#pragma once
// The player's own campaign figure and its start values.

#include <string>
#include <vector>

#include "res/ResSpellManager.h"
#include "res/ResUnitBase.h"

class CResUnitAvatar : public CResUnitBase {
 public:
  CResUnitAvatar() = default;
  CResUnitAvatar(uint32_t id, uint32_t kind) : CResUnitBase(id, kind) {}
  // Throws std::runtime_error on a wrong version of either part.
  explicit CResUnitAvatar(CBaseStreamInput& in);

  uint16_t GetHead() const { return m_head; }
  uint16_t GetLevel() const { return m_level; }
  uint8_t GetSkillPoints() const { return m_skillPoints; }
  uint32_t GetExperience() const { return m_experience; }
  std::u16string GetName() const { return m_name; }
  const std::vector<SResEquipmentEntry>& GetEquipment() const { return m_equipment; }
  const std::vector<uint32_t>& GetSkills() const { return m_skills; }
  const CResSpellManager& GetStartSpells() const { return m_startSpells; }

 private:
  uint16_t m_head = 0;
  uint16_t m_level = 0;
  uint8_t m_skillPoints = 0;
  uint32_t m_experience = 0;
  std::u16string m_name;
  std::vector<SResEquipmentEntry> m_equipment;
  std::vector<uint32_t> m_skills;
  CResSpellManager m_startSpells;
};
