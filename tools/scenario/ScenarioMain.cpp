// Runs a movement scenario headless and prints its per-step checksums and
// its report:
//   mb2_scenario <script file> [--quiet] [--save <step> <file>] [--user-folder DIR]
// The log goes below the user folder DIR (a temporary folder by default),
// never into the game's own.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "ScenarioRunner.h"
#include "ToolCommon.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <script> [--quiet] [--save <step> <file>] [--user-folder DIR]\n", argv[0]);
    return 2;
  }
  std::ifstream file(argv[1]);
  if (!file) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 2;
  }
  std::stringstream text;
  text << file.rdbuf();
  bool quiet = false;
  uint32_t saveStep = 0;
  std::string savePath;
  std::string userFolder;
  for (int i = 2; i < argc; ++i) {
    if (std::strcmp(argv[i], "--quiet") == 0) {
      quiet = true;
    } else if (std::strcmp(argv[i], "--save") == 0 && i + 2 < argc) {
      saveStep = static_cast<uint32_t>(std::stoul(argv[i + 1]));
      savePath = argv[i + 2];
      i += 2;
    } else if (std::strcmp(argv[i], kToolUserFolderOption) == 0 && i + 1 < argc) {
      userFolder = argv[++i];
    }
  }
  const CToolUserFolder user(userFolder, "scenario");
  CScenarioRunner runner;
  std::string error;
  if (!runner.Parse(text.str(), error)) {
    std::fprintf(stderr, "script: %s\n", error.c_str());
    return 2;
  }
  runner.Build();
  for (uint32_t i = 0; i < runner.GetRunSteps(); ++i) {
    runner.Step();
    if (!quiet) std::printf("%u %u\n", runner.GetStep(), runner.GetChecksums().back());
    if (saveStep != 0 && runner.GetStep() == saveStep) runner.Save(savePath);
  }
  uint32_t fold = 0;
  for (uint32_t sum : runner.GetChecksums()) fold = fold * 31u + sum;
  std::printf("fold %u\n%s", fold, runner.Report().c_str());
  return 0;
}
