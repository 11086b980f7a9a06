#pragma once
// The work chains' shared parts. A work job lasts from its start step to its end step and then ends
// done (the build and pause jobs of the work chains): savegames keep u8
// version 1 and the two steps after the job record; checksum and dump add
// the steps.

#include <cstdint>

#include "gd/job/GdJob.h"
#include "gd/job/GdJobChain.h"

class CGdJobTimedWork : public CGdJob {
 public:
  static constexpr uint8_t kVersion = 1;
  static constexpr uint32_t kTriggerEnd = 1;

  int Trigger(uint32_t reason) override;
  void RequestEnd() override { EndJob(kGdJobResultEndedEarly); }
  void Cancel() override { EndJob(kGdJobResultEndedEarly); }
  bool IsInterruptible() const override { return true; }
  bool IsCancelable() const override { return true; }
  void WriteCrc(CBaseStreamOutput& out) override;
  uint32_t GetStartStep() const override { return m_startStep; }
  uint32_t GetEndStep() const override { return m_endStep; }
  void Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) override;

 protected:
  CGdJobTimedWork(CGdJobChain* chain, uint32_t type) : CGdJob(chain, type, true) {}
  // A savegame's version other than 1 calls `wrongVersion`, which throws:
  // the steps of another version are not there to read.
  CGdJobTimedWork(CGdJobChain* chain, uint32_t type, CBaseStreamInputSeekable& in, uint32_t mode,
                  CGdListenerLoadSaveLoad* load, void (*wrongVersion)(uint32_t type, uint8_t version));
  // From now for the steps (at least one), with the end trigger scheduled.
  void StartTimer(uint32_t steps);
  // The dump between the class's header and closing lines.
  void DumpSteps(CBaseStreamTextOutput& out, const char* name);

 private:
  uint32_t m_startStep = 0;
  uint32_t m_endStep = 0;
};

// A work chain (building, gathering): interrupted, it cancels its running
// job; resumed in a running game, it takes its next step, else it fails.
class CGdJobChainWork : public CGdJobChain {
 public:
  void Interrupt() override;
  void Resume() override;

 protected:
  using CGdJobChain::CGdJobChain;
  // The next step of the work; `arrived` after a walk that reached its goal.
  virtual void NextStep(bool arrived) = 0;
};
