#pragma once
// A hero that joins the player's party, with its automatic skilling and
// spell-memory tables.

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "res/ResUnitBase.h"

class CResUnitHero : public CResUnitBase {
 public:
  // Skill id to its two steering values.
  using AutoSkills = std::map<uint32_t, std::pair<uint32_t, uint32_t>>;
  // Spell-memory slot to (spell id to value).
  using AutoSpells = std::map<uint32_t, std::map<uint32_t, uint32_t>>;

  CResUnitHero() = default;
  CResUnitHero(uint32_t id, uint32_t kind) : CResUnitBase(id, kind) {}
  // Throws std::runtime_error on a wrong version of either part.
  explicit CResUnitHero(CBaseStreamInput& in);

  uint16_t GetHead() const { return m_head; }
  uint8_t GetSkillPoints() const { return m_skillPoints; }
  bool IsSpecial() const { return m_special != 0; }
  std::string GetNPCTag() const { return m_npcTag; }
  std::u16string GetName() const { return m_name; }
  const std::vector<SResEquipmentEntry>& GetEquipment() const { return m_equipment; }
  const AutoSkills& GetAutoSkills() const { return m_autoSkills; }
  const AutoSpells& GetAutoSpells() const { return m_autoSpells; }

 private:
  uint16_t m_head = 0;
  uint8_t m_skillPoints = 0;
  uint32_t m_special = 0;
  std::string m_npcTag;
  std::u16string m_name;
  std::vector<SResEquipmentEntry> m_equipment;
  AutoSkills m_autoSkills;
  AutoSpells m_autoSpells;
};
