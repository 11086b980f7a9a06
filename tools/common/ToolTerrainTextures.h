#pragma once
// The ground textures a new world names, shared by the dev game folder and
// the skirmish's content: "base/gfx/terrain/westguards/terrain_westguards_NN.tga",
// each a ground colour with a little grain so slopes and tiling show, and the
// TGA writer they are written with. Computed from the slot alone, so a rerun
// writes the same bytes.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// A 32-bit uncompressed TGA with its origin at the top left; `argb` row by
// row from the top.
std::string ToolTgaBytes(uint32_t width, uint32_t height, const std::vector<uint32_t>& argb);

// An uncompressed 32-bit DDS (A8R8G8B8, one level) of the same texels, for
// the names that carry ".dds" (a name with an extension is looked up as it
// stands).
std::string ToolDdsBytes(uint32_t width, uint32_t height, const std::vector<uint32_t>& argb);

// The mean colour (0xAARRGGBB) of ground texture `slot` (0-31): its tone
// and variant, the grain left out.
uint32_t ToolGroundColour(uint32_t slot);

// The ground picture the skirmish tool paints into each dev map's picture
// folder ("<folder>/<map name>/UI/"); devdata turns it into the minimap's
// "minimap.jpg" beside it and deletes it.
inline constexpr const char* kToolMapGroundPicture = "minimap_ground.tga";

// (path below the game folder, file bytes) of the 32 ground textures.
std::vector<std::pair<std::string, std::string>> ToolGroundTextureFiles();
