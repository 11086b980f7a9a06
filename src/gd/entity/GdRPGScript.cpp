/*
 * Cross-casts the player's record, giving null without the script interface.
 */
#include "gd/entity/GdRPGScript.h"

#include "gd/entity/GdPlayerBase.h"
#include "gd/entity/GdRPGRecord.h"

IGdRPGScript* GdRPGScript(const CGdPlayerBase* player) {
  return player ? dynamic_cast<IGdRPGScript*>(player->GetRPGData()) : nullptr;
}
