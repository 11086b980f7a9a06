/*
 * Tests effect nodes that carry content, namely meshes, animated meshes and point lights, and the
 * skeleton an effect root can own. Model and RaiseTip produce a one-triangle model with a two-bone
 * skeleton and a clip that lifts the tip, and SetUp writes them to a temporary folder. Tests build
 * nodes directly or load them from effect XML, feed in values by parameter id or by track, and
 * read them back from the override material, the light or the tip's height. The resource pool is a
 * singleton whose count shows whether skeleton references were given back.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/GeoVector3.h"
#include "dsp/DrwResource.h"
#include "dsp/DrwResourcePool.h"
#include "dsp/DspStdMaterials.h"
#include "dsp/drw/DrwRenderList.h"
#include "dsp/sk/SkSkeleton.h"
#include "dsp/sk/SkSkeletonPose.h"
#include "fx/FxNodeLight.h"
#include "fx/FxNodeMaster.h"
#include "fx/FxNodeMesh.h"
#include "fx/FxTrack.h"
#include "content/DrwResourceWriter.h"
#include "support/DspTestDrwScene.h"
#include "content/DspTestMaterials.h"
#include "content/DspTestSkeletons.h"
#include "content/FxTestFiles.h"
#include "content/TempFolder.h"

namespace {

// A one-triangle model whose only material has the given type code (the
// textured one blends with 771 in the vertex colours), with a two-bone skeleton "root" / "tip".
std::string Model(uint16_t code) {
  STestMaterialRecord record;
  if (code == kDspMtlTextured) {
    record.words = {771};
    record.flags = CDspMaterial::kFlagCustom1;  // drawn in its vertices' colours
  }
  STestMeshBody body;
  body.parts.push_back({STestSubMesh{}, TestWriteMaterialRecord(record, code)});
  STestSkSkeleton skeleton;
  // Parents are given by index: -1 marks the root, and the tip hangs from bone 0.
  skeleton.bones = {{"root", -1}, {"tip", 0}};
  CTestDrwResourceWriter w;
  w.Add(0, "CDspMeshFile", TestWriteMeshBody(body));
  w.Add(0, "CSkSkeleton", TestWriteSkSkeleton(skeleton));
  return w.Build();
}

// A clip easing "tip" from (0, 0, 0) at phase 0 towards (0, 4, 0) at phase 1
// (where it loops back): 2 at 0.5, 3.375 at 0.75.
std::string RaiseTip() {
  STestSkClip clip;
  STestSkTrack t;
  // The track names its bone by hash, so this string must match the bone name in Model.
  t.hash = TestSkHash("tip");
  // The heights expected in the tests follow 4 * p * p * (3 - 2p): p = 0.75 gives 4 * 0.84375 =
  // 3.375, where a straight line would give 3.
  t.keys = {STestSkKey{0.0f, {0, 0, 0, 0}}, STestSkKey{1.0f, {0, 4, 0, 0}}};
  clip.tracks.push_back(t);
  return TestWriteSkClip(clip);
}

float TipHeight(const CSkSkeletonPose& pose) {
  const int32_t tip = pose.GetSkeleton()->FindBone("tip");
  // The bone's matrix is at entry tip + 1, and m[3][1] is the y of its translation row.
  return pose.GetBoneWorld()[tip + 1].m[3][1];
}

class FxNodeMeshTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder.WriteFile("textured.drs", Model(kDspMtlTextured));
    folder.WriteFile("plain.drs", Model(kDspMtlSingleColor));
    folder.WriteFile("raise.ska", RaiseTip());
  }
  std::unique_ptr<CFxNodeMaster> Load(const CTestFxEffectFile& fx) {
    // Successive calls overwrite the same fx.xml. Resource names inside it are found relative to
    // this folder.
    folder.WriteFile("fx.xml", fx.Xml());
    return std::make_unique<CFxNodeMaster>(folder / "fx.xml", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  }
  // The materials the node's render-list items draw with.
  std::vector<const CDspMaterial*> Drawn(CDrwNode& node, uint32_t pass = 1) {
    // Begin, AddNode and Finish run in this order before the items are read. The result holds
    // borrowed pointers, meant for comparing while the node lives.
    CDrwRenderList list(frame.view);
    list.Begin(nullptr, pass);
    list.AddNode(&node);
    list.Finish(1000.0f);
    std::vector<const CDspMaterial*> out;
    for (const SDrwRenderItem& item : list.GetItems()) out.push_back(item.material);
    return out;
  }

  CTestDrwFrame frame;
  CTestTempFolder folder;
};

TEST_F(FxNodeMeshTest, OnlyATexturedFirstMaterialIsTakenOverAndDrawn) {
  CFxNodeMesh textured(nullptr, folder / "textured.drs", nullptr, nullptr);
  ASSERT_TRUE(textured.DrawsOverride());
  EXPECT_EQ(textured.GetOverrideMaterial().block.blend, 771u);
  EXPECT_EQ(textured.GetOverrideMaterial().block.alphaRef, 0.01f);
  // The override does not own its texture, so the texture must be kept alive elsewhere for as long
  // as the override draws.
  EXPECT_FALSE(textured.GetOverrideMaterial().block.ownsTexture);
  EXPECT_TRUE(textured.GetFlags() & kDrwNodeDrawable);
  EXPECT_TRUE(textured.GetFlags() & kDrwNodeTerrainLit);
  // No shadow, pass-8 or depth list takes it.
  for (uint32_t pass : {2u, 8u, 64u}) EXPECT_TRUE(Drawn(textured, pass).empty()) << pass;
  // Alpha (id 5) leaves the vertex colours in use; the colour (id 4) below switches them off but
  // keeps the 0.25 factor.
  textured.ApplyFloat(5, 0.25f);
  EXPECT_EQ(textured.GetOverrideMaterial().block.useVertexColor, 1);
  textured.ApplyVector(4, {0.5f, 0.25f, 0.125f});
  EXPECT_EQ(textured.GetOverrideMaterial().block.factor, 0.25f);
  EXPECT_EQ(textured.GetOverrideMaterial().block.color1[2], 0.125f);
  EXPECT_EQ(textured.GetOverrideMaterial().block.useVertexColor, 0);  // the colour shows
  // This compares addresses: the item draws with the override itself, not with a copy of it.
  EXPECT_EQ(Drawn(textured), (std::vector<const CDspMaterial*>{&textured.GetOverrideMaterial()}));

  // Another first material: Alpha, AlphaTest and Color go to a material
  // that is never drawn.
  CFxNodeMesh plain(nullptr, folder / "plain.drs", nullptr, nullptr);
  EXPECT_FALSE(plain.DrawsOverride());
  plain.ApplyFloat(5, 0.25f);
  plain.ApplyFloat(44, 0.5f);
  // The value is stored all the same, although the list below draws with the model's own material.
  EXPECT_EQ(plain.GetOverrideMaterial().block.factor, 0.25f);
  const auto drawn = Drawn(plain);
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_NE(drawn[0], &plain.GetOverrideMaterial());
  EXPECT_EQ(drawn[0]->GetTypeId(), kDspMtlSingleColor);

  // A copy loads the file again and takes the material over anew.
  std::unique_ptr<CDrwNode> copy(textured.Clone(nullptr));
  auto* mesh = dynamic_cast<CFxNodeMesh*>(copy.get());
  ASSERT_NE(mesh, nullptr);
  EXPECT_TRUE(mesh->DrawsOverride());
  // The factor is back at 1: the 0.25 applied to the original is not carried into the clone.
  EXPECT_EQ(mesh->GetOverrideMaterial().block.factor, 1.0f);
  EXPECT_EQ(mesh->GetResourceName(), folder / "textured.drs");
}

TEST_F(FxNodeMeshTest, LoaderBuildsMeshesAnimatedMeshesAndLights) {
  CTestFxEffectFile fx;
  fx.Element("Mesh", {{"resource", "textured.drs"}, {"name", "m"}}).Track("Alpha", {{0, 0.5f}}).End();
  fx.Element("AnimatedMesh", {{"resource", "plain.drs"}, {"anim", "raise.ska"}}).End();
  fx.Element("Light", {{"range", "6"}, {"radiance", "2"}}).Track("HDR Exponent", {{0, 3}}).End();
  fx.Element("Mesh", {{"resource", "missing.drs"}}).End();
  const auto effect = Load(fx);
  // Four elements but three children: the mesh with the missing file adds none, and its name goes
  // to the log.
  ASSERT_EQ(effect->GetChildren().GetCount(), 3u);
  auto* mesh = dynamic_cast<CFxNodeMesh*>(effect->GetChildren()[0]);
  auto* animated = dynamic_cast<CFxNodeAnimatedMesh*>(effect->GetChildren()[1]);
  auto* light = dynamic_cast<CFxNodeLight*>(effect->GetChildren()[2]);
  ASSERT_TRUE(mesh && animated && light);
  EXPECT_EQ(mesh->GetName(), "m");
  // The single-key Alpha track has already been applied by the load, with no update run; so has
  // the light's HDR Exponent, which shows up as its tag.
  EXPECT_EQ(mesh->GetOverrideMaterial().block.factor, 0.5f);
  EXPECT_EQ(animated->GetAnimationFile(), folder / "raise.ska");
  const SDspPointLight& l = light->GetLight();
  EXPECT_EQ(l.range, 6.0f);
  EXPECT_EQ(l.intensity, 2.0f);
  EXPECT_EQ(l.color[0], 1.0f);
  EXPECT_EQ(l.color[1], 0.0f);
  EXPECT_EQ(light->GetTag(), 3.0f);
  EXPECT_EQ(light->GetResourceName(), "");
  EXPECT_GE(frame.display.CountLogLines("missing.drs"), 1u);

  SFxNodeDescription d;
  light->DescribeParameters(d);
  EXPECT_EQ(d.typeName, "Light");
  ASSERT_EQ(d.parameters.size(), 5u);
  EXPECT_EQ(d.parameters[4].id, 59u);
}

TEST_F(FxNodeMeshTest, TracksDriveTheLightAndItFollowsItsTranslation) {
  SDspPointLight desc;
  desc.range = 2.0f;
  CFxNodeLight light(nullptr, desc, nullptr, nullptr);
  auto* translate = new CFxTrackVector3(0);
  // Two equal keys hold the light at (1, 2, 3) whatever the time.
  translate->SetKey(0.0f, {1.0f, 2.0f, 3.0f});
  translate->SetKey(1.0f, {1.0f, 2.0f, 3.0f});
  light.AddTrack(translate);
  light.ApplyFloat(9, 5.0f);
  light.ApplyFloat(40, 0.5f);
  light.ApplyVector(4, {0.0f, 1.0f, 0.0f});
  light.ApplyVector(2, {9.0f, 9.0f, 9.0f});  // not a light parameter
  SFxContext context;
  light.SetContext(&context);
  EXPECT_TRUE(light.UpdateTree(frame.view, 1));
  EXPECT_EQ(light.GetLight().range, 5.0f);
  EXPECT_EQ(light.GetLight().intensity, 0.5f);
  EXPECT_EQ(light.GetLight().color[1], 1.0f);
  // An axis still 1 long shows that the ignored vector of nines did not reach the transform.
  EXPECT_EQ(light.GetLocalTransform().rotation.Row(0).x, 1.0f);
  EXPECT_EQ(light.GetLight().position[2], 3.0f);
  // The box is the position plus and minus the range set above: on x, 1 - 5 = -4 to 1 + 5 = 6. The
  // initial range of 2 would give -1 to 3.
  EXPECT_EQ(light.GetLightBox(), CGeoBox(-4, -3, -2, 6, 7, 8));
}

TEST_F(FxNodeMeshTest, AnimTrackPosesTheAnimatedMeshAndCopiesReadTheClipAgain) {
  CFxNodeAnimatedMesh node(nullptr, folder / "plain.drs", folder / "raise.ska", nullptr, nullptr);
  ASSERT_NE(node.GetAnimation(), nullptr);
  // Id 3 is the clip phase, and applying it poses the skeleton at once, without an update.
  node.ApplyFloat(3, 0.5f);
  EXPECT_EQ(node.GetPhase(), 0.5f);
  EXPECT_NEAR(TipHeight(*node.GetPose()), 2.0f, 1e-5f);

  std::unique_ptr<CDrwNode> copy(node.Clone(nullptr));
  auto* animated = dynamic_cast<CFxNodeAnimatedMesh*>(copy.get());
  ASSERT_NE(animated, nullptr);
  // The clone has a clip object of its own and starts again at phase 0, not at the original's 0.5.
  EXPECT_NE(animated->GetAnimation(), node.GetAnimation());
  EXPECT_EQ(animated->GetPhase(), 0.0f);
  animated->ApplyFloat(3, 0.75f);
  EXPECT_NEAR(TipHeight(*animated->GetPose()), 3.375f, 1e-5f);
  // Posing the clone must not move the original, so they cannot share a pose.
  EXPECT_NEAR(TipHeight(*node.GetPose()), 2.0f, 1e-5f);

  // Without a clip the pose stays in its bind pose.
  CFxNodeAnimatedMesh still(nullptr, folder / "plain.drs", "", nullptr, nullptr);
  EXPECT_EQ(still.GetAnimation(), nullptr);
  still.ApplyFloat(3, 1.0f);
  EXPECT_EQ(TipHeight(*still.GetPose()), 0.0f);
}

TEST_F(FxNodeMeshTest, TheOwnSkeletonIsPosedCopiedAndCarriesLinkedNodes) {
  // Both attributes are needed: with the skeleton alone no pose is made, as the end of this test
  // shows.
  CTestFxEffectFile fx({{"skeleton", "plain.drs"}, {"anim", "raise.ska"}});
  fx.Element("Light", {{"range", "1"}}, {{"slot", "tip"}}).End();
  fx.Track("Anim", {{0, 0.75f}});
  const auto prototype = Load(fx);
  CSkSkeletonPose* pose = prototype->GetSkeletonPose();
  ASSERT_NE(pose, nullptr);
  EXPECT_EQ(prototype->GetOwnContext().ownSkeleton, pose);
  EXPECT_EQ(prototype->GetSkeletonFile(), folder / "plain.drs");
  // The constant Anim track poses it at once.
  EXPECT_NEAR(TipHeight(*pose), 3.375f, 1e-5f);
  ASSERT_EQ(prototype->GetChildren().GetCount(), 1u);

  {
    std::unique_ptr<CFxNodeMaster> copy(prototype->CloneMaster(nullptr));
    ASSERT_NE(copy->GetSkeletonPose(), nullptr);
    EXPECT_NE(copy->GetSkeletonPose(), pose);
    // The copy's context has to point at its own pose; with the prototype's pose there, the copy's
    // linked nodes would follow the wrong skeleton.
    EXPECT_EQ(copy->GetOwnContext().ownSkeleton, copy->GetSkeletonPose());
    ASSERT_TRUE(copy->UpdateTree(frame.view, 1));
    // The light rides the tip bone of the copy's own pose, which the
    // constant Anim track posed again.
    auto* light = dynamic_cast<CFxNodeLight*>(copy->GetChildren()[0]);
    ASSERT_NE(light, nullptr);
    EXPECT_NEAR(light->GetWorldTransform().translation.y, 3.375f, 1e-5f);
  }
  // One pool reference per pose: the prototype's remains.
  prototype->ReleaseSkeleton();
  EXPECT_EQ(prototype->GetOwnContext().ownSkeleton, nullptr);
  EXPECT_EQ(CDrwResourcePool::Instance()->GetCount(), 0u);

  // A root without "anim" loads no skeleton; a missing one ends the load.
  CTestFxEffectFile half(TestFxAttributes{{"skeleton", "plain.drs"}});
  half.Element("Light").End();
  EXPECT_EQ(Load(half)->GetSkeletonPose(), nullptr);
  CTestFxEffectFile missing({{"skeleton", "plain.drs"}, {"anim", "gone.ska"}});
  missing.Element("Light").End();
  const auto empty = Load(missing);
  // A missing clip costs the effect its skeleton as well, keeps the light from being created and
  // leaves nothing behind in the pool.
  EXPECT_EQ(empty->GetSkeletonPose(), nullptr);
  EXPECT_EQ(empty->GetChildren().GetCount(), 0u);
  EXPECT_EQ(CDrwResourcePool::Instance()->GetCount(), 0u);
}

TEST(DrwNodeDrawMode, ModesSetTheDrawableAndShadowBits) {
  struct SCase {
    int32_t mode;
    bool drawable;
    bool shadow;
  };
  // The mode is not a bit mask: 4 and -1, which lie outside 0 to 3, act like 2 and give a shadow
  // without drawing.
  for (const SCase& c : {SCase{3, true, true}, SCase{0, false, false}, SCase{1, true, false},
                         SCase{2, false, true}, SCase{4, false, true}, SCase{-1, false, true}}) {
    SCOPED_TRACE(c.mode);
    // The static node carries its flags from case to case, so SetDrawMode must clear bits as well
    // as set them: mode 0 follows mode 3, which set both.
    static CDrwNode node(nullptr, nullptr);
    node.SetDrawMode(c.mode);
    EXPECT_EQ((node.GetFlags() & kDrwNodeDrawable) != 0, c.drawable);
    EXPECT_EQ((node.GetFlags() & kDrwNodeShadowMap) != 0, c.shadow);
  }
}

}  // namespace
