#pragma once
// The header of a DDS image: read field by field from a stream, with the
// kind, format and the size and offset of each mip level derived from it, so
// that the texture manager can copy common files straight into texture
// memory. A stream that holds no DDS header is left where it was.

#include <cstdint>

class CBaseStreamInputSeekable;

struct SDspDdsPixelFormat {
  uint32_t size = 0, flags = 0, fourCC = 0, bitCount = 0;
  uint32_t redMask = 0, greenMask = 0, blueMask = 0, alphaMask = 0;
  bool operator==(const SDspDdsPixelFormat&) const = default;
};

struct SDspDdsHeader {
  uint32_t size = 0, flags = 0, height = 0, width = 0, pitchOrLinearSize = 0, depth = 0, mipMapCount = 0;
  uint32_t reserved1[11] = {};
  SDspDdsPixelFormat pixelFormat;
  uint32_t caps = 0, caps2 = 0, caps3 = 0, caps4 = 0, reserved2 = 0;
};

struct SDspDdsInfo {
  static constexpr uint32_t kMagic = 0x20534444;  // "DDS "
  static constexpr uint32_t kHeaderBytes = 128;    // magic and header
  static constexpr uint32_t kMaxLevels = 16;

  bool valid = false;
  uint32_t magic = 0;
  SDspDdsHeader header;
  // Derived.
  uint32_t width = 0, height = 0, depth = 0;
  uint16_t mipCount = 0;
  uint32_t kind = 0;    // EDspTextureKind 2, 3 or 4; 0 without the texture bit
  uint32_t format = 0;  // EDspPixelFormat, 0 when not recognised
  uint16_t bitsPerPixel = 0;
  uint32_t minimumEdge = 1;
  uint64_t linearSize = 0;
  uint32_t faceCount = 1;
  uint64_t totalSize = 0;
  uint64_t levelSize[kMaxLevels] = {};
  uint64_t levelOffset[kMaxLevels] = {};

  // Reads the header at the stream's position; `valid` tells whether it is
  // one. On any failure the stream is put back where it was.
  void Read(CBaseStreamInputSeekable& stream);
  // Derives the values from `header` (Read calls it).
  void Parse();
};
