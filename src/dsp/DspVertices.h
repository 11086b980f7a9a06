#pragma once
// Vertex and index buffers of the display model: each holds a handle into the
// buffer manager, its sizes and a locked bit. Dynamic buffers are filled in
// 16-byte chunks appended without overwrite, and wrap with a discarding lock.

#include <cstdint>

#include "dsp/DspBuffer.h"

class CDspView;

class CDspVertices {
 public:
  CDspVertices() = default;
  virtual ~CDspVertices();
  CDspVertices(const CDspVertices&) = delete;
  CDspVertices& operator=(const CDspVertices&) = delete;
  virtual uint32_t GetFormat() const = 0;

  // (Re)creates the hardware buffer; a size of 0 leaves none.
  void Create(uint32_t vertexCount, uint32_t stride, uint32_t format, uint32_t usage);
  // Offset and size 0: the whole buffer. A locked buffer is not locked again.
  bool Lock(void*& data, uint32_t offset, uint32_t size, bool discard);
  void Unlock();
  bool IsLocked() const { return (m_state & kLocked) != 0; }
  template <class V>
  bool LockAll(V*& data) {
    void* p = nullptr;
    const bool ok = Lock(p, 0, 0, false);
    data = static_cast<V*>(p);
    return ok;
  }
  // The ring-buffer lock: a chunk of the rounded byte count, or null.
  void* AppendLock(uint32_t byteCount, bool discard);
  // Binds the buffer (at its last chunk) as a stream of the view.
  void SetStream(CDspView* view, uint32_t stream) const;

  int32_t GetHandle() const { return m_handle; }
  uint32_t GetVertexCount() const { return m_vertexCount; }
  uint32_t GetUsage() const { return m_usage; }
  uint32_t GetByteSize() const { return m_byteSize; }
  uint32_t GetStride() const { return m_stride; }
  uint32_t GetChunkOffset() const { return m_chunkOffset; }
  uint32_t GetCursor() const { return m_cursor; }

 protected:
  static constexpr uint32_t kLocked = 0x1;
  void ReleaseBuffer();

  int32_t m_handle = -1;
  uint32_t m_vertexCount = 0;
  uint32_t m_state = 0;
  uint32_t m_usage = 0;
  uint32_t m_byteSize = 0;
  uint32_t m_stride = 0;
  uint32_t m_chunkOffset = 0;
  // Write cursor of appended chunks (dynamic buffers).
  uint32_t m_cursor = 0;
};

// One class per fixed layout: the format word and the stride of its vertices.
template <uint32_t Format, uint32_t Stride>
class CDspFixedVertices : public CDspVertices {
 public:
  static constexpr uint32_t kFormat = Format;
  static constexpr uint32_t kStride = Stride;
  CDspFixedVertices(uint32_t vertexCount, uint32_t usage) { Create(vertexCount, Stride, Format, usage); }
  uint32_t GetFormat() const override { return Format; }
};

class CDspSimpleVertices final : public CDspFixedVertices<0x1, 12> { using CDspFixedVertices::CDspFixedVertices; };
class CDspSkinnedVertices final : public CDspFixedVertices<0xC, 8> { using CDspFixedVertices::CDspFixedVertices; };
class CDspPosNrmVertices final : public CDspFixedVertices<0x801, 24> { using CDspFixedVertices::CDspFixedVertices; };
class CDspTangentVertices final : public CDspFixedVertices<0x3000, 24> { using CDspFixedVertices::CDspFixedVertices; };
class CDspColorVertices final : public CDspFixedVertices<0x8000, 4> { using CDspFixedVertices::CDspFixedVertices; };
class CDspUVVertices final : public CDspFixedVertices<0x20000, 8> { using CDspFixedVertices::CDspFixedVertices; };
class CDspSingleScalarVertices final : public CDspFixedVertices<0x200000, 4> {
  using CDspFixedVertices::CDspFixedVertices;
};
class CDspStdVertices final : public CDspFixedVertices<0x20801, 32> { using CDspFixedVertices::CDspFixedVertices; };
class CDspStdColoredVertices final : public CDspFixedVertices<0x28001, 24> {
  using CDspFixedVertices::CDspFixedVertices;
};
class CDspScreenVertices final : public CDspFixedVertices<0x4028000, 28> {
  using CDspFixedVertices::CDspFixedVertices;
};
class CDspP3fN4sCT2fVertices final : public CDspFixedVertices<0x8028001, 32> {
  using CDspFixedVertices::CDspFixedVertices;
};
class CDspP3fN4sPsize1fT2fVertices final : public CDspFixedVertices<0x8024001, 32> {
  using CDspFixedVertices::CDspFixedVertices;
};
class CDspP3fN4sPsize1fCT2sVertices final : public CDspFixedVertices<0x2800C001, 32> {
  using CDspFixedVertices::CDspFixedVertices;
};
class CDspP3fN3fCT2sVertices final : public CDspFixedVertices<0x20008801, 32> {
  using CDspFixedVertices::CDspFixedVertices;
};
class CDspP4sCT2sVertices final : public CDspFixedVertices<0x20008002, 16> {
  using CDspFixedVertices::CDspFixedVertices;
};

