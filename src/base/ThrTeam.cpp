/*
 * Runs one job at a time on a fixed set of helper threads. Start publishes the job under the mutex
 * and raises the generation, each helper runs it once and counts itself out, and Wait returns when
 * the count reaches zero.
 */
#include "base/ThrTeam.h"

#include <algorithm>

CThrTeam::CThrTeam(uint32_t helpers) {
  m_threads.reserve(helpers);
  for (uint32_t k = 1; k <= helpers; ++k) m_threads.emplace_back([this, k] { HelperMain(k); });
}

CThrTeam::~CThrTeam() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_quit = true;
  }
  m_wake.notify_all();
  for (plat::CPlatThread& thread : m_threads) thread.Join();
}

// Gives 0 for 3 processors, 3 for 6 and 4 for 16.
uint32_t CThrTeam::AutomaticHelpers(uint32_t processors) { return processors < 4 ? 0 : std::min(processors / 2, 4u); }

void CThrTeam::Start(std::function<void(uint32_t)> job) {
  if (m_threads.empty()) return;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_job = std::move(job);
    m_running = uint32_t(m_threads.size());
    ++m_generation;
  }
  m_wake.notify_all();
}

void CThrTeam::Wait() {
  std::unique_lock<std::mutex> lock(m_mutex);
  m_done.wait(lock, [this] { return m_running == 0; });
}

void CThrTeam::HelperMain(uint32_t member) {
  uint64_t seen = 0;
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(m_mutex);
      m_wake.wait(lock, [&] { return m_quit || m_generation != seen; });
      if (m_quit) return;
      // Remembering the generation keeps a helper from running the same job twice, and lets one
      // that was not yet waiting at the notify still notice the job.
      seen = m_generation;
    }
    // The job is not changed before every helper is back (Wait), so it is
    // read outside the lock.
    m_job(member);
    std::lock_guard<std::mutex> lock(m_mutex);
    if (--m_running == 0) m_done.notify_all();
  }
}
