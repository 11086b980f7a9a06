#pragma once
// Breaking into a debugger. (Whether one is attached: IsDebuggerAttached in
// PlatformThread.h.)

namespace plat {

// Raises a breakpoint trap. Under a debugger it stops there and goes on when
// continued; without one the trap ends the process, or takes the crash path
// inside a guarded function.
void DebugBreak();

}  // namespace plat
