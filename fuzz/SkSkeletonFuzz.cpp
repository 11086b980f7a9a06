// Skeleton records: refused (empty) or read whole; a skeleton that reads
// gets a pose in the bind pose and its palette, and every name looked up.
#include <cstddef>
#include <cstdint>

#include "FuzzQuietLogger.h"
#include "base/BaseMemoryStream.h"
#include "base/BaseStream.h"
#include "dsp/sk/SkSkeleton.h"
#include "dsp/sk/SkSkeletonPose.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Damaged records are logged: a logger that keeps no history leaves leak
  // detection on.
  FuzzQuietLogger("SkSkeletonFuzz");
  CBaseMemoryStreamInput in(data, static_cast<uint32_t>(size), false);
  try {
    const CSkSkeleton skeleton(in);
    for (uint32_t i = 0; i < skeleton.GetNameRecordCount(); ++i) {
      volatile int32_t bone = skeleton.FindBone(skeleton.GetNameRecord(i)->name);
      (void)bone;
    }
    CSkSkeletonPose pose(&skeleton);
    pose.UpdatePalette();
  } catch (const CBaseStreamException&) {
  }
  return 0;
}
