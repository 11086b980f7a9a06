/*
 * Keeps the games of a network session in step, with a client trigger for each game and one host
 * part that orders their commands. A client sends its commands to the host, which checks them,
 * gives them an execution step and sends them to the players; the client stores them under that
 * step until PollStep reaches it. Clients report their step count, and from the slowest the host
 * derives a step limit that no client runs past. The execution step lies beyond that limit, and
 * the limit stays below any step whose commands are still being sent, so commands arrive before
 * their step runs.
 */
#include "log/LogTriggerMultiPlayer.h"

#include <algorithm>
#include <stdexcept>

#include "base/BaseMemoryStream.h"
#include "base/BaseStream.h"
#include "base/DbgLogger.h"
#include "log/LogClock.h"
#include "log/LogCmdValidator.h"
#include "log/LogMessages.h"
#include "net/NetJoinedSession.h"
#include "net/NetMsg.h"
#include "net/NetPlayer.h"
#include "net/NetSettings.h"

namespace {
void LogDrop(const char* who, uint32_t kind, uint32_t sender) {
  CDbgLogger::Instance()->LogFormatted(kLogInfo, "GD", "%s: message %u from player %u dropped", who, kind, sender);
}

CBaseMemoryStreamInput View(const CBaseMemoryStreamOutput& out) {
  return CBaseMemoryStreamInput(out.GetData(), out.GetSize(), false);
}

// The body of messages that say everything by their kind. The host accepts a loaded message only
// when its size is 0.
const CBaseMemoryStreamInput& Empty() {
  static const CBaseMemoryStreamInput empty(nullptr, 0, false);
  return empty;
}
}  // namespace

// --- client -----------------------------------------------------------------------------

CLogTriggerMultiPlayer::CLogTriggerMultiPlayer(CNetJoinedSession* session, float stepsPerSecond,
                                               const SLogMovieInfo* movie, ILogClock* clock)
    : CLogTriggerBase(movie, true, clock),
      m_session(session),
      m_stepsPerSecond(stepsPerSecond),
      m_stepLength(1.0f / stepsPerSecond) {
  // Tested before the listener is added: the destructor does not run after a throwing constructor,
  // so nothing may be registered yet.
  if (!session) {
    throw std::runtime_error("CLogTriggerMultiPlayer::CLogTriggerMultiPlayer: m_pJoinedSession is NULL!");
  }
  m_session->AddListener(this, "CLogTriggerMultiPlayer::CLogTriggerMultiPlayer()");
}

CLogTriggerMultiPlayer::~CLogTriggerMultiPlayer() { Unregister(); }

// Can be called repeatedly, by the session's end and again by the destructor: the null session
// makes later calls do nothing and stops reports and commands from being sent.
void CLogTriggerMultiPlayer::Unregister() {
  if (m_session) m_session->RemoveListener(this);
  m_session = nullptr;
}

void CLogTriggerMultiPlayer::SaveState(CBaseStreamOutput& out) {
  StreamWrite<uint32_t>(out, m_stepCount);
  StreamWrite<float>(out, m_startTime);
  StreamWrite<float>(out, m_stepsPerSecond);
  StreamWrite<uint32_t>(out, m_stepLimit);
}

SLogStepResult CLogTriggerMultiPlayer::PollStep() {
  const float now = GetClock().GetTime();
  uint32_t run = 0;
  if (m_stepCount < m_stepLimit) {
    const uint32_t due = static_cast<uint32_t>(LogDueStep(now, m_startTime, m_stepsPerSecond));
    if (due > m_stepCount) {
      // Keeps at most three steps of backlog, this one included. With 40 steps run and step 60 due
      // at rate 10, the start moves to 4.3 s before now, which makes step 43 due. Each poll runs
      // one step at most, as catchUp is always 0 here.
      if (due >= m_stepCount + 3) m_startTime = now - m_stepLength * static_cast<float>(m_stepCount + 3);
      ++m_stepCount;
      run = 1;
    }
  } else {
    // Held at the limit: no backlog builds up while waiting.
    m_startTime = now - m_stepLength * static_cast<float>(m_stepCount);
  }
  // Sent at most every 0.1 s, after the count above so that it includes a step just run. Reports
  // go on while the game is held at the limit.
  if (m_session && now >= m_lastReport + 0.1f) {
    m_lastReport = now;
    CBaseMemoryStreamOutput report(4);
    StreamWrite<uint32_t>(report, m_stepCount);
    LogSendToHost(*m_session, kLogMsgStepReport, View(report));
  }
  CBaseMemoryStreamInput* stream = nullptr;
  if (run) {
    if (auto it = m_pending.find(m_stepCount); it != m_pending.end()) {
      m_current = std::make_unique<CBaseMemoryStreamInput>(it->second->GetData(), it->second->GetSize(), true);
      // The buffer must be recorded and turned into the step's stream before the erase, which
      // frees it.
      Record(m_stepCount, *it->second);
      m_pending.erase(it);
      stream = m_current.get();
    } else {
      // Steps without commands are recorded too: a replay ends where the
      // game did, not at its last command.
      Record(m_stepCount, CBaseMemoryStreamOutput());
    }
  }
  return {run, 0, stream};
}

