/*
 * Drives a selection manager over a small test game and checks what its slots accept, drop, report
 * and save. Slot 0 is the active selection, slot 2 the hover and slots 3 to 12 the control groups,
 * and the same entity may stand in several at once. Tests put entities in with AddEntity, then
 * either call the manager or let the entities send their own notifications, and read the result
 * from the slots and from a recording listener. The save tests compare whole byte blocks, so a
 * change in the order or width of a written field shows up here.
 */
#include "gui/GUISelectionManager.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/BaseMemoryStream.h"
#include "base/BaseStream.h"
#include "gui/GUIDeadRPGFigureManager.h"
#include "gui/GUIMouseCursorManager.h"
#include "gui/GUIOrderChecks.h"
#include "support/GdTestStoredEntity.h"
#include "content/TestBytes.h"
#include "gui/GUISelectionTestGame.h"

namespace {

// Every observer call, as "name id slot".
struct SHeard : CGUISelectionListener {
  // A null entity is logged with id 0, so a call without an entity still leaves a line that can be
  // searched for.
  void Log(const char* what, const CGdEntity* e, int32_t slot) {
    calls.push_back(std::string(what) + " " + std::to_string(e != nullptr ? e->GetId() : 0) + " " +
                    std::to_string(slot));
  }
  void OnEntityAdded(CGdEntity* e, int32_t s) override { Log("added", e, s); }
  void OnEntityRemoved(CGdEntity* e, int32_t s) override { Log("removed", e, s); }
  void OnFigureDied(CGdFigure* f, int32_t s) override { Log("died", f, s); }
  void OnFigureDestroyed(CGdFigure* f, int32_t s) override { Log("destroyed", f, s); }
  void OnOwnerChanged(CGdFigure* f, int32_t s, uint32_t) override { Log("owner", f, s); }
  void OnWorkStarted(CGdFigure* f, int32_t s) override { Log("work", f, s); }
  void OnTeamChanged(CGdEntity* e, int32_t s) override { Log("team", e, s); }
  void OnEntityRestored(CGdEntity* e, int32_t s) override { Log("restored", e, s); }
  // This event carries no entity, so its line has only two parts, as in "changed 0".
  void OnSelectionChanged(int32_t s) override { calls.push_back("changed " + std::to_string(s)); }
  // Matches the whole line, and the log is not emptied between steps. A check that something was
  // not heard therefore covers the test from its start.
  bool Heard(const std::string& call) const { return std::find(calls.begin(), calls.end(), call) != calls.end(); }
  std::vector<std::string> calls;
};

std::string Id(const CGdEntity* e) { return std::to_string(e->GetId()); }

// Gives each test a live, non-replay manager with the recorder attached. A test that needs another
// manager calls TearDown itself and builds a new one; the recorder is not attached to that one, so
// such tests check slots and bytes, not events.
class CGUISelectionManagerTest : public CGUISelectionTestGame {
 protected:
  void SetUp() override {
    CGUISelectionTestGame::SetUp();
    manager = std::make_unique<CGUISelectionManager>(s, false);
    manager->AddListener(&heard, "test");
  }
  // Runs at the end of each test and also in the middle of some. The listener is taken off before
  // the manager goes, and the null check covers a manager that was never made.
  void TearDown() override {
    if (manager) manager->RemoveListener(&heard);
    manager.reset();
  }
  std::string Saved() const {
    CBaseMemoryStreamOutput out;
    manager->Save(out);
    // Built from pointer and size, because the block is full of zero bytes and a C string would
    // end at the first one.
    return std::string(reinterpret_cast<const char*>(out.GetData()), out.GetSize());
  }
  // Lets whatever the manager throws pass through, which the damaged-block test depends on.
  void Load(const std::string& bytes) {
    CBaseMemoryStreamInput in(bytes.data(), static_cast<uint32_t>(bytes.size()), false);
    manager->Load(in);
  }

