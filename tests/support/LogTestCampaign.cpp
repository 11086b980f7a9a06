/*
 * Saves, loads and switches campaign maps by way of one working-set file. Saving writes the party
 * and the running map there and then copies the file to the wanted name; loading reads the named
 * file and copies it back over the working set. A switch stores the map being left, ends that
 * game, and starts the destination from what the working set now holds. That is why a load must
 * refresh the working set before a later switch.
 */
#include "support/LogTestCampaign.h"

#include <stdexcept>

#include "base/BaseMemoryStream.h"
#include "base/CnkFileInput.h"
#include "base/CnkFileOutput.h"
#include "base/FsFileSystem.h"
#include "gd/entity/GdEntity.h"
#include "gd/entity/GdPlayerBase.h"
#include "log/LogAvatarSaveGame.h"
#include "log/LogCmdSender.h"
#include "log/LogGameStart.h"
#include "log/LogGenTeamStartup.h"
#include "log/LogSaveGame.h"
#include "rpg/RPGData.h"

namespace {

// The writer sequence on "workingset"; a switch leaves the local player on
// the map marked as gone, as the game does.
void CampaignStoreRunningMap(CLogGameStart& game, const CRPGData& party, const std::string& mapName,
                             bool leaving) {
  CLogSaveGameWriter writer(kLogWorkingSetName);
  // Wrapped in a lambda so that the leaving branch can hand it to LogLeaveMapWithParty, which
  // needs to save the map as part of its own sequence.
  const auto saveMap = [&] { game.Save(*writer.GetMapStateOutput(mapName), kGdModeSavegame); };
  if (leaving) {
    // Without a sender, or with a local player that is no CGdPlayerBase, a null player is passed
    // on.
    const CLogCmdSender* sender = game.GetSession().GetCmdSender();
    LogLeaveMapWithParty(writer, party, sender ? dynamic_cast<CGdPlayerBase*>(sender->GetLocalPlayer()) : nullptr,
                         saveMap);
  } else {
    LogWriteSaveGameParty(writer, party);
    saveMap();
  }
  writer.Pack();
}

}  // namespace

void LogSaveCampaign(CLogGameStart& game, const CRPGData& party, const std::string& mapName,
                     const std::string& fileName) {
  CampaignStoreRunningMap(game, party, mapName, false);
  // Saving to the working set itself needs no copy; source and target would be the same file.
  if (fileName != kLogWorkingSetName) {
    const std::string folder = GetSaveFolder();
    LogCopyFileSafely(folder + kLogWorkingSetName, folder + fileName);
  }
}

std::unique_ptr<CLogGameStart> LogLoadCampaign(const std::string& fileName, const SGameSetup& setup,
                                               ILogClock* clock, std::unique_ptr<CRPGData>* party) {
  std::unique_ptr<CLogGameStart> game;
  {
    CLogSaveGame reader(fileName);
    CCnkFileInput* map = reader.GetMapContainer(reader.GetCurrentMap());
    // Checked before the party is handed out, so a failed load leaves the caller's party as it
    // was.
    if (!map) {
      throw std::runtime_error("CLogSaveGame: " + reader.GetFilePath() + " holds no state of its current map \"" +
                               reader.GetCurrentMap() + "\"");
    }
    if (party) *party = LogReadSaveGameParty(reader);
    game = CLogGameStart::QuickLoad(*map, setup, clock);
    reader.Close();
  }
  if (fileName != kLogWorkingSetName) {
    const std::string folder = GetSaveFolder();
    LogCopyFileSafely(folder + fileName, folder + kLogWorkingSetName);
  }
  return game;
}

std::unique_ptr<CLogGameStart> LogSwitchCampaignMap(std::unique_ptr<CLogGameStart> running, const CRPGData& party,
                                                    const std::string& runningMap, const std::string& destinationPath,
                                                    const std::string& startLocation,
                                                    std::unique_ptr<CRPGData>* partyOut) {
  CampaignStoreRunningMap(*running, party, runningMap, true);
  // The trigger is taken out before the old game is destroyed, so it lives on and passes to the
  // next one. From the reset onward there is no running game to return to if a later step throws.
  std::unique_ptr<CLogTriggerBase> trigger = running->ReleaseTrigger();
  running.reset();
  CLogSaveGame reader(kLogWorkingSetName);
  // The new game uses the party as read back from the file, not the one passed in, so the switch
  // goes through the stored form.
  std::unique_ptr<CRPGData> stored = LogReadSaveGameParty(reader);
  std::unique_ptr<CLogGameStart> game;
  // A map visited before resumes from its stored state; one with no state in the working set is
  // started fresh from its path.
  if (CCnkFileInput* state = reader.GetMapContainer(LogMapStateName(destinationPath))) {
    CLogGenTeamStartupCampaign generator(*state, *stored, startLocation);
    game = CLogGameStart::QuickLoad(*state, generator.GetGameSetup(), nullptr, std::move(trigger), true);
  } else {
    CLogGenTeamStartupCampaign generator(destinationPath, *stored, startLocation);
    game = CLogGameStart::StartMap(destinationPath, generator.GetGameSetup(), "", nullptr, std::move(trigger));
  }
  reader.Close();
  // Moved out last, because the generators above work from the stored party.
  if (partyOut) *partyOut = std::move(stored);
  return game;
}
