#pragma once
// The connection's lock: recursive (the thread that holds it may enter again),
// with an entry the network thread can give up when the connection is being
// closed, so that closing never waits for a thread that waits for the lock.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

class CNetCriticalSection {
 public:
  void Enter() { EnterUnless(nullptr); }
  // Enters, unless `cancel` is true or turns true (told through WakeWaiters)
  // before the lock is free; returns whether it entered.
  bool EnterUnless(const std::atomic<bool>* cancel) {
    const std::thread::id self = std::this_thread::get_id();
    std::unique_lock<std::mutex> lock(m_state);
    if (m_depth && m_owner == self) {
      ++m_depth;
      return true;
    }
    m_free.wait(lock, [&] { return m_depth == 0 || (cancel && cancel->load()); });
    if (m_depth != 0) return false;
    m_owner = self;
    m_depth = 1;
    return true;
  }
  void Leave() {
    std::lock_guard<std::mutex> lock(m_state);
    if (--m_depth == 0) {
      m_owner = std::thread::id();
      m_free.notify_all();
    }
  }
  // Leaves every level the calling thread holds; returns their number.
  uint32_t LeaveAll() {
    std::lock_guard<std::mutex> lock(m_state);
    const uint32_t depth = m_depth;
    m_depth = 0;
    m_owner = std::thread::id();
    m_free.notify_all();
    return depth;
  }
  void EnterLevels(uint32_t levels) {
    Enter();
    std::lock_guard<std::mutex> lock(m_state);
    m_depth = levels ? levels : 1;
  }
  // Lets waiting EnterUnless calls look at their cancel flag again.
  void WakeWaiters() {
    std::lock_guard<std::mutex> lock(m_state);
    m_free.notify_all();
  }

 private:
  std::mutex m_state;
  std::condition_variable m_free;
  std::thread::id m_owner;
  uint32_t m_depth = 0;
};

class CNetScopedLock {
 public:
  explicit CNetScopedLock(CNetCriticalSection& section) : m_section(section) { m_section.Enter(); }
  ~CNetScopedLock() { m_section.Leave(); }
  CNetScopedLock(const CNetScopedLock&) = delete;
  CNetScopedLock& operator=(const CNetScopedLock&) = delete;

 private:
  CNetCriticalSection& m_section;
};

// Releases every level for a wait on the network thread, and takes them again.
class CNetScopedRelease {
 public:
  explicit CNetScopedRelease(CNetCriticalSection& section) : m_section(section), m_levels(section.LeaveAll()) {}
  ~CNetScopedRelease() { m_section.EnterLevels(m_levels); }
  CNetScopedRelease(const CNetScopedRelease&) = delete;
  CNetScopedRelease& operator=(const CNetScopedRelease&) = delete;

 private:
  CNetCriticalSection& m_section;
  uint32_t m_levels;
};
