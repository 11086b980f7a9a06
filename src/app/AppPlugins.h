#pragma once
// The one place where the game's subsystems plug their classes into the
// simulation core, once at start-up before any game.

void InstallGamePlugins();
