/*
 * Turns an A8R8G8B8 colour, or a depth and stencil pair, into the bytes of one pixel in an image's
 * own format. Integer values are put together first and then stored low byte first. The caller
 * works out the pixel's address and must make sure that a whole pixel fits there, since the
 * writers take the image just for its format. SameLayout tells when pixels can be copied without
 * such a conversion.
 */
#include "platform/display/DspRecordResources.h"

#include <algorithm>
#include <cstring>

namespace dsp_record {

namespace {

// Keeps the top bits of an 8-bit channel, cutting off rather than rounding: 0xFF in 5 bits is 31,
// 0x80 is 16 and 0x07 is 0.
uint32_t Channel(uint32_t color, int shift, int bits) { return ((color >> shift) & 0xFF) >> (8 - bits); }

}  // namespace

void WritePixel(SImage& image, uint8_t* at, uint32_t color) {
  const uint32_t a = color >> 24, r = (color >> 16) & 0xFF, g = (color >> 8) & 0xFF, b = color & 0xFF;
  auto put16 = [&](uint32_t v) {
    at[0] = static_cast<uint8_t>(v);
    at[1] = static_cast<uint8_t>(v >> 8);
  };
  auto put32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(v >> (8 * i));
  };
  switch (image.format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
      put32(color);
      break;
    case D3DFMT_A8B8G8R8:
    case D3DFMT_X8B8G8R8:
      // Red and blue trade places: 0xFF112233 becomes 0xFF332211, in memory 11 22 33 FF.
      put32((a << 24) | (b << 16) | (g << 8) | r);
      break;
    case D3DFMT_R8G8B8:
      at[0] = static_cast<uint8_t>(b);
      at[1] = static_cast<uint8_t>(g);
      at[2] = static_cast<uint8_t>(r);
      break;
    case D3DFMT_R5G6B5:
      // For 0xFFFF8000 the channels are 31, 32 and 0, which gives 0xFC00.
      put16((Channel(color, 16, 5) << 11) | (Channel(color, 8, 6) << 5) | Channel(color, 0, 5));
      break;
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
      // One bit of alpha is its top bit, so 0x80 and above are opaque and 0x7F is not.
      put16((Channel(color, 24, 1) << 15) | (Channel(color, 16, 5) << 10) | (Channel(color, 8, 5) << 5) |
            Channel(color, 0, 5));
      break;
    case D3DFMT_A4R4G4B4:
    case D3DFMT_X4R4G4B4:
      put16((Channel(color, 24, 4) << 12) | (Channel(color, 16, 4) << 8) | (Channel(color, 8, 4) << 4) |
            Channel(color, 0, 4));
      break;
    case D3DFMT_A8:
      at[0] = static_cast<uint8_t>(a);
      break;
    case D3DFMT_L8:
      // Luminance is taken from red alone, so it is exact just for greys.
      at[0] = static_cast<uint8_t>(r);
      break;
    case D3DFMT_R32F: {
      const float f = static_cast<float>(r) / 255.0f;
      // Copied as bytes, since the address need not be aligned for a float.
      std::memcpy(at, &f, 4);
      break;
    }
    case D3DFMT_A32B32G32R32F: {
      const float f[4] = {static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f,
                          static_cast<float>(b) / 255.0f, static_cast<float>(a) / 255.0f};
      std::memcpy(at, f, 16);
      break;
    }
    default: {
      // Other formats keep the colour's bytes as far as the pixel reaches.
      const uint32_t n = image.BytesPerPixel();
      for (uint32_t i = 0; i < n; ++i) at[i] = i < 4 ? static_cast<uint8_t>(color >> (8 * i)) : 0;
      break;
    }
  }
}

void WriteDepth(SImage& image, uint8_t* at, float z, uint32_t stencil, uint32_t flags) {
  // Converting a float beyond the integer's range is undefined, so depth is limited before it is
  // scaled.
  z = std::clamp(z, 0.0f, 1.0f);
  uint32_t value = 0;
  switch (image.format) {
    case D3DFMT_D16: {
      if (!(flags & D3DCLEAR_ZBUFFER)) return;
      const uint32_t v = static_cast<uint32_t>(z * 65535.0f + 0.5f);
      at[0] = static_cast<uint8_t>(v);
      at[1] = static_cast<uint8_t>(v >> 8);
      return;
    }
    case D3DFMT_D32:
      if (!(flags & D3DCLEAR_ZBUFFER)) return;
      // Needs double: as a float 4294967295 rounds up to 2^32, and z = 1 would overflow the
      // conversion.
      value = static_cast<uint32_t>(static_cast<double>(z) * 4294967295.0 + 0.5);
      break;
    default: {
      // The old value is read first so that a clear of depth alone keeps the stencil, and the
      // reverse. Depth fills the low 24 bits and stencil the top 8: z = 1 with stencil 5 gives
      // 0x05FFFFFF.
      std::memcpy(&value, at, 4);
      if (flags & D3DCLEAR_ZBUFFER) {
        value = (value & 0xFF000000u) | static_cast<uint32_t>(static_cast<double>(z) * 16777215.0 + 0.5);
      }
      if ((flags & D3DCLEAR_STENCIL) && image.format != D3DFMT_D24X8) {
        value = (value & 0x00FFFFFFu) | ((stencil & 0xFF) << 24);
      }
      break;
    }
  }
  for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

bool SameLayout(EDspD3DFormat a, EDspD3DFormat b) {
  if (a == b) return true;
  // X formats are mapped to their A twins, as both place the colour channels alike. Only the two
  // 32-bit pairs are treated so; X1R5G5B5 and A1R5G5B5 count as different.
  auto x = [](EDspD3DFormat f) {
    return f == D3DFMT_X8R8G8B8 ? D3DFMT_A8R8G8B8 : f == D3DFMT_X8B8G8R8 ? D3DFMT_A8B8G8R8 : f;
  };
  return x(a) == x(b);
}

}  // namespace dsp_record
