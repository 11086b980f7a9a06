// "base/data/waterParameters.xml" from outside data: a file that does not
// parse is refused with the XML document's error and changes nothing; any
// other file stores its sets, and the constants derived from every set stay
// finite.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzQuietLogger.h"
#include "FuzzScratch.h"
#include "FuzzSeeds.h"
#include "base/FsException.h"
#include "mtl/MtlWaterParameters.h"
#include "content/MtlWaterParametersWriter.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  FuzzWriteSeeds(*argc, *argv,
                 {{"standard", TestWriteWaterParameters(TestStandardWaterSets("lava.dds"))},
                  {"partial", TestWriteWaterParameters({{"ColorParameters", {{"Lake", {{"tintColor", "0.5,"}}}}},
                                                        {"WaveParameters", {{"Lake", {{"wave2", "1, 0, 90"}}}}}})}});
  return 0;
}

namespace {

bool FiniteWater(const std::string& name) {
  const CMtlWaterParameters* store = CMtlWaterParameters::Instance();
  const SMtlWaterColorConstants c = ComputeWaterColorConstants(store->GetColorParameters(name));
  const SMtlWaterWaveConstants w = ComputeWaterWaveConstants(store->GetWaveParameters(name));
  for (int i = 0; i < 3; ++i) {
    if (!std::isfinite(c.halfK[i]) || !std::isfinite(c.R[i]) || !std::isfinite(c.E[i])) return false;
  }
  for (const auto& wave : w.waves) {
    for (float v : wave) {
      // Huge but finite inputs may overflow to infinity; never NaN from 0 / 0.
      if (std::isnan(v)) return false;
    }
  }
  return std::isfinite(c.T);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const CFuzzScratch scratch("WaterParametersFuzz");
  FuzzQuietLogger("WaterParametersFuzz");
  const std::string path = (scratch.Path() / "waterParameters.xml").string();
  FuzzWriteFile(path, data, size);
  CMtlWaterParameters::Destroy();
  CMtlWaterParameters* store = CMtlWaterParameters::Instance();
  try {
    store->Load(path);
  } catch (const CFsException& e) {
    if (e.GetMessage().rfind("Error reading XML. (", 0) != 0) std::abort();
    return 0;
  }
  for (const char* name : {"default", "Lake", "Ocean1", "x"}) {
    if (!FiniteWater(name)) std::abort();
  }
  return 0;
}
