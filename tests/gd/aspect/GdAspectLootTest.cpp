/*
 * Rolls loot tables into numbered item slots and checks the result against a second generator that
 * replays the same draws. The fixture puts one loot aspect at a time on an owner figure. Tests
 * fill its table, call CreateLoot and then read the slots, and the generator belongs to the
 * simulation, so a test that expects certain drops reseeds it first. Record tests build the
 * expected bytes by hand, compare them with a save and load them onto an entity again. The last
 * fixture adds game data on disk, because generic rows draw their items from the resource
 * database.
 */
#include "gd/aspect/GdAspectLoot.h"

#include <gtest/gtest.h>

// Fixtures name only the fields they care about.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include <memory>
#include <string>
#include <vector>

#include "base/BaseChecksum32.h"
#include "gd/entity/GdEntityPositionedListener.h"
#include "res/ResMain.h"
#include "content/GdSimHarness.h"
#include "support/GdTestAspectRecord.h"
#include "content/ResGameDataWriter.h"
#include "content/TempFolder.h"
#include "content/TestBytes.h"
#include "support/TestTextOutput.h"

namespace {

using Slots = CGdAspectLoot::SlotMap;

// Builds a single piece with a blank generic id, the form in which a plain table row is expected
// to drop.
CResItemSlot Item(uint32_t type, uint32_t id) { return CResItemSlot(type, id, CResGenericItemID(), 1); }

// Comparing the whole state, not just the next number, exposes a draw too many or too few even
// when the drops come out right.
bool SameState(const CGtRandom& a, const CGtRandom& b) {
  return a.GetWord1() == b.GetWord1() && a.GetWord2() == b.GetWord2() && a.GetWord3() == b.GetWord3();
}

// Appends one row as version 2 map records and savegames store it: 1 + 1 + 4 + 2 + 4 = 12 bytes,
// with the chance first.
CTestBytes& Row(CTestBytes& b, const SGdLootEntry& r) {
  return b.U8(r.Chance).U8(r.Kind).U32(r.ItemId).U16(r.Level).U32(r.ItemKind);
}

class GdAspectLootTest : public ::testing::Test {
 protected:
  // A loot aspect on the owner with these rows, replacing the previous one.
  CGdAspectLoot& Loot(const std::vector<SGdLootEntry>& rows = {}) {
    // The owner keeps the aspect that is created next, so a reference from an earlier call to
    // Loot() is dead once this line has run.
    owner->DeleteAspect(kGdAspectTypeLoot);
    auto* loot = new CGdAspectLoot(owner);
    loot->AddLootEntries(rows);
    return *loot;
  }

