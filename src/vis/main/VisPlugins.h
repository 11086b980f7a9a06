#pragma once
// What the visual world plugs into the simulation: the effects that game
// logic shows on a figure's visual twin (a fast worker building, the
// extinction scroll at the avatar).

struct SGdPlugins;

void VisRegisterPlugins(SGdPlugins& plugins);