  SHeard heard;
  std::unique_ptr<CGUISelectionManager> manager;
};

TEST_F(CGUISelectionManagerTest, KindsGateWhatASlotTakes) {
  CGdObject* plain = Object();
  CGUISelection* active = manager->GetSelection(0);
  // A fresh slot starts at the kind "other", not at its default, so the plain object gets in the
  // first time. Clearing moves the slot to its default kind, and the same unforced call is then
  // refused.
  EXPECT_EQ(active->GetKind(), kGUIKindOther);
  EXPECT_EQ(active->GetDefaultKind(), kGUIKindHostileBuilding);
  EXPECT_EQ(manager->AddEntity(plain, 0, 0, 1), 1);
  manager->ClearSelection(0);
  EXPECT_EQ(active->GetKind(), kGUIKindHostileBuilding);
  EXPECT_EQ(manager->AddEntity(plain, 0, 0, 1), 0);
  EXPECT_EQ(manager->AddEntity(plain, 0, 1, 1), 1);  // forced
  EXPECT_EQ(active->GetKind(), kGUIKindOther);       // and the lower kind taken
  manager->ClearSelection(0);

  CTestFigure* mine = Own();
  CTestFigure* enemy = Enemy();
  // The slot stands at its default kind after the clear, and an own figure raises it without
  // force. From then on the enemy is turned away.
  EXPECT_EQ(manager->AddEntity(mine, 0, 0, 1), 1);
  EXPECT_EQ(active->GetKind(), kGUIKindOwnFigure);
  EXPECT_EQ(manager->AddEntity(enemy, 0, 0, 1), 0);
  EXPECT_EQ(manager->AddEntity(mine, 0, 0, 1), 0);  // already there
  EXPECT_TRUE(heard.Heard("added " + Id(mine) + " 0"));
}

TEST_F(CGUISelectionManagerTest, EntityKindsFromTheLocalPlayersView) {
  CTestFigure* pet = Own();
  // The pointer is not kept: the aspect's constructor has to attach it to the entity.
  new CTestStoredAspect(pet, kGdAspectTypePet, 0);
  CTestFigure* deadHero = Own(CGdFigure::kTaskHero);
  // Only the flag is set and no death event is sent, so the kind has to come from the figure's
  // state at the time of the question.
  deadHero->alive = false;
  CTestFigure* deadUnit = Own();
  deadUnit->alive = false;
  CGdObject* portal = Object();
  new CTestStoredAspect(portal, kGdAspectTypePortal, 0);
  CGdObject* chest = Object();
  new CTestStoredAspect(chest, kGdAspectTypeLoot, 0);
  struct SCase {
    const char* name;
    const CGdEntity* entity;
    int32_t kind;
  };
  const SCase cases[] = {
      {"own figure", Own(), kGUIKindOwnFigure},
      {"own pet", pet, kGUIKindOwnPet},
      {"own dead hero", deadHero, kGUIKindOwnDeadHero},
      {"own dead unit", deadUnit, kGUIKindOther},
      {"friendly figure", Figure(0, human->GetTeam(), CGdFigure::kTaskUnit), kGUIKindFriendlyFigure},
      {"hostile figure", Enemy(), kGUIKindHostileFigure},
      {"own building", Building(true), kGUIKindOwnBuilding},
      {"hostile building", Building(false, 50.0f, 30.0f), kGUIKindHostileBuilding},
      {"deposit", Deposit(), kGUIKindDeposit},
      {"portal", portal, kGUIKindPortal},
      {"chest the checks refuse", chest, kGUIKindLootRefused},
      {"plain object", Object(), kGUIKindOther},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.name);
    // None of these entities is in the slot; the slot is only asked how it would class them.
    EXPECT_EQ(manager->GetSelection(0)->GetEntityKind(c.entity->GetRef()), c.kind);
  }
  if (neutral != 0) {
    EXPECT_EQ(manager->GetSelection(0)->GetEntityKind(Figure(0, neutral, CGdFigure::kTaskUnit)->GetRef()),
              kGUIKindNeutralFigure);
  }
  // A chest the checks open becomes lootable.
  struct SOpen : IGUIOrderChecks {
    uint8_t CheckCmdGroupLoot(uint32_t, const Ids&, uint32_t) const override { return kWalkFirst; }
  } open;
  // The same chest was refused loot in the table above. Only the checks have changed, so the kind
  // must be worked out anew and not remembered.
  manager->SetOrderChecks(&open);
  EXPECT_EQ(manager->GetSelection(0)->GetEntityKind(chest->GetRef()), kGUIKindLoot);
}

