#pragma once
// Summaries of an attack list for tooltips and statistics: damage of a damage
// type, the attack range and the average time of an attack. Ranges are summed
// over the ranged attacks, not combined.

#include <cstdint>
#include <vector>

class CGtAttack;
using GUIAttackList = std::vector<CGtAttack>;

// Weapon types 1, 2, 5, 6, 7 and 9 (the rod) count as melee here.
bool IsGUIMeleeAttack(const CGtAttack& attack);
// Damage of the selected attacks, nearest whole number (halves up).
float GetAttacksDamageMin(const GUIAttackList& attacks, bool melee, bool ranged, bool allTypes, uint32_t damageType);
float GetAttacksDamageMax(const GUIAttackList& attacks, bool melee, bool ranged, bool allTypes, uint32_t damageType);
float GetAttacksRangeMin(const GUIAttackList& attacks);
float GetAttacksRangeMax(const GUIAttackList& attacks);
// Seconds; 0 when nothing is selected.
float GetAttacksDurationAverage(const GUIAttackList& attacks, bool melee, bool ranged);
