#pragma once
// The game's path scheduler: the trigger manager calls it every step
// (trigger id 19), its stamps are simulation steps and its budget per step
// is the path grid's.

#include <cstdint>

#include "gd/core/GdTriggerBase.h"
#include "path/core/PathScheduler.h"

class CGdPathGrid;
class CGdTriggerManager;

class CGdPathScheduler : public CPathScheduler, public CGdTriggerBase {
 public:
  static constexpr uint32_t kTriggerId = 19;

  // Scheduled every step with the trigger manager, when there is one.
  CGdPathScheduler(const CGdPathGrid& grid, CGdTriggerManager* triggers);
  ~CGdPathScheduler() override;

  // Whatever the id: one step of the scheduled searches.
  int Trigger(uint32_t reason) override;
  uint32_t GetCurrentStep() const override;
  uint32_t GetStepBudget() const override;

 private:
  const CGdPathGrid& m_grid;
  CGdTriggerManager* m_triggers;
};
