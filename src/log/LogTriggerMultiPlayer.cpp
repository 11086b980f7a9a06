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

namespace {
void LogDrop(const char* who, uint32_t kind, uint32_t sender) {
  CDbgLogger::Instance()->LogFormatted(kLogInfo, "GD", "%s: message %u from player %u dropped", who, kind, sender);
}

CBaseMemoryStreamInput View(const CBaseMemoryStreamOutput& out) {
  return CBaseMemoryStreamInput(out.GetData(), out.GetSize(), false);
}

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
  if (!session) {
    throw std::runtime_error("CLogTriggerMultiPlayer::CLogTriggerMultiPlayer: m_pJoinedSession is NULL!");
  }
  m_session->AddListener(this, "CLogTriggerMultiPlayer::CLogTriggerMultiPlayer()");
}

CLogTriggerMultiPlayer::~CLogTriggerMultiPlayer() { Unregister(); }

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
      if (due >= m_stepCount + 3) m_startTime = now - m_stepLength * static_cast<float>(m_stepCount + 3);
      ++m_stepCount;
      run = 1;
    }
  } else {
    // Held at the limit: no backlog builds up while waiting.
    m_startTime = now - m_stepLength * static_cast<float>(m_stepCount);
  }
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
      Record(m_stepCount, *it->second);
      m_pending.erase(it);
      stream = m_current.get();
    }
  }
  return {run, 0, stream};
}

void CLogTriggerMultiPlayer::GetTiming(float& startTime, float& stepsPerSecond) const {
  startTime = m_startTime;
  stepsPerSecond = m_stepsPerSecond;
}

void CLogTriggerMultiPlayer::SendCommand(uint32_t id, const CBaseMemoryStreamOutput& record) {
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

bool CLogTriggerMultiPlayer::FromHost(uint32_t sender) const {
  const CNetPlayer* player = m_session ? m_session->FindPlayer(sender) : nullptr;
  return player && player->IsHost();
}

void CLogTriggerMultiPlayer::OnMessage(uint32_t sender, const CNetMsg& msg) {
  if (msg.GetChannel() != kNetChannelLogic) return;
  const uint16_t kind = msg.GetKind();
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
    std::unique_ptr<CBaseMemoryStreamOutput>& buffer = m_pending[step.step];
    if (!buffer) buffer = std::make_unique<CBaseMemoryStreamOutput>(0);
    StreamWrite<uint32_t>(*buffer, step.id);
    if (!step.record.empty()) buffer->Write(step.record.data(), static_cast<uint32_t>(step.record.size()));
  } else if (kind == kLogMsgStepLimit) {
    uint32_t limit = 0;
    if (LogReadMsgValue(msg, limit)) m_stepLimit = std::max(m_stepLimit, limit);
  } else {
    m_allLoaded = 1;
  }
}

void CLogTriggerMultiPlayer::OnSessionTerminated(uint32_t /*result*/) {
  Unregister();
  m_allLoaded = 1;
}

void CLogTriggerMultiPlayer::OnSessionLeft() { Unregister(); }

// --- host -----------------------------------------------------------------------------------

CLogTriggerMultiPlayerHost::CLogTriggerMultiPlayerHost(CNetJoinedSession* session,
                                                       const std::vector<uint32_t>& players, float stepsPerSecond,
                                                       ILogClock* clock)
    : m_session(session), m_clock(clock ? clock : &LogDefaultClock()), m_stepLength(1.0f / stepsPerSecond) {
  ComputeLimits();
  for (uint32_t id : players) {
    m_reported[id] = 0;
    m_loading.insert(id);
  }
  m_firstPlayer = players.empty() ? 0 : players.front();
  if (m_session) m_session->AddListener(this, "CLogTriggerMultiPlayerHost::CLogTriggerMultiPlayerHost()");
}

CLogTriggerMultiPlayerHost::~CLogTriggerMultiPlayerHost() {
  if (m_session) m_session->RemoveListener(this);
}

float CLogTriggerMultiPlayerHost::Now() const { return m_clock->GetTime(); }

void CLogTriggerMultiPlayerHost::ComputeLimits() {
  m_limitLookAhead = 500;
  m_executionLookAhead = 500;
  uint32_t slowest = 0;
  if (!m_reported.empty()) {
    slowest = kNoCap;
    for (const auto& [id, step] : m_reported) slowest = std::min(slowest, step);
  }
  const auto ahead = [&](uint32_t ms) {
    return static_cast<uint32_t>(static_cast<float>(slowest) + static_cast<float>(ms) * 0.001f / m_stepLength);
  };
  m_stepLimit = std::max(m_stepLimit, std::min(m_cap, ahead(m_limitLookAhead)));
  m_executionStep = std::max(m_stepLimit + 1, ahead(m_executionLookAhead));
}

