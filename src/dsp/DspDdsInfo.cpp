/*
 * Reads a DDS header from a stream and works out its texture kind, its pixel format and where each
 * mip level lies. Read checks the two leading words, takes the rest in stream order and then calls
 * Parse, which needs nothing but the header. Parse works in a fixed order: the extents come first,
 * then the format, whose bits per pixel and smallest edge feed the level sizes. Byte counts are
 * computed in 128 bits and held to 64, so huge extents cannot wrap.
 */
#include "dsp/DspDdsInfo.h"

#include <algorithm>
#include <iterator>

#include "base/BaseStream.h"
#include "platform/display/DspPixelFormat.h"

namespace {

struct STemplate {
  // The eight words stand in the order of SDspDdsPixelFormat: size, flags, fourCC, bit count, then
  // the red, green, blue and alpha masks.
  SDspDdsPixelFormat block;
  uint32_t format;
};
// The pixel-format blocks taken as they stand; any other word gives format 0.
constexpr STemplate kTemplates[] = {
    {{32, 0x2, 0, 8, 0, 0, 0, 0xFF}, kDspPfA8},
    {{32, 0x20000, 0, 8, 0xFF, 0, 0, 0}, kDspPfL8},
    {{32, 0x20001, 0, 16, 0xFF, 0, 0, 0xFF00}, kDspPfA8L8},
    {{32, 0x41, 0, 16, 0x7C00, 0x3E0, 0x1F, 0x8000}, kDspPfA1R5G5B5},
    {{32, 0x41, 0, 16, 0xF00, 0xF0, 0xF, 0xF000}, kDspPfA4R4G4B4},
    {{32, 0x40, 0, 16, 0xF800, 0x7E0, 0x1F, 0}, kDspPfR5G6B5},
    {{32, 0x40, 0, 24, 0xFF0000, 0xFF00, 0xFF, 0}, kDspPfR8G8B8},
    {{32, 0x41, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000}, kDspPfA8R8G8B8},
};

uint32_t ReadU32(CBaseStreamInput& stream) { return StreamRead<uint32_t>(stream); }

// A header's words can describe more bytes than 64 bits hold (three 32-bit
// extents): such sizes stay at the largest value, which no file reaches, so
// they neither wrap to small ones nor divide by a wrapped zero.
using U128 = unsigned __int128;
uint64_t Saturated(U128 v) { return v > UINT64_MAX ? UINT64_MAX : static_cast<uint64_t>(v); }

// `size` scaled by the share of level i's extents in level 0's, in one
// division while the product fits, else one extent at a time.
uint64_t LevelShare(uint64_t size, const uint64_t (&part)[3], const uint64_t (&whole)[3]) {
  // No extent in `whole` is below 1, so the divisor is never 0, and three 32-bit extents need at
  // most 96 bits.
  const U128 partArea = U128(part[0]) * part[1] * part[2], wholeArea = U128(whole[0]) * whole[1] * whole[2];
  U128 product = 0;
  if (!__builtin_mul_overflow(U128(size), partArea, &product)) return static_cast<uint64_t>(product / wholeArea);
  U128 share = size;
  // Dividing after each axis keeps the product within 96 bits, at the price of rounding down up to
  // three times.
  for (int axis = 0; axis < 3; ++axis) share = share * part[axis] / whole[axis];
  return static_cast<uint64_t>(share);
}

}  // namespace

void SDspDdsInfo::Read(CBaseStreamInputSeekable& stream) {
  const uint32_t start = stream.Tell();
  valid = false;
  try {
    magic = ReadU32(stream);
    header.size = ReadU32(stream);
    // A mismatch rewinds the stream but leaves the two words read in place, so callers must go by
    // `valid`.
    if (magic != kMagic || header.size != 124) {
      stream.Seek(start);
      return;
    }
    SDspDdsHeader& h = header;
    h.flags = ReadU32(stream);
    h.height = ReadU32(stream);
    h.width = ReadU32(stream);
    h.pitchOrLinearSize = ReadU32(stream);
    h.depth = ReadU32(stream);
    h.mipMapCount = ReadU32(stream);
    for (uint32_t& r : h.reserved1) r = ReadU32(stream);
    SDspDdsPixelFormat& p = h.pixelFormat;
    // The order of these pointers is the order of the words in the stream.
    for (uint32_t* field : {&p.size, &p.flags, &p.fourCC, &p.bitCount, &p.redMask, &p.greenMask, &p.blueMask,
                            &p.alphaMask}) {
      *field = ReadU32(stream);
    }
    for (uint32_t* field : {&h.caps, &h.caps2, &h.caps3, &h.caps4, &h.reserved2}) *field = ReadU32(stream);
  } catch (const CBaseStreamException&) {
    stream.Seek(start);
    return;
  }
  valid = true;
  Parse();
}