void CLogTriggerMultiPlayer::GetTiming(float& startTime, float& stepsPerSecond) const {
  startTime = m_startTime;
  stepsPerSecond = m_stepsPerSecond;
}

void CLogTriggerMultiPlayer::SendCommand(uint32_t id, const CBaseMemoryStreamOutput& record) {
  // The command is not put into this game's own steps; it runs when the host sends it back with a
  // step number, at the same step as everywhere else. Without a session or above the size limit it
  // is dropped.
  if (!m_session || record.GetSize() > kLogMaxRecordSize) return;
  SLogMsgCommand msg{id, std::vector<uint8_t>(record.GetData(), record.GetData() + record.GetSize())};
  CBaseMemoryStreamOutput payload(8 + record.GetSize());
  LogWriteMsg(payload, msg);
  LogSendToHost(*m_session, kLogMsgCommand, View(payload));
}

void CLogTriggerMultiPlayer::OnGameLoaded() {
  m_locallyLoaded = 1;
  if (m_session) LogSendToHost(*m_session, kLogMsgLoaded, Empty());
}

// False without a session and for a sender the session does not know.
bool CLogTriggerMultiPlayer::FromHost(uint32_t sender) const {
  const CNetPlayer* player = m_session ? m_session->FindPlayer(sender) : nullptr;
  return player && player->IsHost();
}

void CLogTriggerMultiPlayer::OnMessage(uint32_t sender, const CNetMsg& msg) {
  if (msg.GetChannel() != kNetChannelLogic) return;
  const uint16_t kind = msg.GetKind();
  // Kinds meant for the host part pass without a log line; only a kind handled here that comes
  // from someone else than the host is logged as dropped.
  if (kind != kLogMsgStep && kind != kLogMsgStepLimit && kind != kLogMsgStart) return;
  if (!FromHost(sender)) {
    LogDrop("CLogTriggerMultiPlayer", kind, sender);
    return;
  }
  if (kind == kLogMsgStep) {
    SLogMsgStep step;
    // A step already run cannot take commands any more: running them later
    // would split the game.
    if (!LogReadMsg(msg, step) || step.step <= m_stepCount) {
      LogDrop("CLogTriggerMultiPlayer", kind, sender);
      return;
    }
    // Several commands for one step are appended in the order they arrive, each as id and bytes,
    // the layout the single-player trigger uses too.
    std::unique_ptr<CBaseMemoryStreamOutput>& buffer = m_pending[step.step];
    if (!buffer) buffer = std::make_unique<CBaseMemoryStreamOutput>(0);
    StreamWrite<uint32_t>(*buffer, step.id);
    if (!step.record.empty()) buffer->Write(step.record.data(), static_cast<uint32_t>(step.record.size()));
  } else if (kind == kLogMsgStepLimit) {
    uint32_t limit = 0;
    // The limit never falls here, so a lower value that comes late takes back no steps.
    if (LogReadMsgValue(msg, limit)) m_stepLimit = std::max(m_stepLimit, limit);
  } else {
    m_allLoaded = 1;
  }
}

void CLogTriggerMultiPlayer::OnSessionTerminated(uint32_t /*result*/) {
  Unregister();
  // The host's start message can no longer come, so the flag it would have set is set here.
  // Leaving the session does not set it.
  m_allLoaded = 1;
}

