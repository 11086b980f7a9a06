/*
 * Runs a game session: due steps are pulled from the trigger, their commands executed, and the
 * world then advanced by one step. Tick polls the trigger and hands each due step to RunStep,
 * which reads command ids from the step's stream and lets the receiver consume the record behind
 * each. BuildParts has to come first, since ticking, saving and setting up all work on the world
 * it stores. A new game then goes through SetupGame, which turns the setup's player entries into
 * players, matching them to map entities through the names and kits of the team slots.
 */
#include "log/LogTypeBase.h"

#include <cmath>
#include <stdexcept>

#include "base/BaseMemoryStream.h"
#include "base/BaseStream.h"
#include "base/CnkFileOutput.h"
#include "gd/GdMain.h"
#include "gd/aspect/GdAspectHealth.h"
#include "gd/aspect/GdAspectInitialWorkerSpawn.h"
#include "gd/aspect/GdAspectNPCTag.h"
#include "gd/aspect/GdAspectPlayerKit.h"
#include "gd/core/GdScriptRuntime.h"
#include "gd/core/GdTriggerManager.h"
#include "gd/core/GtGameSettings.h"
#include "gd/entity/GdBuilding.h"
#include "gd/entity/GdEntityPositioned.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdFigureToolBox.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdPlayerBase.h"
#include "log/LogClock.h"
#include "log/LogCmdReceiver.h"
#include "log/LogCmdSender.h"
#include "log/LogGameSetup.h"
#include "log/LogGroups.h"
#include "log/LogPlayers.h"
#include "log/LogTeamSetup.h"
#include "log/LogTrigger.h"
#include "res/ResFactionTables.h"
#include "rpg/RPGData.h"

namespace {
constexpr uint16_t kChunkTypeLogic = 1;
constexpr uint32_t kLogicChunkBuffer = 262144;
// The player types SetupGame acts on. An entry of any other type gets no player, and its kit stays
// on the map.
constexpr uint32_t kTypeHuman = 1;
constexpr uint32_t kTypeComputer = 2;
constexpr uint32_t kTypeRemoved = 4;
// The neutral headquarters a map puts in a player kit, replaced by the
// faction's own at the game's start.
constexpr uint16_t kKitHeadquarters = 184;

bool HasKit(const CGdEntity& e, const std::string& kit) {
  const auto* aspect = dynamic_cast<const CGdAspectPlayerKit*>(e.GetAspect(kGdAspectTypePlayerKit));
  return aspect && aspect->GetName() == kit;
}

// Entities of a category that carry the kit, in registry order.
std::vector<CGdEntity*> KitEntities(CGdIdAdministration& registry, uint32_t category, const std::string& kit) {
  // The list is complete before a caller touches the entities, so a caller can delete them without
  // disturbing a running registry iterator.
  std::vector<CGdEntity*> found;
  CGdEntityIterator it(registry, category);
  while (CGdEntity* e = it.Next()) {
    if (HasKit(*e, kit)) found.push_back(e);
  }
  return found;
}

// The bound is the float epsilon, so in practice just an unset or zero coordinate passes.
bool NearZero(float v) { return std::fabs(v) < 1.1920929e-7f; }
}  // namespace

CLogTypeBase::CLogTypeBase(CLogTriggerBase* trigger) : m_trigger(trigger) {}

// The world is made current before the parts are released, and the receiver and sender, which were
// built on its pointer, go before it does. The trigger is not owned and stays.
CLogTypeBase::~CLogTypeBase() {
  if (m_main) m_main->MakeCurrent();
  m_sender.reset();
  m_receiver.reset();
  m_groups.reset();
  m_main.reset();
  m_teams.reset();
  m_description.reset();
}

// Takes over the world. The order follows the pointers: receiver and sender need the world, the
// groups need the sender. IsNetworked is virtual, so a call from this class's constructor would
// miss a derived session's answer. Team setups and map description are not set here.
void CLogTypeBase::BuildParts(std::unique_ptr<CGdMain> main) {
  m_main = std::move(main);
  m_receiver = std::make_unique<CLogCmdReceiver>(m_main.get());
  m_sender = std::make_unique<CLogCmdSender>(m_trigger, m_main.get());
  m_sender->SetNetworked(IsNetworked());
  m_groups = std::make_unique<CLogGroups>(m_sender.get());
}

