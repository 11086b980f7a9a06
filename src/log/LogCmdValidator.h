#pragma once
// The host's check of every command a peer sends, before it is stamped and
// relayed: the record must read exactly as the command's parameter record;
// its player fields become the sender's (the entity id of the sender's
// player, or its global player, which in network games is the sender's
// network id); an acting entity and the figures added to a group must be the
// sender's; cheats and unit placing are never relayed in co-operative and
// versus games; the desync dump and a player's departure come only from the
// host's own player.

#include <cstdint>
#include <vector>

struct SLogCmdSenderInfo {
  uint32_t globalPlayer = 0;  // the sender's network id
  uint32_t playerEntity = 0;  // its player entity, 0 when it has none
  bool host = false;          // the host's own player
  uint32_t gameMode = 0;
};

// True when the record may go on; it is then rewritten with the stamped
// fields. Needs the host's game to be the current one.
bool LogValidateCommand(const SLogCmdSenderInfo& sender, uint32_t id, std::vector<uint8_t>& record);
// Whether the record reads exactly as the command's parameter record.
bool LogCmdRecordIsExact(uint32_t id, const std::vector<uint8_t>& record);
