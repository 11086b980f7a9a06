/*
 * Serves reads from a window on a memory block and collects writes in a buffer that grows on
 * demand. An input keeps absolute offsets into the whole block, and its public positions are
 * relative to the window start. An output tracks both its position and the end of its initialised
 * bytes, with position <= written <= capacity between calls. Requests outside these bounds throw
 * before any position changes.
 */
#include "base/BaseMemoryStream.h"

#include <algorithm>
#include <cstring>

CBaseMemoryStreamInput::CBaseMemoryStreamInput(const void* data, uint32_t size, bool copy) : m_size(size) {
  if (copy) {
    std::shared_ptr<uint8_t[]> block(new uint8_t[size ? size : 1]);
    if (size) std::memcpy(block.get(), data, size);
    m_owned = std::move(block);
    m_data = m_owned.get();
  } else {
    m_data = static_cast<const uint8_t*>(data);
  }
}

void CBaseMemoryStreamInput::Read(void* buffer, uint32_t size) {
  // The sum is formed in 64 bits: position 10 plus size 0xFFFFFFF8 would wrap to 2 in 32 bits and
  // pass the check.
  if (uint64_t(m_position - m_start) + size > m_size) {
    throw CBaseStreamException(1, "Could not read all data!");
  }
  if (size) std::memcpy(buffer, m_data + m_position, size);
  m_position += size;
}

std::unique_ptr<CBaseStreamInputSeekable> CBaseMemoryStreamInput::CreateSubStream(uint32_t offset, uint32_t size) {
  // A window outside the view would read someone else's memory.
  if (uint64_t(offset) + size > m_size) throw CBaseStreamException(1, "Invalid sub stream range!");
  std::unique_ptr<CBaseMemoryStreamInput> sub(new CBaseMemoryStreamInput());
  sub->m_owned = m_owned;
  // The block base stays the same and only the start moves, so windows nest: offset 20 in a window
  // starting at 100 starts at 120. The new view has its own position, and reading it leaves this
  // one where it was.
  sub->m_data = m_data;
  sub->m_start = m_start + offset;
  sub->m_position = sub->m_start;
  sub->m_size = size;
  return sub;
}

void CBaseMemoryStreamInput::Seek(uint32_t position) {
  if (position > m_size) throw CBaseStreamException(1, "Invalid seek position!");
  m_position = m_start + position;
}

void CBaseMemoryStreamInput::SeekRelative(int32_t delta) {
  const int64_t target = int64_t(m_position - m_start) + delta;
  if (target < 0 || target > int64_t(m_size)) throw CBaseStreamException(1, "Invalid seek position!");
  m_position = m_start + static_cast<uint32_t>(target);
}

void CBaseMemoryStreamInput::Assign(const CBaseMemoryStreamInput& other) {
  if (&other == this) return;
  std::shared_ptr<uint8_t[]> block(new uint8_t[other.m_size ? other.m_size : 1]);
  // The copy finishes before m_owned is replaced, because the other view may lie in the very block
  // that this release would free.
  if (other.m_size) std::memcpy(block.get(), other.GetData(), other.m_size);
  m_owned = std::move(block);
  m_data = m_owned.get();
  m_start = 0;
  m_position = 0;
  m_size = other.m_size;
}

CBaseMemoryStreamOutput::CBaseMemoryStreamOutput(uint32_t initialCapacity) {
  if (initialCapacity > 0) {
    m_data.reset(new uint8_t[initialCapacity]);
    m_capacity = initialCapacity;
  }
}

void CBaseMemoryStreamOutput::Reserve(uint64_t needed) {
  if (needed <= m_capacity) return;
  if (needed > UINT32_MAX) throw CBaseStreamException(1, "Memory stream too large!");
  // Doubling keeps repeated small writes cheap. With capacity 100, a need of 101 gives 200 and a
  // need of 500 gives exactly 500.
  const uint64_t grown = std::max<uint64_t>(uint64_t(m_capacity) * 2, needed);
  const uint32_t capacity = static_cast<uint32_t>(std::min<uint64_t>(grown, UINT32_MAX));
  std::unique_ptr<uint8_t[]> block(new uint8_t[capacity]);
  if (m_written) std::memcpy(block.get(), m_data.get(), m_written);
  m_data = std::move(block);
  m_capacity = capacity;
}

void CBaseMemoryStreamOutput::Write(const void* data, uint32_t size) {
  Reserve(uint64_t(m_position) + size);
  if (size) std::memcpy(m_data.get() + m_position, data, size);
  m_position += size;
  // Writing after a seek back must not lower the mark. With 100 bytes written, 4 bytes at position
  // 10 leave the position at 14 and the mark at 100, so a later seek to 100 finds the old bytes
  // intact.
  m_written = std::max(m_written, m_position);
}

void CBaseMemoryStreamOutput::MoveTo(uint64_t position) {
  if (position > UINT32_MAX) throw CBaseStreamException(1, "Invalid seek position!");
  // Readers of the content (a chunk writer copying GetSize() bytes) must
  // never meet bytes the buffer does not hold, nor stale heap memory.
  if (position > m_written) {
    Reserve(position);
    // Clear resets the mark but keeps the buffer, so this fill also wipes bytes left from earlier
    // content.
    std::memset(m_data.get() + m_written, 0, position - m_written);
    m_written = static_cast<uint32_t>(position);
  }
  m_position = static_cast<uint32_t>(position);
}

void CBaseMemoryStreamOutput::SeekRelative(int32_t delta) {
  // The signed 64-bit sum shows a negative target as such; MoveTo rejects one that is too large.
  const int64_t target = int64_t(m_position) + delta;
  if (target < 0) throw CBaseStreamException(1, "Invalid seek position!");
  MoveTo(static_cast<uint64_t>(target));
}

void CBaseMemoryStreamOutput::Seek(uint32_t position) { MoveTo(position); }
