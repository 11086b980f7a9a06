// "GdBaseValues.xml" (job durations and walk speeds) from outside input,
// seeded with the test game data's file.
#include <cstddef>
#include <cstdint>

#include "FuzzQuietLogger.h"
#include "FuzzSeeds.h"
#include "ResXmlFuzzKit.h"
#include "content/GdTestXmlFiles.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  FuzzWriteSeeds(*argc, *argv, {{"test-game", kGdTestBaseValues}});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzQuietLogger("ResBaseValuesXmlFuzz");
  ResXmlFuzzLoad("ResBaseValuesXmlFuzz", "base/data/GdBaseValues.xml", data, size, [](const CResMain& db) {
    SResWalkSpeed speed;
    for (uint32_t type = 0; type < 8; ++type) db.WalkSpeedGet(type, speed);
    volatile uint32_t duration = db.JobDurationGet(7) + db.JobDurationGet(0xFFFF);
    (void)duration;
  });
  return 0;
}
