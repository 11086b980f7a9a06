/*
 * Paces a single-player game: PollStep compares the step count with the step the clock says is due
 * and lets at most one step run per call. SendCommand gathers commands in a buffer that the next
 * step takes over, records and hands out. Loading, unpausing and leaving unthrottled mode reset
 * the start time to now minus the length of all steps run, so that no backlog arises. The base
 * class holds the clock and the optional recorder.
 */
#include "log/LogTrigger.h"

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include "base/BaseStream.h"
#include "log/LogClock.h"
#include "log/LogMovie.h"

CLogTriggerBase::CLogTriggerBase(const SLogMovieInfo* movie, bool record, ILogClock* clock)
    : m_clock(clock ? clock : &LogDefaultClock()) {
  if (movie && record) m_recorder = std::make_unique<CLogMovieRecorder>(*movie);
}

// Defined here, where CLogMovieRecorder is complete: the header only declares it, and unique_ptr
// needs the full type to delete it.
CLogTriggerBase::~CLogTriggerBase() = default;

void CLogTriggerBase::StopRecording() { m_recorder.reset(); }

void CLogTriggerBase::Record(uint32_t step, const CBaseMemoryStreamOutput& bytes) {
  if (m_recorder) m_recorder->WriteStep(step, bytes.GetSize(), bytes.GetData());
}

int32_t LogDueStep(float now, float startTime, float stepsPerSecond) {
  // At rate 10, a time 0.37 s after the start gives 3.7, so step 3. A NaN fails the next
  // comparison and counts as step 0.
  const float due = (now - startTime) * stepsPerSecond;
  // Out of range the conversion would be undefined.
  if (!(due > -2147483648.0f)) return due != due ? 0 : std::numeric_limits<int32_t>::min();
  if (due >= 2147483648.0f) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(due);
}

float LogStepDueTime(float startTime, float stepsPerSecond, uint32_t step) {
  const auto due = [&](float t) { return int64_t{LogDueStep(t, startTime, stepsPerSecond)}; };
  // A tenth of a step past the step's start, where the float sums allow.
  const float guess = startTime + (static_cast<float>(step) + 0.1f) / stepsPerSecond;
  if (due(guess) == int64_t{step}) return guess;
  // Late steps round in the sums: the earliest time that reaches the step is
  // searched for (the due step never falls as the time grows), halving the
  // interval, which ends within a few dozen rounds.
  float lo = startTime;
  float hi = guess;
  if (due(lo) >= int64_t{step}) return lo;
  for (int i = 0; i < 64 && due(hi) < int64_t{step}; ++i) hi += std::fabs(hi) + 1.0f;
  for (;;) {
    const float mid = lo + (hi - lo) * 0.5f;
    // For a step the clock can reach, due(lo) < step <= due(hi) holds in each round, so once no
    // float lies between the two, hi is the earliest time.
    if (!(mid > lo && mid < hi)) return hi;
    (due(mid) >= int64_t{step} ? hi : lo) = mid;
  }
}

// The start time stays 0 here; the first PollStep pulls it up to three step lengths before the
// clock's time.
CLogTriggerSinglePlayer::CLogTriggerSinglePlayer(float stepsPerSecond, const SLogMovieInfo* movie, ILogClock* clock)
    : CLogTriggerBase(movie, true, clock), m_stepsPerSecond(stepsPerSecond), m_stepLength(1.0f / stepsPerSecond) {}

CLogTriggerSinglePlayer::CLogTriggerSinglePlayer(CBaseStreamInput& in, const SLogMovieInfo* movie, ILogClock* clock)
    : CLogTriggerBase(movie, true, clock) {
  m_stepCount = StreamRead<uint32_t>(in);
  if (m_stepCount > kLogLastStep) {
    throw std::runtime_error("CLogTriggerSinglePlayer: savegame step " + std::to_string(m_stepCount) +
                             " is past the last step a game can run (" + std::to_string(kLogLastStep) + ")");
  }
  (void)StreamRead<float>(in);
  m_stepsPerSecond = StreamRead<float>(in);
  // A stored rate that is not a positive number would stop the clock or
  // divide by zero: the game's rate stands in.
  if (!(m_stepsPerSecond > 0.0f && m_stepsPerSecond < 1000.0f)) m_stepsPerSecond = kLogStepsPerSecond;
  m_stepLength = 1.0f / m_stepsPerSecond;
  // With 50 steps at rate 10 and the clock at 100 s the start becomes 95 s: step 50 is due, and
  // step 51 follows about 0.1 s later.
  m_startTime = Now() - m_stepLength * static_cast<float>(m_stepCount);
}

CLogTriggerSinglePlayer::~CLogTriggerSinglePlayer() = default;

float CLogTriggerSinglePlayer::Now() const { return GetClock().GetTime(); }

void CLogTriggerSinglePlayer::SaveState(CBaseStreamOutput& out) {
  StreamWrite<uint32_t>(out, m_stepCount);
  StreamWrite<float>(out, m_startTime);
  StreamWrite<float>(out, m_stepsPerSecond);
}

SLogStepResult CLogTriggerSinglePlayer::PollStep() {
  uint32_t run = 0;
  uint32_t catchUp = 0;
  if (m_paused || m_stepCount >= kLogLastStep) {
  } else if (m_unthrottled) {
    run = 1;
    // Alternates between 1 and 0, so a tick that polls again while catchUp is set runs two steps,
    // not an endless row.
    catchUp = m_lastCatchUp ? 0 : 1;
  } else {
    const float now = Now();
    const int64_t due = LogDueStep(now, m_startTime, m_stepsPerSecond);
    if (due > int64_t{m_stepCount}) {
      run = 1;
      catchUp = (due > int64_t{m_stepCount} + 1) && !m_lastCatchUp ? 1 : 0;
      // Limits the backlog to three steps, this one included. With 10 steps run, rate 10 and the
      // clock at 5 s, a start of 0 moves to 3.7 s, and the due step drops from 50 to 13.
      const float t = now - m_stepLength * static_cast<float>(m_stepCount + 3u);
      if (t > m_startTime) m_startTime = t;
    }
  }
  m_lastCatchUp = catchUp;
  if (run) {
    ++m_stepCount;
    m_current = std::make_unique<CBaseMemoryStreamInput>(m_next.GetData(), m_next.GetSize(), true);
    Record(m_stepCount, m_next);
    m_next.Clear();
  }
  return {run, m_lastCatchUp, m_current.get()};
}

void CLogTriggerSinglePlayer::GetTiming(float& startTime, float& stepsPerSecond) const {
  startTime = m_startTime;
  stepsPerSecond = m_stepsPerSecond;
}

void CLogTriggerSinglePlayer::SendCommand(uint32_t id, const CBaseMemoryStreamOutput& record) {
  // Id and bytes follow each other without a length, so the reader must know where each record
  // ends.
  StreamWrite<uint32_t>(m_next, id);
  if (record.GetSize()) m_next.Write(record.GetData(), record.GetSize());
}

void CLogTriggerSinglePlayer::SetPaused(bool paused) {
  // Only the change from paused to running moves the start; otherwise the pause would count as
  // backlog.
  if (m_paused && !paused) m_startTime = Now() - m_stepLength * static_cast<float>(m_stepCount);
  m_paused = paused ? 1 : 0;
}

void CLogTriggerSinglePlayer::SetUnthrottled(bool on) {
  CLogTriggerBase::SetUnthrottled(on);
  if (!on) {
    m_lastCatchUp = 0;
    m_startTime = Now() - m_stepLength * static_cast<float>(m_stepCount);
  }
}
