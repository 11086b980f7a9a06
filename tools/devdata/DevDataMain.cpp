// devdata: stages the dev game folder (see DevData.h).
//
//   devdata [--data DIR] [--game DIR] [--fontbake PROGRAM | --no-fonts]
//           [--skirmish PROGRAM | --no-skirmish] [--user-folder DIR]
//
// The defaults are this checkout's data/, build/game and the fontbake and
// skirmish tool built beside devdata (no skirmish where it is not built); --user-folder names the folder that gets the seed
// config.xml (default: the game's user folder).

#include <cstdio>
#include <exception>
#include <string>

#include "DevData.h"

int main(int argc, char** argv) {
  SDevDataOptions options;
  options.dataFolder = MB2_DEVDATA_DATA_DIR;
  options.gameFolder = MB2_DEVDATA_GAME_DIR;
  options.fontBake = MB2_DEVDATA_FONTBAKE;
  options.skirmish = MB2_DEVDATA_SKIRMISH;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--data" && hasValue) options.dataFolder = argv[++i];
    else if (arg == "--game" && hasValue) options.gameFolder = argv[++i];
    else if (arg == "--fontbake" && hasValue) options.fontBake = argv[++i];
    else if (arg == "--no-fonts") options.fontBake.clear();
    else if (arg == "--skirmish" && hasValue) options.skirmish = argv[++i];
    else if (arg == "--no-skirmish") options.skirmish.clear();
    else if (arg == "--user-folder" && hasValue) options.userFolder = argv[++i];
    else {
      std::fprintf(stderr,
                   "usage: devdata [--data DIR] [--game DIR] [--fontbake PROGRAM | --no-fonts]\n"
                   "               [--skirmish PROGRAM | --no-skirmish] [--user-folder DIR]\n");
      return 2;
    }
  }
  try {
    const SDevDataReport report = StageGameFolder(options);
    std::printf("devdata: %s: %zu files copied, %zu generated\n", options.gameFolder.c_str(), report.copied.size(),
                report.generated.size());
    std::printf("devdata: %s %s\n", report.configPath.c_str(),
                report.configSeeded ? "seeded" : "kept (the user's own settings)");
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "devdata: %s\n", e.what());
    return 1;
  }
}
