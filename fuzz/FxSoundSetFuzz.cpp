// An effect's sound-set file comes with the game data: any file must give a
// list of variants (or none) and every pick over it must end, whatever the
// weights, names and nesting say.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "base/FastRandom.h"
#include "fx/FxVariantManager.h"

namespace {

struct SFxSoundSetFile {
  std::string path = "/tmp/mb2fuzzsoundset." + std::to_string(::getpid()) + ".xml";
  ~SFxSoundSetFile() { ::unlink(path.c_str()); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static SFxSoundSetFile file;
  std::ofstream(file.path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  CFxVariantManager variants;
  variants.Load(file.path);
  for (uint32_t r = 0; r < 100; ++r) {
    const std::string name = variants.Pick(r);
    if (!name.empty() && variants.GetVariants().empty()) __builtin_trap();
  }
  CFastRandom random(1);
  (void)variants.GetRandom(random);
  return 0;
}
