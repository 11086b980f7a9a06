/*
 * Cross-casts the player's record, giving null when it lacks the interaction interface.
 */
#include "gd/entity/GdRPGInteraction.h"

#include "gd/entity/GdPlayerBase.h"
#include "gd/entity/GdRPGRecord.h"

IGdRPGInteraction* GdRPGInteraction(const CGdPlayerBase* player) {
  return player ? dynamic_cast<IGdRPGInteraction*>(player->GetRPGData()) : nullptr;
}
