#pragma once
// Threads and their synchronisation, and what the system tells about its
// processors and memory.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace plat {

inline constexpr uint32_t kWaitInfinite = 0xFFFFFFFF;

// Manual-reset event, created not signalled.
class CPlatEvent {
 public:
  void Set();
  void Reset();
  // True when signalled, false when `milliseconds` passed first.
  bool Wait(uint32_t milliseconds);

 private:
  std::mutex m_mutex;
  std::condition_variable m_cv;
  bool m_set = false;
};

// A lock the owning thread may take again while it holds it.
class CPlatCriticalSection {
 public:
  void Enter() { m_mutex.lock(); }
  void Leave() { m_mutex.unlock(); }

 private:
  std::recursive_mutex m_mutex;
};

class CPlatThread {
 public:
  CPlatThread() = default;
  explicit CPlatThread(std::function<void()> body) : m_thread(std::move(body)) {}
  CPlatThread(CPlatThread&&) = default;
  CPlatThread& operator=(CPlatThread&&) = default;
  ~CPlatThread();

  // Waits until the thread has ended.
  void Join();
  bool IsRunning() const { return m_thread.joinable(); }

 private:
  std::thread m_thread;
};

uint64_t CurrentThreadId();
// A debugger (or any tracer) is attached to this process.
bool IsDebuggerAttached();
uint32_t ProcessorCount();
uint64_t PhysicalMemoryBytes();

}  // namespace plat
