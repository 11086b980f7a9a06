/*
 * Writes effect XML into a temporary folder, loads it through the CFxNodeMaster constructor and
 * checks what the loader made of it: tracks, static values, links, nested effects and the limits
 * on nesting. Nested files must be on disk before the file that names them is loaded. Later tests
 * clone the loaded prototype and drive the clone through UpdateTree. One test does without files
 * and converts billboard blend codes on a bare CFxNode.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "base/BaseTimer.h"
#include "dsp/drw/DrwNodeLink.h"
#include "fx/FxNodeLink.h"
#include "fx/FxNodeMaster.h"
#include "fx/FxTrack.h"
#include "content/FxTestFiles.h"
#include "content/TempFolder.h"

namespace {

class CSuffixMapper : public CFxNodeMasterHelper {
 public:
  // "hand" becomes "hand@s" on the source side and "hand@d" on the other. Empty names pass
  // unchanged, so an absent slot does not turn into the name "@s".
  std::string MapSlotName(const std::string& name, int32_t side) override {
    return name.empty() ? name : name + (side == kSource ? "@s" : "@d");
  }
};

class FxNodeMasterLoadTest : public ::testing::Test {
 protected:
  std::unique_ptr<CFxNodeMaster> Load(const std::string& name, CFxNodeMasterHelper* mapper = nullptr) {
    return std::make_unique<CFxNodeMaster>(folder / name, nullptr, nullptr, nullptr, nullptr, nullptr, mapper);
  }
  void Write(const std::string& name, const CTestFxEffectFile& file) { folder.WriteFile(name, file.Xml()); }
  static CFxNodeMaster* Child(const CFxNodeMaster& effect, uint32_t i) {
    // Null stands for an index past the end as well as for a child of another type, so one null
    // check covers both.
    return i < effect.GetChildren().GetCount() ? dynamic_cast<CFxNodeMaster*>(effect.GetChildren()[i]) : nullptr;
  }

  CTestTempFolder folder;
};

TEST_F(FxNodeMasterLoadTest, TracksStaticsAndTheTimeWindow) {
  CTestFxEffectFile fx({{"length", "2"}, {"name", "glow"}, {"setupsourceid", "4"}});
  fx.TrackVector("Translate", {{0, 1, 2, 3}, {0.5f, 0, 0, 0}, {0.5f, 4, 4, 4}}, "TimeElapsed", "Clamp", 3.0f)
      .Track("Anim", {{0, 1}}, "timeelapsed", "clamp")
      .Track("Alpha", {{0, 1}})  // not a parameter of an effect
      .Track("Start Alpha", {{0, 1}})
      .Static("SoundVolume", "0.5")
      .Static("SoundLoop", "2.7")
      .Static("FXVersion", "3")
      .Raw("<Unknown/>");
  Write("a.xml", fx);
  // Taken before the load, so the window's start can be bounded without knowing the exact load
  // time.
  const float before = FxNow();
  auto effect = Load("a.xml");
  EXPECT_EQ(effect->GetName(), "glow");
  EXPECT_EQ(effect->m_setupSourceId, 4);
  EXPECT_EQ(effect->m_setupTargetId, -1);
  EXPECT_GE(effect->GetOwnContext().startTime, before);
  EXPECT_EQ(effect->GetOwnContext().endTime, effect->GetOwnContext().startTime + 2.0f);
  EXPECT_EQ(effect->GetSoundVolume(), 0.5f);
  EXPECT_EQ(effect->GetSoundLoop(), 2);

  ASSERT_EQ(effect->GetAnimatedTracks().size(), 1u);
  // The cast is unchecked and rests on Translate being the one animated track. The single-key Anim
  // track goes to the constant list, and both alpha tracks are dropped.
  const auto& translate = static_cast<const CFxTrackVector3&>(*effect->GetAnimatedTracks()[0]);
  EXPECT_EQ(translate.GetTimeBase(), TimeElapsed);
  EXPECT_EQ(translate.GetMode(), Clamp);
  EXPECT_EQ(translate.GetLength(), 3.0f);
  ASSERT_EQ(translate.GetKeyCount(), 2u);  // the second 0.5 overwrote the first
  EXPECT_EQ(translate.GetKey(1)->second, CGeoVector3(4, 4, 4));
  ASSERT_EQ(effect->GetConstantTracks().size(), 1u);
  EXPECT_EQ(effect->GetConstantTracks()[0]->GetTimeBase(), TimeAbsolute);  // words are exact
  EXPECT_EQ(effect->GetConstantTracks()[0]->GetMode(), Loop);

  Write("b.xml", CTestFxEffectFile(TestFxAttributes{{"length", "0"}}));
  // Length 0 sets no window: the end stays 0 rather than becoming start + 0.
  EXPECT_EQ(Load("b.xml")->GetOwnContext().endTime, 0.0f);
}

TEST_F(FxNodeMasterLoadTest, ElementsNeedALeadingLink) {
  CTestFxEffectFile fx;
  // An element whose first child is not its link is dropped whole, whether a static or an XML
  // comment stands there. An unknown element name is dropped too.
  fx.ElementWithoutLink("Effect", "<Static type=\"SoundVolume\" value=\"0.1\"/>")
      .ElementWithoutLink("Effect", "<!-- note -->")
      .Element("Nonsense")
      .End();
  Write("a.xml", fx);
  auto effect = Load("a.xml");
  EXPECT_EQ(effect->GetChildren().GetCount(), 0u);
  // The 0.1 inside the dropped element must not leak into the enclosing effect.
  EXPECT_EQ(effect->GetSoundVolume(), 1.0f);
}

TEST_F(FxNodeMasterLoadTest, NestedEffectsKeepTheirFilesStaticsButOnlyTheElementsTracks) {
  // Sets up the clash with outer.xml: the name and SoundDistanceMax are given on both sides,
  // SoundVolume here alone, and each side brings a track of its own.
  CTestFxEffectFile inner(TestFxAttributes{{"name", "inner"}});
  inner.Static("SoundVolume", "0.25").Static("SoundDistanceMax", "7").TrackVector("Scale", {{0, 2, 2, 2}});
  inner.Element("Effect", {{"embedded", "1"}}).End();
  Write("inner.xml", inner);
  CTestFxEffectFile outer;
  outer.Element("Effect", {{"file", "inner.xml"}, {"name", "fromElement"}},
                {{"slot", "hand"}, {"destinationslot", "chest"}, {"aim", "1"}, {"parent", "Source"}})
      .Static("SoundDistanceMax", "9")
      .TrackVector("Rotate", {{0, 0, 1, 0}})
      .Element("Effect", {{"embedded", "1"}})  // hangs from the outer effect
      .End()
      .End()
      .Element("Effect", {{"embedded", "1"}}, {{"world", "1"}, {"floor", "1"}})
      .Element("Effect", {{"embedded", "1"}})
      .End();
  Write("outer.xml", outer);
  auto effect = Load("outer.xml", new CSuffixMapper);
  effect->SetOwnsSlotMapper(0);  // as the cache does: its copy below owns the mapper
  // Three, not two: the embedded element written inside the file element becomes a child of the
  // outer effect, at index 1.
  ASSERT_EQ(effect->GetChildren().GetCount(), 3u);

  CFxNodeMaster* nested = Child(*effect, 0);
  ASSERT_NE(nested, nullptr);
  EXPECT_EQ(nested->GetName(), "fromElement");
  EXPECT_EQ(nested->GetResourceName(), folder / "inner.xml");
  // Statics are layered: the file's 0.25 survives because the element does not set it, while the
  // element's 9 replaces the file's 7.
  EXPECT_EQ(nested->GetSoundVolume(), 0.25f);
  EXPECT_EQ(nested->GetSoundDistanceMax(), 9.0f);
  ASSERT_EQ(nested->GetAnimatedTracks().size(), 1u);
  // Id 1 is Rotate, from the element; the file's Scale track is gone. A single key is enough for
  // Rotate to be listed as animated.
  EXPECT_EQ(nested->GetAnimatedTracks()[0]->GetParameterId(), 1);
  EXPECT_EQ(nested->GetChildren().GetCount(), 1u);  // its file's own element
  EXPECT_EQ(nested->GetFxContext(), &effect->GetOwnContext());
  EXPECT_EQ(nested->OwnsSlotMapper(), 0);
  const auto* link = dynamic_cast<const CFxNodeLink*>(nested->GetParentLink());
  ASSERT_NE(link, nullptr);
  // No skeleton is given, so "hand" cannot resolve and the Source flag comes from the parent
  // attribute. The mapped and the raw name are both kept.
  EXPECT_EQ(link->GetFlags(), kFxLinkAim | kFxLinkSource);
  EXPECT_EQ(link->GetSourceSlot(), "hand@s");
  EXPECT_EQ(link->GetRawSourceSlot(), "hand");
  EXPECT_EQ(link->GetDestinationSlot(), "chest@d");

  CFxNodeMaster* embedded = Child(*effect, 2);
  ASSERT_NE(embedded, nullptr);
  EXPECT_EQ(embedded->IsEmbedded(), 1);
  // Unlike the file element above, an embedded one keeps the element written inside it as its own
  // child.
  EXPECT_EQ(embedded->GetChildren().GetCount(), 1u);
  EXPECT_EQ(dynamic_cast<const CFxNodeLink*>(embedded->GetParentLink())->GetFlags(), kFxLinkWorld | kFxLinkFloor);

  // A copy carries the whole tree.
  CFxNodeMaster copy(*effect, nullptr, nullptr);
  EXPECT_EQ(copy.GetChildren().GetCount(), 3u);
  EXPECT_EQ(Child(copy, 0)->GetChildren().GetCount(), 1u);
}

TEST_F(FxNodeMasterLoadTest, SelfNestingAndDeepNestingStop) {
  const auto nesting = [](const std::string& file) {
    CTestFxEffectFile fx;
    fx.Element("Effect", {{"file", file}}).End();
    return fx;
  };
  Write("self.xml", nesting("self.xml"));
  Write("a.xml", nesting("B.XML"));  // case-folded names are one file
  Write("b.xml", nesting("a.xml"));
  auto self = Load("self.xml");
  EXPECT_EQ(self->GetChildren().GetCount(), 0u);
  auto pair = Load("a.xml");
  ASSERT_EQ(pair->GetChildren().GetCount(), 1u);
  // a.xml opens b.xml, whose reference back to a.xml is refused because that file is still being
  // read, so the chain ends after one child.
  EXPECT_EQ(Child(*pair, 0)->GetChildren().GetCount(), 0u);

  // deep0 to deep20 form a chain of 20 nestings. It must reach past the limit, or the count below
  // would measure the files instead.
  for (int i = 0; i < 20; ++i) Write("deep" + std::to_string(i) + ".xml", nesting("deep" + std::to_string(i + 1) + ".xml"));
  Write("deep20.xml", CTestFxEffectFile());
  auto deep = Load("deep0.xml");
  int depth = 0;
  for (const CFxNodeMaster* at = deep.get(); at && at->GetChildren().GetCount() > 0; at = Child(*at, 0)) ++depth;
  // The loop counts steps below the root, so the limit includes the root itself.
  EXPECT_EQ(depth, static_cast<int>(CFxNodeMaster::kMaxNestingDepth) - 1);
}

TEST_F(FxNodeMasterLoadTest, MissingFilesLeaveEmptyEffects) {
  auto missing = Load("none.xml");
  EXPECT_EQ(missing->GetChildren().GetCount(), 0u);
  EXPECT_EQ(missing->GetOwnContext().endTime, 0.0f);
  CTestFxEffectFile fx;
  fx.Static("SoundVolume", "0.5").Element("Effect", {{"file", "gone.xml"}}).End().Static("SoundLoop", "0");
  Write("a.xml", fx);
  auto partial = Load("a.xml");
  // Reading stops at the missing nested file; what came before stays.
  EXPECT_EQ(partial->GetSoundVolume(), 0.5f);
  EXPECT_EQ(partial->GetSoundLoop(), 1);
}

TEST(FxBillboardBlendCodes, OldCodesMoveUpAndPremultipliedAddsConvert) {
  CFxNode billboard;
  auto* blend = new CFxTrackFloat(8);
  for (auto [t, v] : {std::pair{0.0f, 3.0f}, {0.5f, 6.0f}, {1.0f, 779.0f}}) blend->SetKey(t, v);
  billboard.AddTrack(blend);
  auto* display = new CFxTrackFloat(55);
  display->SetKey(0.0f, 0.0f);
  display->SetKey(0.5f, 0.0f);
  billboard.AddTrack(display);
  FxConvertBillboardBlendCodes(billboard);
  // 3 and 6 gain 768, giving 771 and 774, while 779 is already in the higher range and stays. The
  // keys are edited in place, so the test can read them through its own pointers.
  EXPECT_EQ(blend->GetKey(0)->second, 771.0f);
  EXPECT_EQ(blend->GetKey(1)->second, 774.0f);
  EXPECT_EQ(blend->GetKey(2)->second, 779.0f);
  EXPECT_EQ(display->GetKey(0)->second, 1.0f);
  EXPECT_EQ(display->GetKey(1)->second, 1.0f);
  // Without tracks the defaults are made and pass through.
  CFxNode bare;
  FxConvertBillboardBlendCodes(bare);
  EXPECT_EQ(bare.GetTracks(8, false).size(), 1u);
  EXPECT_EQ(bare.GetTracks(55, false).size(), 1u);
}

}  // namespace

namespace {

// World transform and drawn box of every node of a tree, parents first.
std::vector<std::pair<CGeoTransform, CGeoBox>> Snapshot(const CDrwNode& node) {
  std::vector<std::pair<CGeoTransform, CGeoBox>> out{{node.GetWorldTransform(), node.GetBounds().box[0]}};
  for (const CDrwNode* child : node.GetChildren()) {
    const auto below = Snapshot(*child);
    out.insert(out.end(), below.begin(), below.end());
  }
  return out;
}

TEST_F(FxNodeMasterLoadTest, AFrameUpdateLeavesTheTreeAsAFullRefreshWould) {
  CTestFxEffectFile fx;
  fx.TrackVector("Translate", {{0, 1, 0, 0}, {1, 3, 0, 2}}, "TimeElapsed", "Loop", 4.0f);
  // Two branches, with and without aim, both move and scale and carry a span child, so a change at
  // the top must reach link frames two levels further down.
  for (const char* aim : {"1", "0"}) {
    fx.Element("Effect", {{"embedded", "1"}}, {{"aim", aim}})
        .TrackVector("Translate", {{0, 0, 0, 1}, {1, 2, 0, 1}}, "TimeElapsed", "Loop", 2.0f)
        .TrackVector("Scale", {{0, 1, 1, 1}, {1, 3, 3, 3}}, "TimeElapsed", "Bounce", 3.0f)
        .Element("Effect", {{"embedded", "1"}}, {{"span", "1"}})
        .TrackVector("Translate", {{0, 0, 1, 0}, {1, 0, 2, 0}}, "TimeElapsed", "Loop", 1.0f)
        .End()
        .End();
  }
  Write("a.xml", fx);
  CDrwNode destination(nullptr, nullptr);
  destination.SetLocalTransform(CGeoTransform({}, {5, 0, 7}));
  // The destination must outlive the effects that aim at it; declared before them, it is destroyed
  // after them.
  CFxNodeMaster prototype(folder / "a.xml", nullptr, nullptr, &destination, nullptr, nullptr, nullptr);
  // The instance hangs below a figure-like root that moves before it.
  CDrwNode root(nullptr, nullptr);
  CFxNodeMaster* instance = prototype.CloneMaster(nullptr);
  instance->SetParentLink(new CDrwNodeLinkDefault(&root, 0, 0, 0));
  for (uint64_t frame = 1; frame <= 3; ++frame) {
    SCOPED_TRACE(frame);
    root.SetLocalTransform(CGeoTransform({}, {static_cast<float>(frame), 0, 0}));
    ASSERT_TRUE(root.UpdateTree(nullptr, frame));
    // UpdateTree has to get everything right in one pass. The full refresh then recomputes from
    // the same local transforms, so a node left with an old transform or box shows up as a
    // difference.
    const auto updated = Snapshot(root);
    root.UpdateWorldTransform();
    EXPECT_EQ(Snapshot(root), updated);
  }
}

// Each turn of a "Rotate" key is about the axis the turn before left: a
// quarter turn about Y and then one about X puts the X axis on Z and Y on X.
TEST_F(FxNodeMasterLoadTest, RotateTurnsAboutTheNodesOwnAxesInTurn) {
  const float quarter = 1.5707964f;
  CTestFxEffectFile fx;
  fx.Element("Effect", {{"embedded", "1"}}).TrackVector("Rotate", {{0, quarter, quarter, 0}}).End();
  Write("a.xml", fx);
  CFxNodeMaster prototype(folder / "a.xml", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  std::unique_ptr<CFxNodeMaster> instance(prototype.CloneMaster(nullptr));
  ASSERT_TRUE(instance->UpdateTree(nullptr, 1));
  ASSERT_EQ(instance->GetChildren().GetCount(), 1u);
  const CGeoMatrix33& r = instance->GetChildren()[0]->GetLocalTransform().rotation;
  // Row n is where axis n ends up. The Y turn alone gives (0, 0, 1), (0, 1, 0), (-1, 0, 0). The X
  // turn is then about the axis now lying on Z: it leaves row 0, takes row 1 to (1, 0, 0) and row
  // 2 to (0, 1, 0).
  const CGeoVector3 expected[3] = {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}};
  for (int row = 0; row < 3; ++row) {
    SCOPED_TRACE(row);
    EXPECT_NEAR(r.Row(row).x, expected[row].x, 1e-5f);
    EXPECT_NEAR(r.Row(row).y, expected[row].y, 1e-5f);
    EXPECT_NEAR(r.Row(row).z, expected[row].z, 1e-5f);
  }
}

}  // namespace
