/*
 * Holds the streams that StripGeometry.cpp fills, along with a box that grows around points. The
 * write position in the texture coordinate stream is vertexCount, while the other Add methods
 * append, so a caller has to advance vertexCount in step with the positions it adds. The context
 * and wind state are borrowed, not owned, and must outlive the geometry.
 */
#pragma once
// Branch or frond geometry of one tree: parallel vertex streams and, per
// level of detail, triangle strips of 16-bit indices into them.

#include <cstdint>
#include <memory>
#include <vector>

#include "pln/TreeRT/BezierSpline.h"
#include "pln/TreeRT/TreeMath.h"

class CTreeRTContext;
class CWindState;

// Starts inverted, so the first point extended sets both corners; while no point has been added,
// min lies above max. Extend touches the first three values of each tuple.
class CTreeExtents {
 public:
  void Extend(const float p[3]) {
    for (int i = 0; i < 3; ++i) {
      if (p[i] < min[i]) min[i] = p[i];
      if (p[i] > max[i]) max[i] = p[i];
    }
  }
  CFloatTuple min{3.4028235e38f, 3.4028235e38f, 3.4028235e38f, 0.0f, 0.0f};
  CFloatTuple max{-3.4028235e38f, -3.4028235e38f, -3.4028235e38f, 0.0f, 0.0f};
};

class CStripGeometry {
 public:
  // With this many vertices the highest index is 65534, which still fits the 16-bit strip indices.
  static constexpr uint32_t kMaxVertices = 65535;

  CStripGeometry(CTreeRTContext& context, CWindState& wind, bool keepTextureIndices)
      : m_context(&context), m_wind(&wind), keepTextureIndices(keepTextureIndices) {}

  void ResetLods(uint16_t count);
  void BeginLod(uint16_t lod);
  void AddStrip(uint16_t lod, std::unique_ptr<uint16_t[]> indices, uint16_t length);
  void FreeLodStrips(int lod);

  void AddColor(float r, float g, float b);
  void AddPosition(const STreeVec3& p);
  // Normals are stored as given, unlike positions, binormals and tangents, which pass through
  // ToOutput first.
  void AddNormal(const STreeVec3& n) { normals.insert(normals.end(), {n.x, n.y, n.z}); }
  void AddBinormal(const STreeVec3& v) { AddConverted(binormals, v); }
  void AddTangent(const STreeVec3& v) { AddConverted(tangents, v); }
  void AddTexCoord(float u, float v, int textureIndex);
  void AddShadowTexCoord(float u, float v);
  void AddWind(float weight, uint8_t matrix);
  // Stored position of vertex `index` (output frame).
  STreeVec3 GetPosition(size_t index) const {
    return {positions[3 * index], positions[3 * index + 1], positions[3 * index + 2]};
  }

  void Transform(const float m[16]);
  void ComputeExtents(CTreeExtents& box) const;
  void MergeStrips(bool keepWinding);
  void ComputeWindPositions(uint16_t lod);
  void RemapTexCoord(uint8_t textureIndex, const float rect[8]);
  void SetWindMethod(int method);

  // Counts what the position stream holds, which can differ from the cursor vertexCount.
  size_t StoredVertexCount() const { return positions.size() / 3; }

  CTreeRTContext* m_context;
  CWindState* m_wind;
  bool keepTextureIndices;
  bool hasWind = false;
  bool staticLighting = false;
  std::vector<uint8_t> windDone;
  // Starts true, so nothing is computed until it is cleared after new wind matrices are in place.
  bool windPositionsCurrent = true;
  // At 1 a rest copy is kept and positions are blended here; 2 stands for no wind.
  int windMethod = 2;
  uint16_t lodCount = 0;
  uint32_t vertexCount = 0;
  uint16_t currentLod = 0;
  uint16_t stripCount = 0;
  std::vector<uint32_t> triangleCounts;
  std::vector<std::vector<uint16_t>> stripLengths;
  // Owns the index arrays; a freed strip leaves a null entry, so slots keep their numbers.
  std::vector<std::vector<std::unique_ptr<uint16_t[]>>> strips;
  // Per level, the strip pointers handed out (kept beside the owning arrays).
  std::vector<std::vector<uint16_t*>> stripPointers;
  std::vector<uint32_t> colors;
  std::vector<float> positions, restPositions, normals, tangents, binormals, texCoords, sourceTexCoords,
      shadowTexCoords, windWeights;
  std::vector<uint8_t> textureIndices, windMatrixIndices;

 private:
  static void AddConverted(std::vector<float>& stream, const STreeVec3& v) {
    const STreeVec3 o = v.ToOutput();
    stream.insert(stream.end(), {o.x, o.y, o.z});
  }
};
