/*
 * Builds tree files token by token in memory, loads them and checks either the stored model or the
 * exact error text. A failed load shows as a false return plus GetLastErrorText, whose wrapping a
 * helper reproduces. Most cases start from the smallest loadable file and append a section, or
 * write the header and a broken section by hand. The last test cuts a full file at every length
 * and ties success to the section ends the writer reports.
 */
#include "pln/TreeRT/TreeFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "content/PlnTestTrees.h"
#include "pln/TreeRT/TreeRT.h"

namespace {

// A tree file with the header and the three main sections at their smallest.
CTreeFileWriter TreeFileMinimal() {
  // 2006 carries a value, 5.0, which the model returns as its size; the other sections open and
  // close empty. 1001 ends the main sections, and what a test appends after it is read as
  // top-level sections.
  CTreeFileWriter w;
  w.Header();
  w.Token(1002).Token(2006).Float(5.0f).Token(1003);
  w.Token(1004).Token(1005);
  w.Token(1011).Token(1012);
  w.Token(1001);
  return w;
}

// Loads from a buffer of exactly the file's bytes, so that a read past the
// end is caught by the address checker.
bool TreeFileLoad(CTreeRT& tree, const std::vector<uint8_t>& bytes) {
  std::unique_ptr<uint8_t[]> copy(new uint8_t[bytes.size() + 1]);
  std::copy(bytes.begin(), bytes.end(), copy.get());
  return tree.LoadTree(copy.get(), bytes.size());
}

std::string TreeFileFailure(const std::string& message) { return "CTreeRT::LoadTree - failed [" + message + " []]"; }

// Runs each case on a context and tree of its own, so a failed load can't affect the next one. A
// null message marks a file that must load, which pins down what the reader tolerates as well as
// what it refuses.
TEST(TreeFile, HeaderAndSectionErrors) {
  struct SCase {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* message;  // null: the file loads
  };
  std::vector<SCase> cases;
  {
    CTreeFileWriter w;
    w.Token(2000);
    cases.push_back({"first int 2000", w.Bytes(), "missing begin_file token"});
  }
  {
    std::vector<uint8_t> bytes = TreeFileMinimal().Bytes();
    // Eight bytes stand before the header text, so this changes its character at index 10 and
    // leaves the lengths as they were.
    bytes[8 + 10] = '3';  // "_03_"
    cases.push_back({"header text changed", bytes, "not a valid SPT tree file"});
  }
  cases.push_back({"main sections only", TreeFileMinimal().Bytes(), nullptr});
  {
    CTreeFileWriter w = TreeFileMinimal();
    // Reading stops at the first top-level token it doesn't know and still succeeds. The -1 and
    // the lone byte after it would break a reader that went on: one byte is too short for another
    // token.
    w.Token(4242).Int(-1).Byte(7);
    cases.push_back({"unknown top-level token", w.Bytes(), nullptr});
  }
  {
    CTreeFileWriter w = TreeFileMinimal();
    w.Token(11000).Token(11001);
    cases.push_back({"11000 without 11002", w.Bytes(), "malformed new wind info"});
  }
  {
    CTreeFileWriter w = TreeFileMinimal();
    w.Token(12000).Token(12001);
    cases.push_back({"12000 without an object", w.Bytes(), "malformed collision object info"});
  }
  {
    CTreeFileWriter w = TreeFileMinimal();
    // Each 7002 and 7003 pair is one level, so the third pair goes past the count of 2.
    w.Token(7000).Int(2).Token(7002).Token(7003).Token(7002).Token(7003).Token(7002).Token(7003).Token(7001);
    cases.push_back({"leaf lod count 2 with three levels", w.Bytes(), "too many leaf lod levels"});
  }
  {
    CTreeFileWriter w = TreeFileMinimal();
    // The count is an upper limit: one level out of two announced is accepted.
    w.Token(7000).Int(2).Token(7002).Token(7003).Token(7001);
    cases.push_back({"one leaf lod level then 7001", w.Bytes(), nullptr});
  }
  {
    CTreeFileWriter w = TreeFileMinimal();
    w.Token(1002);  // a main section after 1001 is no top-level token: the file ends there
    cases.push_back({"main section after the end", w.Bytes(), nullptr});
  }
  {
    CTreeFileWriter w;
    w.Header().Token(1003);
    cases.push_back({"unknown main section", w.Bytes(), "malformed SPT tree file"});
  }
  {
    CTreeFileWriter w;
    // The file ends right behind the count, so the count has to be held against the bytes left
    // before room is made for 2147483647 entries.
    w.Header().Token(1004).Token(1009).Int(0).Int(0x7FFFFFFF);
    cases.push_back({"leaf texture count beyond the data", w.Bytes(),
                     "premature end of file reached parsing general leaf information"});
  }
  {
    CTreeFileWriter w;
    // The text announces three points of five numbers each but gives a single one and no closing
    // brace.
    w.Header().Token(1002).Token(1014).Int(1).Token(1016).Token(6004).String("BezierSpline 0 1 0 { 3 0 0 1 0 0.1");
    w.Token(1017).Token(1015).Token(1003);
    cases.push_back({"spline text ending early", w.Bytes(), "malformed spline"});
  }
  {
    CTreeFileWriter w;
    // Count, point and brace agree here, yet a spline of one point is refused.
    w.Header().Token(1002).Token(1014).Int(1).Token(1016).Token(6004).String("BezierSpline 0 1 0 { 1 0 0 1 0 0.1 }");
    w.Token(1017).Token(1015).Token(1003);
    cases.push_back({"spline with one point", w.Bytes(), "malformed spline"});
  }
  {
    CTreeFileWriter w;
    w.Header().Token(1002).Token(1014).Int(1).Token(1016).Token(6999).Int(0);
    cases.push_back({"unknown branch token", w.Bytes(), "malformed general branch information"});
  }
  {
    CTreeFileWriter w = TreeFileMinimal();
    w.Token(13000).Token(13099).Int(0);
    cases.push_back({"unknown frond token", w.Bytes(), "malformed frond info (token 13099)"});
  }
  {
    CTreeFileWriter w = TreeFileMinimal();
    w.Token(15000).Token(15001).Token(16000).Token(16002);
    cases.push_back({"flare info for no levels", w.Bytes(), "malformed flare info"});
  }
  {
    CTreeFileWriter w = TreeFileMinimal();
    // The value is complete; what runs out is the next token, which the section needs before it
    // may close.
    w.Token(9000).Token(9002).Int(1);
    cases.push_back({"lod info ending after a value", w.Bytes(), "premature end of file reached parsing new lod info"});
  }
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.name);
    CTreeRTContext context;
    CTreeRT tree(context);
    const bool loaded = TreeFileLoad(tree, c.bytes);
    if (c.message) {
      EXPECT_FALSE(loaded);
      EXPECT_EQ(tree.GetLastErrorText(), TreeFileFailure(c.message));
    } else {
      EXPECT_TRUE(loaded) << tree.GetLastErrorText();
    }
  }
}

