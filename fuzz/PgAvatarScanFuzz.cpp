// Avatar savegames as the avatar list scans them: the party record is read
// from chunk 9003 of the role-playing file packed in chunk 9003 of the
// savegame. A crafted file must end in an error, never a crash or a huge
// allocation.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "FuzzScratch.h"
#include "log/LogAvatarSaveGame.h"
#include "rpg/RPGData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const CFuzzScratch folder("PgAvatarScanFuzz");
  static const std::string path = (folder.Path() / "Anna~Map1.sav").string();
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  try {
    const auto party = LogReadSaveGameParty(path);
    (void)party->GetAvatarLevel();
  } catch (const std::exception&) {
  }
  return 0;
}
