#pragma once
// The terrain textures of the dev game folder: the transition texture the
// near terrain reads its layer weights from, and the 32 textures a new
// world names ("base/gfx/terrain/westguards/terrain_westguards_NN"), each a
// ground colour with a little grain so slopes and tiling show.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// (path below the game folder, file bytes) of every terrain texture.
std::vector<std::pair<std::string, std::string>> DevTerrainFiles();
// The transition texture alone ("base/gfx/terrain/smooth_transition.dds"),
// for folders whose ground textures come from elsewhere (the skirmish's
// content, which is written without the display's code).
std::pair<std::string, std::string> DevTerrainTransitionFile();
