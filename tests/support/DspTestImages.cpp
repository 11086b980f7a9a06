/*
 * Turns a pixel function into the bytes of a DDS, TGA or BMP file, and works out which texels a
 * DDS level should read back as. The writers build their output with Put, one little-endian field
 * at a time, so field order and widths are the file format itself. For DDS, LevelBytes produces
 * the data of one face and level, either as DXT blocks or packed by the masks from LayoutOf.
 * TestExpectedLevel goes through the same encoding and back, so its result already contains the
 * format's loss of precision. Nothing is kept between calls.
 */
#include "support/DspTestImages.h"

#include <algorithm>
#include <array>

#include "platform/display/DspPixelFormat.h"

namespace {

// Writes the low byte first whatever the host's byte order: 0x20534444 over 4 bytes becomes 44 44
// 53 20, which is "DDS ". At most 4 bytes, as a longer count would shift a 32-bit value too far.
void Put(std::string& out, uint32_t v, uint32_t bytes) {
  for (uint32_t i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Halves per level, rounding down but never below 1: an extent of 5 gives 5, 2, 1, 1.
uint32_t Extent(uint32_t e, uint32_t level) { return std::max(1u, e >> level); }

// The masks must be contiguous and at most 8 bits wide, because the packing code describes each by
// its lowest bit and its bit count. A zero mask means the channel is absent.
struct SLayout {
  uint32_t flags, bits, r, g, b, a;
};
// The DDS pixel-format block of each uncompressed format.
bool LayoutOf(EDspD3DFormat f, SLayout& l) {
  switch (f) {
    // In the flags, 0x2 marks alpha alone, 0x20000 luminance and 0x40 RGB; an added 0x1 says that
    // alpha bits accompany the colour.
    case D3DFMT_A8: l = {0x2, 8, 0, 0, 0, 0xFF}; return true;
    case D3DFMT_L8: l = {0x20000, 8, 0xFF, 0, 0, 0}; return true;
    case D3DFMT_A8L8: l = {0x20001, 16, 0xFF, 0, 0, 0xFF00}; return true;
    case D3DFMT_A1R5G5B5: l = {0x41, 16, 0x7C00, 0x3E0, 0x1F, 0x8000}; return true;
    case D3DFMT_A4R4G4B4: l = {0x41, 16, 0xF00, 0xF0, 0xF, 0xF000}; return true;
    case D3DFMT_R5G6B5: l = {0x40, 16, 0xF800, 0x7E0, 0x1F, 0}; return true;
    case D3DFMT_R8G8B8: l = {0x40, 24, 0xFF0000, 0xFF00, 0xFF, 0}; return true;
    case D3DFMT_A8R8G8B8: l = {0x41, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000}; return true;
    case D3DFMT_X8R8G8B8: l = {0x40, 32, 0xFF0000, 0xFF00, 0xFF, 0}; return true;
    default: return false;
  }
}

// Packs A8R8G8B8 into a layout by its masks (top bits of each channel).
uint32_t PackByMasks(const SLayout& l, uint32_t argb) {
  auto channel = [](uint32_t value8, uint32_t mask) -> uint32_t {
    // An absent channel has to leave here, since __builtin_ctz is undefined for 0.
    if (!mask) return 0;
    const uint32_t shift = static_cast<uint32_t>(__builtin_ctz(mask));
    const uint32_t width = static_cast<uint32_t>(__builtin_popcount(mask));
    // Red 200 in R5G6B5 has width 5 and shift 11: 200 >> 3 is 25, stored as 25 << 11 = 0xC800.
    return ((value8 >> (8 - width)) << shift) & mask;
  };
  const uint32_t a = argb >> 24, r = (argb >> 16) & 255, g = (argb >> 8) & 255, b = argb & 255;
  if (l.flags & 0x20000) {  // luminance: the red channel stands for it
    return channel(r, l.r) | channel(a, l.a);
  }
  return channel(r, l.r) | channel(g, l.g) | channel(b, l.b) | channel(a, l.a);
}

// Back to A8R8G8B8 the way a reader expands bits (replicated top bits).
uint32_t UnpackByMasks(const SLayout& l, uint32_t v) {
  auto channel = [](uint32_t value, uint32_t mask, uint32_t missing) -> uint32_t {
    if (!mask) return missing;
    const uint32_t shift = static_cast<uint32_t>(__builtin_ctz(mask));
    const uint32_t width = static_cast<uint32_t>(__builtin_popcount(mask));
    const uint32_t x = (value & mask) >> shift;
    // Rescales to 0..255, rounded to nearest. The 5-bit value 25 gives (25 * 255 + 15) / 31 = 206,
    // so a red of 200 reads back as 206.
    return (x * 255 + ((1u << width) - 1) / 2) / ((1u << width) - 1);
  };
  if (l.flags & 0x20000) {
    const uint32_t lum = channel(v, l.r, 0);
    return (channel(v, l.a, 255) << 24) | lum * 0x010101u;
  }
  if (l.flags == 0x2) return channel(v, l.a, 255) << 24;
  return (channel(v, l.a, 255) << 24) | (channel(v, l.r, 0) << 16) | (channel(v, l.g, 0) << 8) | channel(v, l.b, 0);
}

uint16_t To565(uint32_t argb) {
  return static_cast<uint16_t>((((argb >> 19) & 31) << 11) | (((argb >> 10) & 63) << 5) | ((argb >> 3) & 31));
}

// Weights of 3, 6 and 1 without a division; the result only ranks texels against each other.
uint32_t Luma(uint32_t argb) { return ((argb >> 16) & 255) * 3 + ((argb >> 8) & 255) * 6 + (argb & 255); }

std::vector<uint32_t> BlockTexels(const STestDdsSpec& spec, uint32_t face, uint32_t level, uint32_t bx, uint32_t by,
                                  uint32_t z) {
  std::vector<uint32_t> t(16);
  const uint32_t w = Extent(spec.width, level), h = Extent(spec.height, level);
  for (uint32_t y = 0; y < 4; ++y) {
    for (uint32_t x = 0; x < 4; ++x) {
      // Levels whose size is not a multiple of 4 repeat their last column and row. In a 2 x 2
      // level, columns 2 and 3 of the block copy column 1, so the pixel function is never asked
      // for a texel outside the level.
      t[y * 4 + x] = spec.pixels(face, level, std::min(bx + x, w - 1), std::min(by + y, h - 1), z);
    }
  }
  return t;
}

}  // namespace

// Each channel wraps at 256. Face changes red and blue, level changes green and blue, and z
// changes red alone. Texel x = 1 with everything else 0 gives 0xEE250000.
uint32_t TestPattern(uint32_t face, uint32_t level, uint32_t x, uint32_t y, uint32_t z) {
  const uint32_t r = (x * 37 + face * 40 + z * 11) & 255, g = (y * 53 + level * 70) & 255;
  const uint32_t b = (x * y * 7 + face * 90 + level * 13) & 255, a = (255 - x * 17 - y * 5) & 255;
  return (a << 24) | (r << 16) | (g << 8) | b;
}

// Returns 8 bytes for DXT1 and 16 for DXT2 to DXT5, whose alpha half comes before the colour half.
// DXT1 ignores the texels' alpha. DXT2 is encoded exactly like DXT3, and DXT4 like DXT5, with no
// premultiplying.
std::vector<uint8_t> TestEncodeDxtBlock(EDspD3DFormat format, const uint32_t texels[16]) {
  std::vector<uint8_t> out;
  if (format == D3DFMT_DXT2 || format == D3DFMT_DXT3) {
    for (int i = 0; i < 16; i += 2) {
      // The earlier texel takes the low half of the byte: alphas 0x80 and 0xFF give 0xF8.
      out.push_back(static_cast<uint8_t>((texels[i] >> 28) | ((texels[i + 1] >> 28) << 4)));
    }
  } else if (format == D3DFMT_DXT4 || format == D3DFMT_DXT5) {
    uint32_t lo = 255, hi = 0;
    for (int i = 0; i < 16; ++i) {
      lo = std::min(lo, texels[i] >> 24);
      hi = std::max(hi, texels[i] >> 24);
    }
    // The first endpoint must be strictly larger, or a decoder would switch to the mode with six
    // alpha values. Uniform alpha 255 becomes the pair 255, 254 and uniform 0 becomes 1, 0, so the
    // true value stays in the palette.
    if (hi == lo) hi = std::min(255u, lo + 1), lo = hi - 1;
    out.push_back(static_cast<uint8_t>(hi));
    out.push_back(static_cast<uint8_t>(lo));
    std::array<uint32_t, 8> palette{hi, lo};
    // Codes 0 and 1 are the endpoints themselves and 2 to 7 run from hi towards lo. For 255 and 0,
    // code 2 is 6 * 255 / 7 = 218 and code 7 is 36.
    for (uint32_t k = 1; k < 7; ++k) palette[k + 1] = ((7 - k) * hi + k * lo) / 7;
    uint64_t bits = 0;
    for (int i = 0; i < 16; ++i) {
      const uint32_t a = texels[i] >> 24;
      uint32_t best = 0;
      for (uint32_t k = 1; k < 8; ++k) {
        if (std::abs(static_cast<int>(palette[k]) - static_cast<int>(a)) <
            std::abs(static_cast<int>(palette[best]) - static_cast<int>(a))) {
          best = k;
        }
      }
      // Sixteen 3-bit codes fill 48 bits, so the shift reaches 45 and needs the 64-bit cast.
      bits |= static_cast<uint64_t>(best) << (3 * i);
    }
    for (int i = 0; i < 6; ++i) out.push_back(static_cast<uint8_t>(bits >> (8 * i)));
  }
  // Colour endpoints: the darkest and brightest texel, four-colour mode.
  uint32_t lo = texels[0], hi = texels[0];
  for (int i = 1; i < 16; ++i) {
    if (Luma(texels[i]) < Luma(lo)) lo = texels[i];
    if (Luma(texels[i]) > Luma(hi)) hi = texels[i];
  }
  uint16_t c0 = To565(hi), c1 = To565(lo);
  // The brighter texel need not have the larger 565 value: pure green is brighter than pure red by
  // Luma, yet packs to 0x07E0 against 0xF800. DXT1 uses four colours only when c0 > c1. The
  // palette below is built after this swap, so the codes follow the stored order.
  if (c0 < c1) std::swap(c0, c1);
  uint32_t indices = 0;
  // With equal endpoints all codes stay 0, which selects c0 in either DXT1 mode.
  if (c0 != c1) {
    auto rgb = [](uint16_t c) {
      return std::array<int, 3>{static_cast<int>(c >> 11) * 255 / 31, static_cast<int>((c >> 5) & 63) * 255 / 63,
                                static_cast<int>(c & 31) * 255 / 31};
    };
    const auto a = rgb(c0), b = rgb(c1);
    std::array<std::array<int, 3>, 4> palette{a, b, {}, {}};
    for (int ch = 0; ch < 3; ++ch) {
      palette[2][ch] = (2 * a[ch] + b[ch]) / 3;
      palette[3][ch] = (a[ch] + 2 * b[ch]) / 3;
    }
    for (int i = 0; i < 16; ++i) {
      const int t[3] = {static_cast<int>((texels[i] >> 16) & 255), static_cast<int>((texels[i] >> 8) & 255),
                        static_cast<int>(texels[i] & 255)};
      uint32_t best = 0;
      int bestDistance = 1 << 30;
      for (uint32_t k = 0; k < 4; ++k) {
        int d = 0;
        for (int ch = 0; ch < 3; ++ch) d += (t[ch] - palette[k][ch]) * (t[ch] - palette[k][ch]);
        if (d < bestDistance) bestDistance = d, best = k;
      }
      indices |= best << (2 * i);
    }
  }
  for (uint32_t v : {static_cast<uint32_t>(c0), static_cast<uint32_t>(c1)}) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
  }
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(indices >> (8 * i)));
  return out;
}

