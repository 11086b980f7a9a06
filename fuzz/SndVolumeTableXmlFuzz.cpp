// The sound configuration's tag volumes ("base/sound/config.xml", element
// "soundVolume": a factor per sound tag) from outside input, seeded with the
// dev game folder's file.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzQuietLogger.h"
#include "FuzzScratch.h"
#include "FuzzSeeds.h"
#include "snd/SndVolumeControl.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  FuzzWriteSeeds(*argc, *argv,
                 {{"dev-data", FuzzDataFile("base/sound/config.xml")},
                  {"odd-tags", "<config><soundVolume a=\"2\" longer=\"0.5\" uiui=\"x\" weap=\"-1e40\"/>"
                               "<soundVolume uiui=\"9\"/></config>"}});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzQuietLogger("SndVolumeTableXmlFuzz");
  static const CFuzzScratch scratch("SndVolumeTableXmlFuzz");
  const std::string path = (scratch.Path() / "config.xml").string();
  FuzzWriteFile(path, data, size);
  CSndVolumeControl volumes;
  volumes.Load(path, "soundVolume");
  for (const auto& [tag, factor] : volumes.GetTagVolumes()) {
    volatile float v = volumes.GetTagVolume(tag) * factor;
    (void)v;
  }
  return 0;
}
