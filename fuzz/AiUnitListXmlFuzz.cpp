// The computer player's unit lists ("<Race>Units.xml", a weight per unit it
// may produce) from outside input: what is read has positive ids and
// weights and no worker; a damaged file reads as no list.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzQuietLogger.h"
#include "FuzzScratch.h"
#include "FuzzSeeds.h"
#include "ai/AiUnitProduction.h"
#include "gd/command/GdCommandsScript.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  FuzzWriteSeeds(*argc, *argv,
                 {{"list",
                   "<Units><Note/><List><Unit Id=\"69\" Weight=\"9\"/><Unit Id=\"700\" Weight=\"4\"/>"
                   "<Other Id=\"701\" Weight=\"0\"/><Unit Id=\"702\"/><!-- x --><Unit Id=\"0\" Weight=\"3\"/>"
                   "<Unit Id=\"700\" Weight=\"6\"/><Unit Id=\"703\" Weight=\"2\"/></List></Units>"},
                  {"signs", "<?xml version=\"1.0\"?><List><Unit Id=\"-5\" Weight=\"2\"/><Unit Id=\"4294967301\" "
                            "Weight=\"-1\"/><Unit Id=\"12\" Weight=\"2147483647\"/></List>"}});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzQuietLogger("AiUnitListXmlFuzz");
  static const CFuzzScratch scratch("AiUnitListXmlFuzz");
  const std::string path = (scratch.Path() / "RealmUnits.xml").string();
  FuzzWriteFile(path, data, size);
  for (const auto& [unit, weight] : CAiUnitProduction::ReadUnitList(path, 1)) {
    if (unit == 0 || weight.Weight == 0 || weight.Count != 0 || IsWorkerUnit(unit)) std::abort();
  }
  return 0;
}
