/*
 * Translates between engine codes and device formats through one static table, works out how many
 * bytes an image takes, and unpacks DXT blocks into 32-bit pixels. The layout functions build on
 * each other: the block size tells whether a format is compressed, pitch and row count follow from
 * that, and the level size multiplies both by the depth. The image decoder walks the blocks,
 * unpacks each into a 16-pixel scratch array and copies the part that lies inside the image. No
 * state is kept between calls.
 */
#include "platform/display/DspPixelFormat.h"

#include <algorithm>
#include <iterator>

namespace {

struct SFormatRow {
  uint32_t code;
  EDspD3DFormat format;
  // 0 for the DXT rows, so a size in bytes must come from DspFormatBlockBytes for those and not
  // from this field.
  uint32_t bits;
};

// In the table's own order, which the reverse lookup searches.
constexpr SFormatRow kFormats[] = {
    {0x16, D3DFMT_R8G8B8, 24},        {0x01, D3DFMT_A8R8G8B8, 32},       {0x02, D3DFMT_X8R8G8B8, 32},
    {0x03, D3DFMT_R5G6B5, 16},        {0x0C, D3DFMT_L8, 8},              {0x0D, D3DFMT_P8, 8},
    {0x0E, D3DFMT_A8, 8},             {0x0F, D3DFMT_A4L4, 8},            {0x04, D3DFMT_V8U8, 16},
    {0x07, D3DFMT_DXT1, 0},           {0x08, D3DFMT_DXT2, 0},            {0x09, D3DFMT_DXT3, 0},
    {0x0A, D3DFMT_DXT4, 0},           {0x0B, D3DFMT_DXT5, 0},            {0x12, D3DFMT_X1R5G5B5, 16},
    {0x13, D3DFMT_A1R5G5B5, 16},      {0x14, D3DFMT_A4R4G4B4, 16},       {0x15, D3DFMT_X4R4G4B4, 16},
    {0x17, D3DFMT_A2B10G10R10, 32},   {0x18, D3DFMT_A8B8G8R8, 32},       {0x19, D3DFMT_X8B8G8R8, 32},
    {0x1A, D3DFMT_G16R16, 32},        {0x1B, D3DFMT_A2R10G10B10, 32},    {0x1C, D3DFMT_A16B16G16R16, 64},
    {0x10, D3DFMT_L16, 16},           {0x11, D3DFMT_A8L8, 16},           {0x05, D3DFMT_L6V5U5, 16},
    {0x06, D3DFMT_X8L8V8U8, 32},      {0x21, D3DFMT_D16, 16},            {0x22, D3DFMT_D24X8, 32},
    {0x23, D3DFMT_D24S8, 32},         {0x24, D3DFMT_D24X4S4, 32},        {0x25, D3DFMT_D32, 32},
    {0x1D, D3DFMT_R32F, 32},          {0x1E, D3DFMT_G16R16F, 32},        {0x1F, D3DFMT_A16B16G16R16F, 64},
    {0x20, D3DFMT_A32B32G32R32F, 128},
};

// A linear scan, because the rows are not sorted by code and a binary search would miss some. Null
// lets the callers choose their own fallback.
const SFormatRow* FindCode(uint32_t code) {
  for (const SFormatRow& r : kFormats) {
    if (r.code == code) return &r;
  }
  return nullptr;
}

// Repeats the top bits at the bottom so that both ends of the range map exactly: 31 gives 248 | 7
// = 255, and 16 gives 128 | 4 = 132. A plain shift would stop at 248.
uint32_t Expand5(uint32_t v) { return (v << 3) | (v >> 2); }
uint32_t Expand6(uint32_t v) { return (v << 2) | (v >> 4); }

// The parts are not masked, so each must already fit in 8 bits or it would spill into its
// neighbour.
uint32_t Pack(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return (a << 24) | (r << 16) | (g << 8) | b; }

// The colour half of a block: two 5:6:5 end points and 2-bit indices.
void DecodeColors(const uint8_t* block, bool allowTransparent, uint32_t out[16]) {
  // End points are stored low byte first. Their raw 16-bit values are kept because the comparison
  // of the two selects the palette mode below.
  const uint32_t c0 = block[0] | (block[1] << 8);
  const uint32_t c1 = block[2] | (block[3] << 8);
  uint32_t r[4], g[4], b[4], a[4] = {255, 255, 255, 255};
  r[0] = Expand5(c0 >> 11);
  g[0] = Expand6((c0 >> 5) & 63);
  b[0] = Expand5(c0 & 31);
  r[1] = Expand5(c1 >> 11);
  g[1] = Expand6((c1 >> 5) & 63);
  b[1] = Expand5(c1 & 31);
  // Four-colour mode puts two blends at thirds: red ends 255 and 0 give 170 and 85. With c0 <= c1
  // and transparency allowed, entry 2 is the midpoint (127 for the same ends) and entry 3 is black
  // with zero alpha.
  if (c0 > c1 || !allowTransparent) {
    r[2] = (2 * r[0] + r[1]) / 3;
    g[2] = (2 * g[0] + g[1]) / 3;
    b[2] = (2 * b[0] + b[1]) / 3;
    r[3] = (r[0] + 2 * r[1]) / 3;
    g[3] = (g[0] + 2 * g[1]) / 3;
    b[3] = (b[0] + 2 * b[1]) / 3;
  } else {
    r[2] = (r[0] + r[1]) / 2;
    g[2] = (g[0] + g[1]) / 2;
    b[2] = (b[0] + b[1]) / 2;
    r[3] = g[3] = b[3] = 0;
    a[3] = 0;
  }
  // Pixel 0 uses the lowest two bits; pixel 5, the second of the second row, uses bits 10 and 11.
  // The last byte is cast first so that the shift by 24 cannot run into the sign bit of an int.
  const uint32_t bits = block[4] | (block[5] << 8) | (block[6] << 16) | (static_cast<uint32_t>(block[7]) << 24);
  for (int i = 0; i < 16; ++i) {
    const uint32_t k = (bits >> (2 * i)) & 3;
    out[i] = Pack(a[k], r[k], g[k], b[k]);
  }
}

void SetAlpha(uint32_t& pixel, uint32_t alpha) { pixel = (pixel & 0x00FFFFFFu) | (alpha << 24); }

}  // namespace

