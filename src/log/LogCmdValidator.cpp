/*
 * Checks a command record against what is known of its sender and makes it act for that sender.
 * LogValidateCommand picks the record type by id, and Check reads it, puts in the sender's player,
 * tests who owns the actor and writes the bytes back. LogCmdRecordIsExact tests the length alone.
 */
#include "log/LogCmdValidator.h"

#include <exception>

#include "base/BaseMemoryStream.h"
#include "gd/core/GdServices.h"
#include "gd/core/GtGameSettings.h"
#include "gd/entity/GdEntity.h"
#include "gd/entity/GdIdAdministration.h"
#include "log/LogCommands.h"

namespace {
bool Owns(const SLogCmdSenderInfo& sender, uint32_t entityId) {
  const CGdIdAdministration* registry = GetGdIdAdministration();
  const CGdEntity* e = registry ? registry->GetEntity(entityId) : nullptr;
  // The test against 0 keeps a sender without a player entity from matching an entity whose owner
  // is 0.
  return e && sender.playerEntity != 0 && e->GetOwner() == sender.playerEntity;
}

// The entity that acts for records that name only an actor.
template <class T>
bool ActorIsSenders(const T& r, const SLogCmdSenderInfo& sender) {
  constexpr uint32_t id = T::kId;
  // The branches must be constexpr, since each names a field that only its own record types have.
  if constexpr (id == kLogCmdCastSpell || id == kLogCmdCastResurrect || id == kLogCmdSummonHeroes) {
    return Owns(sender, r.caster);
  } else if constexpr (id == kLogCmdProduceUnit || id == kLogCmdBuildingUpgrade ||
                       id == kLogCmdCancelBuildingUpgrade || id == kLogCmdUnitUpgrade ||
                       id == kLogCmdCancelUnitUpgrade) {
    return Owns(sender, r.building);
  } else if constexpr (id == kLogCmdThirdPersonMove || id == kLogCmdThirdPersonControl || id == kLogCmdFigureStop) {
    return Owns(sender, r.figure);
  } else if constexpr (id == kLogCmdGroupAddEntities) {
    for (uint32_t figure : r.ids) {
      // One foreign figure refuses the whole list; it is not trimmed to the sender's own.
      if (!Owns(sender, figure)) return false;
    }
    return true;
  } else {
    (void)r;
    (void)sender;
    return true;
  }
}

template <class T>
bool Check(const SLogCmdSenderInfo& sender, std::vector<uint8_t>& record) {
  CBaseMemoryStreamInput in(record.data(), static_cast<uint32_t>(record.size()), false);
  T r = LogCmdRead<T>(in);
  if (!in.IsEof()) return false;
  constexpr uint32_t id = T::kId;
  if constexpr (id == kLogCmdDesyncDump || id == kLogCmdPlayerLeft) {
    // Only the host's sync check and its view of the session give these;
    // they name another player and keep their fields.
    return sender.host;
  } else {
    // Cheats, and tutorial answers (the tutorial runs in single player only).
    if constexpr (id == kLogCmdActivateCheat || id == kLogCmdPlaceUnit || id == kLogCmdScriptCheat ||
                  id == kLogCmdTutorialAnswer) {
      if (sender.gameMode == kGdGameModeCoop || sender.gameMode == kGdGameModeVersus) return false;
    }
    if constexpr (requires { r.player; }) {
      if (sender.playerEntity == 0) return false;
      // The claimed player is overwritten, not compared: a record naming 12 from a sender whose
      // entity is 5 goes on as 5.
      r.player = sender.playerEntity;
    }
    if constexpr (requires { r.globalPlayer; }) r.globalPlayer = sender.globalPlayer;
    if (!ActorIsSenders(r, sender)) return false;
    CBaseMemoryStreamOutput out(static_cast<uint32_t>(record.size()));
    LogCmdWrite(out, r);
    // Written back only after the checks have passed, so the caller must go on with these bytes.
    record.assign(out.GetData(), out.GetData() + out.GetSize());
    return true;
  }
}
}  // namespace

bool LogValidateCommand(const SLogCmdSenderInfo& sender, uint32_t id, std::vector<uint8_t>& record) {
  try {
    switch (id) {
// Makes one case for each command in LOG_CMD_ALL, so kLogCmd and SLogCmd names must match.
#define LOG_VALIDATE_CASE(Name) \
  case kLogCmd##Name:           \
    return Check<SLogCmd##Name>(sender, record);
      LOG_CMD_ALL(LOG_VALIDATE_CASE)
#undef LOG_VALIDATE_CASE
      default:
        return false;
    }
  } catch (const std::exception&) {
    // A record shorter than its fields say.
    return false;
  }
}

bool LogCmdRecordIsExact(uint32_t id, const std::vector<uint8_t>& record) {
  if (!LogCmdIsAssigned(id)) return false;
  try {
    CBaseMemoryStreamInput in(record.data(), static_cast<uint32_t>(record.size()), false);
    // Both tests are needed: a record with one byte left over skips well but is not at its end.
    return LogCmdSkip(id, in) && in.IsEof();
  } catch (const std::exception&) {
    return false;
  }
}
