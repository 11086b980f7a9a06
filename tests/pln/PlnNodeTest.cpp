/*
 * Loads tree files through the plant manager and checks what a node shares, lists and draws as the
 * camera moves. Nodes take their resource from the manager by file path, so meshes and materials
 * belong to the path and go with its last node. A frame runs in a fixed order: BeginFrame gives
 * the manager the camera, the node's Update picks levels and fills its draw records, and a render
 * list then takes its items from the node. Other tests cover the manager's billboard batches, the
 * vertex records and ray hits on collision objects.
 */
#include "pln/PlnNode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "content/PlnTestTrees.h"
#include "content/TempFolder.h"
#include "base/GeoRay.h"
#include "dsp/DspGeneratedShader.h"
#include "dsp/DspTexture.h"
#include "dsp/DspVertexFormat.h"
#include "dsp/DspView.h"
#include "dsp/drw/DrwRenderList.h"
#include "dsp/dx9/DspBaseMainDX9.h"
#include "pln/PlnGeometry.h"
#include "pln/PlnMain.h"
#include "pln/PlnResource.h"
#include "pln/TreeRT/TreeFile.h"
#include "pln/TreeRT/TreeRT.h"
#include "platform/display/DspRecordDevice.h"
#include "support/DspTestImages.h"
#include "support/DspTestRecordDisplay.h"

namespace {

// The record display with one colour view, and a folder of tree files and
// their textures.
struct SPlnFixture {
  CTestRecordDisplay display;
  CDspView* view = nullptr;
  CTestTempFolder folder;
  std::unique_ptr<CPlnMainST> main;

  SPlnFixture() {
    EXPECT_TRUE(display.CreateDevice(800, 600));
    bool reset = false;
    display.Main().BeginFrame(reset);
    view = display.Main().CreateView("main", nullptr, 0);
    view->BeginScene(kDspPassColor);
    for (const char* name : {"broadleaf_bark.dds", "broadleaf_composite.dds", "composite.dds"}) {
      folder.WriteFile(name, TestWriteDds(STestDdsSpec{}));
    }
    main = std::make_unique<CPlnMainST>();
  }
  ~SPlnFixture() {
    // The manager goes first, while scene, frame and device still exist. Nodes refer to it and
    // have to be gone by then, which holds when a test declares them after the fixture.
    main.reset();
    view->EndScene();
    display.Main().EndFrame();
  }
  std::string Tree(const std::string& name, const STreeFileDescription& d) {
    // The path returned at the end is also the key by which nodes share a resource. The file's
    // string is built from a byte range, so zero bytes in the tree data survive.
    const std::vector<uint8_t> bytes = WriteTreeFile(d);
    folder.WriteFile(name, std::string(bytes.begin(), bytes.end()));
    return folder / name;
  }
  // Kinds of the items a colour list takes of the node: 'b', 'f', or the leaf
  // level's digit.
  std::string Listed(CPlnNode& node) {
    CDrwRenderList list(view);
    list.Begin(nullptr, kDspPassColor);
    list.AddNode(&node);
    list.Finish(1000.0f);
    std::string kinds;
    CPlnResource* r = node.GetResource();
    for (uint32_t i = 0; i < list.GetItems().GetCount(); ++i) {
      const CDspMesh* mesh = list.GetItems()[i].mesh;
      // Items are told apart by mesh address, and the string keeps the list's order: b0 is the
      // branch followed by leaf level 0. One digit per level works for up to ten levels.
      if (mesh == r->GetBranchMesh()) kinds += 'b';
      if (mesh == r->GetFrondMesh()) kinds += 'f';
      for (uint32_t l = 0; l < r->GetLeafMeshCount(); ++l) {
        if (mesh == r->GetLeafMesh(l)) kinds += static_cast<char>('0' + l);
      }
    }
    return kinds;
  }
  void Frame(const CGeoVector3& camera, CPlnNode& node) {
    // The distance a node sees comes from the camera given to BeginFrame, so it has to run before
    // Update.
    main->BeginFrame(camera);
    node.Update(view);
  }
};

}  // namespace

