/*
 * Assembles a chunk-file image in one growing string: the constructor lays down the 20-byte file
 * header, and each later call adds its bytes at the end, so call order is file order.
 */
#include "resbuild/ChunkWriter.h"

#include <zlib.h>

#include <stdexcept>

CTestChunkWriter::CTestChunkWriter(uint32_t version, uint32_t fileKind, uint32_t headerValue, uint32_t magic)
    : m_version(version) {
  m_bytes = U32(magic) + U32(version) + U32(fileKind) + U32(headerValue) + U32(0);
}

// Shifts fix the order to low byte first on any host: 0x1234 becomes 34 12.
std::string CTestChunkWriter::U16(uint16_t v) {
  return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
}

std::string CTestChunkWriter::U32(uint32_t v) { return U16(static_cast<uint16_t>(v)) + U16(static_cast<uint16_t>(v >> 16)); }

std::string CTestChunkWriter::Deflate(const std::string& content) {
  uLongf size = compressBound(content.size());
  std::string out(size, '\0');
  if (compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(content.data()),
               content.size()) != Z_OK) {
    throw std::runtime_error("compress failed");
  }
  // compress has replaced size, at first the buffer's capacity, with the bytes really used;
  // without this cut the zero padding would count as chunk data.
  out.resize(size);
  return out;
}

CTestChunkWriter& CTestChunkWriter::Add(uint16_t id, uint16_t subId, uint16_t type, const std::string& content,
                                        bool compress) {
  const std::string data = compress ? Deflate(content) : content;
  return AddRaw(id, subId, compress ? 1 : 0, static_cast<uint32_t>(data.size()), type,
                static_cast<uint32_t>(content.size()), data);
}

CTestChunkWriter& CTestChunkWriter::AddRaw(uint16_t id, uint16_t subId, uint16_t flags, uint32_t storedSize,
                                           uint16_t type, uint32_t unpackedSize, const std::string& data) {
  m_bytes += U16(id) + U16(subId) + U16(flags) + U32(storedSize) + U16(type);
  // The fields above take 2+2+2+4+2 = 12 bytes; outside version 2 this makes the header 16.
  if (m_version != 2) m_bytes += U32(unpackedSize);
  m_bytes += data;
  return *this;
}

CTestChunkWriter& CTestChunkWriter::Append(const std::string& bytes) {
  m_bytes += bytes;
  return *this;
}
