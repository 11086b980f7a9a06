#pragma once
// Streams over memory: a read view of a block and a growable write buffer.
// They carry commands, chunks and network payloads, so reads and writes are a
// bounds check and one copy.

#include <memory>

#include "base/BaseStream.h"

class CBaseMemoryStreamInput : public CBaseStreamInputSeekable {
 public:
  // With `copy` the view owns a private copy of the bytes; otherwise it borrows
  // the caller's block, which must outlive it and every sub-stream.
  CBaseMemoryStreamInput(const void* data, uint32_t size, bool copy);
  CBaseMemoryStreamInput(const CBaseMemoryStreamInput&) = delete;
  CBaseMemoryStreamInput& operator=(const CBaseMemoryStreamInput&) = delete;
  ~CBaseMemoryStreamInput() override = default;

  void Read(void* buffer, uint32_t size) override;
  bool IsEof() override { return m_position - m_start >= m_size; }
  uint64_t GetRemaining() override { return m_size - (m_position - m_start); }

  // Sub-streams of an owned block share ownership: the block is freed with the
  // last view, whatever the order the views go in.
  std::unique_ptr<CBaseStreamInputSeekable> CreateSubStream(uint32_t offset, uint32_t size) override;
  void SeekRelative(int32_t delta) override;
  // Valid targets are 0 to the size: a view may be positioned at its end.
  void Seek(uint32_t position) override;
  uint32_t Tell() override { return m_position - m_start; }

  uint32_t GetSize() const { return m_size; }
  // The view's first byte.
  const uint8_t* GetData() const { return m_data + m_start; }

  // Becomes an owning copy of the other view's bytes, positioned at 0.
  void Assign(const CBaseMemoryStreamInput& other);

 private:
  CBaseMemoryStreamInput() = default;

  std::shared_ptr<const uint8_t[]> m_owned;  // null for a borrowed block
  const uint8_t* m_data = nullptr;           // start of the whole block
  uint32_t m_position = 0;                   // absolute offset in the block
  uint32_t m_start = 0;
  uint32_t m_size = 0;
};

class CBaseMemoryStreamOutput : public CBaseStreamOutputSeekable {
 public:
  explicit CBaseMemoryStreamOutput(uint32_t initialCapacity = 0);
  CBaseMemoryStreamOutput(const CBaseMemoryStreamOutput&) = delete;
  CBaseMemoryStreamOutput& operator=(const CBaseMemoryStreamOutput&) = delete;
  ~CBaseMemoryStreamOutput() override = default;

  void Write(const void* data, uint32_t size) override;
  // Moving past the content zero-fills the gap at once, so that the content
  // (everything before the position) is always held by the buffer.
  void SeekRelative(int32_t delta) override;
  void Seek(uint32_t position) override;
  uint32_t Tell() override { return m_position; }

  // The content is everything before the position.
  uint32_t GetSize() const { return m_position; }
  // Valid until the next Write.
  const uint8_t* GetData() const { return m_data.get(); }
  uint32_t GetCapacity() const { return m_capacity; }
  void Clear() { m_position = 0; m_written = 0; }

 private:
  void Reserve(uint64_t needed);
  void MoveTo(uint64_t position);

  std::unique_ptr<uint8_t[]> m_data;
  uint32_t m_capacity = 0;
  uint32_t m_position = 0;
  uint32_t m_written = 0;  // bytes initialised, never below the position
};