TEST(PlnNode, NodesOfOneFileShareOneResourceFreedWithTheLastRelease) {
  SPlnFixture f;
  const std::string path = f.Tree("broadleaf.spt", PlnTestBroadleaf());
  auto a = std::make_unique<CPlnNode>(*f.main, path, 1, nullptr, nullptr);
  // Another seed for a known name changes nothing.
  auto b = std::make_unique<CPlnNode>(*f.main, path, 7, nullptr, nullptr);
  ASSERT_NE(a->GetResource(), nullptr);
  EXPECT_EQ(a->GetResource(), b->GetResource());
  EXPECT_EQ(f.main->GetResourceCount(), 1u);
  EXPECT_EQ(f.main->GetReferenceCount(path), 2);
  a.reset();
  EXPECT_EQ(f.main->GetResourceCount(), 1u);
  EXPECT_EQ(f.main->GetReferenceCount(path), 1);
  // A resource the table does not hold is ignored.
  f.main->ReleaseResource(nullptr);
  EXPECT_EQ(f.main->GetReferenceCount(path), 1);
  b.reset();
  EXPECT_EQ(f.main->GetResourceCount(), 0u);
}

TEST(PlnNode, ResourceBuildsMeshesMaterialsAndNames) {
  SPlnFixture f;
  STreeFileDescription d = PlnTestBroadleaf();
  // Folder, capitals and extension are all dropped from the name, leaving broadleaf_bark, which
  // matches the texture file the fixture wrote.
  d.branchTexture = "Maps\\BroadLeaf_Bark.DDS";
  CPlnNode node(*f.main, f.Tree("broadleaf.spt", d), 1, nullptr, nullptr);
  auto* r = static_cast<CPlnResourceST*>(node.GetResource());
  ASSERT_TRUE(r->IsUsable());
  EXPECT_EQ(r->GetBranchTextureName(), "broadleaf_bark");
  EXPECT_EQ(r->GetCompositeName(), "broadleaf_composite");
  ASSERT_NE(r->GetBranchMesh(), nullptr);
  EXPECT_EQ(r->GetBranchMesh()->indexCount, r->GetBranchIndexCounts()[0]);
  EXPECT_EQ(r->GetBranchMesh()->GetVertices(0)->GetFormat(), 0xE3801u);
  EXPECT_EQ(r->GetBranchMesh()->GetVertices(0)->GetStride(), 72u);
  ASSERT_GT(r->GetLeafMeshCount(), 0u);
  ASSERT_NE(r->GetLeafMesh(0), nullptr);
  EXPECT_EQ(r->GetLeafMesh(0)->GetVertices(0)->GetFormat(), 0x61801u);
  // A leaf card is two triangles without indices, so six vertices; a remainder would mean an
  // incomplete card.
  EXPECT_EQ(r->GetLeafMesh(0)->vertexCount % 6, 0u);
  EXPECT_NE(r->GetBranchMaterial()->GetTexture(), nullptr);
  // The composite texture is the manager's: one batch, shared by fronds and leaves.
  ASSERT_EQ(f.main->GetBatches().size(), 1u);
  EXPECT_EQ(r->GetLeafMaterial()->GetTexture(), f.main->GetBatches()[0].texture);
  EXPECT_EQ(r->GetFrondMaterial()->GetTexture(), f.main->GetBatches()[0].texture);
  float box[6];
  r->GetBoundingBox(box);
  EXPECT_GT(box[4] - box[1], 1.0f);
}

