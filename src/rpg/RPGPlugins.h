#pragma once
// What the role-playing subsystem plugs into the simulation core.

struct SGdPlugins;

// Fills the slots of the players' role-playing records: a player without a
// record gets an empty one, and savegames read theirs as role-playing data.
void RPGRegisterPlugins(SGdPlugins& plugins);
