#include "support/GdTestJobs.h"

#include <memory>

#include "base/BaseStream.h"
#include "gd/aspect/GdAspectHate.h"
#include "gd/core/GdServices.h"
#include "gd/core/GdTriggerManager.h"
#include "gd/entity/GdFigure.h"
#include "gd/job/GdJobFactory.h"
#include "gd/job/GdJobManager.h"

namespace {
constexpr uint32_t kTriggerEnd = 1;
}  // namespace

CTestTimedJob::CTestTimedJob(CGdJobChain* chain, uint32_t type, uint32_t steps, bool interruptible)
    : CGdJob(chain, type, true), m_interruptible(interruptible) {
  GetGdTriggerManager()->Schedule(this, steps, kTriggerEnd);
}

int CTestTimedJob::Trigger(uint32_t reason) {
  if (reason == kTriggerEnd) EndJob(kGdJobResultDone);
  return 1;
}

namespace {
std::unique_ptr<CGdJob> IdleJob(CGdJobChain* chain) {
  return std::make_unique<CTestTimedJob>(chain, kGdJobIdle, kTestIdleSteps, true);
}
}  // namespace

void CTestIdleChain::Start(CGdJobManager* manager) {
  CGdJobChain::Start(manager);
  SetCurrentJob(IdleJob(this));
}

void CTestIdleChain::Interrupt() {
  CGdJobChain::Interrupt();
  if (CGdJob* job = GetCurrentJob()) job->Cancel();
}

void CTestIdleChain::Resume() {
  CGdJobChain::Resume();
  SetCurrentJob(IdleJob(this));
}

void CTestIdleChain::OnJobEnded(uint32_t result) {
  DeleteCurrentJob();
  if (IsCancelled() || result != kGdJobResultDone) {
    Finish(kGdJobResultEndedEarly);
    return;
  }
  SetCurrentJob(IdleJob(this));
}

void CTestDieChain::Start(CGdJobManager* manager) {
  CGdJobChain::Start(manager);
  SetCurrentJob(std::make_unique<CTestTimedJob>(this, kGdJobDie, kTestDieSteps, false));
}

void CTestDieChain::OnJobEnded(uint32_t result) {
  DeleteCurrentJob();
  if (result != kGdJobResultDone) {
    Finish(result);
    return;
  }
  CGdFigure* figure = GetOwner();
  figure->NotifyCorpseRotted();
  // The figure takes its manager and this chain with it.
  delete figure;
}

namespace {
class CTestWalkJob : public CTestTimedJob {
 public:
  CTestWalkJob(CGdJobChain* chain, uint32_t mode) : CTestTimedJob(chain, kGdJobGoto, 100, true), m_mode(mode) {}
  uint32_t GetWalkMode() const override { return m_mode; }

 private:
  uint32_t m_mode;
};
}  // namespace

void CTestWalkChain::Start(CGdJobManager* manager) {
  CGdJobChain::Start(manager);
  SetCurrentJob(std::make_unique<CTestWalkJob>(this, m_mode));
}

CTestCombatAspect::CTestCombatAspect(CGdEntity* owner, CBaseStreamInputSeekable& in, uint32_t mode,
                                     CGdListenerLoadSaveLoad* load)
    : CGdAspectCombat(owner, in, mode, load) {
  if (mode != kGdModeSavegame) return;
  state = StreamRead<uint32_t>(in);
  switchedOff = StreamRead<uint32_t>(in);
}

void CTestCombatAspect::Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) {
  CGdAspectCombat::Save(out, mode, save);
  if (mode != kGdModeSavegame) return;
  StreamWrite<uint32_t>(out, state);
  StreamWrite<uint32_t>(out, switchedOff);
}

void CTestCombatAspect::WriteCrc(CBaseStreamOutput& out) {
  CGdAspectCombat::WriteCrc(out);
  StreamWrite<uint32_t>(out, state);
  StreamWrite<uint32_t>(out, switchedOff);
}

void CTestCombatAspect::SwitchOn(bool on, uint32_t /*unused*/) {
  if (!on) {
    ++switchedOff;
  } else if (switchedOff > 0) {
    --switchedOff;
  }
}

void GdTestKillFigure(CGdFigure& figure) {
  if (!figure.IsAlive()) return;
  figure.SetFlags(figure.GetFlags() | CGdFigure::kFlagDead);
  figure.NotifyFigureDied(1);
  for (uint16_t type : {kGdAspectTypeCombat, kGdAspectTypeHealth, kGdAspectTypeMana, kGdAspectTypeAttackable}) {
    figure.DeleteAspect(type);
  }
  CGdAspectHate::RemoveFromAllHateLists(figure.GetRef());
  figure.GetJobManager().SetNextJobChain(std::make_unique<CTestDieChain>(&figure), true);
}

void GdTestRegisterJobKit(SGdPlugins& plugins) {
  plugins.createIdleChain = [](CGdFigure& figure) -> std::unique_ptr<CGdJobChain> {
    return std::make_unique<CTestIdleChain>(&figure);
  };
  plugins.killFigure = &GdTestKillFigure;
  plugins.createCombatAspect = [](CGdEntity* owner) -> CGdAspect* { return new CTestCombatAspect(owner); };
  CGdAspectFactory::Register(plugins.aspects, kGdAspectTypeCombat,
                             [](CGdEntity* owner, CBaseStreamInputSeekable& in, uint32_t mode,
                                CGdListenerLoadSaveLoad* load) -> CGdAspect* {
                               return new CTestCombatAspect(owner, in, mode, load);
                             });
  CGdJobFactory::RegisterChain(plugins.chains, kGdJobChainIdle,
                               [](CGdFigure* figure, uint32_t, CBaseStreamInputSeekable& in, uint32_t mode,
                                  CGdListenerLoadSaveLoad* load) -> CGdJobChain* {
                                 return new CTestIdleChain(figure, in, mode, load);
                               });
  CGdJobFactory::RegisterChain(plugins.chains, kGdJobChainDie,
                               [](CGdFigure* figure, uint32_t, CBaseStreamInputSeekable& in, uint32_t mode,
                                  CGdListenerLoadSaveLoad* load) -> CGdJobChain* {
                                 return new CTestDieChain(figure, in, mode, load);
                               });
  CGdJobFactory::RegisterJob(plugins.jobs, kGdJobIdle,
                             [](CGdJobChain* chain, uint32_t, CBaseStreamInputSeekable& in, uint32_t mode,
                                CGdListenerLoadSaveLoad* load) -> CGdJob* {
                               return new CTestTimedJob(chain, kGdJobIdle, true, in, mode, load);
                             });
  CGdJobFactory::RegisterJob(plugins.jobs, kGdJobDie,
                             [](CGdJobChain* chain, uint32_t, CBaseStreamInputSeekable& in, uint32_t mode,
                                CGdListenerLoadSaveLoad* load) -> CGdJob* {
                               return new CTestTimedJob(chain, kGdJobDie, false, in, mode, load);
                             });
}
