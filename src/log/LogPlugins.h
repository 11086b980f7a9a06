#pragma once
// What the game logic session needs of subsystems that are built elsewhere or
// later: the player entities (creating human and computer players and the
// few player operations the session and its commands use) and the script
// runtime (variables, quest states, restarts, checksums). The application
// installs them at start-up; tests install stand-ins. An empty slot means the
// session goes without: no players are created, no script variable is set,
// the scripts add nothing to the sync checksum.
//
// Like the simulation's plug-in record it holds code, never game state: the
// objects act on the running game they are given or that is current.

#include <cstdint>
#include <string>

#include "gd/core/GdPoint2.h"

class CBaseStreamOutput;
class CGdEntity;
class CRPGData;

class ILogPlayers {
 public:
  virtual ~ILogPlayers() = default;
  // Construct and register a human player (category 7) or a computer clan
  // (category 11) of the running game; null when none can be made.
  virtual CGdEntity* CreateHumanPlayer(uint32_t globalPlayer, uint32_t type, uint32_t fraction, uint8_t team,
                                       uint8_t color, const CRPGData& rpgData) = 0;
  virtual CGdEntity* CreateComputerPlayer(const std::string& name, const CRPGData& rpgData, uint32_t fraction,
                                          uint8_t team, uint8_t color) = 0;
  // Whether the entity is a player this object knows.
  virtual bool IsPlayer(const CGdEntity& entity) const = 0;
  virtual uint32_t GetGlobalPlayer(const CGdEntity& player) const = 0;
  virtual bool IsComputerPlayer(const CGdEntity& player) const = 0;
  // The player's role-playing data, or null.
  virtual CRPGData* GetRPGData(CGdEntity& player) const = 0;
  virtual void SetTeamPosition(CGdEntity& player, uint8_t position) const = 0;
  // The player becomes the owner of the kit's buildings and figures.
  virtual void TakeOverPlayerKit(CGdEntity& player, const std::string& kit, uint32_t flag) const = 0;
  // Spawn the avatar or a hero near the point; the figure or null.
  virtual CGdEntity* SpawnAvatar(CGdEntity& player, const SGdPoint2& at, uint32_t respawn,
                                 uint32_t value) const = 0;
  virtual CGdEntity* SpawnHero(CGdEntity& player, const SGdPoint2& at, uint16_t hero, uint32_t respawn,
                               uint32_t value) const = 0;
  virtual uint32_t GetAvatarFigure(const CGdEntity& player) const = 0;
  virtual uint32_t AddGood(CGdEntity& player, uint32_t good, uint32_t amount) const = 0;
  virtual void SetNoManaUsage(CGdEntity& player, uint8_t flag) const = 0;
  // The player's listeners hear the answer of a conversation.
  virtual void NotifyDialogAnswer(CGdEntity& player, const std::string& tag, uint32_t answer) const = 0;
};

class ILogScripts {
 public:
  virtual ~ILogScripts() = default;
  // Whether the running game has a script main.
  virtual bool IsRunning() const = 0;
  // An empty tag sets the global variable; a tag naming a player that
  // player's variable; another entity nothing.
  virtual void SetVariableForTag(const std::string& name, const std::string& value, const std::string& tag) = 0;
  virtual void SetQuestStateForTag(const std::string& tag, const std::string& quest, uint8_t state) = 0;
  virtual void RestartScripts() = 0;
  // Executes a value-modify action on the tagged entity's variable (the
  // global variables for an empty tag), creating a missing global variable.
  virtual void ModifyValue(const std::string& ownerTag, const std::string& name, int32_t value,
                           uint32_t operation) = 0;
  virtual void WriteChecksum(CBaseStreamOutput& out) = 0;
};

struct SLogPlugins {
  ILogPlayers* players = nullptr;
  ILogScripts* scripts = nullptr;
  // The place of a named start location (a portal point, else a travel
  // stone, of the running game); false when none has the name.
  bool (*findLocation)(const std::string& name, SGdPoint2& at) = nullptr;
};

const SLogPlugins& LogGetPlugins();
// Never while a game runs.
void LogInstallPlugins(const SLogPlugins& plugins);

// The value-modify operation that assigns.
inline constexpr uint32_t kLogValueAssign = 4;

// --- the session's uses, each safe without a plug-in ------------------------
// The player entity of that id, or null.
CGdEntity* LogGetPlayer(uint32_t id);
// The first player (category 7) whose global player is the number, or null.
CGdEntity* LogGetPlayerByGlobalPlayer(uint32_t globalPlayer);
uint32_t LogGetGlobalPlayer(const CGdEntity& player);
CRPGData* LogGetRPGData(CGdEntity& player);
// The owning player's entity id of an entity, 0 when none.
uint32_t LogGetOwner(uint32_t entityId);
void LogSetScriptVariable(const std::string& name, const std::string& value, const std::string& tag);
