#pragma once
// What the in-game interface does with campaign savegames when it saves,
// loads and switches maps. The running campaign's state is the savegame
// "workingset"; a chosen savegame is a copy of it.

#include <string>

// The key of a map's stored state: its file name without folder.
std::string LogMapStateName(const std::string& mapPath);
