#pragma once
// Running CRC-32 (table of the reflected polynomial 0xEDB88320) as an output
// stream. The register starts at 0 (or a given value) and is never inverted,
// so the value differs from the common CRC-32: "abc" gives 0xCA6598D0.

#include "base/BaseStream.h"

class CBaseChecksum32 : public CBaseStreamOutput {
 public:
  CBaseChecksum32() = default;
  explicit CBaseChecksum32(uint32_t initial) : m_value(initial) {}
  CBaseChecksum32(const void* data, uint32_t size, uint32_t initial) : m_value(initial) { Write(data, size); }

  void Write(const void* data, uint32_t size) override;
  void Reset() { m_value = 0; }
  uint32_t GetValue() const { return m_value; }

  // One-shot helper for a block of memory.
  static uint32_t Compute(const void* data, uint32_t size, uint32_t initial = 0) {
    return CBaseChecksum32(data, size, initial).GetValue();
  }

 private:
  uint32_t m_value = 0;
};
