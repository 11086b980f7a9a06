#pragma once
// One skinned object's pose: the animation tree evaluated on the process's
// stack of channel buffers, bone world matrices down the hierarchy, skinning
// matrices (inverse bind x world) and the bone palette in the vertex
// shaders' register layout. The hot routines run through the driver table
// of the configured processor level.

#include <cstdint>

#include "base/BaseArray.h"
#include "base/SkDriverTable.h"
#include "dsp/sk/SkSampler.h"

class CSkAnimation;
class CSkSkeleton;

enum ESkAnimNodeKind : uint32_t {
  kSkNodeChoice = 0,     // left wins
  kSkNodeSampler = 1,    // clip at the parameter's normalised time
  kSkNodePass = 2,       // the left child
  kSkNodeBlend = 3,      // left towards right by the parameter
  kSkNodePoseBlend = 4,  // examples of clip weighted by second clip
  kSkNodeChoice2 = 5,    // as kind 0
  kSkNodeEmpty = 6,      // no clip: plays nothing
};

struct SSkAnimNode {
  uint32_t kind = kSkNodeChoice;
  const CSkAnimation* clip = nullptr;
  const CSkAnimation* secondClip = nullptr;
  SSkAnimNode* left = nullptr;
  SSkAnimNode* right = nullptr;
  float parameter = 0.0f;

  // A clip makes the node its sampler from the clip's start; null leaves it
  // empty, keeping its clip and parameter.
  void Bind(const CSkAnimation* animation);
};

// Twelve floats per bone: the first three columns of its skinning matrix.
struct SSkPaletteEntry {
  float column[3][4];
};

class CSkSkeletonPose {
 public:
  // The skeleton must outlive the pose. Starts in the bind pose.
  explicit CSkSkeletonPose(const CSkSkeleton* skeleton);
  ~CSkSkeletonPose();
  CSkSkeletonPose(const CSkSkeletonPose&) = delete;
  CSkSkeletonPose& operator=(const CSkSkeletonPose&) = delete;

  // Binds one sampler per sampler leaf and one blend state per pose-blend
  // leaf, in pre-order; null: no tree. The tree and its clips must outlive
  // their use.
  void SetAnimation(SSkAnimNode* tree);
  // Evaluates the tree; fills bone world and skinning matrices.
  void UpdateMatrices();
  // Fills the palette from the skinning matrices.
  void UpdatePalette();

  const CSkSkeleton* GetSkeleton() const { return m_skeleton; }
  SSkAnimNode* GetAnimation() const { return m_tree; }
  // Bone count + 1 entries: the root matrix, then each bone's.
  const SSkBoneMatrix* GetBoneWorld() const { return m_world.GetData(); }
  const SSkBoneMatrix* GetSkinning() const { return m_skinning.GetData(); }
  const SSkPaletteEntry* GetPalette() const { return m_palette.GetData(); }
  uint32_t GetBoneCount() const { return m_boneCount; }

  // The driver routines of the pose (level 0 plain, level 1 SSE): compose
  // the matrices from the evaluated channels, and write the palette.
  static void ComposePlain(void* pose);
  static void ComposeSSE(void* pose);
  static void PalettePlain(void* pose);
  static void PaletteSSE(void* pose);
  // Puts the pose and sampling routines into the driver records of levels
  // 0 to 2 (2 takes level 0's) once, keeping the level in use.
  static void InstallDriverRoutines();

 private:
  // Evaluates a node on the stack; whether it left a buffer on top.
  bool EvaluateNode(const SSkAnimNode* node);
  void BindNode(const SSkAnimNode* node, uint32_t& samplers, uint32_t& blends);
  void BindPose();

  const CSkSkeleton* m_skeleton;
  uint32_t m_boneCount;
  CBaseArray<SSkBoneMatrix> m_world;
  CBaseArray<SSkBoneMatrix> m_skinning;
  CBaseArray<SSkPaletteEntry> m_palette;
  // Each bone's bind-pose transform relative to its parent: bones no leaf
  // writes keep it.
  CBaseArray<SSkBoneMatrix> m_bindLocal;
  SSkAnimNode* m_tree = nullptr;
  CBaseArray<CSkSampler> m_samplers;
  CBaseArray<CSkPoseBlend> m_blends;
  // During an update: the cursors into the states, the evaluated channels.
  uint32_t m_samplerCursor = 0;
  uint32_t m_blendCursor = 0;
  const SSkSlot* m_channels = nullptr;
  bool m_overflowed = false;
  bool m_overflowLogged = false;
};

// Affine products and inverses (row vectors; column 3 ignored and written
// as (0, 0, 0, 1)).
SSkBoneMatrix SkMultiplyAffine(const SSkBoneMatrix& a, const SSkBoneMatrix& b);
SSkBoneMatrix SkInverseAffine(const SSkBoneMatrix& m);
