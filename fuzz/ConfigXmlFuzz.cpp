// The user's settings ("config.xml" in the user folder) from outside input,
// seeded with the dev game folder's file: every read ends in the stored text
// or the default, which is then written, so that a second read of the same
// key answers alike; an unreadable file is set aside and a fresh one made.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "FuzzQuietLogger.h"
#include "FuzzScratch.h"
#include "FuzzSeeds.h"
#include "base/Config.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  FuzzWriteSeeds(*argc, *argv,
                 {{"dev-data", FuzzDataFile("user/config.xml")},
                  {"sections", "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<config><Sound fx2dvolume=\"0.25\" "
                               "musicvolume=\"\"/><application screenwidth=\"12abc\"/><sound x=\"1\"/></config>"}});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const CFuzzScratch scratch("ConfigXmlFuzz");
  // The user folder lies below the scratch folder: set before anything asks
  // for it.
  static const bool placed = (setenv("XDG_DOCUMENTS_DIR", scratch.Path().c_str(), 1), true);
  (void)placed;
  FuzzQuietLogger("ConfigXmlFuzz");
  CConfig* config = CConfig::Instance();
  FuzzWriteFile(config->GetPath(), data, size);
  const std::string first = config->GetString("Sound", "MusicVolume", "0.5");
  volatile int32_t width = config->GetInt("Application", "ScreenWidth", 1024);
  volatile float fx = config->GetFloat("sound", "Fx2dVolume", 0.5f);
  (void)width;
  (void)fx;
  if (config->GetString("Sound", "MusicVolume", "0.5") != first) std::abort();
  std::error_code ec;
  std::filesystem::remove(config->GetPath() + ".bak", ec);
  return 0;
}
