/*
 * Keeps the vertex and index buffers of a Direct3D 9 device in two handle tables and turns the
 * engine's usage word into device usage, pool and lock flags. Creation stores each buffer with the
 * sizes and usage needed to make it again; locking, binding and release then go through the
 * handle. Around a device reset ReleaseDeviceBuffers has to run first and RestoreDeviceBuffers
 * afterwards, and a null buffer pointer in an entry marks what is to be made again. Handles
 * survive the reset, but the contents of the recreated buffers do not.
 */
#include "dsp/dx9/DspBufferDX9.h"

#include "dsp/DspVertexCache.h"
#include "dsp/dx9/DspBaseMainDX9.h"
#include "platform/display/IDspDirect3D9.h"

CDspBuffer* CDspBuffer::s_instance = nullptr;

CDspBuffer::CDspBuffer() { s_instance = this; }

CDspBuffer::~CDspBuffer() {
  // Only the published instance clears the pointer: when a second manager is constructed before
  // the first is destroyed, the second one stays published.
  if (s_instance == this) s_instance = nullptr;
}

uint32_t DspTranslateUsage(uint32_t usage) {
  uint32_t d = 0;
  if (usage & kDspUsageDynamic) d |= D3DUSAGE_DYNAMIC;
  if (usage & kDspUsageWriteOnly) d |= D3DUSAGE_WRITEONLY;
  if (usage & kDspUsageRenderTarget) d |= D3DUSAGE_RENDERTARGET;
  if (usage & kDspUsageAutoMipmaps) d |= D3DUSAGE_AUTOGENMIPMAP;
  return d;
}

uint32_t DspTranslatePool(uint32_t usage) {
  // System memory wins when both pool bits are set. With neither bit the buffer is managed, and
  // the Direct3D 9 runtime carries managed buffers over a reset by itself.
  if (usage & kDspUsageSystemMemory) return D3DPOOL_SYSTEMMEM;
  if (usage & kDspUsageDefaultPool) return D3DPOOL_DEFAULT;
  return D3DPOOL_MANAGED;
}

uint32_t DspDefaultLockFlags(uint32_t usage) {
  // Both bits together give no-overwrite. Dynamic alone gives discard, and NoOverwrite without
  // Dynamic falls through to 0.
  if ((usage & (kDspUsageDynamic | kDspUsageNoOverwrite)) == (kDspUsageDynamic | kDspUsageNoOverwrite)) {
    return D3DLOCK_NOOVERWRITE;
  }
  if (usage & kDspUsageDynamic) return D3DLOCK_DISCARD;
  return 0;
}

uint32_t DspTranslateCubeFace(uint32_t face) {
  static constexpr uint32_t kFaces[] = {0, 1, 2, 3, 5, 4, 6, 7, 8};
  // Faces 4 and 5 trade places, 6 to 8 pass unchanged, and 9 or more falls back to face 0.
  return face < 9 ? kFaces[face] : 0;
}

namespace {

bool InDevicePool(uint32_t usage) { return (usage & (kDspUsageSystemMemory | kDspUsageDefaultPool)) != 0; }

// Vertex and index entries lock, unlock and go alike.
template <class TEntry>
bool LockEntry(TEntry* e, void*& data, uint32_t offset, uint32_t size, bool discard) {
  data = nullptr;
  if (!e || !e->buffer) return false;
  // A discard asked for by the caller replaces the entry's default flags and is not added to them,
  // so it cannot meet a no-overwrite flag in the same lock.
  if (DspFailed(e->buffer->Lock(offset, size, &data, discard ? D3DLOCK_DISCARD : e->lockFlags))) {
    data = nullptr;
    return false;
  }
  e->locked = true;
  return true;
}

template <class TEntry>
void UnlockEntry(TEntry* e) {
  // The locked flag makes an unlock without a matching lock, or a second one, do nothing.
  if (!e || !e->locked) return;
  if (e->buffer) e->buffer->Unlock();
  e->locked = false;
}

template <class TTable>
void ReleaseEntry(TTable& table, int32_t handle) {
  auto* e = table.Get(handle);
  if (!e) return;
  // The buffer goes first because the entry holds the pointer to it, which is lost once the handle
  // is removed.
  DspSafeRelease(e->buffer);
  table.Remove(handle);
}

// Before a reset: the buffers of the device's pools go, their entries stay.
template <class TTable>
void ReleaseDevicePool(TTable& table) {
  for (auto* e = table.First(); e; e = table.Next()) {
    if (!InDevicePool(e->usage)) continue;
    DspSafeRelease(e->buffer);
    // A lock ends with its buffer. A flag left set would make a later UnlockEntry unlock the new
    // buffer, which was not locked, and would keep OptimizeIndices away from it.
    e->locked = false;
  }
}

}  // namespace