EDspD3DFormat DspPixelFormatToD3D(uint32_t code) {
  const SFormatRow* r = FindCode(code);
  return r ? r->format : D3DFMT_UNKNOWN;
}

uint32_t DspPixelFormatBits(uint32_t code) {
  const SFormatRow* r = FindCode(code);
  return r ? r->bits : 0;
}

// Formats without a row, such as the two index formats, end at 0, which no row uses as its code.
uint32_t DspPixelFormatFromD3D(EDspD3DFormat format) {
  for (const SFormatRow& r : kFormats) {
    if (r.format == format) return r.code;
  }
  return 0;
}

uint32_t DspFormatBlockBytes(EDspD3DFormat format) {
  switch (format) {
    case D3DFMT_DXT1:
      return 8;
    case D3DFMT_DXT2:
    case D3DFMT_DXT3:
    case D3DFMT_DXT4:
    case D3DFMT_DXT5:
      return 16;
    default:
      return 0;
  }
}

bool DspFormatIsCompressed(EDspD3DFormat format) { return DspFormatBlockBytes(format) != 0; }

bool DspFormatIsDepth(EDspD3DFormat format) {
  return format == D3DFMT_D16 || format == D3DFMT_D24X8 || format == D3DFMT_D24S8 || format == D3DFMT_D24X4S4 ||
         format == D3DFMT_D32;
}

uint32_t DspFormatBitsPerPixel(EDspD3DFormat format) {
  // Compressed formats must be handled before the table lookup, which would report 0 bits for
  // them.
  if (const uint32_t block = DspFormatBlockBytes(format)) return block / 2;  // 16 pixels a block
  switch (format) {
    case D3DFMT_INDEX16:
      return 16;
    case D3DFMT_INDEX32:
      return 32;
    default:
      break;
  }
  return DspPixelFormatBits(DspPixelFormatFromD3D(format));
}

// A DXT1 row 5 pixels wide needs (5 + 3) / 4 = 2 blocks, so 16 bytes. Other formats round up to
// whole bytes with no further alignment: 5 pixels of 24 bits give 15. The product is taken in 64
// bits so that a large width does not overflow.
uint32_t DspFormatPitch(EDspD3DFormat format, uint32_t width) {
  if (const uint32_t block = DspFormatBlockBytes(format)) return std::max(1u, (width + 3) / 4) * block;
  return static_cast<uint32_t>((static_cast<uint64_t>(width) * DspFormatBitsPerPixel(format) + 7) / 8);
}

uint32_t DspFormatRowCount(EDspD3DFormat format, uint32_t height) {
  return DspFormatIsCompressed(format) ? std::max(1u, (height + 3) / 4) : height;
}

uint64_t DspFormatLevelSize(EDspD3DFormat format, uint32_t width, uint32_t height, uint32_t depth) {
  return static_cast<uint64_t>(DspFormatPitch(format, width)) * DspFormatRowCount(format, height) * depth;
}

// The largest extent alone sets the count: 256 x 64 halves from 256 to 1 in eight steps, giving 9
// levels. Zero extents count as 1.
uint32_t DspFullMipCount(uint32_t width, uint32_t height, uint32_t depth) {
  uint32_t extent = std::max({width, height, depth, 1u});
  uint32_t levels = 1;
  while (extent > 1) {
    extent >>= 1;
    ++levels;
  }
  return levels;
}

