#pragma once
// A working folder of its own in which a test lays out data roots ("base",
// "addon1", ...) and then loads the game-data database from them.

#include <gtest/gtest.h>

// Fixtures name only the fields they care about ({.id = 7}); GCC 12 warns
// about every member left to its default in a designated initializer.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include <string>

#include "res/ResMain.h"
#include "content/ResGameDataWriter.h"
#include "content/TempFolder.h"

class ResMainFixture : public ::testing::Test {
 protected:
  ~ResMainFixture() override { CResMain::Destroy(); }

  void WriteGameData(const std::string& root, const resbuild::GameData& data) {
    m_tmp.WriteFile(resbuild::DataFile(root, "GameData.cff"), resbuild::GameDataFile(data));
  }
  void WriteLanguage(const std::string& root, const resbuild::LanguageFile& file,
                     const std::string& language = "english") {
    m_tmp.WriteFile(resbuild::DataFile(root, language + ".cff"), resbuild::LanguageFileBytes(file));
  }
  void WriteDataFile(const std::string& root, const std::string& name, const std::string& content) {
    m_tmp.WriteFile(resbuild::DataFile(root, name), content);
  }

  const CResMain& Load() { return *CResMain::Instance(); }

  // The text of the error that ends the load; "" when it loads.
  std::string LoadError() {
    try {
      CResMain::Instance();
    } catch (const std::runtime_error& e) {
      return e.what();
    }
    return "";
  }

  CTestTempFolder m_tmp{true};  // also the documents folder, for what a report logs
  CTestWorkingFolder m_cwd{m_tmp.Path()};
};
