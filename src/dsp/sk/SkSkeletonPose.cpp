/*
 * Turns an animation tree into bone matrices for one skinned object. SetAnimation pairs each leaf
 * with a sampling state; UpdateMatrices then walks the tree in the same order, leaves pushing
 * channel buffers onto one shared stack and inner nodes merging them until a single buffer is
 * left. The compose routine of the current driver level turns that buffer into world and skinning
 * matrices, with the bind pose standing in when there is no usable buffer. UpdatePalette comes
 * last, since it copies from the skinning matrices. The stack is static and unlocked, so two poses
 * must not update at the same time.
 */
#include "dsp/sk/SkSkeletonPose.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#define MB2_SK_SSE 1
#endif

#include "base/DbgLogger.h"
#include "dsp/sk/SkAnimation.h"
#include "dsp/sk/SkSkeleton.h"

namespace {

// The evaluation stack: one for the process, since poses are updated one at
// a time on the main thread. Buffers keep their storage between frames.
constexpr int32_t kStackSize = 8;

// One evaluated set of channels. Bone b owns slot 2b for its translation and 2b + 1 for its
// rotation; first and count give the slot range that blending looks at, and weight scales the
// buffer's influence when it is the right-hand side of a blend.
struct SSkChannelBuffer {
  CBaseArray<SSkSlot> slots;
  float weight = 1.0f;
  uint32_t first = 0;
  uint32_t count = 0;
};

// A top of -1 means empty; otherwise top is the index of the newest buffer.
struct SSkPoseStack {
  SSkChannelBuffer buffers[kStackSize];
  int32_t top = -1;
};

SSkPoseStack& PoseStack() {
  static SSkPoseStack stack;
  return stack;
}

bool IsSet(const SSkSlot& s) { return !SkIsNotSet(s); }

// Blends the top buffer (B, the right child) into the one below (A) with
// factor f and pops it.
void BlendTop(SSkPoseStack& stack, float f) {
  // Needs at least two buffers on the stack; the caller makes sure by blending when both children
  // pushed one.
  SSkChannelBuffer& b = stack.buffers[stack.top];
  SSkChannelBuffer& a = stack.buffers[stack.top - 1];
  // Only B's weight counts. With f = 0.5 and a weight of 0.5, w is 0.25, so A keeps three
  // quarters.
  const float w = f * b.weight;
  // The overlap of the two slot ranges. If A covers 4 to 9 and B covers 8 to 13, lo is 8 and hi is
  // 10.
  const uint32_t lo = std::max(a.first, b.first);
  const uint32_t hi = std::min(a.first + a.count, b.first + b.count);
  // Slots are taken one by one: even slots are translations, odd ones
  // rotations, each with its own not-set mark.
  for (uint32_t s = lo; s < hi; ++s) {
    SSkSlot& x = a.slots[s];
    const SSkSlot& y = b.slots[s];
    if (!IsSet(y)) continue;
    // A channel set on one side is taken whole, whatever the factor, so a missing value never
    // pulls the result towards zero.
    if (!IsSet(x)) {
      x = y;
      continue;
    }
    if ((s & 1) == 0) {
      for (int c = 0; c < 3; ++c) x.v[c] = (1.0f - w) * x.v[c] + w * y.v[c];
      x.v[3] = 1.0f;
    } else {
      const float dot = x.v[0] * y.v[0] + x.v[1] * y.v[1] + x.v[2] * y.v[2] + x.v[3] * y.v[3];
      // A quaternion and its negative are the same rotation, so B is negated when it lies in the
      // opposite half and the blend takes the shorter way. The sum is not of unit length;
      // QuaternionRows normalises it later.
      const float sw = dot > 0.0f ? w : -w;
      for (int c = 0; c < 4; ++c) x.v[c] = (1.0f - w) * x.v[c] + sw * y.v[c];
    }
  }
  // B's slots before and after the overlap.
  const uint32_t bEnd = b.first + b.count;
  for (uint32_t s = b.first; s < bEnd; ++s) {
    // For disjoint ranges hi can be below lo, and the max keeps the test true for all of B's
    // slots. In the example above, slots 10 to 13 are copied here, and A ends up with first 4 and
    // count 10.
    if (s < lo || s >= std::max(lo, hi)) a.slots[s] = b.slots[s];
  }
  const uint32_t first = std::min(a.first, b.first);
  a.count = std::max(a.first + a.count, bEnd) - first;
  a.first = first;
  --stack.top;
}

// The rotation of a quaternion, normalised; identity for a zero or
// non-finite one.
void QuaternionRows(const float q[4], float r[3][3]) {
  float x = q[0], y = q[1], z = q[2], w = q[3];
  const float length2 = x * x + y * y + z * z + w * w;
  // Written as a negated comparison so that a NaN length also lands here; an overflow to infinity
  // is caught by the second test.
  if (!(length2 > 0.0f) || !std::isfinite(length2)) {
    x = y = z = 0.0f;
    w = 1.0f;
  } else {
    const float inverse = 1.0f / std::sqrt(length2);
    x *= inverse, y *= inverse, z *= inverse, w *= inverse;
  }
  // About 1 after the normalisation. The quarter turn (0, 0, 0.7071, 0.7071) gives rows (0, -1,
  // 0), (1, 0, 0) and (0, 0, 1), so a row vector along x ends up along -y.
  const float n = x * x + y * y + z * z + w * w;
  r[0][0] = n - 2.0f * (y * y + z * z);
  r[0][1] = 2.0f * (x * y - z * w);
  r[0][2] = 2.0f * (x * z + y * w);
  r[1][0] = 2.0f * (x * y + z * w);
  r[1][1] = n - 2.0f * (x * x + z * z);
  r[1][2] = 2.0f * (y * z - x * w);
  r[2][0] = 2.0f * (x * z - y * w);
  r[2][1] = 2.0f * (y * z + x * w);
  r[2][2] = n - 2.0f * (x * x + y * y);
}

// A bone's local transform from its channels; parts no leaf wrote come from
// the bind pose.
SSkBoneMatrix LocalOf(const SSkSlot& translation, const SSkSlot& rotation, const SSkBoneMatrix& bindLocal) {
  // Translation and rotation are replaced independently. A set rotation overwrites the whole 3 x 3
  // part, including any scale the bind pose had there.
  SSkBoneMatrix m = bindLocal;
  if (IsSet(rotation)) {
    float r[3][3];
    QuaternionRows(rotation.v, r);
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) m.m[i][j] = r[i][j];
    }
  }
  if (IsSet(translation)) {
    for (int j = 0; j < 3; ++j) m.m[3][j] = translation.v[j];
  }
  for (int i = 0; i < 3; ++i) m.m[i][3] = 0.0f;
  m.m[3][3] = 1.0f;
  return m;
}

