#pragma once
// Image files for display tests, written byte by byte independently of the
// readers under test: DDS (every pixel-format template and DXT1-5 through a
// small block encoder; cube, volume and mip chains), TGA and BMP. Pixels come
// from a function of (face, level, x, y, z) in A8R8G8B8.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/display/DspDevice9Types.h"

using TestPixelFn = std::function<uint32_t(uint32_t face, uint32_t level, uint32_t x, uint32_t y, uint32_t z)>;

// A deterministic pattern that differs per face, level and texel.
uint32_t TestPattern(uint32_t face, uint32_t level, uint32_t x, uint32_t y, uint32_t z);

struct STestDdsSpec {
  EDspD3DFormat format = D3DFMT_A8R8G8B8;  // a template format or DXT1-5
  uint32_t width = 4, height = 4;
  uint32_t depth = 0;    // > 0: a volume
  bool cube = false;
  uint32_t levels = 1;   // levels written
  int64_t headerMips = -1;        // the mip-count word (-1: levels)
  bool linearSizeFlag = true;     // pitch-or-linear-size word flagged as linear size
  int64_t linearSize = -1;        // the word's value (-1: level 0's size)
  uint32_t truncateBy = 0;        // bytes cut off the end
  TestPixelFn pixels = TestPattern;
};

// The file's bytes.
std::string TestWriteDds(const STestDdsSpec& spec);
// The texels as a device reads them back: uncompressed in the file's layout
// converted to A8R8G8B8, DXT by decoding the encoder's blocks.
std::vector<uint32_t> TestExpectedLevel(const STestDdsSpec& spec, uint32_t face, uint32_t level);

// One 4 x 4 block of A8R8G8B8 texels (row by row) encoded as DXT1-5.
std::vector<uint8_t> TestEncodeDxtBlock(EDspD3DFormat format, const uint32_t texels[16]);

struct STestTgaSpec {
  uint32_t width = 4, height = 4;
  uint32_t bits = 32;       // 8 (grey), 16, 24, 32
  bool rle = false;
  bool topOrigin = false;
  bool rightToLeft = false;
  int alphaBits = -1;  // the descriptor's alpha bits; -1: the depth's own (8, 1, 0)
  TestPixelFn pixels = TestPattern;
};
std::string TestWriteTga(const STestTgaSpec& spec);

struct STestBmpSpec {
  uint32_t width = 4, height = 4;
  uint32_t bits = 24;  // 24 or 32
  bool topDown = false;
  TestPixelFn pixels = TestPattern;
};
std::string TestWriteBmp(const STestBmpSpec& spec);
