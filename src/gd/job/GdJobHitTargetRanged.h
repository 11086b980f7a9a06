#pragma once
// A ranged attack is two jobs: the aim, which launches the arrows when it
// ends (one at the target, more with a salvo ability or salvo effect), and
// the recovery after it. The arrows deal the damage when they arrive.

#include <cstdint>

#include "gd/entity/GdTarget.h"
#include "gd/job/GdJob.h"
#include "res/GtAttack.h"

class CGdJobHitTargetRanged1 : public CGdJob {
 public:
  static constexpr uint8_t kVersion = 1;
  static constexpr uint32_t kTriggerShoot = 1;

  // Lasts the attack's fight duration less the recovery's job duration (a
  // recovery longer than the attack leaves 0), at least one step.
  CGdJobHitTargetRanged1(CGdJobChain* chain, const CGdTarget& target, const CGtAttack& attack);
  CGdJobHitTargetRanged1(CGdJobChain* chain, CBaseStreamInputSeekable& in, uint32_t mode,
                         CGdListenerLoadSaveLoad* load);

  int Trigger(uint32_t reason) override;
  void RequestEnd() override { EndJob(kGdJobResultEndedEarly); }
  void Cancel() override { EndJob(kGdJobResultEndedEarly); }
  bool IsInterruptible() const override { return true; }
  bool IsCancelable() const override { return true; }
  uint32_t GetStartStep() const override { return m_startStep; }
  uint32_t GetEndStep() const override { return m_endStep; }
  void Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) override;
  void WriteCrc(CBaseStreamOutput& out) override;
  void Dump(CBaseStreamTextOutput& out) override;

 private:
  void Shoot();

  CGdTarget m_target;
  CGtAttack m_attack;
  uint32_t m_startStep = 0;
  uint32_t m_endStep = 0;
};

class CGdJobHitTargetRanged2 : public CGdJob {
 public:
  static constexpr uint8_t kVersion = 2;
  static constexpr uint32_t kTriggerEnd = 1;

  CGdJobHitTargetRanged2(CGdJobChain* chain, const CGdTarget& target);
  CGdJobHitTargetRanged2(CGdJobChain* chain, CBaseStreamInputSeekable& in, uint32_t mode,
                         CGdListenerLoadSaveLoad* load);

  int Trigger(uint32_t reason) override;
  // The recovery always runs out.
  void RequestEnd() override {}
  void Cancel() override { EndJob(kGdJobResultEndedEarly); }
  bool IsInterruptible() const override { return true; }
  bool IsCancelable() const override { return false; }
  uint32_t GetStartStep() const override { return m_startStep; }
  uint32_t GetEndStep() const override { return m_endStep; }
  void Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) override;
  void WriteCrc(CBaseStreamOutput& out) override;
  void Dump(CBaseStreamTextOutput& out) override;

 private:
  CGdTarget m_target;
  uint32_t m_startStep = 0;
  uint32_t m_endStep = 0;
};