#ifdef MB2_SK_SSE
// The affine product with SSE rows, in the plain form's order of operations.
inline void MultiplyAffineSSE(const SSkBoneMatrix& a, const SSkBoneMatrix& b, SSkBoneMatrix& out) {
  // The intrinsic lists the highest lane first, so this clears lane 3. Column 3 of a skeleton bone
  // holds integers, and a parent of -1 would otherwise enter the sums as a NaN.
  const __m128 mask = _mm_castsi128_ps(_mm_set_epi32(0, -1, -1, -1));
  const __m128 b0 = _mm_and_ps(_mm_loadu_ps(b.m[0]), mask);
  const __m128 b1 = _mm_and_ps(_mm_loadu_ps(b.m[1]), mask);
  const __m128 b2 = _mm_and_ps(_mm_loadu_ps(b.m[2]), mask);
  const __m128 b3 = _mm_and_ps(_mm_loadu_ps(b.m[3]), mask);
  // All rows are finished before the first store, so out may be the same matrix as a or b.
  __m128 rows[4];
  for (int i = 0; i < 4; ++i) {
    __m128 r = _mm_add_ps(_mm_mul_ps(_mm_set1_ps(a.m[i][0]), b0), _mm_mul_ps(_mm_set1_ps(a.m[i][1]), b1));
    r = _mm_add_ps(r, _mm_mul_ps(_mm_set1_ps(a.m[i][2]), b2));
    // The fourth element of each row of a is taken as 0, 0, 0, 1 without being read, so just the
    // last row picks up b's translation.
    if (i == 3) r = _mm_add_ps(r, b3);
    rows[i] = r;
  }
  const __m128 one = _mm_set_ps(1.0f, 0.0f, 0.0f, 0.0f);
  _mm_storeu_ps(out.m[0], rows[0]);
  _mm_storeu_ps(out.m[1], rows[1]);
  _mm_storeu_ps(out.m[2], rows[2]);
  // Lane 3 of the row is zero for finite input, so the OR places 1.0 there and leaves the
  // translation alone.
  _mm_storeu_ps(out.m[3], _mm_or_ps(rows[3], one));
}
#endif

}  // namespace

