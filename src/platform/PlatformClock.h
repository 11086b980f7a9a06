#pragma once
// High-resolution clock behind the frame timer: a tick counter and its rate.
// Tests put a clock of their own in its place.

#include <cstdint>

namespace plat {

class IPlatClock {
 public:
  virtual ~IPlatClock() = default;
  virtual int64_t GetCounter() = 0;
  // Ticks per second.
  virtual int64_t GetFrequency() = 0;
};

// CLOCK_MONOTONIC in nanoseconds: never jumps with the wall clock.
IPlatClock& MonotonicClock();

}  // namespace plat