namespace {

// The bytes of one level of one face (slices one after the other).
std::string LevelBytes(const STestDdsSpec& spec, uint32_t face, uint32_t level) {
  std::string out;
  const uint32_t w = Extent(spec.width, level), h = Extent(spec.height, level);
  const uint32_t d = spec.depth ? Extent(spec.depth, level) : 1;
  SLayout layout;
  for (uint32_t z = 0; z < d; ++z) {
    if (DspFormatIsCompressed(spec.format)) {
      // Each slice is cut into blocks separately, and a level under 4 texels wide or high still
      // takes a whole block. A width of 5 takes two.
      for (uint32_t by = 0; by < h; by += 4) {
        for (uint32_t bx = 0; bx < w; bx += 4) {
          const auto block = TestEncodeDxtBlock(spec.format, BlockTexels(spec, face, level, bx, by, z).data());
          out.append(block.begin(), block.end());
        }
      }
    } else if (LayoutOf(spec.format, layout)) {
      for (uint32_t y = 0; y < h; ++y) {
        // Rows follow each other without padding, even for 24-bit texels.
        for (uint32_t x = 0; x < w; ++x) Put(out, PackByMasks(layout, spec.pixels(face, level, x, y, z)), layout.bits / 8);
      }
    }
  }
  return out;
}

}  // namespace

