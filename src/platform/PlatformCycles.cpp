/*
 * Reads cycles from the installed counter, or from the built-in one while the pointer is null.
 */
#include "platform/PlatformCycles.h"

#include <atomic>

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif
#include <time.h>

namespace plat {
namespace {
class CTimeStampCounter final : public IPlatCycleCounter {
 public:
  uint64_t ReadCycles() override {
#if defined(__x86_64__) || defined(__i386__)
    return __rdtsc();
#else
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint64_t(ts.tv_sec) * 1000000000u + uint64_t(ts.tv_nsec);
#endif
  }
};

// Read by the worker thread of the fog-of-war task as well as the main thread.
std::atomic<IPlatCycleCounter*> g_installed{nullptr};
}  // namespace

IPlatCycleCounter& TimeStampCounter() {
  static CTimeStampCounter counter;
  return counter;
}

uint64_t ReadCycles() {
  // Acquire pairs with the release in SetCycleCounter, so a thread that sees a new counter also
  // sees it fully built.
  IPlatCycleCounter* counter = g_installed.load(std::memory_order_acquire);
  return counter != nullptr ? counter->ReadCycles() : TimeStampCounter().ReadCycles();
}

IPlatCycleCounter* SetCycleCounter(IPlatCycleCounter* counter) {
  // The exchange stores the new pointer and returns the old one in a single step, so the caller
  // can put it back later.
  return g_installed.exchange(counter, std::memory_order_acq_rel);
}

}  // namespace plat
