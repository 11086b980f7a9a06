/*
 * Checks how a figure moves its player's counters for warriors, workers, limited units and titans,
 * and in which order a figure keeps its spells. The fixture writes a small game data file into a
 * temporary working folder, and the tests spawn figures of those units and pass them to the add
 * and remove functions. Adding and removing must undo each other, and no counter may fall below
 * zero. A charm on the figure redirects the removal from the owner to the player named by the
 * charm.
 */
#include <gtest/gtest.h>

#include <memory>

#include "gd/core/GdServices.h"
#include "gd/core/GdTriggerManager.h"
#include "gd/entity/GdEntityFactory.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/spell/GdSpellCharm.h"
#include "res/ResMain.h"
#include "content/GdSimHarness.h"
#include "content/GdTestEntities.h"
#include "content/ResGameDataWriter.h"
#include "content/TempFolder.h"

namespace {

// The smallest charm that can be spawned. What matters to the tests is prevOwner, the id of the
// player whose counters a removal should use.
class CTestCharm : public CGdSpellCharm {
 public:
  CTestCharm(uint32_t spellId, uint32_t prevOwner) : CGdSpellCharm(spellId, prevOwner) {}
  int Trigger(uint32_t) override { return 1; }
  CGdTarget GetTarget() const override { return GdTestTarget(*this); }
};

class GdFigureCountsTest : public ::testing::Test {
 protected:
  // Runs after the members are built, so the working folder is already the temporary one, and
  // before a test body asks for a unit.
  void SetUp() override {
    resbuild::GameData data;
    // The slot numbers all differ, so a warrior count shows which unit was added.
    for (auto [id, slots] : {std::pair<uint32_t, uint8_t>{12, 3}, {193, 2}, {80, 5}}) {
      resbuild::UnitRTS unit;
      unit.base.id = id;
      unit.unitSlots = slots;
      data.unitsRTS.push_back(unit);
    }
    for (auto [id, ordering] : {std::pair<uint32_t, uint32_t>{168, 5}, {319, 9}}) {
      resbuild::Spell spell;
      spell.id = id;
      spell.ordering = ordering;
      data.spells.push_back(spell);
    }
    temp.WriteFile(resbuild::DataFile("base", "GameData.cff"), resbuild::GameDataFile(data));
  }
  // The destructor body runs before the members are destroyed, so the game data is dropped while
  // the harness and the folder still exist.
  ~GdFigureCountsTest() override { CResMain::Destroy(); }

  // Spawning does not count the figure; a test that wants it counted calls
  // GdFigureAddToPlayerCounts itself.
  CTestFigure* Figure(uint32_t unit, uint32_t owner, uint32_t task = 0, uint32_t kind = CGdFigure::kUnitKindRTS) {
    auto* f = GdTestSpawn<CTestFigure>(CGeoVector3(1.0f, 0.0f, 1.0f));
    f->SetUnit(unit, kind);
    f->SetOwnerId(owner);
    f->SetTask(task);
    return f;
  }

