/*
 * Turns the first team setup of a map into a finished SGameSetup while a campaign or generic
 * generator is being constructed. The constructor obtains the setup list, prepares one CRPGData
 * record and hands both to Generate. There ApplyCommon runs first, as it rejects an empty list
 * before the first setup is used. Slots are then chosen by type (1 human, 2 computer, 3 open) and
 * each chosen slot becomes one entry of m_setup.Players, the human first.
 */
#include "log/LogGenTeamStartup.h"

#include <stdexcept>

#include "base/BaseTimer.h"
#include "base/CnkFileInput.h"
#include "log/LogTeamSetup.h"

namespace {
// Holds a copy of the slot, so a candidate can be erased from a list without touching the map's
// setup.
struct SCandidate {
  uint8_t team;
  uint8_t position;
  SLogTeamSlot slot;
};

// The position is the index among all slots of the team, not among the matches: with slot types 2,
// 1, 3 the human candidate gets position 1.
std::vector<SCandidate> Candidates(const CLogTeamSetup& setup, uint32_t type) {
  std::vector<SCandidate> list;
  for (const SLogTeam& team : setup.GetTeams()) {
    for (size_t i = 0; i < team.Slots.size(); ++i) {
      if (team.Slots[i].Type == type) list.push_back({team.Number, static_cast<uint8_t>(i), team.Slots[i]});
    }
  }
  return list;
}

// Computer players too carry kDefaultLocalPlayer, the value ApplyCommon stores as the setup's
// local player.
SGameSetupPlayer MakePlayer(const SCandidate& c, uint32_t type, uint32_t fraction, const CRPGData& data) {
  return SGameSetupPlayer(c.slot.Name, SGameSetup::kDefaultLocalPlayer, c.slot.Color, c.team, c.position, fraction,
                          type, data);
}

CRPGData Fresh(uint32_t playerTemplate) { return CRPGData(playerTemplate, CLogGenTeamStartupBase::kFreshSeed); }
}  // namespace

CLogGenTeamStartupBase::CLogGenTeamStartupBase(const std::string& mapName, uint32_t playerTemplate, uint32_t gameMode)
    : m_gameMode(gameMode), m_mapName(mapName), m_playerTemplate(playerTemplate) {
  m_setup.GameMode = gameMode;
}

// A map that cannot be read surfaces only later, as the exception for a list without setups.
CLogTeamSetupList CLogGenTeamStartupBase::LoadTeamSetupList() const {
  CLogTeamSetupList list;
  LoadMapTeamSetupList(m_mapName, list);
  return list;
}

void CLogGenTeamStartupBase::ApplyCommon(const CLogTeamSetupList& list) {
  if (list.GetCount() == 0) {
    throw std::runtime_error("CLogGenTeamStartupBase: map has no team setup (" + m_mapName + ")");
  }
  // The cast keeps the low 16 bits of the counter: 70000 becomes 4464.
  m_setup.Seed = static_cast<uint16_t>(CBaseTimer::Instance()->GetCounter());
  m_setup.TeamManager = list.GetTeam(0).GetTeamManager();
  m_setup.LocalPlayer = SGameSetup::kDefaultLocalPlayer;
}

// Reads the setups from the open map state instead of loading them by map name; the file name
// serves the error messages.
CLogGenTeamStartupCampaign::CLogGenTeamStartupCampaign(CCnkFileInput& mapState, const CRPGData& data,
                                                       const std::string& startLocation)
    : CLogGenTeamStartupBase(mapState.GetFileName(), 0, 1) {
  Generate(CLogTeamSetupList::Load(mapState), data, startLocation);
}

CLogGenTeamStartupCampaign::CLogGenTeamStartupCampaign(const std::string& mapName, uint32_t playerTemplate)
    : CLogGenTeamStartupBase(mapName, playerTemplate, 1) {
  Generate(LoadTeamSetupList(), Fresh(playerTemplate), "");
}

CLogGenTeamStartupCampaign::CLogGenTeamStartupCampaign(const std::string& mapName, uint32_t playerTemplate,
                                                       uint32_t productFlags)
    : CLogGenTeamStartupBase(mapName, playerTemplate, 1) {
  CRPGData data = Fresh(playerTemplate);
  // Clears just these three bits before the product flags go in, whereas the generic variant
  // clears all eight. The cast drops everything above the low byte, so 0x101 arrives as 1.
  data.ClearFlags(1 | 2 | 4);
  data.SetFlags(static_cast<uint8_t>(productFlags));
  Generate(LoadTeamSetupList(), data, "");
}

