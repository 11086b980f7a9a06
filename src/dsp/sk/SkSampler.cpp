/*
 * Turns clip tracks into cubic segments and evaluates them into slots, and blends stored poses on
 * top of that. Binding picks the tracks, gives each a channel with its output slot and computes a
 * first segment at time 0. Evaluation maps the time by the address mode, then runs through the
 * channels, and UpdateSegment is called again only for a channel whose u has left [0, 1). The pose
 * blend samples its examples once while binding, so that evaluating it takes one sampler run for
 * the weights and a weighted sum. Samplers keep a bare pointer to the clip, which must outlive the
 * binding.
 */
#include "dsp/sk/SkSampler.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#define MB2_SK_SSE 1
#endif

#include "base/DbgAssert.h"
#include "base/SkDriverTable.h"
#include "dsp/sk/SkAnimation.h"
#include "dsp/sk/SkSkeleton.h"

// Compares bits, not floats: the marker is a NaN pattern, and a NaN equals nothing, not even
// itself. A NaN with other bits does not count as the marker.
bool SkIsNotSet(const SSkSlot& translation) {
  uint32_t bits;
  std::memcpy(&bits, &translation.v[0], sizeof bits);
  return bits == kSkNotSetBits;
}

void SkMarkNotSet(SSkSlot& translation) { std::memcpy(&translation.v[0], &kSkNotSetBits, sizeof kSkNotSetBits); }

namespace {

// Segment indices are stored in 16 bits.
constexpr uint32_t kMaxIndex = 0xFFFF;

// A segment around a single key, with u in plain clip time because the reciprocal is 1. With
// `cubic` it is not flat: the value runs on along the key's tangent, so value 5 with tangent 2
// reads 6 at half a unit after the key.
void ConstantSegment(SSkChannel& ch, float start, const SSkKey& key, bool cubic) {
  ch.start = start;
  ch.reciprocal = 1.0f;
  for (int i = 0; i < 4; ++i) {
    ch.a[i] = ch.b[i] = 0.0f;
    ch.c[i] = cubic ? key.tangent[i] : 0.0f;
    ch.d[i] = key.value[i];
  }
}

inline float Horner(const SSkChannel& ch, int i, float u) { return ((ch.a[i] * u + ch.b[i]) * u + ch.c[i]) * u + ch.d[i]; }

inline float SegmentU(const SSkChannel& ch, float t) { return (t - ch.start) * ch.reciprocal; }

}  // namespace

// Without channels and with weight channel -1, evaluation writes no slot and returns the weight 1.
void CSkSampler::Unbind() {
  m_channelCount = 0;
  m_channels.Resize(0);
  m_slotCount = 0;
  m_firstSlot = 0;
  m_rangeCount = 0;
  m_weightChannel = -1;
}

