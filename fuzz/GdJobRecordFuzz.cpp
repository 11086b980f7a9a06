// Savegame records of a figure's job chains, jobs and path followers of
// every kind, read, written again, checksummed and dumped (GdJobRecordLoad.h).
// Bad data must end in an exception, never a crash, a huge allocation or a
// half-built object.
#include <cstddef>
#include <cstdint>

#include "FuzzQuietLogger.h"
#include "GdJobRecordLoad.h"
#include "gd/GdPlugins.h"
#include "path/PathPlugins.h"

namespace {
void Install() {
  static const bool done = [] {
    SGdPlugins plugins = GdCorePlugins();
    PathRegisterPlugins(plugins);
    GdInstallPlugins(plugins);
    return true;
  }();
  (void)done;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzQuietLogger("GdJobRecordFuzz");
  Install();
  GdJobRecordLoad(data, size);
  return 0;
}