// With row vectors a acts first, then b. Moving by (1, 0, 0) and then applying a scale of 2 with
// an offset of (0, 5, 0) gives a translation of (2, 5, 0). The fourth column of both inputs is
// never read, so skeleton bones can be passed as they are.
SSkBoneMatrix SkMultiplyAffine(const SSkBoneMatrix& a, const SSkBoneMatrix& b) {
  SSkBoneMatrix r{};
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 3; ++j) {
      float v = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j];
      v = v + a.m[i][2] * b.m[2][j];
      if (i == 3) v = v + b.m[3][j];
      r.m[i][j] = v;
    }
  }
  r.m[3][3] = 1.0f;
  return r;
}

SSkBoneMatrix SkInverseAffine(const SSkBoneMatrix& m) {
  const auto& a = m.m;
  // Cofactors of the 3 x 3 part over its determinant.
  const float c00 = a[1][1] * a[2][2] - a[1][2] * a[2][1];
  const float c01 = a[1][2] * a[2][0] - a[1][0] * a[2][2];
  const float c02 = a[1][0] * a[2][1] - a[1][1] * a[2][0];
  const float det = a[0][0] * c00 + a[0][1] * c01 + a[0][2] * c02;
  SSkBoneMatrix r{};
  // A flattened matrix has no inverse; identity keeps infinities out of the bone matrices.
  if (det == 0.0f) return SkIdentityMatrix();
  const float inv = 1.0f / det;
  // The cofactors go in transposed, row 0's cofactors filling column 0, which is what makes them
  // the inverse once divided by the determinant.
  r.m[0][0] = c00 * inv;
  r.m[1][0] = c01 * inv;
  r.m[2][0] = c02 * inv;
  r.m[0][1] = (a[0][2] * a[2][1] - a[0][1] * a[2][2]) * inv;
  r.m[1][1] = (a[0][0] * a[2][2] - a[0][2] * a[2][0]) * inv;
  r.m[2][1] = (a[0][1] * a[2][0] - a[0][0] * a[2][1]) * inv;
  r.m[0][2] = (a[0][1] * a[1][2] - a[0][2] * a[1][1]) * inv;
  r.m[1][2] = (a[0][2] * a[1][0] - a[0][0] * a[1][2]) * inv;
  r.m[2][2] = (a[0][0] * a[1][1] - a[0][1] * a[1][0]) * inv;
  for (int j = 0; j < 3; ++j) {
    // Undoes the translation after the inverse 3 x 3 part, which must already be filled in. For a
    // scale of 2 and a translation of 3 along x, this gives -(3 * 0.5) = -1.5.
    r.m[3][j] = -(a[3][0] * r.m[0][j] + a[3][1] * r.m[1][j] + a[3][2] * r.m[2][j]);
  }
  r.m[3][3] = 1.0f;
  return r;
}

// The first pose constructed does the work and later calls return at once. Level 1 gets the SSE
// routines, levels 0 and 2 the plain ones.
void CSkSkeletonPose::InstallDriverRoutines() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  for (uint32_t level = 0; level < 3; ++level) {
    SSkDriverTable* record = SkDriverRecord(level);
    const bool sse = level == 1;
    record->samplePose = sse ? SkSampleSSE : SkSamplePlain;
    record->composePose = sse ? ComposeSSE : ComposePlain;
    record->writeBones = sse ? PaletteSSE : PalettePlain;
  }
  SelectSkinningTable(SkCurrentDriverLevel());
}

