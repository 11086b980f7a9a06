#pragma once
// Path finding's classes in the plug-in record: the game's path grid and the
// ground path followers.

struct SGdPlugins;

void PathRegisterPlugins(SGdPlugins& plugins);
