#pragma once
// Little-endian byte images for fixtures, built without the engine's streams
// so that readers are checked against an independent writer.

#include <cstdint>
#include <cstring>
#include <string>

class CTestBytes {
 public:
  CTestBytes& U8(uint8_t v) {
    m_bytes.push_back(static_cast<char>(v));
    return *this;
  }
  CTestBytes& U16(uint16_t v) { return U8(uint8_t(v)).U8(uint8_t(v >> 8)); }
  CTestBytes& U32(uint32_t v) { return U16(uint16_t(v)).U16(uint16_t(v >> 16)); }
  CTestBytes& U64(uint64_t v) { return U32(uint32_t(v)).U32(uint32_t(v >> 32)); }
  CTestBytes& F32(float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    return U32(v);
  }
  CTestBytes& Raw(const std::string& bytes) {
    m_bytes += bytes;
    return *this;
  }
  CTestBytes& Fill(size_t n, uint8_t v) {
    m_bytes.append(n, static_cast<char>(v));
    return *this;
  }

  size_t Size() const { return m_bytes.size(); }
  const std::string& Bytes() const { return m_bytes; }
  std::string& Bytes() { return m_bytes; }

  // Overwrites four bytes of an image (forged fields of damaged fixtures).
  static void PatchU32(std::string& bytes, size_t offset, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<char>(v >> (8 * i));
  }

 private:
  std::string m_bytes;
};
