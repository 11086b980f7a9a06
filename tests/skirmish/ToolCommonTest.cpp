// What the developer tools share: their log goes below a user folder of
// their own, never into the game's.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "ToolCommon.h"
#include "base/DbgLogger.h"
#include "content/TempFolder.h"

namespace {

std::string ReadText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(ToolCommon, TheLogGoesBelowTheToolsUserFolderNotTheGames) {
  // The documents folder (the game's user folder) points into `tmp`.
  CTestTempFolder tmp(true);
  const std::string game = tmp.Path() + "/Documents/Mythbinder2/Diag/log.txt";
  {
    const CToolUserFolder user(tmp / "tool", "test");
    EXPECT_EQ(user.Path(), tmp / "tool");
    EXPECT_EQ(user.LogPath(), tmp / "tool/Mythbinder2/Diag/log.txt");
    CDbgLogger::Instance()->Log(kLogError, "TOOL", "from the tool");
    EXPECT_NE(ReadText(user.LogPath()).find("from the tool"), std::string::npos);
  }
  EXPECT_FALSE(std::filesystem::exists(game));
}

}  // namespace
