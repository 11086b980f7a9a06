// Entity records of buildings, map objects, deposits, script groups,
// impostors and areas as a map (bit 0 of the first byte set) or a savegame
// (clear) stores them, read through the entity factory until the data ends,
// over the test game data. Bad data must end in an exception, never a crash,
// a huge allocation or an entity left half-built in the registry.
#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include "FuzzQuietLogger.h"
#include "GdFuzzGameData.h"
#include "base/BaseMemoryStream.h"
#include "gd/core/GdGameValues.h"
#include "gd/core/GdServices.h"
#include "gd/core/GdTriggerManager.h"
#include "gd/core/GtRandom.h"
#include "gd/entity/GdEntity.h"
#include "gd/entity/GdEntityFactory.h"
#include "gd/entity/GdIdAdministration.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzQuietLogger("GdEconomyRecordFuzz");
  if (size < 1) return 0;
  static const bool loaded = (FuzzLoadTestGameData(), true);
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