// A byte buffer for per-frame data; its owner sets the format and stride of
// each chunk it fills.
class CDspDynamicVertices final : public CDspVertices {
 public:
  explicit CDspDynamicVertices(uint32_t byteSize) { Create(byteSize, 1, 0, kDspUsageDynamicAppend); }
  uint32_t GetFormat() const override { return m_format; }
  void SetLayout(uint32_t format, uint32_t stride) {
    m_format = format;
    m_stride = stride;
  }

 private:
  uint32_t m_format = 0;
};

// The generic buffer over a vertex struct that names its format (`kFormat`).
template <class V>
class CDspTemplateVertices final : public CDspVertices {
 public:
  CDspTemplateVertices(uint32_t vertexCount, uint32_t usage) { Create(vertexCount, sizeof(V), V::kFormat, usage); }
  uint32_t GetFormat() const override { return V::kFormat; }
};

class CDspIndices {
 public:
  CDspIndices() = default;
  virtual ~CDspIndices();
  CDspIndices(const CDspIndices&) = delete;
  CDspIndices& operator=(const CDspIndices&) = delete;

  void Create(uint32_t indexCount, bool bits32, uint32_t usage);
  bool Lock(void*& data, uint32_t offset, uint32_t size, bool discard);
  void Unlock();
  bool IsLocked() const { return (m_state & kLocked) != 0; }
  template <class I>
  bool LockAll(I*& data) {
    void* p = nullptr;
    const bool ok = Lock(p, 0, 0, false);
    data = static_cast<I*>(p);
    return ok;
  }
  void* AppendLock(uint32_t byteCount, bool discard);
  // Reorders the triangle list for the vertex cache (once, after filling).
  void OptimizeForVertexCache(uint32_t vertexCount);

  int32_t GetHandle() const { return m_handle; }
  uint32_t GetIndexCount() const { return m_indexCount; }
  uint32_t GetState() const { return m_state; }
  uint32_t GetUsage() const { return m_usage; }
  uint32_t GetByteSize() const { return m_byteSize; }
  uint32_t GetChunkOffset() const { return m_chunkOffset; }
  uint32_t GetCursor() const { return m_cursor; }

  static constexpr uint32_t kLocked = 0x1;
  static constexpr uint32_t kReordered = 0x4;

 protected:
  void ReleaseBuffer();

  int32_t m_handle = -1;
  uint32_t m_indexCount = 0;
  uint32_t m_state = 0;
  uint32_t m_usage = 0;
  uint32_t m_byteSize = 0;
  uint32_t m_chunkOffset = 0;
  uint32_t m_cursor = 0;
};

class CDspStdIndices final : public CDspIndices {
 public:
  CDspStdIndices(uint32_t indexCount, uint32_t usage) { Create(indexCount, false, usage); }
};

class CDspBigIndices final : public CDspIndices {
 public:
  CDspBigIndices(uint32_t indexCount, uint32_t usage) { Create(indexCount, true, usage); }
};

class CDspDynamicIndices16 final : public CDspIndices {
 public:
  explicit CDspDynamicIndices16(uint32_t byteSize) { Create(byteSize / 2, false, kDspUsageDynamicAppend); }
};