std::string TestWriteDds(const STestDdsSpec& spec) {
  const bool compressed = DspFormatIsCompressed(spec.format);
  // Encoded here only for its size, which is the default for the linear-size word.
  std::string level0 = LevelBytes(spec, 0, 0);
  std::string out;
  Put(out, 0x20534444, 4);
  Put(out, 124, 4);
  // A given headerMips sets the mip-count flag even for a single level. The header may thus claim
  // a different number of levels from the one written below.
  uint32_t flags = 0x1007 | (spec.levels > 1 || spec.headerMips >= 0 ? 0x20000 : 0) | (spec.depth ? 0x800000 : 0);
  if (spec.linearSizeFlag) flags |= 0x80000;
  Put(out, flags, 4);
  Put(out, spec.height, 4);
  Put(out, spec.width, 4);
  Put(out, spec.linearSizeFlag ? static_cast<uint32_t>(spec.linearSize >= 0 ? spec.linearSize : level0.size()) : 0, 4);
  Put(out, spec.depth, 4);
  Put(out, static_cast<uint32_t>(spec.headerMips >= 0 ? spec.headerMips : spec.levels), 4);
  for (int i = 0; i < 11; ++i) Put(out, 0, 4);
  SLayout layout{};
  Put(out, 32, 4);
  if (compressed) {
    Put(out, 0x4, 4);
    Put(out, static_cast<uint32_t>(spec.format), 4);
    for (int i = 0; i < 5; ++i) Put(out, 0, 4);
  } else {
    LayoutOf(spec.format, layout);
    Put(out, layout.flags, 4);
    Put(out, 0, 4);
    for (uint32_t v : {layout.bits, layout.r, layout.g, layout.b, layout.a}) Put(out, v, 4);
  }
  Put(out, 0x1000 | (spec.levels > 1 ? 0x400008 : 0) | (spec.cube ? 0x8 : 0), 4);
  Put(out, spec.cube ? 0xFE00 : spec.depth ? 0x200000 : 0, 4);
  for (int i = 0; i < 3; ++i) Put(out, 0, 4);
  // A face's whole mip chain precedes the next face.
  for (uint32_t face = 0; face < (spec.cube ? 6u : 1u); ++face) {
    for (uint32_t level = 0; level < spec.levels; ++level) out += LevelBytes(spec, face, level);
  }
  // The cut can reach into the header. Capping it at the file's size keeps the subtraction from
  // wrapping, so an oversized cut leaves an empty string.
  out.resize(out.size() - std::min<size_t>(spec.truncateBy, out.size()));
  return out;
}

