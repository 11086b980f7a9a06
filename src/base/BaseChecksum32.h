#pragma once
// Running CRC-32 (table of the reflected polynomial 0xEDB88320) as an output
// stream. The register starts at 0 (or a given value) and is never inverted,
// so the value differs from the common CRC-32: "abc" gives 0xCA6598D0.

#include <cstddef>
#include <vector>

#include "base/BaseMemoryStream.h"
#include "base/BaseStream.h"

class CBaseChecksum32 : public CBaseStreamOutput {
 public:
  CBaseChecksum32() = default;
  explicit CBaseChecksum32(uint32_t initial) : m_value(initial) {}
  CBaseChecksum32(const void* data, uint32_t size, uint32_t initial) : m_value(initial) { Write(data, size); }
  // A copy carries the pending bytes in its own buffer.
  CBaseChecksum32(const CBaseChecksum32& other) : CBaseStreamOutput() { *this = other; }
  CBaseChecksum32& operator=(const CBaseChecksum32& other);

  // Small pieces (the fields of a checksum) gather in a buffer and are
  // taken in whole blocks; the value is the same as byte by byte. The first
  // call opens the buffer to StreamWrite, which then stores values in place:
  // a subclass that overrides Write (to pass the bytes on) never calls this
  // one, and so keeps every value going through its own Write.
  void Write(const void* data, uint32_t size) override;
  void Reset() {
    m_value = 0;
    m_length = 0;
    SetRoom(nullptr, nullptr);
  }
  uint32_t GetValue() const {
    const uint32_t fill = Pending();
    return fill ? Update(m_value, m_buffer, fill) : m_value;
  }

  // The register after the data (the table way only when allowFast is
  // false; both give the same value).
  static uint32_t Update(uint32_t crc, const void* data, size_t size, bool allowFast = true);

  // One-shot helper for a block of memory.
  static uint32_t Compute(const void* data, uint32_t size, uint32_t initial = 0) {
    return Update(initial, data, size);
  }

  // Takes a block of `size` bytes whose checksum from a register of 0 is
  // `blockSum` (known beforehand, say kept by a cache), with the same
  // result as writing the bytes.
  void WriteSummed(uint32_t blockSum, uint64_t size) { WriteSummed(blockSum, size, ShiftFactor(size)); }
  // The same with the block's ShiftFactor(size) known beforehand: one
  // multiplication.
  void WriteSummed(uint32_t blockSum, uint64_t size, uint32_t factor);
  // Whether the stream is a plain checksum (a subclass may pass its bytes
  // on elsewhere, and other streams need the bytes themselves).
  static bool IsPlain(const CBaseStreamOutput& out);
  // The bytes taken since construction or Reset.
  uint64_t GetLength() const { return m_length + Pending(); }
  // The register after `size` zero bytes from `crc`: what a block's own sum
  // is combined with.
  static uint32_t ShiftZeros(uint32_t crc, uint64_t size);
  // x^(8 * size) modulo the generator: ShiftZeros(crc, size) is crc times it.
  static uint32_t ShiftFactor(uint64_t size);

 private:
  static constexpr uint32_t kBufferSize = 1024;
  uint32_t Pending() const {
    const uint8_t* room = GetRoom();
    return room ? static_cast<uint32_t>(room - m_buffer) : 0;
  }
  void Flush();
  uint32_t m_value = 0;
  uint64_t m_length = 0;  // without the pending bytes
  uint8_t m_buffer[kBufferSize];
};

// The sum of a block that changes seldom (terrain, influence maps), kept
// until its owner calls Invalidate, which every change of the block must do.
// Written into a plain checksum it costs a few multiplications instead of
// the block's bytes; any other stream gets the bytes.
class CBaseChecksumCache {
 public:
  void Invalidate() { m_valid = false; }
  bool IsValid() const { return m_valid; }

  // `write(stream)` writes the block.
  template <class Fn>
  void Write(CBaseStreamOutput& out, Fn&& write) {
    if (!CBaseChecksum32::IsPlain(out)) {
      write(out);
      return;
    }
    if (!m_valid) {
      CBaseChecksum32 block;
      write(block);
      m_sum = block.GetValue();
      m_length = block.GetLength();
      m_factor = CBaseChecksum32::ShiftFactor(m_length);
      m_valid = true;
    }
    static_cast<CBaseChecksum32&>(out).WriteSummed(m_sum, m_length, m_factor);
  }

 private:
  bool m_valid = false;
  uint32_t m_sum = 0;
  uint64_t m_length = 0;
  uint32_t m_factor = 0;
};

// The bytes of a block that changes seldom (a figure's base attacks), kept
// until its owner calls Invalidate, which every change of the block must do:
// each write copies them in one piece instead of encoding field by field.
// Every stream gets the same bytes as from `write` itself.
class CBaseStreamBytesCache {
 public:
  void Invalidate() { m_valid = false; }
  bool IsValid() const { return m_valid; }

  // `write(stream)` writes the block.
  template <class Fn>
  void Write(CBaseStreamOutput& out, Fn&& write) {
    if (!m_valid) {
      CBaseMemoryStreamOutput collect;
      write(static_cast<CBaseStreamOutput&>(collect));
      m_bytes.assign(collect.GetData(), collect.GetData() + collect.GetSize());
      m_valid = true;
    }
    StreamWriteArray(out, m_bytes.data(), m_bytes.size());
  }

 private:
  std::vector<uint8_t> m_bytes;
  bool m_valid = false;
};
