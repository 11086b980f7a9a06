#pragma once
// Values a running game keeps for all of its entities that no single object
// of it owns. One record per game, reached through the service set; every new
// or loaded game starts from these defaults, so nothing carries over from the
// game before.

#include <cstdint>
#include <map>

#include "gd/aspect/GdCombatValues.h"
#include "gd/world/GdFreeSpot.h"

// How an ability changes the damage of a hit: the attack kind and the damage
// type it applies to (0: any) and the share it takes away (amount x (1 - factor)).
struct SGdDamageRule {
  uint32_t attackKind = 0;
  uint32_t damageType = 0;
  float factor = 0.0f;
};

struct SGdGameValues {
  // The script switch that stops all fighting: the combat aspects consult it
  // and carry it in their records.
  uint32_t combatTurnOffAll = 0;
  // The combat aspects' tuning values, read from the game data by the first
  // combat aspect, and the number of combat aspects alive.
  SGdCombatValues combat;
  // The rules of the resistance abilities by ability type, taken from the
  // game data when the first ability of a type is made or loaded.
  std::map<uint32_t, SGdDamageRule> resistanceRules;
  // Building upgrade 65 may start only while this is not above 0; it rises
  // with each start and falls by 2 at the first death of each figure of
  // unit 196. Not stored: every new or loaded game starts at -1.
  int32_t buildingUpgrade65Counter = -1;
  // Walks that ended stuck or unreachable, for diagnostics; not stored.
  uint32_t walksStuck = 0;
  uint32_t walksUnreachable = 0;
  // Which targets are ringed by figures in this step, as fighters choosing
  // whom to walk up to found them; not stored.
  CGdRingAnswers ringAnswers;
};