// Every derived value is reset first, so Parse can run again on a changed header, and levels
// beyond the count stay 0.
void SDspDdsInfo::Parse() {
  const SDspDdsHeader& h = header;
  width = height = depth = 0;
  mipCount = 0;
  kind = 0;
  format = 0;
  bitsPerPixel = 0;
  minimumEdge = 1;
  linearSize = 0;
  faceCount = 1;
  totalSize = 0;
  std::fill(std::begin(levelSize), std::end(levelSize), 0);
  std::fill(std::begin(levelOffset), std::end(levelOffset), 0);

  // When both caps2 bits are set, 3 wins over 4.
  if (h.caps & 0x1000) kind = (h.caps2 & 0x200000) ? 3 : (h.caps2 & 0x200) ? 4 : 2;
  if (h.flags & 0x4) width = h.width;
  if (h.flags & 0x2) height = h.height;
  if (h.flags & 0x800000) depth = h.depth;
  // Only the low 16 bits are kept: 0x10000 becomes 0, which counts as one level below.
  if (h.flags & 0x20000) mipCount = static_cast<uint16_t>(h.mipMapCount);
  if (h.flags & 0x80000) {
    linearSize = h.pitchOrLinearSize;
  } else if (h.flags & 0x8) {
    // The pitch covers one row, so `height` must be set by now.
    linearSize = static_cast<uint64_t>(h.pitchOrLinearSize) * height;
  }
  if (h.flags & 0x1000) {
    for (const STemplate& t : kTemplates) {
      // All eight words must match, the block's size and flags included.
      if (t.block.bitCount == h.pixelFormat.bitCount && t.block == h.pixelFormat) {
        format = t.format;
        bitsPerPixel = static_cast<uint16_t>(h.pixelFormat.bitCount);
        break;
      }
    }
    if (format == 0) {
      switch (h.pixelFormat.fourCC) {
        case D3DFMT_DXT1: format = kDspPfDXT1; bitsPerPixel = 4; break;
        case D3DFMT_DXT2: format = kDspPfDXT2; bitsPerPixel = 8; break;
        case D3DFMT_DXT3: format = kDspPfDXT3; bitsPerPixel = 8; break;
        case D3DFMT_DXT4: format = kDspPfDXT4; bitsPerPixel = 8; break;
        case D3DFMT_DXT5: format = kDspPfDXT5; bitsPerPixel = 8; break;
        default: break;
      }
      // These formats store blocks of 4 x 4 pixels, so even a 1 x 1 level takes a whole block.
      if (format != 0) minimumEdge = 4;
    }
  }
  const uint64_t w0 = std::max(width, minimumEdge), h0 = std::max(height, minimumEdge);
  const uint64_t e0 = std::max(depth, 1u);
  // A 256 x 256 DXT1 image without a stated size gets 4 x 256 x 256 / 8 = 32768 bytes; level 1
  // then gets 8192, and the 4 x 4, 2 x 2 and 1 x 1 levels 8 each.
  if (linearSize == 0) linearSize = Saturated(U128(bitsPerPixel) * w0 * e0 * h0 / 8);
  if (mipCount == 0) mipCount = 1;
  // mipCount itself may stay above kMaxLevels; only the arrays are bounded.
  const uint32_t levels = std::min<uint32_t>(mipCount, kMaxLevels);
  uint64_t offset = 0;
  for (uint32_t i = 0; i < levels; ++i) {
    const uint64_t wi = std::max(width >> i, minimumEdge), hi = std::max(height >> i, minimumEdge);
    const uint64_t ei = std::max(depth >> i, 1u);
    levelSize[i] = LevelShare(linearSize, {wi, hi, ei}, {w0, h0, e0});
    levelOffset[i] = offset;
    offset = Saturated(U128(offset) + levelSize[i]);
  }
  faceCount = kind == 4 ? 6 : 1;
  // Level offsets count from the start of one face's pixels, without the header; the total covers
  // every face.
  totalSize = Saturated(U128(offset) * faceCount);
}
