// The combat aspects' tuning file "base\data\AI\AiCombatValues.xml" comes
// with the game data: any file must end in its values (read node by node,
// the last node standing in for missing ones) or in a refusal that leaves the
// values as they were, never a crash. The third-person mode is always one of
// the four known.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "gd/aspect/GdCombatValues.h"

namespace {

struct STempFile {
  std::string path = "/tmp/mb2fuzzcombat." + std::to_string(::getpid()) + ".xml";
  ~STempFile() { ::unlink(path.c_str()); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static STempFile file;
  std::ofstream(file.path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                    static_cast<std::streamsize>(size));
  SGdCombatValues values;
  values.avatarThirdPerson = 77;  // a refusal leaves it
  const SGdCombatValues before = values;
  if (GdReadCombatValues(file.path, values)) {
    if (values.avatarThirdPerson > kGdAvatarRestrictedWalkRadius) std::abort();
  } else if (values.values != before.values || values.avatarThirdPerson != before.avatarThirdPerson) {
    std::abort();
  }
  return 0;
}