void CLogTriggerMultiPlayer::OnSessionLeft() { Unregister(); }

// --- host -----------------------------------------------------------------------------------

SLogHostLimits SLogHostLimits::Read() {
  const SNetSettings settings = SNetSettings::Read();
  SLogHostLimits limits;
  limits.ordersPerStep = settings.ordersPerStep;
  limits.peerTimeoutMs = settings.peerTimeoutMs;
  return limits;
}

CLogTriggerMultiPlayerHost::CLogTriggerMultiPlayerHost(CNetJoinedSession* session,
                                                       const std::vector<uint32_t>& players, float stepsPerSecond,
                                                       ILogClock* clock, const SLogHostLimits* limits)
    : m_session(session),
      m_clock(clock ? clock : &LogDefaultClock()),
      m_stepLength(1.0f / stepsPerSecond),
      m_limits(limits ? *limits : SLogHostLimits::Read()) {
  // No reports exist yet, so the slowest step counts as 0 and the first limits are computed from
  // there.
  ComputeLimits();
  m_lastWatchTime = Now();
  for (uint32_t id : players) {
    m_reported[id] = 0;
    m_loading[id] = m_watch;
  }
  m_firstPlayer = players.empty() ? 0 : players.front();
  // Without a local player to wait for, every load is timed from now.
  const uint32_t local = m_session ? m_session->GetLocalPlayerId() : 0;
  if (m_loading.count(local) == 0) TimeLoaders();
  // Registered last, so that the session's calls find the player tables filled.
  if (m_session) m_session->AddListener(this, "CLogTriggerMultiPlayerHost::CLogTriggerMultiPlayerHost()");
}

CLogTriggerMultiPlayerHost::~CLogTriggerMultiPlayerHost() {
  if (m_session) m_session->RemoveListener(this);
}

float CLogTriggerMultiPlayerHost::Now() const { return m_clock->GetTime(); }

// Computes from the slowest reported step how far clients may run and at which step new commands
// take effect. At 10 steps per second 500 ms are 5 steps: with the slowest at 100 and no cap the
// limit is 105 and the execution step 106.
void CLogTriggerMultiPlayerHost::ComputeLimits() {
  m_limitLookAhead = 500;
  m_executionLookAhead = 500;
  uint32_t slowest = 0;
  if (!m_reported.empty()) {
    slowest = kNoCap;
    for (const auto& [id, step] : m_reported) slowest = std::min(slowest, step);
  }
  // A peer may report any step: a limit past the last step stays at the
  // last step instead of leaving the range of a step number.
  const auto ahead = [&](uint32_t ms) {
    const float step = static_cast<float>(slowest) + static_cast<float>(ms) * 0.001f / m_stepLength;
    if (!(step >= 0.0f)) return slowest;
    if (step >= 4294967296.0f) return kNoCap;
    return static_cast<uint32_t>(step);
  };
  // The limit never falls, even when a player with step 0 joins, because clients may already have
  // run up to it.
  m_stepLimit = std::max(m_stepLimit, std::min(m_cap, ahead(m_limitLookAhead)));
  // At least one past the limit, so no client can have run the step a new command is given. When
  // the cap holds the limit back, the look-ahead can put it further ahead.
  m_executionStep = std::max(m_stepLimit + 1, ahead(m_executionLookAhead));
}

// The order counts: time advances first, then stalled players go, since a dropped one may be the
// last that was loading. While anyone loads, the limit stays as it is.
void CLogTriggerMultiPlayerHost::Update() {
  AdvanceWatch();
  DropStalledPlayers();
  if (!m_loading.empty()) return;
  // With sends under way for steps 104 and 107 the cap is 103: step 104 may not run before its
  // commands are delivered. It must be set before ComputeLimits, which applies it.
  m_cap = m_outstandingSteps.empty() ? kNoCap : m_outstandingSteps.begin()->first - 1;
  ComputeLimits();
  const float now = Now();
  if (m_session && now >= m_lastLimit + 0.1f) {
    m_lastLimit = now;
    CBaseMemoryStreamOutput payload(4);
    StreamWrite<uint32_t>(payload, m_stepLimit);
    m_session->SendToAll(kNetChannelLogic, kLogMsgStepLimit, View(payload), 0);
  }
}

