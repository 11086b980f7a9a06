/*
 * Drives the render list from offered nodes to recorded draws. Between Begin and Finish, AddNode
 * takes in roots; the list expands them into entries, gives these draw-parameter records, and
 * turns their materials' passes into items with sorted keys. The Render calls then submit ranges
 * of those keys, and the test materials append what they are asked to draw to a shared vector.
 * Tests look at the tables in between as well as at the draws. The last test covers the point
 * light source, whose entry in the scene's index is where the list finds lights.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "base/GeoTransform.h"
#include "dsp/DspDrawParams.h"
#include "dsp/DspMesh.h"
#include "dsp/DspView.h"
#include "dsp/drw/DrwLightSource.h"
#include "dsp/drw/DrwNodeLink.h"
#include "dsp/drw/DrwRenderList.h"
#include "dsp/dx9/DspBaseMainDX9.h"
#include "support/DspTestRecordDisplay.h"
#include "support/DspTestDrwScene.h"
#include "support/DspTestNodeTree.h"

namespace {

const CGeoBox kUnitBox(-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f);

// A frame, a scene, a unit mesh (box -0.5 .. 0.5) and the list's roots.
struct SListFixture : CTestDrwFrame {
  // Declared before the roots, and so destroyed after the nodes, which hold a pointer to it.
  CTestDrwScene scene;
  std::vector<STestDrwDraw> draws;
  CDspMesh mesh;
  std::unique_ptr<CDrwRenderList> list;
  std::vector<std::unique_ptr<CDrwNode>> roots;

  explicit SListFixture(uint32_t maxShader = 0) : CTestDrwFrame(maxShader) {
    list = std::make_unique<CDrwRenderList>(view);
  }
  // The list goes first because its entries point to the nodes that roots owns.
  ~SListFixture() {
    list.reset();
    roots.clear();
  }
  // A drawable root at a position drawing `mesh` with the materials.
  CTestDrwDrawNode& Node(const CGeoVector3& at, std::vector<CDspMaterial*> materials = {}) {
    // The node lives on the heap, so the returned reference stays valid when later calls make the
    // roots vector grow.
    auto node = std::make_unique<CTestDrwDrawNode>(&scene, nullptr, kUnitBox);
    node->SetLocalTransform(TestDrwAt(at));
    for (CDspMaterial* m : materials) node->draws.push_back({&mesh, m});
    roots.push_back(std::move(node));
    return static_cast<CTestDrwDrawNode&>(*roots.back());
  }
  CTestDrwDrawNode& Child(CDrwNode& parent, std::vector<CDspMaterial*> materials = {}) {
    // Owned through its link: the child dies with its parent and is not put in roots. With no
    // transform set, it sits at the parent's position.
    auto* node = new CTestDrwDrawNode(&scene, new CDrwNodeLinkDefault(&parent), kUnitBox);
    for (CDspMaterial* m : materials) node->draws.push_back({&mesh, m});
    return *node;
  }
  // Begin, offer every root, finish.
  void Prepare(uint32_t passMask = 1, float fade = 1000.0f) {
    list->Begin(&scene, passMask);
    for (auto& r : roots) {
      // UpdateTree skips a frame number it has already seen, so the number rises per root. The
      // world transform is brought up to date before AddNode offers the node to the list.
      r->UpdateTree(view, ++frame);
      r->UpdateWorldTransform();
      list->AddNode(r.get());
    }
    list->Finish(fade);
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> out;
    for (const STestDrwDraw& d : draws) out.push_back(d.material + (d.pass == 96 ? "/normals" : ""));
    return out;
  }
  std::vector<uint32_t> Priorities() const {
    std::vector<uint32_t> out;
    for (const SDrwRenderKey& k : list->GetKeys()) out.push_back(k.priority);
    return out;
  }
  uint64_t frame = 100;
};

}  // namespace

TEST(DrwRenderList, ExpansionSkipsUndrawnRootsAndChildrenOutsideThePassWithTheirSubtree) {
  SListFixture f;
  CTestDrwMaterial a("a", {1024}, &f.draws), b("b", {1024}, &f.draws), c("c", {1024}, &f.draws),
      d("d", {1024}, &f.draws);
  CTestDrwDrawNode& root = f.Node({0, 0, 5}, {&a});
  root.RemoveFlags(kDrwNodeDrawable);
  CTestDrwDrawNode& shown = f.Child(root, {&b});
  CTestDrwDrawNode& otherPass = f.Child(root, {&c});
  otherPass.SetPassMask(2);
  f.Child(otherPass, {&d});  // would match the pass, skipped with its parent
  // A plain group node has no entry; its drawable child hangs below the root's entry.
  CTestDrwDrawNode& group = f.Child(root);
  group.RemoveFlags(kDrwNodeDrawable);
  CTestDrwDrawNode& grandchild = f.Child(group, {&d});
  f.Prepare();

  const auto& entries = f.list->GetEntries();
  // The undrawn root keeps entry 0 with a null node, so that its children have a parent index to
  // refer to. The nested group adds no entry, and its child refers to entry 0 as well.
  ASSERT_EQ(entries.GetCount(), 3u);
  EXPECT_EQ(entries[0].node, nullptr);
  EXPECT_EQ(entries[1].node, &shown);
  EXPECT_EQ(entries[1].parent, 0);
  EXPECT_EQ(entries[2].node, &grandchild);
  EXPECT_EQ(entries[2].parent, 0);
  f.list->RenderAll();
  EXPECT_EQ(f.Names(), (std::vector<std::string>{"b", "d"}));
  // Counts the roots passed to AddNode, not the children found by expansion.
  EXPECT_EQ(f.list->GetStatistics().nodesOffered, 1u);
}

TEST(DrwRenderList, FogOfWarKeepsRaisesOrDropsRootsByTheirFlags) {
  struct SCase {
    // Without a fog flag a low visibility is raised, 20 to 80, while 100 stays. With
    // kDrwNodeFogMayHide 20 drops the root, but 40 is kept and stored unraised. With
    // kDrwNodeFogHidden 100 is still too little and 200 is enough. A dropped root keeps its entry,
    // with a null node.
    uint32_t visibility, flags;
    bool kept;
    uint32_t stored;
  } cases[] = {
      {100, 0, true, 100},
      {20, 0, true, 80},
      {20, kDrwNodeFogMayHide, false, 0},
      {100, kDrwNodeFogHidden, false, 0},
      {200, kDrwNodeFogHidden | kDrwNodeFogMayHide, true, 200},
      {40, kDrwNodeFogMayHide, true, 40},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.visibility) + " flags " + std::to_string(c.flags));
    SListFixture f;
    f.scene.fogOfWar = true;
    f.scene.visibility = [&](const CGeoVector3&) { return c.visibility; };
    CTestDrwMaterial m("m", {1024}, &f.draws);
    CTestDrwDrawNode& n = f.Node({0, 0, 5}, {&m});
    // SetFlags replaces the defaults, so the fog flags present are exactly those of the case.
    n.SetFlags(kDrwNodeEnabled | kDrwNodeDrawable | c.flags);
    f.Prepare();
    ASSERT_EQ(f.list->GetEntries().GetCount(), 1u);
    EXPECT_EQ(f.list->GetEntries()[0].node != nullptr, c.kept);
    if (c.kept) {
      EXPECT_EQ(f.list->GetEntries()[0].visibility, c.stored);
    }
  }

  // The probe is the box centre plus the offset turned with the node; without
  // the fog-of-war feature nothing is asked and everything is seen.
  SListFixture f;
  f.scene.fogOfWar = true;
  f.scene.visibility = [](const CGeoVector3&) { return 0u; };
  CTestDrwMaterial m("m", {1024}, &f.draws);
  CTestDrwDrawNode& n = f.Node({0, 0, 0}, {&m});
  CGeoTransform turned = TestDrwAt({3, 0, 5});
  turned.rotation.m[0][0] = 0;
  turned.rotation.m[0][2] = -1;  // x axis onto -z
  turned.rotation.m[2][0] = 1;
  turned.rotation.m[2][2] = 0;
  n.SetLocalTransform(turned);
  n.SetProbeOffset({2, 0, 0});
  f.Prepare();
  // The box centre is the node's position (3, 0, 5). The turn takes the offset (2, 0, 0) to (0, 0,
  // -2), which puts the probe at (3, 0, 3).
  ASSERT_EQ(f.scene.fogProbes.size(), 1u);
  EXPECT_NEAR(f.scene.fogProbes[0].x, 3.0f, 1e-6f);
  EXPECT_NEAR(f.scene.fogProbes[0].z, 3.0f, 1e-6f);
  f.SetFeatures(f.display.Main().GetEnabledSettings().features & ~0x10u);
  f.Prepare();
  EXPECT_EQ(f.scene.fogProbes.size(), 1u);
  EXPECT_EQ(f.list->GetEntries()[0].visibility, 255u);
  EXPECT_NE(f.list->GetEntries()[0].node, nullptr);
}

TEST(DrwRenderList, KeysSortByPriorityAndMaterialThenDepthFarthestFirstWhenBlended) {
  SListFixture f;
  CTestDrwMaterial twoPass("two", {1024, 5120}, &f.draws, 7);
  CTestDrwMaterial earlierType("early", {1024}, &f.draws, 3);
  CTestDrwDrawNode& nearNode = f.Node({0, 0, 5}, {&twoPass});
  CTestDrwDrawNode& farNode = f.Node({0, 0, 20}, {&twoPass, &earlierType});
  f.Prepare();

  const auto& keys = f.list->GetKeys();
  // Two passes for the near node and three for the far one, which carries a second material.
  ASSERT_EQ(keys.GetCount(), 5u);
  // Bucket 1: type 3 before type 7, then by rising depth; bucket 5 by falling depth.
  EXPECT_EQ(f.list->GetItems()[keys[0].item].material, &earlierType);
  EXPECT_EQ(f.list->GetItems()[keys[1].item].node, &nearNode);
  EXPECT_EQ(f.list->GetItems()[keys[2].item].node, &farNode);
  EXPECT_EQ(f.list->GetItems()[keys[3].item].node, &farNode);
  EXPECT_EQ(f.list->GetItems()[keys[4].item].node, &nearNode);
  EXPECT_FLOAT_EQ(keys[1].depth, 5.5f);  // far side of the unit mesh
  // Blended draws store the depth negated, so one ascending sort puts the farthest first: -20.5
  // comes before -5.5.
  EXPECT_FLOAT_EQ(keys[3].depth, -20.5f);
  EXPECT_EQ(f.Priorities(), (std::vector<uint32_t>{1024, 1024, 1024, 5120, 5120}));
  // A bit stands for 1024 priorities: 1024 sets bit 1 and 5120 sets bit 5.
  EXPECT_EQ(f.list->GetBucketBits(), (1u << 1) | (1u << 5));
  // The two extremes use the radius of the bounding sphere, whereas the key depths above use the
  // mesh's half depth of 0.5.
  EXPECT_FLOAT_EQ(f.list->GetFarthestFarDepth(), 20.0f + nearNode.GetBounds().sphere[0].radius);
  EXPECT_FLOAT_EQ(f.list->GetNearestNearDepth(), 5.0f - nearNode.GetBounds().sphere[0].radius);
  for (uint32_t k = 0; k < CDrwRenderList::kBucketTableSize; ++k) {
    // A table slot spans 256 priorities and holds the index of the first key at or above k * 256.
    // Slot 4 is 1024, so slots up to it start at key 0; slot 0x14 is 5120, where key 3 begins;
    // past that the value is the key count, 5.
    const uint32_t expected = k <= 4 ? 0 : (k <= 0x14 ? 3 : 5);
    EXPECT_EQ(f.list->GetBucketStart(k), expected) << k;
  }
  EXPECT_EQ(f.list->GetStatistics().drawParams, 2u);
  EXPECT_EQ(f.list->GetStatistics().items, 5u);
}

TEST(DrwRenderList, TranslucencyPalettesAndLightsAdjustThePriority) {
  SListFixture f;
  CTestDrwMaterial opaque("opaque", {1024}, &f.draws);
  CTestDrwDrawNode& translucent = f.Node({0, 0, 5}, {&opaque});
  translucent.SetOpacity(0.5f);
  CTestDrwDrawNode& lit = f.Node({0, 0, 8}, {&opaque});
  const SDspBonePalette palette;
  lit.draws[0].palette = &palette;
  for (int i = 0; i < 3; ++i) {
    SDspPointLight light;
    // At the node's position, reaching 1 around it.
    new CDrwLightSourcePoint(light, &f.scene, new CDrwNodeLinkDefault(&lit));
  }
  f.Prepare();

  ASSERT_EQ(f.list->GetKeys().GetCount(), 2u);
  const SDrwRenderKey& first = f.list->GetKeys()[0];
  const SDrwRenderKey& second = f.list->GetKeys()[1];
  // 19 is 16 for the bone palette plus 3 for the lights that reach the node. These low bits keep
  // the key in bucket 1 but sort it behind plain draws of priority 1024.
  EXPECT_EQ(first.priority, 1024u | 19u);
  EXPECT_EQ(f.list->GetItems()[first.item].node, &lit);
  // Moved among the blended draws, still by rising depth.
  EXPECT_EQ(second.priority, 0x1400u);
  // The depth keeps its positive sign: the material's own priority is opaque, and the node's
  // opacity moved the priority without negating the depth.
  EXPECT_FLOAT_EQ(second.depth, 5.5f);
  EXPECT_EQ(f.list->GetBucketBits(), (1u << 1) | (1u << 5));

  f.list->RenderAll();
  ASSERT_EQ(f.draws.size(), 2u);
  EXPECT_EQ(f.draws[0].skinned, 1u);
  EXPECT_EQ(f.draws[0].params->palette, &palette);
  EXPECT_EQ(f.draws[1].skinned, 0u);
  EXPECT_FLOAT_EQ(f.draws[1].opacity, 0.5f);
}

TEST(DrwRenderList, SubmissionsDrawTheirRangeOnlyAfterFinish) {
  SListFixture f;
  CTestDrwMaterial p0("p1023", {1023}, &f.draws), p1("p1024", {1024}, &f.draws), p2("p2048", {2048}, &f.draws),
      p3("p3071", {3071}, &f.draws), p4("p3072", {3072}, &f.draws);
  CTestDrwDrawNode& n = f.Node({0, 0, 5}, {&p0, &p1, &p2, &p3, &p4});
  CTestDrwDrawNode& far = f.Node({0, 0, 50}, {&p2});
  far.SetRenderClassMask(2);

  // Nothing before the first Finish, nor between Begin and Finish.
  f.list->RenderAll();
  f.list->RenderRange(~0u, 0, 0x2400);
  f.list->Begin(&f.scene, 1);
  f.list->AddNode(&n);
  f.list->RenderAll();
  EXPECT_TRUE(f.draws.empty());

  f.Prepare();
  // The range includes its start and excludes its end: 1024 and 3071 are drawn, 1023 and 3072 are
  // not. p2048 appears once per node.
  f.list->RenderRange(~0u, 1024, 3072);
  EXPECT_EQ(f.Names(), (std::vector<std::string>{"p1024", "p2048", "p2048", "p3071"}));
  f.draws.clear();
  f.list->RenderRange(1, 1024, 3072);  // the far node's class is 2
  EXPECT_EQ(f.Names(), (std::vector<std::string>{"p1024", "p2048", "p3071"}));
  f.draws.clear();
  // The limit of 30 lets the node at depth 5 through and holds back the one at 50.
  f.list->RenderRangeNear(~0u, 2048, 2304, 30.0f);
  EXPECT_EQ(f.Names(), (std::vector<std::string>{"p2048"}));
  f.draws.clear();
  // 0: the farthest far depth, beyond the far node's nearer depth.
  f.list->RenderRangeNear(~0u, 2048, 2304, 0.0f);
  EXPECT_EQ(f.Names(), (std::vector<std::string>{"p2048", "p2048"}));
  f.draws.clear();
  // Class mask 0x80 draws in the normals pass, and the view stays there.
  far.SetRenderClassMask(0x80);
  f.Prepare();
  // The near node also has a p2048 item, but its class mask of 1 shares no bit with 0x80.
  f.list->RenderRange(0x80, 0, 0x2400);
  EXPECT_EQ(f.Names(), (std::vector<std::string>{"p2048/normals"}));
  EXPECT_EQ(f.view->GetPass(), uint32_t(kDspPassNormals));
  f.view->SetPass(kDspPassColor);

  // An empty list: every bucket at 0, nothing drawn.
  f.draws.clear();
  f.list->Begin(&f.scene, 1);
  f.list->Finish(0.0f);
  for (uint32_t k = 0; k < CDrwRenderList::kBucketTableSize; ++k) EXPECT_EQ(f.list->GetBucketStart(k), 0u);
  f.list->RenderAll();
  f.list->RenderRange(~0u, 0, 0x2400);
  EXPECT_TRUE(f.draws.empty());
}

// A pass that draws only behind what is drawn gets the near keys whose boxes
// may lie behind an occluder of the class and range asked for: not those
// beside it on the screen, nor those before it, nor behind an occluder of
// another class or range; nothing without occluders.
TEST(DrwRenderList, BehindSubmissionsDrawOnlyKeysThatAnOccluderMayHide) {
  SListFixture f;
  CTestDrwMaterial wall("wall", {1024}, &f.draws), late("late", {3072}, &f.draws), other("other", {1024}, &f.draws);
  CTestDrwMaterial hidden("hidden", {2048}, &f.draws), beside("beside", {2048}, &f.draws),
      before("before", {2048}, &f.draws), edge("edge", {2048}, &f.draws), past("past", {2048}, &f.draws);
  f.Node({0, 0, 10}, {&wall}).SetRenderClassMask(4);
  f.Node({-20, 0, 10}, {&late}).SetRenderClassMask(4);   // past the range: hides nothing
  f.Node({20, 0, 10}, {&other}).SetRenderClassMask(1);   // another class: hides nothing
  f.Node({0, 0, 20}, {&hidden}).SetRenderClassMask(2);
  f.Node({5, 0, 20}, {&beside}).SetRenderClassMask(2);
  f.Node({0, 0, 4}, {&before}).SetRenderClassMask(2);
  // With the camera at the origin, the wall covers x/z up to 0.5 / 9.5 = 0.053. This box's inner
  // far corner lies at 0.9 / 20.5 = 0.044, inside that, although its centre at 1.4 / 20 = 0.07 is
  // outside. For the node at x = 5 the same corner gives 0.22.
  f.Node({1.4f, 0, 20}, {&edge}).SetRenderClassMask(2);  // its box's corner reaches behind the wall
  // These two stand straight behind "late" and "other", as 40 / 20 equals 20 / 10, so they would
  // be drawn if either of those counted as an occluder.
  f.Node({-40, 0, 20}, {&past}).SetRenderClassMask(2);
  f.Node({40, 0, 20}, {&past}).SetRenderClassMask(2);
  f.Prepare();
  // Class 2 is drawn, and class 4 within priorities 0 to 3072 may hide it. The end is exclusive,
  // which rules out "late" at exactly 3072.
  f.list->RenderRangeNearBehind(2, 0, 7168, 0.0f, 4, 0, 3072);
  std::vector<std::string> drawn = f.Names();
  // Both keys share priority and depth, so their order is not part of what is tested.
  std::sort(drawn.begin(), drawn.end());
  EXPECT_EQ(drawn, (std::vector<std::string>{"edge", "hidden"}));
  f.draws.clear();
  f.list->RenderRangeNearBehind(2, 0, 7168, 0.0f, 8, 0, 3072);
  EXPECT_TRUE(f.draws.empty());
}

TEST(DrwRenderList, PrioritiesPastTheBucketTableShareItsLastBucketAndAreLoggedOnce) {
  SListFixture f;
  CTestDrwMaterial high("high", {0x2600}, &f.draws), higher("higher", {0xFF00}, &f.draws),
      last("last", {0x2400}, &f.draws);
  f.Node({0, 0, 5}, {&high, &higher, &last});
  f.Prepare();
  f.Prepare();
  EXPECT_EQ(f.list->GetBucketStart(36), 0u);
  // 0x2400 / 1024 is 9, and 0x2600 falls there too. 0xFF00 would give bit 63 and is held at 9
  // instead.
  EXPECT_EQ(f.list->GetBucketBits(), 1u << 9);
  // Sharing a bucket does not merge the keys: they still sort by their full priority, so 0x2400
  // comes before 0x2600 and 0xFF00.
  f.list->RenderRange(~0u, 0x2400, 0x10000);
  EXPECT_EQ(f.Names(), (std::vector<std::string>{"last", "high", "higher"}));
  EXPECT_EQ(f.display.CountLogLines("beyond the bucket table"), 1u);
}

TEST(DrwRenderList, DrawParametersCarryTheSceneFadeAndSharedRecords) {
  SListFixture f;
  CTestDrwMaterial m("m", {1024}, &f.draws);
  CTestDrwDrawNode& root = f.Node({0, 0, 10}, {&m});
  root.SetFadeFactor(0.5f);
  root.AddFlags(kDrwNodeShadowMap);
  CTestDrwDrawNode& sharing = f.Child(root, {&m});
  sharing.AddFlags(kDrwNodeSharesParent);
  f.Prepare(1, 10.0f);  // fade distance at the node's centre: half faded

  const auto& e = f.list->GetEntries();
  ASSERT_EQ(e.GetCount(), 2u);
  // The child names its parent's record instead of getting a copy, so two entries need one record.
  EXPECT_EQ(e[1].paramIndex, e[0].paramIndex);
  EXPECT_EQ(f.list->GetStatistics().drawParams, 1u);
  const SDspDrawParams& p = f.list->GetDrawParams(e[0].paramIndex);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(p.directional[i], f.scene.directional[i]);
  EXPECT_EQ(p.scene, &f.scene.context);
  EXPECT_FLOAT_EQ(p.scales[2], 0.5f);
  // Near depth 9.5, half depth 0.5: t = (fade - 9.5) / 0.5.
  EXPECT_FLOAT_EQ(p.opacity, 1.0f);
  EXPECT_FLOAT_EQ(e[0].farDepth, 10.5f);
  EXPECT_EQ(e[0].centreFromCamera, CGeoVector3(0, 0, 10));
  // t is (9.75 - 9.5) / 0.5 = 0.5. The distance of 10 used before gives 1, fully opaque, and 9
  // gives -1, which is held at 0.
  f.Prepare(1, 9.75f);
  EXPECT_FLOAT_EQ(f.list->GetDrawParams(0).opacity, 0.5f);
  f.Prepare(1, 9.0f);
  EXPECT_FLOAT_EQ(f.list->GetDrawParams(0).opacity, 0.0f);

  // The shadow map reaches the marked records only.
  CTestDrwDrawNode& receiverless = f.Node({0, 0, 20}, {&m});
  f.Prepare();
  float matrix[16];
  for (int i = 0; i < 16; ++i) matrix[i] = static_cast<float>(i + 2);
  auto* texture = reinterpret_cast<CDspTexture*>(&receiverless);  // only compared
  // Writes into records that Finish has already built, so it comes after Prepare. Record 0 belongs
  // to the marked root and its sharing child, record 1 to the unmarked node.
  f.list->SetShadowMap(texture, matrix);
  EXPECT_EQ(f.list->GetDrawParams(0).shadowMap, texture);
  EXPECT_EQ(f.list->GetDrawParams(0).shadowMatrix[3][3], 17.0f);
  EXPECT_EQ(f.list->GetDrawParams(1).shadowMap, nullptr);

  // Shadow-map and depth passes: opacity only, one record per entry.
  sharing.SetOpacity(0.25f);
  f.Prepare(2);
  // Pass mask 2 turns record sharing off, so the three entries get three records. Records of roots
  // come before those of children, which makes the sharing child number 2.
  EXPECT_EQ(f.list->GetStatistics().drawParams, 3u);
  EXPECT_FLOAT_EQ(f.list->GetDrawParams(2).opacity, 0.25f);
  EXPECT_EQ(f.list->GetDrawParams(2).scene, nullptr);
  EXPECT_EQ(f.list->GetDrawParams(2).directional[3], 0.0f);
}

TEST(DrwRenderList, SharingWithAnUndrawnParentGetsAnOwnRecord) {
  SListFixture f;
  CTestDrwMaterial m("m", {1024}, &f.draws);
  CTestDrwDrawNode& root = f.Node({0, 0, 10});
  root.RemoveFlags(kDrwNodeDrawable);
  f.Child(root, {&m}).AddFlags(kDrwNodeSharesParent);
  f.Prepare();
  ASSERT_EQ(f.list->GetEntries().GetCount(), 2u);
  // The undrawn parent has an entry but no record to share, so the child gets a full one, scene
  // context included.
  EXPECT_EQ(f.list->GetStatistics().drawParams, 1u);
  EXPECT_EQ(f.list->GetDrawParams(f.list->GetEntries()[1].paramIndex).scene, &f.scene.context);
}

TEST(DrwRenderList, PointLightsComeFromTheObjectIndexUpToTheQualityLevel) {
  // The shader-model-1 device supports quality level 2.
  SListFixture f(0x104);
  ASSERT_EQ(f.display.Main().GetSupportedSettings().qualityLevel, 2u);
  CTestDrwMaterial m("m", {1024}, &f.draws);
  CTestDrwDrawNode& lit = f.Node({0, 0, 10}, {&m});
  // Declared after the fixture, so the lights are destroyed, and leave the scene's index, while
  // the scene still exists.
  std::vector<std::unique_ptr<CDrwLightSourcePoint>> lights;
  // The node's box spans z 9.5 to 10.5. With range 2 the first three lights reach it, the third
  // covering 9 to 13, and the one at 40 does not. Quality level 2 then cuts three to two.
  for (float z : {10.0f, 10.5f, 11.0f, 40.0f}) {
    SDspPointLight light;
    light.position[2] = z;
    light.range = 2.0f;
    lights.push_back(std::make_unique<CDrwLightSourcePoint>(light, &f.scene, nullptr));
  }
  f.Prepare();
  const SDspDrawParams& p = f.list->GetDrawParams(0);
  ASSERT_EQ(p.pointLightCount, 2u);
  EXPECT_FLOAT_EQ(p.pointLights[0].position[2], 10.0f);
  EXPECT_FLOAT_EQ(p.pointLights[1].position[2], 10.5f);
  EXPECT_FLOAT_EQ(p.pointLights[0].exponent, 0.35f);
  // The low bits carry the light count, here 2 and without the 16 of a palette.
  EXPECT_EQ(f.list->GetKeys()[0].priority, 1024u | 2u);

  f.list->SetPointLightSwitch(false);
  f.Prepare();
  EXPECT_EQ(f.list->GetDrawParams(0).pointLightCount, 0u);
  f.list->SetPointLightSwitch(true);
  // Below visibility 128 no light is asked for.
  f.scene.fogOfWar = true;
  // 100 is high enough to be stored as it is, so the node is still drawn, just without point
  // lights.
  f.scene.visibility = [](const CGeoVector3&) { return 100u; };
  f.Prepare();
  EXPECT_EQ(f.list->GetDrawParams(0).pointLightCount, 0u);
  // Own setup: the node fills its record, nothing else is applied.
  f.scene.fogOfWar = false;
  lit.AddFlags(kDrwNodeOwnDrawParams);
  f.Prepare();
  EXPECT_EQ(f.list->GetDrawParams(0).pointLightCount, 0u);
  EXPECT_EQ(f.list->GetDrawParams(0).scene, nullptr);
}

TEST(DrwRenderList, TerrainAndSkyLightTheirEntries) {
  SListFixture f;
  f.SetFeatures(0x1);  // lighting without per-entry light sets
  f.scene.terrain = true;
  f.scene.occlusion = 0.5f;
  f.scene.shadow = 0.25f;
  f.scene.terrainValues[1][3] = 9.0f;
  f.scene.sky = true;
  f.scene.lightSet = {3, 0.5f, 2.0f, 3.0f};
  CTestDrwMaterial m("m", {1024}, &f.draws);
  f.Node({0, 0, 10}, {&m});  // drawable flags: terrain-lit and fog-darkened
  CTestDrwDrawNode& own = f.Node({0, 0, 12}, {&m});
  own.AddFlags(kDrwNodeOwnDrawParams);
  f.Prepare();

  const SDspDrawParams& p = f.list->GetDrawParams(0);
  EXPECT_EQ(p.directional[0], 1.0f);  // the direction stays
  // The scene's directional values count up from 1, so element 3 is 4 and element 9 is 10.
  // Occlusion scales both, to 2 and 5; the shadow value then scales element 9 alone, to 1.25.
  EXPECT_EQ(p.directional[3], 4.0f * 0.5f);
  EXPECT_EQ(p.directional[9], 10.0f * 0.5f * 0.25f);
  EXPECT_EQ(p.extra[1][3], 9.0f);
  EXPECT_EQ(p.flag, 3u);
  EXPECT_FLOAT_EQ(p.scales[0], 0.5f);
  // The product of the last two light set values, 2 * 3.
  EXPECT_FLOAT_EQ(p.scales[1], 6.0f);
  EXPECT_FLOAT_EQ(p.tint[0], 1.0f);  // visibility 255
  // The second node sets up its own record, so neither the terrain nor the sky step writes to it.
  const SDspDrawParams& untouched = f.list->GetDrawParams(1);
  EXPECT_EQ(untouched.flag, 0u);
  EXPECT_EQ(untouched.extra[1][3], 0.0f);

  // The terrain-shadow switch leaves the third colour to occlusion alone.
  f.list->SetTerrainShadowSwitch(true);
  f.Prepare();
  EXPECT_EQ(f.list->GetDrawParams(0).directional[9], 10.0f * 0.5f);
  // Per-entry light sets give the sky's colour pair.
  f.SetFeatures(0x3);
  f.scene.skyTint[1] = 0.75f;
  f.scene.skySecond[2] = 0.5f;
  f.Prepare();
  EXPECT_FLOAT_EQ(f.list->GetDrawParams(0).tint[1], 0.75f);
  EXPECT_FLOAT_EQ(f.list->GetDrawParams(0).secondColor[2], 0.5f);
  // No lighting feature: neither step runs.
  f.SetFeatures(0);
  f.Prepare();
  EXPECT_EQ(f.list->GetDrawParams(0).flag, 0u);
  EXPECT_EQ(f.list->GetDrawParams(0).directional[3], 4.0f);
}

TEST(DrwLightSourcePoint, RegistersItsReachAndFollowsItsNode) {
  CTestDrwScene scene;
  SDspPointLight light;
  light.color[0] = 0.5f;
  light.range = 2.0f;
  light.position[0] = 1.0f;
  {
    CDrwLightSourcePoint point(light, &scene, nullptr);
    EXPECT_EQ(point.GetKind(), uint32_t(kDrwLightPoint));
    // A mask of 0 matches no pass, so the render list passes over a light that hangs below a drawn
    // node.
    EXPECT_EQ(point.GetPassMask(), 0u);
    const auto* entry = scene.Find(&point, kDrwIndexLights);
    ASSERT_NE(entry, nullptr);
    // Position (1, 0, 0) plus and minus the range of 2.
    EXPECT_EQ(entry->box, CGeoBox(-1, -2, -2, 3, 2, 2));
    EXPECT_EQ(point.GetBounds().box[kDrwBoundsLight], CGeoBox(-1, -2, -2, 3, 2, 2));
    EXPECT_FALSE(point.GetBounds().IsValid(kDrwBoundsDrawn));

    // Moved without a parent: the index keeps the first entry, the box follows.
    point.SetLocalTransform(TestDrwAt({10, 0, 0}));
    EXPECT_EQ(scene.Find(&point, kDrwIndexLights)->box, CGeoBox(-1, -2, -2, 3, 2, 2));
    EXPECT_EQ(point.GetLightBox(), CGeoBox(8, -2, -2, 12, 2, 2));
    EXPECT_EQ(point.GetBounds().box[kDrwBoundsLight], CGeoBox(8, -2, -2, 12, 2, 2));
    // Setting the transform replaces the position given at construction, and the source's own
    // light record follows. The local `light` keeps x = 1, which the linked light below starts
    // from.
    EXPECT_FLOAT_EQ(point.GetLight().position[0], 10.0f);
    CGeoSphere sphere;
    point.GetBoundingSphere(sphere);
    EXPECT_EQ(sphere, CGeoSphere(2.0f, {10, 0, 0}));

    // A linked light moves its entry with its world position; a copy
    // registers in its own scene.
    CTestDrwTree tree;
    CTestDrwNode& parent = tree.Root("parent", TestDrwAt({0, 5, 0}));
    auto* linked = new CDrwLightSourcePoint(light, &scene, new CDrwNodeLinkDefault(&parent));
    // The light's (1, 0, 0) becomes (1, 5, 0) below the parent, so y spans 3 to 7. Moving the
    // parent to y = 6 shifts the indexed box as well, unlike for the parentless light.
    EXPECT_EQ(scene.Find(linked, kDrwIndexLights)->box, CGeoBox(-1, 3, -2, 3, 7, 2));
    parent.SetLocalTransform(TestDrwAt({0, 6, 0}));
    EXPECT_EQ(scene.Find(linked, kDrwIndexLights)->box, CGeoBox(-1, 4, -2, 3, 8, 2));
    CTestDrwScene other;
    // Declared after `other`, so the copy is destroyed before the scene it is registered in.
    std::unique_ptr<CDrwNode> copy(point.Clone(&other));
    // The copy registers where the light is now, x 8 to 12, and does not take over the older box
    // its source still has in the index.
    EXPECT_EQ(other.Find(copy.get(), kDrwIndexLights)->box, CGeoBox(8, -2, -2, 12, 2, 2));
    EXPECT_EQ(static_cast<CDrwLightSourcePoint&>(*copy).GetLightBox(), point.GetLightBox());
  }
  // Both lights are gone here, one with the inner scope and one with its parent node, and
  // destruction has to remove their entries, or the index would point to freed nodes.
  EXPECT_TRUE(scene.index.empty());
}
