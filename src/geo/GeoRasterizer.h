#pragma once
// Projects meshes onto grid cells: a small immediate-mode pipeline with model
// and projection matrices, begin/vertex/end with sticky error codes, clipping
// in homogeneous space, a viewport and a scan converter whose only output is
// a list of horizontal spans. The simulation marks its tile grids from the
// spans of collision meshes seen from above.

#include <cstdint>

#include "base/BaseArray.h"
#include "base/GeoMatrix.h"

class CGeoMesh;

// Cells first .. first + length - 1 of a row.
struct SGeoSpan {
  int32_t row = 0;
  int32_t first = 0;
  int32_t length = 0;

  bool operator==(const SGeoSpan&) const = default;
};

class CGeoRasterizer {
 public:
  // Primitive modes.
  static constexpr uint32_t kQuads = 1;
  static constexpr uint32_t kLines = 2;  // not supported: invalid enumerant
  static constexpr uint32_t kPolygon = 3;
  static constexpr uint32_t kTriangles = 4;
  // Error codes; the first one stays.
  static constexpr int32_t kInvalidEnum = 1;
  static constexpr int32_t kInvalidOperation = 3;
  // Coverage modes: cells whose centre lies inside, or every cell touched.
  static constexpr uint32_t kCentreSampling = 0;
  static constexpr uint32_t kConservative = 1;

  CGeoRasterizer();

  // Set by the user after construction.
  uint32_t coverageMode = kCentreSampling;

  void SetViewport(int32_t x, int32_t y, int32_t width, int32_t height);
  // Slot 0 the model matrix, slot 1 the projection; vertices are row vectors,
  // v' = v x model x projection.
  void SetTransform(uint32_t slot, const CGeoMatrix44& m);
  void LoadIdentity(uint32_t slot);

  void Begin(uint32_t mode);
  void Vertex(float x, float y, float z, float w = 1.0f);
  void End();
  // Every triangle of the mesh, with each vertex's fourth value taken as 1.
  void DrawMesh(const CGeoMesh& mesh);

  const CBaseArray<SGeoSpan>& GetSpans() const { return m_spans; }
  // Empties the span list and keeps its storage.
  void ClearSpans() { m_spans.Clear(); }
  int32_t GetError() const { return m_error; }
  void SetError(int32_t code) {
    if (m_error == 0) m_error = code;
  }

 private:
  struct SVertex {
    float x, y, z, w;
  };
  static constexpr uint32_t kMaxVertices = 48;
  static constexpr uint32_t kPolygonChunk = 16;

  void UpdateCombined();
  void Draw(const SVertex* vertices, uint32_t count);
  uint32_t ClipPlane(const float (&plane)[4], const SVertex* in, uint32_t n, SVertex* out) const;
  void ScanCentre(const SVertex* v, uint32_t n);
  void ScanCover(const SVertex* v, uint32_t n);
  void AddSpan(int32_t row, int32_t first, int32_t length);

  CBaseArray<SGeoSpan> m_spans;
  int32_t m_error = 0;
  uint32_t m_mode = 0;
  CGeoMatrix44 m_model;
  CGeoMatrix44 m_projection;
  bool m_modelIdentity = true;
  bool m_projectionIdentity = true;
  CGeoMatrix44 m_combined;
  uint32_t m_count = 0;
  SVertex m_input[kPolygonChunk];
  SVertex m_work[kMaxVertices];
  SVertex m_clipped[kMaxVertices];
  float m_halfWidth = 0.0f;
  float m_halfHeight = 0.0f;
  float m_centreX = 0.0f;
  float m_centreY = 0.0f;
  float m_left = 0.0f;
  float m_right = 0.0f;
  int32_t m_firstRow = 0;
  int32_t m_endRow = 0;
};
