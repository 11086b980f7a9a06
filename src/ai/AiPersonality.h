#pragma once
// The character of one computer clan: eleven numeric parameters kept in the
// clan's entry of CAiMain (so that maps and scripts can set them), a building
// factor, the enemies the clan is told to fight and the defence zones it
// guards.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "ai/AiBlackboard.h"
#include "gd/entity/GdEntityRef.h"

class CBaseStreamInput;
class CBaseStreamOutput;
class CBaseStreamTextOutput;

struct SAiEnemy {
  // Category 0, sub-category 0: a whole team whose number is the id.
  SGdEntityRef Enemy;
  uint32_t Value = 3;  // 3 listed, 2 attacked the clan
};

struct SAiDefenseZone {
  SGdEntityRef Group;
  SGdEntityRef Tower;
};

class CAiPersonality {
 public:
  static constexpr uint8_t kVersion = 1;
  // Parameter selectors.
  static constexpr uint32_t kAttackFrequency = 0;
  static constexpr uint32_t kMaximumTroupsize = 1;
  static constexpr uint32_t kMilitaryOffensive = 2;
  static constexpr uint32_t kConstructionOffensive = 3;
  static constexpr uint32_t kLevel = 4;
  static constexpr uint32_t kAIType = 5;
  static constexpr uint32_t kMilitaryOnlyUnittimer = 6;
  static constexpr uint32_t kStartTroupsize = 7;
  static constexpr uint32_t kTimeFullTroupsize = 8;
  static constexpr uint32_t kMilitaryPassiv = 9;
  static constexpr uint32_t kDeliveryPercent = 10;
  static constexpr uint32_t kParameterCount = 11;

  // A new clan of the profile name: stored parameters completed with the
  // defaults, enemies from the entry's tags, the player-versus-player
  // defaults, the defence zones named like the clan.
  explicit CAiPersonality(const std::string& name);
  // Savegames (mode 2) read the record; a map stream leaves it empty. A
  // record of another version throws std::runtime_error naming it.
  CAiPersonality(CBaseStreamInput& in, uint32_t mode);

  // -1 without the value, -2 without an entry for the name.
  int32_t GetParameter(uint32_t index) const;
  void SetParameter(uint32_t index, uint32_t value);

  // Nothing when an entry of the same category and id exists.
  void AddEnemy(uint32_t category, uint32_t subCategory, uint32_t id);
  void RemoveEnemy(uint32_t category, uint32_t subCategory, uint32_t id);
  void ClearEnemies() { m_enemies.clear(); }
  std::vector<SAiEnemy>& GetEnemies() { return m_enemies; }
  std::map<SGdEntityRef, SAiDefenseZone, SAiRefLess>& GetDefenseZones() { return m_zones; }
  float GetFactorUnitBuilding() const { return m_factorUnitBuilding; }
  const std::string& GetName() const { return m_name; }

  void Save(CBaseStreamOutput& out) const;
  void WriteChecksum(CBaseStreamOutput& out) const;
  void DumpDesync(CBaseStreamTextOutput& out) const;

 private:
  float m_factorUnitBuilding = 0.0f;
  std::vector<SAiEnemy> m_enemies;
  std::map<SGdEntityRef, SAiDefenseZone, SAiRefLess> m_zones;
  std::string m_name;
};
