/*
 * Condenses a list of attacks into single damage, range and duration figures. The functions keep
 * no state: each filters the list, adds up what is left, and returns 0 when nothing matches.
 * Damage and range are rounded to whole numbers, while the duration is an unrounded average.
 */
#include "gui/GUIAttackStats.h"

#include <cmath>

#include "res/GtAttack.h"

namespace {

// An attack that fits both flags is still counted once.
bool Selected(const CGtAttack& attack, bool melee, bool ranged) {
  return (melee && IsGUIMeleeAttack(attack)) || (ranged && attack.IsRanged());
}

// Halves go up: 12.5 becomes 13.
float Nearest(float sum) { return std::floor(sum + 0.5f); }

template <class Pick>
float SumDamage(const GUIAttackList& attacks, bool melee, bool ranged, bool allTypes, uint32_t type, Pick pick) {
  float sum = 0.0f;
  for (const CGtAttack& attack : attacks) {
    if (!Selected(attack, melee, ranged)) continue;
    for (const SGtAttackDamage& d : attack.Damage) {
      if (allTypes || d.DamageType == type) sum += pick(d);
    }
  }
  // Rounded once, on the total: two entries of 2.4 give 5, where rounding each first would give 4.
  return Nearest(sum);
}

}  // namespace

bool IsGUIMeleeAttack(const CGtAttack& attack) {
  switch (attack.WeaponType) {
    case 1: case 2: case 5: case 6: case 7: case 9: return true;
    default: return false;
  }
}

float GetAttacksDamageMin(const GUIAttackList& attacks, bool melee, bool ranged, bool allTypes, uint32_t damageType) {
  return SumDamage(attacks, melee, ranged, allTypes, damageType, [](const SGtAttackDamage& d) { return d.MinDamage; });
}

float GetAttacksDamageMax(const GUIAttackList& attacks, bool melee, bool ranged, bool allTypes, uint32_t damageType) {
  return SumDamage(attacks, melee, ranged, allTypes, damageType, [](const SGtAttackDamage& d) { return d.MaxDamage; });
}

// Adds up the lower bounds of the ranged attacks: 5 and 7 give 12.
float GetAttacksRangeMin(const GUIAttackList& attacks) {
  float sum = 0.0f;
  for (const CGtAttack& attack : attacks) {
    if (attack.IsRanged()) sum += attack.Range[0];
  }
  return Nearest(sum);
}

float GetAttacksRangeMax(const GUIAttackList& attacks) {
  float sum = 0.0f;
  for (const CGtAttack& attack : attacks) {
    if (attack.IsRanged()) sum += attack.Range[1];
  }
  return Nearest(sum);
}

float GetAttacksDurationAverage(const GUIAttackList& attacks, bool melee, bool ranged) {
  float sum = 0.0f;
  uint32_t count = 0;
  for (const CGtAttack& attack : attacks) {
    if (!Selected(attack, melee, ranged)) continue;
    sum += static_cast<float>(attack.FightDuration) * 0.001f;
    ++count;
  }
  // The division is skipped for an empty selection, which would otherwise be 0 divided by 0.
  // Durations of 1500 and 2500 average to 2.0.
  return count > 1 ? sum / static_cast<float>(count) : sum;
}
