#pragma once
// The processor's cycle counter, read for the time slices of background work
// spread over frames (fog of war, sun shadow). Budgets are in cycles, so
// tests put a counter in its place that advances a fixed amount per read and
// makes every slice the same on every machine.

#include <cstdint>

namespace plat {

class IPlatCycleCounter {
 public:
  virtual ~IPlatCycleCounter() = default;
  virtual uint64_t ReadCycles() = 0;
};

// The time-stamp counter where the processor has one, else the monotonic
// clock in nanoseconds.
IPlatCycleCounter& TimeStampCounter();

// The counter in use (the time-stamp counter unless one is installed).
uint64_t ReadCycles();
// Installs a counter (null restores the time-stamp counter) and returns the
// previous one, also null for the time-stamp counter. Not for use while
// another thread reads.
IPlatCycleCounter* SetCycleCounter(IPlatCycleCounter* counter);

}  // namespace plat
