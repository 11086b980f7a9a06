/*
 * Keeps learned skill ids in an ordered set beside a top-skill mark, and moves both through a
 * versioned binary record and a text dump. The set iterates in ascending order, so equal sets give
 * equal checksums whatever order the skills were learned in.
 */
#include "rpg/RPGSkillManager.h"

#include "rpg/RPGGameData.h"
#include "rpg/RPGStream.h"

namespace {
constexpr uint8_t kSkillVersion = 2;
}  // namespace

void CRPGSkillManager::AddSkill(uint32_t skillId) {
  // An id that the game data doesn't know gives null here; it is still inserted, but as a skill
  // that isn't top.
  const CResSkill* skill = RPGFindSkill(skillId);
  AddSkill(skillId, skill && RPGIsTopSkill(*skill));
}

void CRPGSkillManager::AddSkill(uint32_t skillId, bool topSkill) {
  m_skills.insert(skillId);
  if (topSkill) m_topSkillListed = 1;
}

void CRPGSkillManager::Load(CBaseStreamInput& in) {
  const uint8_t version = StreamRead<uint8_t>(in);
  if (version != 1 && version != 2) throw RPGVersionError("CRPGSkillManager::Load", version);
  // Version 1 records lack this field: reading it there would consume the count, so the mark
  // becomes 0 instead.
  m_topSkillListed = version == 2 ? StreamRead<uint32_t>(in) : 0;
  const uint16_t count = RPGReadCount(in, 4);
  for (uint16_t i = 0; i < count; ++i) m_skills.insert(StreamRead<uint32_t>(in));
}

void CRPGSkillManager::Save(CBaseStreamOutput& out) const {
  StreamWrite<uint8_t>(out, kSkillVersion);
  StreamWrite<uint32_t>(out, m_topSkillListed);
  StreamWrite<uint16_t>(out, static_cast<uint16_t>(m_skills.size()));
  for (uint32_t id : m_skills) StreamWrite<uint32_t>(out, id);
}

// The top-skill mark stays out of the checksum.
void CRPGSkillManager::WriteCrc(CBaseChecksum32& crc) const {
  StreamWrite<uint16_t>(crc, static_cast<uint16_t>(m_skills.size()));
  for (uint32_t id : m_skills) StreamWrite<uint32_t>(crc, id);
}

void CRPGSkillManager::Dump(CBaseStreamTextOutput& out) const {
  out.Write("# CRPGSkillManager #\n");
  RPGDumpUInt(out, "Crc: ", RPGCrcOf(*this));
  RPGDumpUInt(out, "ListSize: ", static_cast<uint32_t>(m_skills.size()));
  for (uint32_t id : m_skills) RPGDumpUInt(out, "Skill: ", id);
  RPGDumpInt(out, "TopSkillListed: ", static_cast<int32_t>(m_topSkillListed));
  out.Write("# CRPGSkillManager #\n");
}
