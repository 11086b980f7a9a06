#include "platform/PlatformThread.h"

#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>

namespace plat {

void CPlatEvent::Set() {
  // Notified under the lock: a waiter that sees the event set may destroy it
  // at once, so Set must be done with it before the lock is free.
  std::lock_guard<std::mutex> lock(m_mutex);
  m_set = true;
  m_cv.notify_all();
}

void CPlatEvent::Reset() {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_set = false;
}

bool CPlatEvent::Wait(uint32_t milliseconds) {
  std::unique_lock<std::mutex> lock(m_mutex);
  if (milliseconds == kWaitInfinite) {
    m_cv.wait(lock, [this] { return m_set; });
    return true;
  }
  return m_cv.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return m_set; });
}

CPlatThread::~CPlatThread() { Join(); }

void CPlatThread::Join() {
  if (m_thread.joinable()) m_thread.join();
}

uint64_t CurrentThreadId() { return std::hash<std::thread::id>()(std::this_thread::get_id()); }

bool IsDebuggerAttached() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("TracerPid:", 0) == 0) return std::stol(line.substr(10)) != 0;
  }
  return false;
}

uint32_t ProcessorCount() {
  const unsigned n = std::thread::hardware_concurrency();
  return n ? n : 1;
}

uint64_t PhysicalMemoryBytes() {
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long size = ::sysconf(_SC_PAGESIZE);
  return pages > 0 && size > 0 ? uint64_t(pages) * uint64_t(size) : 0;
}

}  // namespace plat
