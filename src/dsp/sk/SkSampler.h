#pragma once
// Reading clips into channel buffers: a sampler keeps one polynomial segment
// per channel and recomputes it only when the time leaves it; a pose blend
// mixes example poses stored from a clip by the weights another clip animates.

#include <cstdint>
#include <vector>

#include "base/BaseArray.h"

class CSkAnimation;
class CSkSkeleton;

// Four floats: a translation (x, y, z, 1) or a rotation quaternion (x, y, z, w).
struct alignas(16) SSkSlot {
  float v[4];
};

// Marks a bone's slot pair as not set (in the translation's x).
inline constexpr uint32_t kSkNotSetBits = 0x7FC00000;
bool SkIsNotSet(const SSkSlot& translation);
void SkMarkNotSet(SSkSlot& translation);

// One channel's current segment: value(u) = ((a u + b) u + c) u + d per
// component, u = (t - start) * reciprocal length.
struct alignas(16) SSkChannel {
  float start = 0.0f;
  float reciprocal = 0.0f;
  uint16_t slot = 0;
  uint16_t track = 0;
  uint16_t key = 0;
  float a[4] = {}, b[4] = {}, c[4] = {}, d[4] = {};
};

class CSkSampler {
 public:
  // Channels for every track of the clip that names a bone of the skeleton
  // (two slots per bone), the weight track last; with `relative` the output
  // slots count from the first one written.
  void BindToSkeleton(const CSkAnimation* clip, const CSkSkeleton* skeleton, bool relative);
  // Channel j reads track first + j into slot j, at most `maximum` of them.
  void BindChannels(const CSkAnimation* clip, uint32_t firstTrack, uint32_t maximum);
  // Writes every bone channel at the time into `slots`; the weight track's
  // value, or 1. Runs the current level's routine.
  float Evaluate(SSkSlot* slots, float time);
  // The reference form of Evaluate (level 0).
  float EvaluatePlain(SSkSlot* slots, float time);
  // Evaluate with SSE arithmetic (level 1): the same operations in the same order.
  float EvaluateSSE(SSkSlot* slots, float time);
  void UpdateSegment(SSkChannel& channel, float time);

  const CSkAnimation* GetClip() const { return m_clip; }
  const SSkChannel& GetChannel(uint32_t i) const { return m_channels[i]; }
  uint32_t GetSlotCount() const { return m_slotCount; }
  uint32_t GetFirstSlot() const { return m_firstSlot; }
  uint32_t GetSlotRangeCount() const { return m_rangeCount; }

 private:
  void Unbind();
  // Time within the clip by its address mode.
  float AddressTime(float time) const;
  float WeightAt(float t);
  // The channel's u at t, its segment moved there first when t left it.
  float CurrentU(SSkChannel& channel, float t);

  const CSkAnimation* m_clip = nullptr;
  uint32_t m_channelCount = 0;
  CBaseArray<SSkChannel> m_channels;
  uint32_t m_slotCount = 0;
  uint32_t m_firstSlot = 0;
  uint32_t m_rangeCount = 0;
  uint32_t m_addressMode = 0;
  uint32_t m_interpolation = 0;
  int32_t m_weightChannel = -1;
};

class CSkPoseBlend {
 public:
  void Bind(const CSkAnimation* exampleClip, const CSkAnimation* weightClip, const CSkSkeleton* skeleton);
  // The weighted mean of the examples into slots [first, first + R) of
  // `slots`; the weighted mean of the examples' own weights.
  float Evaluate(SSkSlot* slots, float time);

  uint32_t GetSlotCount() const { return m_slotCount; }
  uint32_t GetFirstSlot() const { return m_firstSlot; }
  uint32_t GetSlotRangeCount() const { return m_rangeCount; }

 private:
  CBaseArray<SSkSlot> m_exampleSlots;
  std::vector<float> m_exampleValues;
  std::vector<uint32_t> m_weightMap;
  uint32_t m_exampleCount = 0;
  const CSkAnimation* m_exampleClip = nullptr;
  const CSkAnimation* m_weightClip = nullptr;
  uint32_t m_slotCount = 0;
  uint32_t m_firstSlot = 0;
  uint32_t m_rangeCount = 0;
  CSkSampler m_weights;
  CBaseArray<SSkSlot> m_scratch;
};

// The sampling routines of the driver levels (0 plain, 1 SSE), over the
// call record that CSkSampler::Evaluate hands them.
void SkSamplePlain(void* call);
void SkSampleSSE(void* call);
