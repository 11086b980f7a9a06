/*
 * Wraps handles of the buffer manager for vertex and index buffers, with one set of helpers
 * serving both through tables of member pointers. Create obtains a handle, a lock sets a bit in
 * the state word, and Unlock clears it; release reads that bit to undo an open lock first.
 * Appending goes through the same lock, so each chunk must be unlocked before the next can be had.
 * The manager is fetched anew for each operation, and its absence is tolerated.
 */
#include "dsp/DspVertices.h"

#include "dsp/DspView.h"

namespace {

// 20 becomes 32, while 16 stays 16. As chunks start at 0 or at a sum of rounded sizes, their
// offsets are multiples of 16.
uint32_t RoundUp16(uint32_t n) { return (n + 15u) & ~15u; }

// The ring-buffer rule shared by vertex and index buffers: append after the
// cursor while the chunk ends before the buffer's end, else wrap with discard.
// Offset and cursor move only when the lock worked.
template <class TLock>
void* Append(uint32_t byteCount, bool discard, uint32_t byteSize, uint32_t& chunkOffset, uint32_t& cursor,
             TLock lock) {
  const uint32_t rounded = RoundUp16(byteCount);
  void* data = nullptr;
  // The comparison is strict, so a chunk that would end exactly at the buffer's end wraps too.
  // With 100 bytes and chunks of 20 (rounded to 32), the offsets run 0, 32, 64, then 0 again,
  // since 96 + 32 exceeds 100. The sum is 64-bit so that it cannot overflow into a false fit.
  if (!discard && static_cast<uint64_t>(cursor) + rounded < byteSize) {
    if (!lock(data, cursor, rounded, false)) return nullptr;
    chunkOffset = cursor;
    cursor += rounded;
    return data;
  }
  if (!lock(data, 0, rounded, true)) return nullptr;
  chunkOffset = 0;
  cursor = rounded;
  return data;
}

// What a vertex or an index buffer object asks of the buffer manager.
struct SBufferCalls {
  bool (CDspBuffer::*lock)(int32_t, void*&, uint32_t, uint32_t, bool);
  void (CDspBuffer::*unlock)(int32_t);
  void (CDspBuffer::*release)(int32_t);
};
constexpr SBufferCalls kVertexCalls{&CDspBuffer::LockVertexBuffer, &CDspBuffer::UnlockVertexBuffer,
                                    &CDspBuffer::ReleaseVertexBuffer};
constexpr SBufferCalls kIndexCalls{&CDspBuffer::LockIndexBuffer, &CDspBuffer::UnlockIndexBuffer,
                                   &CDspBuffer::ReleaseIndexBuffer};
// Must equal kLocked of both classes, whose IsLocked reads the same state word.
constexpr uint32_t kLockedBit = 0x1;

// Unlocks a buffer that is still locked before giving it up. The handle becomes -1 even without a
// manager, so a second release does nothing; the state is passed by value and stays for the caller
// to reset.
void ReleaseHandle(const SBufferCalls& calls, int32_t& handle, uint32_t state) {
  if (handle < 0) return;
  if (CDspBuffer* buffers = CDspBuffer::Get()) {
    if (state & kLockedBit) (buffers->*calls.unlock)(handle);
    (buffers->*calls.release)(handle);
  }
  handle = -1;
}

bool LockHandle(const SBufferCalls& calls, int32_t handle, uint32_t& state, void*& data, uint32_t offset,
                uint32_t size, bool discard) {
  data = nullptr;
  CDspBuffer* buffers = CDspBuffer::Get();
  // A locked buffer is not locked again.
  if ((state & kLockedBit) || handle < 0 || !buffers) return false;
  if (!(buffers->*calls.lock)(handle, data, offset, size, discard)) return false;
  // Set only after the manager granted the lock, so a refused lock needs no Unlock and leaves
  // IsLocked unchanged.
  state |= kLockedBit;
  return true;
}

void UnlockHandle(const SBufferCalls& calls, int32_t handle, uint32_t& state) {
  if (!(state & kLockedBit)) return;
  if (CDspBuffer* buffers = CDspBuffer::Get()) (buffers->*calls.unlock)(handle);
  // Clears just this bit, so other flags such as kReordered outlive a lock and unlock.
  state &= ~kLockedBit;
}

}  // namespace

