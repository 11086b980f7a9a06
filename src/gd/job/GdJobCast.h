#pragma once
// The timed jobs of casting: the wind-up (8) and the release (9) of a cast,
// the step after an instant cast (30), the special-ability cast (29) that
// casts as it starts, the war cry (14) that cries at 70 % of its time, and
// the evisceration (23) in which a figure devours a corpse and heals. One
// class serves them, told apart by the job type; each type keeps its own
// record, checksum and dump.

#include <cstdint>

#include "gd/entity/GdTarget.h"
#include "gd/job/GdJob.h"

class CGdJobCastTimed : public CGdJob {
 public:
  static constexpr uint8_t kVersion = 1;
  static constexpr uint32_t kTriggerEnd = 1;
  static constexpr uint32_t kTriggerCry = 30;

  // `spell` is the cast's (for the war cry, the chain's spell); the instant
  // cast and the evisceration take none.
  CGdJobCastTimed(CGdJobChain* chain, uint32_t type, const CGdTarget& target, uint32_t spell);
  CGdJobCastTimed(CGdJobChain* chain, uint32_t type, CBaseStreamInputSeekable& in, uint32_t mode,
                  CGdListenerLoadSaveLoad* load);

  int Trigger(uint32_t reason) override;
  void RequestEnd() override;
  void Cancel() override { EndJob(kGdJobResultEndedEarly); }
  bool IsInterruptible() const override { return GetType() != kGdJobEvisceration; }
  bool IsCancelable() const override;
  uint32_t GetStartStep() const override { return m_startStep; }
  uint32_t GetEndStep() const override { return m_endStep; }
  uint32_t GetCryStep() const { return m_cryStep; }
  uint32_t GetSpell() const { return m_spell; }
  void Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) override;
  void WriteCrc(CBaseStreamOutput& out) override;
  void Dump(CBaseStreamTextOutput& out) override;

 private:
  const char* ClassName() const;
  bool HasTarget() const { return GetType() != kGdJobWarCry; }
  bool HasSpell() const;
  void Cry();
  void Devour();
  void Schedule(uint32_t step, uint32_t reason);

  CGdTarget m_target;
  uint32_t m_spell = 0;
  uint32_t m_startStep = 0;
  uint32_t m_endStep = 0;
  uint32_t m_cryStep = 0;  // war cry; not stored (its trigger is)
};