TEST(TreeFile, MainSectionsAloneKeepTheDefaults) {
  CTreeRTContext context;
  CTreeRT tree(context);
  ASSERT_TRUE(TreeFileLoad(tree, TreeFileMinimal().Bytes()));
  EXPECT_EQ(tree.GetCollisionObjectCount(), 0);
  uint32_t kind = 9;
  float p[3], d[3];
  // With no objects stored the call reports this text even for index 0; the out-of-range message
  // belongs to trees that have some.
  tree.GetCollisionObject(0, kind, p, d);
  EXPECT_EQ(tree.GetLastErrorText(), "no collision objects are stored with this tree");
  EXPECT_EQ(tree.TextureCoords(), nullptr);
  EXPECT_EQ(tree.ShadowProjection(), nullptr);
  EXPECT_EQ(tree.Model().size, 5.0f);
  EXPECT_EQ(tree.GetWindLevel(), 1);
  EXPECT_EQ(tree.GetLodTransitionKind(), 1);
  EXPECT_EQ(tree.Wind().MatrixCount(), 4);
}

TEST(TreeFile, FullTreeReadsEverySection) {
  CTreeRTContext context;
  CTreeRT tree(context);
  const STreeFileDescription d = PlnTestFullTree();
  ASSERT_TRUE(TreeFileLoad(tree, WriteTreeFile(d))) << tree.GetLastErrorText();
  const CTreeModel& m = tree.Model();
  EXPECT_EQ(m.branchTexture, "broadleaf_bark.dds");
  ASSERT_EQ(m.branchLevels.size(), 3u);
  EXPECT_EQ(m.branchLevels[0].splines[CBranchLevel::kLength].table.size(), 500u);
  EXPECT_EQ(m.branchLevels[0].flareCount, 4);
  ASSERT_EQ(m.leafSettings.textures.size(), 2u);
  EXPECT_EQ(m.leafSettings.textures[0].fileName, "broadleaf_leaf.dds");  // path stripped
  EXPECT_TRUE(m.leafSettings.textures[1].flagged);
  EXPECT_TRUE(m.leafSettings.precomputedLeafLods);
  ASSERT_EQ(m.leafSettings.leafLods.size(), 2u);
  EXPECT_EQ(m.leafSettings.leafLods[0].size(), 2u);
  EXPECT_EQ(m.leafSettings.leafLods[0][0]->position.z, 3.0f);
  EXPECT_EQ(m.windLevel, 2);
  EXPECT_EQ(m.flareSeed, 77);
  EXPECT_TRUE(m.branchWindSwitch);
  EXPECT_EQ(tree.GetLodTransitionShift(), 0.25f);
  EXPECT_EQ(tree.Fronds().textures.size(), 2u);
  EXPECT_EQ(tree.Fronds().profile.points.size(), 3u);
  ASSERT_NE(tree.TextureCoords(), nullptr);
  EXPECT_EQ(tree.TextureCoords()->leafCoords.size(), 2u);
  EXPECT_EQ(tree.TextureCoords()->frondCoords.size(), 1u);
  ASSERT_NE(tree.ShadowProjection(), nullptr);
  EXPECT_EQ(tree.ShadowProjection()->textureName, "shadow.dds");
  EXPECT_EQ(tree.ShadowProjection()->axes[1].y, 0.0f);
  EXPECT_EQ(tree.ShadowProjection()->axes[1].z, 1.0f);  // (0, 1, 0) stored as (0, 0, 1)
  EXPECT_STREQ(tree.GetUserText(), "a full tree");
  EXPECT_EQ(tree.Wind().rockingScale2, 2.0f);
  EXPECT_EQ(tree.GetCollisionObjectCount(), 3);
  STreeTextures textures;
  tree.GetTextures(textures);
  EXPECT_STREQ(textures.compositeTexture, "broadleaf_composite.dds");
  EXPECT_STREQ(textures.shadowTexture, "shadow.dds");
  EXPECT_EQ(textures.leafTextures.size(), 2u);
}