CDspVertices::~CDspVertices() { ReleaseBuffer(); }

void CDspVertices::ReleaseBuffer() { ReleaseHandle(kVertexCalls, m_handle, m_state); }

void CDspVertices::Create(uint32_t vertexCount, uint32_t stride, uint32_t format, uint32_t usage) {
  // Must come before the fields are zeroed, because the release needs the old locked bit.
  ReleaseBuffer();
  m_vertexCount = m_state = m_usage = m_byteSize = m_stride = m_chunkOffset = m_cursor = 0;
  const uint64_t size = static_cast<uint64_t>(vertexCount) * stride;
  CDspBuffer* buffers = CDspBuffer::Get();
  if (size == 0 || !buffers) return;
  int32_t handle = -1;
  // The fields are filled only after success; on failure the handle stays -1 and the sizes 0, so
  // later locks return false.
  if (!buffers->CreateVertexBuffer(size, format, usage, stride, handle) || handle < 0) return;
  m_handle = handle;
  m_vertexCount = vertexCount;
  m_usage = usage;
  m_stride = stride;
  m_byteSize = static_cast<uint32_t>(size);
}

bool CDspVertices::Lock(void*& data, uint32_t offset, uint32_t size, bool discard) {
  return LockHandle(kVertexCalls, m_handle, m_state, data, offset, size, discard);
}

void CDspVertices::Unlock() { UnlockHandle(kVertexCalls, m_handle, m_state); }

void CDspVertices::SetStream(CDspView* view, uint32_t stream) const {
  // Binds at the start of the last appended chunk, so a chunk's stream must be set before the next
  // append moves the offset.
  if (view) view->SetStreamSource(stream, m_handle, m_chunkOffset, m_stride);
}

void* CDspVertices::AppendLock(uint32_t byteCount, bool discard) {
  return Append(byteCount, discard, m_byteSize, m_chunkOffset, m_cursor,
                [this](void*& data, uint32_t offset, uint32_t size, bool d) { return Lock(data, offset, size, d); });
}

CDspIndices::~CDspIndices() { ReleaseBuffer(); }

void CDspIndices::ReleaseBuffer() { ReleaseHandle(kIndexCalls, m_handle, m_state); }

void CDspIndices::Create(uint32_t indexCount, bool bits32, uint32_t usage) {
  ReleaseBuffer();
  m_indexCount = m_state = m_usage = m_byteSize = m_chunkOffset = m_cursor = 0;
  // Serves the empty test and the append limit; the manager itself is given the index count and
  // width, not bytes.
  const uint64_t size = static_cast<uint64_t>(indexCount) * (bits32 ? 4 : 2);
  CDspBuffer* buffers = CDspBuffer::Get();
  if (size == 0 || !buffers) return;
  int32_t handle = -1;
  if (!buffers->CreateIndexBuffer(indexCount, bits32, usage, handle) || handle < 0) return;
  m_handle = handle;
  m_indexCount = indexCount;
  m_usage = usage;
  m_byteSize = static_cast<uint32_t>(size);
}

bool CDspIndices::Lock(void*& data, uint32_t offset, uint32_t size, bool discard) {
  return LockHandle(kIndexCalls, m_handle, m_state, data, offset, size, discard);
}

void CDspIndices::Unlock() { UnlockHandle(kIndexCalls, m_handle, m_state); }

void* CDspIndices::AppendLock(uint32_t byteCount, bool discard) {
  return Append(byteCount, discard, m_byteSize, m_chunkOffset, m_cursor,
                [this](void*& data, uint32_t offset, uint32_t size, bool d) { return Lock(data, offset, size, d); });
}

void CDspIndices::OptimizeForVertexCache(uint32_t vertexCount) {
  CDspBuffer* buffers = CDspBuffer::Get();
  if (m_handle < 0 || !buffers) return;
  buffers->OptimizeIndices(m_handle, vertexCount);
  // Stays set until Create zeroes the state for a new buffer.
  m_state |= kReordered;
}
