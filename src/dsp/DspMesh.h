#pragma once
// Drawable geometry: up to four vertex streams, optional indices, a primitive
// type and a local box. A mesh draws through a material, which names the
// vertex elements it wants for the view's pass; the mesh binds a declaration
// for them (cached per element mask for the device it was made on), its
// streams and indices, and issues one draw call.

#include <cstdint>
#include <memory>
#include <vector>

#include "dsp/DspView.h"

class CBaseStreamInputSeekable;
class CDspIndices;
class CDspMaterial;
class CDspMaterialDynamicData;
class CDspVertices;
struct SDspDrawParams;

class CDspMesh {
 public:
  static constexpr uint32_t kMaxStreams = 4;

  struct SDeclaration {
    uint32_t mask = 0;
    int32_t handle = -1;
    uint32_t streamsUsed = 0;
  };

  CDspMesh() = default;
  CDspMesh(uint32_t vertexCount, uint32_t indexCount, uint32_t streamCount, uint32_t primitiveType);
  virtual ~CDspMesh();
  CDspMesh(const CDspMesh&) = delete;
  CDspMesh& operator=(const CDspMesh&) = delete;

  virtual CDspVertices* GetVertices(uint32_t /*stream*/) { return nullptr; }
  virtual CDspIndices* GetIndices() { return nullptr; }
  virtual uint32_t Query(uint32_t /*what*/) { return 0; }
  // Prepares the mesh before a draw (with the needs-update flag); false skips it.
  virtual bool Update() { return true; }

  // True when a draw call was issued.
  bool Render(CDspView* view, const SDspDrawParams* params, CDspMaterial* material, CDspMaterialDynamicData* data,
              uint32_t passIndex);
  // The declaration for this mesh's streams and an element mask; false when
  // none could be built.
  bool GetDeclaration(uint32_t mask, SDeclaration& out);
  // Primitives of n elements of the type (0 for an unknown type or too few).
  static uint32_t PrimitiveCount(uint32_t type, uint32_t elements);

  uint32_t vertexCount = 0;
  uint32_t indexCount = 0;
  uint32_t streamCount = 0;
  float box[6] = {-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
  uint8_t needsUpdate = 0;
  uint32_t primitiveType = kDspTriangleList;

 private:
  std::vector<SDeclaration> m_declarations;
  // The shader table the cached handles belong to.
  uint64_t m_declarationGeneration = 0;
};

class CDspStdMesh : public CDspMesh {
 public:
  CDspStdMesh(uint32_t vertexCount, uint32_t indexCount, bool bits32);
  ~CDspStdMesh() override;
  CDspVertices* GetVertices(uint32_t) override { return m_vertices.get(); }
  CDspIndices* GetIndices() override { return m_indices.get(); }

  // Position, normal, texture coordinate (format 0x20801).
  struct SVertex {
    float position[3];
    float normal[3];
    float uv[2];
  };
  bool LockVertices(SVertex*& data);
  void UnlockVertices();
  bool LockIndices16(uint16_t*& data);
  bool LockIndices32(uint32_t*& data);
  void UnlockIndices();

 private:
  std::unique_ptr<CDspVertices> m_vertices;
  std::unique_ptr<CDspIndices> m_indices;
  bool m_bits32;
};

// A sub-mesh of a mesh file, read from its record. A record that cannot be
// read whole (unknown format word, a stride other than the format's, more than
// four streams, an index past the vertices, counts past the bytes left) ends
// the read with a std::runtime_error naming "CDspStaticMesh" and builds nothing.
class CDspStaticMesh final : public CDspMesh {
 public:
  explicit CDspStaticMesh(CBaseStreamInputSeekable& stream);
  ~CDspStaticMesh() override;
  CDspVertices* GetVertices(uint32_t stream) override;
  CDspIndices* GetIndices() override { return indexCount ? m_indices.get() : nullptr; }

 private:
  std::unique_ptr<CDspVertices> m_streams[kMaxStreams];
  std::unique_ptr<CDspIndices> m_indices;
};

// The vertex buffer class of a format word, null for a word no class has.
std::unique_ptr<CDspVertices> DspCreateVerticesOfFormat(uint32_t format, uint32_t vertexCount, uint32_t usage,
                                                        uint32_t& stride);

