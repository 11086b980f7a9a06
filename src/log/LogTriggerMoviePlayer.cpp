/*
 * Replays a recorded game: PollStep paces the steps by the clock and takes each step's commands
 * from the movie player instead of from the viewer. Records are read one ahead; one that belongs
 * to a later step waits in m_readAhead until the step count gets there. The steps halt at the
 * movie's stop step or end, and the end delegate is told once when the recorded length is reached.
 */
#include "log/LogTriggerMoviePlayer.h"

#include "base/BaseStream.h"
#include "log/LogClock.h"
#include "log/LogMovie.h"

CLogTriggerMoviePlayer::CLogTriggerMoviePlayer(float stepsPerSecond, const SLogMovieInfo& movie, ILogClock* clock)
    : CLogTriggerBase(&movie, false, clock),
      m_stepsPerSecond(stepsPerSecond),
      m_stepLength(1.0f / stepsPerSecond),
      m_player(std::make_unique<CLogMoviePlayer>(movie)),
      m_stopStep(movie.StopStep) {}

CLogTriggerMoviePlayer::~CLogTriggerMoviePlayer() = default;

float CLogTriggerMoviePlayer::Now() const { return GetClock().GetTime(); }

void CLogTriggerMoviePlayer::SaveState(CBaseStreamOutput& out) {
  StreamWrite<uint32_t>(out, m_stepCount);
  StreamWrite<float>(out, m_startTime);
  StreamWrite<float>(out, m_stepsPerSecond);
}

SLogStepResult CLogTriggerMoviePlayer::PollStep() {
  uint32_t run = 0;
  uint32_t catchUp = 0;
  if (!m_paused) {
    const float now = Now();
    const int64_t due = LogDueStep(now, m_startTime, m_stepsPerSecond);
    if (due > int64_t{m_stepCount}) {
      run = 1;
      catchUp = (due > int64_t{m_stepCount} + 1) && !m_lastCatchUp ? 1 : 0;
      const float t = now - m_stepLength * static_cast<float>(m_stepCount + 3u);
      if (t > m_startTime) m_startTime = t;
    }
  }
  m_lastCatchUp = catchUp;
  // A positive stop step ends the run there, 0 ends it when the player has nothing left to read,
  // and a negative one sets no end here.
  if (run && ((m_stopStep > 0 && m_stepCount >= static_cast<uint32_t>(m_stopStep)) ||
              (m_stopStep == 0 && m_player->IsAtEnd()))) {
    run = 0;
  }
  CBaseMemoryStreamInput* stream = nullptr;
  if (run) {
    ++m_stepCount;
    CBaseMemoryStreamOutput commands;
    if (m_readAhead.GetSize() && m_readAheadStep == m_stepCount) {
      commands.Write(m_readAhead.GetData(), m_readAhead.GetSize());
      m_readAhead.Clear();
      m_readAheadStep = 0;
    }
    // The buffer is empty at this point, so one more record can be read. With records for steps 4
    // and 9, step 1 reads the first and holds it; step 4 hands it out and reads the second.
    if (m_readAhead.GetSize() == 0 && !m_player->IsAtEnd()) {
      uint32_t step = 0;
      m_player->Read(step, m_readAhead);
      m_readAheadStep = step;
      if (step == m_stepCount) {
        if (m_readAhead.GetSize()) commands.Write(m_readAhead.GetData(), m_readAhead.GetSize());
        m_readAhead.Clear();
      }
    }
    if (commands.GetSize()) {
      m_current = std::make_unique<CBaseMemoryStreamInput>(commands.GetData(), commands.GetSize(), true);
      stream = m_current.get();
    }
    if (!m_endNotified && m_stepCount >= m_player->GetMovieLength()) {
      // Set before the call, so a delegate that polls again is not called twice.
      m_endNotified = 1;
      if (m_onEnd) m_onEnd(*this, m_stepCount);
    }
  }
  return {run, m_lastCatchUp, stream};
}

void CLogTriggerMoviePlayer::GetTiming(float& startTime, float& stepsPerSecond) const {
  startTime = m_startTime;
  stepsPerSecond = m_stepsPerSecond;
}

void CLogTriggerMoviePlayer::SetPaused(bool paused) {
  if (m_paused && !paused) m_startTime = Now() - m_stepLength * static_cast<float>(m_stepCount);
  m_paused = paused ? 1 : 0;
}

bool CLogTriggerMoviePlayer::GetReplayEnd(bool& atEnd) {
  // Commands still waiting in m_readAhead do not count: the player can be at its end before they
  // run.
  atEnd = m_player->IsAtEnd();
  return true;
}
