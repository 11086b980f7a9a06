/*
 * Stores, restores, checksums and prints the figures of a party, and holds the rules for learning
 * skills and for keeping experience in step with level. A figure is written as a base block
 * followed by the hero's or avatar's own block, each led by its own version byte, so the two can
 * evolve separately. Loading accepts older versions and must read fields in exactly the order
 * saving writes them. Saving and the checksum share their field writers for the base and the hero,
 * so a field added there enters both.
 */
#include "rpg/RPGFigureBase.h"

#include <stdexcept>
#include <string>

#include "gd/core/GdDump.h"
#include "res/ResSkill.h"
#include "rpg/RPGGameData.h"
#include "rpg/RPGStream.h"

namespace {
// Save writes these versions. Raising one also means widening the range the matching Load accepts
// and reading the new field only from that version on.
constexpr uint8_t kFigureVersion = 3;
constexpr uint8_t kHeroVersion = 4;
constexpr uint8_t kAvatarVersion = 2;
}  // namespace

// --- CRPGFigureBase --------------------------------------------------------------

void CRPGFigureBase::Load(CBaseStreamInput& in) {
  const uint8_t version = StreamRead<uint8_t>(in);
  // An unknown version is refused before any member changes, as the layout of what follows cannot
  // be known.
  if (version < 1 || version > 3) throw RPGVersionError("CRPGFigureBase::Load", version);
  m_template = StreamRead<uint32_t>(in);
  // The order of this list is the stream layout and must match the one in WriteFields.
  for (uint16_t* field : {&m_ac, &m_health, &m_mana, &m_level, &m_head, &m_skillPointsLeft}) {
    *field = StreamRead<uint16_t>(in);
  }
  m_female = StreamRead<uint32_t>(in);
  // Older records lack these fields; the members then keep the values they had before loading.
  if (version >= 2) {
    m_defensiveMode = StreamRead<uint32_t>(in);
    m_offensiveMode = StreamRead<uint32_t>(in);
  }
  StreamReadWString(in, m_name);
  if (version >= 3) m_attachedEntity = StreamRead<uint32_t>(in);
  // The four parts read themselves one after another, in the order Save writes them.
  m_equipment.Load(in);
  m_skills.Load(in);
  m_spellBook.Load(in);
  m_spellMemory.Load(in);
}

void CRPGFigureBase::Save(CBaseStreamOutput& out) const {
  StreamWrite<uint8_t>(out, kFigureVersion);
  WriteFields(out);
  m_equipment.Save(out);
  m_skills.Save(out);
  m_spellBook.Save(out);
  m_spellMemory.Save(out);
}

// Uses the checksum as an output stream, so it covers the same bytes as Save except the version
// byte written there. The order matters, since it determines the result.
void CRPGFigureBase::WriteCrc(CBaseChecksum32& crc) const {
  WriteFields(crc);
  m_equipment.WriteCrc(crc);
  m_skills.WriteCrc(crc);
  m_spellBook.WriteCrc(crc);
  m_spellMemory.WriteCrc(crc);
}

// Shared by Save and WriteCrc. Load has its own list of reads and must be changed along with this
// one.
void CRPGFigureBase::WriteFields(CBaseStreamOutput& out) const {
  StreamWrite<uint32_t>(out, m_template);
  for (uint16_t field : {m_ac, m_health, m_mana, m_level, m_head, m_skillPointsLeft}) StreamWrite<uint16_t>(out, field);
  StreamWrite<uint32_t>(out, m_female);
  StreamWrite<uint32_t>(out, m_defensiveMode);
  StreamWrite<uint32_t>(out, m_offensiveMode);
  StreamWriteWString(out, m_name);
  StreamWrite<uint32_t>(out, m_attachedEntity);
}

void CRPGFigureBase::Dump(CBaseStreamTextOutput& out) const { DumpFigure(out); }