TEST_F(CGUISelectionManagerTest, AnOwnWorkerSentToWorkLeavesTheActiveSlotOnly) {
  CTestFigure* worker = Own(CGdFigure::kTaskWorker);
  manager->AddEntity(worker, 0, 0, 1);
  manager->AddEntity(worker, 3, 0, 1);
  EXPECT_TRUE(manager->GetSelection(0)->IsAllOwnWorkers());
  // The worker stands in slots 0 and 3 when the event comes, and only slot 0 may react, both in
  // content and in what listeners hear.
  worker->NotifyWorkCommand();
  EXPECT_FALSE(manager->Contains(worker->GetRef(), 0));
  EXPECT_TRUE(manager->Contains(worker->GetRef(), 3));
  EXPECT_TRUE(heard.Heard("work " + Id(worker) + " 0"));
  EXPECT_FALSE(heard.Heard("work " + Id(worker) + " 3"));
}

TEST_F(CGUISelectionManagerTest, TheOneSelectedHeroStaysSelectedWhenItDies) {
  CTestFigure* hero = Own(CGdFigure::kTaskHero);
  manager->AddEntity(hero, 0, 0, 1);
  // The flag is cleared before the event, so the figure already reads as dead when the manager
  // handles it.
  hero->alive = false;
  hero->NotifyFigureDied(0);
  EXPECT_TRUE(manager->Contains(hero->GetRef(), 0));
  EXPECT_EQ(manager->GetKind(0), kGUIKindOwnDeadHero);
  EXPECT_TRUE(heard.Heard("changed 0"));
  EXPECT_FALSE(heard.Heard("died " + Id(hero) + " 0"));

  // Of two, the dead one leaves; in a group it leaves a dead-figure record.
  manager->ClearSelection(0);
  CTestFigure* a = Own(CGdFigure::kTaskHero);
  CTestFigure* b = Own();
  manager->AddEntity(a, 0, 0, 1);
  manager->AddEntity(b, 0, 0, 1);
  // Here the hero is alone in slot 4, yet it still leaves on death. Being the only member protects
  // it in the active slot, not in a group.
  manager->AddEntity(a, 4, 0, 1);
  a->alive = false;
  a->NotifyFigureDied(0);
  EXPECT_FALSE(manager->Contains(a->GetRef(), 0));
  EXPECT_FALSE(manager->Contains(a->GetRef(), 4));
  EXPECT_TRUE(heard.Heard("died " + Id(a) + " 0"));
  EXPECT_EQ(manager->CountDeadFigures(4), 1u);
  EXPECT_EQ(manager->CountDeadFigures(0), 0u);
  manager->ForgetDeadFigures(4);
  EXPECT_EQ(manager->CountDeadFigures(4), 0u);
}