CSkSkeletonPose::CSkSkeletonPose(const CSkSkeleton* skeleton)
    : m_skeleton(skeleton), m_boneCount(skeleton ? skeleton->GetBoneCount() : 0) {
  InstallDriverRoutines();
  // One entry more than there are bones: entry 0 is the root and bone b sits at b + 1, so a parent
  // of -1 needs no special case when composing.
  m_world.Resize(m_boneCount + 1);
  m_skinning.Resize(m_boneCount);
  m_palette.Resize(m_boneCount);
  m_bindLocal.Resize(m_boneCount);
  m_world[0] = skeleton ? skeleton->GetRoot() : SkIdentityMatrix();
  const SSkBoneMatrix rootInverse = SkInverseAffine(m_world[0]);
  for (uint32_t b = 0; b < m_boneCount; ++b) {
    const int32_t parent = skeleton->GetParent(b);
    // A bone matrix is the inverse of its bind world, so the local transform is the inverse of the
    // bone's matrix times the parent's matrix. A bone at x = 5 under a parent at x = 2 gives 5 - 2
    // = 3. Children of the root use the inverted root matrix instead.
    const SSkBoneMatrix& up = parent >= 0 ? skeleton->GetBone(static_cast<uint32_t>(parent)) : rootInverse;
    m_bindLocal[b] = SkMultiplyAffine(SkInverseAffine(skeleton->GetBone(b)), up);
  }
  // No tree is set yet, so this fills the bind pose. The palette stays unwritten until
  // UpdatePalette is called.
  UpdateMatrices();
}

CSkSkeletonPose::~CSkSkeletonPose() = default;

// Changes the node alone. Sampling states already bound by a pose keep their old clip until
// SetAnimation runs again.
void SSkAnimNode::Bind(const CSkAnimation* animation) {
  if (!animation) {
    kind = kSkNodeEmpty;
    return;
  }
  kind = kSkNodeSampler;
  clip = animation;
  parameter = 0.0f;
}

// Hands out states in pre-order, left before right, through counters shared by the whole
// recursion. CountLeaves and EvaluateNode must descend by the same rules, or leaves would evaluate
// with another leaf's state. The state arrays must already be large enough.
void CSkSkeletonPose::BindNode(const SSkAnimNode* node, uint32_t& samplers, uint32_t& blends) {
  if (!node) return;
  if (node->kind == kSkNodeSampler) {
    m_samplers[samplers++].BindToSkeleton(node->clip, m_skeleton, false);
  } else if (node->kind == kSkNodePoseBlend) {
    m_blends[blends++].Bind(node->clip, node->secondClip, m_skeleton);
  }
  const bool two = node->kind == kSkNodeChoice || node->kind == kSkNodeBlend || node->kind == kSkNodeChoice2;
  if (two || node->kind == kSkNodePass) BindNode(node->left, samplers, blends);
  if (two) BindNode(node->right, samplers, blends);
}

namespace {

void CountLeaves(const SSkAnimNode* node, uint32_t& samplers, uint32_t& blends) {
  if (!node) return;
  if (node->kind == kSkNodeSampler) ++samplers;
  if (node->kind == kSkNodePoseBlend) ++blends;
  const bool two = node->kind == kSkNodeChoice || node->kind == kSkNodeBlend || node->kind == kSkNodeChoice2;
  if (two || node->kind == kSkNodePass) CountLeaves(node->left, samplers, blends);
  if (two) CountLeaves(node->right, samplers, blends);
}

}  // namespace

void CSkSkeletonPose::SetAnimation(SSkAnimNode* tree) {
  m_tree = tree;
  if (!tree) {
    m_samplers.Resize(0);
    m_blends.Resize(0);
    return;
  }
  uint32_t samplers = 0, blends = 0;
  CountLeaves(tree, samplers, blends);
  // The arrays grow but do not shrink while a tree is set. After five samplers, a tree with three
  // uses states 0 to 2 and the cursors never reach the rest.
  if (samplers > m_samplers.GetCount()) m_samplers.Resize(samplers);
  if (blends > m_blends.GetCount()) m_blends.Resize(blends);
  samplers = blends = 0;
  BindNode(tree, samplers, blends);
}

