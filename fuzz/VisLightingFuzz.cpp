// Lighting configuration files come with maps and weathers: any file is read
// onto the defaults (or refused with nothing changed), then again as the
// weather's file over the first, and the weather blend between the two sets
// runs; the wavelengths always stay at or above their floor. The clouds'
// layers are filled and populated, and drawn once.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "FuzzQuietLogger.h"
#include "FuzzScratch.h"
#include "base/FastRandom.h"
#include "vis/render/VisClouds.h"
#include "vis/render/VisLightSet.h"
#include "vis/render/VisLightingFile.h"

namespace {

class CCloudsTarget : public IVisLightingTarget {
 public:
  bool CloudsAllowed() const override { return true; }
  CVisClouds* MakeClouds() override {
    if (!m_clouds) m_clouds = std::make_unique<CVisClouds>();
    return m_clouds.get();
  }
  CFastRandom* GetCloudRandom() override { return &m_random; }

 private:
  std::unique_ptr<CVisClouds> m_clouds;
  CFastRandom m_random;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzQuietLogger("VisLightingFuzz");
  static const CFuzzScratch scratch("VisLightingFuzz");
  // The scratch folder is the game folder; the file is named as the maps
  // name it, below "redist/", which the reader strips.
  static const bool made = [&] {
    std::filesystem::create_directories(scratch.Path() / "base/data");
    std::filesystem::current_path(scratch.Path());
    return true;
  }();
  (void)made;
  const std::string path = "x/redist/base/data/litConfig.xml";
  std::ofstream("base/data/litConfig.xml", std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  SVisLightSet base, weather;
  SVisLightingValues values;
  CCloudsTarget target;
  const SVisLightSet defaults;
  if (!VisReadLightingFile(path, base, values, target, 0.0f)) {
    for (uint32_t i = 0; i < SVisLightSet::kCount; ++i)
      if (std::memcmp(&base.v[i], &defaults.v[i], sizeof(float)) != 0) std::abort();
    return 0;
  }
  weather = base;
  VisReadLightingFile(path, weather, values, target, 30.0f);
  for (uint32_t i = 0; i < 3; ++i)
    if (!(base[i] >= kVisMinWavelength) || !(weather[i] >= kVisMinWavelength)) std::abort();
  for (float t : {0.0f, 0.5f, 1.0f}) (void)SVisLightSet::Blend(base, weather, t);
  if (CVisClouds* clouds = target.MakeClouds()) clouds->Prepare();
  return 0;
}