void CLogTriggerMultiPlayerHost::Start() {
  // Once: a player leaving the running game empties the loading set again.
  if (m_started) return;
  if (m_session) {
    // Nobody joins a running game: a newcomer would hold every step while it
    // loads a game it was never part of.
    m_session->Close();
    m_session->SendToAll(kNetChannelLogic, kLogMsgStart, Empty(), 0);
  }
  m_started = 1;
  // The time spent loading does not count against a player: the wait for its next step begins now.
  for (const auto& [id, step] : m_reported) m_behindSince[id] = m_watch;
}

void CLogTriggerMultiPlayerHost::AdvanceWatch() {
  constexpr float kLongestCountedFrame = 0.5f;
  const float now = Now();
  // A gap of 8 s between two calls, as when the host itself stands still, adds only 0.5 s, so the
  // host's own pause does not use up the players' time-out. A clock that goes back adds nothing.
  m_watch += std::clamp(now - m_lastWatchTime, 0.0f, kLongestCountedFrame);
  m_lastWatchTime = now;
}

void CLogTriggerMultiPlayerHost::TimeLoaders() {
  for (auto& [id, since] : m_loading) {
    // Only the first insertion sets the time, so a loader already being timed does not get a fresh
    // time-out.
    if (m_timedLoaders.insert(id).second) since = m_watch;
  }
}

void CLogTriggerMultiPlayerHost::DropStalledPlayers() {
  const double timeout = static_cast<double>(m_limits.peerTimeoutMs) * 0.001;
  const uint32_t local = m_session ? m_session->GetLocalPlayerId() : 0;
  // Collected first and dropped afterwards, since DropPlayer erases from the very containers the
  // loops walk.
  std::vector<std::pair<uint32_t, const char*>> stalled;
  for (uint32_t id : m_timedLoaders) {
    // Every timed loader is also in m_loading, as both entries are erased together; otherwise at()
    // would throw. The local player is never dropped.
    if (id != local && m_watch - m_loading.at(id) >= timeout) stalled.emplace_back(id, "did not load");
  }
  if (m_loading.empty() && m_started) {
    // A player behind holds the game only while another waits at the limit:
    // a game stopped everywhere (a desync) holds nobody.
    const bool waiting = std::any_of(m_reported.begin(), m_reported.end(),
                                     [&](const auto& reported) { return reported.second >= m_stepLimit; });
    for (const auto& [id, step] : m_reported) {
      double& since = m_behindSince.try_emplace(id, m_watch).first->second;
      // With the limit at 105, one player at 105 and another at 99, the second one's time runs. It
      // starts anew when that player reports a higher step or when nobody waits at the limit.
      if (!waiting || step >= m_stepLimit) since = m_watch;
      else if (id != local && m_watch - since >= timeout) stalled.emplace_back(id, "ran no further step");
    }
  }
  if (stalled.empty()) return;
  for (const auto& [id, what] : stalled) DropPlayer(id, what);
  // The dropped player may have been the last one loading.
  if (m_loading.empty()) Start();
}

void CLogTriggerMultiPlayerHost::DropPlayer(uint32_t playerId, const char* what) {
  CDbgLogger::Instance()->LogFormatted(kLogInfo, "GD", "CLogTriggerMultiPlayerHost: player %u %s in %u ms; dropped",
                                       playerId, what, m_limits.peerTimeoutMs);
  // Forgotten before the kick, so if the session then reports the player as gone, OnPlayerLeft
  // finds nothing left to erase.
  ForgetPlayer(playerId);
  // The others see it leave as they see a silent connection go.
  if (m_session) {
    if (CNetPlayer* player = m_session->FindPlayer(playerId); player && !player->IsLocal()) {
      m_session->KickPlayer(player, Empty());
    }
  }
}

