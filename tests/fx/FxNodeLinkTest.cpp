/*
 * Hangs a child node below a parent through a CFxNodeLink and checks the child's world transform
 * under different flags and slots. The fixture provides a skeleton pose, a rotated parent and an
 * effect context; a test fills the context, calls Hang and compares GetWorldTransform with a
 * product built by hand. Products read left to right: local * frame applies the child's own
 * transform first. The context is filled before Hang, because the link's flags and bones are read
 * straight afterwards.
 */
#include <gtest/gtest.h>

#include <memory>
#include <numbers>
#include <string>

#include "base/BaseMemoryStream.h"
#include "base/GeoMatrix.h"
#include "base/GeoTransform.h"
#include "dsp/drw/DrwNode.h"
#include "dsp/sk/SkSkeleton.h"
#include "dsp/sk/SkSkeletonPose.h"
#include "fx/FxContext.h"
#include "fx/FxNode.h"
#include "fx/FxNodeLink.h"
#include "content/DspTestSkeletons.h"

namespace {

// An effect node that is also a scene node, as every instance and element is.
class CLinkTestFxNode : public CFxNode, public CDrwNode {
 public:
  CLinkTestFxNode(SFxContext* context, CDrwNodeLink* link) : CFxNode(context), CDrwNode(nullptr, link) {}
};

void ExpectNear(const CGeoTransform& a, const CGeoTransform& b) {
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(a.rotation.m[r][c], b.rotation.m[r][c], 1e-5f) << r << "," << c;
  }
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(a.translation[i], b.translation[i], 1e-5f) << "t" << i;
}

CGeoTransform BoneTransform(const CSkSkeletonPose& pose, int32_t bone) {
  // Bone n sits at entry n + 1 of the bone-world array, so bone 2 is read from entry 3. Rows 0 to
  // 2 hold the axes and row 3 the translation.
  const SSkBoneMatrix& m = pose.GetBoneWorld()[bone + 1];
  CGeoTransform t;
  for (int r = 0; r < 3; ++r) t.rotation.SetRow(r, {m.m[r][0], m.m[r][1], m.m[r][2]});
  t.translation = {m.m[3][0], m.m[3][1], m.m[3][2]};
  return t;
}

class FxNodeLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bytes = TestWriteSkSkeleton(TestSkTreeSkeleton(3));
    CBaseMemoryStreamInput in(bytes.data(), static_cast<uint32_t>(bytes.size()), false);
    skeleton = std::make_unique<CSkSkeleton>(in);
    pose = std::make_unique<CSkSkeletonPose>(skeleton.get());
    pose->UpdateMatrices();
    parent = std::make_unique<CLinkTestFxNode>(&context, nullptr);
    parent->SetLocalTransform(parentWorld);
    destination = std::make_unique<CDrwNode>(nullptr, nullptr);
  }
  void TearDown() override {
    child.reset();
    parent.reset();
  }

  // A child below the parent through a new link; returns the link.
  CFxNodeLink* Hang(int32_t flags, const std::string& source = "", const std::string& dest = "",
                    const std::string& own = "") {
    // The old child goes before its successor is made, so do not use a link from an earlier call
    // after this one.
    child.reset();
    // The slot names are passed twice, as resolved names and as raw ones; with no mapper here the
    // two are equal.
    auto* link = new CFxNodeLink(parent.get(), source, flags, dest, own, source, dest);
    child = std::make_unique<CDrwNode>(nullptr, link);
    child->SetLocalTransform(local);
    return link;
  }

  std::string bytes;
  std::unique_ptr<CSkSkeleton> skeleton;
  std::unique_ptr<CSkSkeletonPose> pose;
  SFxContext context;
  const CGeoTransform parentWorld{MatrixRotationAxis(1, 0.7f), {3, 0, 2}};
  const CGeoTransform local{MatrixRotationAxis(0, 0.2f), {0, 0, 1}};
  std::unique_ptr<CLinkTestFxNode> parent;
  std::unique_ptr<CDrwNode> destination;
  std::unique_ptr<CDrwNode> child;
};

TEST_F(FxNodeLinkTest, PlainLinkIsParentAfterLocalExactly) {
  Hang(0);
  EXPECT_EQ(child->GetWorldTransform(), local * parent->GetWorldTransform());
  // Without a destination, aim leaves the frame as it is.
  CFxNodeLink* aim = Hang(kFxLinkAim);
  EXPECT_EQ(child->GetWorldTransform(), local * parent->GetWorldTransform());
  EXPECT_EQ(aim->GetScale(), 1.0f);
}

