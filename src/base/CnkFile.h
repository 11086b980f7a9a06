#pragma once
// Layout shared by the chunk-file reader and writer: a 20-byte file header,
// then chunks back to back, each a header and its (optionally zlib) data.

#include <cstdint>

inline constexpr uint32_t kCnkMagic = 0xDD72DD12;
inline constexpr uint32_t kCnkVersion = 3;      // written
inline constexpr uint32_t kCnkOldVersion = 2;   // still read
inline constexpr uint32_t kCnkFileHeaderSize = 20;
inline constexpr uint32_t kCnkHeaderSizeV2 = 12;
inline constexpr uint32_t kCnkHeaderSizeV3 = 16;
inline constexpr uint16_t kCnkFlagCompressed = 0x0001;

// A reader indexes at most this many chunks; a writer refuses to write more.
inline constexpr uint32_t kCnkMaxChunks = 8192;
// Largest content a chunk may hold once inflated. Far above anything the game
// writes; it keeps a forged size from reserving gigabytes.
inline constexpr uint32_t kCnkMaxUnpackedSize = 0x40000000;

struct SCnkFileHeader {
  uint32_t magic = kCnkMagic;
  uint32_t version = kCnkVersion;
  uint32_t fileKind = 0;     // chosen by the writer's user, not checked
  uint32_t headerValue = 0;  // second value given by the writer, not checked
  uint32_t reserved = 0;
};

// The 16-byte form; version 2 headers are widened with unpacked = stored size.
struct SCnkHeader {
  uint16_t id = 0;
  uint16_t subId = 0;
  uint16_t flags = 0;
  uint32_t storedSize = 0;
  uint16_t type = 0;
  uint32_t unpackedSize = 0;

  bool IsCompressed() const { return (flags & kCnkFlagCompressed) != 0; }
};

// Bytes the writer reserves to compress a chunk of `size` bytes.
inline constexpr uint64_t CnkCompressBufferSize(uint64_t size) { return size + size / 64 + 12; }
