#pragma once
// The pet aspect for plug-in sets of tests (GdTestRegisterJobKit), timed
// jobs and a walk chain for tests of chains.

#include <cstdint>
#include <vector>

#include "gd/GdPlugins.h"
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

// A cast chain with one timed cast job of the type and spell at its
// figure's own target, finishing with that job's result.
class CTestCastChain : public CGdJobChain {
 public:
  CTestCastChain(CGdFigure* figure, uint32_t type, uint32_t spell)
      : CGdJobChain(kGdJobChainCastSpell, figure), m_type(type), m_spell(spell) {}
  void Start(CGdJobManager* manager) override;
  void OnJobEnded(uint32_t result) override {
    DeleteCurrentJob();
    Finish(result);
  }

 private:
  uint32_t m_type;
  uint32_t m_spell;
};

// Plugs in the pet aspect and its loader.
void GdTestRegisterJobKit(SGdPlugins& plugins);
