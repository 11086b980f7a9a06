#pragma once
// The texels of the terrain's transition texture ("smooth_transition.dds"):
// the near terrain program reads its layer weights there at the coordinates
// a vertex's slot value makes (fraction, whole part over three). Every code
// of the slot table is a triangle in that square whose corners carry the
// rank of their texture; a texel holds the barycentric weights of the
// triangle it lies in, rank 0 in red, rank 1 in blue and rank 2 in green,
// so a triangle of the terrain blends its layers smoothly from corner to
// corner. Content, not code: the dev game folder writes it as a file.

#include <cstdint>
#include <vector>

// size x size A8R8G8B8 texels (alpha 255), row 0 at coordinate v = 0.
std::vector<uint32_t> TrnBuildTransitionTexels(uint32_t size);
