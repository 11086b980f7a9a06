#pragma once
// A rod attack: an attack whose blow is a spell. The chain walks the figure
// into the rod spell's range of a figure (alive or a corpse), switches its
// combat off and runs one rod job, which creates the rod spell on the target
// halfway through the swing, without the mana, cooldown or target checks of a
// cast.

#include <cstdint>

#include "gd/entity/GdFigureListener.h"
#include "gd/entity/GdTarget.h"
#include "gd/job/GdJob.h"
#include "gd/job/GdJobChain.h"
#include "gd/job/GdJobChainCombat.h"
#include "res/GtAttack.h"

class CGdJobChainRod : public CGdJobChainCombatBase, public CGdFigureListener {
 public:
  static constexpr uint8_t kVersion = 2;

  CGdJobChainRod(CGdFigure* figure, const CGdTarget& target, const CGtAttack& attack, bool useForceGoto);
  // After the chain record: u8 version 2 (1: without UseForceGoto); another
  // version throws std::runtime_error.
  CGdJobChainRod(CGdFigure* figure, CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load);
  ~CGdJobChainRod() override;

  void Dump(CBaseStreamTextOutput& out) override;
  void WriteCrc(CBaseStreamOutput& out) override;
  void Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) override;
  void Start(CGdJobManager* manager) override;
  void Interrupt() override;
  void OnJobEnded(uint32_t result) override;

  void OnFigureDied(CGdFigure* figure, uint32_t kind) override;
  void OnFigureDestroyed(CGdFigure* figure) override;

  const CGdTarget& GetCombatTarget() const override { return m_target; }
  const CGtAttack& GetCombatAttack() const override { return m_attack; }
  uint32_t GetCombatSpell() const override { return 0; }

 private:
  bool IsTargetAttackable() const;
  void ReleaseTarget() override;
  void NextStep();

  CGdTarget m_target;
  CGtAttack m_attack;
  uint32_t m_useForceGoto = 0;
};

class CGdJobRod : public CGdJob {
 public:
  static constexpr uint8_t kVersion = 1;
  static constexpr uint32_t kTriggerEnd = 1;
  static constexpr uint32_t kTriggerZap = 71;

  // The swing lasts the rod spell's parameter 6 (ms, at least one step); the
  // zap falls at half of it, at the earliest in the next step.
  CGdJobRod(CGdJobChain* chain, const CGdTarget& target, const CGtAttack& attack);
  // After the job record: u8 version 1; another version throws
  // std::runtime_error.
  CGdJobRod(CGdJobChain* chain, CBaseStreamInputSeekable& in, uint32_t mode,
  CGdListenerLoadSaveLoad* load);

  int Trigger(uint32_t reason) override;
  void RequestEnd() override;
  void Cancel() override { EndJob(kGdJobResultEndedEarly); }
  bool IsInterruptible() const override { return true; }
  bool IsCancelable() const override { return m_hitTriggerCalled == 0; }
  uint32_t GetStartStep() const override { return m_startStep; }
  uint32_t GetEndStep() const override { return m_endStep; }
  void Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) override;
  void WriteCrc(CBaseStreamOutput& out) override;
  void Dump(CBaseStreamTextOutput& out) override;

 private:
  void Zap();

  uint32_t m_hitTriggerCalled = 0;
  CGdTarget m_target;
  CGtAttack m_attack;
  uint32_t m_startStep = 0;
  uint32_t m_endStep = 0;
};
