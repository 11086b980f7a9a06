#include "log/LogTypes.h"

#include <stdexcept>
#include <string>
#include <vector>

#include "base/CnkFileInput.h"
#include "gd/GdMain.h"
#include "gd/command/GdCommands.h"
#include "gd/core/GdScriptRuntime.h"
#include "gd/entity/GdIdAdministration.h"
#include "log/LogCmdSender.h"
#include "log/LogGameSetup.h"
#include "gd/entity/GdPlayerBase.h"
#include "log/LogPlayers.h"
#include "log/LogTeamSetup.h"

namespace {
constexpr uint32_t kModeMap = 1;
constexpr uint32_t kModeSavegame = 2;
}  // namespace

// The session's parts are protected; the start functions reach them through
// this friend.
struct SLogTypeBuilder {
  static void Build(CLogTypeBase& s, std::unique_ptr<CGdMain> main) { s.BuildParts(std::move(main)); }
  static std::unique_ptr<CLogTeamSetupList>& Teams(CLogTypeBase& s) { return s.m_teams; }
  static std::unique_ptr<CLogMapDescription>& Description(CLogTypeBase& s) { return s.m_description; }
};

void LogStartMap(CLogTypeBase& session, CCnkFileInput& container, const SGameSetup& setup,
                 CGtLoadProgressListener* progress, bool wide) {
  // The map's scripts run while the game is built: they know from the start
  // whether nobody may be asked.
  SLogTypeBuilder::Build(session, std::make_unique<CGdMain>(container, kModeMap, 0, progress, setup.Seed,
                                                            session.AreScriptsNetworked(setup)));
  SLogTypeBuilder::Teams(session) = std::make_unique<CLogTeamSetupList>(CLogTeamSetupList::Load(container));
  session.GetGdMain()->MakeCurrent();
  SLogTypeBuilder::Description(session) = std::make_unique<CLogMapDescription>(container);
  session.SetupGame(*session.GetTeamSetupList(), setup, wide);
  const uint8_t flags = setup.Players.empty() ? 1 : setup.Players.front().RPGData.GetFlags();
  session.GetGdMain()->RollInitialLoot(flags);
  // Every peer and every replay of the map does this at the same point of
  // the load, before the first step; a condition on a counter that no action
  // has written then reads 0 instead of failing.
  session.GetGdMain()->GetScriptMain().CreateDeclaredVariables();
}

CLogTypeGameLoadTestMap::CLogTypeGameLoadTestMap(CLogTriggerBase* trigger, CCnkFileInput& container,
                                                 const SGameSetup& setup, CGtLoadProgressListener* progress, bool wide)
    : CLogTypeBase(trigger) {
  LogStartMap(*this, container, setup, progress, wide);
}

CLogTypeGamePlayMovie::CLogTypeGamePlayMovie(CLogTriggerBase* trigger, CCnkFileInput& container,
                                             const SGameSetup& setup, CGtLoadProgressListener* progress, bool wide)
    : CLogTypeBase(trigger) {
  LogStartMap(*this, container, setup, progress, wide);
}

CLogTypeGameEmptyMap::CLogTypeGameEmptyMap(CLogTriggerBase* trigger, uint16_t width, uint16_t height,
                                           CGtLoadProgressListener* /*progress*/)
    : CLogTypeBase(trigger) {
  BuildParts(std::make_unique<CGdMain>(width, height, false));
  CLogTeamSetup setup("setup");
  setup.AddTeam("left", 1);
  setup.AddTeam("right", 2);
  setup.TeamGet(4).Slots.push_back(SLogTeamSlot{"player one", 1, 3, 1, "kit1"});
  setup.TeamGet(5).Slots.push_back(SLogTeamSlot{"player two", 1, 3, 2, "kit2"});
  m_teams = std::make_unique<CLogTeamSetupList>();
  m_teams->Add(setup);
  m_description = std::make_unique<CLogMapDescription>();
}

// A party coming back to a map it left finds the player it left there
// marked as gone: that player's units and buildings go to the party's kit
// and the player with its old party record goes, so that the arriving party
// (with what it gained elsewhere) is set up anew and takes the kit over.
void CLogTypeGameLoadSavegameSinglePlayer::HandOverLeftParties() {
  std::vector<uint32_t> left;
  if (const CGdIdAdministration::EntityMap* players = m_main->GetIdAdministration().FindCategory(kGdCategoryPlayer)) {
    for (const auto& [id, entity] : *players) {
      const auto* player = dynamic_cast<const CGdPlayerBase*>(entity);
      if (player && !player->IsComputerPlayer() && player->GetState() == CGdPlayerBase::kStateLeft) left.push_back(id);
    }
  }
  for (uint32_t id : left) CGdCommands::ConvertPlayerToPlayerKit(id);
}

CLogTypeGameLoadSavegameSinglePlayer::CLogTypeGameLoadSavegameSinglePlayer(CLogTriggerBase* trigger,
                                                                           CCnkFileInput& container,
                                                                           uint32_t localPlayer,
                                                                           const SGameSetup& setup, bool mapChange,
                                                                           CGtLoadProgressListener* progress,
                                                                           bool wide)
    : CLogTypeBase(trigger) {
  BuildParts(std::make_unique<CGdMain>(container, kModeSavegame, 0, progress, 0));
  m_main->MakeCurrent();
  if (mapChange) HandOverLeftParties();
  // Global player 0 names no one: it is what every player the map gives no
  // global id holds.
  if (CGdEntity* player = localPlayer != 0 ? LogGetPlayerByGlobalPlayer(localPlayer) : nullptr) {
    m_sender->SetLocalPlayer(player);
  }
  m_teams = std::make_unique<CLogTeamSetupList>(CLogTeamSetupList::Load(container));
  if (mapChange) SetupGame(*m_teams, setup, wide);
  // A savegame that names a local player must hold it. Player 0 is a game
  // without one (a computer-only skirmish of the tools); the interface, which
  // needs someone to play, refuses that when it loads.
  if (localPlayer != 0 && !m_sender->GetLocalPlayer()) {
    throw std::runtime_error("CLogTypeGameLoadSavegameSinglePlayer: the savegame names player " +
                             std::to_string(localPlayer) + " as the local player, and its map holds no such player");
  }
  m_description = std::make_unique<CLogMapDescription>(container);
}
