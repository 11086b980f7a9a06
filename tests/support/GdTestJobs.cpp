/*
 * Gives tests jobs that end after a set number of steps, and chains that start a single walk or
 * cast job. The end comes through the trigger manager: the constructor schedules a trigger, and
 * Trigger() ends the job when it fires.
 */
#include "support/GdTestJobs.h"

#include <memory>

#include "base/BaseStream.h"
#include "gd/aspect/GdAspectHate.h"
#include "gd/aspect/GdAspectPet.h"
#include "gd/core/GdServices.h"
#include "gd/core/GdTriggerManager.h"
#include "gd/entity/GdFigure.h"
#include "gd/job/GdJobCast.h"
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
  // Other reasons leave the job running.
  if (reason == kTriggerEnd) EndJob(kGdJobResultDone);
  return 1;
}

namespace {
class CTestWalkJob : public CTestTimedJob {
 public:
  // Ends after 100 steps unless something stops it sooner.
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

void CTestCastChain::Start(CGdJobManager* manager) {
  CGdJobChain::Start(manager);
  // The target is read once, here, so the owner needs its target before the chain starts.
  SetCurrentJob(std::make_unique<CGdJobCastTimed>(this, m_type, GetOwner()->GetTarget(), m_spell));
}

void GdTestRegisterJobKit(SGdPlugins& plugins) { GdRegisterPetAspect(plugins); }
