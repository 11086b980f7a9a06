#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "base/BaseMemoryStream.h"
#include "base/GeoRay.h"
#include "dsp/DrwResource.h"
#include "dsp/DrwResourcePool.h"
#include "dsp/DspMaterial.h"
#include "dsp/DspMesh.h"
#include "dsp/DspMeshFile.h"
#include "dsp/DspStdMaterials.h"
#include "dsp/DspView.h"
#include "dsp/drw/DrwAnimatedMeshFileNode.h"
#include "dsp/drw/DrwBillboardNode.h"
#include "dsp/drw/DrwMeshNode.h"
#include "dsp/drw/DrwNodeLink.h"
#include "dsp/drw/DrwRenderList.h"
#include "dsp/sk/SkAnimation.h"
#include "dsp/sk/SkSkeletonPose.h"
#include "geo/GeoMesh.h"
#include "content/DrwResourceWriter.h"
#include "support/DspTestDrwScene.h"
#include "content/DspTestMaterials.h"
#include "support/DspTestNodeTree.h"
#include "content/DspTestSkeletons.h"
#include "content/TempFolder.h"
#include "content/TestBytes.h"

namespace {

// One triangle in the plane z = 0 facing +z.
void FillTriangle(CGeoMesh& mesh) {
  const SGeoMeshVertex corners[3] = {{-1, -1, 0, 0}, {1, -1, 0, 0}, {0, 1, 0, 0}};
  for (const SGeoMeshVertex& v : corners) {
    mesh.GetVertices().Add(v);
  }
  for (uint16_t i : {0, 1, 2}) mesh.GetIndices().Add(i);
}

// A ray from z = 10 straight down onto the plane z = 0 (t = 0.5 there).
const CGeoRay kDownRay({0, 0, 10}, {0, 0, -20});

// Skin records: weights (3 floats, one unused) and bones (3 u32, one unused).
std::string SkinRecords(const std::vector<std::array<uint32_t, 3>>& bones) {
  CTestBytes b;
  b.U32(1).U32(static_cast<uint32_t>(bones.size()));
  for (const auto& r : bones) {
    b.F32(1.0f).F32(0.0f).F32(0.0f).F32(0.0f);
    b.U32(r[0]).U32(r[1]).U32(r[2]).U32(0);
  }
  return b.Bytes();
}

// A two-bone skinned model: two one-triangle sub-meshes, a collision
// triangle whose vertices follow bone 1, a joint map naming bone 9 (past the
// skeleton) for the second sub-mesh.
std::string SkinnedModel() {
  STestMeshBody body;
  for (int i = 0; i < 2; ++i) {
    body.parts.push_back({STestSubMesh{}, TestWriteMaterialRecord(STestMaterialRecord{}, kDspMtlSingleColor)});
  }
  STestSkSkeleton skeleton;
  skeleton.bones = {{"bone0", -1}, {"bone1", 0}};
  CTestDrwResourceWriter w;
  w.Add(0, "CDspMeshFile", TestWriteMeshBody(body));
  w.Add(0, "CGeoMesh", WriteTestGeoMesh({0, 1, 2}, {{-1, -1, 0, 0}, {1, -1, 0, 0}, {0, 1, 0, 0}}));
  w.Add(0, "CSkSkinInfo", SkinRecords({{1, 0, 0}, {1, 0, 0}, {1, 0, 0}}));
  w.Add(0, "CDspJointMap", WriteTestJointMap({{0, 1}, {1, 9}}));
  w.Add(0, "CSkSkeleton", TestWriteSkSkeleton(skeleton));
  return w.Build();
}

// A clip holding bone 1 at (0, 0, 5).
std::unique_ptr<CSkAnimation> LiftBone1() {
  STestSkClip clip;
  STestSkTrack t;
  t.hash = TestSkHash("bone1");
  t.keys = {STestSkKey{0.0f, {0, 0, 5, 0}}, STestSkKey{1.0f, {0, 0, 5, 0}}};
  clip.tracks.push_back(t);
  const std::string bytes = TestWriteSkClip(clip);
  CBaseMemoryStreamInput in(bytes.data(), static_cast<uint32_t>(bytes.size()), false);
  auto animation = std::make_unique<CSkAnimation>();
  animation->Load(in, "lift");
  return animation;
}

// Prepares a list of one frame over the nodes (their Render runs).
void Draw(CTestDrwFrame& frame, std::vector<CDrwNode*> nodes) {
  CDrwRenderList list(frame.view);
  list.Begin(nullptr, 1);
  for (CDrwNode* n : nodes) list.AddNode(n);
  list.Finish(1000.0f);
}

}  // namespace