// A null stream is a step without commands; the world still advances.
void CLogTypeBase::RunStep(CBaseMemoryStreamInput* stream) {
  m_main->MakeCurrent();
  const uint32_t step = m_trigger->GetStep();
  bool commands = false;
  if (stream) {
    while (!stream->IsEof()) {
      const uint32_t id = StreamRead<uint32_t>(*stream);
      // Records carry no length here: the next id is read wherever the last command stopped
      // reading, so an unknown id leaves no way to find the following one. Commands executed
      // before the throw stay in effect.
      if (!LogCmdIsAssigned(id)) {
        throw std::runtime_error("CLogTypeBase::Tick: unknown command " + std::to_string(id) + " in step " +
                                 std::to_string(step));
      }
      m_receiver->ExecuteCommand(id, *stream);
      commands = true;
    }
  }
  // Commands run before the step's triggers: what they scheduled at once
  // runs in this step instead of being passed over.
  if (commands) m_main->GetTriggerManager().MoveOverdueTriggers(step);
  m_main->Step(step);
}

// Normally the loop ends at the first poll that reports no catch-up. When time-limited, catch-up
// is ignored and the clock alone ends the loop.
void CLogTypeBase::Tick() {
  bool keepGoing = true;
  while (keepGoing) {
    const SLogStepResult result = m_trigger->PollStep();
    if (result.run) RunStep(result.stream);
    if (!m_timeLimited) {
      keepGoing = result.catchUp != 0;
    } else {
      ILogClock& clock = m_trigger->GetClock();
      clock.Update();
      const double now = clock.GetTime();
      // Time counts from the last return, not from this tick's start. With a last return at 5.0 s,
      // a step ending at 5.08 s is followed by another poll and one ending at 5.12 s returns. If
      // 0.15 s already went by between ticks, one poll is made.
      if (now - m_lastReturn > static_cast<double>(0.1f)) {
        m_lastReturn = now;
        return;
      }
    }
  }
}

void CLogTypeBase::SetTimeLimited(bool on) {
  m_timeLimited = on ? 1 : 0;
  // Without a fresh start time the first limited tick would measure from an old return and could
  // end after a single poll.
  if (on) m_lastReturn = m_trigger->GetClock().GetTime();
  m_trigger->SetUnthrottled(on);
}

void CLogTypeBase::Save(CCnkFileOutput& container, uint32_t mode) {
  if (mode == 2) {
    CBaseMemoryStreamOutput* out = container.BeginChunk(kLogChunkLoadSaveLogic, 0, kChunkTypeLogic, kLogicChunkBuffer);
    if (out) {
      // Without a sender or a local player, 0 is written, so the chunk keeps its layout.
      const auto* local = dynamic_cast<const CGdPlayerBase*>(m_sender ? m_sender->GetLocalPlayer() : nullptr);
      StreamWrite<uint32_t>(*out, local ? local->GetGlobalPlayer() : 0);
      m_trigger->SaveState(*out);
      container.EndChunk();
    }
  }
  if (mode == 1 || mode == 2) {
    if (m_teams) m_teams->Save(container);
    if (m_description) m_description->Save(container);
  }
  m_main->Save(container, mode);
}

bool CLogTypeBase::AreScriptsNetworked(const SGameSetup& setup) const {
  size_t people = 0;
  // One human against three computers counts 1 and stays local; two humans count 2 and run as
  // networked, even in a session that is not.
  for (const SGameSetupPlayer& player : setup.Players) people += player.Type == kTypeHuman ? 1 : 0;
  return IsNetworked() || people > 1;
}

