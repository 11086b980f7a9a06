/*
 * Fills the vertex streams and index strips of a geometry and later reworks them. ResetLods sizes
 * the per-level tables, BeginLod and AddStrip then fill one level, and the Add methods append
 * vertex data. Afterwards MergeStrips can join the strips of each level into one, and
 * ComputeWindPositions can rewrite positions from the rest copy and the wind matrices. The strip
 * arrays own the indices, so the pointers beside them must change whenever the arrays do.
 */
#include "pln/TreeRT/StripGeometry.h"

#include <cstring>
#include <stdexcept>

#include "pln/TreeRT/TreeRTContext.h"
#include "pln/TreeRT/WindState.h"

void CStripGeometry::ResetLods(uint16_t count) {
  lodCount = count;
  triangleCounts.assign(count, 0);
  stripLengths.assign(count, {});
  // The inner vectors hold unique_ptr and cannot be copied, so this table is cleared and resized
  // where the others use assign.
  strips.clear();
  strips.resize(count);
  stripPointers.assign(count, {});
}

void CStripGeometry::BeginLod(uint16_t lod) {
  currentLod = lod;
  stripCount = 0;
  triangleCounts[lod] = 0;
}

// Stores the strip in slot stripCount, which is not advanced here: the caller has to raise it
// before the next strip, or that one takes the same slot.
void CStripGeometry::AddStrip(uint16_t lod, std::unique_ptr<uint16_t[]> indices, uint16_t length) {
  stripLengths[lod].resize(stripCount + 1u);
  strips[lod].resize(stripCount + 1u);
  stripPointers[lod].resize(stripCount + 1u);
  stripLengths[lod][stripCount] = length;
  // The raw pointer is taken before the move below, which leaves indices null.
  stripPointers[lod][stripCount] = indices.get();
  strips[lod][stripCount] = std::move(indices);
  // A strip shorter than a triangle adds none.
  if (length >= 2) triangleCounts[lod] += length - 2u;
}

// Releases the index arrays but keeps the slots, lengths and triangle counts. MergeStrips and
// ComputeWindPositions skip the null slots left behind.
void CStripGeometry::FreeLodStrips(int lod) {
  if (lod < 0 || lod >= lodCount) return;
  for (auto& s : strips[static_cast<size_t>(lod)]) s.reset();
  for (auto& p : stripPointers[static_cast<size_t>(lod)]) p = nullptr;
}

// Packs red into the lowest byte and sets the top byte to 255. Components must already lie in 0 to
// 1, because the byte cast keeps the low eight bits without clamping.
void CStripGeometry::AddColor(float r, float g, float b) {
  auto byte = [](float v) { return static_cast<uint32_t>(static_cast<uint8_t>(TreeTruncToInt(255.0f * v))); };
  colors.push_back(0xFF000000u + (byte(b) << 16) + (byte(g) << 8) + byte(r));
}

void CStripGeometry::AddPosition(const STreeVec3& p) {
  AddConverted(positions, p);
  // The rest copy is the fixed start for ComputeWindPositions, which overwrites positions. hasWind
  // and windMethod must be set before vertices are added, or the two streams differ in size and no
  // wind is applied.
  if (hasWind && windMethod == 1) AddConverted(restPositions, p);
}

void CStripGeometry::AddTexCoord(float u, float v, int textureIndex) {
  const size_t i = vertexCount;
  const bool keep = keepTextureIndices && textureIndex >= 0;
  if (i >= texCoords.size() / 2) {
    texCoords.resize(2 * (i + 1));
    if (keep) {
      textureIndices.resize(i + 1);
      sourceTexCoords.resize(2 * (i + 1));
    }
  }
  if (keep && i < textureIndices.size()) {
    textureIndices[i] = static_cast<uint8_t>(textureIndex);
    // The source pair is kept before the sign change of v, so RemapTexCoord can start again from
    // it however often the texture rectangle changes.
    sourceTexCoords[2 * i] = u;
    sourceTexCoords[2 * i + 1] = v;
  }
  texCoords[2 * i] = u;
  texCoords[2 * i + 1] = m_context->invertTextureT ? -v : v;
}

void CStripGeometry::AddShadowTexCoord(float u, float v) {
  shadowTexCoords.push_back(u);
  shadowTexCoords.push_back(m_context->invertTextureT ? -v : v);
}

void CStripGeometry::AddWind(float weight, uint8_t matrix) {
  // Stored inverted, as the share of the matrix movement the vertex follows: a weight of 0.25 is
  // stored as 0.75, a weight of 1 holds the vertex at rest.
  windWeights.push_back(1.0f - weight);
  windMatrixIndices.push_back(m_wind->MapMatrix(matrix));
}

void CStripGeometry::Transform(const float m[16]) {
  TreeTransformPoints(positions, m);
  if (hasWind && !restPositions.empty()) TreeTransformPoints(restPositions, m);
}

void CStripGeometry::ComputeExtents(CTreeExtents& box) const {
  for (size_t i = 0; i + 2 < positions.size(); i += 3) box.Extend(&positions[i]);
}

