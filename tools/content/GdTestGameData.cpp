/*
 * Counts live instances in a plain int without locking, so creation and destruction belong on one
 * thread. The resource singleton goes before the folder its data was loaded from.
 */
#include "content/GdTestGameData.h"

#include <memory>

#include "res/ResMain.h"
#include "content/GdTestGameRecords.h"
#include "content/TempFolder.h"

namespace {
int g_users = 0;
std::unique_ptr<CTestTempFolder> g_folder;
}  // namespace

CTestGameData::CTestGameData() {
  if (g_users++ > 0) return;
  CResMain::Destroy();
  g_folder = std::make_unique<CTestTempFolder>();
  for (const auto& [path, content] : gdtest::GameDataFiles()) g_folder->WriteFile(path, content);
  CTestWorkingFolder cwd(g_folder->Path());
  CResMain::Instance();
}

CTestGameData::~CTestGameData() {
  if (--g_users > 0) return;
  CResMain::Destroy();
  g_folder.reset();
}
