#pragma once
// Values a running game keeps for all of its entities that no single object
// of it owns. One record per game, reached through the service set; every new
// or loaded game starts from these defaults, so nothing carries over from the
// game before.

#include <cstdint>

struct SGdGameValues {
  // The script switch that stops all fighting: the combat aspects consult it
  // and carry it in their records.
  uint32_t combatTurnOffAll = 0;
};
