/*
 * Writes resource containers and mesh records in memory, then checks path lookup, the iterator
 * modes and the refusal of damaged input. Add returns a handle that serves as parent for further
 * entries, with 0 standing for the root; Index turns a handle into a table position once Build has
 * run. Lookups go by name key, so sibling order follows the keys and not the order of the names.
 * Position 0 is the root and doubles as "not found".
 */
#include "geo/GeoResourceFile.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "base/BaseMemoryStream.h"
#include "base/FsException.h"
#include "geo/GeoMesh.h"
#include "content/DrwResourceWriter.h"
#include "content/TestBytes.h"

namespace {

// Reads from the current position to the end; an empty entry skips the Read and gives an empty
// string.
std::string ReadAll(CBaseStreamInput& in) {
  std::string s(static_cast<size_t>(in.GetRemaining()), '\0');
  if (!s.empty()) in.Read(s.data(), static_cast<uint32_t>(s.size()));
  return s;
}

// Opens an image and returns the code of the CFsException it throws, or 0.
int OpenCode(const std::string& image) {
  CBaseMemoryStreamInput in(image.data(), static_cast<uint32_t>(image.size()), false);
  try {
    CGeoResourceFile file(in);
  } catch (const CFsException& e) {
    return e.GetCode();
  } catch (const CBaseStreamException&) {
    return -1;
  }
  return 0;
}

// Three names whose keys sort a < b < c.
std::array<std::string, 3> ThreeSortedNames() {
  std::vector<std::string> names;
  for (int i = 0; i < 9; ++i) names.push_back("name" + std::to_string(i));
  std::sort(names.begin(), names.end(), [](const std::string& x, const std::string& y) {
    return CGeoResourceFile::KeyOf(x) < CGeoResourceFile::KeyOf(y);
  });
  // Lowest, middle and highest of nine by key, so entries named after the middle one have a
  // neighbour on either side.
  return {names[0], names[4], names[8]};
}

}  // namespace

TEST(CGeoResourceFile, KeyIsTheEngineChecksum) {
  EXPECT_EQ(CGeoResourceFile::KeyOf("abc"), 0xCA6598D0u);
  EXPECT_EQ(CGeoResourceFile::KeyOf(""), 0u);
}

TEST(CGeoResourceFile, FindsEntriesByPathAndReadsTheirData) {
  CTestDrwResourceWriter w;
  const int mesh = w.Add(0, "CGeoMesh", "root mesh");
  const int collision = w.Add(mesh, "collisionShape", "collision");
  w.Add(mesh, "placementShape", "placement");
  const int tree = w.Add(0, "CGeoOBBTree");
  w.Add(tree, "collisionShape", "tree");
  w.Add(0, "CGdLocatorList", "locators");
  const std::string image = "prefix" + w.Build();  // the container need not start the stream

  CBaseMemoryStreamInput in(image.data(), static_cast<uint32_t>(image.size()), false);
  // Skips the six characters of "prefix". Build knows nothing of them, so the reads below work
  // only if offsets count from the container's start.
  in.Seek(6);
  CGeoResourceFile file(in);
  // Six added entries plus the root.
  EXPECT_EQ(file.GetEntryCount(), 7u);
  // The same last name also exists below CGeoOBBTree, so the parent in the path has to decide.
  EXPECT_EQ(file.Find("CGeoMesh/collisionShape"), w.Index(collision));
  EXPECT_EQ(ReadAll(*file.OpenStream(file.Find("CGeoMesh/collisionShape"))), "collision");
  EXPECT_EQ(ReadAll(*file.OpenStream(file.Find("CGeoMesh/placementShape"))), "placement");
  EXPECT_EQ(ReadAll(*file.OpenStream(file.Find("CGeoOBBTree/collisionShape"))), "tree");
  EXPECT_EQ(ReadAll(*file.OpenStream(file.Find("CGdLocatorList"))), "locators");
  EXPECT_EQ(file.Find("CGeoMesh"), w.Index(mesh));
  // Not found: a missing last component, a missing middle component, and a
  // path below an entry without children.
  EXPECT_EQ(file.Find("CGeoMesh/occlusionShape"), 0u);
  EXPECT_EQ(file.Find("CSkSkeleton/collisionShape"), 0u);
  EXPECT_EQ(file.Find("CGdLocatorList/collisionShape"), 0u);
  // An empty component takes the first child.
  EXPECT_NE(file.Find("CGeoOBBTree/"), 0u);
  EXPECT_EQ(file.Find("CGeoOBBTree/"), file.Find("CGeoOBBTree/collisionShape"));

  CGeoResourceIterator it(file, "CGeoMesh/collisionShape", CGeoResourceIterator::kModeVariants);
  EXPECT_TRUE(it.NameIs("collisionShape"));
  EXPECT_EQ(it.GetEntry().dataSize, 9u);
  // There is a single variant, so the walk ends at once and the index falls back to 0.
  EXPECT_FALSE(it.Next());
  EXPECT_EQ(it.GetIndex(), 0u);
}

