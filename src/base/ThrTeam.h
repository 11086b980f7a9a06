#pragma once
// A few helper threads that work on one job together with the thread that
// starts it, for work that splits into independent pieces within one call
// (the fog of war's line-of-sight sweeps). The job shares its pieces out
// itself, through an atomic counter say; the team only wakes the helpers and
// waits for them. Helpers sleep between jobs.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "platform/PlatformThread.h"

class CThrTeam {
 public:
  explicit CThrTeam(uint32_t helpers);
  ~CThrTeam();
  CThrTeam(const CThrTeam&) = delete;
  CThrTeam& operator=(const CThrTeam&) = delete;

  uint32_t GetHelpers() const { return uint32_t(m_threads.size()); }
  // Runs job(k) once on every helper k (1 .. helpers) and returns at once;
  // the starting thread is member 0 and does its share between Start and
  // Wait. A job must not be started before the last one was waited for.
  void Start(std::function<void(uint32_t)> job);
  // Returns once every helper has returned from the job.
  void Wait();

  // Helpers beside the main thread and the task worker, leaving processors
  // to them and the display driver: half the processors from four on, at
  // most four.
  static uint32_t AutomaticHelpers(uint32_t processors);

 private:
  void HelperMain(uint32_t member);

  std::mutex m_mutex;
  std::condition_variable m_wake;
  std::condition_variable m_done;
  std::function<void(uint32_t)> m_job;
  uint64_t m_generation = 0;
  uint32_t m_running = 0;
  bool m_quit = false;
  std::vector<plat::CPlatThread> m_threads;
};
