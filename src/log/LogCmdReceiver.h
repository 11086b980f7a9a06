#pragma once
// Runs the commands of a due step on the game data: reads each record from
// the step's stream, finds the player it acts for, and calls the game-data
// command function, the role-playing data or the logic groups. Every peer
// runs the same commands at the same step, in stream order.
//
// The acting player: records that name the player (or its global player)
// act for that player; records that name only a figure or building act for
// its owner. A record from a player that does not exist does nothing.

#include <cstdint>
#include <memory>

#include "log/LogGroups.h"

class CBaseStreamInput;
class CGdMain;

class CLogCmdReceiver {
 public:
  explicit CLogCmdReceiver(CGdMain* main);
  ~CLogCmdReceiver();
  CLogCmdReceiver(const CLogCmdReceiver&) = delete;
  CLogCmdReceiver& operator=(const CLogCmdReceiver&) = delete;

  // Sets the simulation's float mode, then runs the command: the stream is
  // left behind its record. An id that no command has cannot be skipped (the
  // rest of the stream would be misread): it throws std::runtime_error
  // naming the id, and the caller names the step.
  void ExecuteCommand(uint32_t id, CBaseStreamInput& in);

  CLogCmdReceiverGroup& GetGroups() { return *m_groups; }
  // The game mode in which cheats (4018, 4043) run: never in co-operative
  // and versus games, where one player's cheat would change everybody's game.
  static bool CheatsAllowed();

 private:
  CGdMain* m_main;
  std::unique_ptr<CLogCmdReceiverGroup> m_groups;
};

// The desync dump of one mask bit into its file in the user folder; false
// for a bit that names no dump.
bool LogWriteDesyncDump(uint16_t bit, uint32_t step);
