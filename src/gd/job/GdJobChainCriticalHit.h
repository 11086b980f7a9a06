#pragma once
// A figure struck by a critical hit is stunned: the chain, pushed in front of
// the running one by the figure's damage handling, holds the figure in one
// stun job until its end step with its combat switched off, then hands
// control back. It ignores requests to end (an order waits behind it) and
// cannot be cancelled by direct control; only a forced order ends it early.

#include <cstdint>
#include <memory>

#include "gd/job/GdJob.h"
#include "gd/job/GdJobChain.h"

class CGdJobCriticalHit : public CGdJob {
 public:
  static constexpr uint8_t kVersion = 1;
  static constexpr uint32_t kTriggerEnd = 1;

  // Ends with 1 at the end step.
  CGdJobCriticalHit(CGdJobChain* chain, uint32_t endStep);
  // After the job record: u8 version 1, u32 start and end step; another
  // version throws std::runtime_error.
  CGdJobCriticalHit(CGdJobChain* chain, CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load);

  int Trigger(uint32_t reason) override;
  void RequestEnd() override { EndJob(kGdJobResultEndedEarly); }
  void Cancel() override { EndJob(kGdJobResultEndedEarly); }
  void Dump(CBaseStreamTextOutput& out) override;
  bool IsInterruptible() const override { return false; }
  bool IsCancelable() const override { return false; }
  void WriteCrc(CBaseStreamOutput& out) override;
  uint32_t GetStartStep() const override { return m_startStep; }
  uint32_t GetEndStep() const override { return m_endStep; }
  void Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) override;

 protected:
  // For the freeze job: its own type and record.
  CGdJobCriticalHit(CGdJobChain* chain, uint32_t type, uint32_t startStep, uint32_t endStep);
  CGdJobCriticalHit(CGdJobChain* chain, uint32_t type, CBaseStreamInputSeekable& in, uint32_t mode,
                    CGdListenerLoadSaveLoad* load)
      : CGdJob(chain, type, in, mode, load) {}
  void SetEndStep(uint32_t step) { m_endStep = step; }

 private:
  uint32_t m_startStep = 0;
  uint32_t m_endStep = 0;
};

class CGdJobChainCriticalHit : public CGdJobChain {
 public:
  static constexpr uint8_t kVersion = 2;

  explicit CGdJobChainCriticalHit(CGdFigure* figure) : CGdJobChain(kGdJobChainCriticalHit, figure) {}
  // After the chain record: u8 version 2 and the u32 end step; another
  // version throws std::runtime_error.
  CGdJobChainCriticalHit(CGdFigure* figure, CBaseStreamInputSeekable& in, uint32_t mode,
                         CGdListenerLoadSaveLoad* load);

  void Dump(CBaseStreamTextOutput& out) override;
  void WriteCrc(CBaseStreamOutput& out) override;
  bool IsCancelable() const override { return false; }
  void Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) override;
  // The stun lasts the job duration of key 15 (ms x 10 / 1000 steps), and
  // at least into the next step.
  void Start(CGdJobManager* manager) override;
  int RequestEnd() override { return 1; }
  // Cancels the stun job; the chain stays to be resumed.
  void Interrupt() override;
  void OnJobEnded(uint32_t result) override;
  // Goes on until the end step set at the start, or finishes when it passed.
  void Resume() override;

  uint32_t GetEndStep() const { return m_endStep; }
  // now + ms x 10 / 1000 (integer steps), at least now + 1: a stun ending
  // now or earlier would be scheduled into the past and never end.
  static uint32_t ComputeEndStep(uint32_t now, uint32_t durationMs);

 protected:
  // For the freeze chain: another chain type and its own record.
  CGdJobChainCriticalHit(uint16_t type, CGdFigure* figure) : CGdJobChain(type, figure) {}
  CGdJobChainCriticalHit(uint16_t type, CGdFigure* figure, CBaseStreamInputSeekable& in, uint32_t mode,
                         CGdListenerLoadSaveLoad* load)
      : CGdJobChain(type, figure, in, mode, load) {}
  virtual std::unique_ptr<CGdJob> MakeHoldJob() { return std::make_unique<CGdJobCriticalHit>(this, m_endStep); }
  void SetEndStep(uint32_t step) { m_endStep = step; }
  // A hold job until the end step, with the combat switched off.
  void Stun();

 private:
  void SwitchCombat(bool on);

  uint32_t m_endStep = 0;
};
