#pragma once
// The walls of a 0.7 m cell that a third-person move slides along, by which
// of the cell's eight neighbours the figure cannot stand on (bit 0 (0, +1),
// then clockwise: bit 1 (+1, +1), bit 2 (+1, 0) ... bit 7 (-1, +1)). Each
// wall is a vertical plane through a point (relative to the cell's centre)
// with the normal it faces; an entry whose px is 1.1754944e-38 is empty.

#include <array>
#include <cstdint>

struct SGdThirdPersonWall {
  float px, pz, nx, nz;
};

const std::array<SGdThirdPersonWall, 4>& GdThirdPersonWallRow(uint8_t pattern);
