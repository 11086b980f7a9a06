#pragma once
// The step trigger of a replay: the recorded commands come back at their
// recorded steps on the single player's clock; nothing the viewer does
// reaches the simulation.

#include <cstdint>
#include <functional>
#include <memory>

#include "log/LogTrigger.h"

class CLogMoviePlayer;

class CLogTriggerMoviePlayer : public CLogTriggerBase {
 public:
  // Called once, at the first step that reaches the last recorded step.
  using EndDelegate = std::function<void(CLogTriggerMoviePlayer& sender, uint32_t step)>;

  // The player's file errors pass to the caller.
  CLogTriggerMoviePlayer(float stepsPerSecond, const SLogMovieInfo& movie, ILogClock* clock = nullptr);
  ~CLogTriggerMoviePlayer() override;

  void SaveState(CBaseStreamOutput& out) override;
  SLogStepResult PollStep() override;
  uint32_t GetStep() const override { return m_stepCount; }
  void GetTiming(float& startTime, float& stepsPerSecond) const override;
  void SendCommand(uint32_t /*id*/, const CBaseMemoryStreamOutput& /*record*/) override {}
  void SetPaused(bool paused) override;
  bool IsPaused() const override { return m_paused != 0; }
  bool CanPause() const override { return true; }
  bool GetReplayEnd(bool& atEnd) override;
  bool IsReplay() const override { return true; }
  bool IsLocal() const override { return true; }

  void SetEndDelegate(EndDelegate delegate) { m_onEnd = std::move(delegate); }
  CLogMoviePlayer& GetPlayer() { return *m_player; }

 private:
  float Now() const;

  EndDelegate m_onEnd;
  uint32_t m_stepCount = 0;
  float m_startTime = 0.0f;
  float m_stepsPerSecond = 10.0f;
  float m_stepLength = 0.1f;
  uint32_t m_paused = 0;
  std::unique_ptr<CBaseMemoryStreamInput> m_current;
  CBaseMemoryStreamOutput m_readAhead;
  uint32_t m_readAheadStep = 0;
  std::unique_ptr<CLogMoviePlayer> m_player;
  int32_t m_stopStep = -1;
  uint32_t m_lastCatchUp = 0;
  uint32_t m_endNotified = 0;
};
