#pragma once
// The death of a figure: the die job plays the death, the corpse-rot job
// leaves the corpse lying for a while, and then the chain deletes its
// figure (and with it itself). Flying and summoned figures leave no corpse;
// a corpse with loot, or one that must never rot, stays until its chain is
// ended from outside. The chain cannot be interrupted or cancelled by spell
// effects; a forced order, a request to end or Abort still ends it, and then
// the figure stays.

#include <cstdint>

#include "gd/job/GdJob.h"
#include "gd/job/GdJobChain.h"

class CGdJobChainDie : public CGdJobChain {
 public:
  static constexpr uint8_t kVersion = 1;

  explicit CGdJobChainDie(CGdFigure* figure) : CGdJobChain(kGdJobChainDie, figure) {}
  // After the chain record: u8 version 1 and u32 OwnerDeleted; another
  // version throws std::runtime_error.
  CGdJobChainDie(CGdFigure* figure, CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load);

  void Dump(CBaseStreamTextOutput& out) override;
  void WriteCrc(CBaseStreamOutput& out) override;
  bool IsCancelable() const override { return false; }
  void Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) override;
  void Start(CGdJobManager* manager) override;
  void Abort() override;
  void Interrupt() override {}
  void Resume() override {}
  void OnJobEnded(uint32_t result) override;


 private:
  // Deletes the figure, which takes its manager and this chain with it.
  void DeleteOwner();

  uint32_t m_ownerDeleted = 0;
};

// Plays the death until its end step.
class CGdJobDie : public CGdJob {
 public:
  static constexpr uint8_t kVersion = 1;
  static constexpr uint32_t kTriggerEnd = 1;

  explicit CGdJobDie(CGdJobChain* chain);
  CGdJobDie(CGdJobChain* chain, CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load);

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

  // The die duration of the game data (key 10) in steps.
  static uint32_t GetDieSteps();

 private:
  uint32_t m_startStep = 0;
  uint32_t m_endStep = 0;
};

// The corpse lies until its time is over.
class CGdJobCorpseRot : public CGdJob {
 public:
  static constexpr uint8_t kVersion = 1;
  static constexpr uint32_t kTriggerEnd = 1;

  explicit CGdJobCorpseRot(CGdJobChain* chain);
  CGdJobCorpseRot(CGdJobChain* chain, CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load);

  int Trigger(uint32_t reason) override;
  void RequestEnd() override { EndJob(kGdJobResultEndedEarly); }
  void Cancel() override { EndJob(kGdJobResultEndedEarly); }
  void Dump(CBaseStreamTextOutput& out) override;
  bool IsInterruptible() const override { return false; }
  bool IsCancelable() const override { return false; }
  uint32_t GetStartStep() const override { return 0; }
  uint32_t GetEndStep() const override { return 0; }
  void Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) override;

  // How many steps the figure's corpse lies in all, from its death.
  static uint32_t GetCorpseSteps(const CGdFigure& figure);
};