// Each sender has a store of orders that refills as the execution step moves on, so a short burst
// passes but a steady flood does not. At 10 steps per second and 4 orders per step the store holds
// 40, and a move from step 106 to 109 adds 12. Within one execution step nothing is added.
bool CLogTriggerMultiPlayerHost::TakeBudget(uint32_t sender) {
  SBudget& budget = m_budgets[sender];
  if (budget.step != m_executionStep) {
    // The execution step can fall back when a player joins: any move refills.
    const uint64_t steps = m_executionStep > budget.step ? m_executionStep - budget.step : 1;
    // Adding 0.5 rounds to the nearest whole rate, as the division may come out just below it.
    const uint64_t stepsPerSecond = static_cast<uint64_t>(1.0f / m_stepLength + 0.5f);
    const uint64_t full = std::max<uint64_t>(2, stepsPerSecond) * m_limits.ordersPerStep;
    budget.left = static_cast<uint32_t>(std::min(full, budget.left + steps * m_limits.ordersPerStep));
    budget.step = m_executionStep;
  }
  if (budget.left > 0) {
    --budget.left;
    return true;
  }
  ++budget.dropped;
  ++m_droppedOrders;
  const float now = Now();
  // At most one line per second for each sender, with the number dropped since the last one. A
  // negative time means that nothing has been logged yet.
  if (budget.lastLog < 0.0f || now - budget.lastLog >= 1.0f) {
    CDbgLogger::Instance()->LogFormatted(
        kLogInfo, "GD", "CLogTriggerMultiPlayerHost: player %u gives more than %u orders a step; %u dropped", sender,
        m_limits.ordersPerStep, budget.dropped);
    budget.dropped = 0;
    budget.lastLog = now;
  }
  return false;
}

void CLogTriggerMultiPlayerHost::LogRefused(uint32_t sender, uint32_t command) {
  SBudget& budget = m_budgets[sender];
  ++budget.refused;
  const float now = Now();
  // The refusal is counted but not logged within a second of the last line; the next line gives
  // the total, its own command included.
  if (budget.lastRefusedLog >= 0.0f && now - budget.lastRefusedLog < 1.0f) return;
  if (budget.refused == 1) {
    CDbgLogger::Instance()->LogFormatted(kLogInfo, "GD", "CLogTriggerMultiPlayerHost: command %u from player %u dropped",
                                         command, sender);
  } else {
    CDbgLogger::Instance()->LogFormatted(
        kLogInfo, "GD", "CLogTriggerMultiPlayerHost: command %u from player %u dropped (%u refused since the last line)",
        command, sender, budget.refused);
  }
  budget.refused = 0;
  budget.lastRefusedLog = now;
}

void CLogTriggerMultiPlayerHost::AddOutstanding(uint32_t handle, const SOutstanding& record) {
  auto [it, added] = m_outstanding.try_emplace(handle, record);
  if (!added) {
    // A handle given again after wrapping: the newer send counts.
    if (auto s = m_outstandingSteps.find(it->second.step); s != m_outstandingSteps.end() && --s->second == 0) {
      m_outstandingSteps.erase(s);
    }
    it->second = record;
  }
  // m_outstandingSteps counts the tracked sends of each step. An entry that reaches 0 is erased,
  // because Update takes the first key as the earliest undelivered step.
  ++m_outstandingSteps[record.step];
}

void CLogTriggerMultiPlayerHost::EraseOutstanding(std::map<uint32_t, SOutstanding>::iterator it) {
  if (auto s = m_outstandingSteps.find(it->second.step); s != m_outstandingSteps.end() && --s->second == 0) {
    m_outstandingSteps.erase(s);
  }
  m_outstanding.erase(it);
}

void CLogTriggerMultiPlayerHost::BroadcastStep(uint32_t id, const std::vector<uint8_t>& record) {
  if (!m_session) return;
  // All players get the same step for a command, or their games would part. Three tracked sends
  // for step 106 keep the cap at 105 until the last of them completes.
  const uint32_t step = m_executionStep;
  const uint32_t packet = m_packetCounter++;
  const uint32_t ms = static_cast<uint32_t>(Now() * 1000.0f);
  CBaseMemoryStreamOutput payload(12 + static_cast<uint32_t>(record.size()));
  LogWriteMsg(payload, SLogMsgStep{step, id, record});
  for (CNetPlayer* player : m_session->GetPlayers()) {
    m_sending = true;
    const uint32_t handle = m_session->SendTo(player->GetId(), kNetChannelLogic, kLogMsgStep, View(payload), packet);
    m_sending = false;
    // A send without a handle never completes: tracking it would hold the
    // limit for ever.
    if (handle == 0 || m_earlyCompletions.erase(handle) != 0) continue;
    AddOutstanding(handle, {player->GetId(), ms, step, packet});
  }
  // Early completions matter only within this broadcast; one left over could match a later send
  // with the same handle.
  m_earlyCompletions.clear();
}