  // Must stay ahead of the two entity pointers, since members are initialised in order of
  // declaration and both are spawned from it.
  CGdSimHarness sim{{.world = false}};
  CTestFigure* owner = sim.Spawn<CTestFigure>(CGeoVector3{1.0f, 0.0f, 1.0f});
  CTestEntity* other = sim.Spawn<CTestEntity>(kGdCategoryObject);
};

// A draw has 101 outcomes, 0 to 100, and a row drops when its draw is less than or equal to its
// chance. In "chance bounds" the draw 1 passes 51, 51 fails 50, 76 passes 76 and 77 fails 76, so
// items 21 and 23 land in slots 0 and 1. Slot numbers count the drops, not the rows.
TEST_F(GdAspectLootTest, EveryRowDrawsOnceAndDropsWhenTheDrawIsNotAboveItsChance) {
  const struct {
    const char* what;
    uint32_t seed;  // the first draws 0..100 of the seed
    std::vector<SGdLootEntry> rows;
    Slots slots;
  } cases[] = {
      // Draws 0, 1, 0, 0: a chance of 0 drops on a draw of 0 only; a row of
      // an unknown kind drops nothing but still draws.
      {"chance 0",
       524,
       {{0, 1, 11}, {0, 1, 12}, {100, 7, 13}, {100, 3, 14}},
       {{0, Item(1, 11)}, {1, Item(3, 14)}}},
      // Draws 1, 51, 76, 77.
      {"chance bounds",
       1,
       {{51, 3, 21}, {50, 1, 22}, {76, 1, 23}, {76, 1, 24}},
       {{0, Item(3, 21)}, {1, Item(1, 23)}}},
      {"chance 100", 1, {{100, 1, 31}, {100, 3, 32}}, {{0, Item(1, 31)}, {1, Item(3, 32)}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CGdAspectLoot& loot = Loot(c.rows);
    // Reseeded for each case, because the rolls of the case before have moved the shared generator
    // on.
    sim.Random().Reseed(c.seed);
    loot.CreateLoot(0);
    EXPECT_EQ(loot.GetSlots(), c.slots);
    CGtRandom expected(c.seed);
    // One Next(100) for each row, whether it drops or not: a row that skipped its draw would shift
    // the outcome of the rows after it.
    for (size_t i = 0; i < c.rows.size(); ++i) expected.Next(100);
    EXPECT_TRUE(SameState(sim.Random(), expected));
    EXPECT_EQ(loot.GetLootTable(), c.rows) << "rolling keeps the table";
  }
  // A new roll replaces the slots.
  CGdAspectLoot& loot = Loot({{100, 1, 1}, {100, 1, 2}});
  loot.CreateLoot(0);
  loot.CreateLoot(0);
  // Two rolls of two certain rows still leave two slots, so the second roll starts again from slot
  // 0 instead of adding 2 and 3.
  EXPECT_EQ(loot.GetSlots(), (Slots{{0, Item(1, 1)}, {1, Item(1, 2)}}));
}

TEST_F(GdAspectLootTest, TableAndSlotsAreEditedByKindAndItem) {
  CGdAspectLoot& loot = Loot({{100, 1, 5}, {100, 3, 5}, {100, 1, 6}, {100, 3, 7}});
  // IsEmpty looks at the slots only: the table has four rows here, but nothing has been rolled
  // yet.
  EXPECT_TRUE(loot.IsEmpty());
  loot.CreateLoot(0);
  EXPECT_FALSE(loot.IsEmpty());

  // Taking slot 2 and renumbering closes the gap in order.
  EXPECT_TRUE(loot.HasLootSlot(2));
  loot.RemoveLootSlot(2);
  loot.RemoveLootSlot(2);  // absent: nothing
  EXPECT_FALSE(loot.HasLootSlot(2));
  loot.RenumberSlots();
  // Slot 3 has moved down to 2, so a slot number held from before RenumberSlots may now name
  // another item or none.
  EXPECT_EQ(loot.GetSlots(), (Slots{{0, Item(1, 5)}, {1, Item(3, 5)}, {2, Item(3, 7)}}));
  EXPECT_EQ(loot.GetLootSlot(2), Item(3, 7));

  // Matches the item id whatever the kind, so both (1, 5) and (3, 5) go. The remaining slot keeps
  // number 2, as removal alone does not renumber.
  loot.RemoveSlotsOfItem(5);
  EXPECT_EQ(loot.GetSlots(), (Slots{{2, Item(3, 7)}}));
  // The table is separate from the slots: its rows for item 5 were still there after the slots had
  // gone.
  loot.RemoveEntriesOfItem(5);
  EXPECT_EQ(loot.GetLootTable(), (std::vector<SGdLootEntry>{{100, 1, 6}, {100, 3, 7}}));

  // A row of kind 2 is a generic one. It names no item id, only a level of 4 and an item kind of
  // 9.
  loot.AddLootEntry({30, 2, 0, 4, 9});
  loot.RemoveGenericEntries();
  EXPECT_EQ(loot.GetLootTable(), (std::vector<SGdLootEntry>{{100, 1, 6}, {100, 3, 7}}));

  // Empties both the slots and the table, unlike the removals above, which each touch one of them.
  loot.Clear();
  EXPECT_TRUE(loot.IsEmpty());
  EXPECT_TRUE(loot.IsLootTableEmpty());
}

// The row count is stored in one byte, which caps the table at 255. Of 300 rows offered, the first
// call takes 255 and returns that number, and a single further row is refused with false.
TEST_F(GdAspectLootTest, TheTableHoldsAsManyRowsAsItsRecordCanCount) {
  CGdAspectLoot& loot = Loot();
  EXPECT_EQ(loot.AddLootEntries(std::vector<SGdLootEntry>(300, {100, 1, 8})), 255u);
  EXPECT_FALSE(loot.AddLootEntry({100, 1, 9}));
  EXPECT_EQ(loot.GetLootTable().size(), 255u);
  loot.CreateLoot(0);
  // Each row drops at chance 100, so the slots also reach 255, the highest number their own
  // one-byte count can hold.
  EXPECT_EQ(loot.GetSlots().size(), 255u);

  const std::string saved = GdTestSaveAspect(loot, kGdModeSavegame);
  const SGdTestLoadedAspect loaded = GdTestLoadAspect(other, saved, kGdModeSavegame);
  auto* copy = dynamic_cast<CGdAspectLoot*>(loaded.aspect);
  ASSERT_NE(copy, nullptr);
  // Equal sizes show that the load consumed the full record, with neither count cut short.
  EXPECT_EQ(loaded.read, saved.size());
  EXPECT_EQ(copy->GetLootTable(), loot.GetLootTable());
  EXPECT_EQ(copy->GetSlots(), loot.GetSlots());
}

TEST_F(GdAspectLootTest, MapRecordsKeepTheTableOnly) {
  // The item id has four different bytes, so a wrong byte order or field width would show in the
  // comparison.
  const std::vector<SGdLootEntry> rows = {{40, 1, 0x01020304}, {100, 3, 77, 5, 6}};
  CGdAspectLoot& loot = Loot(rows);
  loot.CreateLoot(0);
  CTestBytes expected;
  // Type, version 2, then the number of rows. With two rows of 12 bytes the record comes to 28
  // bytes, and no slots follow although the aspect has been rolled.
  expected.U16(kGdAspectTypeLoot).U8(2).U8(2);
  for (const auto& r : rows) Row(expected, r);
  const std::string saved = GdTestSaveAspect(loot, kGdModeMap);
  EXPECT_EQ(saved, expected.Bytes());

  // The extra bytes stand for whatever follows in a map: a load that read past its own record
  // would take them in and raise the read count.
  const SGdTestLoadedAspect loaded = GdTestLoadAspect(other, saved + "tail", kGdModeMap);
  auto* copy = dynamic_cast<CGdAspectLoot*>(loaded.aspect);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(other->GetAspect(kGdAspectTypeLoot), copy);
  EXPECT_EQ(loaded.read, saved.size());
  EXPECT_EQ(copy->GetLootTable(), rows);
  EXPECT_TRUE(copy->IsEmpty());
  EXPECT_EQ(copy->GetLootableDirectly(), 1);
}

TEST_F(GdAspectLootTest, OlderMapRecordsDropEveryRowAndPassOverTheirSlots) {
  CTestBytes v1;
  v1.U16(kGdAspectTypeLoot).U8(1).U8(2);
  // A version 1 row has no chance byte and starts with its kind, 11 bytes in all. Loading fills in
  // a chance of 100, so the row is certain to drop.
  v1.U8(1).U32(5).U16(0).U32(0);
  v1.U8(2).U32(0).U16(9).U32(4);
  // One stored slot: number, type, id, generic id, count.
  v1.U8(1).U16(0).U8(1).U32(5).U32(0).U32(0).U32(0).U16(0).U16(1);
  const SGdTestLoadedAspect loaded = GdTestLoadAspect(owner, v1.Bytes() + "tail", kGdModeMap);
  auto* loot = dynamic_cast<CGdAspectLoot*>(loaded.aspect);
  ASSERT_NE(loot, nullptr);
  // The stored slot is read and dropped. Without reading its 23 bytes the stream would stand in
  // the middle of the record, and what follows would be misread.
  EXPECT_EQ(loaded.read, v1.Size());
  EXPECT_EQ(loot->GetLootTable(), (std::vector<SGdLootEntry>{{100, 1, 5}, {100, 2, 0, 9, 4}}));
  EXPECT_TRUE(loot->IsEmpty());
  // The first aspect goes before the same owner takes the next record.
  delete loot;

  // Another version reads nothing more.
  const SGdTestLoadedAspect unknown = GdTestLoadAspect(owner, CTestBytes().U16(6).U8(3).Bytes() + "tail", kGdModeMap);
  ASSERT_NE(unknown.aspect, nullptr);
  // Two bytes of type and one of version. In a map an unknown version gives an empty aspect and no
  // error, whereas a savegame ends the load.
  EXPECT_EQ(unknown.read, 3u);
  EXPECT_TRUE(static_cast<CGdAspectLoot*>(unknown.aspect)->IsLootTableEmpty());
}

TEST_F(GdAspectLootTest, SavegamesKeepTableAndSlotsButNotTheLooter) {
  const std::vector<SGdLootEntry> rows = {{100, 1, 5}, {100, 3, 6, 2, 8}};
  CGdAspectLoot& loot = Loot(rows);
  loot.CreateLoot(0);
  // Set only to show that it is lost: the expected bytes have no place for it, and the loaded copy
  // reports 0.
  loot.SetCurrentLooter(7);
  CTestBytes expected;
  // Type, the base block (version, no pending triggers), then version 1.
  expected.U16(kGdAspectTypeLoot).U8(1).U8(1).U16(0).U8(1).U8(2);
  for (const auto& r : rows) Row(expected, r);
  expected.U8(2);
  // A slot takes 23 bytes: its number, then the type, the item id, the four parts of the generic
  // id (three of 4 bytes, one of 2) and the count.
  expected.U16(0).U8(1).U32(5).U32(0).U32(0).U32(0).U16(0).U16(1);
  expected.U16(1).U8(3).U32(6).U32(0).U32(0).U32(0).U16(0).U16(1);
  const std::string saved = GdTestSaveAspect(loot, kGdModeSavegame);
  EXPECT_EQ(saved, expected.Bytes());

  auto* copy = dynamic_cast<CGdAspectLoot*>(GdTestLoadAspect(other, saved, kGdModeSavegame).aspect);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetLootTable(), rows);
  EXPECT_EQ(copy->GetSlots(), loot.GetSlots());
  EXPECT_EQ(copy->GetCurrentLooter(), 0u);
}

TEST_F(GdAspectLootTest, SavedSlotsComeBackAsStoredAndRenumberingDropsEmptyOnes) {
  CTestBytes record;
  // No table rows, then four slots numbered 1, 3, 4 and 9. The gaps are deliberate, as loading
  // must keep the numbers and not count afresh.
  record.U16(kGdAspectTypeLoot).U8(1).U8(1).U16(0).U8(1).U8(0).U8(4);
  record.U16(1).U8(1).U32(5).U32(0).U32(0).U32(0).U16(0).U16(1);
  record.U16(3).U8(2).U32(0).U32(10).U32(20).U32(30).U16(12).U16(1);
  record.U16(4).U8(0).U32(0).U32(0).U32(0).U32(0).U16(0).U16(0);
  record.U16(9).U8(3).U32(6).U32(0).U32(0).U32(0).U16(0).U16(3);
  auto* loot = dynamic_cast<CGdAspectLoot*>(GdTestLoadAspect(owner, record.Bytes(), kGdModeSavegame).aspect);
  ASSERT_NE(loot, nullptr);
  const CResItemSlot generic(2, 0, CResGenericItemID(10, 20, 30, 12), 1);
  const CResItemSlot misc(3, 6, CResGenericItemID(), 3);
  EXPECT_EQ(loot->GetSlots(), (Slots{{1, Item(1, 5)}, {3, generic}, {4, CResItemSlot()}, {9, misc}}));
  // Saving again gives the same bytes, so the gaps and the empty slot 4 also survive a round trip.
  EXPECT_EQ(GdTestSaveAspect(*loot, kGdModeSavegame), record.Bytes());

  loot->RenumberSlots();
  // Slot 4 holds nothing and is dropped, while the others close up in order: 1 becomes 0, 3
  // becomes 1 and 9 becomes 2.
  EXPECT_EQ(loot->GetSlots(), (Slots{{0, Item(1, 5)}, {1, generic}, {2, misc}}));
  loot->RemoveGenericSlots();
  // The generic item leaves a gap at 1, since this removal does not renumber either.
  EXPECT_EQ(loot->GetSlots(), (Slots{{0, Item(1, 5)}, {2, misc}}));
}

TEST_F(GdAspectLootTest, DamagedSavegameRecordsEndTheLoad) {
  const std::string base = CTestBytes().U16(kGdAspectTypeLoot).U8(1).U8(1).U16(0).Bytes();
  EXPECT_EQ(GdTestAspectLoadError(owner, base + CTestBytes().U8(2).U8(0).U8(0).Bytes(), kGdModeSavegame),
            "CGdAspectLoot::CGdAspectLoot: save, unhandled version! (Version: 2 / Current: 1)");
  // Three rows announced, one there; three slots announced, none there.
  CTestBytes rows;
  // The count says three rows but only 12 bytes follow, so the load runs out of data at the second
  // row.
  Row(rows.U8(1).U8(3), {100, 1, 5});
  EXPECT_NE(GdTestAspectLoadError(owner, base + rows.Bytes(), kGdModeSavegame), "");
  EXPECT_NE(GdTestAspectLoadError(owner, base + CTestBytes().U8(1).U8(0).U8(3).Bytes(), kGdModeSavegame), "");
  EXPECT_EQ(owner->GetAspect(kGdAspectTypeLoot), nullptr) << "nothing half-loaded stays with the owner";
}

TEST_F(GdAspectLootTest, AMissingSlotIsAFailedAssertion) {
  CGdAspectLoot& loot = Loot({{100, 1, 5}});
  loot.CreateLoot(0);
  // The statement runs in a child process that has to die. The text is a regular expression, hence
  // the escaped brackets.
  EXPECT_DEATH(loot.GetLootSlot(4), "CGdAspectLoot::GetLootSlot: illegal slot \\(Slot: 4\\)");
}

TEST_F(GdAspectLootTest, ChecksumAddsTheLooterAndDumpShowsIt) {
  CGdAspectLoot& loot = Loot({{100, 1, 5}});
  loot.SetCurrentLooter(7);
  // What the base class feeds into the checksum: type, category, subcategory and owner id. The
  // looter's four bytes follow it, and the table row adds nothing.
  const std::string head = CTestBytes().U16(kGdAspectTypeLoot).U32(kGdCategoryFigure).U32(0).U32(owner->GetId()).Bytes();
  CBaseChecksum32 crc;
  loot.WriteCrc(crc);
  const std::string all = head + CTestBytes().U32(7).Bytes();
  EXPECT_EQ(crc.GetValue(), CBaseChecksum32::Compute(all.data(), static_cast<uint32_t>(all.size())));

  CTestTextOutput dump;
  loot.Dump(dump);
  // The Crc line in the dump covers the base part alone, so it differs from the value WriteCrc
  // gives for the whole aspect.
  const uint32_t baseCrc = CBaseChecksum32::Compute(head.data(), static_cast<uint32_t>(head.size()));
  EXPECT_EQ(dump.Text(), "# AspectLoot #\n# CGdAspect #\nCrc: " + std::to_string(baseCrc) +
                             "\nType: 6\nOwner (Type, Category, SubCategory): " + std::to_string(owner->GetId()) +
                             ", 1, 0\n# \\CGdAspect #\nCurrentLooter : 7\n# \\AspectLoot #\n");
}

class CLootWatcher : public CGdEntityPositionedListener {
 public:
  void OnLootRemoved(CGdEntity* entity) override { removed.push_back(entity); }
  void OnEntityPositionedDestroyed(CGdEntityPositioned* entity) override { destroyed.push_back(entity); }
  std::vector<CGdEntity*> removed;
  std::vector<CGdEntity*> destroyed;
};

TEST_F(GdAspectLootTest, PositionedListenersHearWhenTheLootGoes) {
  CLootWatcher watcher;
  // Registered ahead of the watcher, so the notice has to get past a listener that is not a
  // positioned one.
  CGdEntityListener plain;
  Loot();
  owner->AddListener(&plain, "plain");
  owner->AddListener(&watcher, "watcher");
  owner->DeleteAspect(kGdAspectTypeLoot);
  EXPECT_EQ(watcher.removed, std::vector<CGdEntity*>{owner});

  // When the owner goes, they hear that instead: its positioned listeners
  // are let go before its aspects.
  Loot();
  // Kept for comparison only: after the delete the pointer may be matched against the one
  // recorded, but not followed.
  CGdEntity* gone = owner;
  delete owner;
  // Still the one call from the first half, so the loot that goes along with its owner raises no
  // OnLootRemoved of its own.
  EXPECT_EQ(watcher.removed.size(), 1u);
  EXPECT_EQ(watcher.destroyed, std::vector<CGdEntity*>{gone});
}

// Generic rows draw from the game-data tables with the game's generator.
class GdAspectLootGenericTest : public GdAspectLootTest {
 protected:
  GdAspectLootGenericTest() {
    // The database of an earlier test in this process would be another's.
    CResMain::Destroy();
    // Bases in both add-ons so that every draw series finds one quickly.
    resbuild::GameData a1;
    a1.genericGroups = {{.id = 6, .weight = 10}};
    a1.genericBases = {Base(10)};
    // The prefix and the suffix list group 6, the group of both bases. A generic item is complete
    // only with all its parts, so each part needs a match here.
    a1.genericPrefixes = {{.id = 20, .rating = 30.0f, .drawWeight = 5, .groups = {6}}};
    a1.genericSuffixes = {{.id = 30, .rating = 30.0f, .drawWeight = 5, .groups = {6}}};
    temp.WriteFile(resbuild::DataFile("addon1", "GameData.cff"), resbuild::GameDataFile(a1));
    resbuild::GameData a2;
    a2.genericBases = {Base(11)};
    temp.WriteFile(resbuild::DataFile("addon2", "GameData.cff"), resbuild::GameDataFile(a2));
  }
  // The database is shared by the process, so it must not outlive the temporary game data it was
  // read from.
  ~GdAspectLootGenericTest() override { CResMain::Destroy(); }

  static resbuild::ItemGenericBase Base(uint32_t id) {
    resbuild::ItemGenericBase b;
    b.id = id;
    b.groupId = 6;
    b.drawWeight = 10;
    // Both bases offer kind 3 only. A row with item kind 0 still finds them, while one with kind 4
    // finds none.
    b.kinds = {3};
    return b;
  }

  CTestTempFolder temp{true};
  // Declared after the folder whose path it takes, and so also destroyed before it.
  CTestWorkingFolder cwd{temp.Path()};
};

TEST_F(GdAspectLootGenericTest, GenericRowsDropACompleteItemDrawnAfterTheRowsChance) {
  const CResMain& db = *CResMain::Instance();
  for (uint32_t seed : {1u, 77u, 4096u}) {
    SCOPED_TRACE(seed);
    // Item kind 4 has no base: that row drops nothing.
    CGdAspectLoot& loot = Loot({{100, 2, 0, 1, 0}, {100, 2, 0, 1, 4}, {100, 1, 9}});
    sim.Random().Reseed(seed);
    loot.CreateLoot(3);

    // Replays the roll step by step: the row's chance first, then the item with the same
    // generator, then the next row. Any other order would give a different item and a different
    // end state.
    CGtRandom expected(seed);
    expected.Next(100);
    const CResGenericItemID item = db.ItemGenericGetRandom(0, 1, 0, expected);
    ASSERT_TRUE(item.IsComplete());
    expected.Next(100);
    // The failed search runs on the same generator as well, since the third row's draw has to
    // start from wherever it leaves off.
    EXPECT_FALSE(db.ItemGenericGetRandom(0, 1, 4, expected).IsComplete());
    expected.Next(100);
    EXPECT_TRUE(SameState(sim.Random(), expected));
    // The row without an item takes no slot number, so the plain item of the third row lands in
    // slot 1.
    EXPECT_EQ(loot.GetSlots(), (Slots{{0, CResItemSlot(2, 0, item, 1)}, {1, Item(1, 9)}}));
  }
}

}  // namespace
