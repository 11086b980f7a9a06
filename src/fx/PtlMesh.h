#pragma once
// The one mesh every particle system draws: camera-facing quads whose
// vertices hold nothing but random values, fixed once from a seed. The
// particle materials turn those values into particles in their vertex
// programs and draw a prefix of the quads, so nothing is written per frame.

#include <cstdint>
#include <memory>

#include "dsp/DspMesh.h"
#include "dsp/DspVertices.h"

class CPtlVertices final : public CDspVertices {
 public:
  static constexpr uint32_t kFormat = 0x6A801;
  static constexpr uint32_t kStride = 56;

  explicit CPtlVertices(uint32_t vertexCount) { Create(vertexCount, kStride, kFormat, 0); }
  uint32_t GetFormat() const override { return kFormat; }
};

class CPtlMesh final : public CDspMesh {
 public:
  static constexpr uint32_t kSharedParticles = 1024;
  static constexpr uint32_t kSeed = 0xA2F42F08u;

  // Vertex and index buffers for `count` quads, indices written in particle
  // order; the vertices wait for `FillRandom`.
  explicit CPtlMesh(uint32_t count);
  ~CPtlMesh() override;

  CDspVertices* GetVertices(uint32_t) override { return m_vertices.get(); }
  CDspIndices* GetIndices() override { return m_indices.get(); }
  bool Update() override { return true; }

  // Writes every particle; nothing when the buffer cannot be locked.
  void FillRandom();
  // The bytes of `count` particles (4 vertices of kStride bytes each) as
  // `FillRandom` writes them.
  static void WriteParticles(uint8_t* out, uint32_t count);

  uint32_t GetPrimitiveCount() const { return PrimitiveCount(primitiveType, indexCount); }

  // The shared mesh of kSharedParticles, created and filled by its first
  // user, deleted with its last.
  static CPtlMesh* AcquireShared();
  static void ReleaseShared();
  static CPtlMesh* GetShared();
  static uint32_t GetSharedUsers();

 private:
  uint32_t m_count;
  std::unique_ptr<CPtlVertices> m_vertices;
  std::unique_ptr<CDspStdIndices> m_indices;
};
