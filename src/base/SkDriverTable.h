#pragma once
// Per-level routines of skeletal animation: the display core's pose
// operations and vertex skinning. The current record starts generic and
// changes only through SelectSkinningTable (called by SelectDriverLevel).

#include <cstdint>

// Per vertex: four weights, then the four bone indices they apply to.
struct SSkVertexWeights {
  float weight[4];
  uint32_t bone[4];
};

// Rows in order, applied to row vectors; row 3 is the translation.
struct SSkBoneMatrix {
  float m[4][4];
};

// `positions` and `output`: four floats (x, y, z, w) per vertex. An influence
// whose bone index is not below `boneCount` adds nothing.
using SkSkinFunc = void (*)(float* output, const float* positions, uint32_t vertexCount,
                            const SSkVertexWeights* weights, const SSkBoneMatrix* bones, uint32_t boneCount);
// The pose operations belong to the display core, which fills them in.
using SkPoseFunc = void (*)(void* pose);

struct SSkDriverTable {
  SkPoseFunc samplePose = nullptr;    // animation curves at the pose's time
  SkPoseFunc composePose = nullptr;   // the pose's bone matrices
  SkPoseFunc writeBones = nullptr;    // bone matrices as transposed 3x4 rows
  SkSkinFunc skinVertices = nullptr;
  void* reserved = nullptr;
};

// Three influences (the fourth is ignored); the output's w is left alone.
void SkinVerticesGeneric(float* output, const float* positions, uint32_t vertexCount,
                         const SSkVertexWeights* weights, const SSkBoneMatrix* bones, uint32_t boneCount);
// All four influences; writes all four output floats past the cache. Works
// on unaligned data too, fastest with 16-byte aligned output.
void SkinVerticesSSE(float* output, const float* positions, uint32_t vertexCount,
                     const SSkVertexWeights* weights, const SSkBoneMatrix* bones, uint32_t boneCount);

// The record of a level (0 to 2), for the display core to put its pose
// operations in before a level is selected; null for other levels.
SSkDriverTable* SkDriverRecord(uint32_t level);
// The record in use.
const SSkDriverTable& SkCurrentDriverTable();
uint32_t SkCurrentDriverLevel();
void SelectSkinningTable(uint32_t level);
