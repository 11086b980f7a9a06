/*
 * Checks how a directory listing merges a folder on disk with the same folder in a pak archive,
 * and which patterns it refuses. Each fixture test starts with content.pak registered and its
 * folder as the working folder; some add loose files before they build a listing. The last test
 * runs the wildcard matcher alone.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "base/FsDirectoryListing.h"
#include "base/FsException.h"
#include "base/FsFileSystem.h"
#include "base/FsPakFiles.h"
#include "support/PakWriter.h"
#include "content/TempFolder.h"

namespace {

class FsDirectoryListingTest : public ::testing::Test {
 protected:
  CTestTempFolder tmp;
  CTestWorkingFolder cwd{tmp.Path()};

  void SetUp() override {
    // The folder is spelled in two cases, yet the entries land in one folder and come back in
    // lower case.
    CTestPakWriter()
        .Add("Base/Gfx/Credits/b.jpg", "bbbbb")
        .Add("base/gfx/credits/A.jpg", "aaaaa")
        .Add("base/gfx/credits/c.txt", "c")
        .Add("base/gfx/credits/Sub/x.txt", "x")
        .Write(tmp / "content.pak");
    CFsPakFiles::Instance()->OpenPakFile(tmp / "content.pak");
  }
  void TearDown() override {
    CFsPakFiles::Destroy();
    CFsFileSystem::Destroy();
  }

  static std::vector<std::string> Names(const CFsDirectoryListing& listing) {
    std::vector<std::string> names;
    for (const SFsDirectoryEntry& e : listing.GetEntries()) names.push_back(e.name);
    return names;
  }
};

}  // namespace

TEST_F(FsDirectoryListingTest, AFolderOnlyInAPakListsItsSubfoldersAndMatchingFilesSortedAndReadOnly) {
  const CFsDirectoryListing listing("base/gfx/credits/*.jpg");
  // c.txt fails the pattern, but sub stays although it does not match *.jpg: a pak's subfolders
  // are not filtered by it.
  EXPECT_EQ(Names(listing), (std::vector<std::string>{"a.jpg", "b.jpg", "sub"}));
  for (const SFsDirectoryEntry& e : listing.GetEntries()) EXPECT_EQ(e.isReadOnly, 1u) << e.name;
  EXPECT_EQ(listing.GetEntries()[1].size, 5);
  EXPECT_EQ(listing.GetEntries()[1].isFolder, 0u);
  EXPECT_EQ(listing.GetEntries()[2].isFolder, 1u);
}

TEST_F(FsDirectoryListingTest, AFileOnDiskAndInAPakIsListedOnceWithTheDisksData) {
  tmp.WriteFile("base/gfx/credits/A.JPG", "abc");
  tmp.WriteFile("base/gfx/credits/d.jpg", "dd");
  tmp.WriteFile("base/gfx/credits/notes.txt", "n");
  const CFsDirectoryListing listing(".\\Base\\gfx/credits\\*.jpg");
  // A.JPG replaces the pak's a.jpg: names are compared without case and the disk's spelling is
  // kept. Its size of 3, not 5, shows that the data is the disk's too.
  EXPECT_EQ(Names(listing), (std::vector<std::string>{"A.JPG", "b.jpg", "d.jpg", "sub"}));
  const SFsDirectoryEntry& a = listing.GetEntries()[0];
  EXPECT_EQ(a.size, 3);
  EXPECT_EQ(a.isReadOnly, 0u);
  EXPECT_GT(a.lastWriteTime, 0);
}

TEST_F(FsDirectoryListingTest, AFolderNoPakHoldsKeepsTheDisksEntries) {
  for (const char* name : {"zeta.jpg", "alpha.JPG", "mid.jpg", "skip.png"})
    tmp.WriteFile(std::string("shots/") + name, "x");
  tmp.WriteFile("shots/folder.jpg/inner.txt", "x");
  const CFsDirectoryListing listing("shots/*.jpg");
  const std::vector<std::string> names = Names(listing);
  // The disk's order is the platform's: compared as a set.
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()),
            (std::set<std::string>{"zeta.jpg", "alpha.JPG", "mid.jpg", "folder.jpg"}));
  // A set would hide a name listed twice, so the count is checked as well.
  EXPECT_EQ(names.size(), 4u);
  const auto folder = std::find_if(listing.GetEntries().begin(), listing.GetEntries().end(),
                                   [](const SFsDirectoryEntry& e) { return e.name == "folder.jpg"; });
  EXPECT_EQ(folder->isFolder, 1u);
}

TEST_F(FsDirectoryListingTest, APatternTheDiskRejectsThrowsInvalidPathUnlessAPakHoldsItsFolder) {
  for (const std::string pattern : {"no*where/x.jpg", "shots/a|b.jpg", "", "shots/"}) {
    SCOPED_TRACE(pattern);
    try {
      CFsDirectoryListing listing(pattern);
      ADD_FAILURE() << "no exception";
    } catch (const CFsException& e) {
      EXPECT_EQ(e.GetCode(), 5);
      EXPECT_EQ(e.GetMessage(), "Invalid path");
      EXPECT_EQ(e.GetPath(), pattern);
    }
  }
  // Bad characters pass here because the pak holds the folder; no file matches, so just the
  // subfolder is left.
  EXPECT_EQ(Names(CFsDirectoryListing("base/gfx/credits/<x|")), (std::vector<std::string>{"sub"}));
  // Valid, but nothing there: empty, no error.
  EXPECT_TRUE(CFsDirectoryListing("missing/*.sav").GetEntries().empty());
  EXPECT_TRUE(CFsDirectoryListing("base/gfx/credits/*.bmp").GetEntries().size() == 1u);
}

TEST(FsDirectoryListing, MatchWildcard) {
  struct SCase {
    const char* name;
    const char* pattern;
    bool match;
  };
  // The star in a*b?c cannot end before the first b of abXbYc, since X is followed by b and not c;
  // it has to take bX as well. The matcher itself is case-sensitive, so a.JPG fails here, although
  // listings find such files.
  const SCase cases[] = {
      {"aXXbYc", "a*b?c", true}, {"abc", "a*b?c", false},        {"abXbYc", "a*b?c", true},
      {"a.jpg", "*.jpg", true},  {"a.JPG", "*.jpg", false},      {"", "*", true},
      {"", "?", false},          {"ab", "ab**", true},           {"xab", "ab", false},
      {"aaab", "*a?b", true},    {"mb2~1.sav", "*~*.sav", true},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " / " + c.pattern);
    EXPECT_EQ(CFsDirectoryListing::MatchWildcard(c.name, c.pattern), c.match);
  }
}