TEST(CGeoResourceFile, EqualKeysFindTheFirstVariant) {
  const auto names = ThreeSortedNames();
  CTestDrwResourceWriter w;
  w.Add(0, names[0]);
  // The three variants share one key and differ in level; they are expected to keep the order in
  // which they were added.
  const int first = w.Add(0, names[1], "level 2", 2);
  const int second = w.Add(0, names[1], "level 1", 1);
  const int third = w.Add(0, names[1], "level 0", 0);
  w.Add(0, names[2]);
  const std::string image = w.Build();
  CBaseMemoryStreamInput in(image.data(), static_cast<uint32_t>(image.size()), false);
  CGeoResourceFile file(in);
  // The binary search first probes the middle child, the second variant.
  ASSERT_EQ(w.Index(second), 3u);
  EXPECT_EQ(file.Find(names[1]), w.Index(first));

  // Mode 4 walks every variant from there.
  CGeoResourceIterator it(file, names[1], CGeoResourceIterator::kModeVariants);
  std::vector<uint32_t> levels;
  // The iterator already stands on the found entry, so it is read before the first Next; a plain
  // while loop would lose it.
  do levels.push_back(it.GetEntry().GetLevel());
  while (it.Next());
  EXPECT_EQ(levels, (std::vector<uint32_t>{2, 1, 0}));
  // The last variant is at 4; the walk must stop before position 5, which has another name.
  EXPECT_EQ(w.Index(third), 4u);
}

TEST(CGeoResourceFile, SubtreeWalkVisitsFirstOfSameNamedSiblings) {
  CTestDrwResourceWriter w;
  const int mesh = w.Add(0, "CGeoMesh", "m0");
  const int a = w.Add(mesh, "collisionShape", "c");
  // Shares its name with the entry before it, so the subtree walk passes over it and "c-variant"
  // is not among the expected results.
  w.Add(mesh, "collisionShape", "c-variant");
  w.Add(a, "detail", "d");
  w.Add(mesh, "occlusionShape", "o");
  w.Add(0, "Other", "x");
  const std::string image = w.Build();
  CBaseMemoryStreamInput in(image.data(), static_cast<uint32_t>(image.size()), false);
  CGeoResourceFile file(in);

  CGeoResourceIterator it(file, "CGeoMesh", CGeoResourceIterator::kModeSubtree);
  std::vector<std::string> seen;
  do seen.push_back(ReadAll(*it.OpenStream()));
  while (it.Next());
  // Depth first; "Other" is beside the found entry and not part of its subtree.
  std::vector<std::string> expected{"m0", "c", "d", "o"};
  // Siblings come in key order, so the keys decide which shape is first; "d" follows "c" either
  // way, being its child.
  if (CGeoResourceFile::KeyOf("occlusionShape") < CGeoResourceFile::KeyOf("collisionShape")) expected = {"m0", "o", "c", "d"};
  EXPECT_EQ(seen, expected);

  // Mode 2 goes on to the following siblings: from the first child of the
  // root, every entry at the top.
  CGeoResourceIterator top(file, "", CGeoResourceIterator::kModeSiblings);
  // Starts at 1 for the entry the iterator already stands on. CGeoMesh and Other make 2, which
  // also shows that this mode does not descend into children.
  int count = 1;
  while (top.Next()) ++count;
  EXPECT_EQ(count, 2);
}