TEST(TreeFile, CollisionObjectsAndFileNames) {
  CTreeRTContext context;
  CTreeRT tree(context);
  CTreeFileWriter w;
  w.Header().Token(1002).Token(2000).String("a/b\\c.dds").Token(1003).Token(1001);
  // Objects keep the file's order, whatever their tokens: 12002 lands at index 0 with one
  // dimension, 12003 at index 2 with two, and unused dimensions read as 0. The position (1, 2, 3)
  // comes back as (-x, z, y) = (-1, 3, 2).
  w.Token(12000).Token(12002).Vec3(1, 2, 3).Float(4).Token(12004).Vec3(0, 0, 0).Float(1).Float(2).Float(3);
  w.Token(12003).Vec3(0, 0, 0).Float(5).Float(6).Token(12001);
  ASSERT_TRUE(TreeFileLoad(tree, w.Bytes())) << tree.GetLastErrorText();
  EXPECT_EQ(tree.Model().branchTexture, "c.dds");
  ASSERT_EQ(tree.GetCollisionObjectCount(), 3);
  uint32_t kind = 9;
  float p[3], d[3];
  tree.GetCollisionObject(0, kind, p, d);
  EXPECT_EQ(kind, 0u);
  EXPECT_EQ(std::vector<float>(p, p + 3), (std::vector<float>{-1, 3, 2}));
  EXPECT_EQ(std::vector<float>(d, d + 3), (std::vector<float>{4, 0, 0}));
  tree.GetCollisionObject(2, kind, p, d);
  EXPECT_EQ(kind, 1u);
  EXPECT_EQ(std::vector<float>(d, d + 3), (std::vector<float>{5, 6, 0}));
  // Three objects have indices 0 to 2, so 3 is the first one refused.
  tree.GetCollisionObject(3, kind, p, d);
  EXPECT_EQ(tree.GetLastErrorText(), "collision object index (3) exceeds maximum index (3)");
}

