#pragma once
// Spreads the work of pending searches over simulation steps: every step a
// budget of search steps is shared among the running machines, oldest first,
// up to ten machines added in the same step in equal shares. A machine added
// while budget is left runs a first slice of 50 steps at once. The scheduler
// borrows its machines; they report finishing and destruction to it, and it
// detaches from those it still holds when it is destroyed.

#include <cstdint>
#include <deque>

#include "path/core/PathMachine.h"

class CPathScheduler : public CPathMachineBaseListener {
 public:
  static constexpr uint32_t kDefaultBudget = 10000;
  static constexpr uint32_t kFirstSlice = 50;
  static constexpr uint32_t kMaxBatch = 10;
  static constexpr const char* kListenerTag = "CPathScheduler::AddMachine";

  struct SEntry {
    uint32_t stamp;
    CPathMachineBase* machine;
  };

  CPathScheduler() = default;
  ~CPathScheduler() override;
  CPathScheduler(const CPathScheduler&) = delete;
  CPathScheduler& operator=(const CPathScheduler&) = delete;

  void OnPathMachineFinished(CPathMachineBase* machine) override { RemoveMachine(machine, false); }
  void OnPathMachineDeleted(CPathMachineBase* machine) override;

  // Takes a new machine that has not run yet.
  virtual void AddMachine(CPathMachineBase* machine);
  // Only leaves the active queue, or (forget) is dropped entirely.
  virtual void RemoveMachine(CPathMachineBase* machine, bool forget);
  // Every known machine starts over at its next run; finished ones go back
  // to the end of the active queue with their stamps.
  virtual void RestartAll();
  // Once per simulation step: a fresh budget, then the active machines.
  virtual void Step();
  virtual void Distribute();

  uint32_t GetNominalBudget() const { return m_nominalBudget; }
  int32_t GetRemainingBudget() const { return m_remainingBudget; }
  const std::deque<SEntry>& GetActive() const { return m_active; }
  // Distribution rounds since the last restart of every machine, and in all;
  // for the debug overlay, neither saved nor summed.
  uint64_t GetRevolutionsSinceMark() const { return m_revolutions - m_revolutionMark; }
  uint64_t GetRevolutions() const { return m_revolutions; }
  const std::deque<SEntry>& GetFinished() const { return m_finished; }

  // The step the stamps are taken from; the game's scheduler asks the
  // simulation, this one counts what its owner sets.
  virtual uint32_t GetCurrentStep() const { return m_currentStep; }
  void SetCurrentStep(uint32_t step) { m_currentStep = step; }
  // Search steps per simulation step.
  virtual uint32_t GetStepBudget() const { return m_nominalBudget; }

 private:
  // Runs a machine and charges the budget with what it used, also when a
  // listener destroys it while it reports.
  void RunCharged(CPathMachineBase* machine, uint32_t steps);

  std::deque<SEntry> m_active;
  std::deque<SEntry> m_finished;
  uint32_t m_nominalBudget = kDefaultBudget;
  int32_t m_remainingBudget = 0;
  uint32_t m_currentStep = 0;
  uint64_t m_revolutions = 0;
  uint64_t m_revolutionMark = 0;
  // The machine being run and the machines still waiting in this
  // Distribute; a destroyed machine is crossed out of both.
  CPathMachineBase* m_running = nullptr;
  bool m_runningDeleted = false;
  uint32_t m_runningSteps = 0;
  std::deque<SEntry>* m_waiting = nullptr;
  std::deque<SEntry>* m_batch = nullptr;
};