TEST_F(FxNodeLinkTest, SlotsResolveOrStoreMinusOne) {
  context.ownSkeleton = pose.get();
  context.sourceSkeleton = pose.get();
  context.destinationSkeleton = pose.get();
  CFxNodeLink* own = Hang(kFxLinkWorld | kFxLinkFloor, "", "", "bone2");
  // A resolved own slot replaces the flags: World and Floor were asked for, yet 0 is stored, and
  // the frame is bone 2 carried by the parent.
  EXPECT_EQ(own->GetFlags(), 0);
  EXPECT_EQ(own->GetOwnBone(), 2);
  ExpectNear(child->GetWorldTransform(), local * (BoneTransform(*pose, 2) * parentWorld));

  CFxNodeLink* failed = Hang(kFxLinkNode, "nope", "nope");
  EXPECT_EQ(failed->GetSourceBone(), -1);
  EXPECT_EQ(failed->GetDestinationBone(), -1);
  // Failed slots store -1 and add no flag, so the Node flag passed in stands alone.
  EXPECT_EQ(failed->GetFlags(), kFxLinkNode);

  CFxNodeLink* found = Hang(0, "bone1", "bone0");
  EXPECT_EQ(found->GetFlags(), kFxLinkSource | kFxLinkDestination);
  EXPECT_EQ(found->GetSourceBone(), 1);
  EXPECT_EQ(found->GetDestinationBone(), 0);
}

TEST_F(FxNodeLinkTest, SourceFrameRidesTheSourceBone) {
  context.sourceSkeleton = pose.get();
  CDrwNode source(nullptr, nullptr);
  const CGeoTransform sourceWorld(MatrixRotationAxis(1, -0.4f), {-5, 1, 0});
  source.SetLocalTransform(sourceWorld);
  context.sourceNode = &source;
  Hang(0, "bone1");
  // The parent's transform has no part in this product: the source node's world takes its place.
  ExpectNear(child->GetWorldTransform(), local * (BoneTransform(*pose, 1) * sourceWorld));
}

TEST_F(FxNodeLinkTest, AimAndSpanTurnTowardsTheDestination) {
  // Equal x: an axis-aligned pair still turns.
  destination->SetLocalTransform(CGeoTransform({}, {3, 0, 7}));
  context.destinationNode = destination.get();
  // From the parent at (3, 0, 2) to (3, 0, 7) is 5 units along +Z, so the parent's 0.7 turn gives
  // way to unrotated axes at its position.
  const CGeoTransform towardsZ(CGeoMatrix33(), {3, 0, 2});
  for (int32_t flags : {int32_t(kFxLinkAim), kFxLinkAim | kFxLinkSpan}) {
    SCOPED_TRACE(flags);
    CFxNodeLink* link = Hang(flags);
    // With Aim set the distance is reported but not applied, even beside Span: local z = 1 ends at
    // 2 + 1 = 3.
    EXPECT_FLOAT_EQ(link->GetScale(), 5.0f);
    ExpectNear(child->GetWorldTransform(), local * towardsZ);
  }
  Hang(kFxLinkSpan);
  CGeoTransform stretched = towardsZ;
  // Span alone stretches the Z row to the distance, so local z = 1 ends at 2 + 1 * 5 = 7.
  stretched.rotation.SetRow(2, {0, 0, 5});
  ExpectNear(child->GetWorldTransform(), local * stretched);
  // The local point z = 1 lands on the destination.
  EXPECT_NEAR(child->GetWorldTransform().translation.z, 7.0f, 1e-5f);

  // A destination straight above does not turn the frame.
  destination->SetLocalTransform(CGeoTransform({}, {3, 9, 2}));
  CFxNodeLink* above = Hang(kFxLinkAim);
  EXPECT_EQ(above->GetScale(), 1.0f);
  // The two positions differ in y alone, which gives no horizontal direction to turn to.
  ExpectNear(child->GetWorldTransform(), local * parentWorld);
}

TEST_F(FxNodeLinkTest, WorldKeepsScaleAndNodeTakesParentRotation) {
  CGeoTransform scaled = parentWorld;
  for (int r = 0; r < 3; ++r) scaled.rotation.SetRow(r, scaled.rotation.Row(r) * 2.0f);
  parent->SetLocalTransform(scaled);
  Hang(kFxLinkWorld);
  CGeoTransform expected;
  // World drops the parent's rotation but keeps its scale of 2; the child's offset still goes
  // through the whole parent transform.
  for (int r = 0; r < 3; ++r) expected.rotation.SetRow(r, local.rotation.Row(r) * 2.0f);
  expected.translation = scaled.TransformPoint(local.translation);
  ExpectNear(child->GetWorldTransform(), expected);

  Hang(kFxLinkNode);
  ExpectNear(child->GetWorldTransform(), local * scaled);
  // Floor without terrain keeps the frame rather than failing.
  Hang(kFxLinkFloor);
  ExpectNear(child->GetWorldTransform(), local * scaled);
}

}  // namespace
