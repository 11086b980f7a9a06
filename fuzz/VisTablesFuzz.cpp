// The visual world's three XML tables (team colours, cross-fade durations,
// worker tools) are outside data: any file loads to some table or none,
// never a crash, and every look-up afterwards is safe, including indices at
// and beyond the colour count.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "FuzzScratch.h"
#include "vis/base/VisManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static CFuzzScratch scratch("VisTablesFuzz");
  const std::string path = (scratch.Path() / "table.xml").string();
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  CVisManager* manager = CVisManager::CreateInstance();
  manager->LoadTeamColors(path);
  manager->LoadCrossFadeDurations(path);
  manager->LoadWorkerTools(path);
  const uint32_t count = manager->GetTeamColorCount();
  for (uint32_t index : {0u, 1u, count, count + 1, 255u, 256u}) {
    (void)manager->GetTeamColor(index, true);
    (void)manager->GetTeamColor(index, false);
    for (uint8_t relation : {0x00, 0x01, 0x81}) {
      (void)manager->GetTeamColorData(static_cast<uint8_t>(index), relation, true);
      (void)manager->GetTeamColorData(static_cast<uint8_t>(index), relation, false);
    }
    (void)manager->GetObjectColorData(static_cast<uint8_t>(index));
    (void)manager->GetTeamColorTint(static_cast<uint8_t>(index), 6);
  }
  for (uint32_t type = 0; type < 5; ++type) (void)manager->GetDigitColor(type);
  for (uint32_t job = 0; job < 32; ++job) (void)manager->GetCrossFadeDuration(job, 31 - job);
  for (uint32_t faction = 0; faction < 11; ++faction)
    for (uint32_t slot = 0; slot < 5; ++slot) (void)manager->GetWorkerToolName(faction, slot);
  CVisManager::DestroyInstance();
  return 0;
}