void CSkSampler::BindToSkeleton(const CSkAnimation* clip, const CSkSkeleton* skeleton, bool relative) {
  m_clip = clip;
  if (!clip || !skeleton) {
    Unbind();
    return;
  }
  m_channels.Resize(0);
  int32_t weightTrack = -1;
  for (uint32_t j = 0; j < clip->GetTrackCount() && j <= kMaxIndex; ++j) {
    const SSkTrack& track = clip->GetTrack(j);
    // The weight track names no bone, so it is set aside here and gets its channel after the sort.
    // If several tracks carry this hash, the last one counts.
    if (track.hash == CSkAnimation::kWeightTrackHash) {
      weightTrack = static_cast<int32_t>(j);
      continue;
    }
    const int32_t bone = skeleton->FindBoneByHash(track.hash);
    // Translation takes the even slot and rotation the odd one: bone 3 owns slots 6 and 7. A bone
    // the skeleton lacks gets a dummy 0 here and is skipped on the next line.
    const uint32_t slot = bone < 0 ? 0 : 2 * static_cast<uint32_t>(bone) + (track.kind != 0 ? 1 : 0);
    if (bone < 0 || slot > kMaxIndex) continue;
    SSkChannel ch;
    ch.slot = static_cast<uint16_t>(slot);
    ch.track = static_cast<uint16_t>(j);
    m_channels.Add(ch);
  }
  if (m_channels.IsEmpty()) {
    m_channelCount = 0;
    m_firstSlot = m_rangeCount = 0;
    m_weightChannel = -1;
    return;
  }
  // Sorting puts the lowest slot first and the highest last, which the range below is read from.
  // It has to be stable: when two tracks drive one slot, they stay in clip order and the later one
  // overwrites the earlier.
  std::stable_sort(m_channels.begin(), m_channels.end(),
                   [](const SSkChannel& x, const SSkChannel& y) { return x.slot < y.slot; });
  m_channelCount = m_channels.GetCount();
  m_slotCount = 2 * skeleton->GetBoneCount();
  m_firstSlot = m_channels[0].slot;
  // The range counts slots, gaps included: channels on slots 4, 5 and 9 give first slot 4 and
  // range 6.
  m_rangeCount = m_channels.Back().slot - m_firstSlot + 1u;
  m_addressMode = clip->GetAddressMode();
  m_interpolation = clip->GetInterpolation();
  for (SSkChannel& ch : m_channels) {
    if (relative) ch.slot = static_cast<uint16_t>(ch.slot - m_firstSlot);
    UpdateSegment(ch, 0.0f);
  }
  m_weightChannel = -1;
  // Added behind the bone channels and left out of m_channelCount, so the evaluation loops pass
  // over it and only WeightAt reads it.
  if (weightTrack >= 0) {
    SSkChannel ch;
    ch.track = static_cast<uint16_t>(weightTrack);
    UpdateSegment(ch, 0.0f);
    m_channels.Add(ch);
    m_weightChannel = static_cast<int32_t>(m_channelCount);
  }
}

void CSkSampler::BindChannels(const CSkAnimation* clip, uint32_t firstTrack, uint32_t maximum) {
  m_clip = clip;
  if (!clip) {
    Unbind();
    return;
  }
  const uint32_t tracks = clip->GetTrackCount();
  // The first term is guarded because the unsigned difference would wrap for a firstTrack past the
  // end. With 10 tracks, firstTrack 8 and maximum 4, two channels are bound, yet the slot range
  // below stays 4.
  const uint32_t count = std::min({firstTrack < tracks ? tracks - firstTrack : 0u, maximum, kMaxIndex + 1});
  m_channels.Resize(count);
  m_channelCount = count;
  m_firstSlot = 0;
  m_slotCount = m_rangeCount = maximum;
  m_addressMode = clip->GetAddressMode();
  m_interpolation = clip->GetInterpolation();
  for (uint32_t j = 0; j < count; ++j) {
    SSkChannel& ch = m_channels[j];
    ch = SSkChannel{};
    ch.slot = static_cast<uint16_t>(j);
    ch.track = static_cast<uint16_t>(firstTrack + j);
    UpdateSegment(ch, 0.0f);
  }
}

