/*
 * Checks that a tag aspect enters its entity in the id registry under a name, and that the
 * registry follows when the aspect is renamed, removed or loaded. Lookups ignore letter case while
 * the aspect keeps the spelling it was given. Several entities may carry one tag, but the registry
 * resolves it to a single holder, the carrier with the lowest id. A listener on the registry
 * records each change of holder, which makes the order of events visible too.
 */
#include "gd/aspect/GdAspectNPCTag.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/BaseChecksum32.h"
#include "gd/entity/GdIdAdministration.h"
#include "content/GdSimHarness.h"
#include "support/GdTestAspectRecord.h"
#include "content/TestBytes.h"
#include "support/TestTextOutput.h"

namespace {

class GdAspectNPCTagTest : public ::testing::Test {
 protected:
  // The aspect attaches itself to the entity it is given and belongs to it from then on, which is
  // why the result of new is not kept.
  CGdEntity* Tagged(const std::string& tag) {
    auto* e = sim.Spawn<CTestEntity>(kGdCategoryFigure);
    new CGdAspectNPCTag(e, tag);
    return e;
  }
  // The cast is unchecked and the result is dereferenced at once, so the entity must carry a tag
  // aspect.
  static CGdAspectNPCTag& TagOf(CGdEntity* e) {
    return *static_cast<CGdAspectNPCTag*>(e->GetAspect(kGdAspectTypeNPCTag));
  }

