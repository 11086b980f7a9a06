/*
 * Turns an attack's damage ranges into rolled amounts, one entry per range, and adds them up on
 * request.
 */
#include "gd/entity/GdDamageList.h"

#include <cmath>

#include "gd/core/GdServices.h"
#include "gd/core/GtRandom.h"
#include "res/GtAttack.h"

SGdDamageList SGdDamageList::FromAttack(const CGtAttack& attack, float armour) {
  SGdDamageList list;
  list.weaponType = attack.WeaponType;
  list.weaponVariant = attack.WeaponFlags;
  list.Fill(attack, armour);
  return list;
}

void SGdDamageList::Fill(const CGtAttack& attack, float armour) {
  CGtRandom& random = GdRequireRandom("SGdDamageList::Fill");
  // Filling again replaces the earlier entries.
  damage.clear();
  for (const SGtAttackDamage& d : attack.Damage) {
    // The draw's bound is 16 bits: a span below 0 or above 65535 is clamped,
    // one that is not a number draws 0.
    const float span = d.MaxDamage - d.MinDamage;
    uint16_t bound = 0;
    if (std::isfinite(span) && span > 0.0f) bound = span >= 65535.0f ? 65535 : static_cast<uint16_t>(span);
    // Next is called even for a bound of 0, so the number of draws depends only on the number of
    // entries. Weapon damage of 10 to 15.5 gives bound 5; a draw of 1 makes 11, and armour 12
    // brings it to -1, stored as 0.
    float amount = static_cast<float>(random.Next(bound)) + d.MinDamage;
    if (d.DamageType == kGdDamageWeapon) {
      amount -= armour;
      if (amount < 0.0f) amount = 0.0f;
    }
    damage.push_back({d.DamageType, amount});
  }
}

float SGdDamageList::Sum() const {
  float sum = 0.0f;
  for (const SGdDamage& d : damage) sum += d.amount;
  return sum;
}