// The tables keep a reference on their device, so that a device released by
// the display main never leaves them pointing at nothing.
CDspBufferDX9::CDspBufferDX9(IDspDevice9* device) : m_device(device) {
  if (m_device) m_device->AddRef();
}

CDspBufferDX9::~CDspBufferDX9() {
  // The walk keeps its place inside the table, so a loop body must not start another walk over the
  // same table.
  for (SVertexEntry* e = m_vertices.First(); e; e = m_vertices.Next()) DspSafeRelease(e->buffer);
  for (SIndexEntry* e = m_indices.First(); e; e = m_indices.Next()) DspSafeRelease(e->buffer);
  DspSafeRelease(m_device);
}

bool CDspBufferDX9::CreateVertexBuffer(uint64_t byteSize, uint32_t /*unused*/, uint32_t usage, uint32_t stride,
                                       int32_t& handle) {
  handle = -1;
  // A stride of 0 would divide by zero, and sizes past 2 GiB do not fit the device's words.
  if (!m_device || stride == 0 || byteSize == 0 || byteSize > kMaxBytes) return false;
  IDspVertexBuffer9* buffer = nullptr;
  const DspResult r = m_device->CreateVertexBuffer(static_cast<uint32_t>(byteSize), DspTranslateUsage(usage), 0,
                                                   static_cast<EDspD3DPool>(DspTranslatePool(usage)), &buffer);
  if (DspFailed(r)) {
    CDspBaseMainDX9::ReportError(r, "Failed to create vertex buffer");
    return false;
  }
  SVertexEntry entry;
  entry.buffer = buffer;
  entry.vertexCount = static_cast<uint32_t>(byteSize / stride);
  entry.stride = stride;
  entry.lockFlags = DspDefaultLockFlags(usage);
  entry.usage = usage;
  handle = m_vertices.Add(entry);
  // With no free slot no entry owns the new buffer, so it is released here.
  if (handle < 0) {
    buffer->Release();
    return false;
  }
  return true;
}

bool CDspBufferDX9::LockVertexBuffer(int32_t handle, void*& data, uint32_t offset, uint32_t size, bool discard) {
  return LockEntry(m_vertices.Get(handle), data, offset, size, discard);
}

void CDspBufferDX9::UnlockVertexBuffer(int32_t handle) { UnlockEntry(m_vertices.Get(handle)); }

void CDspBufferDX9::ReleaseVertexBuffer(int32_t handle) { ReleaseEntry(m_vertices, handle); }

bool CDspBufferDX9::CreateIndexBuffer(uint64_t indexCount, bool bits32, uint32_t usage, int32_t& handle) {
  handle = -1;
  // The size is worked out in 64 bits and compared before it is narrowed: 2^30 indices of 32 bits
  // are 4 GiB and refused, where a 32-bit product would wrap to 0.
  const uint64_t size = indexCount * (bits32 ? 4 : 2);
  if (!m_device || indexCount == 0 || size > kMaxBytes) return false;
  const EDspD3DFormat format = bits32 ? D3DFMT_INDEX32 : D3DFMT_INDEX16;
  IDspIndexBuffer9* buffer = nullptr;
  const DspResult r = m_device->CreateIndexBuffer(static_cast<uint32_t>(size), DspTranslateUsage(usage), format,
                                                  static_cast<EDspD3DPool>(DspTranslatePool(usage)), &buffer);
  if (DspFailed(r)) {
    CDspBaseMainDX9::ReportError(r, "Failed to create index buffer");
    return false;
  }
  SIndexEntry entry;
  entry.buffer = buffer;
  entry.bits32 = bits32;
  entry.usage = usage;
  entry.lockFlags = DspDefaultLockFlags(usage);
  // Counted as a triangle list: 36 indices give 12 triangles, and one or two indices left over are
  // not counted.
  entry.triangleCount = static_cast<uint32_t>(indexCount / 3);
  entry.byteSize = static_cast<uint32_t>(size);
  entry.format = format;
  handle = m_indices.Add(entry);
  if (handle < 0) {
    buffer->Release();
    return false;
  }
  return true;
}