TEST_F(CGUISelectionManagerTest, AReturningHeroRejoinsItsGroups) {
  CTestFigure* hero = Own(CGdFigure::kTaskHero);
  CTestFigure* other = Own();
  for (int32_t slot : {4, 7}) {
    manager->AddEntity(hero, slot, 0, 1);
    manager->AddEntity(other, slot, 0, 1);
  }
  hero->alive = false;
  hero->NotifyFigureDied(0);
  ASSERT_EQ(manager->CountDeadFigures(4), 1u);
  ASSERT_EQ(manager->CountDeadFigures(7), 1u);

  // The avatar's return leaves a hero's records alone.
  CTestFigure* again = Own(CGdFigure::kTaskHero);
  // The new figure has an entity id of its own; what it shares with the dead hero is the unit id
  // and kind.
  again->SetUnit(hero->GetUnitId(), hero->GetUnitKind());
  CGUIDeadRPGFigureManager& dead = manager->GetDeadFigures();
  // Has to come before OnHeroSpawned, which uses up the records and would leave nothing to prove
  // here.
  dead.OnAvatarSpawned(human, again, 1);
  EXPECT_EQ(manager->CountDeadFigures(4), 1u);
  // The hero's new figure joins both groups and the records go.
  dead.OnHeroSpawned(human, again, 1);
  EXPECT_EQ(manager->CountDeadFigures(4), 0u);
  EXPECT_EQ(manager->CountDeadFigures(7), 0u);
  EXPECT_TRUE(manager->Contains(again->GetRef(), 4));
  EXPECT_TRUE(manager->Contains(again->GetRef(), 7));
  EXPECT_TRUE(heard.Heard("changed 4"));
}

TEST_F(CGUISelectionManagerTest, AFigureInTwoSlotsIsListenedToOnce) {
  CTestFigure* f = Own();
  manager->AddEntity(f, 0, 0, 1);
  manager->AddEntity(f, 4, 0, 1);
  // Two slots but one registration, so an event from the figure reaches the manager once.
  EXPECT_EQ(f->GetFigureListeners().GetCount(), 1u);
  manager->RemoveEntity(f->GetRef(), 0);
  // Leaving one slot must not end the listening while another slot still holds the figure; only
  // the last removal does.
  EXPECT_TRUE(f->HasListener(manager.get()));
  manager->RemoveEntity(f->GetRef(), 4);
  EXPECT_FALSE(f->HasListener(manager.get()));
}

TEST_F(CGUISelectionManagerTest, GameEventsDropTheEntityFromEverySlot) {
  CTestFigure* f = Own();
  manager->AddEntity(f, 0, 0, 1);
  manager->AddEntity(f, 5, 0, 1);
  f->SetTeam(hostile);  // the registry tells of the team change
  EXPECT_EQ(manager->CountSelectionsContaining(f->GetRef()), 0u);
  EXPECT_TRUE(heard.Heard("team " + Id(f) + " 0"));
  EXPECT_TRUE(heard.Heard("team " + Id(f) + " 5"));
  // Once its last entity is gone, the slot falls back to its default kind, as after a clear.
  EXPECT_EQ(manager->GetKind(0), kGUIKindHostileBuilding);

  CGdObjectResource* deposit = Deposit();
  // Forced, so that the slot's kind cannot turn the deposit away.
  manager->AddEntity(deposit, 0, 1, 1);
  // Copied before the delete, since the entity can no longer be asked for its ref afterwards.
  const SGdEntityRef ref = deposit->GetRef();
  delete deposit;
  EXPECT_EQ(manager->CountSelectionsContaining(ref), 0u);
}

TEST_F(CGUISelectionManagerTest, AReplayKeepsTheGroupsAsTheyWere) {
  TearDown();
  manager = std::make_unique<CGUISelectionManager>(s, true);
  CTestFigure* f = Own();
  EXPECT_EQ(manager->AddEntity(f, 0, 0, 1), 1);
  EXPECT_EQ(manager->AddEntity(f, 2, 0, 1), 1);
  for (int32_t slot = 3; slot <= 12; ++slot) {
    EXPECT_EQ(manager->AddEntity(f, slot, 0, 1), 0);
    // Copying is a second way into a group, so it has to be closed in a replay as well as adding.
    manager->CopySelection(0, slot, 1, 1);
    EXPECT_EQ(manager->GetSelection(slot)->GetCount(), 0u);
  }
}

TEST_F(CGUISelectionManagerTest, AnInvisibleEnemyCannotBeAdded) {
  CTestFigure* enemy = Enemy();
  CTestFigure* mine = Own();
  // Any live entity stands for the spell's own entity.
  enemy->AddSpell(Object()->GetId(), 449);
  mine->AddSpell(Object()->GetId(), 449);
  // Force overrides a slot's kind but not this rule. The own figure with the same spell enters the
  // same slot, so the refusal depends on whose figure it is.
  EXPECT_EQ(manager->AddEntity(enemy, 2, 1, 1), 0);
  EXPECT_EQ(manager->AddEntity(mine, 2, 1, 1), 1);
}