TEST(DrwMeshNode, RayTestsHitTheGeometryFirstThenTheChildrenButNeverWithoutGeometry) {
  CTestDrwTree tree;  // outlives the mesh nodes, which own its nodes here
  CGeoMesh triangle;
  FillTriangle(triangle);
  CDspMesh mesh;
  CTestMaterial material(0);

  CDrwMeshNode withGeometry(&mesh, &triangle, &material, nullptr, nullptr);
  SGeoHit hit;
  ASSERT_TRUE(withGeometry.IntersectRay(hit, kDownRay, 1.0f));
  EXPECT_FLOAT_EQ(hit.GetT(), 0.5f);
  // The ray is taken into the node's space: moved up by 2, scaled by 2.
  CGeoTransform lifted = TestDrwAt({0, 0, 2});
  for (int i = 0; i < 3; ++i) lifted.rotation.m[i][i] = 2.0f;
  withGeometry.SetLocalTransform(lifted);
  ASSERT_TRUE(withGeometry.IntersectRay(hit, kDownRay, 1.0f));
  EXPECT_FLOAT_EQ(hit.GetT(), 0.4f);

  // A miss on the geometry reports a child's hit.
  withGeometry.SetLocalTransform(TestDrwAt({100, 0, 0}));
  tree.Add("child", new CDrwNodeLinkDefault(&withGeometry)).hit = SGeoHit{1, 1.0f, 4.0f};
  ASSERT_TRUE(withGeometry.IntersectRay(hit, kDownRay, 1.0f));
  EXPECT_FLOAT_EQ(hit.GetT(), 0.25f);
  withGeometry.RemoveFlags(kDrwNodeRayTestable);
  EXPECT_FALSE(withGeometry.IntersectRay(hit, kDownRay, 1.0f));

  // Without geometry never, whatever the children answer.
  CDrwMeshNode bare(&mesh, nullptr, &material, nullptr, nullptr);
  tree.Add("under bare", new CDrwNodeLinkDefault(&bare)).hit = SGeoHit{1, 1.0f, 4.0f};
  EXPECT_FALSE(bare.IntersectRay(hit, kDownRay, 1.0f));
  EXPECT_FALSE(hit.IsHit());
  EXPECT_EQ(bare.GetFlags() & kDrwNodeDrawableFlags, kDrwNodeDrawableFlags);
  EXPECT_EQ(bare.GetBounds().box[kDrwBoundsDrawn], CGeoBox(-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f));
}

TEST(DrwMeshFileNode, AReplacementMaterialDrawsEverySubMeshWithTheNodesData) {
  CTestDrwFrame frame;
  CTestTempFolder folder;
  folder.WriteFile("model.drs", SkinnedModel());
  auto resource = std::make_unique<CDrwResource>(folder / "model.drs", 0);
  ASSERT_EQ(resource->GetMeshFile()->GetPairs().size(), 2u);

  std::vector<STestDrwDraw> draws;
  CTestDrwMaterial replacement("replacement", {1024}, &draws);
  CDspMaterialDynamicData data;
  CDrwMeshFileNode node(resource.get(), nullptr, nullptr);
  EXPECT_EQ(node.GetBounds().box[kDrwBoundsDrawn], CGeoBox(-1, -1, -1, 1, 1, 1));
  node.SetMaterial(&replacement);
  node.SetMaterialData(&data);
  CDrwRenderList list(frame.view);
  list.Begin(nullptr, 1);
  list.AddNode(&node);
  list.Finish(1000.0f);
  ASSERT_EQ(list.GetItems().GetCount(), 2u);
  for (uint32_t i = 0; i < 2; ++i) {
    const SDrwRenderItem& item = list.GetItems()[i];
    EXPECT_EQ(item.material, &replacement);
    EXPECT_EQ(item.data, &data);
    EXPECT_EQ(item.mesh, resource->GetMeshFile()->GetPairs()[i].mesh.get());
    EXPECT_EQ(item.palette, nullptr);
  }
  list.RenderAll();
  EXPECT_EQ(draws.size(), 2u);

  // Without the replacement each pair draws its own material.
  node.SetMaterial(nullptr);
  list.Begin(nullptr, 1);
  list.AddNode(&node);
  list.Finish(1000.0f);
  EXPECT_EQ(list.GetItems()[1].material, resource->GetMeshFile()->GetPairs()[1].material.get());
}

