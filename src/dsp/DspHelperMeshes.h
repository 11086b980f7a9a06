#pragma once
// Helper shapes that carry their own colour, for selection decals and
// editor and debug views: the flattened ring of the selection markers and the
// wire ball of sound sources.

#include <cstdint>
#include <memory>

#include "dsp/DspDrawParams.h"
#include "dsp/DspMesh.h"
#include "dsp/DspStdMaterials.h"

class CDspSimpleVertices;
class CDspStdIndices;
class CDspView;
class CGeoTransform;

// A ring of `around` segments around and `across` segments across, flattened
// to a height of 0.1 * width^2 across; a triangle list.
class CDonutMesh : public CDspStdMesh {
 public:
  CDonutMesh(float radius, float width, uint32_t around, uint32_t across, bool bits32);

  // Vertex (i, j) and the triangles, as the constructor writes them.
  static void MakeVertex(float radius, float width, uint32_t i, uint32_t j, uint32_t around, uint32_t across,
                         SVertex& out);
  static void MakeIndices(uint32_t around, uint32_t across, uint32_t* out);

  uint32_t GetAround() const { return m_around; }

 private:
  uint32_t m_around;
  uint32_t m_across;
};

// Three circles of 36 points (XZ, XY, YZ planes) as a line list in one
// colour, magenta at first: the wire ball of sound sources and zones.
class CSphereMesh final : public CDspMesh {
 public:
  static constexpr uint32_t kPointsPerCircle = 36;

  CSphereMesh();
  ~CSphereMesh() override;

  CDspVertices* GetVertices(uint32_t stream) override;
  CDspIndices* GetIndices() override;

  // Rewrites the circles for radius r around the origin; the box becomes
  // centre +- r.
  void SetRadius(float radius);
  void SetColor(const float color[3]);
  bool Draw(CDspView* view, const CGeoTransform& world);

  CDspMonoColorMaterial& GetMaterial() { return m_material; }
  const float* GetCenter() const { return m_center; }

 private:
  std::unique_ptr<CDspSimpleVertices> m_vertices;
  std::unique_ptr<CDspStdIndices> m_indices;
  SDspDrawParams m_params;
  CDspMonoColorMaterial m_material;
  float m_center[3] = {0, 0, 0};
};