TEST_F(CGUISelectionManagerTest, TheBlockHoldsEverySlotButTheHover) {
  CTestFigure* a = Own();
  CTestFigure* b = Own();
  CTestFigure* c = Own();
  manager->AddEntity(a, 0, 0, 1);
  // Put into the hover slot on purpose: it must be missing from the bytes and from the loaded
  // manager.
  manager->AddEntity(b, 2, 0, 1);
  manager->AddEntity(c, 12, 0, 1);
  manager->SetGroupFlag(5);
  const std::string bytes = Saved();

  CTestBytes expected;
  // A version byte, then five flags of four bytes. Group 5 is the second in the list, hence the
  // single 1 in second place.
  expected.U8(2).U32(0).U32(1).U32(0).U32(0).U32(0);  // flags of groups 3, 5, 7, 9, 11
  // Each slot is a count followed by that many refs of category, subcategory and id, 12 bytes
  // apiece.
  expected.U32(1).U32(kGdCategoryFigure).U32(a->GetRef().subCategory).U32(a->GetId());
  expected.U32(0);                                     // slot 1
  // Starts at 3 because slot 2 is left out. Twelve slots are written in all: 0, 1 and 3 to 12.
  for (int slot = 3; slot < 12; ++slot) expected.U32(0);
  expected.U32(1).U32(kGdCategoryFigure).U32(c->GetRef().subCategory).U32(c->GetId());
  expected.U8(0).U32(0);  // no dead figures
  EXPECT_EQ(bytes, expected.Bytes());

  TearDown();
  // Loading into a new manager means that what it holds can only have come from the bytes.
  manager = std::make_unique<CGUISelectionManager>(s, false);
  Load(bytes);
  EXPECT_EQ(manager->GetEntities(0), (GUIEntityRefSet{a->GetRef()}));
  EXPECT_EQ(manager->GetSelection(2)->GetCount(), 0u);
  EXPECT_EQ(manager->GetEntities(12), (GUIEntityRefSet{c->GetRef()}));
  EXPECT_EQ(manager->GetGroupFlag(5), 1u);
  EXPECT_EQ(Saved(), bytes);
}

TEST_F(CGUISelectionManagerTest, OldAndDamagedBlocks) {
  CTestFigure* a = Own();
  // Version 0: no flags, no dead-figure block; a ref to a missing entity is skipped.
  CTestBytes v0;
  v0.U8(0).U32(2).U32(kGdCategoryFigure).U32(a->GetRef().subCategory).U32(a->GetId());
  // The missing entity's 12 bytes must still be read, or the counts after it would be taken from
  // the wrong place.
  v0.U32(kGdCategoryFigure).U32(0).U32(999999);
  // Counts the eleven slots left in the block, not slot numbers: they are slot 1 and slots 3 to
  // 12.
  for (int slot = 1; slot < 12; ++slot) v0.U32(0);
  Load(v0.Bytes());
  EXPECT_EQ(manager->GetEntities(0), (GUIEntityRefSet{a->GetRef()}));

  struct SCase {
    const char* name;
    std::string bytes;
  };
  CTestBytes huge;
  // The 20 zero bytes fill the five flags, so the big number lands on slot 0's count. At 12 bytes
  // a ref it asks for 0xC0000000 bytes, far more than the block holds.
  huge.U8(2).Fill(20, 0).U32(0x10000000);
  CTestBytes cut;
  // Version 1 has no flags, so the count follows the version byte directly. The one ref lacks its
  // id.
  cut.U8(1).U32(1).U32(kGdCategoryFigure).U32(0);
  // The 100 zeros are more than an empty block needs, so only the version can be at fault in the
  // first case. In the last, 48 zeros are twelve empty counts of four bytes, and the data ends
  // where the dead-figure block should begin.
  const SCase cases[] = {{"unknown version", CTestBytes().U8(3).Fill(100, 0).Bytes()},
                         {"count beyond the block", huge.Bytes()},
                         {"ref cut short", cut.Bytes()},
                         {"dead-figure block missing", CTestBytes().U8(1).Fill(48, 0).Bytes()}};
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_ANY_THROW(Load(c.bytes));
    // The figure is still there from the version 0 load. The last case fails only after twelve
    // empty slots have been read, so a loader that filled slots while reading would already have
    // emptied slot 0.
    EXPECT_EQ(manager->GetEntities(0), (GUIEntityRefSet{a->GetRef()}));  // nothing changed
  }
}

