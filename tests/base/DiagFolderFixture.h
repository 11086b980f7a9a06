#pragma once
// Tests of what lands in the diagnostics folder: a temporary documents folder
// with the user folder made, the working folder in it, and fresh engine
// services afterwards.

#include <gtest/gtest.h>

#include <string>

#include "base/BaseConstants.h"
#include "base/DbgLogger.h"
#include "base/FsFileSystem.h"
#include "content/TempFolder.h"

class CDiagFolderTest : public ::testing::Test {
 protected:
  CTestTempFolder tmp{true};
  CTestWorkingFolder cwd{tmp.Path()};

  void SetUp() override { CFsFileSystem::Instance()->GetUserFolder(std::string(kUserFolderName)); }
  void TearDown() override {
    CDbgLogger::Destroy();
    CFsFileSystem::Destroy();
  }
  std::string DiagPath(const std::string& name) const { return tmp / ("Documents/Mythbinder2/Diag/" + name); }
  std::string Diag(const std::string& name) const { return tmp.ReadFile("Documents/Mythbinder2/Diag/" + name); }
};