CLogGenTeamStartupCampaign::CLogGenTeamStartupCampaign(const std::string& mapName, const CRPGData& data,
                                                       const std::string& startLocation)
    : CLogGenTeamStartupBase(mapName, 0, 1) {
  Generate(LoadTeamSetupList(), data, startLocation);
}

void CLogGenTeamStartupCampaign::Generate(const CLogTeamSetupList& list, const CRPGData& data,
                                          const std::string& startLocation) {
  ApplyCommon(list);
  const CLogTeamSetup& setup = list.GetTeam(0);
  const std::vector<SCandidate> humans = Candidates(setup, 1);
  if (humans.empty()) throw std::runtime_error("CLogGenTeamStartupCampaign: map has no human slot (" + m_mapName + ")");
  // Generate is public and may run again, so players of an earlier run must go first.
  m_setup.Players.clear();
  // Only the first human slot gets a player; further human slots stay out of the setup.
  SGameSetupPlayer human = MakePlayer(humans.front(), 1, humans.front().slot.Fraction, data);
  human.StartLocation = startLocation;
  m_setup.Players.push_back(std::move(human));
  // Computer and open slots in the setup's own order.
  for (const SLogTeam& team : setup.GetTeams()) {
    for (size_t i = 0; i < team.Slots.size(); ++i) {
      const SLogTeamSlot& slot = team.Slots[i];
      if (slot.Type != 2 && slot.Type != 3) continue;
      // Open slots are filled with computer players, which receive the same data as the human but
      // no start location.
      m_setup.Players.push_back(MakePlayer({team.Number, static_cast<uint8_t>(i), slot}, 2, slot.Fraction, data));
    }
  }
}

CLogGenTeamStartupGeneric::CLogGenTeamStartupGeneric(const std::string& mapName, uint32_t playerTemplate,
                                                     uint32_t gameMode, uint32_t productFlags)
    : CLogGenTeamStartupBase(mapName, playerTemplate, gameMode), m_productFlags(productFlags) {
  const CLogTeamSetupList list = LoadTeamSetupList();
  if (list.GetCount() == 0) {
    throw std::runtime_error("CLogGenTeamStartupBase: map has no team setup (" + m_mapName + ")");
  }
  CRPGData fresh = Fresh(playerTemplate);
  fresh.ClearFlags(0xFF);
  fresh.SetFlags(static_cast<uint8_t>(productFlags));
  Generate(list, fresh);
}

void CLogGenTeamStartupGeneric::Generate(const CLogTeamSetupList& list, const CRPGData& fresh) {
  ApplyCommon(list);
  const CLogTeamSetup& setup = list.GetTeam(0);
  const std::vector<SCandidate> humans = Candidates(setup, 1);
  const std::vector<SCandidate> computers = Candidates(setup, 2);
  std::vector<SCandidate> open = Candidates(setup, 3);
  // Fraction 4 is replaced by 1 and other values pass unchanged; the campaign variant takes the
  // slot's fraction as it is.
  auto fraction = [](const SCandidate& c) { return c.slot.Fraction == 4 ? 1u : c.slot.Fraction; };
  m_setup.Players.clear();
  if (!humans.empty()) {
    m_setup.Players.push_back(MakePlayer(humans.front(), 1, fraction(humans.front()), fresh));
  } else if (!open.empty()) {
    m_setup.Players.push_back(MakePlayer(open.front(), 1, fraction(open.front()), fresh));
    // The human now occupies this slot; left in the list, it would get a computer player as well.
    open.erase(open.begin());
  } else {
    throw std::runtime_error("CLogGenTeamStartupGeneric: map has no slot for the human player (" + m_mapName + ")");
  }
  // Computer slots come before the remaining open ones, so slot types 3, 1, 2 give the players of
  // slots 1, 2, 0, where the campaign order would be 1, 0, 2.
  for (const SCandidate& c : computers) m_setup.Players.push_back(MakePlayer(c, 2, fraction(c), fresh));
  for (const SCandidate& c : open) m_setup.Players.push_back(MakePlayer(c, 2, fraction(c), fresh));
}
