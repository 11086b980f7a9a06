/*
 * Loads resources from files built on the spot and checks which items are kept, which are skipped
 * and what is reported. CDrwResource is fed in two layouts, a stream of tagged chunks and a
 * container of named entries opened by path, and both choose items by level. The fixture in each
 * test supplies the display and collects assertion texts, so a silent skip can be told from a
 * reported fault. The byte builders plant recognisable values, such as a box's min x, that show
 * which of several candidates won. The last test covers the pool that shares loaded resources by
 * name.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/BaseMemoryStream.h"
#include "base/FsFile.h"
#include "dsp/DrwResource.h"
#include "dsp/DrwResourcePool.h"
#include "dsp/DspJointMap.h"
#include "dsp/DspMeshFile.h"
#include "dsp/DspStdMaterials.h"
#include "dsp/SkSkinInfo.h"
#include "dsp/sk/SkSkeleton.h"
#include "geo/GeoLocatorList.h"
#include "geo/GeoMesh.h"
#include "geo/GeoResourceFile.h"
#include "platform/MessageBox.h"
#include "content/DrwResourceWriter.h"
#include "content/DspTestMaterials.h"
#include "support/DspTestRecordDisplay.h"
#include "content/DspTestSkeletons.h"
#include "content/TempFolder.h"
#include "content/TestBytes.h"

namespace {

// A display for the sub-meshes' buffers, with failed assertions collected
// and answered "go on".
struct SResourceFixture : plat::IPlatMessageBox {
  CTestRecordDisplay display;
  std::vector<std::string> reports;
  SResourceFixture() {
    display.CreateDevice(800, 600);
    plat::SetMessageBox(this);
  }
  // Answering Ignore lets a load carry on past a failed assertion, so one file can leave several
  // reports; the file with four bad records counts on this.
  plat::EMessageBoxAnswer Show(const std::string& text, const std::string&, plat::EMessageBoxButtons,
                               plat::EMessageBoxIcon) override {
    reports.push_back(text);
    return plat::EMessageBoxAnswer::Ignore;
  }
  // Looks for a part of a report, so a test gives only the telling words and does not depend on
  // the rest of the text.
  bool Reported(const std::string& what) const {
    for (const std::string& r : reports) {
      if (r.find(what) != std::string::npos) return true;
    }
    return false;
  }
};

std::string MaterialBytes(uint16_t code = kDspMtlSingleColor) {
  return TestWriteMaterialRecord(STestMaterialRecord{}, code);
}

// A mesh body of `parts` one-triangle sub-meshes whose box's min x is `tagX`.
std::string MeshBody(float tagX, size_t parts = 1, bool magic = true) {
  STestMeshBody body;
  body.magic = magic;
  // Only min x changes and the other box values keep their defaults, so GetBox()[0] identifies the
  // mesh that was loaded.
  body.box[0] = tagX;
  for (size_t i = 0; i < parts; ++i) body.parts.push_back({STestSubMesh{}, MaterialBytes()});
  return TestWriteMeshBody(body);
}

std::unique_ptr<CDrwResource> FromChunks(const std::string& file, uint32_t level) {
  // The stream ends with this function, so whatever a test sees afterwards was taken in by the
  // constructor.
  CBaseMemoryStreamInput in(file.data(), static_cast<uint32_t>(file.size()), false);
  in.Seek(4);  // behind the marker
  return std::make_unique<CDrwResource>(in, level);
}

// No shape is -1 because 0 is a valid mesh index. Asking for tree 0 when there are no meshes has
// to give null.
void ExpectEmpty(const CDrwResource& r) {
  EXPECT_EQ(r.GetMeshFile(), nullptr);
  EXPECT_EQ(r.GetJointMap(), nullptr);
  EXPECT_EQ(r.GetSkinInfo(), nullptr);
  EXPECT_EQ(r.GetSkeleton(), nullptr);
  EXPECT_EQ(r.GetLocatorList(), nullptr);
  EXPECT_EQ(r.GetGeoMeshCount(), 0u);
  EXPECT_EQ(r.GetOBBTree(0), nullptr);
  EXPECT_EQ(r.GetCollisionShapeIndex(), -1);
  EXPECT_EQ(r.GetOcclusionShapeIndex(), -1);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(r.GetPivotOffset()[i], 0.0f);
}

std::string Geo() { return WriteTestGeoMesh({0, 1, 2}, {{0, 0, 0, 0}, {1, 0, 0, 0}, {0, 1, 0, 0}}); }

}  // namespace

TEST(DrwResource, ChunkFormTakesItemsByLevelAndFirstWins) {
  SResourceFixture f;
  // A file without any chunks is valid: it gives an empty resource and no report.
  ExpectEmpty(*FromChunks(CTestDrwChunkWriter().Build(), 1));
  EXPECT_TRUE(f.reports.empty());

  CTestDrwChunkWriter w;
  // At level 1 the level-2 mesh is passed over and the next one, with min x -1, is taken; the
  // level-0 mesh would be accepted too but comes later. At level 2 the very first chunk fits,
  // which gives -2.
  w.Add("mesh", MeshBody(-2), 2).Add("mesh", MeshBody(-1), 1).Add("mesh", MeshBody(-3), 0);
  // Both skins are accepted at either level, so the 2 records must come from the first and not the
  // 5 from the second. The skeletons below repeat this with 3 and 5 bones.
  w.Add("skin", WriteTestSkinInfo(2)).Add("skin", WriteTestSkinInfo(5));
  w.Add("join", WriteTestJointMap({{1, 2}, {3}}), 2);
  w.Add("loca", WriteTestLocatorList({{{1, 2, 3}, 0x10000}}));
  // Nine meshes compete for eight slots. At level 2 all nine are accepted, so the last finds no
  // slot and is dropped without a report.
  for (int i = 0; i < 9; ++i) w.Add("geom", Geo(), i == 0 ? 2 : 0);
  w.Add("skel", TestWriteSkSkeleton(TestSkTreeSkeleton(3))).Add("skel", TestWriteSkSkeleton(TestSkTreeSkeleton(5)));
  const std::string file = w.Build();

  struct Case {
    uint32_t level;
    float meshX;
    bool joints;
  };
  for (const Case& c : {Case{1, -1, false}, Case{2, -2, true}}) {
    SCOPED_TRACE(c.level);
    auto r = FromChunks(file, c.level);
    ASSERT_NE(r->GetMeshFile(), nullptr);
    EXPECT_EQ(r->GetMeshFile()->GetBox()[0], c.meshX);
    EXPECT_EQ(r->GetMeshFile()->GetPairs().size(), 1u);
    ASSERT_NE(r->GetSkinInfo(), nullptr);
    EXPECT_EQ(r->GetSkinInfo()->GetRecords().size(), 2u);
    EXPECT_EQ(r->GetJointMap() != nullptr, c.joints);
    // Eight slots; at level 1 the level-2 first one is skipped and the rest fill them.
    EXPECT_EQ(r->GetGeoMeshCount(), 8u);
    EXPECT_EQ(r->GetGeoMesh(7)->GetTriangleCount(), 1u);
    ASSERT_NE(r->GetLocatorList(), nullptr);
    ASSERT_NE(r->GetSkeleton(), nullptr);
    EXPECT_EQ(r->GetSkeleton()->GetBoneCount(), 3u);
    EXPECT_EQ(r->GetSkeleton()->FindBone("bone2"), 2);
    // The old form sets no pivot.
    EXPECT_EQ(r->GetPivotOffset()[0], 0.0f);
  }
  EXPECT_TRUE(f.reports.empty());
  // Level 0 on either side accepts everything.
  for (uint32_t l : {0u, 1u, 2u, 7u}) {
    EXPECT_TRUE(CDrwResource::IsLevelAccepted(l, 0));
    EXPECT_TRUE(CDrwResource::IsLevelAccepted(0, l));
  }
  // With a 0 on neither side, 2 against 1 is refused, which matches the joint map missing at level
  // 1 above.
  EXPECT_FALSE(CDrwResource::IsLevelAccepted(2, 1));
}

TEST(DrwResource, DamagedChunkFilesAreReportedAndKeepNothingHalfLoaded) {
  SResourceFixture f;
  struct Case {
    const char* name;
    std::string file;
    const char* report;
    // True when the fault must leave the whole resource empty. False only means that emptiness is
    // not checked, because sound items may stay.
    bool empty;
  };
  CTestDrwChunkWriter good;
  good.Add("mesh", MeshBody(1));
  CTestDrwChunkWriter unknown;
  unknown.Add("xxxx", "abc").Add("mesh", MeshBody(1));
  CTestDrwChunkWriter badRecords;
  // Each record has a version its reader does not accept (2, 2, 3 and 5) inside a well-formed
  // chunk, so the damage stays within one item and the mesh in front survives.
  badRecords.Add("mesh", MeshBody(1)).Add("geom", WriteTestGeoMesh({0, 1, 2}, {}, 2));
  badRecords.Add("skin", WriteTestSkinInfo(1, 2)).Add("loca", WriteTestLocatorList({}, 3));
  badRecords.Add("join", WriteTestJointMap({{1}}, 5));
  CTestDrwChunkWriter hugeCounts;
  // The stated counts go far beyond the single record written, so a reader that believed them
  // would run past the end of its data.
  hugeCounts.Add("skin", WriteTestSkinInfo(1, 1, 0x40000000)).Add("loca", WriteTestLocatorList({{}}, 2, 1000000));
  CTestDrwChunkWriter shortSkeleton;
  shortSkeleton.Add("mesh", MeshBody(1)).Add("skel", TestWriteSkSkeleton(TestSkTreeSkeleton(3)).substr(0, 40));
  for (const Case& c : {
           // Faults in the file's own structure empty everything: without the end tag, even the
           // mesh that was stored whole is given up.
           Case{"version", good.Build(2), "Unknown file version", true},
           Case{"oversized body", good.Build(1, true, 1000), "Truncated resource file", true},
           Case{"no end tag", good.Build(1, false), "Truncated resource file", true},
           Case{"unknown chunk", unknown.Build(), "Unknown chunk in resource", false},
           Case{"record versions", badRecords.Build(), "CGeoMesh: Unkown file version", false},
           Case{"record counts", hugeCounts.Build(), "damaged", false},
           Case{"short skeleton", shortSkeleton.Build(), "CSkSkeleton:", false},
       }) {
    SCOPED_TRACE(c.name);
    // Two cases expect the same truncation text, so a report left over from the first would let
    // the second pass wrongly.
    f.reports.clear();
    auto r = FromChunks(c.file, 1);
    EXPECT_TRUE(f.Reported(c.report));
    if (c.empty) ExpectEmpty(*r);
    EXPECT_EQ(r->GetSkeleton(), nullptr);
  }
  // The record faults each left their item empty and reading went on.
  f.reports.clear();
  auto r = FromChunks(badRecords.Build(), 1);
  ASSERT_NE(r->GetMeshFile(), nullptr);
  // An item with a refused version still exists as an object without contents, whereas the cut
  // skeleton gives a null pointer. Code that uses these items has to look at the contents as well
  // as the pointer.
  EXPECT_EQ(r->GetGeoMesh(0)->GetIndices().GetCount(), 0u);
  EXPECT_TRUE(r->GetSkinInfo()->GetRecords().empty());
  EXPECT_TRUE(r->GetLocatorList()->GetLocators().empty());
  EXPECT_TRUE(r->GetJointMap()->GetBones().empty());
  EXPECT_TRUE(f.Reported("CSkSkinInfo: unknown file version"));
  EXPECT_TRUE(f.Reported("unrecognized file version"));
  EXPECT_EQ(f.reports.size(), 3u) << "a joint map of another version is not reported";
}

TEST(DrwResource, MeshBodiesWithAndWithoutMagicAndTheirFaults) {
  SResourceFixture f;
  auto read = [](const std::string& bytes) {
    CBaseMemoryStreamInput in(bytes.data(), static_cast<uint32_t>(bytes.size()), false);
    return std::make_unique<CDspMeshFile>(in);
  };
  // A body without the magic is a valid form: both sub-meshes load and no error is set.
  auto plain = read(MeshBody(-1, 2, false));
  EXPECT_EQ(plain->GetPairs().size(), 2u);
  EXPECT_EQ(plain->GetRecord(1)[0], 1.0f);
  EXPECT_EQ(plain->GetRecord(2)[2], 1.0f);
  EXPECT_TRUE(plain->GetError().empty());
  auto magic = read(MeshBody(-1, 1, true));
  EXPECT_EQ(magic->GetRecord(2)[3], 12.0f);
  // The material got the sub-mesh's box: (-1, -2, -3) .. (1, 2, 3).
  const CDspMaterial& m = *magic->GetPairs()[0].material;
  // Half of -2 to 2 is 2. The fourth component is 0 for the extent and 1 for the centre, the usual
  // difference between a direction and a point.
  EXPECT_EQ(m.meshHalfExtent[1], 2.0f);
  EXPECT_EQ(m.meshHalfExtent[3], 0.0f);
  EXPECT_EQ(m.meshCentre[3], 1.0f);
  // The mesh's own box runs from -1 to 1 in x, and the result is half the diagonal of a cube with
  // edges of 2: the root of 1 + 1 + 1.
  EXPECT_EQ(magic->GetRadius(), std::sqrt(3.0f) * 1.0f);

  // An unknown material code after the first pair: the first stays.
  STestMeshBody body;
  // The third sub-mesh has a good material again. One pair instead of two therefore shows that
  // reading stops at the bad code and does not skip over it.
  body.parts = {{STestSubMesh{}, MaterialBytes()}, {STestSubMesh{}, MaterialBytes(kDspMtlWater)},
                {STestSubMesh{}, MaterialBytes()}};
  auto stopped = read(TestWriteMeshBody(body));
  EXPECT_EQ(stopped->GetPairs().size(), 1u);
  EXPECT_NE(stopped->GetError().find("0x7774"), std::string::npos);
  EXPECT_EQ(stopped->GetRecord(0)[3], 1.0f) << "nothing after the stop is read";
  EXPECT_EQ(f.display.CountLogLines("0x7774"), 1u);

  std::string huge = MeshBody(0, 1, true);
  // Overwriting the 32-bit value at byte 8 makes the reader keep no pair at all, not even the
  // sound sub-mesh that follows.
  CTestBytes::PatchU32(huge, 8, 0x01000000);
  EXPECT_TRUE(read(huge)->GetPairs().empty());
}

TEST(DrwResource, ContainerFormByEntriesLevelsAndPivot) {
  SResourceFixture f;
  CTestTempFolder folder;
  auto write = [&](const std::string& name, CTestDrwResourceWriter& w) {
    folder.WriteFile(name, w.Build());
    return folder / name;
  };

  CTestDrwResourceWriter onlyRich;
  onlyRich.Add(0, "CDspMeshFile", MeshBody(-4), 2);
  const std::string rich = write("rich.drs", onlyRich);
  // A level-2 entry is not used as a substitute at level 1, even when it is the only mesh in the
  // file.
  EXPECT_EQ(CDrwResource(rich, 1).GetMeshFile(), nullptr);
  EXPECT_NE(CDrwResource(rich, 2).GetMeshFile(), nullptr);

  CTestDrwResourceWriter full;
  full.Add(0, "CDspMeshFile", MeshBody(-4), 2);
  full.Add(0, "CDspMeshFile", MeshBody(-2), 1);
  const int geo = full.Add(0, "CGeoMesh", Geo());
  // The shapes hang below the mesh entry, whose id Add returned, and are not top-level entries
  // themselves. Each still takes a place among the geo meshes, which makes three.
  full.Add(geo, "occlusionShape", Geo());
  full.Add(geo, "collisionShape", Geo());
  full.Add(0, "CSkSkinInfo", WriteTestSkinInfo(3));
  full.Add(0, "CDspJointMap", WriteTestJointMap({{7}}));
  full.Add(0, "CSkSkeleton", TestWriteSkSkeleton(TestSkTreeSkeleton(4)));
  // The locator of type 0x10000 stands second, so the pivot must be found by type and not by
  // position.
  full.Add(0, "CGdLocatorList", WriteTestLocatorList({{{5, 5, 5}, 3}, {{1, 2, 3}, 0x10000}}));
  CDrwResource r(write("full.drs", full), 1);
  ASSERT_NE(r.GetMeshFile(), nullptr);
  EXPECT_EQ(r.GetMeshFile()->GetBox()[0], -2.0f);
  EXPECT_EQ(r.GetGeoMeshCount(), 3u);
  // Index 0 belongs to the parent mesh. The order of the two shapes is left open; they only have
  // to differ.
  EXPECT_GE(r.GetCollisionShapeIndex(), 1);
  EXPECT_GE(r.GetOcclusionShapeIndex(), 1);
  EXPECT_NE(r.GetCollisionShapeIndex(), r.GetOcclusionShapeIndex());
  EXPECT_EQ(r.GetSkinInfo()->GetRecords().size(), 3u);
  EXPECT_EQ(r.GetJointMap()->GetBones()[0][0], 7);
  ASSERT_NE(r.GetSkeleton(), nullptr);
  EXPECT_EQ(r.GetSkeleton()->GetBoneCount(), 4u);
  // Pivot: locator (1, 2, 3) less the mesh box centre ((-2 + 1) / 2, 0, 0).
  EXPECT_EQ(r.GetPivotOffset()[0], 1.5f);
  EXPECT_EQ(r.GetPivotOffset()[1], 2.0f);
  EXPECT_EQ(r.GetPivotOffset()[2], 3.0f);

  CTestDrwResourceWriter oldLocators;
  oldLocators.Add(0, "CDspMeshFile", MeshBody(-2), 1);
  oldLocators.Add(0, "CGeoMesh", Geo());
  // A version-1 list under the entry name our tools once wrote.
  oldLocators.Add(0, "CGeoLocatorList", WriteTestLocatorList({{{1, 2, 3}, 0x10000, "pivot"}}, 1));
  const std::string oldPath = write("old.drs", oldLocators);
  CDrwResource old(oldPath, 1);
  ASSERT_NE(old.GetLocatorList(), nullptr);
  // A version-1 list gives type 0 although 0x10000 was passed to the writer. Without that type no
  // pivot is found, whatever the locator's name, and the offset stays zero.
  EXPECT_EQ(old.GetLocatorList()->GetLocators().at(0).type, 0u);
  EXPECT_EQ(old.GetPivotOffset()[0], 0.0f);
  EXPECT_EQ(old.GetCollisionShapeIndex(), -1);

  CFsFileInput in(oldPath);
  CGeoResourceFile container(in);
  // Find answers 0 for a path that leads to no entry; this file has a CGeoMesh but no shape below
  // it.
  EXPECT_EQ(container.Find("CGeoMesh/collisionShape"), 0u);

  f.reports.clear();
  folder.WriteFile("junk.drs", "junk file");
  ExpectEmpty(CDrwResource(folder / "junk.drs", 1));
  EXPECT_TRUE(f.Reported("File marker not verified. Is this a display resource file?"));
}

TEST(DrwResourcePool, SharesByExactNameAndDeletesOnTheLastRelease) {
  SResourceFixture f;
  CTestTempFolder folder;
  folder.WriteFile("a.drs", CTestDrwChunkWriter().Add("mesh", MeshBody(1)).Build());
  folder.WriteFile("A.drs", CTestDrwChunkWriter().Build());
  CDrwResourcePool* pool = CDrwResourcePool::Instance();
  CDrwResource* first = pool->GetResource(folder / "a.drs");
  EXPECT_EQ(pool->GetResource(folder / "a.drs"), first);
  // Names that differ only in case count as two resources.
  EXPECT_NE(pool->GetResource(folder / "A.drs"), first);
  EXPECT_EQ(pool->GetCount(), 2u);

  // This pointer does not lead to a resource at all, so the pool may only compare its address with
  // those it holds and must ignore it when none matches.
  CDrwResource* foreign = reinterpret_cast<CDrwResource*>(&folder);
  pool->ReleaseResource(foreign);
  EXPECT_EQ(pool->GetCount(), 2u);
  // Two GetResource calls took two uses. The first release leaves one, so the entry stays; the
  // second removes it, and the pointer must not be used after that.
  pool->ReleaseResource(first);
  EXPECT_EQ(pool->GetCount(), 2u);
  pool->ReleaseResource(first);
  EXPECT_EQ(pool->GetCount(), 1u);
  CDrwResource* again = pool->GetResource(folder / "a.drs");
  ASSERT_NE(again->GetMeshFile(), nullptr);
  EXPECT_EQ(pool->GetCount(), 2u);

  // A load that throws must leave no half-made entry behind, or a later request for the name would
  // find it.
  EXPECT_ANY_THROW(pool->GetResource(folder / "missing.drs"));
  EXPECT_EQ(pool->GetCount(), 2u);
  // The pool goes with the singletons at the display's end, with what it holds.
}
