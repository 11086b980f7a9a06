/*
 * Runs several copies of one network game in a single process and compares them. Start() builds a
 * game per session from the same map and player list. Frame() then serves the peers in turn and
 * files a checksum under the step each one reached, RunSteps() repeats frames until the peers got
 * far enough, and Differences() compares the filed sums afterwards.
 */
#include "support/LogTestLockstep.h"

#include <stdexcept>

#include "base/CnkFileOutput.h"
#include "gd/GdMain.h"
#include "log/LogTeamSetup.h"
#include "log/LogTypeBase.h"
#include "net/NetJoinedSession.h"
#include "rpg/RPGData.h"
#include "support/GdTestGame.h"

void LogTestWriteNetworkMap(const std::string& path, uint32_t seed, uint32_t slots, bool quiet) {
  CLogTeamSetup setup("setup");
  const uint8_t left = setup.AddTeam("left", 1);
  for (uint32_t i = 1; i <= slots; ++i) {
    setup.TeamGet(left).Slots.push_back(
        SLogTeamSlot{"pl_P" + std::to_string(i), 0, 1, static_cast<uint8_t>(i), "kit" + std::to_string(i)});
  }
  CLogTeamSetupList teams;
  teams.Add(setup);
  if (!quiet) {
    LogTestWriteMap(path, seed, &teams);
    return;
  }
  // The callback does nothing, but being set is enough to keep the generated figures out.
  LogTestWriteMap(path, seed, &teams, true, 32, [](CGdMain&) {}, false);
}

SGameSetup LogTestNetworkSetup(const std::vector<uint32_t>& ids, uint32_t local, uint32_t gameMode) {
  SGameSetup setup;
  setup.GameMode = gameMode;
  setup.LocalPlayer = local;
  setup.TeamManager = LogTestTeamSetup().GetTeamManager();
  CRPGData rpg;
  for (size_t i = 0; i < ids.size(); ++i) {
    // Ids {7, 9} give "P1" with global player 7 in slot 0 and "P2" with global player 9 in slot 1.
    setup.Players.emplace_back("P" + std::to_string(i + 1), ids[i], static_cast<uint8_t>(i + 1), 4,
                               static_cast<uint8_t>(i), 1, 1, rpg);
  }
  return setup;
}

CTestLockstep::CTestLockstep(void (*scripts)(SGdPlugins&)) : m_env(scripts) {}

CTestLockstep::~CTestLockstep() {
  // Ends every game while all peers, their clocks and the plug-ins in m_env still exist.
  for (auto& p : m_peers) p->game.reset();
}

void CTestLockstep::Start(const std::string& mapPath, const std::vector<CNetJoinedSession*>& sessions,
                          const SLogSyncSettings& sync, const SLogHostLimits* hostLimits,
                          const std::string& hostMovie) {
  std::vector<uint32_t> ids;
  for (CNetJoinedSession* s : sessions) ids.push_back(s->GetLocalPlayerId());
  for (CNetJoinedSession* s : sessions) {
    auto peer = std::make_unique<SPeer>();
    peer->session = s;
    peer->clock.time = 100.0f;
    // The game keeps using the clock by address, so peers live on the heap and stay put when
    // m_peers grows. m_peers is empty only for the first session, which makes that one the
    // recorder.
    peer->game = CLogGameStart::StartNetwork(mapPath, LogTestNetworkSetup(ids, s->GetLocalPlayerId()), s, sync,
                                             &peer->clock, nullptr, hostLimits, m_peers.empty() ? hostMovie : "");
    m_peers.push_back(std::move(peer));
  }
}

void CTestLockstep::FollowRealTime(float rate) {
  m_realRate = rate;
  m_realStart = std::chrono::steady_clock::now();
  // Starting from the present clock avoids a jump: at 100 with rate 2, the clocks read 106 after 3
  // real seconds.
  m_realBase = m_peers.empty() ? 0.0f : m_peers.front()->clock.time;
}

void CTestLockstep::Frame(const Update& update, float dt) {
  const float real =
      m_realBase +
      m_realRate * std::chrono::duration<float>(std::chrono::steady_clock::now() - m_realStart).count();
  for (size_t i = 0; i < m_peers.size(); ++i) {
    SPeer& p = *m_peers[i];
    if (p.silent || !p.game) continue;
    update(i);
    // The update may itself have dropped this game.
    if (!p.game) continue;
    CLogTypeBase& session = p.game->GetSession();
    session.GetGdMain()->MakeCurrent();
    if (m_commands) m_commands(i, m_frame, *session.GetCmdSender());
    if (m_realRate > 0.0f) {
      p.clock.time = real;
    } else {
      p.clock.time += dt;
    }
    const uint32_t before = p.game->GetTrigger().GetStep();
    p.game->Tick();
    const uint32_t after = p.game->GetTrigger().GetStep();
    // Without a new step there is nothing to file. If one tick runs several steps, only the last
    // gets a sum.
    if (after != before && m_checksums) p.sums[after] = CTestGame::Checksum(*session.GetGdMain());
  }
  ++m_frame;
}

bool CTestLockstep::IsDesynced(size_t i) {
  return m_peers[i]->game && m_peers[i]->game->GetSession().GetGdMain()->IsDesynced();
}

bool CTestLockstep::RunSteps(uint32_t steps, const Update& update, uint32_t maxFrames, float dt) {
  for (uint32_t f = 0; f < maxFrames; ++f) {
    bool done = true;
    for (size_t i = 0; i < m_peers.size(); ++i) {
      if (!m_peers[i]->game || m_peers[i]->silent) continue;
      // A desync also returns true, so the caller has to ask IsDesynced() to tell it from a
      // finished run.
      if (IsDesynced(i)) return true;
      if (GetStep(i) < steps) done = false;
    }
    if (done) return true;
    Frame(update, dt);
  }
  return false;
}

std::vector<uint32_t> CTestLockstep::Differences() const {
  std::vector<uint32_t> steps;
  // Needs at least one peer. Peer 0's sums set the steps to look at; a step that another peer has
  // no sum for counts as no difference there.
  const auto& first = m_peers.front()->sums;
  for (const auto& [step, sum] : first) {
    for (size_t i = 1; i < m_peers.size(); ++i) {
      auto it = m_peers[i]->sums.find(step);
      if (it != m_peers[i]->sums.end() && it->second != sum) {
        steps.push_back(step);
        break;
      }
    }
  }
  return steps;
}
