#pragma once
// The message box of a desktop session: a real dialog that waits for the
// user. Where no dialog can be shown, the headless box answers instead.

#include "platform/MessageBox.h"

namespace plat {

// The exit code of a process that meets a native dialog while
// MB2_NATIVE_DIALOGS=fail (the test runs' setting): the box's text goes to
// standard error and the process ends at once, instead of waiting for a
// click nobody gives.
inline constexpr int kExitNativeDialog = 4;

class CSdlMessageBox : public IPlatMessageBox {
 public:
  // Takes the SDL_MessageBoxData (SDL stays out of this header).
  using ShowFunction = int (*)(const void* data, int* pressed);

  // Made on the thread that owns the windows: boxes asked there stand above
  // the shown window.
  CSdlMessageBox();

  EMessageBoxAnswer Show(const std::string& text, const std::string& caption, EMessageBoxButtons buttons,
                         EMessageBoxIcon icon) override;
  // Nothing when SDL could show no dialog.
  std::optional<EMessageBoxAnswer> Ask(const std::string& text, const std::string& caption,
                                       EMessageBoxButtons buttons, EMessageBoxIcon icon) override;

  // What shows the dialog (SDL_ShowMessageBox; tests read what it is given).
  void SetShowFunction(ShowFunction show) { m_show = show; }

 private:
  ShowFunction m_show = nullptr;
  unsigned long m_windowThread;
};

// Installs the dialog box when a screen is there; headless runs keep the
// headless box. Returns true when the dialog box was installed.
bool InstallSdlMessageBox();

}  // namespace plat
