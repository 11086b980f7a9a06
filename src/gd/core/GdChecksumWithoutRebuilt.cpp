#include "gd/core/GdChecksumWithoutRebuilt.h"

namespace {
// A mode of the thread's checksums, not game state: games on other threads
// keep their own.
thread_local int t_depth = 0;
}  // namespace

CGdChecksumWithoutRebuilt::CGdChecksumWithoutRebuilt() { ++t_depth; }
CGdChecksumWithoutRebuilt::~CGdChecksumWithoutRebuilt() { --t_depth; }
bool CGdChecksumWithoutRebuilt::IsActive() { return t_depth != 0; }