void CLogTypeBase::SetupGame(const CLogTeamSetupList& teams, const SGameSetup& setup, bool wide) {
  m_main->MakeCurrent();
  CGdIdAdministration& registry = m_main->GetIdAdministration();
  CGtGameSettings& settings = m_main->GetGameSettings();
  CGdScriptRuntime& scripts = m_main->GetScriptMain();
  *registry.GetTeamManager() = setup.TeamManager;
  settings.SetGameMode(setup.GameMode);
  if (setup.GameMode == kGdGameModeSingle) settings.SetDifficulty(setup.Difficulty);
  if (setup.GameMode == kGdGameModeCoop || setup.GameMode == kGdGameModeVersus) {
    registry.GetTeamManager()->SetCommonSightAll(1);
  }
  scripts.SetVariable("mf_P500_Wide", wide ? "1" : "0", "");
  // A game of several humans (also its replay) times its spoken lines
  // without the voice files, which peers may hold differently.
  scripts.SetNetworked(AreScriptsNetworked(setup));
  // Any other tutorial value leaves these script variables untouched.
  if (setup.Tutorial == 2) {
    for (const char* name : {"mf_P501_Tutorial", "mf_P501_MoreTutorial", "mf_P502_Tutorial", "mf_P502_MoreTutorial"}) {
      scripts.SetVariable(name, "1", "");
    }
  } else if (setup.Tutorial == 1) {
    scripts.SetVariable("mf_P501_Tutorial", "0", "");
    scripts.SetVariable("mf_P501_NoTutorial", "1", "");
    scripts.SetVariable("mf_P502_Tutorial", "0", "");
    scripts.SetVariable("mf_P502_NoTutorial", "1", "");
  }

  // Counted in a pass of its own, because the next loop registers slot names and the lookup would
  // then hide the players just made. This way the count is set before the first player is created.
  uint32_t humans = 0;
  for (const SGameSetupPlayer& p : setup.Players) {
    const SLogTeamSlot& slot = teams.GetPlayer(setup.TeamSetupIndex, p.Team, p.TeamPosition);
    if (!registry.GetEntityByScriptTag(slot.Name) && p.Type == kTypeHuman) ++humans;
  }
  settings.SetHumanPlayerCount(static_cast<uint8_t>(humans));

  for (const SGameSetupPlayer& p : setup.Players) {
    const SLogTeamSlot& slot = teams.GetPlayer(setup.TeamSetupIndex, p.Team, p.TeamPosition);
    // A name already registered means the slot is filled, so a second entry for the same slot
    // creates nothing.
    if (registry.GetEntityByScriptTag(slot.Name)) continue;
    if (p.Type == kTypeRemoved) {
      RemovePlayerKit(slot);
      continue;
    }
    if (p.Type != kTypeHuman && p.Type != kTypeComputer) continue;
    // A slot's own value wins unless it is 0 or 4: slot 2 with player choice 3 gives 2, slot 4
    // with choice 3 gives 3.
    const uint32_t fraction = slot.Fraction != 0 && slot.Fraction != 4 ? slot.Fraction : p.Fraction;
    const std::string& teamName = teams.GetTeam(setup.TeamSetupIndex).TeamGet(p.Team).Name;
    CGdPlayerBase* player = p.Type == kTypeHuman
                                ? LogCreateHumanPlayer(p.GlobalPlayer, p.Type, fraction, p.Team, p.Color, p.RPGData)
                                : LogCreateComputerPlayer(teamName, p.RPGData, fraction, p.Team, p.Color);
    if (!player) continue;
    CRPGData* rpg = LogGetRPGData(*player);
    if (rpg) {
      rpg->ResetSpellMemories();
      // The seed comes from the setup, so games started from the same setup begin with the same
      // random state.
      rpg->ReseedRandom(setup.Seed);
    }
    // Must precede the kit transfer: the new headquarters is given the slot's kit again, and the
    // transfer is made by that kit.
    ReplaceKitHeadquarters(*player, slot);
    player->TransferPlayerKit(slot.Kit, 1);
    if (rpg) player->TransferPlayerKit(rpg->GetAvatarScriptTag(), 1);
    new CGdAspectNPCTag(player, slot.Name);
    registry.AddScriptTag(slot.Name, player->GetId());
    registry.AddPlayerTag(slot.Name);
    if (player->GetGlobalPlayer() == setup.LocalPlayer) m_sender->SetLocalPlayer(player);
    player->SetTeamPosition(p.TeamPosition);
    // Computer players, and everyone in versus games, are done here: no avatar or heroes are
    // spawned for them.
    if (player->IsComputerPlayer() || setup.GameMode == kGdGameModeVersus) continue;

    SGdPoint2 start;
    if (!p.StartLocation.empty()) LogFindStartLocation(p.StartLocation, start);
    // Both coordinates must be zero to count as no start: (0, 35) is kept. Otherwise the first
    // portal point with the slot's kit supplies its ground position, world z becoming the point's
    // y, and loses its kit aspect.
    if (NearZero(start.x) && NearZero(start.y)) {
      for (CGdEntity* point : KitEntities(registry, kGdCategoryPortalPoint, slot.Kit)) {
        if (const auto* pos = dynamic_cast<const CGdEntityPositioned*>(point)) {
          start = {pos->GetPosition().x, pos->GetPosition().z};
        }
        point->DeleteAspect(kGdAspectTypePlayerKit);
        break;
      }
    }
    const CGdFigure* avatar = player->SpawnAvatar(start, 0, 1);
    if (!avatar || !rpg) continue;
    // Heroes are placed where the avatar actually stands, which need not be the requested start.
    const SGdPoint2 at{avatar->GetPosition().x, avatar->GetPosition().z};
    for (uint16_t hero = 0; hero < CGdPlayerBase::kHeroCount; ++hero) {
      if (rpg->HasHero(hero)) player->SpawnHero(at, hero, 0, 1);
    }
  }
  // Left until after the loop, when the players exist.
  if (setup.GameMode == kGdGameModeCoop) m_main->ScaleHostilesForPlayers();
}