  CGdSimHarness sim{{.world = false}};
  // Refers to the registry inside the harness and so has to be declared after it.
  CGdIdAdministration& registry = sim.Registry();
};

TEST_F(GdAspectNPCTagTest, TagsAreFoundInAnyLetterCaseWhileTheirAspectLives) {
  CGdEntity* guard = Tagged("Guard");
  EXPECT_EQ(TagOf(guard).GetTag(), "Guard");
  EXPECT_EQ(registry.GetEntityByScriptTag("guard"), guard);
  EXPECT_EQ(registry.GetEntityByScriptTag("GUARD"), guard);

  // A second bearer of the tag leaves the first entry in place, and losing
  // its aspect does not take the first one's tag away.
  CGdEntity* twin = Tagged("GUARD");
  EXPECT_EQ(registry.GetEntityByScriptTag("Guard"), guard);
  // The twin gives up a tag that it carries but does not hold, so the registry entry must be left
  // alone.
  twin->DeleteAspect(kGdAspectTypeNPCTag);
  EXPECT_EQ(registry.GetEntityByScriptTag("Guard"), guard);

  delete guard;
  // Nobody inherits the tag, as the twin lost its aspect earlier. A missing tag reads as a null
  // entity and as id 0.
  EXPECT_EQ(registry.GetEntityByScriptTag("Guard"), nullptr);
  EXPECT_EQ(registry.GetScriptTagId("Guard"), 0u);
}

// Hears which entity a tag enters, with the tag as its carrier wrote it.
class CTagListener : public CGdIdAdministrationListener {
 public:
  // The inner brackets join the blank and the number into a std::string first, since two character
  // pointers cannot be added.
  void OnScriptTagAdded(const char* tag, uint32_t id) override { heard.push_back(tag + (" " + std::to_string(id))); }
  std::vector<std::string> heard;
};

// A savegame enters the carriers of a tag in load order (by category, then
// id), a running game in the order they were tagged: both must resolve the
// tag to the same entity.
TEST_F(GdAspectNPCTagTest, TheLowestIdCarryingATagHoldsItAndTheNextTakesOverWhenItGoes) {
  CTagListener listener;
  registry.AddListener(&listener, "test");
  CGdEntity* e[3];
  std::string ids[3];
  for (int i = 0; i < 3; ++i) {
    // The test relies on ids rising in the order of spawning, so that e[0] has the lowest.
    e[i] = sim.Spawn<CTestEntity>(kGdCategoryFigure);
    ids[i] = std::to_string(e[i]->GetId());
  }
  const auto id = [&](int i) { return ids[i]; };
  // The middle id enters first, so that one later carrier has a lower id and the other a higher
  // one.
  new CGdAspectNPCTag(e[1], "Beast");
  new CGdAspectNPCTag(e[0], "beast");  // entered later, lower id: takes over
  new CGdAspectNPCTag(e[2], "BEAST");  // higher id: nobody is told
  EXPECT_EQ(registry.GetEntityByScriptTag("Beast"), e[0]);
  EXPECT_EQ(listener.heard, (std::vector<std::string>{"Beast " + id(1), "beast " + id(0)}));

  listener.heard.clear();
  // Renaming frees the old tag. The listener hears e[1] take over "Beast" before it hears
  // "beast_DEAD", so the successor is named before the new tag is entered.
  ASSERT_TRUE(TagOf(e[0]).MarkDead());
  EXPECT_EQ(registry.GetEntityByScriptTag("Beast"), e[1]);
  delete e[1];
  EXPECT_EQ(registry.GetEntityByScriptTag("Beast"), e[2]);
  EXPECT_EQ(listener.heard, (std::vector<std::string>{"Beast " + id(1), "beast_DEAD " + id(0), "BEAST " + id(2)}));
  // A carrier that does not hold the tag leaves without a word.
  listener.heard.clear();
  new CGdAspectNPCTag(e[0], "Wolf");
  auto* wolf = sim.Spawn<CTestEntity>(kGdCategoryFigure);
  new CGdAspectNPCTag(wolf, "Wolf");
  // This figure was spawned last, so its id is higher than that of e[0] and it never held "Wolf".
  // Only the one entry for e[0] is heard.
  delete wolf;
  EXPECT_EQ(registry.GetEntityByScriptTag("wolf"), e[0]);
  EXPECT_EQ(listener.heard, (std::vector<std::string>{"Wolf " + id(0)}));

  delete e[2];
  EXPECT_EQ(registry.GetScriptTagId("Beast"), 0u);
  EXPECT_EQ(registry.GetScriptTags().count("BEAST"), 0u);
  // The listener is a local while the registry lives as long as the fixture, so it has to be taken
  // off before the function ends.
  registry.RemoveListener(&listener);
}

TEST_F(GdAspectNPCTagTest, MarkDeadRenamesUnlessTheDeadNameIsTaken) {
  CGdEntity* guard = Tagged("Guard");
  // The new name is the old one with "_DEAD" added. The old tag stops resolving at once and is
  // free for the next guard.
  EXPECT_TRUE(TagOf(guard).MarkDead());
  EXPECT_EQ(TagOf(guard).GetTag(), "Guard_DEAD");
  EXPECT_EQ(registry.GetEntityByScriptTag("Guard"), nullptr);
  EXPECT_EQ(registry.GetEntityByScriptTag("guard_dead"), guard);

  // Another Guard dies while Guard_DEAD is registered: nothing changes.
  CGdEntity* next = Tagged("Guard");
  // A refused rename returns false and leaves both the aspect's tag and the registry as they were.
  EXPECT_FALSE(TagOf(next).MarkDead());
  EXPECT_EQ(TagOf(next).GetTag(), "Guard");
  EXPECT_EQ(registry.GetEntityByScriptTag("Guard"), next);
  EXPECT_EQ(registry.GetEntityByScriptTag("Guard_DEAD"), guard);
}

TEST_F(GdAspectNPCTagTest, RecordsCarryTheTagInBothModesAndRegisterItForTheNewOwner) {
  CGdEntity* guard = Tagged("Guard");
  for (uint32_t mode : {kGdModeMap, kGdModeSavegame}) {
    SCOPED_TRACE(mode);
    CTestBytes expected;
    expected.U16(kGdAspectTypeNPCTag);
    // Savegames put four bytes of base block between the type and the aspect's own version, and
    // map records have none.
    if (mode == kGdModeSavegame) expected.U8(1).U8(1).U16(0);
    // Version 1, then the length and the characters without a closing zero. For "Guard" that makes
    // 12 bytes in a map and 16 in a savegame.
    expected.U8(1).U32(5).Raw("Guard");
    const std::string saved = GdTestSaveAspect(TagOf(guard), mode);
    EXPECT_EQ(saved, expected.Bytes());

    // The tag has to be gone before the load, or the lookup at the end would succeed through the
    // old aspect. The loaded one stays on the guard and is the one saved in the next round.
    guard->DeleteAspect(kGdAspectTypeNPCTag);
    const SGdTestLoadedAspect loaded = GdTestLoadAspect(guard, saved, mode);
    auto* tag = dynamic_cast<CGdAspectNPCTag*>(loaded.aspect);
    ASSERT_NE(tag, nullptr);
    EXPECT_EQ(loaded.read, saved.size());
    EXPECT_EQ(tag->GetTag(), "Guard");
    EXPECT_EQ(registry.GetEntityByScriptTag("guard"), guard);
  }
}

TEST_F(GdAspectNPCTagTest, OtherVersionsAreRefused) {
  auto* e = sim.Spawn<CTestEntity>(kGdCategoryFigure);
  // Complete apart from its version 2, so the version alone must cause the refusal in both modes.
  const std::string body = CTestBytes().U8(2).U32(1).Raw("X").Bytes();
  EXPECT_EQ(GdTestAspectLoadError(e, CTestBytes().U16(1).Bytes() + body, kGdModeMap),
            "CGdAspectNPCTag: map-file wrong version!");
  EXPECT_EQ(GdTestAspectLoadError(e, CTestBytes().U16(1).U8(1).U8(1).U16(0).Bytes() + body, kGdModeSavegame),
            "CGdAspectNPCTag: save-file wrong version!");
  // A refused record leaves no trace: neither a registry entry nor an aspect on the entity.
  EXPECT_EQ(registry.GetEntityByScriptTag("X"), nullptr);
  EXPECT_FALSE(e->HasAspect(kGdAspectTypeNPCTag));
}

TEST_F(GdAspectNPCTagTest, ChecksumAndDumpShowTheTag) {
  CGdEntity* guard = Tagged("Guard");
  const std::string head =
      CTestBytes().U16(kGdAspectTypeNPCTag).U32(kGdCategoryFigure).U32(0).U32(guard->GetId()).Bytes();
  // The tag enters the checksum with its length in front, as in the record, and the dump's Crc
  // line covers only the base part in head.
  const std::string all = head + CTestBytes().U32(5).Raw("Guard").Bytes();
  CBaseChecksum32 crc;
  TagOf(guard).WriteCrc(crc);
  EXPECT_EQ(crc.GetValue(), CBaseChecksum32::Compute(all.data(), static_cast<uint32_t>(all.size())));

  CTestTextOutput dump;
  TagOf(guard).Dump(dump);
  EXPECT_EQ(dump.Text(), "# AspectNPCTag #\n# CGdAspect #\nCrc: " +
                             std::to_string(CBaseChecksum32::Compute(head.data(), static_cast<uint32_t>(head.size()))) +
                             "\nType: 1\nOwner (Type, Category, SubCategory): " + std::to_string(guard->GetId()) +
                             ", 1, 0\n# \\CGdAspect #\nTag: Guard\n# \\AspectNPCTag #\n");
}

}  // namespace