// The fuzz target's seeds come from the writers themselves: with
// MB2_WRITE_FUZZ_SEEDS set to the seeds folder, this test writes them there.
TEST_F(CGUISelectionManagerTest, FuzzSeedsFromTheWriters) {
  CTestFigure* a = Own(CGdFigure::kTaskHero);
  CTestFigure* b = Own();
  manager->AddEntity(a, 0, 0, 1);
  manager->AddEntity(b, 0, 0, 1);
  manager->AddEntity(b, 3, 0, 1);
  manager->AddEntity(a, 6, 0, 1);
  manager->SetGroupFlag(3);
  a->alive = false;
  a->NotifyFigureDied(0);  // leaves a dead-hero record for slot 6
  ASSERT_EQ(manager->CountDeadFigures(6), 1u);
  std::vector<std::pair<std::string, std::string>> seeds;
  // The first byte of a seed is not part of the block but picks the reader: 0 a normal manager, 1
  // the cursor manager, 2 a replay manager. It is built by length because a "\0" literal would
  // give an empty string.
  seeds.emplace_back("selection_v2", std::string(1, '\0') + Saved());
  CTestBytes v0;
  // The first zero picks the reader and the second is the block's version.
  v0.U8(0).U8(0).U32(1).U32(kGdCategoryFigure).U32(0).U32(b->GetId());
  for (int slot = 1; slot < 12; ++slot) v0.U32(0);
  seeds.emplace_back("selection_v0", v0.Bytes());
  seeds.emplace_back("selection_replay", std::string(1, '\2') + Saved());
  CGUIMouseCursorManager cursors;
  cursors.SetOverrideActive(1);
  cursors.SetOverrideCursor("Dialog_Cursor");
  cursors.SetCursor("Attack_Possible_Cursor");
  CBaseMemoryStreamOutput out;
  cursors.Save(out);
  seeds.emplace_back("cursor", std::string(1, '\1') + std::string(reinterpret_cast<const char*>(out.GetData()), out.GetSize()));

  for (const auto& [name, bytes] : seeds) {
    SCOPED_TRACE(name);
    // Skips the byte that picks the reader.
    CBaseMemoryStreamInput in(bytes.data() + 1, uint32_t(bytes.size() - 1), false);
    if (bytes[0] == 1) {
      CGUIMouseCursorManager loaded;
      EXPECT_NO_THROW(loaded.Load(in));
      EXPECT_EQ(loaded.GetOverrideName(), "Dialog_Cursor");
    } else {
      CGUISelectionManager loaded(s, bytes[0] == 2);
      EXPECT_NO_THROW(loaded.Load(in));
      // The whole seed must be used up; bytes left over would mean that writer and reader disagree
      // on the layout.
      EXPECT_TRUE(in.IsEof());
    }
  }
  // Without the variable the test still checks that the seeds load, but writes no files.
  if (const char* folder = std::getenv("MB2_WRITE_FUZZ_SEEDS")) {
    const std::filesystem::path dir = std::filesystem::path(folder) / "GuiSelectionBlockFuzz";
    std::filesystem::create_directories(dir);
    // Binary mode keeps Windows from turning newline bytes in a seed into two.
    for (const auto& [name, bytes] : seeds) std::ofstream(dir / name, std::ios::binary) << bytes;
  }
}

}  // namespace