// Returns true exactly when the stack holds one buffer more than before the call; the parents rely
// on this to know what to merge or drop.
bool CSkSkeletonPose::EvaluateNode(const SSkAnimNode* node) {
  if (!node) return false;
  SSkPoseStack& stack = PoseStack();
  switch (node->kind) {
    case kSkNodeChoice:
    case kSkNodeChoice2: {
      const bool left = EvaluateNode(node->left);
      const bool right = EvaluateNode(node->right);
      // The right side is evaluated even when the left one wins, so that its leaves use up their
      // states. The right buffer is on top, so popping it leaves the left one.
      if (left && right) --stack.top;
      return left || right;
    }
    case kSkNodePass:
      return EvaluateNode(node->left);
    case kSkNodeBlend: {
      const bool left = EvaluateNode(node->left);
      const bool right = EvaluateNode(node->right);
      // If a single child produced a buffer, it is passed up unchanged and the parameter has no
      // effect.
      if (left && right) BlendTop(stack, node->parameter);
      return left || right;
    }
    case kSkNodeSampler:
    case kSkNodePoseBlend: {
      // Every leaf consumes its state, so that states and leaves stay paired.
      const bool sampler = node->kind == kSkNodeSampler;
      CSkSampler* s = nullptr;
      CSkPoseBlend* p = nullptr;
      if (sampler) {
        // Reached when the tree has more leaves than SetAnimation counted; such a leaf yields
        // nothing.
        if (m_samplerCursor >= m_samplers.GetCount()) return false;
        s = &m_samplers[m_samplerCursor++];
      } else {
        if (m_blendCursor >= m_blends.GetCount()) return false;
        p = &m_blends[m_blendCursor++];
      }
      const uint32_t slotCount = s ? s->GetSlotCount() : p->GetSlotCount();
      if (slotCount == 0) return false;
      // What counts is how many buffers wait at once, not the number of leaves. A chain of blends
      // nested on the right holds every left leaf, so the ninth leaf fails, while the same chain
      // nested on the left never needs more than two.
      if (stack.top + 1 >= kStackSize) {
        m_overflowed = true;
        return false;
      }
      SSkChannelBuffer& buffer = stack.buffers[++stack.top];
      if (buffer.slots.GetCount() < slotCount) buffer.slots.Resize(slotCount);
      // Buffers are reused between updates and poses; without the marks, channels from an earlier
      // evaluation would pass as set.
      for (uint32_t i = 0; i < slotCount; ++i) SkMarkNotSet(buffer.slots[i]);
      buffer.weight = s ? s->Evaluate(buffer.slots.GetData(), node->parameter)
                        : p->Evaluate(buffer.slots.GetData(), node->parameter);
      buffer.first = s ? s->GetFirstSlot() : p->GetFirstSlot();
      buffer.count = s ? s->GetSlotRangeCount() : p->GetSlotRangeCount();
      return true;
    }
    default:
      return false;
  }
}

void CSkSkeletonPose::BindPose() {
  for (uint32_t b = 0; b < m_boneCount; ++b) {
    // The bone stores the inverse of its bind world, so inverting it gives the world matrix back.
    // Inverse bind times that world is identity, which is what the skinning matrix gets.
    m_world[b + 1] = SkInverseAffine(m_skeleton->GetBone(b));
    m_skinning[b] = SkIdentityMatrix();
  }
}

void CSkSkeletonPose::UpdateMatrices() {
  SSkPoseStack& stack = PoseStack();
  stack.top = -1;
  m_samplerCursor = m_blendCursor = 0;
  m_overflowed = false;
  bool produced = m_tree && EvaluateNode(m_tree);
  if (m_overflowed) {
    // Deeper than the stack: the pose is not what the tree asks, so the bind
    // pose shows instead.
    if (!m_overflowLogged) {
      // Logged once in the life of the pose, since the flag is never reset and the tree would
      // overflow again at each update.
      CDbgLogger::Instance()->LogFormatted(kLogWarn, "SkSkeletonPose",
                                           "Animation tree needs more than %d channel buffers: bind pose shown.",
                                           kStackSize);
      m_overflowLogged = true;
    }
    produced = false;
  }
  // The test of produced has to come first, as top may be -1 here. The compose routines read two
  // slots per bone, so 30 bones need at least 60.
  if (!produced || stack.buffers[stack.top].slots.GetCount() < 2 * m_boneCount) {
    BindPose();
  } else {
    m_channels = stack.buffers[stack.top].slots.GetData();
    const SkPoseFunc compose = SkCurrentDriverTable().composePose;
    (compose ? compose : ComposePlain)(this);
    // The channels belong to the shared stack, and the next pose to update overwrites them; the
    // pointer is valid just for the compose call.
    m_channels = nullptr;
  }
  stack.top = -1;
}

