// Process entry of the game.
//
// MB2_MAX_FRAMES=<n> ends each run after n frames (scripted and headless runs).
// MB2_DISPLAY_DEVICE=gl|record chooses the display device (default gl).
// MB2_SOUND_DEVICE=default|none chooses the sound output (none: silent).
// MB2_NATIVE_DIALOGS=off answers every message box without a dialog (logged);
// =fail ends the process at the first platform dialog (test runs).

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/AppGlDevice.h"
#include "app/AppMain.h"
#include "base/BaseSingleton.h"

int main(int argc, char** argv) {
  // Narrow text functions convert by the C locale's rules only.
  std::setlocale(LC_ALL, "C");
  SAppOptions options;
  options.commandLine = MakeCommandLine(argc, argv);
  if (const char* frames = std::getenv("MB2_MAX_FRAMES")) options.maxFrames = std::strtoull(frames, nullptr, 10);
  if (const char* device = std::getenv("MB2_DISPLAY_DEVICE")) {
    if (std::strcmp(device, "record") == 0) {
      options.display.kind = EDspDeviceKind::Record;
    } else if (std::strcmp(device, "gl") != 0) {
      std::fprintf(stderr, "MB2_DISPLAY_DEVICE is \"%s\"; it takes gl or record. Using gl.\n", device);
    }
  }
  options.display.openGl = &AppOpenGlDevice;
  options.sound = SndDeviceFromEnvironment();
  if (const char* dialogs = std::getenv("MB2_NATIVE_DIALOGS")) options.headlessDialogs = std::strcmp(dialogs, "off") == 0;
  // A game without a screen to wait for must not spin.
  options.display.paced = true;
  const int exitCode = AppMain(options);
  CBaseSingletonRegistry::DestroyAll();
  return exitCode;
}
