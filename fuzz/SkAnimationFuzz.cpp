// Animation clip bodies: refused (empty) or read whole; a clip that reads is
// sampled track by track across and beyond its time range, and bound as a
// pose blend's example and weight clip.
#include <cstddef>
#include <cstdint>

#include "FuzzGoOn.h"
#include "FuzzQuietLogger.h"
#include "base/BaseMemoryStream.h"
#include "base/BaseStream.h"
#include "dsp/sk/SkAnimation.h"
#include "dsp/sk/SkSkeleton.h"
#include "dsp/sk/SkSkeletonPose.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Damaged records are logged: a logger that keeps no history leaves leak
  // detection on.
  FuzzQuietLogger("SkAnimationFuzz");
  // An unknown address mode is reported as a failed assertion: go on past it.
  FuzzGoOnAfterAssertions();
  static const CSkSkeleton skeleton;
  CBaseMemoryStreamInput in(data, static_cast<uint32_t>(size), false);
  CSkAnimation clip;
  try {
    clip.Read(in, "fuzz");
  } catch (const CBaseStreamException&) {
    return 0;
  }
  // Every track drives a slot of its own: the channels read all the keys.
  CSkSampler sampler;
  sampler.BindChannels(&clip, 0, clip.GetTrackCount());
  CBaseArray<SSkSlot> slots;
  slots.Resize(clip.GetTrackCount());
  for (float t : {-0.5f, 0.0f, 0.3f, 0.7f, 1.0f, 1.25f, 0.1f}) {
    volatile float weight = sampler.Evaluate(slots.GetData(), t);
    (void)weight;
    for (uint32_t i = 0; i < clip.GetTrackCount(); ++i) {
      volatile int32_t key = clip.FindKey(t, i);
      (void)key;
    }
  }
  CSkPoseBlend blend;
  blend.Bind(&clip, &clip, &skeleton);
  return 0;
}
