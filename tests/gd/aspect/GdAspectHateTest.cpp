// Hate: the list's rules of replacing, refusing and evicting, decay, who may
// hate at all, the sources, the world-wide operations and the records.

#include "gd/aspect/GdAspectCombat.h"
#include "gd/aspect/GdAspectHate.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/BaseChecksum32.h"
#include "base/BaseMemoryStream.h"
#include "gd/ability/GdAbilityFactory.h"
#include "gd/aspect/GdAspectPet.h"
#include "gd/job/GdJobManager.h"
#include "content/GdSimHarness.h"
#include "content/GdTestGameData.h"
#include "support/GdTestJobs.h"
#include "content/GdTestProtectSummon.h"
#include "content/TestBytes.h"
#include "support/TestTextOutput.h"

namespace {

// Fills in category, subcategory and id directly; no entity is looked up, so the tests can hate
// ids they never spawned.
SGdEntityRef Ref(uint32_t id) { return {kGdCategoryFigure, 0, id}; }

class GdAspectHateTest : public ::testing::Test {
 protected:
  // Runs after the members are constructed, so the plugin scope already exists when it is edited.
  GdAspectHateTest() { plugins.Edit(&GdTestRegisterJobKit); }
  CTestFigure* Figure(uint8_t team = 1) {
    auto* f = sim.Spawn<CTestFigure>(CGeoVector3{1, 0, 1});
    f->SetTeam(team);
    return f;
  }
  // Creates the aspect on first use. The constructor attaches it to the owner, so later calls for
  // the same owner find the same list, and callers must not delete it.
  CGdAspectHate* Hate(CGdEntity* owner) {
    auto* hate = static_cast<CGdAspectHate*>(owner->GetAspect(kGdAspectTypeHate));
    return hate ? hate : new CGdAspectHate(owner);
  }
  static std::vector<uint32_t> Values(const CGdHateList& list) {
    std::vector<uint32_t> v;
    for (const auto& e : list.GetEntries()) v.push_back(e.value);
    return v;
  }