void CLogTriggerMultiPlayerHost::OnSendComplete(uint32_t handle) {
  if (handle == 0) return;
  if (auto it = m_outstanding.find(handle); it != m_outstanding.end()) {
    EraseOutstanding(it);
  } else if (m_sending) {
    // A session may complete a send before the send returns its handle.
    // Any other completion is of a send never tracked (step limits, the
    // host's own reports): keeping those would only fill memory.
    m_earlyCompletions.insert(handle);
  }
}

void CLogTriggerMultiPlayerHost::OnMessage(uint32_t sender, const CNetMsg& msg) {
  if (msg.GetChannel() != kNetChannelLogic) return;
  const uint16_t kind = msg.GetKind();
  if (kind != kLogMsgCommand && kind != kLogMsgStepReport && kind != kLogMsgLoaded) return;
  // Only players of the session take part.
  auto reported = m_reported.find(sender);
  // This also stops late messages of a player already forgotten, which would otherwise create a
  // new budget entry for it.
  if (reported == m_reported.end()) {
    LogDrop("CLogTriggerMultiPlayerHost", kind, sender);
    return;
  }
  if (kind == kLogMsgCommand) {
    SLogMsgCommand command;
    bool ok = LogReadMsg(msg, command);
    if (ok) {
      // Without a validator only the form of the record is checked against its command id.
      ok = m_validator ? m_validator->ValidateCommand(sender, command.id, command.record)
                       : LogCmdRecordIsExact(command.id, command.record);
    }
    if (!ok) {
      LogRefused(sender, command.id);
      return;
    }
    // Asked after the check above, so a refused command uses up none of the sender's budget.
    if (!TakeBudget(sender)) return;
    BroadcastStep(command.id, command.record);
  } else if (kind == kLogMsgStepReport) {
    uint32_t step = 0;
    // Only a higher step counts as progress; a repeated or older report does not renew the
    // player's time.
    if (LogReadMsgValue(msg, step) && step > reported->second) {
      reported->second = step;
      m_behindSince[sender] = m_watch;
    }
  } else if (msg.GetSize() == 0 && m_loading.erase(sender)) {
    m_timedLoaders.erase(sender);
    // The host's own game has loaded: whoever still loads has the time-out.
    if (m_session && sender == m_session->GetLocalPlayerId()) TimeLoaders();
    if (m_loading.empty()) Start();
  }
}

void CLogTriggerMultiPlayerHost::OnPlayerJoined(uint32_t playerId) {
  m_reported[playerId] = 0;
  // A filled loading set makes Update hold the limit until the newcomer has loaded. Its time-out
  // runs at once, without waiting for the host's own game to load.
  m_loading[playerId] = m_watch;
  m_timedLoaders.insert(playerId);
}

void CLogTriggerMultiPlayerHost::OnPlayerLeft(uint32_t playerId) {
  ForgetPlayer(playerId);
  if (m_loading.empty()) Start();
}

void CLogTriggerMultiPlayerHost::ForgetPlayer(uint32_t playerId) {
  // A send to a player that is gone may never complete, and its step would hold the cap and with
  // it everyone's limit.
  for (auto it = m_outstanding.begin(); it != m_outstanding.end();) {
    if (it->second.player == playerId) {
      // The iterator moves on before the call, as the erase makes the old one invalid.
      EraseOutstanding(it++);
    } else {
      ++it;
    }
  }
  m_reported.erase(playerId);
  m_loading.erase(playerId);
  m_timedLoaders.erase(playerId);
  m_behindSince.erase(playerId);
  m_budgets.erase(playerId);
}

void CLogTriggerMultiPlayerHost::OnSessionTerminated(uint32_t /*result*/) {
  // With the session null, broadcasts and limit messages are skipped, and the destructor does not
  // remove the listener a second time.
  if (m_session) m_session->RemoveListener(this);
  m_session = nullptr;
}
