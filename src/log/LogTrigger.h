#pragma once
// Step triggers decide when the next simulation step runs and where the
// local player's commands go: the single-player trigger runs the game at a
// fixed rate against the clock and puts commands into the next step; the
// multiplayer trigger sends them to the host; the replay trigger drops them.
// Every trigger that records owns the replay recorder that writes each step
// it runs.

#include <cstdint>
#include <memory>

#include "base/BaseMemoryStream.h"

class CBaseStreamInput;
class CBaseStreamOutput;
class CLogMovieRecorder;
class ILogClock;
struct SLogMovieInfo;

struct SLogStepResult {
  uint32_t run = 0;      // a step is due and has been counted
  uint32_t catchUp = 0;  // poll again in the same tick
  CBaseMemoryStreamInput* stream = nullptr;  // the step's commands, or null
};

class CLogTriggerBase {
 public:
  // With movie info and the record flag, creates the recorder, which writes
  // the replay header. A null clock means the frame timer.
  CLogTriggerBase(const SLogMovieInfo* movie, bool record, ILogClock* clock);
  virtual ~CLogTriggerBase();
  CLogTriggerBase(const CLogTriggerBase&) = delete;
  CLogTriggerBase& operator=(const CLogTriggerBase&) = delete;

  virtual void SaveState(CBaseStreamOutput& out) = 0;
  virtual SLogStepResult PollStep() = 0;
  virtual uint32_t GetStep() const = 0;
  virtual void GetTiming(float& startTime, float& stepsPerSecond) const = 0;
  // The trigger takes what it needs from the record before it returns.
  virtual void SendCommand(uint32_t id, const CBaseMemoryStreamOutput& record) = 0;
  virtual void SetPaused(bool paused) = 0;
  virtual bool IsPaused() const = 0;
  virtual bool CanPause() const = 0;
  virtual bool CanSave() const { return false; }
  virtual bool GetReplayEnd(bool& atEnd) = 0;
  virtual bool IsReplay() const { return false; }
  // The single-player and replay triggers: no peer waits on this one.
  virtual bool IsLocal() const { return false; }
  virtual void SetUnthrottled(bool on) { m_unthrottled = on ? 1 : 0; }
  virtual void OnGameLoaded() {}
  virtual bool IsReadyToRun() const { return true; }

  // A map change keeps the trigger for the next map; its recording ends
  // there, so the replay file stays one map's valid replay.
  void StopRecording();
  ILogClock& GetClock() const { return *m_clock; }

 protected:
  void Record(uint32_t step, const CBaseMemoryStreamOutput& bytes);

  uint32_t m_unthrottled = 0;

 private:
  std::unique_ptr<CLogMovieRecorder> m_recorder;
  ILogClock* m_clock;
};

class CLogTriggerSinglePlayer : public CLogTriggerBase {
 public:
  CLogTriggerSinglePlayer(float stepsPerSecond, const SLogMovieInfo* movie, ILogClock* clock = nullptr);
  // From the session chunk of a savegame: step count, start time (replaced),
  // steps per second; the game continues at once without catching up.
  CLogTriggerSinglePlayer(CBaseStreamInput& in, const SLogMovieInfo* movie, ILogClock* clock = nullptr);
  ~CLogTriggerSinglePlayer() override;

  void SaveState(CBaseStreamOutput& out) override;
  SLogStepResult PollStep() override;
  uint32_t GetStep() const override { return m_stepCount; }
  void GetTiming(float& startTime, float& stepsPerSecond) const override;
  void SendCommand(uint32_t id, const CBaseMemoryStreamOutput& record) override;
  void SetPaused(bool paused) override;
  bool IsPaused() const override { return m_paused != 0; }
  bool CanPause() const override { return true; }
  bool CanSave() const override { return true; }
  bool IsLocal() const override { return true; }
  bool GetReplayEnd(bool& /*atEnd*/) override { return false; }
  void SetUnthrottled(bool on) override;

 private:
  float Now() const;

  uint32_t m_stepCount = 0;
  float m_startTime = 0.0f;
  float m_stepsPerSecond = 10.0f;
  float m_stepLength = 0.1f;
  uint32_t m_paused = 0;
  CBaseMemoryStreamOutput m_next;
  std::unique_ptr<CBaseMemoryStreamInput> m_current;
  uint32_t m_lastCatchUp = 0;
};

// The rate of every trigger the game creates.
inline constexpr float kLogStepsPerSecond = 10.0f;

// The last step a game runs. The time base is a float of seconds, which past
// this step no longer tells one step from the next at the game's rate; a
// savegame that claims a later step is refused at load, and a game holds here.
inline constexpr uint32_t kLogLastStep = (1u << 23) - 1;

// The clock's due step: (now - start) x rate, truncated, as a signed number
// (held to the 32-bit range).
int32_t LogDueStep(float now, float startTime, float stepsPerSecond);
// A clock time at which exactly `step` is due (a tenth of a step past its
// start, or the earliest time that reaches it where the float sums round): a
// clock driven by hand, as the tools' are, set to it runs one step a tick.
float LogStepDueTime(float startTime, float stepsPerSecond, uint32_t step);
