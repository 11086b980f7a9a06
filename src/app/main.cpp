// Process entry of the game.
//
// MB2_MAX_FRAMES=<n> ends each run after n frames (scripted and headless runs).

#include <clocale>
#include <cstdlib>

#include "app/AppMain.h"
#include "base/BaseSingleton.h"

int main(int argc, char** argv) {
  // Narrow text functions convert by the C locale's rules only.
  std::setlocale(LC_ALL, "C");
  SAppOptions options;
  options.commandLine = MakeCommandLine(argc, argv);
  if (const char* frames = std::getenv("MB2_MAX_FRAMES")) options.maxFrames = std::strtoull(frames, nullptr, 10);
  const int exitCode = AppMain(options);
  CBaseSingletonRegistry::DestroyAll();
  return exitCode;
}
