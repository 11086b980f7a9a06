#pragma once
// Collects the two-dimensional primitives of a frame (widget quads, glyph
// quads, outlines) into batches and draws each batch with one draw call.
// Batches are drawn by draw order (nesting depth, text at depth + 1), then
// primitive type, then in the order their first primitives of the fill came.

#include <cstddef>
#include <cstdint>
#include <map>

class CDspMaterial;
class CDspView;
struct SDspDrawParams;

struct SUIBatchKey {
  int32_t order = 0;
  CDspMaterial* material = nullptr;  // compared by address, not owned
  uint32_t vertexFormat = 0;
  uint32_t vertexSize = 0;  // no part of the ordering: the batch keeps its first size
  uint32_t primitiveType = 0;

  struct Less {
    bool operator()(const SUIBatchKey& a, const SUIBatchKey& b) const;
  };
};

// A growable byte array whose data is 64-byte aligned.
class CUIBatchBuffer {
 public:
  CUIBatchBuffer() = default;
  // Assigned into, never made as a copy.
  CUIBatchBuffer(const CUIBatchBuffer& other) = delete;
  CUIBatchBuffer& operator=(const CUIBatchBuffer& other);
  ~CUIBatchBuffer();

  void Append(const void* bytes, size_t count);
  void Clear() { m_size = 0; }
  const unsigned char* GetData() const { return m_data; }
  size_t GetSize() const { return m_size; }
  size_t GetCapacity() const { return m_capacity; }

 private:
  void Grow(size_t need);

  unsigned char* m_raw = nullptr;
  unsigned char* m_data = nullptr;
  size_t m_size = 0;
  size_t m_capacity = 0;
};

struct SUIBatch {
  uint32_t vertexFormat = 0;
  uint32_t vertexSize = 0;
  CDspMaterial* material = nullptr;
  int32_t declarationHandle = -1;
  CUIBatchBuffer vertices;
  uint32_t primitiveType = 0;
  bool dropLogged = false;  // an add that did not fit was reported
  // When the batch, empty, took its first vertices: batches of one order and
  // primitive type draw in the order their primitives came, never by the
  // materials' addresses (which the heap reuses at will).
  uint64_t filled = 0;
};

class CUIBatchRenderer {
 public:
  // A batch never holds this many bytes or more.
  static constexpr size_t kMaxBatchBytes = 0x80000;

  void AddVertices(int32_t order, CDspMaterial* material, uint32_t vertexFormat, uint32_t vertexSize, uint32_t count,
                   const void* vertices, uint32_t primitiveType);
  // Draws every batch with a material and vertices through the installed
  // surface; with clearAfter each drawn batch is emptied.
  void Render(CDspView* view, const SDspDrawParams* params, bool clearAfter);
  // Empties every batch; batches and capacities stay.
  void Clear();
  void AppendBatches(const CUIBatchRenderer& other);
  SUIBatch& GetBatch(const SUIBatchKey& key);

  const std::map<SUIBatchKey, SUIBatch, SUIBatchKey::Less>& GetBatches() const { return m_batches; }

 private:
  void Fill(SUIBatch& batch, const void* bytes, size_t count);

  std::map<SUIBatchKey, SUIBatch, SUIBatchKey::Less> m_batches;
  uint64_t m_fills = 0;
};
