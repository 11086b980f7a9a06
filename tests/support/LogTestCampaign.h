#pragma once
// Campaign savegames without the interface: the working-set steps of the
// game widget's saving, loading and map switch, for tests that run a
// session on its own.

#include <memory>
#include <string>

#include "log/LogCampaign.h"
#include "log/LogGameSetup.h"

class CLogGameStart;
class CRPGData;
class ILogClock;

// Saves the party and the running map (under `mapName`) into "workingset",
// keeping the stored states of the other maps, and copies it to `fileName`
// (relative to the save folder) unless that is "workingset" itself. A failure
// keeps both files as they were.
void LogSaveCampaign(CLogGameStart& game, const CRPGData& party, const std::string& mapName,
                     const std::string& fileName);

// Loads a savegame: the map the party is on, from its stored state.
// Afterwards the file is the running campaign's "workingset". The party
// record of the file goes to `party` when given.
std::unique_ptr<CLogGameStart> LogLoadCampaign(const std::string& fileName, const SGameSetup& setup,
                                               ILogClock* clock = nullptr, std::unique_ptr<CRPGData>* party = nullptr);

// Moves the party from the running map to `destinationPath`: the running map
// is stored in "workingset"; a map visited before starts from its stored
// state, another fresh from its file; the party arrives at `startLocation`.
// The running game's trigger goes on. The party as read back from the
// working set goes to `partyOut` when given.
std::unique_ptr<CLogGameStart> LogSwitchCampaignMap(std::unique_ptr<CLogGameStart> running, const CRPGData& party,
                                                    const std::string& runningMap, const std::string& destinationPath,
                                                    const std::string& startLocation,
                                                    std::unique_ptr<CRPGData>* partyOut = nullptr);
