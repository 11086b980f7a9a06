#pragma once
// What the game logic session does with the players and the script runtime
// of the running game (the one CGdMain made current): creating the parties of
// a new game, finding them by id or global player, their role-playing data,
// and the script operations of the commands. Each is safe without a running game.

#include <cstdint>
#include <string>

#include "gd/core/GdPoint2.h"

class CGdPlayerBase;
class CGdScriptRuntime;
class CRPGData;

// A new registered human player (category 7).
CGdPlayerBase* LogCreateHumanPlayer(uint32_t globalPlayer, uint32_t type, uint32_t fraction, uint8_t team,
                                    uint8_t color, const CRPGData& rpg);
// A new registered computer clan (category 11), or null while the game has
// no class for it.
CGdPlayerBase* LogCreateComputerPlayer(const std::string& teamName, const CRPGData& rpg, uint32_t fraction,
                                       uint8_t team, uint8_t color);

// The player (human or computer) of that entity id, or null.
CGdPlayerBase* LogGetPlayer(uint32_t id);
// The first human player whose global player is the number, or null.
CGdPlayerBase* LogGetPlayerByGlobalPlayer(uint32_t globalPlayer);
// The player's campaign record, or null when it is another kind.
CRPGData* LogGetRPGData(CGdPlayerBase& player);
// The owning player's entity id of an entity, 0 when none.
uint32_t LogGetOwner(uint32_t entityId);

// The ground place of a named start location; false when none has the name.
bool LogFindStartLocation(const std::string& name, SGdPoint2& at);
// The running game's script runtime, or null without a running game.
CGdScriptRuntime* LogGetScripts();
// The value-modify operation that assigns.
inline constexpr uint8_t kLogValueAssign = 4;
