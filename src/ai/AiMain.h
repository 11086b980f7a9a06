#pragma once
// The computer players of a running game. So far the least form: the state
// switch and chunk 3000 of the simulation core's interface, plugged in at
// start-up.

#include "gd/core/GdComputerPlayers.h"

struct SGdPlugins;

class CAiMain : public CGdComputerPlayers {
 public:
  explicit CAiMain(uint32_t state = kStateOn) : CGdComputerPlayers(state) {}
};

// Plugs the computer players into the simulation.
void AiRegisterPlugins(SGdPlugins& plugins);
