/*
 * Raises SIGTRAP on the calling thread, a signal RunGuarded also handles.
 */
#include "platform/Debugger.h"

#include <csignal>

namespace plat {

void DebugBreak() { std::raise(SIGTRAP); }

}  // namespace plat
