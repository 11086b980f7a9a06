/*
 * Gives a nanosecond count from one shared clock object, built on first use.
 */
#include "platform/PlatformClock.h"

#include <time.h>

namespace plat {
namespace {
class CMonotonicClock final : public IPlatClock {
 public:
  int64_t GetCounter() override {
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    // Widened before multiplying; 2 s and 5 ns give 2000000005.
    return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
  }
  int64_t GetFrequency() override { return 1000000000; }
};
}  // namespace

IPlatClock& MonotonicClock() {
  static CMonotonicClock clock;
  return clock;
}

}  // namespace plat
