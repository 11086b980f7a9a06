#pragma once
// Process entry of the game: one instance at a time, the store client, then
// application cycles until one ends without asking for a restart.

#include <cstdint>
#include <functional>
#include <string>

#include "dsp/DspBaseMain.h"
#include "snd/SndDevice.h"

class CAppMB2;
namespace plat {
class IPlatMessageBox;
}

struct SAppOptions {
  // The whole command line as text, handed to the shell.
  std::string commandLine;
  // Ends each run after this many frames (0: no limit).
  uint64_t maxFrames = 0;
  // The device the display draws with (the game reads MB2_DISPLAY_DEVICE).
  SDspDeviceChoice display;
  // The sound output (the game reads MB2_SOUND_DEVICE).
  ESndDevice sound = ESndDevice::Default;
  // Called after every frame's update.
  std::function<void(CAppMB2&)> frameHook;
  // Every message box answered by the headless box, each logged with its
  // answer, instead of the platform's dialogs (harnesses that nobody watches;
  // the game reads MB2_NATIVE_DIALOGS=off).
  bool headlessDialogs = false;
  // Every message box goes to this one instead (not owned; harnesses).
  plat::IPlatMessageBox* messageBox = nullptr;
};

// The name that keeps a second process from starting.
inline constexpr const char* kAppMutexName = "MB2_Mutex";

// Exit codes besides the cycle's 0.
inline constexpr int kExitAlreadyRunning = -1;
inline constexpr int kExitStoreClientFailed = -1;
// The window or the display device could not be created.
inline constexpr int kExitStartupFailed = 1;
// Start-up ended with an error before a frame could run: the user folder or
// its "Diag" sub-folder cannot be created (the message names the folder), or
// an error left a start-up step. Shown in a message box (written to standard
// error when headless) and logged where a log can be written.
inline constexpr int kExitStartupError = 3;
// 4 (plat::kExitNativeDialog): a platform dialog met under MB2_NATIVE_DIALOGS=fail.

// The process's arguments as one command line, quoted where they hold spaces.
std::string MakeCommandLine(int argc, char** argv);

// Runs the process; its result is the process's exit code. Everything after
// the single-instance check and the user folder runs under the crash guard, so
// that an assertion answered with Retry before the frame loop ends in a crash
// report too.
int AppMain(const SAppOptions& options);

// One application cycle: its run result (2 asks for another cycle), or -1 when
// the window or the display device could not be created (already reported).
int RunApplicationCycle(const SAppOptions& options, uint32_t restarted);