void CSkSkeletonPose::UpdatePalette() {
  const SkPoseFunc write = SkCurrentDriverTable().writeBones;
  (write ? write : PalettePlain)(this);
}

// One forward pass is enough because a parent's index is below its child's, so its world matrix is
// from this update. Relies on m_channels, which UpdateMatrices sets around the call.
void CSkSkeletonPose::ComposePlain(void* object) {
  auto* pose = static_cast<CSkSkeletonPose*>(object);
  const CSkSkeleton& skeleton = *pose->m_skeleton;
  for (uint32_t b = 0; b < pose->m_boneCount; ++b) {
    const SSkBoneMatrix local = LocalOf(pose->m_channels[2 * b], pose->m_channels[2 * b + 1], pose->m_bindLocal[b]);
    const int32_t parent = skeleton.GetParent(b);
    pose->m_world[b + 1] = SkMultiplyAffine(local, pose->m_world[static_cast<uint32_t>(parent + 1)]);
    // Inverse bind first, then world: a vertex goes from model space into the bone's space and out
    // to its posed place.
    pose->m_skinning[b] = SkMultiplyAffine(skeleton.GetBone(b), pose->m_world[b + 1]);
  }
}

// Without SSE support this forwards to the plain routine, so the level 1 record can still be
// called.
void CSkSkeletonPose::ComposeSSE(void* object) {
#ifdef MB2_SK_SSE
  auto* pose = static_cast<CSkSkeletonPose*>(object);
  const CSkSkeleton& skeleton = *pose->m_skeleton;
  for (uint32_t b = 0; b < pose->m_boneCount; ++b) {
    const SSkBoneMatrix local = LocalOf(pose->m_channels[2 * b], pose->m_channels[2 * b + 1], pose->m_bindLocal[b]);
    const int32_t parent = skeleton.GetParent(b);
    MultiplyAffineSSE(local, pose->m_world[static_cast<uint32_t>(parent + 1)], pose->m_world[b + 1]);
    MultiplyAffineSSE(skeleton.GetBone(b), pose->m_world[b + 1], pose->m_skinning[b]);
  }
#else
  ComposePlain(object);
#endif
}

void CSkSkeletonPose::PalettePlain(void* object) {
  auto* pose = static_cast<CSkSkeletonPose*>(object);
  for (uint32_t b = 0; b < pose->m_boneCount; ++b) {
    const SSkBoneMatrix& m = pose->m_skinning[b];
    SSkPaletteEntry& e = pose->m_palette[b];
    for (int j = 0; j < 3; ++j) {
      // Stores the matrix transposed, with the translation in the fourth component. Identity with
      // a translation of (1, 2, 3) becomes (1, 0, 0, 1), (0, 1, 0, 2) and (0, 0, 1, 3); the
      // constant fourth column is dropped.
      for (int i = 0; i < 4; ++i) e.column[j][i] = m.m[i][j];
    }
  }
}

void CSkSkeletonPose::PaletteSSE(void* object) {
#ifdef MB2_SK_SSE
  auto* pose = static_cast<CSkSkeletonPose*>(object);
  for (uint32_t b = 0; b < pose->m_boneCount; ++b) {
    const SSkBoneMatrix& m = pose->m_skinning[b];
    __m128 r0 = _mm_loadu_ps(m.m[0]), r1 = _mm_loadu_ps(m.m[1]), r2 = _mm_loadu_ps(m.m[2]), r3 = _mm_loadu_ps(m.m[3]);
    // After the transpose r0 to r2 are the three columns to keep, and r3 is the constant one and
    // is not stored.
    _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
    SSkPaletteEntry& e = pose->m_palette[b];
    _mm_storeu_ps(e.column[0], r0);
    _mm_storeu_ps(e.column[1], r1);
    _mm_storeu_ps(e.column[2], r2);
  }
#else
  PalettePlain(object);
#endif
}