void CLogTriggerMultiPlayerHost::Update() {
  if (!m_loading.empty()) return;
  m_cap = kNoCap;
  for (const SOutstanding& o : m_outstanding) m_cap = std::min(m_cap, o.step - 1);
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
  if (m_session) m_session->SendToAll(kNetChannelLogic, kLogMsgStart, Empty(), 0);
  m_started = 1;
}

void CLogTriggerMultiPlayerHost::BroadcastStep(uint32_t id, const std::vector<uint8_t>& record) {
  if (!m_session) return;
  const uint32_t step = m_executionStep;
  const uint32_t packet = m_packetCounter++;
  const uint32_t ms = static_cast<uint32_t>(Now() * 1000.0f);
  CBaseMemoryStreamOutput payload(12 + static_cast<uint32_t>(record.size()));
  LogWriteMsg(payload, SLogMsgStep{step, id, record});
  for (CNetPlayer* player : m_session->GetPlayers()) {
    const uint32_t handle = m_session->SendTo(player->GetId(), kNetChannelLogic, kLogMsgStep, View(payload), packet);
    // A send without a handle never completes: tracking it would hold the
    // limit for ever.
    if (handle == 0) continue;
    if (auto early = std::find(m_earlyCompletions.begin(), m_earlyCompletions.end(), handle);
        early != m_earlyCompletions.end()) {
      m_earlyCompletions.erase(early);
      continue;
    }
    m_outstanding.push_back({player->GetId(), handle, ms, step, packet});
  }
}

void CLogTriggerMultiPlayerHost::OnSendComplete(uint32_t handle) {
  if (handle == 0) return;
  auto it = std::find_if(m_outstanding.begin(), m_outstanding.end(),
                         [&](const SOutstanding& o) { return o.handle == handle; });
  if (it != m_outstanding.end()) {
    m_outstanding.erase(it);
  } else if (m_earlyCompletions.size() < 4096) {
    m_earlyCompletions.push_back(handle);
  }
}

void CLogTriggerMultiPlayerHost::OnMessage(uint32_t sender, const CNetMsg& msg) {
  if (msg.GetChannel() != kNetChannelLogic) return;
  const uint16_t kind = msg.GetKind();
  if (kind != kLogMsgCommand && kind != kLogMsgStepReport && kind != kLogMsgLoaded) return;
  // Only players of the session take part.
  auto reported = m_reported.find(sender);
  if (reported == m_reported.end()) {
    LogDrop("CLogTriggerMultiPlayerHost", kind, sender);
    return;
  }
  if (kind == kLogMsgCommand) {
    SLogMsgCommand command;
    bool ok = LogReadMsg(msg, command);
    if (ok) {
      ok = m_validator ? m_validator->ValidateCommand(sender, command.id, command.record)
                       : LogCmdRecordIsExact(command.id, command.record);
    }
    if (!ok) {
      CDbgLogger::Instance()->LogFormatted(kLogInfo, "GD",
                                           "CLogTriggerMultiPlayerHost: command %u from player %u dropped",
                                           command.id, sender);
      return;
    }
    BroadcastStep(command.id, command.record);
  } else if (kind == kLogMsgStepReport) {
    uint32_t step = 0;
    if (LogReadMsgValue(msg, step)) reported->second = std::max(reported->second, step);
  } else if (msg.GetSize() == 0 && m_loading.erase(sender) && m_loading.empty()) {
    Start();
  }
}

void CLogTriggerMultiPlayerHost::OnPlayerJoined(uint32_t playerId) {
  m_reported[playerId] = 0;
  m_loading.insert(playerId);
}

void CLogTriggerMultiPlayerHost::OnPlayerLeft(uint32_t playerId) {
  std::erase_if(m_outstanding, [&](const SOutstanding& o) { return o.player == playerId; });
  m_reported.erase(playerId);
  m_loading.erase(playerId);
  if (m_loading.empty()) Start();
}

void CLogTriggerMultiPlayerHost::OnSessionTerminated(uint32_t /*result*/) {
  if (m_session) m_session->RemoveListener(this);
  m_session = nullptr;
}
