#include "support/LogTestSession.h"

#include <stdexcept>

#include "base/BaseStream.h"
#include "base/CnkFileOutput.h"
#include "gd/GdMain.h"
#include "gd/entity/GdIdAdministration.h"
#include "log/LogCmdSender.h"
#include "log/LogGameStart.h"
#include "log/LogTypeBase.h"
#include "support/GdTestEntities.h"
#include "support/GdTestGame.h"

CTestLogPlayer::CTestLogPlayer(uint32_t global, uint32_t type, uint32_t fraction, uint8_t team, uint8_t c,
                               const CRPGData& data)
    : CGdPlayerBase(kGdCategoryPlayer, global, type, fraction, team, c, data),
      globalPlayer(global),
      color(c),
      rpg(std::make_unique<CRPGData>(data)) {}

CGdTarget CTestLogPlayer::GetTarget() const { return GdTestTarget(*this); }

void CTestLogPlayer::ComputeChecksum(CBaseStreamOutput& out) {
  CGdPlayerBase::ComputeChecksum(out);
  StreamWrite<uint32_t>(out, globalPlayer);
  StreamWrite<uint8_t>(out, teamPosition);
  StreamWrite<uint8_t>(out, noMana);
  for (const auto& [good, amount] : goods) {
    StreamWrite<uint32_t>(out, good);
    StreamWrite<uint32_t>(out, amount);
  }
  StreamWrite<uint32_t>(out, rpg->GetCoins());
}

namespace {
CTestLogPlayer* AsPlayer(CGdEntity& e) { return dynamic_cast<CTestLogPlayer*>(&e); }
const CTestLogPlayer* AsPlayer(const CGdEntity& e) { return dynamic_cast<const CTestLogPlayer*>(&e); }
}  // namespace

CGdEntity* CTestLogPlayers::CreateHumanPlayer(uint32_t globalPlayer, uint32_t type, uint32_t fraction, uint8_t team,
                                              uint8_t color, const CRPGData& rpgData) {
  calls.push_back("human " + std::to_string(globalPlayer));
  return GdTestSpawn<CTestLogPlayer>(globalPlayer, type, fraction, team, color, rpgData);
}

CGdEntity* CTestLogPlayers::CreateComputerPlayer(const std::string& name, const CRPGData& rpgData, uint32_t fraction,
                                                 uint8_t team, uint8_t color) {
  calls.push_back("computer " + name);
  return GdTestSpawn<CTestLogPlayer>(0u, CGdPlayerBase::kTypeComputer, fraction, team, color, rpgData);
}

bool CTestLogPlayers::IsPlayer(const CGdEntity& entity) const { return AsPlayer(entity) != nullptr; }
uint32_t CTestLogPlayers::GetGlobalPlayer(const CGdEntity& player) const { return AsPlayer(player)->globalPlayer; }
bool CTestLogPlayers::IsComputerPlayer(const CGdEntity& player) const {
  return AsPlayer(player)->IsComputerPlayer();
}
CRPGData* CTestLogPlayers::GetRPGData(CGdEntity& player) const { return AsPlayer(player)->rpg.get(); }
void CTestLogPlayers::SetTeamPosition(CGdEntity& player, uint8_t position) const {
  AsPlayer(player)->teamPosition = position;
}
void CTestLogPlayers::TakeOverPlayerKit(CGdEntity& player, const std::string& kit, uint32_t /*flag*/) const {
  AsPlayer(player)->kits.push_back(kit);
}
CGdEntity* CTestLogPlayers::SpawnAvatar(CGdEntity& player, const SGdPoint2& at, uint32_t respawn,
                                        uint32_t value) const {
  calls.push_back("avatar " + std::to_string(player.GetId()) + " at " + std::to_string(int(at.x)) + " " +
                  std::to_string(int(at.y)) + " " + std::to_string(respawn) + " " + std::to_string(value));
  auto* figure = GdTestSpawn<CTestFigure>(CGeoVector3{at.x, 0.0f, at.y});
  figure->SetOwnerId(player.GetId());
  AsPlayer(player)->avatarFigure = figure->GetId();
  return figure;
}
CGdEntity* CTestLogPlayers::SpawnHero(CGdEntity& player, const SGdPoint2& /*at*/, uint16_t hero, uint32_t /*respawn*/,
                                      uint32_t /*value*/) const {
  calls.push_back("hero " + std::to_string(player.GetId()) + " " + std::to_string(hero));
  return nullptr;
}
uint32_t CTestLogPlayers::GetAvatarFigure(const CGdEntity& player) const { return AsPlayer(player)->avatarFigure; }
uint32_t CTestLogPlayers::AddGood(CGdEntity& player, uint32_t good, uint32_t amount) const {
  return AsPlayer(player)->goods[good] += amount;
}
void CTestLogPlayers::SetNoManaUsage(CGdEntity& player, uint8_t flag) const { AsPlayer(player)->noMana = flag; }
void CTestLogPlayers::NotifyDialogAnswer(CGdEntity& player, const std::string& tag, uint32_t answer) const {
  AsPlayer(player)->answers.push_back(tag + " " + std::to_string(answer));
}

