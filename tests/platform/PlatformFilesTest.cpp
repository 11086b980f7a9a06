/*
 * Checks that paths written with any case or separator resolve to the names on disk, and that
 * separators are normalized without looking at the disk.
 */
#include <gtest/gtest.h>

#include "platform/PlatformFiles.h"
#include "content/TempFolder.h"

TEST(PlatformFiles, ResolvePathMatchesEachComponentWithoutCase) {
  CTestTempFolder tmp;
  // The one spelling that exists; the cases below must come back to it.
  tmp.WriteFile("Base/Data/Units.xml", "u");
  const std::string root = tmp.Path();
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {
      {root + "\\base\\data\\units.XML", root + "/Base/Data/Units.xml"},
      {root + "/BASE/DATA/", root + "/Base/Data/"},
      // Missing tails are kept as written, so new files land where they were asked for.
      {root + "\\base\\NEW\\file.txt", root + "/Base/NEW/file.txt"},
      {root + "/Base/Data/Units.xml", root + "/Base/Data/Units.xml"},
  };
  for (const auto& c : cases) EXPECT_EQ(plat::ResolvePath(c.in), c.out) << c.in;
  // The drive prefix is dropped, while a leading dot stays.
  EXPECT_EQ(plat::NormalizeSeparators("C:\\x\\y"), "/x/y");
  EXPECT_EQ(plat::NormalizeSeparators(".\\base"), "./base");
}