// Recomputes the channel's polynomial for the stretch between keys that holds t. It first finds
// key k, then the keys p and r at the two ends with their times s and e, and last the coefficients
// over the length e - s. The channel's slot and track are inputs and are kept.
void CSkSampler::UpdateSegment(SSkChannel& ch, float t) {
  const SSkTrack& track = m_clip->GetTrack(ch.track);
  const uint32_t n = track.keyCount;
  if (n == 0) {
    // Nothing to read: the channel holds zeros.
    ch = SSkChannel{0.0f, 1.0f, ch.slot, ch.track, 0, {}, {}, {}, {}};
    return;
  }
  const float* time = m_clip->GetKeyTimes().data() + track.firstKey;
  const SSkKey* key = m_clip->GetKeys().data() + track.firstKey;
  int32_t k = ch.key;
  // The key of the last call is only a hint that saves the search while t stays in its span. A t
  // exactly on the key's time fails the strict test and goes to FindKey, as does a hint past the
  // track's end.
  if (!(static_cast<uint32_t>(k) < n && time[k] < t && (static_cast<uint32_t>(k) + 1 >= n || t < time[k + 1]))) {
    k = m_clip->FindKey(t, ch.track);
  }
  const bool cubic = m_interpolation == 2;
  uint32_t p = 0, r = 0;
  float s = 0.0f, e = 0.0f;
  if (m_addressMode == 0) {
    if (k < 0 || static_cast<uint32_t>(k) == n - 1) {
      const uint32_t i = k < 0 ? 0 : n - 1;
      ConstantSegment(ch, time[i], key[i], cubic);
      if (k < 0) {
        // Before the first key the segment must end at that key, or a clip
        // whose first key is past 0 would hold it for a whole unit of time:
        // the same values, with u counted from one unit earlier.
        ch.start -= 1.0f;
        // With the first key at 0.25, value 5 and tangent 2, start becomes -0.75 and d becomes 3:
        // t = 0.25 has u = 1 and reads 2 + 3 = 5, the key's own value.
        for (int c = 0; c < 4; ++c) ch.d[c] -= ch.c[c];
      }
      ch.key = static_cast<uint16_t>(std::max(k, 0));
      return;
    }
    p = static_cast<uint32_t>(k);
    r = p + 1;
    s = time[p];
    e = time[r];
  } else if (m_addressMode == 1) {
    if (k < 0) {
      // The clip repeats with period 1, so this span runs from the last key, one unit earlier, to
      // the first. With keys at 0.2 and 0.9, t = 0.1 lies in [-0.1, 0.2] and has u = 2/3; the
      // branch below covers t = 0.95 with [0.9, 1.2].
      p = n - 1, r = 0;
      s = time[n - 1] - 1.0f;
      e = time[0];
    } else if (static_cast<uint32_t>(k) == n - 1) {
      p = n - 1, r = 0;
      s = time[n - 1];
      e = time[0] + 1.0f;
    } else {
      p = static_cast<uint32_t>(k);
      r = p + 1;
      s = time[p];
      e = time[r];
    }
  } else {
    BaseAssertMsg("SkSampler", __LINE__, "", "Unknown address mode in animation.");
    return;
  }
  const float g = e - s;
  ch.key = static_cast<uint16_t>(std::max(k, 0));
  if (!(g > 0.0f)) {
    // Keys at one time: 1 / g would be infinite and the pose NaN, so the
    // segment holds its first key.
    ConstantSegment(ch, s, key[p], false);
    return;
  }
  ch.start = s;
  ch.reciprocal = 1.0f / g;
  const SSkKey& kp = key[p];
  const SSkKey& kr = key[r];
  for (int i = 0; i < 4; ++i) {
    switch (m_interpolation) {
      case 0:
        ch.a[i] = ch.b[i] = ch.c[i] = 0.0f;
        ch.d[i] = kp.value[i];
        break;
      case 1:
        ch.a[i] = ch.b[i] = 0.0f;
        ch.c[i] = kr.value[i] - kp.value[i];
        ch.d[i] = kp.value[i];
        break;
      case 2: {
        // Hermite form. Tangents are slopes per unit of clip time, while the polynomial runs over
        // u, hence the factor g. At u = 1 the four coefficients add up to the value of key r; from
        // 0 to 1 with zero tangents they are -2, 3, 0, 0, which gives 0.5 halfway.
        const float m0 = g * kp.tangent[i], m1 = g * kr.tangent[i];
        ch.a[i] = 2.0f * (kp.value[i] - kr.value[i]) + m0 + m1;
        ch.b[i] = 3.0f * (kr.value[i] - kp.value[i]) - 2.0f * m0 - m1;
        ch.c[i] = m0;
        ch.d[i] = kp.value[i];
        break;
      }
      default:
        break;
    }
  }
}

float CSkSampler::AddressTime(float time) const {
  if (std::isnan(time)) return 0.0f;
  if (m_addressMode == 0) return std::clamp(time, 0.0f, 1.0f);
  // Keeps the fraction, so 2.25 reads at 0.25. Infinity is caught first because infinity minus
  // infinity is NaN.
  if (m_addressMode == 1) return std::isinf(time) ? 0.0f : time - std::trunc(time);
  return time;
}

