// One peer's lockstep message handling over a fake session: see
// LogLockstepPeer.h, which the seeds' test runs too.
#include <cstddef>
#include <cstdint>

#include "FuzzQuietLogger.h"
#include "LogLockstepPeer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzQuietLogger("LogLockstepPeerFuzz");
  LogLockstepPeerRun(data, size);
  return 0;
}