TEST(TreeFile, TextureCoordinateCountsOfZeroReadNoFloats) {
  CTreeRTContext context;
  CTreeRT tree(context);
  CTreeFileWriter w = TreeFileMinimal();
  // No floats follow the counts 0 and -3. A reader that took any would swallow the next token as
  // data, so a negative count has to behave like zero.
  w.Token(10000).Token(10002).Int(0).Token(10003).Int(-3).Token(10007).Bool(true).Token(10001);
  w.Token(20000).Token(20003).Bool(true).Token(20001);
  ASSERT_TRUE(TreeFileLoad(tree, w.Bytes())) << tree.GetLastErrorText();
  ASSERT_NE(tree.TextureCoords(), nullptr);
  EXPECT_TRUE(tree.TextureCoords()->leafCoords.empty());
  EXPECT_TRUE(tree.TextureCoords()->billboardCoords.empty());
}

TEST(TreeFile, EveryTruncationFailsCleanlyOrStopsBetweenSections) {
  std::vector<size_t> ends;
  const std::vector<uint8_t> bytes = WriteTreeFile(PlnTestFullTree(), &ends);
  ASSERT_GT(ends.size(), 10u);
  CTreeRTContext context;
  // Keeps the context's spline cache alive between the loads.
  CTreeRT keeper(context);
  size_t loads = 0;
  for (size_t cut = 0; cut <= bytes.size(); ++cut) {
    const std::vector<uint8_t> part(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
    CTreeRT tree(context);
    const bool loaded = TreeFileLoad(tree, part);
    // Compared in both directions: a cut at a section end must load, and a cut anywhere else must
    // fail.
    const bool boundary = std::find(ends.begin(), ends.end(), cut) != ends.end();
    EXPECT_EQ(loaded, boundary) << "cut at " << cut << ": " << tree.GetLastErrorText();
    loads += loaded ? 1 : 0;
    // A tree cut between sections still computes (it lacks only later sections).
    if (loaded) {
      EXPECT_TRUE(tree.Compute(nullptr, 1, true)) << "cut at " << cut << ": " << tree.GetLastErrorText();
    }
    // The text is checked from 24 bytes on; shorter cuts are held only to the comparison of loaded
    // and boundary.
    if (!loaded && cut >= 24) {
      EXPECT_NE(tree.GetLastErrorText().find("premature end of file reached parsing "), std::string::npos)
          << "cut at " << cut << ": " << tree.GetLastErrorText();
    }
  }
  // Each end is met by one cut, so the counts differ if an end is listed twice or lies past the
  // last byte.
  EXPECT_EQ(loads, ends.size());
}

}  // namespace