TEST(DrwAnimatedMeshFileNode, PalettesPerPairSkinnedRayTestsAndBonesPastTheSkeleton) {
  CTestDrwFrame frame;
  CTestTempFolder folder;
  folder.WriteFile("model.drs", SkinnedModel());
  auto resource = std::make_unique<CDrwResource>(folder / "model.drs", 0);
  ASSERT_NE(resource->GetSkeleton(), nullptr);

  CDrwAnimatedMeshFileNode node(resource.get(), nullptr, nullptr);
  const auto& palettes = node.GetBonePalettes();
  ASSERT_EQ(palettes.size(), 2u);
  EXPECT_EQ(std::vector<uint16_t>(palettes[0].indices, palettes[0].indices + palettes[0].count),
            (std::vector<uint16_t>{0, 1}));
  // Bone 9 is past the two bones: it reads bone 0, reported once per resource.
  EXPECT_EQ(std::vector<uint16_t>(palettes[1].indices, palettes[1].indices + palettes[1].count),
            (std::vector<uint16_t>{1, 0}));
  EXPECT_EQ(palettes[0].matrices, &node.GetPose()->GetPalette()->column[0][0]);
  CDrwAnimatedMeshFileNode again(resource.get(), nullptr, nullptr);
  EXPECT_EQ(frame.display.CountLogLines("past the skeleton"), 1u);

  // Items carry the pair's palette.
  CDrwRenderList list(frame.view);
  list.Begin(nullptr, 1);
  list.AddNode(&node);
  list.Finish(1000.0f);
  ASSERT_EQ(list.GetItems().GetCount(), 2u);
  EXPECT_EQ(list.GetItems()[1].palette, &palettes[1]);

  // In the bind pose the collision triangle lies at z = 0; lifting bone 1
  // lifts it to z = 5 once the node's update has posed it.
  SGeoHit hit;
  ASSERT_TRUE(node.IntersectRay(hit, kDownRay, 1.0f));
  EXPECT_FLOAT_EQ(hit.GetT(), 0.5f);
  const auto clip = LiftBone1();
  SSkAnimNode leaf{kSkNodeSampler, clip.get(), nullptr, nullptr, nullptr, 0.0f};
  node.GetPose()->SetAnimation(&leaf);
  ASSERT_TRUE(node.IntersectRay(hit, kDownRay, 1.0f));
  EXPECT_FLOAT_EQ(hit.GetT(), 0.5f);
  EXPECT_TRUE(node.UpdateTree(frame.view, 1));
  ASSERT_TRUE(node.IntersectRay(hit, kDownRay, 1.0f));
  EXPECT_NEAR(hit.GetT(), 0.25f, 1e-6f);
  node.GetPose()->SetAnimation(nullptr);
}

TEST(DrwAnimatedMeshFileNode, BuiltByNameItReturnsEveryPoolReference) {
  CTestDrwFrame frame;
  CTestTempFolder folder;
  folder.WriteFile("model.drs", SkinnedModel());
  CDrwResourcePool* pool = CDrwResourcePool::Instance();
  const size_t before = pool->GetCount();
  {
    CDrwAnimatedMeshFileNode node(folder / "model.drs", nullptr, nullptr);
    EXPECT_EQ(pool->GetCount(), before + 1);
    EXPECT_EQ(node.GetResource(), pool->GetResource(folder / "model.drs"));
    pool->ReleaseResource(node.GetResource());
    CDrwMeshFileNode plain(folder / "model.drs", nullptr, nullptr);
    EXPECT_EQ(plain.GetResource(), node.GetResource());
  }
  EXPECT_EQ(pool->GetCount(), before);
}

