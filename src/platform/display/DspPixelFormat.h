#pragma once
// The engine's pixel-format codes, their device formats, and the memory layout
// of every device format: bits per pixel, compressed block sizes, row pitch
// and level sizes, and a CPU decoder of DXT1-5 blocks for read-backs.

#include <cstdint>
#include <vector>

#include "platform/display/DspDevice9Types.h"

// Engine pixel-format codes 0x01-0x25 (stored in settings and display files).
enum EDspPixelFormat : uint32_t {
  kDspPfA8R8G8B8 = 0x01,
  kDspPfX8R8G8B8 = 0x02,
  kDspPfR5G6B5 = 0x03,
  kDspPfV8U8 = 0x04,
  kDspPfL6V5U5 = 0x05,
  kDspPfX8L8V8U8 = 0x06,
  kDspPfDXT1 = 0x07,
  kDspPfDXT2 = 0x08,
  kDspPfDXT3 = 0x09,
  kDspPfDXT4 = 0x0A,
  kDspPfDXT5 = 0x0B,
  kDspPfL8 = 0x0C,
  kDspPfP8 = 0x0D,
  kDspPfA8 = 0x0E,
  kDspPfA4L4 = 0x0F,
  kDspPfL16 = 0x10,
  kDspPfA8L8 = 0x11,
  kDspPfX1R5G5B5 = 0x12,
  kDspPfA1R5G5B5 = 0x13,
  kDspPfA4R4G4B4 = 0x14,
  kDspPfX4R4G4B4 = 0x15,
  kDspPfR8G8B8 = 0x16,
  kDspPfA2B10G10R10 = 0x17,
  kDspPfA8B8G8R8 = 0x18,
  kDspPfX8B8G8R8 = 0x19,
  kDspPfG16R16 = 0x1A,
  kDspPfA2R10G10B10 = 0x1B,
  kDspPfA16B16G16R16 = 0x1C,
  kDspPfR32F = 0x1D,
  kDspPfG16R16F = 0x1E,
  kDspPfA16B16G16R16F = 0x1F,
  kDspPfA32B32G32R32F = 0x20,
  kDspPfD16 = 0x21,
  kDspPfD24X8 = 0x22,
  kDspPfD24S8 = 0x23,
  kDspPfD24X4S4 = 0x24,
  kDspPfD32 = 0x25,
};

// The device format of an engine code; D3DFMT_UNKNOWN for a code not in the table.
EDspD3DFormat DspPixelFormatToD3D(uint32_t code);
// The engine table's bits per pixel (0 for the compressed codes and unknown codes).
uint32_t DspPixelFormatBits(uint32_t code);
// The first engine code of a device format, 0 when none.
uint32_t DspPixelFormatFromD3D(EDspD3DFormat format);

// Memory layout of device formats. Compressed formats are stored in 4 x 4
// blocks: a pitch is the bytes of one row of blocks.
uint32_t DspFormatBitsPerPixel(EDspD3DFormat format);  // DXT1: 4, DXT2-5: 8, unknown: 0
uint32_t DspFormatBlockBytes(EDspD3DFormat format);    // DXT1: 8, DXT2-5: 16, else 0
bool DspFormatIsCompressed(EDspD3DFormat format);
bool DspFormatIsDepth(EDspD3DFormat format);
uint32_t DspFormatPitch(EDspD3DFormat format, uint32_t width);
uint32_t DspFormatRowCount(EDspD3DFormat format, uint32_t height);
uint64_t DspFormatLevelSize(EDspD3DFormat format, uint32_t width, uint32_t height, uint32_t depth = 1);
// The extent of a mip level (at least 1).
inline uint32_t DspMipExtent(uint32_t extent, uint32_t level) {
  const uint32_t e = level < 32 ? extent >> level : 0;
  return e ? e : 1;
}
// The number of levels of a full chain down to 1 x 1 x 1.
uint32_t DspFullMipCount(uint32_t width, uint32_t height, uint32_t depth = 1);

// Decodes one 4 x 4 block of DXT1-DXT5 into 16 A8R8G8B8 pixels, row by row.
// DXT2 and DXT4 (premultiplied) decode like DXT3 and DXT5.
void DspDecodeDxtBlock(EDspD3DFormat format, const uint8_t* block, uint32_t pixels[16]);
// Decodes an image of blocks (rows of DspFormatPitch bytes) into width x height
// A8R8G8B8 pixels; false for a format that is not compressed.
bool DspDecodeDxt(EDspD3DFormat format, const uint8_t* data, uint32_t width, uint32_t height,
                  std::vector<uint32_t>& pixels);
