#pragma once
// A frozen figure: the critical-hit hold with the duration its spell gives
// (in steps, at least one) in place of the job data's.

#include <cstdint>
#include <memory>

#include "gd/job/GdJobChainCriticalHit.h"

// The critical-hit hold under its own type, keeping only its end step.
class CGdJobFreeze : public CGdJobCriticalHit {
 public:
  static constexpr uint8_t kVersion = 1;

  // Ends with 1 at the end step, and not before the next step.
  CGdJobFreeze(CGdJobChain* chain, uint32_t endStep);
  // After the job record: u8 version 1 and the u32 end step; another version
  // throws std::runtime_error.
  CGdJobFreeze(CGdJobChain* chain, CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load);

  void Dump(CBaseStreamTextOutput& out) override;
  void WriteCrc(CBaseStreamOutput& out) override;
  uint32_t GetStartStep() const override { return 0; }
  void Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) override;
};

class CGdJobChainFreeze : public CGdJobChainCriticalHit {
 public:
  static constexpr uint8_t kVersion = 1;

  CGdJobChainFreeze(CGdFigure* figure, uint32_t duration)
      : CGdJobChainCriticalHit(kGdJobChainFreeze, figure), m_duration(duration) {}
  // After the chain record: u8 version 1, u32 duration and end step; another
  // version throws std::runtime_error.
  CGdJobChainFreeze(CGdFigure* figure, CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load);

  void Start(CGdJobManager* manager) override;
  void Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) override;
  void WriteCrc(CBaseStreamOutput& out) override;
  void Dump(CBaseStreamTextOutput& out) override;
  uint32_t GetDuration() const { return m_duration; }

 protected:
  std::unique_ptr<CGdJob> MakeHoldJob() override { return std::make_unique<CGdJobFreeze>(this, GetEndStep()); }

 private:
  uint32_t m_duration = 0;
};
