#pragma once
// One attack of a unit or weapon: duration, weapon type, range, damage per
// damage type, the spell a hit may trigger and the spell of a rod.

#include <cstdint>
#include <vector>

class CBaseStreamInput;

struct SGtAttackDamage {
  uint32_t DamageType = 0;
  float MinDamage = 0.0f;
  float MaxDamage = 0.0f;
};

class CGtAttack {
 public:
  // Reads versions 1 and 2; throws std::runtime_error on any other. Version 2
  // durations are brought to the nearest multiple of 100 ms.
  void Load(CBaseStreamInput& in);

  uint32_t FightDuration = 0;  // milliseconds
  uint8_t WeaponType = 0;
  uint8_t WeaponFlags = 0;
  float Range[2] = {0.0f, 0.0f};  // the second is the reach
  uint32_t ProcSpell = 0;
  uint16_t ProcChance = 0;
  float ProcSpellPowerFactor = 0.0f;
  uint32_t RodSpell = 0;
  float RodSpellPower = 0.0f;
  uint32_t RightHanded = 0;
  std::vector<SGtAttackDamage> Damage;
};