// Kept apart from Dump so that heroes and avatars can nest the base block inside their own output.
void CRPGFigureBase::DumpFigure(CBaseStreamTextOutput& out) const {
  out.Write("# CRPGFigureBase #\n");
  RPGDumpUInt(out, "Crc: ", RPGCrcOf(*this));
  RPGDumpUInt(out, "Template: ", m_template);
  RPGDumpUInt(out, "AC: ", m_ac);
  RPGDumpUInt(out, "Health: ", m_health);
  RPGDumpUInt(out, "Mana: ", m_mana);
  RPGDumpUInt(out, "Level: ", m_level);
  RPGDumpUInt(out, "Head: ", m_head);
  RPGDumpUInt(out, "SkillPointsLeft: ", m_skillPointsLeft);
  RPGDumpInt(out, "Female: ", static_cast<int32_t>(m_female));
  RPGDumpInt(out, "DefensiveMode: ", static_cast<int32_t>(m_defensiveMode));
  RPGDumpInt(out, "OffensiveMode: ", static_cast<int32_t>(m_offensiveMode));
  out.Write("Name: ");
  out.WriteWide(m_name);
  out.Write("\n");
  RPGDumpUInt(out, "Attached Entiry ", m_attachedEntity);
  m_equipment.Dump(out);
  m_skills.Dump(out);
  m_spellBook.Dump(out);
  m_spellMemory.Dump(out);
  out.Write("# \\CRPGFigureBase #\n");
}

// An unknown skill id cannot be learned.
bool CRPGFigureBase::CanLearnSkill(uint32_t skillId) const {
  const CResSkill* skill = RPGFindSkill(skillId);
  return skill && CanLearnSkill(*skill, RPGIsTopSkill(*skill));
}

// Checks only and spends nothing; LearnSkill relies on it before it takes the point.
bool CRPGFigureBase::CanLearnSkill(const CResSkill& skill, bool topSkill) const {
  if (m_skills.HasSkill(skill.GetID())) return false;
  // A figure can hold just one top skill.
  if (topSkill && m_skills.GetTopSkillListed() != 0) return false;
  // Without any skill the count less one is the largest unsigned value.
  const uint32_t learnedLessOne = static_cast<uint32_t>(m_skills.GetSkills().size()) - 1;
  // A requirement of 2 is met from the third skill on, as 3 - 1 = 2. With no skill learned the
  // value is 4294967295, which lets a first skill pass any requirement.
  if (learnedLessOne < skill.GetRequiredSkillCount()) return false;
  if (m_skillPointsLeft == 0) return false;
  // Prerequisite 0 means the skill needs none.
  return skill.GetPrerequisite() == 0 || m_skills.HasSkill(skill.GetPrerequisite());
}

// --- CRPGHero --------------------------------------------------------------------

void CRPGHero::Load(CBaseStreamInput& in) {
  // The base block comes first and brings its own version; the byte read next belongs to the
  // hero's block alone.
  CRPGFigureBase::Load(in);
  const uint8_t version = StreamRead<uint8_t>(in);
  if (version < 2 || version > 4) throw RPGVersionError("CRPGHero::Load", version);
  const uint16_t position = StreamRead<uint16_t>(in);
  // The party has seven places; a record naming another would be lost on
  // every look-up and overrun the per-position tables of the simulation.
  if (position > kMaxPosition) {
    throw std::runtime_error("CRPGHero::Load: invalid hero position (Position: " + std::to_string(position) + ")\n");
  }
  // Assigned only after the check, so a bad position never reaches the member, though the base
  // fields have been replaced by then.
  m_position = position;
  m_autoSkill = StreamRead<uint32_t>(in);
  // Version 4 put this field between two older ones, so it must be read here and not at the end.
  if (version >= 4) m_autoSpellMemory = StreamRead<uint32_t>(in);
  m_companion = StreamRead<uint32_t>(in);
  if (version >= 3) m_race = StreamRead<uint8_t>(in);
  StreamReadString(in, m_npcTag);
}

void CRPGHero::Save(CBaseStreamOutput& out) const {
  CRPGFigureBase::Save(out);
  StreamWrite<uint8_t>(out, kHeroVersion);
  WriteHeroFields(out);
}

void CRPGHero::WriteCrc(CBaseChecksum32& crc) const {
  CRPGFigureBase::WriteCrc(crc);
  WriteHeroFields(crc);
}

