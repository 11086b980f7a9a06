/*
 * Maps a device format to the OpenGL enums, swizzle and capability flags needed to create, fill
 * and sample a texture of it. Two helpers, one for colour and one for depth, build the rows once
 * into a function-local static array, and a lookup scans that array linearly. Callers get a
 * pointer into the array, so it stays valid until the program ends and must not be freed.
 */
#include "platform/display/gl/GlFormats.h"

namespace {

constexpr GLint kRGBA[4] = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};
// For formats whose GL storage has alpha where the device format has only padding bits: the
// X8R8G8B8 texel 0x00FF0000 reads as opaque red, not as transparent red.
constexpr GLint kRGB1[4] = {GL_RED, GL_GREEN, GL_BLUE, GL_ONE};

// An srgb of 0 marks a format without an sRGB form. A format of 0 marks block-compressed data,
// which goes through the compressed upload calls and needs no client type.
SGlFormat Row(EDspD3DFormat d3d, GLenum internal, GLenum srgb, GLenum format, GLenum type, const GLint (&sw)[4],
              bool renderable) {
  SGlFormat f;
  f.d3d = d3d;
  f.internal = internal;
  f.srgbInternal = srgb;
  f.format = format;
  f.type = type;
  for (int i = 0; i < 4; ++i) f.swizzle[i] = sw[i];
  f.renderable = renderable;
  return f;
}

// Leaves srgbInternal at 0, the swizzle at identity and renderable false, since that flag speaks
// of colour targets only.
SGlFormat Depth(EDspD3DFormat d3d, GLenum internal, GLenum format, GLenum type, bool stencil) {
  SGlFormat f;
  f.d3d = d3d;
  f.internal = internal;
  f.format = format;
  f.type = type;
  f.depth = true;
  f.stencil = stencil;
  return f;
}

// Colour formats in Direct3D's byte order: A8R8G8B8 is the 32-bit word
// 0xAARRGGBB, so its bytes in memory are B, G, R, A (GL_BGRA). Missing
// channels read as Direct3D reads them (1 for absent green, blue and alpha).
const SGlFormat* Table(size_t* count) {
  // Each entry names the stored channel that a read of red, green, blue or alpha returns. An L8
  // byte of 255 reads as (1, 1, 1, 1) and 0 as (0, 0, 0, 1).
  static const GLint kL[4] = {GL_RED, GL_RED, GL_RED, GL_ONE};
  static const GLint kA[4] = {GL_ZERO, GL_ZERO, GL_ZERO, GL_RED};
  // The A8L8 word 0xFF40 lies in memory as 40, FF, so luminance lands in red and alpha in green.
  static const GLint kAL[4] = {GL_RED, GL_RED, GL_RED, GL_GREEN};
  static const GLint kR1[4] = {GL_RED, GL_ONE, GL_ONE, GL_ONE};
  static const GLint kRG1[4] = {GL_RED, GL_GREEN, GL_ONE, GL_ONE};
  // DXT2 and DXT4 differ from DXT3 and DXT5 only in premultiplied alpha, not in block layout, so
  // each pair shares its GL formats.
  static const SGlFormat kTable[] = {
      Row(D3DFMT_A8R8G8B8, GL_RGBA8, GL_SRGB8_ALPHA8, GL_BGRA, GL_UNSIGNED_BYTE, kRGBA, true),
      Row(D3DFMT_X8R8G8B8, GL_RGBA8, GL_SRGB8_ALPHA8, GL_BGRA, GL_UNSIGNED_BYTE, kRGB1, true),
      Row(D3DFMT_A8B8G8R8, GL_RGBA8, GL_SRGB8_ALPHA8, GL_RGBA, GL_UNSIGNED_BYTE, kRGBA, true),
      Row(D3DFMT_X8B8G8R8, GL_RGBA8, GL_SRGB8_ALPHA8, GL_RGBA, GL_UNSIGNED_BYTE, kRGB1, true),
      Row(D3DFMT_R5G6B5, GL_RGB565, 0, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, kRGBA, true),
      Row(D3DFMT_X1R5G5B5, GL_RGB5_A1, 0, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, kRGB1, true),
      Row(D3DFMT_A1R5G5B5, GL_RGB5_A1, 0, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, kRGBA, true),
      Row(D3DFMT_A4R4G4B4, GL_RGBA4, 0, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, kRGBA, true),
      Row(D3DFMT_X4R4G4B4, GL_RGBA4, 0, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, kRGB1, true),
      Row(D3DFMT_A2B10G10R10, GL_RGB10_A2, 0, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV, kRGBA, true),
      Row(D3DFMT_A2R10G10B10, GL_RGB10_A2, 0, GL_BGRA, GL_UNSIGNED_INT_2_10_10_10_REV, kRGBA, true),
      Row(D3DFMT_G16R16, GL_RG16, 0, GL_RG, GL_UNSIGNED_SHORT, kRG1, true),
      Row(D3DFMT_A16B16G16R16, GL_RGBA16, 0, GL_RGBA, GL_UNSIGNED_SHORT, kRGBA, true),
      Row(D3DFMT_L8, GL_R8, 0, GL_RED, GL_UNSIGNED_BYTE, kL, false),
      Row(D3DFMT_A8, GL_R8, 0, GL_RED, GL_UNSIGNED_BYTE, kA, false),
      Row(D3DFMT_A8L8, GL_RG8, 0, GL_RG, GL_UNSIGNED_BYTE, kAL, false),
      Row(D3DFMT_DXT1, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT1_EXT, 0, 0, kRGBA, false),
      Row(D3DFMT_DXT2, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT3_EXT, 0, 0, kRGBA, false),
      Row(D3DFMT_DXT3, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT3_EXT, 0, 0, kRGBA, false),
      Row(D3DFMT_DXT4, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_EXT, 0, 0, kRGBA, false),
      Row(D3DFMT_DXT5, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_EXT, 0, 0, kRGBA, false),
      Row(D3DFMT_R32F, GL_R32F, 0, GL_RED, GL_FLOAT, kR1, true),
      Row(D3DFMT_G16R16F, GL_RG16F, 0, GL_RG, GL_HALF_FLOAT, kRG1, true),
      Row(D3DFMT_A16B16G16R16F, GL_RGBA16F, 0, GL_RGBA, GL_HALF_FLOAT, kRGBA, true),
      Row(D3DFMT_A32B32G32R32F, GL_RGBA32F, 0, GL_RGBA, GL_FLOAT, kRGBA, true),
      Depth(D3DFMT_D16, GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, false),
      Depth(D3DFMT_D24X8, GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, false),
      Depth(D3DFMT_D24S8, GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, true),
      Depth(D3DFMT_D32, GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT, GL_FLOAT, false),
  };
  *count = std::size(kTable);
  return kTable;
}

}  // namespace

const SGlFormat* GlFindFormat(EDspD3DFormat format) {
  size_t count = 0;
  const SGlFormat* table = Table(&count);
  for (size_t i = 0; i < count; ++i) {
    if (table[i].d3d == format) return &table[i];
  }
  return nullptr;
}
