// Every session test starts with fresh settings: the settings object keeps
// the path of the user folder it was made in, so one made during an earlier
// test would read and write that test's (removed) folder instead of this
// one's.
#include <gtest/gtest.h>

#include <string>

#include "base/Config.h"
#include "content/TempFolder.h"

namespace {

class CSettingsReset : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo& /*test*/) override { CConfig::Destroy(); }
};

const bool kSettingsResetInstalled = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new CSettingsReset);
  return true;
}();

std::string g_firstPath;

// The two tests run in this order: the second finds the settings of its own
// folder, not those the first made.
TEST(LogTestSettings, AreMadeInOneTestsFolder) {
  ASSERT_TRUE(kSettingsResetInstalled);
  CTestTempFolder folder(true);
  g_firstPath = CConfig::Instance()->GetPath();
  EXPECT_EQ(g_firstPath.rfind(folder.Path(), 0), 0u) << g_firstPath;
}

TEST(LogTestSettings, AreMadeAgainInTheNextTestsFolder) {
  CTestTempFolder folder(true);
  const std::string path = CConfig::Instance()->GetPath();
  EXPECT_EQ(path.rfind(folder.Path(), 0), 0u) << path;
  EXPECT_NE(path, g_firstPath);
}

}  // namespace