  CTestTempFolder temp{true};
  CTestWorkingFolder cwd{temp.Path()};
  CGdSimHarness game{CGdSimHarness::RegistryOnly()};
  CGdIdAdministration* ids = &game.Registry();
  CTestPlayer* player = GdTestSpawn<CTestPlayer>(1);
};

TEST_F(GdFigureCountsTest, FiguresAreCountedByTaskSlotsAndType) {
  // A warrior adds its unit's slots, 3 for unit 12, while a worker of the same unit adds just 1.
  // Units 193 and 80 add their slots and a limited unit or a titan besides.
  const struct {
    const char* what;
    uint32_t unit, task, kind, flags, takeOver;
    uint16_t warriors, workers, limited;
    uint32_t titan;
  } cases[] = {
      {"worker", 12, CGdFigure::kTaskWorker, 2, 0, 0, 0, 1, 0, 0},
      {"warrior", 12, 0, 2, 0, 0, 3, 0, 0, 0},
      {"limited unit", 193, 0, 2, 0, 0, 2, 0, 1, 0},
      {"titan", 80, 0, 2, 0, 0, 5, 0, 0, 1},
      {"not an RTS unit", 12, 0, 1, 0, 0, 0, 0, 0, 0},
      {"flagged out", 12, 0, 2, CGdFigure::kFlagUncounted, 0, 0, 0, 0, 0},
      {"taken over", 12, 0, 2, 0, 1, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CTestFigure* f = Figure(c.unit, player->GetId(), c.task, c.kind);
    f->SetFlags(c.flags);
    f->SetCharmed(c.takeOver);
    GdFigureAddToPlayerCounts(f);
    EXPECT_EQ(player->GetWarriorCount(), c.warriors);
    EXPECT_EQ(player->GetWorkerCount(), c.workers);
    EXPECT_EQ(player->GetLimitedUnitCount(), c.limited);
    EXPECT_EQ(player->GetTitanActive(), c.titan);
    // Also run for the figures that were never added: their removal must leave the counters at
    // zero too.
    GdFigureRemoveFromPlayerCounts(f);
    EXPECT_EQ(player->GetWarriorCount(), 0u);
    EXPECT_EQ(player->GetWorkerCount(), 0u);
    EXPECT_EQ(player->GetLimitedUnitCount(), 0u);
    EXPECT_EQ(player->GetTitanActive(), 0u);
    delete f;
  }
}

TEST_F(GdFigureCountsTest, RemovingNeverWrapsAndFiguresWithoutPlayerAreLeftAlone) {
  // Fewer than the 3 slots of unit 12, so the removal would go to -1 and has to stop at 0.
  player->AddWarriorCount(2);
  CTestFigure* f = Figure(12, player->GetId());
  GdFigureRemoveFromPlayerCounts(f);
  EXPECT_EQ(player->GetWarriorCount(), 0u);
  // Nor do the counters themselves.
  player->AddWarriorCount(-1);
  EXPECT_EQ(player->GetWarriorCount(), 0u);
  GdFigureAddToPlayerCounts(f);
  EXPECT_EQ(player->GetWarriorCount(), 3u);
  // No owner, an owner id that belongs to a figure, and an id this test never gave out.
  for (uint32_t owner : {0u, f->GetId(), 999u}) {
    CTestFigure* g = Figure(12, owner);
    GdFigureAddToPlayerCounts(g);
    GdFigureRemoveFromPlayerCounts(g);
  }
  EXPECT_EQ(player->GetWarriorCount(), 3u);
}

TEST_F(GdFigureCountsTest, ACharmedFigureLeavesTheCountersOfThePlayerItWasCharmedFrom) {
  CTestPlayer* other = GdTestSpawn<CTestPlayer>(1);
  CTestPlayer* third = GdTestSpawn<CTestPlayer>(1);
  player->AddWarriorCount(10);
  other->AddWarriorCount(10);
  third->AddWarriorCount(10);
  CTestFigure* f = Figure(12, other->GetId());
  auto* charm = GdTestSpawn<CTestCharm>(CGdSpellCharm::kSpellCharm, player->GetId());
  f->AddSpell(charm->GetId(), CGdSpellCharm::kSpellCharm);
  GdFigureRemoveFromPlayerCounts(f);
  EXPECT_EQ(player->GetWarriorCount(), 7u);
  EXPECT_EQ(other->GetWarriorCount(), 10u);
  // Of both charms, the later one names the player.
  auto* later = GdTestSpawn<CTestCharm>(CGdSpellCharm::kSpellCharmLater, third->GetId());
  f->AddSpell(later->GetId(), CGdSpellCharm::kSpellCharmLater);
  GdFigureRemoveFromPlayerCounts(f);
  EXPECT_EQ(third->GetWarriorCount(), 7u);
  // A charm that has ended and gone no longer counts.
  delete later;
  delete charm;
  GdFigureRemoveFromPlayerCounts(f);
  EXPECT_EQ(other->GetWarriorCount(), 7u);
}

TEST_F(GdFigureCountsTest, SpellsAreKeptByOrderingValueNewestFirstAmongEquals) {
  CTestFigure* f = Figure(12, 0);
  f->AddSpell(1, 319);
  f->AddSpell(2, 168);
  f->AddSpell(3, 168);
  std::vector<uint32_t> order;
  for (const auto& s : f->GetSpellList()) order.push_back(s.spellEntityId);
  // Spell 168 has ordering 5 and spell 319 has 9, so the lower value stands in front; of the two
  // with 5, entry 3 was added last and leads.
  EXPECT_EQ(order, (std::vector<uint32_t>{3, 2, 1}));
  EXPECT_EQ(f->GetSpellList()[0].orderValue, 5u);
}

}  // namespace