TEST(PlnNode, UnloadableTreesGiveEmptyResourcesLoggedOnce) {
  SPlnFixture f;
  f.folder.WriteFile("garbage.spt", std::string("not a tree file at all"));
  const struct {
    std::string path;
    std::string logged;
  } cases[] = {{f.folder / "garbage.spt", "Failed to load Tree data from TreeRT file!"},
               {f.folder / "missing.spt", "Failed to load Tree data from TreeRT file!"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const size_t before = f.display.CountLogLines(c.logged);
    auto a = std::make_unique<CPlnNode>(*f.main, c.path, 1, nullptr, nullptr);
    // The second node finds the empty resource already in the table, so the message is not logged
    // again.
    auto b = std::make_unique<CPlnNode>(*f.main, c.path, 1, nullptr, nullptr);
    EXPECT_EQ(f.display.CountLogLines(c.logged), before + 1);
    auto* r = static_cast<CPlnResourceST*>(a->GetResource());
    EXPECT_FALSE(r->IsUsable());
    EXPECT_EQ(r->GetBranchMesh(), nullptr);
    EXPECT_EQ(r->GetLeafMeshCount(), 0u);
    // An empty resource still has to take a frame: Update makes no instance and the list stays
    // empty.
    f.Frame({0, 0, -15}, *a);
    EXPECT_EQ(a->GetInstance(), nullptr);
    EXPECT_EQ(f.Listed(*a), "");
  }
}

TEST(PlnNode, NodeDrawsNothingBeforeItsFirstUpdateAndItsLevelsAfter) {
  SPlnFixture f;
  CPlnNode node(*f.main, f.Tree("broadleaf.spt", PlnTestBroadleaf()), 1, nullptr, nullptr);
  EXPECT_EQ(f.Listed(node), "");
  // Records start with no primitives, so a node has nothing to offer a list until Update has
  // chosen its levels.
  for (int i = 0; i < CPlnNode::kRecords; ++i) EXPECT_EQ(node.GetRecord(i).primitiveCount, 0);
  f.Frame({0, 0, -5}, node);
  ASSERT_NE(node.GetInstance(), nullptr);
  const std::string near = f.Listed(node);
  EXPECT_EQ(near.substr(0, 2), "b0");
  const auto* r = static_cast<CPlnResourceST*>(node.GetResource());
  // The nearest level draws the whole level-0 strip.
  EXPECT_EQ(node.GetRecord(0).primitiveCount, r->GetBranchIndexCounts()[0] - 2);
  EXPECT_GT(node.GetRecord(0).Fade()[0], 0.0f);
  EXPECT_LE(node.GetRecord(0).Fade()[0], 1.0f);
  // Far away coarser levels draw fewer triangles.
  f.Frame({0, 0, -22}, node);
  const std::string far = f.Listed(node);
  ASSERT_FALSE(far.empty());
  EXPECT_NE(far, near);
}

// On the recorder: the triangles each draw of one tree asks for, by the
// camera's distance. Nearer than 10 m the finest levels, from 25 m on the
// coarsest, and in between the branch level of that stretch of distance.
TEST(PlnNode, RecordedTreeDrawsFollowTheLevelBetweenTenAndTwentyFiveMetres) {
  SPlnFixture f;
  CPlnNode node(*f.main, f.Tree("broadleaf.spt", PlnTestBroadleaf()), 1, nullptr, nullptr);
  const auto* r = static_cast<CPlnResourceST*>(node.GetResource());
  ASSERT_TRUE(r->IsUsable());
  const std::vector<uint16_t>& branches = r->GetBranchIndexCounts();
  const int levels = static_cast<int>(branches.size());
  const int leafLevels = static_cast<int>(r->GetLeafMeshCount());
  ASSERT_GE(levels, 2);
  ASSERT_GE(leafLevels, 2);
  auto leafTriangles = [&](int level) { return static_cast<uint32_t>(r->GetLeafMesh(level)->vertexCount / 3); };
  struct SDraws {
    uint32_t branch = 0;
    std::vector<uint32_t> leaves;  // triangles of every leaf draw
  };
  // Plays one frame and collects the triangle counts of the draws it causes. The recorder keeps
  // calls from earlier frames, so the size before RenderAll marks where this frame's begin;
  // args[2] is the primitive count in both kinds of draw.
  auto drawsAt = [&](float distance) {
    f.Frame({0, 0, -distance}, node);
    CDrwRenderList list(f.view);
    list.Begin(nullptr, kDspPassColor);
    list.AddNode(&node);
    list.Finish(1000.0f);
    const size_t from = f.display.Device()->GetCalls().size();
    list.RenderAll();
    const std::vector<SDspRecordCall>& calls = f.display.Device()->GetCalls();
    SDraws out;
    for (size_t i = from; i < calls.size(); ++i) {
      // Branches are the indexed strip; leaf cards plain triangle lists.
      if (calls[i].op == EDspRecordOp::DrawIndexedPrimitive) out.branch += calls[i].args[2];
      if (calls[i].op == EDspRecordOp::DrawPrimitive) out.leaves.push_back(calls[i].args[2]);
    }
    return out;
  };
  for (float distance : {3.0f, 9.0f}) {
    SCOPED_TRACE(distance);
    const SDraws d = drawsAt(distance);
    EXPECT_EQ(d.branch, branches[0] - 2u);
    EXPECT_EQ(d.leaves, std::vector<uint32_t>{leafTriangles(0)});
  }
  // The runtime measures with its approximate root (bits halved plus
  // 0x1FC00000); the branch level is the whole part of (1 - v) x levels.
  for (float distance = 10.0f; distance <= 25.0f; distance += 0.5f) {
    SCOPED_TRACE(distance);
    // At 10 m the root of 100 comes out as 10.25, so v = 1 - 0.25 / 15 = 0.983. At 16 m it is
    // exact: v = 0.6, and a tree with 4 branch levels draws level 1, the whole part of 1.6.
    const float measured = std::bit_cast<float>((std::bit_cast<uint32_t>(distance * distance) >> 1) + 0x1FC00000u);
    const float v = std::clamp(1.0f - (measured - 10.0f) / 15.0f, 0.0f, 1.0f);
    // At 25 m the root gives about 25.77, v is 0 and the product equals the level count, so the
    // index has to be capped at the last level.
    const auto level = static_cast<size_t>(std::min(static_cast<int>((1.0f - v) * static_cast<float>(levels)), levels - 1));
    const SDraws d = drawsAt(distance);
    // A strip of n indices makes n - 2 triangles. A level with two or fewer draws nothing, and the
    // check keeps the unsigned subtraction from wrapping.
    EXPECT_EQ(d.branch, branches[level] > 2 ? branches[level] - 2u : 0u);
    // At most two leaf levels at once (one fading into the next), each drawn whole.
    EXPECT_LE(d.leaves.size(), 2u);
  }
  for (float distance : {26.5f, 40.0f, 200.0f}) {
    SCOPED_TRACE(distance);
    const SDraws d = drawsAt(distance);
    EXPECT_EQ(d.branch, branches.back() > 2 ? branches.back() - 2u : 0u);
    EXPECT_LT(d.branch, branches[0] - 2u);
    EXPECT_EQ(d.leaves, std::vector<uint32_t>{leafTriangles(leafLevels - 1)});
  }
  EXPECT_LT(leafTriangles(leafLevels - 1), leafTriangles(0));
}

TEST(PlnNode, OnlyTheFirstSixLeafLevelsAreDrawn) {
  SPlnFixture f;
  STreeFileDescription d = PlnTestBroadleaf();
  d.leafLods9011 = 8;
  CPlnNode node(*f.main, f.Tree("broadleaf8.spt", d), 1, nullptr, nullptr);
  // All eight meshes are built, so the absence of 6 and 7 below comes from the drawing limit, not
  // from the file.
  ASSERT_EQ(node.GetResource()->GetLeafMeshCount(), 8u);
  std::string seen;
  // Steps of 0.25 m from 4 m to almost 30 m, 104 frames, pass through the whole stretch where
  // levels change, so a level that can be drawn turns up.
  for (float z = -4.0f; z > -30.0f; z -= 0.25f) {
    f.Frame({0, 0, z}, node);
    seen += f.Listed(node);
  }
  for (char level : std::string("012345")) EXPECT_NE(seen.find(level), std::string::npos) << level;
  EXPECT_EQ(seen.find('6'), std::string::npos);
  EXPECT_EQ(seen.find('7'), std::string::npos);
}

TEST(PlnMain, BatchOverflowGrowsTheBatchByHalfFromTheNextFrame) {
  SPlnFixture f;
  CDspBaseTextures::Get()->SetSearchPath(f.folder.Path() + "/", 1);
  CDspTexture* texture = f.main->RegisterBillboardTexture("composite");
  ASSERT_NE(texture, nullptr);
  // The same name again: the same texture, no second batch.
  EXPECT_EQ(f.main->RegisterBillboardTexture("composite"), texture);
  // A texture that cannot be loaded: null now and later, and no batch.
  EXPECT_EQ(f.main->RegisterBillboardTexture("nothing_here"), nullptr);
  EXPECT_EQ(f.main->RegisterBillboardTexture("nothing_here"), nullptr);
  ASSERT_EQ(f.main->GetBatches().size(), 1u);
  // Refers into the manager's own list, so no further texture should be registered while it is in
  // use: a growing list could move the batch.
  const CPlnMain::SBatch& batch = f.main->GetBatches()[0];

  SPlnBillboardVertex quad[4] = {};
  const float at[3] = {1, 2, 3};
  // These 100 quads fill the first capacity exactly and do not count as overflow. The 101st is
  // dropped and sets the flag, but nothing grows until BeginFrame.
  for (int i = 0; i < 100; ++i) f.main->AddBillboard("composite", at, quad);
  EXPECT_EQ(batch.quadCount, 100u);
  EXPECT_FALSE(batch.overflow);
  f.main->AddBillboard("composite", at, quad);
  EXPECT_EQ(batch.quadCount, 100u);
  EXPECT_TRUE(batch.overflow);
  EXPECT_EQ(f.main->GetMaxQuads(), 100u);

  // Growth happens here, along with emptying the batch: 100 x 1.5 = 150 quads, hence 150 x 4 = 600
  // vertices and 150 x 6 = 900 indices.
  f.main->BeginFrame({0, 0, 0});
  EXPECT_EQ(batch.capacity, 150u);
  EXPECT_EQ(batch.quadCount, 0u);
  EXPECT_FALSE(batch.overflow);
  EXPECT_EQ(batch.vertices->GetVertexCount(), 600u);
  EXPECT_EQ(f.main->GetMaxQuads(), 150u);
  EXPECT_EQ(f.main->GetBillboardIndices()->GetIndexCount(), 900u);
  EXPECT_STREQ(f.main->GetBillboardPixelProgram()->GetName(), "CShdPS_Billboards");
  EXPECT_STREQ(f.main->GetBillboardVertexProgram()->GetName(), "CShdVS_Billboards");
  for (int i = 0; i < 150; ++i) f.main->AddBillboard("composite", at, quad);
  EXPECT_EQ(batch.quadCount, 150u);
  EXPECT_FALSE(batch.overflow);
  // Quads into an unknown batch are dropped.
  f.main->AddBillboard("other", at, quad);
}

TEST(PlnNode, EveryDevSpeciesDrawsItsParts) {
  SPlnFixture f;
  for (const SPlnTestSpecies& species : PlnTestSpecies()) {
    SCOPED_TRACE(species.fileName);
    CPlnNode node(*f.main, f.Tree(species.fileName, species.make()), 1, nullptr, nullptr);
    const auto* r = static_cast<CPlnResourceST*>(node.GetResource());
    ASSERT_TRUE(r->IsUsable());
    f.Frame({0, 0, -5}, node);
    const std::string near = f.Listed(node);
    EXPECT_NE(near.find('b'), std::string::npos);
    EXPECT_NE(near.find('0'), std::string::npos);
    // Without this, a conifer that lost its fronds would still pass the check below, which just
    // asks that mesh and draw agree.
    if (std::string(species.fileName) == "conifer.spt") {
      EXPECT_NE(r->GetFrondMesh(), nullptr);
    }
    // Fronds are drawn where the tree has them.
    EXPECT_EQ(near.find('f') != std::string::npos, r->GetFrondMesh() != nullptr);
  }
  ASSERT_EQ(f.main->GetResourceCount(), 0u);
}

// The format word tells where each element lies in a vertex, so the struct must have the same size
// and field offsets. One bit can serve different fields: 0x40000 is tex2 for branches but wind for
// leaves, and 0x1000 is binormal or corner.
TEST(PlnVertices, RecordsMatchTheirFormatWords) {
  const struct {
    uint32_t format;
    uint32_t size;
    std::vector<std::pair<uint32_t, int32_t>> offsets;  // element bit, offset
  } cases[] = {
      {0xE3801, sizeof(SPlnBranchVertex),
       {{0x800, offsetof(SPlnBranchVertex, normal)}, {0x20000, offsetof(SPlnBranchVertex, tex1)},
        {0x40000, offsetof(SPlnBranchVertex, tex2)}, {0x80000, offsetof(SPlnBranchVertex, wind)},
        {0x2000, offsetof(SPlnBranchVertex, tangent)}, {0x1000, offsetof(SPlnBranchVertex, binormal)}}},
      {0xE0801, sizeof(SPlnFrondVertex),
       {{0x800, offsetof(SPlnFrondVertex, normal)}, {0x20000, offsetof(SPlnFrondVertex, tex1)},
        {0x40000, offsetof(SPlnFrondVertex, tex2)}, {0x80000, offsetof(SPlnFrondVertex, wind)}}},
      {0x61801, sizeof(SPlnLeafVertex),
       {{0x800, offsetof(SPlnLeafVertex, normal)}, {0x20000, offsetof(SPlnLeafVertex, tex1)},
        {0x40000, offsetof(SPlnLeafVertex, wind)}, {0x1000, offsetof(SPlnLeafVertex, corner)}}},
      {0x28001, sizeof(SPlnBillboardVertex),
       {{0x8000, offsetof(SPlnBillboardVertex, diffuse)}, {0x20000, offsetof(SPlnBillboardVertex, tex)}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    EXPECT_EQ(VertexFormatStride(c.format), c.size);
    for (const auto& [bit, offset] : c.offsets) EXPECT_EQ(VertexFormatOffset(c.format, bit), offset) << bit;
  }
}

TEST(PlnResource, RaysHitTheCollisionObjectsInTheTreesSpace) {
  SPlnFixture f;
  STreeFileDescription d = PlnTestBroadleaf();
  // A cylinder, then a sphere beside it.
  d.collisionObjects = {{12003, {0, 0, 0}, {1, 2, 0}}, {12002, {-6, 0, 5}, {1, 0, 0}}};
  CPlnNode node(*f.main, f.Tree("collide.spt", d), 1, nullptr, nullptr);
  const auto* r = static_cast<CPlnResourceST*>(node.GetResource());
  ASSERT_TRUE(r->IsUsable());
  // A start value that neither kind check accepts, so the call has to write the kind.
  uint32_t kind = 9;
  float p[3], dim[3];
  // Place and size are read back from the loaded tree and not taken from the description, since
  // the rays have to be given in the tree's own space.
  r->GetTree()->GetCollisionObject(0, kind, p, dim);
  ASSERT_EQ(kind, 1u);
  // The cylinder stands along y with its centre at p, so its top is half of dim[1] up. The rays
  // pass 0.01 below and above the top and 0.01 beyond the radius, so a wrong axis or a full height
  // in place of the half would show.
  const float top = p[1] + dim[1] / 2, radius = std::fabs(dim[0]);
  EXPECT_TRUE(r->IntersectRay(CGeoRay({p[0] - 10, top - 0.01f, p[2]}, {1, 0, 0})).IsHit());
  EXPECT_FALSE(r->IntersectRay(CGeoRay({p[0] - 10, top + 0.01f, p[2]}, {1, 0, 0})).IsHit());
  EXPECT_FALSE(r->IntersectRay(CGeoRay({p[0] - 10, p[1], p[2] + radius + 0.01f}, {1, 0, 0})).IsHit());
  r->GetTree()->GetCollisionObject(1, kind, p, dim);
  ASSERT_EQ(kind, 0u);
  // Starting 10 above the centre, the ray meets the sphere after 10 minus the radius; moved 3
  // aside it passes by.
  const SGeoHit hit = r->IntersectRay(CGeoRay({p[0], p[1] + 10, p[2]}, {0, -1, 0}));
  ASSERT_TRUE(hit.IsHit());
  EXPECT_NEAR(hit.GetT(), 10 - std::fabs(dim[0]), 1e-4);
  EXPECT_FALSE(r->IntersectRay(CGeoRay({p[0] + 3, p[1] + 10, p[2]}, {0, -1, 0})).IsHit());
}
