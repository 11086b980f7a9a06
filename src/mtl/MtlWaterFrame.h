#pragma once
// The values every water pass shares (the water material's and the second
// rushing water's): time and wave sum, wave slopes, fog, light, ambient and
// the reflection image's scale, and the writers of the wave and fog entries.

#include "mtl/MtlWaterParameters.h"

class CDspGeneratedShader;
class CDspView;
struct SDspDrawParams;

namespace mtl {

struct SWaterFrame {
  float time[4];           // (t, (sum of amplitudes)^2, 0, 0)
  float dx[4], dz[4];      // -A_i W_i.x, -A_i W_i.z
  float fog1[4], fog2[4];  // zero unless both fog bits are enabled
  float lightDir[4], light[4], light2[4];  // light2: the ambient along +y
  float ambient0[4], ambient1[4];
  float scale[4];  // 0.5 x the reflection scales over the projection's
};

// Colours as square roots per channel when `rootColors`.
SWaterFrame MakeWaterFrame(const CDspView* view, const SMtlWaterWaveConstants& w, const SDspDrawParams& params,
                           bool rootColors);
// Grid, time, waves, amplitudes, slopes and ripple rows at their entries.
void SetWaveEntries(const CDspGeneratedShader& vs, const SMtlWaterWaveConstants& w, const float grid[4],
                    const SWaterFrame& f);
// F1 x log2 e and F2.
void SetFogEntries(const CDspGeneratedShader& vs, const SWaterFrame& f);

}  // namespace mtl
