// "AbilityParameters.xml" (every parameter section and the ability-to-skill
// binding) from outside input, seeded with the test game data's file.
#include <cstddef>
#include <cstdint>

#include "FuzzQuietLogger.h"
#include "FuzzSeeds.h"
#include "ResXmlFuzzKit.h"
#include "content/GdTestXmlFiles.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  FuzzWriteSeeds(*argc, *argv, {{"test-game", kGdTestAbilityParameters}});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzQuietLogger("ResAbilityParametersXmlFuzz");
  ResXmlFuzzLoad("ResAbilityParametersXmlFuzz", "base/data/AbilityParameters.xml", data, size, [](const CResMain& db) {
    SResAbilityParameter p;
    for (uint32_t id : {1u, 213u, 260u, 304u}) {
      db.LifestealerParameterGet(id, p);
      db.ResistanceParameterGet(id, p);
      volatile uint32_t skill = db.AbilityBoundSkillGet(id);
      (void)skill;
    }
  });
  return 0;
}
