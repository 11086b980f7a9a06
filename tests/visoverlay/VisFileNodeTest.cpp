// File nodes, way points and rally-point banners over mesh files written
// into the working folder.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/BaseMemoryStream.h"
#include "base/BaseStream.h"
#include "dsp/DrwResource.h"
#include "dsp/drw/DrwAnimatedMeshFileNode.h"
#include "dsp/drw/DrwMeshNode.h"
#include "gd/aspect/GdAspectRallyPoint.h"
#include "res/ResModelList.h"
#include "content/DrwResourceWriter.h"
#include "content/DspTestMaterials.h"
#include "content/DspTestSkeletons.h"
#include "content/GdTestEntities.h"
#include "content/TempFolder.h"
#include "gd/core/GdPoint2.h"
#include "vis/base/VisCache.h"
#include "vis/base/VisManager.h"
#include "vis/overlay/VisConstructionRallyPoint.h"
#include "vis/node/VisFileNode.h"
#include "vis/overlay/VisWayPoint.h"
#include "vis/overlay/VisWorldMarker.h"
#include "VisOverlayTestKit.h"

namespace {

// A one-triangle model, with a two-bone skeleton when `skinned`.
std::string Model(bool skinned) {
  STestMeshBody body;
  // The default records are enough: the tests look at which resource and node type a file
  // produces, not at its geometry or material values.
  body.parts.push_back({STestSubMesh{}, TestWriteMaterialRecord(STestMaterialRecord{}, kDspMtlSingleColor)});
  CTestDrwResourceWriter w;
  w.Add(0, "CDspMeshFile", TestWriteMeshBody(body));
  if (skinned) {
    STestSkSkeleton skeleton;
    // The second value is the index of the parent bone: "root" has none (-1) and "tip" hangs from
    // bone 0. A parent therefore has to stand in the list at the index its children name.
    skeleton.bones = {{"root", -1}, {"tip", 0}};
    w.Add(0, "CSkSkeleton", TestWriteSkSkeleton(skeleton));
  }
  return w.Build();
}

// A clip finds its bone by the hash of the bone's name, so the track's "tip" must match the bone
// name Model() writes. Only the length varies between callers; the two keys stay at 0 and 1.
std::string Clip(float length) {
  STestSkClip clip;
  clip.length = length;
  STestSkTrack t;
  t.hash = TestSkHash("tip");
  t.keys = {STestSkKey{0.0f, {0, 0, 0, 0}}, STestSkKey{1.0f, {0, 4, 0, 0}}};
  clip.tracks.push_back(t);
  return TestWriteSkClip(clip);
}

// One row of a model list. Models() writes the fields in the order the list is read, and `file`
// carries no extension; the loading side appends ".drs".
struct STestModel {
  uint8_t kind;
  uint8_t flags;
  std::string file;
};

// CResModelList is built from a stream, so the rows are serialised first and parsed back. `out`
// owns the bytes `in` reads and has to live until the list is constructed.
CResModelList Models(const std::vector<STestModel>& models) {
  CBaseMemoryStreamOutput out;
  StreamWrite<uint32_t>(out, static_cast<uint32_t>(models.size()));
  for (const STestModel& m : models) {
    // The per-row order is fixed by the reader: a 32-bit number, the kind byte, the flag byte,
    // then two strings. Swapping or dropping a write would shift the fields after it and garble
    // the following rows too.
    StreamWrite<uint32_t>(out, 0);
    StreamWrite<uint8_t>(out, m.kind);
    StreamWrite<uint8_t>(out, m.flags);
    StreamWriteString(out, m.file);
    StreamWriteString(out, "");
  }
  CBaseMemoryStreamInput in(out.GetData(), out.GetSize(), true);
  return CResModelList(in);
}

// A file node built from a model list, as the record constructor does.
class CTestListFileNode : public CVisFileNode {
 public:
  CTestListFileNode(IDrwRenderScene* scene, const CResModelList& models)
      : CVisFileNode(scene, "", 0, CGeoTransform()) {
    // GetName takes a kind, not a position: "main" is the first row of the lists below, at index
    // 0, and is found because its kind is 1. The same list is passed on so that LoadFile can also
    // hang the further parts below the model.
    LoadFile(models.GetName(1) + ".drs", 0, 1, CGeoTransform(), &models);
  }
};

class VisFileNodeTest : public ::testing::Test {
 protected:
  VisFileNodeTest() {
    // These writes run after all members are constructed, so the working folder is already
    // switched. That is harmless because the files are only opened once a test builds a node; a
    // name not written here, such as "missing.drs", fails to load.
    folder.WriteFile("base/gfx/building_dummy.drs", Model(false));
    folder.WriteFile("static.drs", Model(false));
    folder.WriteFile("skinned.drs", Model(true));
    for (const char* part : {"main", "part2", "part3", "part4", "flagged"}) folder.WriteFile(std::string(part) + ".drs", Model(false));
    folder.WriteFile("base/gfx/objects/prop/object_prop_misc_flag_waypoint.drs", Model(true));
    // The length of 2 is what the way point test divides the timer by, so the two have to change
    // together.
    folder.WriteFile("base/gfx/objects/prop/object_prop_misc_flag_waypoint_animation.ska", Clip(2.0f));
    // Of the banners only the realm's is written, the one a rally point without a player owner
    // picks. A fixture test showing a clan or pact banner would need its mesh and clip added here.
    folder.WriteFile("base/gfx/objects/prop/object_prop_misc_realm_flag_pc.drs", Model(true));
    folder.WriteFile("base/gfx/objects/prop/object_prop_misc_realm_flag_animation.ska", Clip(1.0f));
  }