TEST(CGeoResourceFile, HeaderErrorsAndBrokenTablesAreRefused) {
  CTestDrwResourceWriter w;
  const int mesh = w.Add(0, "CGeoMesh", "abc");
  w.Add(mesh, "collisionShape", "defg");
  const std::string good = w.Build();
  // The untouched image must open, so that each refusal below comes from its patch.
  EXPECT_EQ(OpenCode(good), 0);

  std::string bad = good;
  CTestBytes::PatchU32(bad, 0, 0x64727273);
  EXPECT_EQ(OpenCode(bad), 4);
  bad = good;
  // The second word is the version; it has its own code, and bad keeps this patch for the message
  // check that follows.
  CTestBytes::PatchU32(bad, 4, 2);
  EXPECT_EQ(OpenCode(bad), 3);
  try {
    CBaseMemoryStreamInput in(bad.data(), static_cast<uint32_t>(bad.size()), false);
    CGeoResourceFile file(in);
    ADD_FAILURE();
  } catch (const CFsException& e) {
    EXPECT_EQ(e.GetMessage(), "Unrecognized chunk file version");
  }

  struct {
    const char* what;
    // Entry 0 is the root, 1 the mesh and 2 its shape; UINT32_MAX selects the entry count in the
    // header. As used here, field 2 is the data offset, 3 the data size, 4 the parent, 5 the first
    // child and 6 the child count.
    uint32_t entry, field, value;
  } const forged[] = {
      {"entry count beyond the file", UINT32_MAX, 0, 0x10000000},
      {"data beyond the end", 2, 2, 0xFFFFFF00},
      {"data size beyond the end", 2, 3, 0x1000},
      {"child range beyond the table", 0, 6, 5},
      {"first child before its parent", 1, 5, 0},
      {"child loop back to the root", 1, 5, 1},
      {"child naming another parent", 2, 4, 0},
  };
  for (const auto& f : forged) {
    bad = good;
    if (f.entry == UINT32_MAX) {
      CTestBytes::PatchU32(bad, CTestDrwResourceWriter::kHeaderEntryCount, f.value);
    } else {
      // A first child means something only if the child count is not 0, so the count is set to 1
      // along with it.
      if (f.field == 5) CTestBytes::PatchU32(bad, CTestDrwResourceWriter::EntryField(bad, f.entry, 6), 1);
      CTestBytes::PatchU32(bad, CTestDrwResourceWriter::EntryField(bad, f.entry, f.field), f.value);
    }
    // Either kind of exception will do, since a forged table may fail as a bad container or as a
    // bad read.
    EXPECT_NE(OpenCode(bad), 0) << f.what;
  }
  // A cut-off table.
  EXPECT_NE(OpenCode(good.substr(0, CTestDrwResourceWriter::EntryField(good, 2, 0) + 4)), 0);
}

TEST(CGeoMesh, ReadsRecordsAndRefusesBrokenOnes) {
  const std::string body = WriteTestGeoMesh({0, 1, 2, 2, 1, 3}, {{0, 0, 0, 1}, {2, 0, 0, 1}, {0, -1, 3, 1}, {2, 5, 3, 0}});
  CBaseMemoryStreamInput in(body.data(), static_cast<uint32_t>(body.size()), false);
  const CGeoMesh mesh(in);
  // The mesh must consume exactly its own record, with no bytes left over.
  EXPECT_TRUE(in.IsEof());
  EXPECT_EQ(mesh.GetTriangleCount(), 2u);
  EXPECT_EQ(mesh.GetIndices()[5], 3u);
  EXPECT_EQ(mesh.GetVertices()[3].w, 0.0f);
  // Takes the extremes per axis: y runs from -1 in the third vertex to 5 in the fourth. The w
  // values play no part.
  EXPECT_EQ(mesh.GetBoundingBox(), CGeoBox(0, -1, 0, 2, 5, 3));
  // Without vertices the box is a unit cube around the origin.
  EXPECT_EQ(CGeoMesh().GetBoundingBox(), CGeoBox(-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f));

  // Each record breaks one rule; in the third, index 3 is one past the last of three vertices.
  const std::string broken[] = {
      WriteTestGeoMesh({0, 1, 2}, {{0, 0, 0, 0}, {1, 0, 0, 0}, {0, 1, 0, 0}}, 2),  // version
      WriteTestGeoMesh({0, 1}, {{0, 0, 0, 0}, {1, 0, 0, 0}}),                       // not triangles
      WriteTestGeoMesh({0, 1, 3}, {{0, 0, 0, 0}, {1, 0, 0, 0}, {0, 1, 0, 0}}),      // index beyond
      body.substr(0, body.size() - 1),                                             // cut off
  };
  for (const std::string& b : broken) {
    CBaseMemoryStreamInput bad(b.data(), static_cast<uint32_t>(b.size()), false);
    // The braces matter: CGeoMesh(bad) as a statement would declare a new mesh called bad and read
    // nothing.
    EXPECT_THROW(CGeoMesh{bad}, CBaseStreamException);
  }
}
