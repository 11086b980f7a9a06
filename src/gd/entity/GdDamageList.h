#pragma once
// The damage of one hit as it passes from the attacker to the victim: one
// entry per damage type, then the attack's weapon type and variant. The
// damage hooks of abilities and spells may change the amounts in place; what
// is left is what the victim takes.

#include <cstdint>
#include <vector>

class CGtAttack;

// Attack kinds of TakeDamage.
enum EGdAttackKind : uint32_t {
  kGdAttackKindMelee = 1,
  kGdAttackKindProjectile = 2,
  kGdAttackKindSpell = 3,
  kGdAttackKindThrown = 4,
};

// Damage types of the entries.
enum EGdDamageType : uint32_t {
  kGdDamageWeapon = 1,
  kGdDamageMental = 2,
  kGdDamageHoly = 3,  // also plain spell damage
  kGdDamageFire = 4,
  kGdDamageIce = 5,
  kGdDamageBlack = 7,
  kGdDamageBlood = 8,
};

struct SGdDamage {
  uint32_t type = 0;
  float amount = 0.0f;
  bool operator==(const SGdDamage&) const = default;
};

struct SGdDamageList {
  std::vector<SGdDamage> damage;
  uint8_t weaponType = 0;
  uint8_t weaponVariant = 0;

  // The attack's weapon type and variant, then Fill.
  static SGdDamageList FromAttack(const CGtAttack& attack, float armour);
  // A list of one entry, as spells and projectiles deal it.
  static SGdDamageList Single(uint32_t type, float amount) { return SGdDamageList{{{type, amount}}}; }
  // One entry per damage entry of the attack: its minimum plus a draw of the
  // game's generator up to the whole part of (maximum - minimum); weapon
  // damage less the armour, never below 0.
  void Fill(const CGtAttack& attack, float armour);
  // The amounts in list order.
  float Sum() const;

  bool operator==(const SGdDamageList&) const = default;
};