void DspDecodeDxtBlock(EDspD3DFormat format, const uint8_t* block, uint32_t pixels[16]) {
  if (format == D3DFMT_DXT1) {
    DecodeColors(block, true, pixels);
    return;
  }
  // Outside DXT1 the first 8 bytes hold alpha and the colours follow. Their palette always has
  // four colours, whatever the order of the end points.
  DecodeColors(block + 8, false, pixels);
  if (format == D3DFMT_DXT2 || format == D3DFMT_DXT3) {
    for (int i = 0; i < 16; ++i) {
      // Two pixels share a byte, the even one in the low half. Multiplying by 17 spreads 0-15 over
      // 0-255: 8 becomes 136 and 15 becomes 255.
      const uint32_t nibble = (block[i / 2] >> ((i & 1) * 4)) & 15;
      SetAlpha(pixels[i], nibble * 17);
    }
    return;
  }
  // DXT4/5: two alpha end points and 3-bit indices.
  const uint32_t a0 = block[0], a1 = block[1];
  uint32_t alpha[8] = {a0, a1};
  // The order of the end points selects the palette. 255 and 0 give six blends from 218 down to
  // 36; 0 and 255 give four blends from 51 to 204, with exact 0 and 255 in the last two places.
  if (a0 > a1) {
    for (uint32_t k = 1; k < 7; ++k) alpha[k + 1] = ((7 - k) * a0 + k * a1) / 7;
  } else {
    for (uint32_t k = 1; k < 5; ++k) alpha[k + 1] = ((5 - k) * a0 + k * a1) / 5;
    alpha[6] = 0;
    alpha[7] = 255;
  }
  // Sixteen 3-bit indices fill 48 bits and cross byte borders, so the six bytes are joined into
  // one integer first.
  uint64_t bits = 0;
  for (int i = 0; i < 6; ++i) bits |= static_cast<uint64_t>(block[2 + i]) << (8 * i);
  for (int i = 0; i < 16; ++i) SetAlpha(pixels[i], alpha[(bits >> (3 * i)) & 7]);
}

// The data must hold all blocks, including partly used ones at the right and bottom: a 5 x 5 DXT1
// image takes 2 x 2 blocks, 32 bytes. Pixels of a block beyond the image are dropped by the two
// inner loop conditions.
bool DspDecodeDxt(EDspD3DFormat format, const uint8_t* data, uint32_t width, uint32_t height,
                  std::vector<uint32_t>& pixels) {
  const uint32_t blockBytes = DspFormatBlockBytes(format);
  if (!blockBytes) return false;
  pixels.assign(static_cast<size_t>(width) * height, 0);
  const uint32_t blocksWide = std::max(1u, (width + 3) / 4);
  const uint32_t blocksHigh = std::max(1u, (height + 3) / 4);
  uint32_t block[16];
  for (uint32_t by = 0; by < blocksHigh; ++by) {
    for (uint32_t bx = 0; bx < blocksWide; ++bx) {
      DspDecodeDxtBlock(format, data + (static_cast<size_t>(by) * blocksWide + bx) * blockBytes, block);
      for (uint32_t y = 0; y < 4 && by * 4 + y < height; ++y) {
        for (uint32_t x = 0; x < 4 && bx * 4 + x < width; ++x) {
          pixels[static_cast<size_t>(by * 4 + y) * width + bx * 4 + x] = block[y * 4 + x];
        }
      }
    }
  }
  return true;
}

// The returned text is a string literal, so the caller never frees it. Codes without an entry give
// "Unknown", not null.
const char* DspResultName(DspResult result) {
  struct SName {
    DspResult result;
    const char* name;
  };
  static constexpr SName kNames[] = {
      {D3D_OK, "S_OK"},
      {D3DERR_WRONGTEXTUREFORMAT, "D3DERR_WRONGTEXTUREFORMAT"},
      {D3DERR_DRIVERINTERNALERROR, "D3DERR_DRIVERINTERNALERROR"},
      {D3DERR_NOTFOUND, "D3DERR_NOTFOUND"},
      {D3DERR_MOREDATA, "D3DERR_MOREDATA"},
      {D3DERR_DEVICELOST, "D3DERR_DEVICELOST"},
      {D3DERR_DEVICENOTRESET, "D3DERR_DEVICENOTRESET"},
      {D3DERR_NOTAVAILABLE, "D3DERR_NOTAVAILABLE"},
      {D3DERR_OUTOFVIDEOMEMORY, "D3DERR_OUTOFVIDEOMEMORY"},
      {D3DERR_INVALIDCALL, "D3DERR_INVALIDCALL"},
      {D3DERR_WASSTILLDRAWING, "D3DERR_WASSTILLDRAWING"},
      {E_OUTOFMEMORY, "E_OUTOFMEMORY"},
      {E_FAIL, "E_FAIL"},
  };
  const auto it = std::find_if(std::begin(kNames), std::end(kNames), [&](const SName& n) { return n.result == result; });
  return it != std::end(kNames) ? it->name : "Unknown";
}
