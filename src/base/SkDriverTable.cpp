/*
 * Moves vertices by a weighted blend of bone matrices and picks the routine for this through a
 * table of function pointers. SelectSkinningTable copies one of three records, chosen by level,
 * into the current table. Positions and results both advance four floats per vertex, whichever
 * routine runs.
 */
#include "base/SkDriverTable.h"

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

namespace {
// Indexed by level. Levels 0 and 2 share the generic routine; the null members have no routine
// here.
SSkDriverTable g_records[3] = {
    {nullptr, nullptr, nullptr, &SkinVerticesGeneric, nullptr},
    {nullptr, nullptr, nullptr, &SkinVerticesSSE, nullptr},
    {nullptr, nullptr, nullptr, &SkinVerticesGeneric, nullptr},
};
// Matches record 0 and g_level, so the table is usable before any selection.
SSkDriverTable g_current = {nullptr, nullptr, nullptr, &SkinVerticesGeneric, nullptr};
uint32_t g_level = 0;

// Influences 0 to K-1 summed into an accumulator, the first C columns used.
// The generic level skips zero weights; the four-influence form adds them.
template <int K, int C, bool kSkipZero>
void SkinScalar(float* output, const float* positions, uint32_t vertexCount, const SSkVertexWeights* weights,
                const SSkBoneMatrix* bones, uint32_t boneCount) {
  for (uint32_t v = 0; v < vertexCount; ++v) {
    const SSkVertexWeights& w = weights[v];
    float acc[4][C] = {};
    for (int k = 0; k < K; ++k) {
      // A skipped influence is not made up for: the remaining weights are not rescaled.
      if ((kSkipZero && w.weight[k] == 0.0f) || w.bone[k] >= boneCount) continue;
      const SSkBoneMatrix& b = bones[w.bone[k]];
      for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < C; ++c) acc[r][c] += w.weight[k] * b.m[r][c];
      }
    }
    const float* p = positions + 4 * v;
    float* o = output + 4 * v;
    // p[3] is not read; the translation row is added whole. Output must not overlap the positions,
    // as o[0] is written before p[0] is read again.
    for (int c = 0; c < C; ++c) o[c] = p[0] * acc[0][c] + p[1] * acc[1][c] + p[2] * acc[2][c] + acc[3][c];
  }
}
}  // namespace

void SkinVerticesGeneric(float* output, const float* positions, uint32_t vertexCount,
                         const SSkVertexWeights* weights, const SSkBoneMatrix* bones, uint32_t boneCount) {
  SkinScalar<3, 3, true>(output, positions, vertexCount, weights, bones, boneCount);
}

void SkinVerticesSSE(float* output, const float* positions, uint32_t vertexCount,
                     const SSkVertexWeights* weights, const SSkBoneMatrix* bones, uint32_t boneCount) {
#if defined(__SSE2__)
  // Streaming stores need 16-byte alignment. A vertex takes 16 bytes, so checking the first covers
  // all.
  const bool streamed = (reinterpret_cast<uintptr_t>(output) & 15) == 0;
  for (uint32_t v = 0; v < vertexCount; ++v) {
    const SSkVertexWeights& w = weights[v];
    __m128 r0 = _mm_setzero_ps(), r1 = r0, r2 = r0, r3 = r0;
    for (int k = 0; k < 4; ++k) {
      // A zero weight still names a bone; a bad index must not be read.
      if (w.bone[k] >= boneCount) continue;
      const __m128 wk = _mm_set1_ps(w.weight[k]);
      const SSkBoneMatrix& b = bones[w.bone[k]];
      r0 = _mm_add_ps(r0, _mm_mul_ps(wk, _mm_loadu_ps(b.m[0])));
      r1 = _mm_add_ps(r1, _mm_mul_ps(wk, _mm_loadu_ps(b.m[1])));
      r2 = _mm_add_ps(r2, _mm_mul_ps(wk, _mm_loadu_ps(b.m[2])));
      r3 = _mm_add_ps(r3, _mm_mul_ps(wk, _mm_loadu_ps(b.m[3])));
    }
    const float* p = positions + 4 * v;
    __m128 out = _mm_add_ps(_mm_mul_ps(_mm_set1_ps(p[0]), r0), _mm_mul_ps(_mm_set1_ps(p[1]), r1));
    out = _mm_add_ps(out, _mm_mul_ps(_mm_set1_ps(p[2]), r2));
    out = _mm_add_ps(out, r3);
    if (streamed) {
      _mm_stream_ps(output + 4 * v, out);
    } else {
      _mm_storeu_ps(output + 4 * v, out);
    }
  }
  // Streamed stores are weakly ordered; the fence puts them ahead of later stores.
  _mm_sfence();
#else
  SkinScalar<4, 4, false>(output, positions, vertexCount, weights, bones, boneCount);
#endif
}

// Changes made through this pointer reach the current table only at the next SelectSkinningTable.
SSkDriverTable* SkDriverRecord(uint32_t level) { return level < 3 ? &g_records[level] : nullptr; }

const SSkDriverTable& SkCurrentDriverTable() { return g_current; }

uint32_t SkCurrentDriverLevel() { return g_level; }

void SelectSkinningTable(uint32_t level) {
  // An unknown level keeps the current selection.
  if (level >= 3) return;
  g_current = g_records[level];
  g_level = level;
}
