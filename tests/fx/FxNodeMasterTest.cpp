/*
 * Exercises CFxNodeMaster without files: transform tracks, static parameters passed through a
 * description, copying, and the end of the time window. Copying matters most, since a copy must
 * replace the prototype's window, context and link names with its own and takes over the slot
 * mapper. The copy tests share the global CBaseTimer, which they step by hand, and the static
 * s_deleteExpired switch.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <numbers>
#include <string>

#include "base/BaseTimer.h"
#include "base/GeoTransform.h"
#include "fx/FxNodeLink.h"
#include "fx/FxNodeMaster.h"
#include "fx/FxTrack.h"

namespace {

void ExpectRow(const CGeoTransform& t, int row, const CGeoVector3& v) {
  EXPECT_NEAR(t.rotation.Row(row).x, v.x, 1e-6f);
  EXPECT_NEAR(t.rotation.Row(row).y, v.y, 1e-6f);
  EXPECT_NEAR(t.rotation.Row(row).z, v.z, 1e-6f);
}

// Upper-cases slot names and counts its own destruction.
class CUpperMapper : public CFxNodeMasterHelper {
 public:
  // The counter belongs to the test and must outlive the mapper, whose destructor writes to it.
  explicit CUpperMapper(int* deleted) : m_deleted(deleted) {}
  ~CUpperMapper() override { ++*m_deleted; }
  std::string MapSlotName(const std::string& name, int32_t side) override {
    std::string out = name;
    // The cast keeps negative char values out of toupper, where they would be undefined behaviour.
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out + (side == kDestination ? "/d" : "/s");
  }

 private:
  int* m_deleted;
};

TEST(FxNodeMaster, TransformTracksRebuildTheLocalTransformEachUpdate) {
  const float half = std::numbers::pi_v<float> / 2;
  struct SCase {
    CGeoVector3 rotate;
    CGeoVector3 row0;
  };
  for (const SCase& c : {SCase{{0, half, 0}, {0, 0, 1}}, SCase{{0, 0, half}, {0, -1, 0}},
                         // y acts first; x then turns about the X axis y left
                         SCase{{half, half, 0}, {0, 0, 1}}}) {
    SFxContext context;
    CFxNodeMaster effect(&context, nullptr, nullptr, nullptr);
    auto* rotate = new CFxTrackVector3(1);
    rotate->SetKey(0.0f, c.rotate);
    effect.AddTrack(rotate);
    auto* translate = new CFxTrackVector3(0);
    translate->SetKey(0.0f, {1, 2, 3});
    effect.AddTrack(translate);
    // The second update catches accumulation: building on the last result would give a translation
    // of (2, 4, 6) and twice the turn.
    for (int frame = 0; frame < 2; ++frame) {
      ASSERT_TRUE(effect.Update(nullptr));
      ExpectRow(effect.GetLocalTransform(), 0, c.row0);
      EXPECT_EQ(effect.GetLocalTransform().translation, CGeoVector3(1, 2, 3));
    }
  }
}

TEST(FxNodeMaster, StaticParametersRoundTrip) {
  SFxContext context;
  CFxNodeMaster effect(&context, nullptr, nullptr, nullptr);
  SFxNodeDescription d;
  effect.DescribeParameters(d);
  EXPECT_EQ(d.typeName, "Effect");
  ASSERT_EQ(d.parameters.size(), 4u);
  EXPECT_EQ(d.parameters[3].name, "Anim");
  ASSERT_EQ(d.staticParameters.size(), 5u);
  // The value goes in as a float but the node keeps the whole number 2, so the read-back at the
  // end gives 2.0 and not 2.7.
  d.staticParameters[4].value[0] = 2.7f;   // SoundLoop
  d.staticParameters[3].value[0] = 0.5f;   // SoundVolume
  d.staticParameters[0].stringValue = "sound.XML";
  effect.ApplyDescription(d);
  EXPECT_EQ(effect.GetSoundLoop(), 2);
  EXPECT_EQ(effect.GetSoundVolume(), 0.5f);
  EXPECT_EQ(effect.GetSoundDistanceMax(), 5.0f);  // the table default was applied
  EXPECT_TRUE(effect.GetSoundFile().empty());     // only ".xml" exactly
  SFxNodeDescription back;
  effect.DescribeParameters(back);
  // DescribeParameters lays out the entries and ReadStaticParameters puts the node's current
  // values into them, hence the order.
  effect.ReadStaticParameters(back);
  EXPECT_EQ(back.staticParameters[4].value[0], 2.0f);
}

class FxNodeMasterCopyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The timer is a singleton shared by the whole process, so TearDown must give up the fixed
    // step for whichever test runs next.
    CBaseTimer::Instance()->SetFixedStep(1.0f);
    CBaseTimer::Instance()->Update();
  }
  void TearDown() override { CBaseTimer::Instance()->ClearFixedStep(); }
};

TEST_F(FxNodeMasterCopyTest, CopiesRestartTheirWindowAndRelinkTheirChildren) {
  int deleted = 0;
  SFxContext none;
  auto* prototype = new CFxNodeMaster(&none, nullptr, nullptr, new CUpperMapper(&deleted));
  prototype->SetOwnsSlotMapper(0);
  prototype->SetContext(&prototype->GetOwnContext());
  // The copy takes over the length of this window, 102 - 100 = 2, but starts it at its own
  // creation time.
  prototype->GetOwnContext().startTime = 100.0f;
  prototype->GetOwnContext().endTime = 102.0f;
  auto* nested = new CFxNodeMaster(&prototype->GetOwnContext(), nullptr, nullptr, nullptr);
  nested->SetOwnsSlotMapper(0);
  // Setting the link makes the nested effect a child of the prototype. Its slots are stored
  // unmapped here; copying maps them, turning "hand" into "HAND/s".
  nested->SetParentLink(new CFxNodeLink(prototype, "hand", kFxLinkAim, "chest", "", "hand", "chest"));

  CBaseTimer::Instance()->Update();
  const float now = CBaseTimer::Instance()->GetTime();
  {
    CFxNodeMaster copy(*prototype, nullptr, nullptr);
    EXPECT_EQ(copy.GetOwnContext().startTime, now);
    EXPECT_EQ(copy.GetOwnContext().endTime, now + 2.0f);
    EXPECT_EQ(copy.GetFxContext(), &copy.GetOwnContext());
    ASSERT_EQ(copy.GetChildren().GetCount(), 1u);
    auto* child = dynamic_cast<CFxNodeMaster*>(copy.GetChildren()[0]);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->GetFxContext(), &copy.GetOwnContext());
    EXPECT_EQ(child->OwnsSlotMapper(), 0);
    const auto* link = dynamic_cast<const CFxNodeLink*>(child->GetParentLink());
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->GetSourceSlot(), "HAND/s");
    EXPECT_EQ(link->GetDestinationSlot(), "CHEST/d");
    EXPECT_EQ(link->GetRawSourceSlot(), "hand");
    EXPECT_EQ(link->GetFlags(), kFxLinkAim);
    EXPECT_EQ(copy.OwnsSlotMapper(), 1);
  }
  // The copy owned the mapper; the prototype and its nested effect did not.
  EXPECT_EQ(deleted, 1);
  // The mapper died with the copy, so the prototype's stale pointer is cleared before its
  // destructor runs.
  prototype->SetSlotMapper(nullptr);
  delete prototype;
  EXPECT_EQ(deleted, 1);
}

TEST_F(FxNodeMasterCopyTest, WindowlessCopiesStayUnlimitedAndExpiredOnesGo) {
  SFxContext none;
  CFxNodeMaster prototype(&none, nullptr, nullptr, nullptr);
  prototype.SetContext(&prototype.GetOwnContext());
  CFxNodeMaster unlimited(prototype, nullptr, nullptr);
  // 0 to 0 means no limit, and a copy must keep that: a window from now to now + 0 would expire at
  // once.
  EXPECT_EQ(unlimited.GetOwnContext().startTime, 0.0f);
  EXPECT_EQ(unlimited.GetOwnContext().endTime, 0.0f);

  prototype.GetOwnContext().startTime = 1.0f;
  prototype.GetOwnContext().endTime = 1.1f;
  // On the heap, because an expired effect deletes itself in Update; after a false return the
  // pointer must not be used.
  auto* timed = new CFxNodeMaster(prototype, nullptr, nullptr);
  EXPECT_TRUE(timed->Update(nullptr));
  // The frame timer's steps are clamped and averaged: run past the window.
  CBaseTimer::Instance()->Update();
  ASSERT_GT(CBaseTimer::Instance()->GetTime(), timed->GetOwnContext().endTime);
  // With the switch off, an expired effect goes on updating and survives. Being static, the switch
  // acts on all effects at once.
  CFxNodeMaster::s_deleteExpired = 0;
  EXPECT_TRUE(timed->Update(nullptr));
  CFxNodeMaster::s_deleteExpired = 1;
  EXPECT_FALSE(timed->Update(nullptr));  // deleted itself: ASan checks the rest
}

}  // namespace
