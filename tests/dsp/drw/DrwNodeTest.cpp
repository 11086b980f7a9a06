/*
 * Builds small trees of named scene nodes and checks how a node takes its place, bounds and state
 * from its parent link and passes changes on. A new local transform moves the nodes below it and
 * rebuilds the bounds above it, while UpdateTree walks downwards with a frame number and leaves
 * bounds alone. The link decides the space a node sits in: the whole parent, the parent's position
 * alone, or a bone of a pose. CTestDrwTree finds nodes by name and records update calls, so the
 * order of visits can be compared.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "base/BaseMemoryStream.h"
#include "base/GeoMatrix.h"
#include "base/GeoRay.h"
#include "dsp/drw/DrwBounds.h"
#include "dsp/drw/DrwNode.h"
#include "dsp/drw/DrwNodeLink.h"
#include "dsp/sk/SkSkeleton.h"
#include "dsp/sk/SkSkeletonPose.h"
#include "platform/MessageBox.h"
#include "support/DspTestNodeTree.h"
#include "content/DspTestSkeletons.h"

namespace {

// Compares to an absolute 1e-5 because the expected values pass through sines and matrix products,
// where exact equality would fail on rounding. The messages name the row and column, or t and the
// axis.
void ExpectTransformNear(const CGeoTransform& a, const CGeoTransform& b) {
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(a.rotation.m[r][c], b.rotation.m[r][c], 1e-5f) << r << "," << c;
  }
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(a.translation[i], b.translation[i], 1e-5f) << "t" << i;
}

TEST(DrwBounds, MergeTakesTheUnionPerKindAndIgnoresInvalidKinds) {
  const CDrwBounds fresh;
  for (uint32_t k = 0; k < 4; ++k) {
    EXPECT_FALSE(fresh.IsValid(k));
    EXPECT_EQ(fresh.box[k], CGeoBox());
    EXPECT_EQ(fresh.sphere[k], CGeoSphere(0.0f, {}));
  }

  CDrwBounds a, b;
  a.SetBox(0, {0, 0, 0, 1, 1, 1});  // both valid: union
  b.SetBox(0, {-1, 0.5f, 0, 0.5f, 3, 1});
  a.SetBox(1, {2, 2, 2, 4, 4, 4});  // only this one valid: unchanged
  b.SetBox(3, {5, 5, 5, 6, 6, 6});  // only the other valid: copied
  const CGeoSphere lightSphere = a.sphere[1];
  a.Merge(b);

  EXPECT_EQ(a.box[0], CGeoBox(-1, 0, 0, 1, 3, 1));
  // The sphere comes from the united box, min (-1, 0, 0) and max (1, 3, 1), instead of from
  // joining the two old spheres.
  EXPECT_EQ(a.sphere[0], CDrwBounds::SphereFromBox(a.box[0]));
  EXPECT_TRUE(a.IsValid(1));
  EXPECT_EQ(a.box[1], CGeoBox(2, 2, 2, 4, 4, 4));
  EXPECT_EQ(a.sphere[1], lightSphere);
  EXPECT_FALSE(a.IsValid(2));
  EXPECT_TRUE(a.IsValid(3));
  EXPECT_EQ(a.box[3], b.box[3]);

  const CGeoSphere s = CDrwBounds::SphereFromBox({0, 0, 0, 2, 4, 4});
  // The box measures 2 by 4 by 4, so half its diagonal is sqrt(1 + 4 + 4) = 3.
  EXPECT_FLOAT_EQ(s.radius, 3.0f);
  EXPECT_EQ(s.center, CGeoVector3(1, 2, 2));
}

TEST(DrwNode, StartsWithTheDefaultsAndAPointBoundAtItsPosition) {
  CTestDrwTree tree;
  CTestDrwNode& root = tree.Root("root", TestDrwAt({1, 2, 3}));
  EXPECT_EQ(root.GetFlags(), 0x13C5u);
  EXPECT_EQ(root.GetPassMask(), ~0u);
  EXPECT_EQ(root.GetRenderClassMask(), 1u);
  EXPECT_EQ(root.GetLastUpdateFrame(), ~uint64_t(0));
  for (uint32_t k : {0u, 3u}) {
    EXPECT_TRUE(root.GetBounds().IsValid(k));
    EXPECT_EQ(root.GetBounds().box[k], CGeoBox(1, 2, 3, 1, 2, 3));
  }
  EXPECT_FALSE(root.GetBounds().IsValid(1));
  EXPECT_FALSE(root.GetBounds().IsValid(2));
}

TEST(DrwNode, AttachingThroughTheSameLinkChangesNothing) {
  CTestDrwTree tree;
  tree.Root("root");
  tree.Child("a", "root", {1, 0, 0});
  tree.Child("b", "root");
  CTestDrwNode& a = tree["a"];
  const int updates = a.boundsUpdates;
  a.SetParentLink(a.GetParentLink());
  EXPECT_EQ(a.boundsUpdates, updates);
  // Detaching and attaching again would have put "a" behind "b", since a new link appends.
  EXPECT_EQ(tree.ChildNames("root"), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(a.GetParent(), &tree["root"]);
}

TEST(DrwNode, DetachingTheMiddleChildKeepsTheOrderAndANewLinkAppends) {
  CTestDrwTree tree;
  tree.Root("root");
  for (const char* name : {"a", "b", "c"}) tree.Child(name, "root");
  tree["b"].SetParentLink(nullptr);
  EXPECT_EQ(tree.ChildNames("root"), (std::vector<std::string>{"a", "c"}));
  EXPECT_EQ(tree["b"].GetParent(), nullptr);

  // Moving "a" under "c" through a new link destroys its old one.
  tree["a"].SetParentLink(new CDrwNodeLinkDefault(&tree["c"]));
  EXPECT_EQ(tree.ChildNames("root"), (std::vector<std::string>{"c"}));
  EXPECT_EQ(tree.ChildNames("c"), (std::vector<std::string>{"a"}));
}

TEST(DrwNode, MovingAGrandchildRefreshesTheRootsBounds) {
  CTestDrwTree tree;
  tree.Root("root");
  tree.Child("child", "root", {1, 0, 0});
  tree.Child("grandchild", "child", {0, 2, 0});
  EXPECT_EQ(tree["root"].GetBounds().box[0], CGeoBox(0, 0, 0, 1, 2, 0));

  tree["grandchild"].SetLocalTransform(TestDrwAt({0, 0, -5}));
  EXPECT_EQ(tree["grandchild"].GetWorldTransform().translation, CGeoVector3(1, 0, -5));
  for (uint32_t k : {0u, 3u}) {
    // The y extent drops from 2 back to 0, so the boxes above the moved node have to be rebuilt
    // from the children; merging the new box into the old one would leave them too large.
    EXPECT_EQ(tree["root"].GetBounds().box[k], CGeoBox(0, 0, -5, 1, 0, 0)) << k;
    EXPECT_EQ(tree["root"].GetBounds().sphere[k], CDrwBounds::SphereFromBox(CGeoBox(0, 0, -5, 1, 0, 0)));
  }
  EXPECT_EQ(tree["child"].GetBounds().box[0], CGeoBox(1, 0, -5, 1, 0, 0));
}

TEST(DrwNode, RayTestsTakeTheNearestChildHitOnlyWhenEnabledAndTestable) {
  const CGeoRay ray({0, 0, 0}, {1, 0, 0});
  // The flags go to the root alone and the children keep their defaults, so a false result means
  // the root refused for its subtree.
  struct SCase {
    uint32_t flags;
    bool hits;
  } cases[] = {
      {kDrwNodeDefaultFlags, true},
      {kDrwNodeDefaultFlags & ~kDrwNodeRayTestable, false},
      {kDrwNodeDefaultFlags & ~kDrwNodeEnabled, false},
  };
  for (const SCase& c : cases) {
    CTestDrwTree tree;
    tree.Root("root").SetFlags(c.flags);
    tree.Child("far", "root").hit = SGeoHit{1, 1.0f, 2.0f};   // 0.5
    tree.Child("miss", "root");
    tree.Child("near", "root").hit = SGeoHit{1, 1.0f, 4.0f};  // 0.25
    // 2/8 equals 1/4 and the earlier child wins the tie. Numerator and denominator are compared
    // separately below because the quotient would not tell the two apart.
    tree.Child("tie", "root").hit = SGeoHit{1, 2.0f, 8.0f};   // 0.25, found later
    // Filled with 7 so that a refused test has to clear the result itself rather than leave it as
    // it was.
    SGeoHit out{7, 7, 7};
    EXPECT_EQ(tree["root"].IntersectRay(out, ray, 100.0f), c.hits) << std::hex << c.flags;
    if (c.hits) {
      EXPECT_EQ(out.numerator, 1.0f);
      EXPECT_EQ(out.denominator, 4.0f);
    } else {
      EXPECT_EQ(out.hit, 0u);
      EXPECT_EQ(out.numerator, 0.0f);
      EXPECT_EQ(out.denominator, 0.0f);
    }
  }
}

TEST(DrwNode, TranslationLinkCarriesThePositionButNotTheOrientation) {
  CTestDrwTree tree;
  const CGeoTransform turned(MatrixRotationAxis(1, std::numbers::pi_v<float> / 2), {10, 0, 0});
  tree.Root("parent", turned);
  const CGeoTransform local(MatrixRotationAxis(0, 0.5f), {1, 0, 0});
  // The numbers 0, 1, 0 are an offset the link adds to the local translation: (1, 0, 0) becomes
  // (1, 1, 0) in the parent's space.
  CTestDrwNode& plain = tree.Add("plain", new CDrwNodeLinkDefault(&tree["parent"], 0, 1, 0), local);
  CTestDrwNode& kept = tree.Add("kept", new CDrwNodeTranslationLink(&tree["parent"], 0, 1, 0), local);

  // The quarter turn takes (1, 1, 0) to (0, 1, 1), and the parent's position makes it (10, 1, 1).
  // Both links agree on this point and differ in rotation.
  const CGeoVector3 position = turned.TransformPoint({1, 1, 0});
  EXPECT_NEAR(position.z, 1.0f, 1e-5f);  // x turned onto z
  ExpectTransformNear(kept.GetWorldTransform(), {local.rotation, position});
  ExpectTransformNear(plain.GetWorldTransform(), {local.rotation * turned.rotation, position});

  // The parent turning further moves the kept child's position only.
  tree["parent"].SetLocalTransform(CGeoTransform(MatrixRotationAxis(1, std::numbers::pi_v<float>), {10, 0, 0}));
  // A half turn takes (1, 1, 0) to (-1, 1, 0); adding 10 to x gives (9, 1, 0).
  ExpectTransformNear(kept.GetWorldTransform(), {local.rotation, {9, 1, 0}});
}

TEST(DrwNode, BoneLinksFollowTheBoneOrTheRootMatrixForAnUnknownName) {
  STestSkSkeleton spec = TestSkTreeSkeleton(3);
  spec.root = TestSkTransform({0, 0, 1}, 0.3, {0, 0, 7});
  const std::string bytes = TestWriteSkSkeleton(spec);
  CBaseMemoryStreamInput in(bytes.data(), static_cast<uint32_t>(bytes.size()), false);
  CSkSkeleton skeleton(in);
  CSkSkeletonPose pose(&skeleton);
  pose.UpdateMatrices();
  const auto asTransform = [](const SSkBoneMatrix& m) {
    CGeoTransform t;
    for (int r = 0; r < 3; ++r) t.rotation.SetRow(r, {m.m[r][0], m.m[r][1], m.m[r][2]});
    t.translation = {m.m[3][0], m.m[3][1], m.m[3][2]};
    return t;
  };

  CTestDrwTree tree;
  const CGeoTransform parentWorld(MatrixRotationAxis(1, 0.7f), {3, 0, 0});
  tree.Root("figure", parentWorld);
  const CGeoTransform local(MatrixRotationAxis(0, 0.2f), {0.5f, 0, 0});
  // The offset (0, 0, 1) and the local translation (0.5, 0, 0) give the (0.5, 0, 1) expected
  // further down. An unknown name is no error: the index becomes -1.
  auto* unknown = new CDrwNodeBoneLink(&tree["figure"], &pose, "no such bone", 0, 0, 1);
  auto* bone2 = new CDrwNodeBoneLink(&tree["figure"], &pose, "bone2");
  auto* upright = new CDrwNodeTranslationBoneLink(&tree["figure"], &pose, "bone2");
  EXPECT_EQ(unknown->GetBoneIndex(), -1);
  EXPECT_EQ(bone2->GetBoneIndex(), 2);
  tree.Add("unknown", unknown, local);
  tree.Add("bone2", bone2, local);
  tree.Add("upright", upright, local);

  // Entry 0 is the root matrix and bone i sits at i + 1, so index -1 lands on the root and bone2
  // on entry 3. Vectors are rows, so the bone matrix stands left of the figure's and applies
  // first.
  const CGeoTransform rootToWorld = asTransform(pose.GetBoneWorld()[0]) * parentWorld;
  const CGeoTransform boneToWorld = asTransform(pose.GetBoneWorld()[3]) * parentWorld;
  ExpectTransformNear(tree["unknown"].GetWorldTransform(), CGeoTransform(local.rotation, {0.5f, 0, 1}) * rootToWorld);
  ExpectTransformNear(tree["bone2"].GetWorldTransform(), local * boneToWorld);
  ExpectTransformNear(tree["upright"].GetWorldTransform(),
                      {local.rotation, boneToWorld.TransformPoint(local.translation)});

  bone2->SetBone("bone0");
  EXPECT_EQ(bone2->GetBoneIndex(), 0);
}

TEST(DrwNode, UpdateTreeSurvivesASelfDeletingChildAndRunsOncePerFrame) {
  CTestDrwTree tree;
  tree.Root("root").SetOpacity(0.5f);
  tree["root"].SetFadeFactor(0.8f);
  for (const char* name : {"a", "b", "c"}) tree.Child(name, "root");
  tree.Child("c1", "c");
  tree["c"].SetOpacity(0.5f);
  tree["c1"].AddFlags(kDrwNodeFrameMark);
  // The callback frees its own node, so self must not be used after the delete. Returning false
  // tells the walk that the node is gone, and it still has to reach "c".
  tree["b"].onUpdate = [](CTestDrwNode& self) {
    delete &self;
    return false;
  };

  EXPECT_TRUE(tree["root"].UpdateTree(nullptr, 5));
  EXPECT_EQ(tree.updates, (std::vector<std::string>{"root", "a", "b", "c", "c1"}));
  EXPECT_FALSE(tree.Has("b"));
  EXPECT_EQ(tree.ChildNames("root"), (std::vector<std::string>{"a", "c"}));
  // Opacity multiplies down the path root, c, c1: 0.5 * 0.5 * 1 = 0.25. The fade factor is set on
  // the root alone and arrives as 0.8.
  EXPECT_FLOAT_EQ(tree["c1"].GetEffectiveOpacity(), 0.25f);
  EXPECT_FLOAT_EQ(tree["c1"].GetEffectiveFadeFactor(), 0.8f);
  EXPECT_EQ(tree["c1"].GetFlags() & kDrwNodeFrameMark, 0u);
  EXPECT_EQ(tree["c1"].GetLastUpdateFrame(), 5u);

  tree.updates.clear();
  // The same frame number again: the call returns true but visits no node. Frame 6 then visits the
  // four that are left.
  EXPECT_TRUE(tree["root"].UpdateTree(nullptr, 5));
  EXPECT_TRUE(tree.updates.empty());
  EXPECT_TRUE(tree["root"].UpdateTree(nullptr, 6));
  EXPECT_EQ(tree.updates.size(), 4u);

  // A node that says it is gone but stays is stepped over, not revisited.
  tree["a"].onUpdate = [](CTestDrwNode&) { return false; };
  tree.updates.clear();
  EXPECT_TRUE(tree["root"].UpdateTree(nullptr, 7));
  EXPECT_EQ(tree.updates, (std::vector<std::string>{"root", "a", "c", "c1"}));
}

TEST(DrwNode, UpdateTreeLeavesBoundsAlone) {
  CTestDrwTree tree;
  tree.Root("root");
  tree.Child("a", "root", {1, 0, 0});
  const int rootBounds = tree["root"].boundsUpdates, childBounds = tree["a"].boundsUpdates;
  tree["root"].UpdateTree(nullptr, 1);
  EXPECT_EQ(tree["root"].boundsUpdates, rootBounds);
  EXPECT_EQ(tree["a"].boundsUpdates, childBounds);
  EXPECT_EQ(tree["a"].GetWorldTransform().translation, CGeoVector3(1, 0, 0));
}

TEST(DrwNode, DestroyingANodeTakesItsSubtreeAndLeavesItsParent) {
  CTestDrwTree tree;
  tree.Root("root");
  tree.Child("a", "root");
  tree.Child("b", "root");
  tree.Child("a1", "a");
  tree.Child("a2", "a");
  // Deleting a node directly must also unhook it from its parent, which would otherwise keep a
  // dangling child.
  delete &tree["a"];
  EXPECT_FALSE(tree.Has("a1"));
  EXPECT_FALSE(tree.Has("a2"));
  EXPECT_EQ(tree.ChildNames("root"), (std::vector<std::string>{"b"}));
}

TEST(DrwNode, CloneCopiesTheStateButStartsDetachedAndChildless) {
  CTestDrwTree tree;
  tree.Root("root", TestDrwAt({0, 1, 0}));
  tree.Child("a", "root", {2, 0, 0});
  tree.Child("a1", "a");
  CTestDrwNode& a = tree["a"];
  a.SetOpacity(0.3f);
  a.SetFadeFactor(0.5f);
  a.SetPassMask(6);
  a.SetRenderClassMask(4);
  a.SetFlags(0x1234);
  a.SetProbeOffset({0, 3, 0});
  a.UpdateTree(nullptr, 9);

  auto* scene = reinterpret_cast<IDrwRenderScene*>(uintptr_t(0x40));
  const std::unique_ptr<CDrwNode> copy(a.Clone(scene));
  EXPECT_EQ(copy->GetContext(), scene);
  EXPECT_EQ(copy->GetParent(), nullptr);
  EXPECT_TRUE(copy->GetChildren().IsEmpty());
  // The copy has no parent, yet keeps the world position (2, 1, 0) that the source had below the
  // root.
  EXPECT_EQ(copy->GetWorldTransform(), a.GetWorldTransform());
  EXPECT_EQ(copy->GetBounds().box[0], a.GetBounds().box[0]);
  EXPECT_FLOAT_EQ(copy->GetOpacity(), 0.3f);
  // Unlike opacity, the fade factor starts again at 1, and the last update frame at 0, although
  // the source was updated in frame 9.
  EXPECT_FLOAT_EQ(copy->GetFadeFactor(), 1.0f);
  EXPECT_FLOAT_EQ(copy->GetEffectiveFadeFactor(), 1.0f);
  EXPECT_EQ(copy->GetPassMask(), 6u);
  EXPECT_EQ(copy->GetRenderClassMask(), 4u);
  EXPECT_EQ(copy->GetFlags(), 0x1234u);
  EXPECT_EQ(copy->GetProbeOffset(), CGeoVector3(0, 3, 0));
  EXPECT_EQ(copy->GetLastUpdateFrame(), 0u);

  const std::unique_ptr<CDrwNode> own(a.Clone(CDrwNode::OwnContext()));
  EXPECT_EQ(own->GetContext(), a.GetContext());
}

}  // namespace

namespace {

TEST(DrwNodeDeathTest, HangingANodeBelowItselfIsAFailedAssertion) {
  CTestDrwTree tree;
  tree.Root("root");
  tree.Child("a", "root");
  tree.Child("a1", "a");
  // EXPECT_DEATH runs its statement in a child process, so the tree here is unchanged and the
  // second statement starts from the same state.
  EXPECT_DEATH(tree["a"].SetParentLink(new CDrwNodeLinkDefault(&tree["a1"])), "cannot hang below itself");
  // A link with a null parent is refused by the same assertion; detaching takes a null link
  // instead.
  EXPECT_DEATH(tree["a"].SetParentLink(new CDrwNodeLinkDefault(nullptr)), "cannot hang below itself");

  // Going on keeps the parent it had and frees the refused link.
  class CGoOn final : public plat::IPlatMessageBox {
   public:
    plat::EMessageBoxAnswer Show(const std::string&, const std::string&, plat::EMessageBoxButtons,
                                 plat::EMessageBoxIcon) override {
      return plat::EMessageBoxAnswer::Ignore;
    }
  } goOn;
  plat::IPlatMessageBox& previous = plat::GetMessageBox();
  plat::SetMessageBox(&goOn);
  tree["a"].SetParentLink(new CDrwNodeLinkDefault(&tree["a1"]));
  // Put back before goOn goes out of scope; the global message box would otherwise be a dead
  // object.
  plat::SetMessageBox(&previous);
  EXPECT_EQ(tree["a"].GetParent(), &tree["root"]);
  // No loop has formed: "a" still holds "a1" alone, and "a1" holds nothing.
  EXPECT_TRUE(tree["a"].GetChildren().GetCount() == 1 && tree["a1"].GetChildren().IsEmpty());
}

}  // namespace