float CSkSampler::CurrentU(SSkChannel& ch, float t) {
  const float u = SegmentU(ch, t);
  // A NaN u fails both comparisons and so leads to an update too. The end is exclusive because u =
  // 1 already belongs to the next key's segment.
  if (u >= 0.0f && u < 1.0f) return u;
  UpdateSegment(ch, t);
  return SegmentU(ch, t);
}

float CSkSampler::WeightAt(float t) {
  if (m_weightChannel < 0) return 1.0f;
  SSkChannel& ch = m_channels[static_cast<uint32_t>(m_weightChannel)];
  return Horner(ch, 0, CurrentU(ch, t));
}

// Slots that no channel drives are left as the caller filled them.
float CSkSampler::EvaluatePlain(SSkSlot* slots, float time) {
  const float t = AddressTime(time);
  for (uint32_t i = 0; i < m_channelCount; ++i) {
    SSkChannel& ch = m_channels[i];
    const float u = CurrentU(ch, t);
    float* out = slots[ch.slot].v;
    for (int c = 0; c < 4; ++c) out[c] = Horner(ch, c, u);
  }
  return WeightAt(t);
}

float CSkSampler::EvaluateSSE(SSkSlot* slots, float time) {
#ifdef MB2_SK_SSE
  const float t = AddressTime(time);
  for (uint32_t i = 0; i < m_channelCount; ++i) {
    SSkChannel& ch = m_channels[i];
    const float u = CurrentU(ch, t);
    const __m128 uu = _mm_set1_ps(u);
    // The aligned loads need a, b, c and d on 16-byte boundaries. The fields before `a` take 14
    // bytes, padded to 16, so a change to the head of SSkChannel must keep that offset a multiple
    // of 16.
    __m128 v = _mm_add_ps(_mm_mul_ps(_mm_load_ps(ch.a), uu), _mm_load_ps(ch.b));
    v = _mm_add_ps(_mm_mul_ps(v, uu), _mm_load_ps(ch.c));
    v = _mm_add_ps(_mm_mul_ps(v, uu), _mm_load_ps(ch.d));
    _mm_store_ps(slots[ch.slot].v, v);
  }
  return WeightAt(t);
#else
  return EvaluatePlain(slots, time);
#endif
}

namespace {

// The record that passes through the driver table's untyped pointer. Evaluate fills it and the
// routine writes `weight` back; SkSamplePlain and SkSampleSSE cast to exactly this type, so they
// cannot be handed anything else.
struct SSkSampleCall {
  CSkSampler* sampler;
  SSkSlot* slots;
  float time;
  float weight;
};

}  // namespace

float CSkSampler::Evaluate(SSkSlot* slots, float time) {
  const SkPoseFunc sample = SkCurrentDriverTable().samplePose;
  if (!sample) return EvaluatePlain(slots, time);
  SSkSampleCall call{this, slots, time, 1.0f};
  sample(&call);
  return call.weight;
}

void SkSamplePlain(void* call) {
  auto* c = static_cast<SSkSampleCall*>(call);
  c->weight = c->sampler->EvaluatePlain(c->slots, c->time);
}

void SkSampleSSE(void* call) {
  auto* c = static_cast<SSkSampleCall*>(call);
  c->weight = c->sampler->EvaluateSSE(c->slots, c->time);
}

// ---------------------------------------------------------------------------