TEST(DrwBillboardNode, FacesTheCameraTurnsInItsPlaneAndStaysUprightWhenLocked) {
  CTestDrwFrame frame;
  const float offset[2] = {0.25f, 0.5f}, size[2] = {0.125f, 0.25f};
  CDrwBillboardNode board(offset, size, nullptr, nullptr);
  EXPECT_EQ(board.GetFlags() & (kDrwNodeDrawable | kDrwNodeRayTestable), kDrwNodeDrawable);
  EXPECT_EQ(board.GetPassMask(), ~0x4Au);
  EXPECT_EQ(board.GetRenderClassMask(), 16u);
  EXPECT_EQ(board.GetMaterial().block.disableDepthWrite, 1u);
  EXPECT_EQ(board.GetMaterial().block.useVertexColor, 0u);
  EXPECT_EQ(board.GetMaterial().block.byte1, 1u);
  const auto& v = board.GetMesh().vertices;
  EXPECT_EQ(v[0].uv[0], 0.25f);
  EXPECT_EQ(v[0].uv[1], 0.75f);
  EXPECT_EQ(v[2].uv[0], 0.375f);
  EXPECT_EQ(v[2].uv[1], 0.5f);
  EXPECT_EQ(std::vector<uint16_t>(board.GetMesh().indices.begin(), board.GetMesh().indices.end()),
            (std::vector<uint16_t>{0, 2, 1, 0, 3, 2}));

  // The same offset again rewrites nothing; a new one does.
  board.GetMesh().vertices[0].uv[0] = 9.0f;
  board.SetTextureOffset(0.25f, 0.5f);
  EXPECT_EQ(v[0].uv[0], 9.0f);
  board.SetTextureOffset(0.0f, 0.5f);
  EXPECT_EQ(v[0].uv[0], 0.0f);

  // Angle pi/2 on a node turned and scaled: vertex 1 lies at up x width +
  // right x height from the node, in world space.
  CGeoTransform turned = TestDrwAt({1, 2, 3});
  turned.rotation.m[0][0] = 0;
  turned.rotation.m[0][2] = -2;
  turned.rotation.m[1][1] = 2;
  turned.rotation.m[2][0] = 2;
  turned.rotation.m[2][2] = 0;
  board.SetLocalTransform(turned);
  board.angle = std::numbers::pi_v<float> / 2;
  board.width = 3.0f;
  board.height = 0.5f;
  Draw(frame, {&board});
  const CGeoVector3 right = frame.view->GetSetup().camera.rotation.Row(0);
  const CGeoVector3 up = frame.view->GetSetup().camera.rotation.Row(1);
  const CGeoVector3 world1 = turned.TransformVector({v[1].position[0], v[1].position[1], v[1].position[2]});
  const CGeoVector3 expected = up * 3.0f + right * 0.5f;
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(world1[i], expected[i], 1e-5f) << i;
  // The size fields reach the bounds at the next bounds update.
  EXPECT_NEAR(board.GetBounds().box[kDrwBoundsDrawn].max.x, 1.0f + std::sqrt(2.0f) * 2.0f, 1e-5f);
  board.UpdateWorldTransform();
  EXPECT_NEAR(board.GetBounds().box[kDrwBoundsDrawn].max.x, 1.0f + std::sqrt(2.0f) * 3.0f * 2.0f, 1e-5f);
  EXPECT_EQ(board.GetBounds().box[kDrwBoundsReference], CGeoBox(1, 2, 3, 1, 2, 3));

  // A camera looking steeply down: free, the quad lies in the camera's
  // plane; locked, its second axis stays the world's y.
  CGeoTransform down;
  down.rotation.m[1][1] = 0;
  down.rotation.m[1][2] = 1;  // up along +z
  down.rotation.m[2][1] = -1;
  down.rotation.m[2][2] = 0;  // forward along -y
  frame.view->SetPerspectiveCamera(down, 1.0f, -1.0f);
  board.SetLocalTransform(CGeoTransform());
  board.angle = 0.0f;
  board.width = board.height = 1.0f;
  Draw(frame, {&board});
  EXPECT_NEAR(v[2].position[1] - v[1].position[1], 0.0f, 1e-6f);
  EXPECT_NEAR(v[2].position[2] - v[1].position[2], 2.0f, 1e-6f);
  board.upLock = 1;
  Draw(frame, {&board});
  EXPECT_NEAR(v[2].position[1] - v[1].position[1], 2.0f, 1e-6f);
  EXPECT_NEAR(v[2].position[2] - v[1].position[2], 0.0f, 1e-6f);

  // A copy draws the same quad with its own material over the same texture.
  std::unique_ptr<CDrwNode> copy(board.Clone(nullptr));
  auto& copied = static_cast<CDrwBillboardNode&>(*copy);
  EXPECT_EQ(copied.upLock, 1u);
  EXPECT_NE(&copied.GetMaterial(), &board.GetMaterial());
  EXPECT_EQ(copied.GetMaterial().block.byte1, 1u);
  EXPECT_FALSE(copied.GetMaterial().block.ownsTexture);
  EXPECT_EQ(copied.GetMesh().vertices[0].uv[0], 0.0f);
}