// Joins the live strips of each level by repeating the last index of one and the first of the
// next, which yields triangles without area. With keepWinding an odd strip gets its last index
// twice, so the next starts at an even place: 0 1 2 and 5 6 7 become 0 1 2 2 2 5 5 6 7. The
// triangle count, here 7, includes the empty ones. Pointers handed out earlier are no longer valid
// afterwards.
void CStripGeometry::MergeStrips(bool keepWinding) {
  for (size_t lod = 0; lod < lodCount; ++lod) {
    auto& lengths = stripLengths[lod];
    auto& arrays = strips[lod];
    size_t n = 0;
    size_t live = 0;
    for (size_t s = 0; s < lengths.size(); ++s) {
      if (arrays[s]) {
        n += lengths[s];
        ++live;
      }
    }
    std::vector<uint16_t> merged;
    if (n >= 1) {
      merged.reserve(n + 3 * live);
      bool first = true;
      uint16_t last = 0;
      size_t lastLength = 0;
      for (size_t s = 0; s < lengths.size(); ++s) {
        if (!arrays[s] || lengths[s] == 0) continue;
        if (!first) {
          if (keepWinding && lastLength % 2 == 1) merged.push_back(last);
          merged.push_back(last);
          merged.push_back(arrays[s][0]);
        }
        merged.insert(merged.end(), arrays[s].get(), arrays[s].get() + lengths[s]);
        last = arrays[s][lengths[s] - 1];
        lastLength = lengths[s];
        first = false;
      }
    }
    // One strip's length is 16 bits: a level that merges past it cannot be
    // handed out as one strip.
    if (merged.size() > 65535) throw std::runtime_error("merged strip exceeds 65535 indices");
    arrays.clear();
    lengths.clear();
    stripPointers[lod].clear();
    triangleCounts[lod] = 0;
    if (merged.empty()) continue;
    auto one = std::make_unique<uint16_t[]>(merged.size());
    std::memcpy(one.get(), merged.data(), merged.size() * sizeof(uint16_t));
    lengths.push_back(static_cast<uint16_t>(merged.size()));
    stripPointers[lod].push_back(one.get());
    arrays.push_back(std::move(one));
    triangleCounts[lod] = merged.size() >= 2 ? static_cast<uint32_t>(merged.size() - 2) : 0;
  }
}

void CStripGeometry::ComputeWindPositions(uint16_t lod) {
  // One flag covers all levels: once it is set, a call for another level does nothing until the
  // flag is cleared.
  if (windPositionsCurrent || lod >= lodCount) return;
  const size_t count = StoredVertexCount();
  if (restPositions.size() != positions.size() || windWeights.size() < count || windMatrixIndices.size() < count) {
    windPositionsCurrent = true;
    return;
  }
  windDone.assign(count, 0);
  for (size_t s = 0; s < strips[lod].size(); ++s) {
    const uint16_t* idx = strips[lod][s].get();
    if (!idx) continue;
    for (size_t k = 0; k < stripLengths[lod][s]; ++k) {
      const size_t v = idx[k];
      // Strips share vertices; windDone spares the repeated work.
      if (v >= count || windDone[v]) continue;
      const size_t matrix = windMatrixIndices[v];
      if (matrix >= m_context->GetWindMatrixCount()) continue;
      const float* w = m_context->GetWindMatrix(matrix);
      const float* r = &restPositions[3 * v];
      float q[3];
      TreeTransformPoint(r, w, q);
      // Blends from rest towards the transformed point: rest 2, transformed 6 and weight 0.75 give
      // 2 + 0.75 * 4 = 5.
      for (int c = 0; c < 3; ++c) positions[3 * v + c] = r[c] + windWeights[v] * (q[c] - r[c]);
      windDone[v] = 1;
    }
  }
  windPositionsCurrent = true;
}

void CStripGeometry::RemapTexCoord(uint8_t textureIndex, const float rect[8]) {
  const size_t i = vertexCount;
  if (i >= textureIndices.size() || textureIndices[i] != textureIndex) return;
  const float su = sourceTexCoords[2 * i], sv = sourceTexCoords[2 * i + 1];
  // A source u of 0 lands on rect[2] and 1 on rect[0]: with 0.5 and 0.9 there, 0.25 gives 0.5 +
  // 0.4 * 0.25 = 0.6. For v the ends are rect[5] and rect[1].
  const float u = rect[2] + (rect[0] - rect[2]) * su;
  const float v = rect[5] + (rect[1] - rect[5]) * sv;
  if (i >= texCoords.size() / 2) texCoords.resize(2 * (i + 1));
  texCoords[2 * i] = u;
  texCoords[2 * i + 1] = v;
}

void CStripGeometry::SetWindMethod(int method) {
  if (windMethod == 1 && method == 2) {
    windPositionsCurrent = false;
    // Dropping the rest copy is final: a later return to method 1 finds the sizes unequal, and
    // positions stay as they are until the streams are filled again.
    restPositions.clear();
    windDone.clear();
  }
  windMethod = method;
  hasWind = method != 2;
}