void CSkPoseBlend::Bind(const CSkAnimation* exampleClip, const CSkAnimation* weightClip, const CSkSkeleton* skeleton) {
  m_exampleClip = exampleClip;
  m_weightClip = weightClip;
  m_exampleSlots.Resize(0);
  m_exampleValues.clear();
  m_weightMap.clear();
  m_exampleCount = 0;
  m_slotCount = m_firstSlot = m_rangeCount = 0;
  // A null clip unbinds the weight sampler, so the early returns below leave no channels of an
  // earlier binding behind.
  m_weights.BindChannels(nullptr, 0, 0);
  if (!exampleClip || !weightClip || exampleClip->GetExampleIds().empty()) return;
  CSkSampler sampler;
  // Relative slots let each example take only the range that the clip drives; Evaluate adds
  // m_firstSlot back when it writes.
  sampler.BindToSkeleton(exampleClip, skeleton, true);
  m_slotCount = sampler.GetSlotCount();
  m_firstSlot = sampler.GetFirstSlot();
  m_rangeCount = sampler.GetSlotRangeCount();
  const uint32_t range = m_rangeCount;
  if (range == 0) return;
  const uint32_t frames = exampleClip->GetFrameCount();
  // A wrapping clip has its frames spread over the whole period, a clamped one has its last frame
  // at time 1: frame 1 of 4 lies at 1/4 or at 1/3. With 0 frames the subtraction wraps, but
  // frameOf then finds no frame and the spacing goes unused.
  const uint32_t spacing = exampleClip->GetAddressMode() == 1 ? frames : frames - 1;
  const std::vector<uint32_t>& ids = exampleClip->GetExampleIds();
  auto frameOf = [&](uint32_t id) -> int64_t {
    for (uint32_t k = 0; k < ids.size() && k < frames; ++k) {
      if (ids[k] == id) return k;
    }
    // Frames past the stored ids have id 0.
    return id == 0 && ids.size() < frames ? static_cast<int64_t>(ids.size()) : -1;
  };
  CBaseArray<SSkSlot> sample;
  sample.Resize(range);
  for (uint32_t i = 0; i < weightClip->GetTrackCount(); ++i) {
    const uint32_t hash = weightClip->GetTrack(i).hash;
    for (uint32_t j = 0; j < 4; ++j) {
      // A weight track's hash is not a name here but four example ids, one per byte from the
      // lowest: 0x00030201 names 1, 2, 3 and 0 for components 0 to 3. Ids without a frame are
      // dropped.
      const int64_t k = frameOf((hash >> (8 * j)) & 0xFF);
      if (k < 0) continue;
      const float time = spacing ? static_cast<float>(k) / static_cast<float>(spacing) : 0.0f;
      const float value = sampler.Evaluate(sample.GetData(), time);
      for (const SSkSlot& s : sample) m_exampleSlots.Add(s);
      m_exampleValues.push_back(value);
      // Index into the weight slots seen as one run of floats: component 1 of track 2 is 9.
      m_weightMap.push_back(4 * i + j);
      ++m_exampleCount;
    }
  }
  if (m_exampleCount > 0) {
    m_weights.BindChannels(weightClip, 0, weightClip->GetTrackCount());
    m_scratch.Resize(weightClip->GetTrackCount());
  }
}

float CSkPoseBlend::Evaluate(SSkSlot* slots, float time) {
  if (m_exampleCount == 0) return 0.0f;
  m_weights.Evaluate(m_scratch.GetData(), time);
  const float* scratch = m_scratch.GetData()->v;
  float sum = 0.0f;
  for (uint32_t e = 0; e < m_exampleCount; ++e) sum += scratch[m_weightMap[e]];
  // Weights that sum to 0 say nothing: the slots stay not set.
  if (!(sum != 0.0f) || !std::isfinite(sum)) return 0.0f;
  SSkSlot* out = slots + m_firstSlot;
  for (uint32_t s = 0; s < m_rangeCount; ++s) out[s] = SSkSlot{{0, 0, 0, 0}};
  float value = 0.0f;
  for (uint32_t e = 0; e < m_exampleCount; ++e) {
    // Dividing by the sum makes the shares add up to 1: weights 1 and 3 count as 0.25 and 0.75.
    const float w = scratch[m_weightMap[e]] / sum;
    if (w == 0.0f) continue;
    const SSkSlot* example = m_exampleSlots.GetData() + static_cast<size_t>(e) * m_rangeCount;
    for (uint32_t s = 0; s < m_rangeCount; ++s) {
      for (int c = 0; c < 4; ++c) out[s].v[c] += w * example[s].v[c];
    }
    value += w * m_exampleValues[e];
  }
  return value;
}
