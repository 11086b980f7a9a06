#pragma once
// Stand-ins for the parts of a figure's life that the job system and combat
// bring later: an idle chain that idles in jobs of ten steps, a death
// hand-off that marks the figure dead and gives it a die chain, which lies
// for a while and then deletes the figure, and a combat aspect that keeps
// its state and its nested switch. All of them store and load themselves,
// so that games with figures save and load. GdTestRegisterJobKit plugs them
// in.

#include <cstdint>
#include <vector>

#include "gd/GdPlugins.h"
#include "gd/aspect/GdAspectCombat.h"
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

// Idles for ten steps.
inline constexpr uint32_t kTestIdleSteps = 10;
// Lies dead this long.
inline constexpr uint32_t kTestDieSteps = 30;

// One idle job after the other until it is asked to end; an interruption
// cancels the job, a resumption starts a new one.
class CTestIdleChain : public CGdJobChain {
 public:
  explicit CTestIdleChain(CGdFigure* figure) : CGdJobChain(kGdJobChainIdle, figure) {}
  CTestIdleChain(CGdFigure* figure, CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load)
      : CGdJobChain(kGdJobChainIdle, figure, in, mode, load) {}
  void Start(CGdJobManager* manager) override;
  void Interrupt() override;
  void Resume() override;
  void OnJobEnded(uint32_t result) override;
};

// One die job; when it is over the figure's listeners hear that the corpse
// rotted and the figure is deleted.
class CTestDieChain : public CGdJobChain {
 public:
  explicit CTestDieChain(CGdFigure* figure) : CGdJobChain(kGdJobChainDie, figure) {}
  CTestDieChain(CGdFigure* figure, CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load)
      : CGdJobChain(kGdJobChainDie, figure, in, mode, load) {}
  bool IsInterruptible() const override { return false; }
  bool IsCancelable() const override { return false; }
  void Start(CGdJobManager* manager) override;
  int RequestEnd() override { return 1; }
  void Interrupt() override { CGdJobChain::Interrupt(); }
  void OnJobEnded(uint32_t result) override;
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

  uint32_t state = 1;
  uint32_t switchedOff = 0;
  std::vector<uint32_t> states;  // every SetState, not stored
};

// The death hand-off: the dead flag, the death hooks with kind 1, no more
// combat, health, mana or attackability, out of every hate list, and a die
// chain given with force.
void GdTestKillFigure(CGdFigure& figure);
// Plugs in the idle chain, the death hand-off, the combat aspect and the
// loaders of all three.
void GdTestRegisterJobKit(SGdPlugins& plugins);