bool CDspBufferDX9::LockIndexBuffer(int32_t handle, void*& data, uint32_t offset, uint32_t size, bool discard) {
  return LockEntry(m_indices.Get(handle), data, offset, size, discard);
}

void CDspBufferDX9::UnlockIndexBuffer(int32_t handle) { UnlockEntry(m_indices.Get(handle)); }

void CDspBufferDX9::ReleaseIndexBuffer(int32_t handle) { ReleaseEntry(m_indices, handle); }

void CDspBufferDX9::OptimizeIndices(int32_t handle, uint32_t vertexCount) {
  SIndexEntry* e = m_indices.Get(handle);
  if (!e || !e->buffer || e->locked || vertexCount == 0) return;
  void* data = nullptr;
  // Offset and size 0 lock the whole buffer. The entry's own lock flags are not used, since a
  // discard would throw away the indices that are to be reordered.
  if (DspFailed(e->buffer->Lock(0, 0, &data, 0))) return;
  DspOptimizeVertexCache(data, e->bits32, e->triangleCount, vertexCount);
  e->buffer->Unlock();
}

bool CDspBufferDX9::SetStreamSource(IDspDevice9* device, int32_t handle, uint32_t stream, uint32_t offset,
                                    uint32_t stride) {
  SVertexEntry* e = m_vertices.Get(handle);
  if (!device || !e || !e->buffer) return false;
  // A stride of 0 stands for the one given at creation.
  const DspResult r = device->SetStreamSource(stream, e->buffer, offset, stride ? stride : e->stride);
  if (DspFailed(r)) {
    CDspBaseMainDX9::ReportError(r, "Failed to set vertex stream to device");
    return false;
  }
  return true;
}

bool CDspBufferDX9::SetIndices(IDspDevice9* device, int32_t handle) {
  SIndexEntry* e = m_indices.Get(handle);
  if (!device || !e || !e->buffer) return false;
  const DspResult r = device->SetIndices(e->buffer);
  if (DspFailed(r)) {
    CDspBaseMainDX9::ReportError(r, "Failed to set index buffer to device");
    return false;
  }
  return true;
}

void CDspBufferDX9::ReleaseDeviceBuffers() {
  ReleaseDevicePool(m_vertices);
  ReleaseDevicePool(m_indices);
}

void CDspBufferDX9::RestoreDeviceBuffers(IDspDevice9* device) {
  // The new reference is taken before the old one is dropped, so that passing the device already
  // held cannot bring its count to zero in between.
  if (device) device->AddRef();
  DspSafeRelease(m_device);
  m_device = device;
  if (!device) return;
  for (SVertexEntry* e = m_vertices.First(); e; e = m_vertices.Next()) {
    // Managed buffers were not released, and an entry that still has its buffer is left alone, so
    // a repeated call does not leak or replace buffers.
    if (!InDevicePool(e->usage) || e->buffer) continue;
    const DspResult r = device->CreateVertexBuffer(e->vertexCount * e->stride, DspTranslateUsage(e->usage), 0,
                                                   static_cast<EDspD3DPool>(DspTranslatePool(e->usage)), &e->buffer);
    if (DspFailed(r)) CDspBaseMainDX9::ReportError(r, "Failed to create vertex buffer");
  }
  for (SIndexEntry* e = m_indices.First(); e; e = m_indices.Next()) {
    if (!InDevicePool(e->usage) || e->buffer) continue;
    const DspResult r = device->CreateIndexBuffer(e->byteSize, DspTranslateUsage(e->usage),
                                                  static_cast<EDspD3DFormat>(e->format),
                                                  static_cast<EDspD3DPool>(DspTranslatePool(e->usage)), &e->buffer);
    if (DspFailed(r)) CDspBaseMainDX9::ReportError(r, "Failed to create index buffer");
  }
}
