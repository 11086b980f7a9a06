// One peer's lockstep message handling over a fake session: see
// LogLockstepPeer.h, which the seeds' test runs too.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "FuzzScratch.h"
#include "LogLockstepPeer.h"
#include "base/DbgLogger.h"

namespace {
// The logger keeps its lines in a history (and, without a user folder, a
// pending list) that fills over the first inputs: while it grows, inputs
// allocate more than they free, and libFuzzer then runs a leak check after
// each (nine tenths of an input's time). A rules file passing nothing but
// errors of a module no one logs under keeps both empty; the lines are
// still formatted.
void QuietLogger() {
  static const bool done = [] {
    const CFuzzScratch scratch("LogLockstepPeerFuzz");
    std::ofstream(scratch.Path() / "logconfig.xml")
        << "<config><log><rules><rule module=\"FUZZ\" warnlevel=\"ERROR\" output=\"CONSOLE\"/></rules></log></config>";
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(scratch.Path());
    CDbgLogger::Instance();
    std::filesystem::current_path(before);
    return true;
  }();
  (void)done;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  QuietLogger();
  LogLockstepPeerRun(data, size);
  return 0;
}
