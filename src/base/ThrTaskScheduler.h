#pragma once
// Work taken off the main thread: a task starts on the main thread, executes
// on the single worker, and finishes on the main thread again. Without a
// worker (one processor, or a debugger attached) it executes inside Finish.

#include <cstdint>
#include <deque>
#include <vector>

#include "base/BaseSingleton.h"
#include "base/ThrEvent.h"

class CThrTask {
 public:
  // A new task counts as finished.
  CThrTask();
  virtual ~CThrTask() = default;
  CThrTask(const CThrTask&) = delete;
  CThrTask& operator=(const CThrTask&) = delete;

  // OnStart here, then Execute on the worker. The owner leaves the task's
  // data alone until Finish.
  void Start();
  // Waits for Execute (running it here when there is no worker), then
  // OnFinish. Does nothing unless the task was started since the last Finish.
  void Finish();

 protected:
  virtual void OnStart() = 0;
  virtual void Execute() = 0;
  virtual void OnFinish() = 0;

 private:
  friend class CThrTaskScheduler;
  CThrEvent m_done;  // set while the task is neither running nor waiting to run
  uint32_t m_queued = 0;
};

class CThrTaskQueue {
 public:
  enum ECommand : uint32_t { kRun = 0, kQuit = 1 };
  struct SEntry {
    uint32_t command;
    CThrTask* task;
  };

  void Push(const SEntry& entry);
  // The oldest entry; waits while there is none.
  SEntry Pop();
  // The oldest entry, or false at once when there is none.
  bool TryPop(SEntry& entry);
  void Clear();

 private:
  CThrCriticalSection m_lock;
  CThrEvent m_ready;  // set exactly while entries wait
  std::deque<SEntry> m_entries;
};

class CThrTaskScheduler : public CBaseSingletonT<CThrTaskScheduler> {
 public:
  ~CThrTaskScheduler() override;

  // -1: automatic; more than 1 is 1, other negatives 0.
  void SetThreadCount(int32_t count);
  int32_t GetThreadCount() const { return m_workerCount; }
  void AddTask(CThrTask* task);
  void WaitForTask(CThrTask* task);

  // The automatic rule: none under a debugger, else processors - 1, at most 1.
  static int32_t AutomaticThreadCount(uint32_t processors, bool debugger);

 private:
  friend class CBaseSingletonT<CThrTaskScheduler>;
  CThrTaskScheduler();

  static void WorkerMain(CThrTaskQueue* queue);
  static void Run(CThrTask* task);

  CThrTaskQueue m_queue;
  int32_t m_workerCount = 0;
  std::vector<plat::CPlatThread> m_workers;
};
