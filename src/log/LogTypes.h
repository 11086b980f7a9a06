#pragma once
// The session types: how each start path builds the session's parts. Map
// starts (a map, a replay of a map) load the map, prepare its players and
// roll the start loot; a savegame restores the world as saved; the empty map
// is a blank world for tests and tools.

#include <cstdint>

#include "log/LogTypeBase.h"

class CCnkFileInput;
class CGtLoadProgressListener;

class CLogTypeGameLoadTestMap : public CLogTypeBase {
 public:
  CLogTypeGameLoadTestMap(CLogTriggerBase* trigger, CCnkFileInput& container, const SGameSetup& setup,
                          CGtLoadProgressListener* progress, bool wide = false);
};

class CLogTypeGamePlayMovie : public CLogTypeBase {
 public:
  CLogTypeGamePlayMovie(CLogTriggerBase* trigger, CCnkFileInput& container, const SGameSetup& setup,
                        CGtLoadProgressListener* progress, bool wide = false);
};

class CLogTypeGameEmptyMap : public CLogTypeBase {
 public:
  CLogTypeGameEmptyMap(CLogTriggerBase* trigger, uint16_t width, uint16_t height, CGtLoadProgressListener* progress);
};

class CLogTypeGameLoadSavegameSinglePlayer : public CLogTypeBase {
 public:
  // Binds the sender to the player whose global player is `localPlayer`
  // (none when no player has it). Only a map change (a campaign map visited
  // before) prepares players with the setup.
  CLogTypeGameLoadSavegameSinglePlayer(CLogTriggerBase* trigger, CCnkFileInput& container, uint32_t localPlayer,
                                       const SGameSetup& setup, bool mapChange, CGtLoadProgressListener* progress,
                                       bool wide = false);

 private:
  void HandOverLeftParties();
};

// The map start shared by the map types (and the network type): world,
// receiver, sender, groups, team setups, description, players, start loot,
// the variables the map's scripts declared.
void LogStartMap(CLogTypeBase& session, CCnkFileInput& container, const SGameSetup& setup,
                 CGtLoadProgressListener* progress, bool wide);
