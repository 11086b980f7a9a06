#include "app/AppMain.h"

#include "app/AppMB2.h"
#include "base/BaseSingleton.h"
#include "base/DbgLogger.h"
#include "base/FsFileSystem.h"
#include "base/HwDatabase.h"
#include "dsp/DspBaseMainDX9.h"
#include "platform/MessageBox.h"
#include "platform/NamedMutex.h"
#include "platform/window/SdlMessageBox.h"
#include "platform/SteamClient.h"
#include "platform/window/Window.h"
#include "res/ResMain.h"

namespace {

constexpr const char* kPakSet = "base/pak/mb2_base";

void ShowErrorBox(const std::string& text) {
  plat::ShowMessageBox(text, "Error", plat::EMessageBoxButtons::Ok, plat::EMessageBoxIcon::Error);
}

// A start-up failure the player must hear of: logged and shown.
void ReportStartupError(const std::string& text) {
  CDbgLogger::Instance()->Log(kLogError, "app", text);
  ShowErrorBox(text);
}

}  // namespace

std::string MakeCommandLine(int argc, char** argv) {
  std::string line;
  for (int i = 0; i < argc; ++i) {
    const std::string arg = argv[i];
    if (i > 0) line += ' ';
    line += arg.find(' ') == std::string::npos && !arg.empty() ? arg : "\"" + arg + "\"";
  }
  return line;
}

int RunApplicationCycle(const SAppOptions& options, uint32_t restarted) {
  CFsFileSystem::Instance()->RegisterPaks(kPakSet);
  // The check's prompts in the player's language once the game data has them.
  CResMain::InstallHardwareTextLookup();
  int result = 0;
  {
    CAppMB2 app(options.commandLine, restarted);
    app.SetFrameLimit(options.maxFrames);
    app.SetFrameHook(options.frameHook);
    if (app.Create(restarted) != 1) {
      ReportStartupError("The application window could not be created.");
      result = -1;
    } else if (CheckHardwareDatabase(GetDisplayDriver()->GetAdapterInfo(0))) {
      result = app.Run();
      if (result == CDspApplication::kRunNoDevice) {
        ReportStartupError("The display device could not be created. Please check the screen settings.");
      }
    }
    CFsFileSystem::Instance()->UnregisterPaks();
  }
  // Whatever the run did not tear down goes now, so that the next cycle starts afresh.
  CBaseSingletonRegistry::DestroyAll();
  return result;
}

namespace {

// Everything after the single-instance check.
int RunProcess(const SAppOptions& options) {
  if (!plat::SteamClientInit()) {
    ShowErrorBox("Failed to initialize Steam. Please make sure that the Steam client is running.");
    return kExitStoreClientFailed;
  }
  plat::SteamClientSetNotificationPosition(0);

  int exitCode = 0;
  uint32_t restarted = 0;
  for (;;) {
    const int result = RunApplicationCycle(options, restarted);
    if (result == CDspApplication::kRunRestart) {
      restarted = 1;
      continue;
    }
    if (result == -1) exitCode = kExitStartupFailed;
    break;
  }
  plat::SteamClientShutdown();
  return exitCode;
}

}  // namespace

int AppMain(const SAppOptions& options) {
  plat::CNamedMutex mutex;
  if (mutex.Create(kAppMutexName) == plat::CNamedMutex::EResult::AlreadyExists) return kExitAlreadyRunning;
  const bool dialogs = plat::InstallSdlMessageBox();
  const int exitCode = RunProcess(options);
  if (dialogs) plat::SetMessageBox(nullptr);
  plat::ShutdownVideo();
  return exitCode;
}
