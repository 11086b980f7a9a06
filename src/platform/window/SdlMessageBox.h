#pragma once
// The message box of a desktop session: a real dialog that waits for the
// user. Where no dialog can be shown, the headless box answers instead.

#include "platform/MessageBox.h"

namespace plat {

class CSdlMessageBox : public IPlatMessageBox {
 public:
  EMessageBoxAnswer Show(const std::string& text, const std::string& caption, EMessageBoxButtons buttons,
                         EMessageBoxIcon icon) override;
};

// Installs the dialog box when a screen is there; headless runs keep the
// headless box. Returns true when the dialog box was installed.
bool InstallSdlMessageBox();

}  // namespace plat
