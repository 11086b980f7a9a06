#pragma once
// A trigger object for scheduler tests: every call is logged as
// "name:reason@step", then an optional action runs.

#include <functional>
#include <string>
#include <vector>

#include "gd/core/GdTriggerBase.h"
#include "gd/core/GdTriggerManager.h"

class CTestTrigger : public CGdTriggerBase {
 public:
  CTestTrigger(std::string name, std::vector<std::string>& log, CGdTriggerManager& scheduler,
               EGdTriggerKind kind = kGdTriggerKindJob)
      : CGdTriggerBase(kind), m_name(std::move(name)), m_log(log), m_scheduler(scheduler) {}
  // Like every trigger object, it takes its entries out before it goes.
  ~CTestTrigger() override { m_scheduler.RemoveAll(this); }

  int Trigger(uint32_t reason) override {
    m_log.push_back(m_name + ":" + std::to_string(reason) + "@" + std::to_string(m_scheduler.GetCurrentStep()));
    if (onTrigger) onTrigger(reason);
    return 1;
  }

  std::function<void(uint32_t reason)> onTrigger;

 private:
  std::string m_name;
  std::vector<std::string>& m_log;
  CGdTriggerManager& m_scheduler;
};

// One simulation step as the game root makes it: a step that does not advance
// by 0 or 1 first moves the overdue triggers to the step after it.
inline void GdTestStep(CGdTriggerManager& scheduler, uint32_t step) {
  if (step - scheduler.GetCurrentStep() > 1) scheduler.MoveOverdueTriggers(step + 1);
  scheduler.SetCurrentStep(step);
  scheduler.ProcessTick();
}
