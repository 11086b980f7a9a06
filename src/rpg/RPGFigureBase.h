#pragma once
// The persistent state of the campaign's figures outside any map: what the
// avatar and the heroes share (CRPGFigureBase), a hero's party position and
// settings (CRPGHero), and the avatar's experience (CRPGAvatar).

#include <cstdint>
#include <string>
#include <vector>

#include "res/GtAttack.h"
#include "rpg/RPGInventoryBase.h"
#include "rpg/RPGSkillManager.h"
#include "rpg/RPGSpellBase.h"

class CResSkill;

// A figure's live values, computed from its record, what it wears and its skills.
struct SRPGFigureValues {
  uint16_t Health = 0;  // figure and skills
  uint16_t HealthBonus = 0;  // items and item sets
  uint16_t AC = 0;
  uint16_t ACBonus = 0;
  uint16_t Mana = 0;
  uint16_t ManaBonus = 0;
  std::vector<CGtAttack> Attacks;
  std::vector<uint32_t> Abilities;  // duplicates possible
};

class CRPGFigureBase {
 public:
  explicit CRPGFigureBase(uint32_t containerType) : m_equipment(containerType) {}
  virtual ~CRPGFigureBase() = default;
  CRPGFigureBase(const CRPGFigureBase&) = default;
  CRPGFigureBase& operator=(const CRPGFigureBase&) = default;

  // Sets the base fields and adds to the rest; the caller passes the bonus
  // fields at 0 and both lists empty. Sums wrap at 16 bits.
  virtual void GetFigureValues(SRPGFigureValues& values) const;
  virtual void Dump(CBaseStreamTextOutput& out) const;
  virtual void WriteCrc(CBaseChecksum32& crc) const;
  // Reads figure versions 1 to 3; throws std::runtime_error on any other.
  virtual void Load(CBaseStreamInput& in);
  virtual void Save(CBaseStreamOutput& out) const;
  virtual void SetLevel(uint16_t level) { m_level = level; }

  uint32_t GetTemplate() const { return m_template; }
  void SetTemplate(uint32_t id) { m_template = id; }
  uint16_t GetAC() const { return m_ac; }
  void SetAC(uint16_t v) { m_ac = v; }
  uint16_t GetHealth() const { return m_health; }
  void SetHealth(uint16_t v) { m_health = v; }
  uint16_t GetMana() const { return m_mana; }
  void SetMana(uint16_t v) { m_mana = v; }
  uint16_t GetLevel() const { return m_level; }
  uint16_t GetHead() const { return m_head; }
  void SetHead(uint16_t v) { m_head = v; }
  uint16_t GetSkillPointsLeft() const { return m_skillPointsLeft; }
  void AddSkillPoints(uint16_t n) { m_skillPointsLeft = static_cast<uint16_t>(m_skillPointsLeft + n); }
  uint16_t SpendSkillPoints(uint16_t n) { return m_skillPointsLeft = static_cast<uint16_t>(m_skillPointsLeft - n); }
  uint32_t IsFemale() const { return m_female; }
  void SetFemale(uint32_t v) { m_female = v; }
  uint32_t GetDefensiveMode() const { return m_defensiveMode; }
  void SetDefensiveMode(uint32_t v) { m_defensiveMode = v; }
  uint32_t GetOffensiveMode() const { return m_offensiveMode; }
  void SetOffensiveMode(uint32_t v) { m_offensiveMode = v; }
  std::u16string GetName() const { return m_name; }
  void SetName(const std::u16string& name) { m_name = name; }
  uint32_t GetAttachedEntity() const { return m_attachedEntity; }
  void SetAttachedEntity(uint32_t id) { m_attachedEntity = id; }
  CRPGEquipment& GetEquipment() { return m_equipment; }
  const CRPGEquipment& GetEquipment() const { return m_equipment; }
  CRPGSkillManager& GetSkills() { return m_skills; }
  const CRPGSkillManager& GetSkills() const { return m_skills; }
  CRPGSpellBook& GetSpellBook() { return m_spellBook; }
  const CRPGSpellBook& GetSpellBook() const { return m_spellBook; }
  CRPGSpellMemory& GetSpellMemory() { return m_spellMemory; }
  const CRPGSpellMemory& GetSpellMemory() const { return m_spellMemory; }

