#pragma once
// The images of the dev game folder: placeholders that look like what they
// stand for (a button, a panel, a background), cursors drawn as shapes, all
// computed from the file name alone so that a rerun writes the same bytes.

#include <cstdint>
#include <string>
#include <vector>

struct SDevImage {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint32_t> argb;  // row by row from the top
};

// A 32-bit uncompressed TGA with its origin at the top left.
std::string DevTgaBytes(const SDevImage& image);
// A 24-bit uncompressed BMP, rows from the bottom (alpha dropped).
std::string DevBmpBytes(const SDevImage& image);
// A baseline JPEG (the credits read their backgrounds as JPEG).
std::string DevJpegBytes(const SDevImage& image);

// 32 x 32: an arrow for cursors whose hot spot is the corner, a ring for
// centred ones; coloured by what the name says (possible, enabled and
// friendly green, impossible, disabled, bad and enemy red, busy amber).
SDevImage DevCursorImage(const std::string& cursorName, bool centred);
// By the kind the file name suggests: buttons (up, over, down), panels and
// boxes, backgrounds, logos, anything else a framed tile.
SDevImage DevPlaceholderImage(const std::string& path);
// The credits' slide show: picture `index` of a few, told apart by colour.
SDevImage DevCreditsBackground(int index);
