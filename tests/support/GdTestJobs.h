#pragma once
// Stand-ins for the parts of a figure's life that combat and spells bring
// later: a combat aspect that keeps its state, its nested switch and the
// orders it was given, and a pet aspect that keeps its spell and master. Both
// store and load themselves, so that games with figures save and load.
// GdTestRegisterJobKit plugs them in; also timed jobs and a walk chain for
// tests of chains.

#include <cstdint>
#include <vector>

#include "gd/GdPlugins.h"
#include "gd/aspect/GdAspectCombat.h"
#include "gd/aspect/GdAspectPet.h"
#include "gd/entity/GdTarget.h"
#include "gd/job/GdJob.h"
#include "gd/job/GdJobChain.h"

// A job of a type that ends with 1 after so many steps, and with 2 when it
// is cancelled (or asked to end, if it may be interrupted).
class CTestTimedJob : public CGdJob {
 public:
  CTestTimedJob(CGdJobChain* chain, uint32_t type, uint32_t steps, bool interruptible);
  CTestTimedJob(CGdJobChain* chain, uint32_t type, bool interruptible, CBaseStreamInputSeekable& in, uint32_t mode,
                CGdListenerLoadSaveLoad* load)
      : CGdJob(chain, type, in, mode, load), m_interruptible(interruptible) {}
  int Trigger(uint32_t reason) override;
  void RequestEnd() override {
    if (m_interruptible) EndJob(kGdJobResultEndedEarly);
  }
  void Cancel() override { EndJob(kGdJobResultEndedEarly); }
  bool IsInterruptible() const override { return m_interruptible; }
  bool IsCancelable() const override { return m_interruptible; }
  uint32_t GetStartStep() const override { return 0; }
  uint32_t GetEndStep() const override { return 0; }

 private:
  bool m_interruptible;
};

// A walk of a walk mode that stands where it is until it is asked to end:
// a goto chain with one walking job of 100 steps.
class CTestWalkChain : public CGdJobChain {
 public:
  CTestWalkChain(CGdFigure* figure, uint32_t walkMode) : CGdJobChain(kGdJobChainGoto, figure), m_mode(walkMode) {}
  void Start(CGdJobManager* manager) override;
  void OnJobEnded(uint32_t result) override {
    DeleteCurrentJob();
    Finish(result);
  }

 private:
  uint32_t m_mode;
};

// A combat aspect that only keeps its state bits and its switch; its record
// is u32 state and u32 switch-off count after the base record.
class CTestCombatAspect : public CGdAspectCombat {
 public:
  explicit CTestCombatAspect(CGdEntity* owner) : CGdAspectCombat(owner) {}
  CTestCombatAspect(CGdEntity* owner, CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load);
  int Trigger(uint32_t /*reason*/) override { return 1; }
  void Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) override;
  void WriteCrc(CBaseStreamOutput& out) override;

  void SetState(uint32_t state) override {
    this->state = state;
    states.push_back(state);
  }
  uint32_t GetStateFlags() const override { return state; }
  void SwitchOn(bool on, uint32_t /*unused*/) override;
  bool IsOn() const override { return switchedOff == 0; }
  // A fighting state becomes "leaving combat".
  void Reset() override;
  bool CanAttackTarget(const CGdTarget& /*target*/) override { return canAttack; }
  bool PrepareUserAttack(CGdEntity* /*target*/, uint32_t /*option*/) override { return prepares; }
  void SetUserTarget(const CGdTarget& target, uint32_t option) override;
  float GetAttackRange() const override { return attackRange; }
  SGdEntityRef GetTargetRef() const override { return target; }

  uint32_t state = 1;
  uint32_t switchedOff = 0;
  std::vector<uint32_t> states;  // every SetState, not stored
  // Not stored: what tests set and read.
  bool canAttack = true;
  bool prepares = true;
  float attackRange = 1.0f;
  uint32_t resets = 0;
  SGdEntityRef target;
  std::vector<uint32_t> userTargets;  // ids of SetUserTarget
};

// A pet aspect that keeps its spell and master; its record is the two u32
// after the base record.
class CTestPetAspect : public CGdAspectPet {
 public:
  CTestPetAspect(CGdEntity* owner, uint32_t spellId, uint32_t master)
      : CGdAspectPet(owner), spell(spellId), master(master) {}
  CTestPetAspect(CGdEntity* owner, CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load);
  int Trigger(uint32_t /*reason*/) override { return 1; }
  void Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) override;
  uint32_t GetPetType() const override { return 1; }
  uint32_t GetMasterId() const override { return master; }

  uint32_t spell = 0;
  uint32_t master = 0;
};

// Plugs in the combat and pet aspects and their loaders.
void GdTestRegisterJobKit(SGdPlugins& plugins);
