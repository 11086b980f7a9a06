// The music's skip-in points ("base/sound/trackSkipInPoints.xml": where a
// track may start, per track) from outside input, seeded with the dev game
// folder's file: every point kept is positive, and a damaged file keeps the
// table read before it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "FuzzQuietLogger.h"
#include "FuzzScratch.h"
#include "FuzzSeeds.h"
#include "snd/SndMain.h"
#include "snd/SndMusicManager.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  FuzzWriteSeeds(*argc, *argv,
                 {{"dev-data", FuzzDataFile("base/sound/trackSkipInPoints.xml")},
                  {"odd-values", "<x><trackSkipInPoints><track fn=\"a.mp3\"><value>-4</value><value>0</value>"
                                 "<value>99999999999</value><!-- c --><value>12</value></track><track/>"
                                 "<track fn=\"a.mp3\"><value>7</value></track></trackSkipInPoints></x>"}});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzQuietLogger("SndSkipInPointsXmlFuzz");
  static const CFuzzScratch scratch("SndSkipInPointsXmlFuzz");
  // Silent: no device is opened, the music manager only keeps its tables.
  static const std::unique_ptr<CSndMain> sound = [] {
    SSndStartupSettings settings;
    settings.device = ESndDevice::None;
    settings.feederThread = false;
    return std::make_unique<CSndMain>(settings, SSndCrossFadeConfig());
  }();
  const std::string path = (scratch.Path() / "trackSkipInPoints.xml").string();
  FuzzWriteFile(path, data, size);
  CSndMusicManager& music = sound->GetMusicManager();
  music.LoadTrackSkipInPoints(path);
  for (const char* track : {"a.mp3", "base/sound/00_music/mb2_battle_eternal.mp3"}) {
    if (const std::vector<int32_t>* points = music.GetSkipInPoints(track)) {
      for (const int32_t ms : *points) {
        if (ms <= 0) std::abort();
      }
    }
  }
  return 0;
}
