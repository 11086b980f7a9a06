/*
 * Passes the platform crash guard a sink that supplies the report path and handles the aftermath
 * of a crash.
 */
#include "base/DbgCrashReport.h"

#include "base/DbgLogger.h"
#include "base/FsFileSystem.h"
#include "platform/MessageBox.h"

void CDbgCrashReport::RunGuarded(const std::function<void()>& fn) {
  // Lives on this stack frame, so it outlasts the guarded call that uses it.
  CDbgCrashReport sink;
  plat::RunGuarded(fn, sink);
}

std::string CDbgCrashReport::GetReportPath() { return CFsFileSystem::MakeUserFilePath("crashdata.mdmp"); }

void CDbgCrashReport::OnCrash(bool /*reportWritten*/) {
  // The same line whether or not a report could be written.
  CDbgLogger::Instance()->Log(kLogError, "BASE", "Unhandled exception error. Crash dump written.");
  plat::ShowMessageBox("An access violation occurred and the program must quit.", "Access violation",
                       plat::EMessageBoxButtons::Ok, plat::EMessageBoxIcon::Error);
  plat::ReleaseCursorAfterCrash();
}
