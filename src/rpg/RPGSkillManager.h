#pragma once
// The skills a campaign figure has learned, and whether one of them is a top
// skill (a figure learns at most one).

#include <cstdint>
#include <set>

class CBaseChecksum32;
class CBaseStreamInput;
class CBaseStreamOutput;
class CBaseStreamTextOutput;

class CRPGSkillManager {
 public:
  const std::set<uint32_t>& GetSkills() const { return m_skills; }
  bool HasSkill(uint32_t skillId) const { return m_skills.count(skillId) != 0; }
  // Inserts the skill (no change when present); a top skill of the game data
  // sets TopSkillListed, also when the skill was already there.
  void AddSkill(uint32_t skillId);
  void AddSkill(uint32_t skillId, bool topSkill);
  // TopSkillListed stays as it is.
  void RemoveSkill(uint32_t skillId) { m_skills.erase(skillId); }
  uint32_t GetTopSkillListed() const { return m_topSkillListed; }

  // Versions 1 and 2; ids are added to those present. Throws
  // std::runtime_error on an unknown version.
  void Load(CBaseStreamInput& in);
  void Save(CBaseStreamOutput& out) const;
  void WriteCrc(CBaseChecksum32& crc) const;
  void Dump(CBaseStreamTextOutput& out) const;

 private:
  uint32_t m_topSkillListed = 0;
  std::set<uint32_t> m_skills;
};
