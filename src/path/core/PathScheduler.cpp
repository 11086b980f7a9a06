/*
 * Shares a budget of search steps among the active machines and moves those that finish to a
 * second queue. Step refills the budget and Distribute spends it, working on copies because
 * machines that finish or are destroyed during a run change the real queues. Runs go through
 * RunCharged, which also copes with a machine destroyed while it runs.
 */
#include "path/core/PathScheduler.h"

#include <algorithm>

#include "base/DbgProfiler.h"

namespace {

std::deque<CPathScheduler::SEntry>::iterator FindEntry(std::deque<CPathScheduler::SEntry>& q,
                                                       const CPathMachineBase* m) {
  return std::find_if(q.begin(), q.end(), [m](const CPathScheduler::SEntry& e) { return e.machine == m; });
}

}  // namespace

CPathScheduler::~CPathScheduler() {
  // Machines outlive schedulers often enough (the owner decides): they must
  // not report to a scheduler that is gone.
  for (const SEntry& e : m_active) e.machine->RemoveListener(this);
  for (const SEntry& e : m_finished) e.machine->RemoveListener(this);
}

void CPathScheduler::OnPathMachineDeleted(CPathMachineBase* machine) {
  if (machine == m_running) {
    m_runningDeleted = true;
    // Read now, because RunCharged can no longer ask the machine once it is gone.
    m_runningSteps = machine->GetRunStepCountBase();
  }
  for (std::deque<SEntry>* q : {m_waiting, m_batch}) {
    if (!q) continue;
    for (SEntry& e : *q) {
      // Crossed out instead of erased, so that the indices of the loop in Distribute stay valid.
      if (e.machine == machine) e.machine = nullptr;
    }
  }
  RemoveMachine(machine, true);
}

void CPathScheduler::RunCharged(CPathMachineBase* machine, uint32_t steps) {
  m_running = machine;
  m_runningDeleted = false;
  if (const char* label = machine->GetProfileLabel()) {
    CDbgProfileScope sample(label);
    machine->RunSteps(steps);
  } else {
    machine->RunSteps(steps);
  }
  const uint32_t used = m_runningDeleted ? m_runningSteps : machine->GetLastRunStepCount();
  m_running = nullptr;
  // The budget can fall below 0: with 20 steps left, a first slice that uses 50 leaves -30, and
  // nothing more runs until Step refills it.
  m_remainingBudget -= static_cast<int32_t>(used);
}

void CPathScheduler::AddMachine(CPathMachineBase* machine) {
  const SEntry entry{GetCurrentStep(), machine};
  // Attached before the first slice, so that a destruction during that run is noticed. The machine
  // is in no queue yet, which is why its place is chosen after the run.
  machine->AddListener(this, kListenerTag);
  if (m_remainingBudget > 0) {
    RunCharged(machine, kFirstSlice);
    if (m_runningDeleted) return;
    if (machine->IsFinished()) {
      m_finished.push_back(entry);
      return;
    }
  }
  m_active.push_back(entry);
}

void CPathScheduler::RemoveMachine(CPathMachineBase* machine, bool forget) {
  if (!machine) return;
  auto it = FindEntry(m_active, machine);
  if (it != m_active.end()) {
    const SEntry entry = *it;
    if (FindEntry(m_finished, machine) == m_finished.end()) m_finished.push_back(entry);
    m_active.erase(it);
  }
  if (forget) {
    // An active machine was moved to the finished queue just above, so this one lookup serves both
    // cases.
    auto f = FindEntry(m_finished, machine);
    if (f != m_finished.end()) m_finished.erase(f);
    machine->RemoveListener(this);
  }
}

void CPathScheduler::RestartAll() {
  m_revolutionMark = m_revolutions;
  for (const SEntry& e : m_active) e.machine->Restart();
  for (const SEntry& e : m_finished) {
    e.machine->Restart();
    m_active.push_back(e);
  }
  m_finished.clear();
}

void CPathScheduler::Step() {
  m_remainingBudget = static_cast<int32_t>(GetStepBudget());
  if (!m_active.empty()) Distribute();
}

void CPathScheduler::Distribute() {
  ++m_revolutions;
  std::deque<SEntry> waiting = m_active;
  std::deque<SEntry> batch;
  m_waiting = &waiting;
  m_batch = &batch;
  while (!waiting.empty() && m_remainingBudget > 0) {
    batch.clear();
    batch.push_back(waiting.front());
    waiting.pop_front();
    while (!waiting.empty() && batch.size() < kMaxBatch && waiting.front().stamp == batch.front().stamp) {
      batch.push_back(waiting.front());
      waiting.pop_front();
    }
    // The share is fixed for the whole batch, and what a machine leaves unused goes to later
    // batches. With 10000 steps and four machines each may use 2500; if one stops after 100 and
    // the others use all, 2400 remain.
    const uint32_t share = static_cast<uint32_t>(m_remainingBudget) / static_cast<uint32_t>(batch.size());
    for (size_t i = 0; i < batch.size(); ++i) {
      // Crossed out when a listener destroyed it meanwhile.
      if (batch[i].machine) RunCharged(batch[i].machine, share);
    }
  }
  m_waiting = nullptr;
  m_batch = nullptr;
}
