#pragma once
// Builds chunk-file images byte by byte for test fixtures, independently of
// the engine's reader and writer: version 3 as the game writes it, the older
// version 2 with 12-byte chunk headers, and forged headers for damaged files.

#include <cstdint>
#include <string>

class CTestChunkWriter {
 public:
  explicit CTestChunkWriter(uint32_t version = 3, uint32_t fileKind = 0, uint32_t headerValue = 1,
                            uint32_t magic = 0xDD72DD12);

  // A chunk with its content, deflated with zlib when `compress` is set.
  CTestChunkWriter& Add(uint16_t id, uint16_t subId, uint16_t type, const std::string& content,
                        bool compress = false);
  // A chunk header with the given fields followed by `data` as it is; the
  // unpacked size is left out of version 2 headers.
  CTestChunkWriter& AddRaw(uint16_t id, uint16_t subId, uint16_t flags, uint32_t storedSize, uint16_t type,
                           uint32_t unpackedSize, const std::string& data);
  // Bytes after the last chunk (an end marker, garbage, a cut-off header).
  CTestChunkWriter& Append(const std::string& bytes);

  const std::string& Bytes() const { return m_bytes; }

  static std::string Deflate(const std::string& content);
  static std::string U16(uint16_t v);
  static std::string U32(uint32_t v);

 private:
  uint32_t m_version;
  std::string m_bytes;
};