// Shared by Save and WriteCrc; the order must match the newest layout Load reads.
void CRPGHero::WriteHeroFields(CBaseStreamOutput& out) const {
  StreamWrite<uint16_t>(out, m_position);
  StreamWrite<uint32_t>(out, m_autoSkill);
  StreamWrite<uint32_t>(out, m_autoSpellMemory);
  StreamWrite<uint32_t>(out, m_companion);
  StreamWrite<uint8_t>(out, m_race);
  StreamWriteString(out, m_npcTag);
}

void CRPGHero::Dump(CBaseStreamTextOutput& out) const {
  out.Write("# CRPGHero #\n");
  RPGDumpUInt(out, "Crc: ", RPGCrcOf(*this));
  DumpFigure(out);
  out.Write("Position: ");
  DumpWriteUInt16(out, m_position);
  out.Write("\n");
  RPGDumpInt(out, "AutoSkill: ", static_cast<int32_t>(m_autoSkill));
  RPGDumpInt(out, "AutoSpellMemory: ", static_cast<int32_t>(m_autoSpellMemory));
  RPGDumpInt(out, "Companion: ", static_cast<int32_t>(m_companion));
  RPGDumpUInt(out, "Race: ", m_race);
  out.Write("NPCTag: " + m_npcTag + "\n");
  out.Write("# \\CRPGHero #\n");
}

// --- CRPGAvatar ------------------------------------------------------------------

void CRPGAvatar::Load(CBaseStreamInput& in) {
  CRPGFigureBase::Load(in);
  const uint8_t version = StreamRead<uint8_t>(in);
  if (version != 1 && version != 2) throw RPGVersionError("CRPGAvatar::Load", version);
  // Version 2 placed the attack mode ahead of the experience; version 1 records hold the
  // experience alone.
  if (version == 2) m_3rdPersonAttackMode = StreamRead<uint8_t>(in);
  // Taken as stored, without clamping to the level. AddXP copes with a value at or above its cap
  // by adding nothing.
  m_xp = StreamRead<uint32_t>(in);
}

void CRPGAvatar::Save(CBaseStreamOutput& out) const {
  CRPGFigureBase::Save(out);
  StreamWrite<uint8_t>(out, kAvatarVersion);
  StreamWrite<uint8_t>(out, static_cast<uint8_t>(m_3rdPersonAttackMode));
  StreamWrite<uint32_t>(out, m_xp);
}

void CRPGAvatar::WriteCrc(CBaseChecksum32& crc) const {
  CRPGFigureBase::WriteCrc(crc);
  // The checksum takes the attack mode as 32 bits while Save stores one byte, so the avatar's
  // fields are written separately in the two methods.
  StreamWrite<uint32_t>(crc, m_3rdPersonAttackMode);
  StreamWrite<uint32_t>(crc, m_xp);
}

void CRPGAvatar::Dump(CBaseStreamTextOutput& out) const {
  out.Write("# CRPGAvatar #\n");
  RPGDumpUInt(out, "Crc: ", RPGCrcOf(*this));
  DumpFigure(out);
  RPGDumpInt(out, "3rdPersonAttackMode: ", static_cast<int32_t>(m_3rdPersonAttackMode));
  RPGDumpUInt(out, "XP: ", m_xp);
  out.Write("# \\CRPGAvatar #\n");
}

void CRPGAvatar::SetXP(uint32_t xp, uint32_t clamp) {
  m_xp = xp;
  // Level 0 has no range to clamp to, so the experience stays as given.
  if (clamp != 0 && GetLevel() != 0) ClampXP();
}

void CRPGAvatar::SetAvatarLevel(uint16_t level, uint32_t clamp) {
  // The level is set first because ClampXP reads it back to find the thresholds.
  SetBaseLevel(level);
  if (clamp != 0 && level != 0) ClampXP();
}

void CRPGAvatar::ClampXP() {
  // A level the table lacks has no threshold: below it counts as 0, above
  // it (the last level's next) as no bound at all.
  const uint32_t level = GetLevel();
  const uint32_t low = RPGXPTableHasLevel(level) ? RPGXPNeeded(level) : 0;
  const bool hasHigh = RPGXPTableHasLevel(level + 1);
  // With thresholds of 100 for this level and 200 for the next, 150 stays, while 50 and 250 both
  // become 100: too much experience falls back to the start of the level, not to its end.
  if ((hasHigh && m_xp >= RPGXPNeeded(level + 1)) || m_xp <= low) m_xp = low;
}