  CTestGameData data;
  CGdSimHarness sim{{.world = false}};
  CTestPluginScope plugins;
};

TEST_F(GdAspectHateTest, TheListReplacesRefusesAndEvicts) {
  CGdHateList list;
  list.SetHate(Ref(1), 0.5f);
  EXPECT_EQ(list.GetCount(), 0u) << "amounts between -1 and 1 change nothing";
  list.SetHate(Ref(1), 80);
  list.SetHate(Ref(1), 50);
  EXPECT_EQ(list.GetHate(Ref(1)), 50u) << "the value replaces";
  // -1 lies just outside the ignored range, so it takes effect, and a value that is not positive
  // removes the entry.
  list.SetHate(Ref(1), -1);
  EXPECT_FALSE(list.Contains(Ref(1)));
  // Equal values keep their order; the list is ascending.
  for (uint32_t i = 0; i < 10; ++i) list.SetHate(Ref(10 + i), static_cast<float>(i == 3 ? 12 : 20 + i % 2));
  // The loop gives id 13 the value 12, the other even offsets 20 and the other odd ones 21, which
  // fills the list to its limit of ten.
  EXPECT_EQ(Values(list), (std::vector<uint32_t>{12, 20, 20, 20, 20, 20, 21, 21, 21, 21}));
  list.SetHate(Ref(99), 12);
  EXPECT_FALSE(list.Contains(Ref(99))) << "a full list refuses an equal newcomer";
  // 13 beats the lowest value, 12, which belongs to id 13, so that entry makes room.
  list.SetHate(Ref(99), 13);
  EXPECT_TRUE(list.Contains(Ref(99)));
  EXPECT_FALSE(list.Contains(Ref(13))) << "and evicts its lowest for a higher one";
  // Values past the top are held at the top.
  list.SetHate(Ref(1), 1e12f);
  // The limit has to be applied before the conversion, since casting a float beyond the uint32_t
  // range is undefined. The newcomer also pushes out id 99, by then the lowest with 13.
  EXPECT_EQ(list.GetHate(Ref(1)), 0xFFFFFFFFu);
  EXPECT_FALSE(list.Contains(Ref(99)));
  EXPECT_EQ(list.GetCount(), 10u);
  // Adjusting: deltas between -1 and 1 are ignored, a value falling to 0 goes.
  list.AdjustHate(Ref(1), 0.9f);
  EXPECT_EQ(list.GetHate(Ref(1)), 0xFFFFFFFFu);
  // 20 - 25 is below zero; the entry is dropped and does not wrap round to a huge unsigned value.
  list.AdjustHate(Ref(10), -25);
  EXPECT_FALSE(list.Contains(Ref(10)));
  // Nine entries are left, so there is room, yet adjusting an id that is not listed does not add
  // it.
  list.AdjustHate(Ref(500), 10);
  EXPECT_FALSE(list.Contains(Ref(500)));
}

TEST_F(GdAspectHateTest, AddHateRoundsUpAndEngagesTheCombat) {
  CTestFigure* f = Figure();
  auto* combat = new CGdAspectCombat(f);
  struct CEngaged : CGdAspectCombatStateChangeListener {
    void OnCombatEngaged(CGdAspectCombat* /*aspect*/) override { ++count; }
    int count = 0;
  } engaged;
  combat->AddListener(&engaged, "test");
  CGdAspectHate* hate = Hate(f);
  hate->AddHate(Ref(7), 0.3f);
  EXPECT_EQ(hate->GetHate(Ref(7)), 1.0f);
  // Rounding goes away from zero: 0.3 became 1, and -0.3 becomes -1, which is enough to clear the
  // entry.
  hate->AddHate(Ref(7), -0.3f);
  EXPECT_EQ(hate->GetHate(Ref(7)), 0.0f);
  // The listener hears of both calls, the negative one included.
  EXPECT_EQ(engaged.count, 2);
  EXPECT_EQ(combat->GetStateFlags(), CGdAspectCombat::kStateEngaged);
  // The listener is a local of this test while the combat aspect belongs to a figure in sim, which
  // outlives it.
  combat->RemoveListener(&engaged);
  // The sources: each recorded, the spell hate only for its spells.
  hate->AddHate20(Ref(8));
  EXPECT_EQ(hate->GetLastHateSource(), Ref(8));
  // Spell 87 brings no hate, but its caster is still recorded as the last source.
  hate->AddHateForSpell(Ref(9), 87);
  EXPECT_EQ(hate->GetLastHateSource(), Ref(9));
  EXPECT_EQ(hate->GetHate(Ref(9)), 0.0f);
  hate->AddHateForSpell(Ref(9), 86);
  EXPECT_EQ(hate->GetHate(Ref(9)), 30.0f);
  // The fraction counts as a percentage: 0.004 gives 0.4, rounded up to 1.
  hate->AddAttacker(Ref(10), 0.004f);
  EXPECT_EQ(hate->GetHate(Ref(10)), 1.0f);
  // The new amount replaces the old one, so the result is 50 and not 51.
  hate->AddAttacker(Ref(10), 0.5f);
  EXPECT_EQ(hate->GetHate(Ref(10)), 50.0f);
  // A hate modifier (100) doubles what comes in.
  CGdAbilityFactory::Create(f, 270);
  hate->AddHate10(Ref(11));
  EXPECT_EQ(hate->GetHate(Ref(11)), 20.0f);
  // Clearing also forgets the last source, not just the entries.
  hate->ClearHate();
  EXPECT_FALSE(hate->HasHate());
  EXPECT_EQ(hate->GetLastHateSource(), SGdEntityRef{});
}

TEST_F(GdAspectHateTest, PetsAndWalkersThatMustNotBeInterrupted) {
  CTestFigure* tame = Figure();
  // A mana-bound pet's spell makes a pet of type 1, an assisting one type 2.
  new CGdAspectPet(tame, gdtest::kSpellPetManaBound, 0);
  // A pet of type 1 takes a tenth of the hate: 50 becomes 5, and 3 becomes 0.3, rounded up to 1.
  Hate(tame)->AddHate(Ref(7), 50);
  Hate(tame)->AddHate(Ref(8), 3);
  EXPECT_EQ(Hate(tame)->GetHate(Ref(7)), 5.0f);
  EXPECT_EQ(Hate(tame)->GetHate(Ref(8)), 1.0f);
  CTestFigure* wild = Figure();
  new CGdAspectPet(wild, gdtest::kSpellPetAssisting, 0);
  // A pet of type 2 takes no hate at all.
  Hate(wild)->AddHate(Ref(7), 50);
  EXPECT_FALSE(Hate(wild)->HasHate());
  CTestFigure* walker = Figure();
  // The walk chain has to be in place before the hate arrives, since the running job is what
  // blocks it.
  walker->GetJobManager().PushJobChain(std::make_unique<CTestWalkChain>(walker, 2));
  Hate(walker)->AddHate(Ref(7), 50);
  EXPECT_FALSE(Hate(walker)->HasHate());
}

TEST_F(GdAspectHateTest, DecayTakesAHundredthOfValuesOfAHundredOrMore) {
  CTestFigure* f = Figure();
  CGdAspectHate* hate = Hate(f);
  // The first decay after (id mod 10) + 1 steps, then every 63.
  const uint32_t first = f->GetId() % 10 + 1;
  EXPECT_EQ(sim.Scheduler().GetObjectTriggers(hate), (std::vector<SGdObjectTrigger>{{first, 20}}));
  hate->AddHate(Ref(1), 99);
  hate->AddHate(Ref(2), 100);
  hate->AddHate(Ref(3), 150);
  hate->AddHate(Ref(4), 1000);
  while (sim.Scheduler().GetCurrentStep() < first) sim.Step();
  // 99 is below the threshold and stays. 100 loses 1, 1000 loses 10, and 150 would fall to 148.5
  // and ends at 148.
  EXPECT_EQ(hate->GetHate(Ref(1)), 99.0f);
  EXPECT_EQ(hate->GetHate(Ref(2)), 99.0f);
  EXPECT_EQ(hate->GetHate(Ref(3)), 148.0f);
  EXPECT_EQ(hate->GetHate(Ref(4)), 990.0f);
  EXPECT_EQ(sim.Scheduler().GetObjectTriggers(hate), (std::vector<SGdObjectTrigger>{{first + 63, 20}}));
}

TEST_F(GdAspectHateTest, VictimsOfHumanPlayersFiguresAreNotHated) {
  auto* human = sim.Spawn<CTestPlayer>(1u);
  CTestFigure* own = Figure();
  own->SetOwnerId(human->GetId());
  Hate(own)->AddVictim(Ref(7), 0.5f);
  EXPECT_FALSE(Hate(own)->HasHate());
  CTestFigure* wild = Figure();
  Hate(wild)->AddVictim(Ref(7), 0.5f);
  // A victim counts a tenth of what an attacker does: 0.5 gives 5 here, where AddAttacker gives
  // 50. 0.01 gives 0.1 and is again rounded up to 1.
  EXPECT_EQ(Hate(wild)->GetHate(Ref(7)), 5.0f);
  Hate(wild)->AddVictim(Ref(8), 0.01f);
  EXPECT_EQ(Hate(wild)->GetHate(Ref(8)), 1.0f);
  EXPECT_EQ(Hate(wild)->GetLastHateSource(), SGdEntityRef{}) << "no source";
}

TEST_F(GdAspectHateTest, WorldWideOperations) {
  sim.Teams().SetRelation(1, 2, kGdRelationAllied);
  CTestFigure* a = Figure(1);
  CTestFigure* b = Figure(2);
  CTestFigure* dead = Figure(1);
  // A building takes part as well, to show that the operations are not limited to figures.
  auto* building = sim.Spawn<CTestBuilding>(CGeoVector3{5, 0, 5});
  building->SetTeam(1);
  CTestFigure* target = Figure(1);
  CTestFigure* healer = Figure(2);
  for (CGdEntity* e : std::vector<CGdEntity*>{a, b, dead, building}) Hate(e)->AddHate(target->GetRef(), 40);
  // Cleared only after the hate was added, so this list does hold the target and is passed over
  // for being dead, not for being empty.
  dead->alive = false;
  // Healing the target makes those who hate it hate the healer 1.5 times as
  // much; the dead are left out.
  CGdAspectHate::SpreadHateOnHeal(healer->GetRef(), target->GetRef());
  // 40 * 1.5 = 60.
  EXPECT_EQ(Hate(a)->GetHate(healer->GetRef()), 60.0f);
  EXPECT_EQ(Hate(building)->GetHate(healer->GetRef()), 60.0f);
  EXPECT_EQ(Hate(dead)->GetHate(healer->GetRef()), 0.0f);
  // Out of the lists of the target's allies (team 1 to 1 and 2 to 1), then all.
  sim.Teams().SetRelation(2, 1, kGdRelationNeutral);
  // Figure a shares the target's team and drops it. Figure b's team has just turned neutral
  // towards that team, so b keeps its 40 until the call that ignores relations.
  CGdAspectHate::RemoveFromAlliedHateLists(*target);
  EXPECT_EQ(Hate(a)->GetHate(target->GetRef()), 0.0f);
  EXPECT_EQ(Hate(b)->GetHate(target->GetRef()), 40.0f);
  CGdAspectHate::RemoveFromAllHateLists(target->GetRef());
  EXPECT_EQ(Hate(b)->GetHate(target->GetRef()), 0.0f);
  EXPECT_EQ(Hate(dead)->GetHate(target->GetRef()), 40.0f) << "the dead keep theirs";
}

TEST_F(GdAspectHateTest, RecordsChecksumsAndDumps) {
  CTestFigure* f = Figure();
  CGdAspectHate* hate = Hate(f);
  hate->AddHate(Ref(5), 30);
  hate->AddAttacker(Ref(6), 0.2f);
  CBaseMemoryStreamOutput out;
  hate->Save(out, kGdModeSavegame, nullptr);
  const std::string bytes(reinterpret_cast<const char*>(out.GetData()), out.GetSize());
  CTestBytes tail;
  // The version byte, another byte and the entry count come first, then 16 bytes per entry (value,
  // category, subcategory, id) in ascending order of value, and last the three numbers of the last
  // source.
  tail.U8(1).U8(1).U32(2).U32(20).U32(1).U32(0).U32(6).U32(30).U32(1).U32(0).U32(5).U32(1).U32(0).U32(6);
  ASSERT_GE(bytes.size(), tail.Size());
  // Only the end is compared, because the type and the base block come before it.
  EXPECT_EQ(bytes.substr(bytes.size() - tail.Size()), tail.Bytes());

  // Each load gets a new owner, and the type is read first because the constructor expects the
  // stream to stand behind it.
  auto load = [&](const std::string& record) {
    CTestFigure* owner = Figure();
    CBaseMemoryStreamInput in(record.data(), static_cast<uint32_t>(record.size()), false);
    EXPECT_EQ(StreamRead<uint16_t>(in), kGdAspectTypeHate);
    return new CGdAspectHate(owner, in, kGdModeSavegame, nullptr);
  };
  CGdAspectHate* loaded = load(bytes);
  EXPECT_EQ(loaded->GetList().GetEntries(), hate->GetList().GetEntries());
  EXPECT_EQ(loaded->GetLastHateSource(), Ref(6));
  // Another version, or more than ten entries, ends the load.
  std::string otherVersion = bytes;
  otherVersion[bytes.size() - tail.Size()] = 2;
  EXPECT_THROW(load(otherVersion), std::runtime_error);
  std::string eleven = bytes;
  CTestBytes::PatchU32(eleven, bytes.size() - tail.Size() + 2, 11);
  // Nine blank entries join the two present, so there are enough bytes for eleven and the throw
  // comes from the limit, not from running out of data.
  eleven += std::string(9 * 16, '\0');
  EXPECT_THROW(load(eleven), std::runtime_error);

  CTestTextOutput text;
  hate->Dump(text);
  CBaseChecksum32 base;
  hate->CGdAspect::WriteCrc(base);
  // Finding the text at position 0 means the dump starts with it. The checksum printed there is
  // that of the base alone; the list prints its own.
  EXPECT_EQ(text.Text().find("# CGdAspectHate #\nCrc: " + std::to_string(base.GetValue()) + "\n# CGdAspect #"), 0u);
  EXPECT_NE(text.Text().find("# CGdHateList #\nCrc: "), std::string::npos);
  EXPECT_NE(text.Text().find("Entity (Id, Category): 6, 1\nHateValue: 20\nEntity (Id, Category): 5, 1\nHateValue: "
                             "30\n# \\CGdHateList #\n# \\CGdAspectHate #\n"),
            std::string::npos);
}

}  // namespace
