/*
 * Carries tasks to at most one worker thread and back. Start queues a task, the worker takes
 * entries in the order they were pushed and sets each task's done event after Execute, and Finish
 * waits for that event before calling OnFinish. Without a worker the entries stay queued until
 * WaitForTask runs them on the calling thread.
 */
#include "base/ThrTaskScheduler.h"

#include "base/BaseSystemInfo.h"

CThrTask::CThrTask() { m_done.Set(); }

void CThrTask::Start() {
  OnStart();
  m_queued = 1;
  // Must come before AddTask: a quick worker could otherwise set the event first, and this reset
  // would erase it and leave Finish waiting forever.
  m_done.Reset();
  CThrTaskScheduler::Instance()->AddTask(this);
}

void CThrTask::Finish() {
  if (!m_queued) return;
  CThrTaskScheduler::Instance()->WaitForTask(this);
  // Cleared before OnFinish, so that OnFinish may start the task again without the mark being
  // lost.
  m_queued = 0;
  OnFinish();
}

// ---------------------------------------------------------------------------

void CThrTaskQueue::Push(const SEntry& entry) {
  CThrLock lock(m_lock);
  m_entries.push_back(entry);
  m_ready.Set();
}

bool CThrTaskQueue::TryPop(SEntry& entry) {
  CThrLock lock(m_lock);
  if (m_entries.empty()) return false;
  entry = m_entries.front();
  m_entries.pop_front();
  // Done under the same lock as the Set in Push; otherwise a Set could be wiped out and Pop would
  // sleep while an entry waits.
  if (m_entries.empty()) m_ready.Reset();
  return true;
}

CThrTaskQueue::SEntry CThrTaskQueue::Pop() {
  SEntry entry;
  // Another thread may take the entry between the wake-up and the lock.
  while (true) {
    m_ready.Wait();
    if (TryPop(entry)) return entry;
  }
}

void CThrTaskQueue::Clear() {
  CThrLock lock(m_lock);
  m_entries.clear();
  m_ready.Reset();
}

// ---------------------------------------------------------------------------

int32_t CThrTaskScheduler::AutomaticThreadCount(uint32_t processors, bool debugger) {
  if (debugger || processors < 2) return 0;
  return 1;
}

CThrTaskScheduler::CThrTaskScheduler() { SetThreadCount(-1); }

CThrTaskScheduler::~CThrTaskScheduler() {
  // The worker uses m_queue through a pointer, so it is joined before the queue goes away.
  SetThreadCount(0);
  m_queue.Clear();
}

void CThrTaskScheduler::SetThreadCount(int32_t count) {
  if (count == -1) {
    count = AutomaticThreadCount(CBaseSystemInfo::Instance()->GetProcessorCount(), plat::IsDebuggerAttached());
  }
  count = count > 1 ? 1 : (count < 0 ? 0 : count);
  while (m_workerCount > count) {
    // The worker finishes what was queued before its quit entry.
    m_queue.Push({CThrTaskQueue::kQuit, nullptr});
    m_workers.back().Join();
    m_workers.pop_back();
    --m_workerCount;
  }
  while (m_workerCount < count) {
    m_workers.emplace_back([queue = &m_queue] { WorkerMain(queue); });
    ++m_workerCount;
  }
}

void CThrTaskScheduler::Run(CThrTask* task) {
  task->Execute();
  // From here the waiting thread may go on to OnFinish, so the task's data is no longer the
  // worker's to touch.
  task->m_done.Set();
}

void CThrTaskScheduler::WorkerMain(CThrTaskQueue* queue) {
  while (true) {
    const CThrTaskQueue::SEntry entry = queue->Pop();
    if (entry.command == CThrTaskQueue::kRun && entry.task) Run(entry.task);
    if (entry.command == CThrTaskQueue::kQuit) return;
  }
}

void CThrTaskScheduler::AddTask(CThrTask* task) { m_queue.Push({CThrTaskQueue::kRun, task}); }

void CThrTaskScheduler::WaitForTask(CThrTask* task) {
  if (m_workerCount > 0) {
    task->m_done.Wait();
    return;
  }
  if (task->m_done.Wait(0)) return;
  // No worker: run the queue here, in order, up to the awaited task. A task
  // that is not queued at all would otherwise be waited for forever.
  CThrTaskQueue::SEntry entry;
  while (m_queue.TryPop(entry)) {
    if (entry.command != CThrTaskQueue::kRun || !entry.task) continue;
    Run(entry.task);
    // With A, B and C queued and B awaited, A and B run here and C stays queued.
    if (entry.task == task) return;
  }
}
