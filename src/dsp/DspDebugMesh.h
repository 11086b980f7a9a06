#pragma once
// A mesh that shows another mesh's surface for debugging: its triangles with
// position, normal, texture coordinate, bone weights and tangent frame for the
// debug material's shading modes, and a line per vertex along its normal for
// the line mode.

#include <cstdint>
#include <memory>

#include "dsp/DspMesh.h"
#include "dsp/DspStdMaterials.h"

class CDspIndices;
class CDspStaticMesh;
class CDspVertices;

struct SDspDebugVertex {
  float position[3] = {0, 0, 0};
  float normal[3] = {0, 1, 0};
  float tangent[3] = {0, 0, 0};
  float binormal[3] = {0, 0, 0};
  float uv[2] = {0, 0};
  uint8_t boneWeights[4] = {0, 0, 0, 0};
  uint8_t boneIndices[4] = {0, 0, 0, 0};
};

class CDspDebugMesh final : public CDspMesh {
 public:
  static constexpr uint32_t kMaxTriangleVertices = 45000;
  static constexpr uint32_t kMaxLineVertices = 2 * kMaxTriangleVertices;
  // Line colours (ARGB): from the surface, to the normal's tip.
  static constexpr uint32_t kLineStartColor = 0xFF400064;
  static constexpr uint32_t kLineEndColor = 0xFFFFFF00;

  CDspDebugMesh();
  ~CDspDebugMesh() override;

  // Triangle streams in the shading modes, the line streams in mode 0.
  CDspVertices* GetVertices(uint32_t stream) override;
  CDspIndices* GetIndices() override;

  // Also the debug material's mode: 0 lines along the normals, 1 and 3
  // triangles, 2 triangles with the counts as they stand.
  void SetMode(uint32_t mode);
  uint32_t GetMode() const { return m_mode; }
  void SetNormalLength(float length) { m_normalLength = length; }

  // False (nothing written) once the triangle streams would overflow.
  bool AddTriangle(const SDspDebugVertex vertices[3]);
  // Every triangle of a sub-mesh, from its position, normal and texture
  // coordinate streams; false when the mesh could not be read or the debug
  // mesh ran full (the triangles before stay).
  bool AddStaticMesh(CDspStaticMesh& mesh);
  // Forgets every triangle and line, to be filled anew (the streams stay).
  void Clear();

  uint32_t GetTriangleVertexCount() const { return m_triangleVertices; }
  uint32_t GetLineVertexCount() const { return m_lineVertices; }
  CDspDebugMaterial& GetMaterial() { return m_material; }

 private:
  void ApplyCounts();

  std::unique_ptr<CDspVertices> m_std;
  std::unique_ptr<CDspVertices> m_skin;
  std::unique_ptr<CDspVertices> m_tangents;
  std::unique_ptr<CDspIndices> m_triangleIndices;
  std::unique_ptr<CDspVertices> m_linePositions;
  std::unique_ptr<CDspVertices> m_lineColors;
  std::unique_ptr<CDspIndices> m_lineIndices;
  uint32_t m_triangleVertices = 0;
  uint32_t m_lineVertices = 0;
  float m_normalLength = 1.0f;
  uint32_t m_mode = 3;
  CDspDebugMaterial m_material;
};
