// Entity records of buildings, map objects, deposits, script groups,
// impostors and areas as a map (bit 0 of the first byte set) or a savegame
// (clear) stores them, read through the entity factory until the data ends,
// over the test game data. Bad data must end in an exception, never a crash,
// a huge allocation or an entity left half-built in the registry.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "base/BaseMemoryStream.h"
#include "gd/core/GdGameValues.h"
#include "gd/core/GdServices.h"
#include "gd/core/GdTriggerManager.h"
#include "gd/core/GtRandom.h"
#include "gd/entity/GdEntity.h"
#include "gd/entity/GdEntityFactory.h"
#include "gd/entity/GdIdAdministration.h"
#include "res/ResMain.h"
#include "support/GdTestGameRecords.h"

namespace {
// The test game data, loaded once from a folder of its own.
bool LoadEconomyData() {
  char folder[] = "/tmp/mb2fuzzeconomy.XXXXXX";
  if (!::mkdtemp(folder)) return false;
  for (const auto& [path, content] : gdtest::GameDataFiles()) {
    const std::filesystem::path file = std::filesystem::path(folder) / path;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << content;
  }
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(folder);
  CResMain::Instance();
  std::filesystem::current_path(before);
  std::filesystem::remove_all(folder);
  return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static const bool loaded = LoadEconomyData();
  (void)loaded;
  CGdTriggerManager scheduler;
  scheduler.SetCurrentStep(100);
  CGtRandom random(1);
  SGdGameValues values;
  CGdIdAdministration registry(1);
  CGdServicesScope services(SGdServices{
      .triggerManager = &scheduler, .idAdministration = &registry, .random = &random, .values = &values});
  const uint32_t mode = data[0] & 1 ? kGdModeMap : kGdModeSavegame;
  CBaseMemoryStreamInput in(data + 1, static_cast<uint32_t>(size - 1), false);
  try {
    while (!in.IsEof()) CGdEntityFactory::CreateFromStream(in, mode, nullptr, 0);
  } catch (const std::exception&) {
  }
  return 0;
}
