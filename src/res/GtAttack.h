#pragma once
// One attack of a unit or weapon: duration, weapon type, range, damage per
// damage type, the spell a hit may trigger and the spell of a rod. A plain
// value: figures copy the attacks of their records, spells change the copies,
// and combat records and attack jobs store them.

#include <cstdint>
#include <vector>

class CBaseStreamInput;
class CBaseStreamOutput;
class CBaseStreamTextOutput;

struct SGtAttackDamage {
  uint32_t DamageType = 0;
  float MinDamage = 0.0f;
  float MaxDamage = 0.0f;
};

class CGtAttack {
 public:
  static constexpr uint8_t kVersion = 2;

  // Reads versions 1 and 2; throws std::runtime_error on any other. Version 2
  // durations are brought to the nearest multiple of 100 ms.
  void Load(CBaseStreamInput& in);
  // The version 2 block; a damage type is stored as its low byte.
  void Save(CBaseStreamOutput& out) const;
  // The saved block without its version byte.
  void WriteCrc(CBaseStreamOutput& out) const;
  void Dump(CBaseStreamTextOutput& out) const;

  // Weapon types 1, 2, 5, 6, 7 are melee; 3, 4, 10 ranged; 9 a rod.
  bool IsMelee() const;
  bool IsRanged() const;
  // The range is not inverted and there is some damage: an empty or cleared
  // record is not usable.
  bool IsUsable() const { return !(Range[1] < Range[0]) && !Damage.empty(); }

  // The same attack, whatever its damage: running attack jobs recognise
  // their attack by this.
  bool operator==(const CGtAttack& o) const;

  uint32_t FightDuration = 0;  // milliseconds
  uint8_t WeaponType = 0;
  uint8_t WeaponFlags = 0;  // the weapon variant: travels with the type into damage lists
  float Range[2] = {0.0f, 0.0f};  // minimum and maximum
  uint32_t ProcSpell = 0;
  uint16_t ProcChance = 0;
  float ProcSpellPowerFactor = 0.0f;
  uint32_t RodSpell = 0;
  float RodSpellPower = 0.0f;
  uint32_t RightHanded = 0;
  std::vector<SGtAttackDamage> Damage;
};