void CTestLogScripts::SetVariableForTag(const std::string& name, const std::string& value, const std::string& tag) {
  variables[tag + "/" + name] = value;
}
void CTestLogScripts::SetQuestStateForTag(const std::string& tag, const std::string& quest, uint8_t state) {
  calls.push_back("quest " + tag + " " + quest + " " + std::to_string(state));
}
void CTestLogScripts::ModifyValue(const std::string& ownerTag, const std::string& name, int32_t value, uint32_t op) {
  calls.push_back("modify " + ownerTag + " " + name + " " + std::to_string(value) + " " + std::to_string(op));
  variables[ownerTag + "/" + name] = std::to_string(value);
}
void CTestLogScripts::WriteChecksum(CBaseStreamOutput& out) {
  for (const auto& [name, value] : variables) {
    StreamWriteString(out, name);
    StreamWriteString(out, value);
  }
}

CTestLogPluginScope::CTestLogPluginScope() : m_saved(LogGetPlugins()) {
  SLogPlugins plugins;
  plugins.players = &players;
  plugins.scripts = &scripts;
  LogInstallPlugins(plugins);
}

CTestLogPluginScope::~CTestLogPluginScope() { LogInstallPlugins(m_saved); }

CLogTeamSetup LogTestTeamSetup() {
  CLogTeamSetup setup("setup");
  const uint8_t left = setup.AddTeam("left", 1);
  setup.TeamGet(left).Slots.push_back(SLogTeamSlot{"pl_Human", 0, 1, 1, "kit1"});
  setup.TeamGet(left).Slots.push_back(SLogTeamSlot{"pl_AI", 0, 2, 2, "kit2"});
  return setup;
}

void LogTestWriteMap(const std::string& path, uint32_t seed, const CLogTeamSetupList* teams, bool description) {
  CTestGame game(CTestGame::SOptions{.seed = seed, .actors = 12});
  game.Main().MakeCurrent();
  game.Main().CreatePlayerKit("kit1");
  CCnkFileOutput out(path, 0, 1, false);
  game.Main().Save(out, 1);
  if (teams) teams->Save(out);
  if (description) {
    CLogMapDescription d;
    d.SetTitle("map_title");
    d.Save(out);
  }
  if (!out.Close()) throw std::runtime_error("LogTestWriteMap: could not write " + path);
}

SGameSetup LogTestGameSetup(uint32_t gameMode, bool computer) {
  SGameSetup setup;
  setup.GameMode = gameMode;
  setup.TeamManager = LogTestTeamSetup().GetTeamManager();
  CRPGData rpg;
  setup.Players.emplace_back("Human", 100, 1, 4, 0, 1, 1, rpg);
  if (computer) setup.Players.emplace_back("AI1", 100, 2, 4, 1, 1, 2, rpg);
  return setup;
}

CTestLogSession::CTestLogSession() { m_plugins.Edit(&GdTestRegisterGameContent); }

CTestLogSession::~CTestLogSession() { m_game.reset(); }

void CTestLogSession::StartMap(const std::string& mapPath, const SGameSetup& setup, const std::string& moviePath) {
  m_game.reset();
  m_game = CLogGameStart::StartMap(mapPath, setup, moviePath, &m_clock);
}

void CTestLogSession::StartReplay(const std::string& replayPath) {
  m_game.reset();
  m_game = CLogGameStart::StartReplay(replayPath, "", &m_clock);
}

void CTestLogSession::QuickLoad(const std::string& path, const SGameSetup& setup) {
  m_game.reset();
  m_game = CLogGameStart::QuickLoad(path, setup, &m_clock);
}

void CTestLogSession::Save(const std::string& path) { m_game->Save(path, 2); }

std::vector<uint32_t> CTestLogSession::Run(uint32_t steps) {
  std::vector<uint32_t> sums;
  CLogTypeBase& session = m_game->GetSession();
  for (uint32_t i = 0; i < steps; ++i) {
    const uint32_t next = m_game->GetTrigger().GetStep() + 1;
    session.GetGdMain()->MakeCurrent();
    if (auto it = m_commands.find(next); it != m_commands.end()) {
      for (const Command& c : it->second) c(*session.GetCmdSender());
    }
    // Just past the next step's time on the trigger's clock: exactly one
    // step is due.
    float start = 0.0f, rate = 10.0f;
    m_game->GetTrigger().GetTiming(start, rate);
    m_clock.time = start + (static_cast<float>(next) + 0.1f) / rate;
    m_game->Tick();
    sums.push_back(Checksum());
  }
  return sums;
}

uint32_t CTestLogSession::Checksum() { return CTestGame::Checksum(*m_game->GetSession().GetGdMain()); }
