#pragma once
// A blend node of a figure's animation system (taken from the system's
// ring): it plays a clip (its in element), fades from the node it replaced
// (its left child, whose top is the out element) over a blend time, and
// drops that subtree when the fade is over. Its top element is what the
// skeleton poses evaluate.

#include <cstdint>
#include <string>

#include "dsp/sk/SkSkeletonPose.h"
#include "vis/base/VisAnimationSet.h"

class CSkAnimation;
class CVisAnimationSystem;

// How a clip's phase or a blend weight runs.
enum EVisAnimationPlayMode : uint32_t {
  kVisPlayOnce = 1,
  kVisPlayLoop = 2,      // also any value not listed here
  kVisPlayDistance = 3,  // phase from walked distance / stride
  kVisPlayHeld = 4,      // weight records only: never computed
  kVisPlayStepRange = 5, // phase from the visual step time in a step range
};

struct SVisAnimationPlay {
  uint32_t mode = kVisPlayLoop;
  float length = 0.0f;
  float offset = 0.0f;
  float stride = 0.0f;
  double startStep = 0.0;
  double endStep = 0.0;
  // Loops: the variants drawn from at each wrap, or null.
  VisAnimationVariants* variants = nullptr;
};

// Element kinds as the animation system builds them (the pose's kinds, plus
// an empty one that evaluates to nothing).
enum EVisElementKind : uint32_t {
  kVisElementSampler = kSkNodeSampler,
  kVisElementSingle = kSkNodePass,
  kVisElementBlend = kSkNodeBlend,
  kVisElementSpeech = kSkNodePoseBlend,
  kVisElementEmpty = 6,
};

// Element builders: a sampler of a clip at phase 0; single of one element
// (empty without); a blend of two (weight 0; single or empty when one or
// both are missing); a facial clip driven by a speech clip (empty without
// the facial clip).
void VisMakeSampler(SSkAnimNode& e, const CSkAnimation* clip);
void VisMakeSingle(SSkAnimNode& e, SSkAnimNode* child);
void VisMakeBlend(SSkAnimNode& e, SSkAnimNode* a, SSkAnimNode* b);
void VisMakeSpeech(SSkAnimNode& e, const CSkAnimation* clip, const CSkAnimation* speechClip);

class CVisAnimationNode {
 public:
  explicit CVisAnimationNode(CVisAnimationSystem* owner = nullptr);
  CVisAnimationNode(const CVisAnimationNode&) = delete;
  CVisAnimationNode& operator=(const CVisAnimationNode&) = delete;

  void SetOwner(CVisAnimationSystem* owner) { m_owner = owner; }
  // Elements cleared, times 0, `left` the node to fade from.
  void Reset(CVisAnimationNode* left);
  // Plays the clip (not null): on a node that already plays, a fresh ring
  // node takes over and fades from this one. Returns the playing node.
  CVisAnimationNode* Play(const CSkAnimation* clip, const SVisAnimationPlay& record, uint32_t restart);
  // Two clips at one phase (the second may be null), blended by the top
  // weight.
  void SetTwoClips(const CSkAnimation* clip1, const CSkAnimation* clip2, const SVisAnimationPlay& record);
  // Fades from `from` to `to` as wholes over the blend time.
  void Blend(CVisAnimationNode* from, CVisAnimationNode* to, float blendTime);
  // The speech layer: eyebrows and blinks, the mouth over them, and the
  // speech root over the main node.
  void SetSpeechEyes(const CSkAnimation* speech, const CSkAnimation* eyebrow, const CSkAnimation* blink);
  void SetSpeechMouth(const CSkAnimation* speech, const CSkAnimation* mouth, CVisAnimationNode* eyes);
  void SetMain(CVisAnimationNode* main);

  // The phase of a record at time t (seconds) and walked distance d;
  // loops with variants draw a new one when they wrap.
  float ComputePhase(SVisAnimationPlay& record, double t, float d, SSkAnimNode* element);
  // Advances by the visual time since the last update; `sync` and
  // `syncPhase` carry the first distance cycle's phase to the later ones.
  // True when the element tree changed.
  bool Update(float d, uint32_t& sync, float& syncPhase);

  SSkAnimNode* GetTopElement() const { return m_top; }
  SSkAnimNode* GetInElement() const { return m_in; }
  SSkAnimNode* GetOutElement() const { return m_out; }
  // The top, or the out element when there is none.
  SSkAnimNode* GetTreeElement() const { return m_top ? m_top : m_out; }
  uint32_t CountElements() const;
  std::string GetDebugText() const;

  CVisAnimationNode* GetLeft() const { return m_left; }
  CVisAnimationNode* GetRight() const { return m_right; }
  SVisAnimationPlay& WeightRecord() { return m_weight; }
  SVisAnimationPlay& OutRecord() { return m_outRecord; }
  SVisAnimationPlay& InRecord() { return m_inRecord; }
  const SVisAnimationPlay& WeightRecord() const { return m_weight; }
  const SVisAnimationPlay& OutRecord() const { return m_outRecord; }
  const SVisAnimationPlay& InRecord() const { return m_inRecord; }
  double GetElapsed() const { return m_elapsed; }
  void SetInOffset(float offset) { m_inOffset = offset; }
  void SetFixedWeight(uint32_t fixed) { m_fixedWeight = fixed; }
  void SetTopWeight(float w) {
    if (m_top) m_top->parameter = w;
  }
  // Drops every pointer to `node` from this node (its children and their
  // elements); the ring calls it before it reuses a node.
  void Forget(const CVisAnimationNode* node);

 private:
  // The visual clock of the owning system's rooms (seconds, steps); 0
  // without one.
  double Now() const;
  double StepNow() const;

  double m_lastTime = 0.0;
  SVisAnimationPlay m_weight;
  SVisAnimationPlay m_outRecord;
  SVisAnimationPlay m_inRecord;
  uint32_t m_fixedWeight = 0;
  uint32_t m_changed = 0;
  float m_inOffset = 0.0f;
  float m_lastPhase = 1.0f;
  double m_elapsed = 0.0;
  SSkAnimNode* m_in = nullptr;
  SSkAnimNode* m_out = nullptr;
  SSkAnimNode* m_top = nullptr;
  SSkAnimNode m_inSlot;
  SSkAnimNode m_outSlot;
  SSkAnimNode m_topSlot;
  CVisAnimationNode* m_left = nullptr;
  CVisAnimationNode* m_right = nullptr;
  CVisAnimationSystem* m_owner;
};