  // Declaration order matters: `cwd` is initialised from folder.Path(), and since members are
  // destroyed in reverse, the working folder object goes before the temporary folder does.
  CTestTempFolder folder;
  CTestWorkingFolder cwd{folder.Path()};
  CTestOverlayClocks clocks;
  // The tests ask it how often a node was reported under a letter: 'a' after a node with a model
  // is built, 'm' after it was moved or updated, 'r' after it was deleted. The node is only a key
  // there, so the address of a deleted one still serves.
  CTestRecordingScene scene;
  CTestOverlayView view;
};

TEST_F(VisFileNodeTest, TheBareExtensionShowsTheDummyAndAStaticFileLoadedAnimatedStaysStatic) {
  CVisFileNode dummy(&scene, ".drs", 0, CGeoTransform());
  auto* main = dynamic_cast<CDrwMeshFileNode*>(dummy.GetMainNode());
  ASSERT_NE(main, nullptr);
  // Asking the manager for the path yields the resource the node already holds, so comparing the
  // two tells which file was loaded without reading any mesh data.
  EXPECT_EQ(main->GetResource(), CVisManager::Instance()->CreateMeshNode("base/gfx/building_dummy.drs"));
  EXPECT_EQ(scene.Count('a', &dummy), 1u);

  // The 1 asks for an animated model. The file has no skeleton, so the node falls back to the
  // plain mesh node and reports itself as not animated; the skinned file further down gets the
  // animated node from the same argument.
  CVisFileNode still(&scene, "static.drs", 1, CGeoTransform(CGeoMatrix33(), CGeoVector3(4, 0, 5)));
  EXPECT_EQ(still.IsAnimated(), 0);
  EXPECT_NE(dynamic_cast<CDrwMeshFileNode*>(still.GetMainNode()), nullptr);
  EXPECT_EQ(still.GetWorldTransform().translation, CGeoVector3(4, 0, 5));
  CVisFileNode skinned(&scene, "skinned.drs", 1, CGeoTransform());
  EXPECT_EQ(skinned.IsAnimated(), 1);
  EXPECT_NE(dynamic_cast<CDrwAnimatedMeshFileNode*>(skinned.GetMainNode()), nullptr);

  // A file that does not load: no model, no tree entry, nothing to animate.
  CVisFileNode missing(&scene, "missing.drs", 1, CGeoTransform());
  EXPECT_EQ(missing.GetMainNode(), nullptr);
  EXPECT_EQ(missing.IsAnimated(), 0);
  EXPECT_EQ(scene.Count('a', &missing), 0u);
}

// Six rows leave one child. "main" is the model itself, kinds 2 and 3 are left out by kind,
// "flagged" by its flag, and the kind 5 row would qualify but names a file that does not exist, so
// nothing is hung for it.
TEST_F(VisFileNodeTest, OnlyUnflaggedPartsOfOtherKindsThanOneToThreeHangBelowTheModel) {
  CTestListFileNode node(&scene, Models({{1, 0, "main"},
                                         {2, 0, "part2"},
                                         {3, 0, "part3"},
                                         {4, 0, "part4"},
                                         {4, 1, "flagged"},
                                         {5, 0, "missing"}}));
  ASSERT_NE(node.GetMainNode(), nullptr);
  ASSERT_EQ(node.GetMainNode()->GetChildren().GetCount(), 1u);
  // The cast and the index rely on the count asserted just before; with an empty child list this
  // line would read past its end.
  auto* part = static_cast<CDrwMeshFileNode*>(node.GetMainNode()->GetChildren()[0]);
  EXPECT_EQ(part->GetResource(), CVisManager::Instance()->CreateMeshNode("part4.drs"));
}

// Each node counts one use of every mesh it shows, and gives them back when it
// goes: the last node showing a mesh frees it, so a long game that shows and
// hides way points and banners holds none of them afterwards.
TEST_F(VisFileNodeTest, ANodeGivesItsMeshesBackToTheCacheWhenItGoes) {
  const CVisCache<CDrwResource>& cache = CVisManager::Instance()->GetResourceCache();
  const CResModelList models = Models({{1, 0, "main"}, {4, 0, "part4"}, {2, 0, "part2"}});
  const char* const kFlag = CVisWayPoint::kMesh;
  auto first = std::make_unique<CTestListFileNode>(&scene, models);
  auto second = std::make_unique<CTestListFileNode>(&scene, models);
  auto flag = std::make_unique<CVisWayPoint>(&scene);
  auto dummy = std::make_unique<CVisFileNode>(&scene, ".drs", 0, CGeoTransform());
  // Two nodes built from the same list share one cache entry per mesh, so the count is 2 and not
  // two entries of 1.
  EXPECT_EQ(cache.GetCount("main.drs"), 2);
  EXPECT_EQ(cache.GetCount("part4.drs"), 2);
  // A count of -1 means the cache has no entry under that name, as opposed to one with no users.
  // Kind 2 parts are skipped before loading, so "part2.drs" never got in.
  EXPECT_EQ(cache.GetCount("part2.drs"), -1);
  EXPECT_EQ(cache.GetCount(kFlag), 1);
  EXPECT_EQ(cache.GetCount("base/gfx/building_dummy.drs"), 1);

  first.reset();
  EXPECT_EQ(cache.GetCount("main.drs"), 1);
  EXPECT_EQ(cache.GetCount("part4.drs"), 1);
  // The second node still draws its meshes.
  EXPECT_NE(static_cast<CDrwMeshFileNode*>(second->GetMainNode())->GetResource()->GetMeshFile(), nullptr);
  second.reset();
  flag.reset();
  dummy.reset();
  for (const char* name : {"main.drs", "part4.drs", kFlag, "base/gfx/building_dummy.drs"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(cache.GetCount(name), -1);
  }
  // The loop checks the names known here; the total also catches an entry left under some other
  // name or spelling.
  EXPECT_EQ(cache.GetSize(), 0u);
}

TEST_F(VisFileNodeTest, TheUpdateRunsOnceAFrameAndTheDestructorLeavesTheTree) {
  auto node = std::make_unique<CVisFileNode>(&scene, "static.drs", 0, CGeoTransform());
  // Kept as a key for the recorder. After node.reset() the pointer dangles and may be compared but
  // not dereferenced.
  CDrwNode* raw = node.get();
  clocks.Frame();
  EXPECT_TRUE(node->Update(&view));
  // The second call in the same frame still answers true, since the node lives on, but does no
  // work: the move count stays at 1 until the clocks step again.
  EXPECT_TRUE(node->Update(&view));
  EXPECT_EQ(scene.Count('m', raw), 1u);
  clocks.Frame();
  EXPECT_TRUE(node->Update(&view));
  EXPECT_EQ(scene.Count('m', raw), 2u);
  node.reset();
  EXPECT_EQ(scene.Count('r', raw), 1u);
}

TEST_F(VisFileNodeTest, AWayPointStandsOnItsPointUprightTurningOnlyWithTheCamerasYaw) {
  CVisWayPoint flag(&scene);
  ASSERT_EQ(flag.IsAnimated(), 1);
  ASSERT_NE(flag.GetClip(), nullptr);
  EXPECT_EQ(flag.GetLeaf().kind, static_cast<uint32_t>(kSkNodeSampler));
  EXPECT_FALSE(flag.GetFlags() & kDrwNodeRayTestable);
  // The two arguments are x and z; the height comes from the ground, which is 0 here. The move
  // reaches the scene at once, without waiting for an update.
  flag.SetPosition(12.0f, 30.0f);
  EXPECT_EQ(flag.GetLocalTransform().translation, CGeoVector3(12, 0, 30));
  EXPECT_EQ(scene.Count('m', &flag), 1u);

  // Looking down steeply from the south-west.
  CGeoTransform camera;
  // The level heading is (12, 30), of length about 32.3, so the camera's right is about (0.93, 0,
  // -0.37). The flag takes that as its x axis and gets (0.37, 0, 0.93) as its z axis: the camera's
  // heading with the downward pitch removed.
  camera.LookAt({0, 40, 0}, {12, 0, 30}, {0, 1, 0});
  view.SetPerspectiveCamera(camera, 1.0f, -1.0f);
  clocks.Frame();
  ASSERT_TRUE(flag.Update(&view));
  const CGeoMatrix33& r = flag.GetLocalTransform().rotation;
  // Compared exactly, without a tolerance: the up axis has to be the vertical itself, not a
  // rotated vector that comes close to it.
  EXPECT_EQ(r.Row(1), CGeoVector3(0, 1, 0));
  const CGeoVector3 right = camera.rotation.Row(0);
  EXPECT_NEAR(r.m[0][0], right.x, 1e-5f);
  EXPECT_NEAR(r.m[0][1], 0.0f, 1e-5f);
  EXPECT_NEAR(r.m[0][2], right.z, 1e-5f);
  EXPECT_NEAR(r.m[2][0], -right.z, 1e-5f);
  EXPECT_NEAR(r.m[2][2], right.x, 1e-5f);
  EXPECT_EQ(flag.GetLocalTransform().translation, CGeoVector3(12, 0, 30));
  // The clip runs on the frame timer over its length of 2.
  EXPECT_FLOAT_EQ(flag.GetLeaf().parameter, CBaseTimer::Instance()->GetTime() / 2.0f);
}

TEST_F(VisFileNodeTest, ANewWayPointListReplacesTheShownFlagsAndAnEmptyOneOnlyDeletes) {
  CVisWayPointSet set;
  set.Show(&scene, {{1, 2}, {3, 4}});
  ASSERT_EQ(set.GetFlags().size(), 2u);
  EXPECT_EQ(set.GetFlags()[1]->GetLocalTransform().translation, CGeoVector3(3, 0, 4));
  // A copy, because the next Show empties the set's own list. The flags behind these pointers are
  // deleted by then, and only their addresses are looked up.
  const std::vector<CVisWayPoint*> shown = set.GetFlags();
  set.Show(&scene, {});
  EXPECT_TRUE(set.GetFlags().empty());
  for (CVisWayPoint* flag : shown) EXPECT_EQ(scene.Count('r', flag), 1u);
}

// World markers over quest targets: a flag per id hovering its height over
// the point; the same id moves it, a removal or the set's end deletes it.
TEST_F(VisFileNodeTest, AWorldMarkerHoversOverItsPointUnderItsIdUntilRemoved) {
  // Declared outside the block so that the address outlives the set, whose destruction is checked
  // after the closing brace.
  const CVisWorldMarker* first = nullptr;
  {
    CVisWorldMarkerSet markers;
    // The arguments are the id, x, z, the size, the height above the ground and the kind. Over
    // ground at 0 a height of 20 puts the marker at y = 20.
    markers.Add(&scene, 1007, 12.0f, 30.0f, 14.0f, 20.0f, 0);
    markers.Add(&scene, 1008, 5.0f, 6.0f, 14.0f, 20.0f, 0);
    ASSERT_EQ(markers.GetMarkers().size(), 2u);
    first = markers.GetMarkers().at(1007).get();
    EXPECT_EQ(first->GetLocalTransform().translation, CGeoVector3(12, 20, 30)) << "20 above the flat ground";
    EXPECT_EQ(first->GetSize(), 14.0f);
    EXPECT_EQ(first->GetKind(), 0u);
    EXPECT_NE(first->GetClip(), nullptr) << "the way point's waving flag";
    EXPECT_EQ(scene.Count('m', first), 1u);

    markers.Add(&scene, 1007, 40.0f, 41.0f, 14.0f, 20.0f, 0);
    ASSERT_EQ(markers.GetMarkers().size(), 2u);
    EXPECT_EQ(markers.GetMarkers().at(1007).get(), first) << "moved, not made anew";
    EXPECT_EQ(first->GetLocalTransform().translation, CGeoVector3(40, 20, 41));

    const CVisWorldMarker* second = markers.GetMarkers().at(1008).get();
    markers.Remove(1008);
    markers.Remove(77);  // none: nothing happens
    EXPECT_EQ(markers.GetMarkers().size(), 1u);
    EXPECT_EQ(scene.Count('r', second), 1u);
    markers.Add(nullptr, 1009, 1.0f, 1.0f, 14.0f, 20.0f, 0);
    EXPECT_EQ(markers.GetMarkers().count(1009), 0u) << "no scene, no marker";
  }
  EXPECT_EQ(scene.Count('r', first), 1u) << "the set's end deletes its markers";
}

TEST(VisRallyPointRules, BannersByTheOwnersFraction) {
  // Compared character by character, backslashes included, although the fixture writes the same
  // realm files with forward slashes.
  EXPECT_EQ(VisRallyPointFiles(2).mesh, "base\\gfx\\objects\\prop\\object_prop_misc_clan_flag_pc.drs");
  EXPECT_EQ(VisRallyPointFiles(2).clip, "base\\gfx\\objects\\prop\\object_prop_misc_clan_flag_animation.ska");
  EXPECT_EQ(VisRallyPointFiles(3).mesh, "base\\gfx\\objects\\prop\\object_prop_misc_pact_flag_pc.drs");
  // 1 is the realm's own number; 0, 8 and 9 stand for numbers without a banner of their own, which
  // fall back to the realm's.
  for (uint32_t other : {0u, 1u, 8u, 9u}) {
    EXPECT_EQ(VisRallyPointFiles(other).mesh, "base\\gfx\\objects\\prop\\object_prop_misc_realm_flag_pc.drs");
    EXPECT_EQ(VisRallyPointFiles(other).clip, "base\\gfx\\objects\\prop\\object_prop_misc_realm_flag_animation.ska");
  }
  // A building without a player owner flies the realm's banner.
  EXPECT_EQ(CVisConstructionRallyPoint::SelectFlagFiles(nullptr), VisRallyPointFiles(1).mesh);
}

TEST_F(VisFileNodeTest, ABannerFollowsItsPointAtOnceAndGoesAtTheUpdateAfterItsRelease) {
  CTestEntity building(kGdCategoryBuilding);
  CGdAspectRallyPoint aspect(&building);
  aspect.SetRallyPoint(5.0f, 6.0f);
  // The banner takes the point already set on the aspect and registers for later changes, which is
  // why the second SetRallyPoint moves it with no update in between.
  CVisConstructionRallyPoint* banner = VisShowRallyPoint(&scene, nullptr, nullptr, &aspect);
  EXPECT_EQ(banner->GetShown(), 1);
  EXPECT_EQ(banner->GetLocalTransform().translation.x, 5.0f);
  EXPECT_EQ(banner->GetLocalTransform().translation.z, 6.0f);
  aspect.SetRallyPoint(9.0f, -2.0f);
  EXPECT_EQ(banner->GetLocalTransform().translation.x, 9.0f);
  EXPECT_EQ(banner->GetLocalTransform().translation.z, -2.0f);
  clocks.Frame();
  EXPECT_TRUE(banner->UpdateTree(&view, 1));

  CDrwNode* raw = banner;
  // The release takes the pointer by reference and nulls it, while the node itself stays in the
  // tree until its next update. `raw` is saved first because the test still has to drive that
  // node.
  VisReleaseRallyPoint(banner, &aspect);
  EXPECT_EQ(banner, nullptr);
  // Unregistered: a change of the point reaches nobody.
  aspect.SetRallyPoint(1.0f, 1.0f);
  // Updated already this frame, it waits for the next.
  EXPECT_TRUE(raw->Update(&view));
  clocks.Frame();
  // False means the node deleted itself during this call, so from here on `raw` is only a key for
  // the recorder.
  EXPECT_FALSE(raw->UpdateTree(&view, 2));
  EXPECT_EQ(scene.Count('r', raw), 1u);
}

}  // namespace
