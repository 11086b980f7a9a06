#pragma once
// The floating-point mode of the simulation. Every entry into the simulation
// sets it so that all peers round alike and no operation traps: round to
// nearest, all exceptions masked. The denormal handling is left as it is.
// The previous mode is not restored.

#include <cstdint>

namespace plat {

void SetSimulationFloatMode();

// The raw control state (MXCSR on x86), for tests and diagnostics.
uint32_t GetFloatControl();
void SetFloatControl(uint32_t control);

}  // namespace plat
