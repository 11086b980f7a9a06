#pragma once
// Running CRC-32 (table of the reflected polynomial 0xEDB88320) as an output
// stream. The register starts at 0 (or a given value) and is never inverted,
// so the value differs from the common CRC-32: "abc" gives 0xCA6598D0.

#include <cstddef>

#include "base/BaseStream.h"

class CBaseChecksum32 : public CBaseStreamOutput {
 public:
  CBaseChecksum32() = default;
  explicit CBaseChecksum32(uint32_t initial) : m_value(initial) {}
  CBaseChecksum32(const void* data, uint32_t size, uint32_t initial) : m_value(initial) { Write(data, size); }

  // Small pieces (the fields of a checksum) gather in a buffer and are
  // taken in whole blocks; the value is the same as byte by byte.
  void Write(const void* data, uint32_t size) override;
  void Reset() {
    m_value = 0;
    m_fill = 0;
  }
  uint32_t GetValue() const {
    Flush();
    return m_value;
  }

  // The register after the data (the table way only when allowFast is
  // false; both give the same value).
  static uint32_t Update(uint32_t crc, const void* data, size_t size, bool allowFast = true);

  // One-shot helper for a block of memory.
  static uint32_t Compute(const void* data, uint32_t size, uint32_t initial = 0) {
    return Update(initial, data, size);
  }

 private:
  static constexpr uint32_t kBufferSize = 256;
  void Flush() const {
    if (m_fill) m_value = Update(m_value, m_buffer, m_fill);
    m_fill = 0;
  }
  mutable uint32_t m_value = 0;
  mutable uint32_t m_fill = 0;
  mutable uint8_t m_buffer[kBufferSize];
};
