// Whole maps and savegames of the headless skirmish through the game root
// (see GdFuzzGameLoad.h), with the game's own classes, computer players
// included (clans, groups, chiefs, planners, contractors, tech trees,
// activities, chunk 3000), over the skirmish's content, so that skirmish
// savegames serve as seeds. The test game's classes are GdGameLoadFuzz's.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "FuzzQuietLogger.h"
#include "FuzzScratch.h"
#include "GdFuzzGameLoad.h"
#include "SkirmishFixture.h"
#include "app/AppPlugins.h"
#include "res/ResMain.h"

namespace {
// The working folder for a while; libFuzzer's own paths stay relative to
// where it started.
class CWorkingFolder {
 public:
  explicit CWorkingFolder(const std::filesystem::path& folder) : m_before(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
  }
  ~CWorkingFolder() { std::filesystem::current_path(m_before); }

 private:
  std::filesystem::path m_before;
};

// Made once a process: the skirmish's content in a folder of its own, the
// database read from it, the game's classes, and the file an input is loaded
// from. The computer players read their data files from the working folder
// whenever a game is made, so an input loads with the content's folder as
// the working folder.
struct SFuzzSetUp {
  CFuzzScratch scratch{"GdSkirmishLoadFuzz"};
  std::filesystem::path file = scratch.Path() / "input";
  std::filesystem::path content = scratch.Path() / "content";
  SFuzzSetUp() {
    for (const auto& [path, text] : skirmish::ContentFiles()) {
      const std::filesystem::path target = content / path;
      std::filesystem::create_directories(target.parent_path());
      std::ofstream(target, std::ios::binary) << text;
    }
    const CWorkingFolder cwd(content);
    CResMain::Instance();
    InstallGamePlugins();
  }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzQuietLogger("GdSkirmishLoadFuzz");
  static SFuzzSetUp setUp;
  const CWorkingFolder cwd(setUp.content);
  FuzzLoadGame(data, size, setUp.file);
  return 0;
}
