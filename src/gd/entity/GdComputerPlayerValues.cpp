#include "gd/GdMain.h"
#include "gd/core/GdComputerPlayers.h"
#include "gd/core/GdServices.h"

int32_t GdAiLookupValue(const CGdPlayerBase& player, uint32_t key) {
  CGdMain* game = GdGetServices().game;
  return game ? game->GetAiMain()->LookupValue(player, key) : -1;
}

bool GdAiEntityNotListed(const CGdPlayerBase& player) {
  constexpr uint32_t kKeyListed = 5;
  // A stored 0 only: a player without a profile entry (-1) is not scaled.
  return GdAiLookupValue(player, kKeyListed) == 0;
}
