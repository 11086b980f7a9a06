// The attachment tables: which rows are taken (first row of a key, leading
// digits, no zero ids, any element after the first row, comments skipped),
// the empty answers without a row or without a file, and the manager's
// tables read once from the content path.

#include "vis/base/VisAttachedFigures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "content/TempFolder.h"
#include "support/VisAttachmentTableWriter.h"
#include "vis/base/VisContent.h"
#include "vis/base/VisManager.h"

namespace {

TEST(VisAttachedFigures, RowsTakenFromTheTable) {
  CTestTempFolder tmp;
  VisWriteAttachedFigures(tmp / "a.xml", {{"10", "20"},
                                          {"10", "99"},      // the first row of a unit wins
                                          {"12abc", "30"},   // leading digits
                                          {" -7", "+8"},     // white space and signs
                                          {"0", "40"},       // base 0 is no row
                                          {"13", ""},        // nor is an empty attach
                                          {"x", "50"},       // nor a base without digits
                                          {"14", "0"}});
  const CVisAttachedFigures table = CVisAttachedFigures::Read(tmp / "a.xml");
  EXPECT_EQ(table.GetRows(), (std::map<int32_t, int32_t>{{10, 20}, {12, 30}, {-7, 8}}));
  EXPECT_EQ(table.GetAttachedUnit(10), 20);
  EXPECT_EQ(table.GetAttachedUnit(11), 0);
}

TEST(VisAttachedFigures, EveryNodeAfterTheFirstRowIsARowExceptComments) {
  CTestTempFolder tmp;
  tmp.WriteFile("a.xml",
                "<Root><Other Base=\"1\" Attach=\"2\"/>\n"
                "<Figure><Unit Base=\"3\" Attach=\"4\"/>"
                "<!-- Base=\"9\" -->"
                "<Rider Base=\"5\" Attach=\"6\"/>"
                "<Unit Attach=\"7\"/>"
                "<Unit Base=\"8\" Attach=\"9\"><Unit Base=\"10\" Attach=\"11\"/></Unit>"
                "</Figure></Root>");
  // Rows before "Figure" and nested below a row are not read.
  EXPECT_EQ(CVisAttachedFigures::Read(tmp / "a.xml").GetRows(), (std::map<int32_t, int32_t>{{3, 4}, {5, 6}, {8, 9}}));
}

TEST(VisAttachedFigures, MissingBrokenOrEmptyFilesGiveNoRows) {
  CTestTempFolder tmp;
  tmp.WriteFile("broken.xml", "<Figure><Unit Base=\"1\" Attach=\"2\"></Figure>");
  tmp.WriteFile("nounit.xml", "<Figure><Row Base=\"1\" Attach=\"2\"/></Figure>");
  tmp.WriteFile("nofigure.xml", "<Root><Unit Base=\"1\" Attach=\"2\"/></Root>");
  tmp.WriteFile("empty.xml", "");
  for (const char* name : {"missing.xml", "broken.xml", "nounit.xml", "nofigure.xml", "empty.xml"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(CVisAttachedFigures::Read(tmp / name).GetRows().empty());
    EXPECT_TRUE(CVisAttachmentAnimationSets::Read(tmp / name).GetRows().empty());
  }
}

TEST(VisAttachmentAnimationSets, RowsTakenFromTheTable) {
  CTestTempFolder tmp;
  VisWriteAttachmentAnimationSets(tmp / "s.xml", {{"500", "mount_horse"},
                                                  {"500", "second"},
                                                  {"501", ""},        // empty name: no row
                                                  {"0", "zero"},
                                                  {"502x", "mount_wolf"}});
  const CVisAttachmentAnimationSets table = CVisAttachmentAnimationSets::Read(tmp / "s.xml");
  EXPECT_EQ(table.GetRows(), (std::map<int32_t, std::string>{{500, "mount_horse"}, {502, "mount_wolf"}}));
  EXPECT_EQ(table.GetAnimationSetName(500), "mount_horse");
  EXPECT_EQ(table.GetAnimationSetName(501), "");
  // A root named like a row is the only row.
  tmp.WriteFile("root.xml", "<Animationsets ItemID=\"7\" Animation=\"a\"><Animationsets ItemID=\"8\" Animation=\"b\"/>"
                            "</Animationsets>");
  EXPECT_EQ(CVisAttachmentAnimationSets::Read(tmp / "root.xml").GetRows(),
            (std::map<int32_t, std::string>{{7, "a"}}));
}

TEST(VisAttachedFigures, TheManagersTablesAreReadOnceFromTheContentPath) {
  CTestTempFolder tmp;
  CTestWorkingFolder cwd(tmp.Path());
  VisWriteAttachedFigures(tmp / viscontent::kAttachedFigures, {{"10", "20"}});
  // Without a manager the tables are empty.
  EXPECT_EQ(CVisAttachedFigures::Instance().GetAttachedUnit(10), 0);
  std::filesystem::remove(tmp / viscontent::kAttachedFigures);
  CVisManager* manager = CVisManager::CreateInstance();
  // Without the files nothing is attached.
  EXPECT_EQ(CVisAttachedFigures::Instance().GetAttachedUnit(10), 0);
  CVisAttachedFigures::ResetInstance();
  VisWriteAttachedFigures(tmp / viscontent::kAttachedFigures, {{"10", "20"}});
  VisWriteAttachmentAnimationSets(tmp / viscontent::kAttachmentAnimationSets, {{"5", "ride"}});
  EXPECT_EQ(CVisAttachedFigures::Instance().GetAttachedUnit(10), 20);
  EXPECT_EQ(GetAttachmentAnimationSets().GetAnimationSetName(5), "ride");
  EXPECT_EQ(&GetAttachmentAnimationSets(), &CVisAttachmentAnimationSets::Instance());
  EXPECT_EQ(&CVisAttachedFigures::Instance(), &manager->GetAttachedFigures());
  // Read once: a changed file is not seen until the reset.
  VisWriteAttachedFigures(tmp / viscontent::kAttachedFigures, {{"10", "21"}});
  VisWriteAttachmentAnimationSets(tmp / viscontent::kAttachmentAnimationSets, {{"5", "gallop"}});
  EXPECT_EQ(CVisAttachedFigures::Instance().GetAttachedUnit(10), 20);
  EXPECT_EQ(GetAttachmentAnimationSets().GetAnimationSetName(5), "ride");
  CVisAttachedFigures::ResetInstance();
  EXPECT_EQ(CVisAttachedFigures::Instance().GetAttachedUnit(10), 21);
  EXPECT_EQ(GetAttachmentAnimationSets().GetAnimationSetName(5), "ride");
  CVisManager::DestroyInstance();
}

}  // namespace