void CLogTypeBase::RemovePlayerKit(const SLogTeamSlot& slot) {
  CGdIdAdministration& registry = m_main->GetIdAdministration();
  const CGdEntity* kit = registry.GetEntityByScriptTag(slot.Kit);
  if (!kit) return;
  // The id is kept instead of the pointer, because the deletions below could take this entity too;
  // it is looked up afresh at the end.
  const uint32_t kitId = kit->GetId();
  for (CGdEntity* building : KitEntities(registry, kGdCategoryBuilding, slot.Kit)) delete building;
  // Each figure dies before it goes, so that what depended on it living is
  // settled (a tagged one is entered as the dead one's tag, which then goes
  // with it).
  std::vector<uint32_t> figures;
  for (const CGdEntity* e : KitEntities(registry, kGdCategoryFigure, slot.Kit)) figures.push_back(e->GetId());
  CGdFigureToolBox::KillAndDelete(registry, figures, 1);
  delete registry.GetEntity(kitId);
}

// Replaces the first matching headquarters and stops. Worker count, position and yaw are copied
// out first, since the old building is deleted before the new one is placed. A faction type of 0
// places nothing, though the old building is still gone.
void CLogTypeBase::ReplaceKitHeadquarters(CGdEntity& entity, const SLogTeamSlot& slot) {
  auto* player = dynamic_cast<CGdPlayerBase*>(&entity);
  if (!player) return;
  CGdIdAdministration& registry = m_main->GetIdAdministration();
  for (CGdEntity* e : KitEntities(registry, kGdCategoryBuilding, slot.Kit)) {
    auto* kitBuilding = dynamic_cast<CGdBuilding*>(e);
    if (!kitBuilding || kitBuilding->GetTypeId() != kKitHeadquarters) continue;
    const auto* spawn =
        static_cast<const CGdAspectInitialWorkerSpawn*>(kitBuilding->GetAspect(kGdAspectTypeInitialWorkerSpawn));
    const uint16_t workers = spawn ? spawn->GetWorkerAmount() : 0;
    const CGeoVector3 at = kitBuilding->GetPosition();
    const float yaw = kitBuilding->GetYaw();
    delete kitBuilding;
    const uint16_t type = GetFactionTypeId09(player->GetFraction());
    CGdBuilding* hq = type == 0 ? nullptr
                                : CGdBuilding::PlaceBuilding(player->GetId(), at, yaw, type, false, player->GetTeam(),
                                                             true, false);
    if (hq) {
      // Placing leaves a construction site; a party starts with its
      // headquarters standing, at full health.
      hq->UpdateAttributes();
      if (CGdAspectHealth* health = hq->GetAspectHealth()) health->SetCurrent(health->GetMaximum());
      hq->FinishConstruction({});
      // The worker and kit aspects are removed before being added anew, so the map's values apply:
      // a kit headquarters with 4 workers yields one with 4, and one without the aspect yields 0.
      hq->DeleteAspect(kGdAspectTypeInitialWorkerSpawn);
      new CGdAspectInitialWorkerSpawn(hq, workers);
      hq->DeleteAspect(kGdAspectTypePlayerKit);
      new CGdAspectPlayerKit(hq, slot.Kit);
    }
    return;
  }
}
