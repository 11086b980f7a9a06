#pragma once
// The engine's crash path around the frame loop: an unhandled fault or
// exception writes "crashdata.mdmp" into the diagnostics folder, logs it under
// "BASE", tells the user and ends the process with exit code 1.

#include <functional>
#include <string>

#include "platform/CrashHandler.h"

class CDbgCrashReport : public plat::IPlatCrashSink {
 public:
  // Runs the function (the frame loop) under the guard.
  static void RunGuarded(const std::function<void()>& fn);

  std::string GetReportPath() override;
  void OnCrash(bool reportWritten) override;
};
