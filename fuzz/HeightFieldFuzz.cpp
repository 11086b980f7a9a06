// Height-field records from maps and savegames: refused or loaded whole, and a
// loaded field answers height queries and ray casts anywhere.
#include <cstddef>
#include <cstdint>

#include "base/BaseMemoryStream.h"
#include "base/GeoRay.h"
#include "geo/TrnHeightField.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CBaseMemoryStreamInput in(data, static_cast<uint32_t>(size), false);
  try {
    const CTrnHeightField f(in);
    volatile float sink = 0.0f;
    for (float p : {-1e30f, -3.5f, 0.0f, 0.75f, 7.25f, 1e9f}) sink = sink + f.GetHeight(p, -p * 0.5f);
    sink = sink + f.SampleMaxima(1.5f, 2.5f, 3);
    sink = f.GetNormal(1, 1).y;
    const STrnRayHit hit = f.IntersectRay(CGeoRay({-1, 50, -2}, {f.GetExtendU() + 3, -100, f.GetExtendV() + 5}));
    sink = hit.t;
    CBaseMemoryStreamOutput out;
    f.Save(out);
  } catch (const CBaseStreamException&) {
  }
  return 0;
}
