// An effect's sound-set file comes with the game data: any file must give a
// list of variants (or none) and every pick over it must end, whatever the
// weights, names and nesting say.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzScratch.h"
#include "base/FastRandom.h"
#include "fx/FxVariantManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const CFuzzScratch scratch("FxSoundSetFuzz");
  const std::string path = (scratch.Path() / "soundset.xml").string();
  FuzzWriteFile(path, data, size);
  CFxVariantManager variants;
  variants.Load(path);
  for (uint32_t r = 0; r < 100; ++r) {
    const std::string name = variants.Pick(r);
    if (!name.empty() && variants.GetVariants().empty()) __builtin_trap();
  }
  CFastRandom random(1);
  (void)variants.GetRandom(random);
  return 0;
}
