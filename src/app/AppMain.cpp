#include "app/AppMain.h"

#include "app/AppMB2.h"
#include "app/AppPlugins.h"
#include "base/BaseConstants.h"
#include "base/BaseSingleton.h"
#include "base/DbgCrashReport.h"
#include "base/DbgLogger.h"
#include "base/FsException.h"
#include "base/FsFileSystem.h"
#include "base/HwDatabase.h"
#include "gd/GdPlugins.h"
#include "platform/MessageBox.h"
#include "platform/NamedMutex.h"
#include "platform/SteamClient.h"
#include "platform/window/SdlMessageBox.h"
#include "platform/window/Window.h"
#include "res/ResMain.h"
#include "vis/main/VisPlugins.h"

namespace {

constexpr const char* kPakSet = "base/pak/mb2_base";

void ShowErrorBox(const std::string& text) {
  plat::ShowMessageBox(text, "Error", plat::EMessageBoxButtons::Ok, plat::EMessageBoxIcon::Error);
}

// The headless box of a harness: each box and its answer in the game's log
// too (the headless box writes them to standard error).
class CLoggedHeadlessBox : public plat::IPlatMessageBox {
 public:
  plat::EMessageBoxAnswer Show(const std::string& text, const std::string& caption,
                               plat::EMessageBoxButtons buttons, plat::EMessageBoxIcon icon) override {
    const plat::EMessageBoxAnswer answer = plat::GetHeadlessMessageBox().Show(text, caption, buttons, icon);
    CDbgLogger::Instance()->Log(kLogInfo, "app",
                                "Message box \"" + caption + "\" answered " + plat::MessageBoxAnswerName(answer) +
                                    " without a dialog: " + text);
    return answer;
  }
};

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
    app.SetDisplayDevice(options.display);
    app.SetSoundDevice(options.sound);
    if (app.Create(restarted) != 1) {
      ReportStartupError("The application window could not be created.");
      result = -1;
    } else {
      // Loaded once, here, where the check's texts first need it; a damaged
      // database is logged here and the check keeps its own texts.
      CResMain::LoadAtStartup();
      std::vector<SHwDeferredQuestion> deferred;
      if (CheckHardwareDatabase(GetDisplayDriver()->GetAdapterInfo(0), &deferred)) {
        app.SetDeferredQuestions(std::move(deferred));
        result = app.Run();
        if (result == CDspApplication::kRunNoDevice) {
          ReportStartupError("The display device could not be created. Please check the screen settings.");
        }
      }
    }
    CFsFileSystem::Instance()->UnregisterPaks();
  }
  // Whatever the run did not tear down goes now, so that the next cycle starts afresh.
  CBaseSingletonRegistry::DestroyAll();
  return result;
}

namespace {

// The folder of settings and logs, made before anything else is written, so
// that a crash report and the log have their place from the start.
bool FixUserFolder() {
  try {
    CFsFileSystem::Instance()->GetUserFolder(std::string(kUserFolderName));
    return true;
  } catch (const CFsException& e) {
    ReportStartupError("The folder for settings and logs could not be created: " + e.GetPath() + "\n(" +
                       e.GetMessage() + ")");
    return false;
  }
}

// Everything after the single-instance check and the user folder.
int RunProcess(const SAppOptions& options) {
  if (!plat::SteamClientInit()) {
    ReportStartupError("Failed to initialize Steam. Please make sure that the Steam client is running.");
    return kExitStoreClientFailed;
  }
  plat::SteamClientSetNotificationPosition(0);

  int exitCode = 0;
  try {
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
  } catch (const CFsException& e) {
    // Only start-up and teardown get here: the frame loop has a guard of its own.
    std::string text = e.GetMessage();
    if (!e.GetPath().empty() && text.find(e.GetPath()) == std::string::npos) text += " (" + e.GetPath() + ")";
    ReportStartupError("Mythbinder 2 could not start: " + text);
    exitCode = kExitStartupError;
  } catch (const std::exception& e) {
    ReportStartupError(std::string("Mythbinder 2 could not start: ") + e.what());
    exitCode = kExitStartupError;
  }
  plat::SteamClientShutdown();
  return exitCode;
}

}  // namespace

int AppMain(const SAppOptions& options) {
  InstallGamePlugins();
  {
    SGdPlugins plugins = GdGetPlugins();
    VisRegisterPlugins(plugins);
    GdInstallPlugins(plugins);
  }
  plat::CNamedMutex mutex;
  const plat::CNamedMutex::EResult lock = mutex.Create(kAppMutexName);
  if (lock == plat::CNamedMutex::EResult::AlreadyExists) return kExitAlreadyRunning;
  CLoggedHeadlessBox headless;
  bool dialogs = true;
  if (options.messageBox) plat::SetMessageBox(options.messageBox);
  else if (options.headlessDialogs) plat::SetMessageBox(&headless);
  else dialogs = plat::InstallSdlMessageBox();
  if (lock == plat::CNamedMutex::EResult::Failed) {
    CDbgLogger::Instance()->Log(kLogWarn, "app",
                                "No single-instance lock could be made (" + mutex.GetFailure() + "); running without it.");
  }
  int exitCode = kExitStartupError;
  if (FixUserFolder()) CDbgCrashReport::RunGuarded([&] { exitCode = RunProcess(options); });
  if (dialogs) plat::SetMessageBox(nullptr);
  plat::ShutdownVideo();
  return exitCode;
}
