// The combat aspects' tuning file "base\data\AI\AiCombatValues.xml" comes
// with the game data: any file must end in its values (read node by node,
// the last node standing in for missing ones) or in a refusal that leaves the
// values as they were, never a crash. The third-person mode is always one of
// the four known.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzScratch.h"
#include "gd/aspect/GdCombatValues.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const CFuzzScratch scratch("GdCombatValuesFuzz");
  const std::string path = (scratch.Path() / "AiCombatValues.xml").string();
  FuzzWriteFile(path, data, size);
  SGdCombatValues values;
  values.avatarThirdPerson = 77;  // a refusal leaves it
  const SGdCombatValues before = values;
  if (GdReadCombatValues(path, values)) {
    if (values.avatarThirdPerson > kGdAvatarRestrictedWalkRadius) std::abort();
  } else if (values.values != before.values || values.avatarThirdPerson != before.avatarThirdPerson) {
    std::abort();
  }
  return 0;
}
