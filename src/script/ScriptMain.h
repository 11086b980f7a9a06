#pragma once
// The script runtime of a running game. So far the least form: the step
// trigger, start-up and chunk 4000 of the simulation core's interface, plugged
// in at start-up.

#include "gd/core/GdScriptRuntime.h"

struct SGdPlugins;

class CScriptMain : public CGdScriptRuntime {};

// Plugs the script runtime into the simulation.
void ScriptRegisterPlugins(SGdPlugins& plugins);