  // Not learned yet, not a second top skill, enough skills learned, a point
  // left and the prerequisite known. False for a skill the game data lacks.
  bool CanLearnSkill(uint32_t skillId) const;
  bool CanLearnSkill(const CResSkill& skill, bool topSkill) const;

 protected:
  // The figure block; its "Crc: " line is the most derived record's.
  void DumpFigure(CBaseStreamTextOutput& out) const;
  void SetBaseLevel(uint16_t level) { m_level = level; }

 private:
  // The figure's own fields, stored after the version and checksummed alike.
  void WriteFields(CBaseStreamOutput& out) const;

  uint32_t m_template = 0;
  uint16_t m_ac = 0;
  uint16_t m_health = 0;
  uint16_t m_mana = 0;
  uint16_t m_level = 0;
  uint16_t m_head = 0;
  uint16_t m_skillPointsLeft = 0;
  uint32_t m_female = 0;
  uint32_t m_defensiveMode = 0;
  uint32_t m_offensiveMode = 0;
  std::u16string m_name;
  uint32_t m_attachedEntity = 0;
  CRPGEquipment m_equipment;
  CRPGSkillManager m_skills;
  CRPGSpellBook m_spellBook;
  CRPGSpellMemory m_spellMemory;
};

class CRPGHero : public CRPGFigureBase {
 public:
  static constexpr uint16_t kMaxPosition = 6;

  // Equipment container type 0.
  CRPGHero() : CRPGFigureBase(0) {}
  // Equipment container type 12 + position.
  explicit CRPGHero(uint16_t position)
      : CRPGFigureBase(kRPGContainerAvatarEquipment + 1 + position), m_position(position) {}

  void Dump(CBaseStreamTextOutput& out) const override;
  void WriteCrc(CBaseChecksum32& crc) const override;
  // The figure part, then hero versions 2 to 4; throws std::runtime_error on
  // any other version and on a position beyond 6.
  void Load(CBaseStreamInput& in) override;
  void Save(CBaseStreamOutput& out) const override;

  uint16_t GetPosition() const { return m_position; }
  uint32_t GetAutoSkill() const { return m_autoSkill; }
  void SetAutoSkill(uint32_t v) { m_autoSkill = v; }
  uint32_t GetAutoSpellMemory() const { return m_autoSpellMemory; }
  void SetAutoSpellMemory(uint32_t v) { m_autoSpellMemory = v; }
  uint32_t GetCompanion() const { return m_companion; }
  uint8_t GetRace() const { return m_race; }
  void SetRace(uint8_t race) { m_race = race; }
  std::string GetNPCTag() const { return m_npcTag; }
  void SetNPCTag(const std::string& tag) { m_npcTag = tag; }

 private:
  // The hero block after its version, which is also its checksum part.
  void WriteHeroFields(CBaseStreamOutput& out) const;

  uint16_t m_position = 0;
  uint32_t m_autoSkill = 1;
  uint32_t m_autoSpellMemory = 1;
  uint32_t m_companion = 0;
  uint8_t m_race = 0;
  std::string m_npcTag;
};

class CRPGAvatar : public CRPGFigureBase {
 public:
  CRPGAvatar() : CRPGFigureBase(kRPGContainerAvatarEquipment) {}

  void Dump(CBaseStreamTextOutput& out) const override;
  void WriteCrc(CBaseChecksum32& crc) const override;
  // The figure part, then avatar versions 1 and 2; throws
  // std::runtime_error on any other version.
  void Load(CBaseStreamInput& in) override;
  void Save(CBaseStreamOutput& out) const override;
  // The avatar's level follows its experience only: through the figure
  // interface it does not change.
  void SetLevel(uint16_t /*level*/) override {}

  uint32_t Get3rdPersonAttackMode() const { return m_3rdPersonAttackMode; }
  void Set3rdPersonAttackMode(uint32_t mode) { m_3rdPersonAttackMode = mode; }
  uint32_t GetXP() const { return m_xp; }
  uint32_t AddXP(uint32_t n) { return m_xp += n; }
  // With `clamp` (and a level other than 0) the experience is forced into
  // the current level: at or above the next level's threshold, or at or
  // below the level's own, it becomes the level's own threshold.
  void SetXP(uint32_t xp, uint32_t clamp);
  void SetAvatarLevel(uint16_t level, uint32_t clamp);

 private:
  void ClampXP();

  uint32_t m_3rdPersonAttackMode = 3;
  uint32_t m_xp = 0;
};