std::vector<uint32_t> TestExpectedLevel(const STestDdsSpec& spec, uint32_t face, uint32_t level) {
  const uint32_t w = Extent(spec.width, level), h = Extent(spec.height, level);
  // Room for one slice only; the uncompressed path below samples z = 0.
  std::vector<uint32_t> texels(static_cast<size_t>(w) * h);
  if (DspFormatIsCompressed(spec.format)) {
    const std::string bytes = LevelBytes(spec, face, level);
    DspDecodeDxt(spec.format, reinterpret_cast<const uint8_t*>(bytes.data()), w, h, texels);
    return texels;
  }
  SLayout layout{};
  LayoutOf(spec.format, layout);
  for (uint32_t y = 0; y < h; ++y) {
    for (uint32_t x = 0; x < w; ++x) {
      uint32_t v = UnpackByMasks(layout, PackByMasks(layout, spec.pixels(face, level, x, y, 0)));
      if (layout.a == 0 && !(layout.flags & 0x2)) v |= 0xFF000000u;
      texels[static_cast<size_t>(y) * w + x] = v;
    }
  }
  return texels;
}

std::string TestWriteTga(const STestTgaSpec& spec) {
  std::string out;
  // Type 3 is grey and 2 is true colour, with 8 added for run-length coding, so a 32-bit RLE file
  // has type 10.
  const uint32_t type = (spec.bits == 8 ? 3 : 2) + (spec.rle ? 8 : 0);
  Put(out, 0, 1);
  Put(out, 0, 1);
  Put(out, type, 1);
  Put(out, 0, 4);
  Put(out, 0, 1);
  Put(out, 0, 4);
  Put(out, spec.width, 2);
  Put(out, spec.height, 2);
  Put(out, spec.bits, 1);
  const int alphaBits = spec.alphaBits >= 0 ? spec.alphaBits : spec.bits == 32 ? 8 : spec.bits == 16 ? 1 : 0;
  Put(out, (spec.topOrigin ? 0x20 : 0) | (spec.rightToLeft ? 0x10 : 0) | alphaBits, 1);
  std::vector<uint32_t> values;
  for (uint32_t row = 0; row < spec.height; ++row) {
    // The rows and columns are reordered to match the origin flags, so the picture looks the same
    // in every orientation. With a bottom origin and height 4, the first row stored is y = 3.
    const uint32_t y = spec.topOrigin ? row : spec.height - 1 - row;
    for (uint32_t column = 0; column < spec.width; ++column) {
      const uint32_t x = spec.rightToLeft ? spec.width - 1 - column : column;
      const uint32_t p = spec.pixels(0, 0, x, y, 0);
      switch (spec.bits) {
        case 8: values.push_back((p >> 16) & 255); break;
        case 16:
          values.push_back(((p >> 31) << 15) | (((p >> 19) & 31) << 10) | (((p >> 11) & 31) << 5) | ((p >> 3) & 31));
          break;
        // Put would drop the alpha byte anyway, but the run search compares these values, and
        // differing alpha would split runs of equal colour.
        case 24: values.push_back(p & 0xFFFFFF); break;
        default: values.push_back(p); break;
      }
    }
  }
  const uint32_t bytes = spec.bits / 8;
  if (!spec.rle) {
    for (uint32_t v : values) Put(out, v, bytes);
    return out;
  }
  // Runs of equal values as repeat packets, the rest as raw packets.
  size_t i = 0;
  while (i < values.size()) {
    // A packet holds at most 128 pixels, and runs may continue across the end of a row.
    size_t run = 1;
    while (i + run < values.size() && run < 128 && values[i + run] == values[i]) ++run;
    if (run > 1) {
      // The top bit marks a repeat and the rest is the count less one: a run of 5 gives 0x84.
      Put(out, 0x80 | (run - 1), 1);
      Put(out, values[i], bytes);
      i += run;
      continue;
    }
    size_t raw = 1;
    // A raw packet stops before the next equal pair, which then starts a repeat packet. The values
    // 1, 2, 3, 3 become a raw packet of two and a repeat of two.
    while (i + raw < values.size() && raw < 128 &&
           !(i + raw + 1 < values.size() && values[i + raw] == values[i + raw + 1])) {
      ++raw;
    }
    Put(out, static_cast<uint32_t>(raw - 1), 1);
    for (size_t k = 0; k < raw; ++k) Put(out, values[i + k], bytes);
    i += raw;
  }
  return out;
}

std::string TestWriteBmp(const STestBmpSpec& spec) {
  // Rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits take 15 bytes, stored as 16.
  const uint32_t rowBytes = (spec.width * spec.bits / 8 + 3) & ~3u;
  std::string out = "BM";
  Put(out, 54 + rowBytes * spec.height, 4);
  Put(out, 0, 4);
  Put(out, 54, 4);
  Put(out, 40, 4);
  Put(out, spec.width, 4);
  // A negative height is how BMP marks rows stored from the top down.
  Put(out, spec.topDown ? static_cast<uint32_t>(-static_cast<int32_t>(spec.height)) : spec.height, 4);
  Put(out, 1, 2);
  Put(out, spec.bits, 2);
  for (int i = 0; i < 6; ++i) Put(out, 0, 4);
  for (uint32_t row = 0; row < spec.height; ++row) {
    const uint32_t y = spec.topDown ? row : spec.height - 1 - row;
    const size_t start = out.size();
    for (uint32_t x = 0; x < spec.width; ++x) Put(out, spec.pixels(0, 0, x, y, 0), spec.bits / 8);
    out.resize(start + rowBytes, '\0');
  }
  return out;
}
