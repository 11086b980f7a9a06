/*
 * Ties the base scheduler to the game loop: construction registers with the trigger manager, each
 * trigger runs one Step, and destruction unregisters; with no manager, nothing here drives Step.
 */
#include "path/GdPathScheduler.h"

#include "base/DbgProfiler.h"
#include "gd/core/GdTriggerManager.h"
#include "path/GdPathGrid.h"

CGdPathScheduler::CGdPathScheduler(const CGdPathGrid& grid, CGdTriggerManager* triggers)
    : CGdTriggerBase(kGdTriggerKindPathScheduler), m_grid(grid), m_triggers(triggers) {
  if (m_triggers) m_triggers->ScheduleEveryStep(this, kTriggerId);
}

CGdPathScheduler::~CGdPathScheduler() {
  if (m_triggers) m_triggers->RemoveAll(this);
}

int CGdPathScheduler::Trigger(uint32_t /*reason*/) {
  CDbgProfileScope sample(kDbgProfPathScheduler);
  Step();
  return 1;
}

uint32_t CGdPathScheduler::GetCurrentStep() const {
  // Without a manager the base class's own count stands in.
  return m_triggers ? m_triggers->GetCurrentStep() : CPathScheduler::GetCurrentStep();
}

uint32_t CGdPathScheduler::GetStepBudget() const { return m_grid.GetStepBudget(); }
