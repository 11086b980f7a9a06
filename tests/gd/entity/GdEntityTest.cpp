// The entity base: its map and savegame block, the spell list in ordering
// order, ending spells and the attack test.

#include "gd/entity/GdEntity.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/BaseMemoryStream.h"
#include "gd/ability/GdAbilityBase.h"
#include "gd/ability/GdAbilityFactory.h"
#include "gd/aspect/GdAspectAttackable.h"
#include "content/GdSimHarness.h"
#include "content/GdTestGameData.h"
#include "content/TestBytes.h"

namespace {

using namespace gdtest;

// The error a record ends its load with, "" when it loads.
std::string LoadError(const std::string& record, uint32_t mode) {
  CBaseMemoryStreamInput in(record.data(), static_cast<uint32_t>(record.size()), false);
  try {
    // The entity ends with the try block, so a record that does load leaves none behind for the
    // next check.
    CTestEntity e(kGdCategoryObject, in, mode, nullptr);
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

class CEntityTestAbility : public CGdAbilityBase {
 public:
  CEntityTestAbility(CGdEntity* owner, uint32_t type) : CGdAbilityBase(owner, type) {}
  int Trigger(uint32_t) override { return 1; }
};

class GdEntityTest : public ::testing::Test {
 protected:
  CTestEntity* Thing() { return sim.Spawn<CTestEntity>(kGdCategoryObject); }
  // Attaching is what puts the entry into the target's spell list; a spell that is only spawned
  // does not appear there.
  CTestSpell* Cast(CGdEntity& target, uint32_t spellId) {
    auto* spell = sim.Spawn<CTestSpell>(spellId);
    spell->AttachToTarget(target);
    return spell;
  }
  // Reduces the list to the ids of the spell entities in list order, so one comparison covers both
  // content and order.
  static std::vector<uint32_t> Ids(const CGdEntity& e) {
    std::vector<uint32_t> ids;
    for (const SGdSpellEntry& s : e.GetSpellList()) ids.push_back(s.spellEntityId);
    return ids;
  }

  CTestGameData data;
  CGdSimHarness sim{CGdSimHarness::RegistryOnly()};
};

TEST_F(GdEntityTest, MapRecordsOfBothVersionsLoadWithFreshIdsAndOthersAreRefused) {
  // Two aspects that maps do not keep, stored as their types alone.
  const std::string v2 = CTestBytes().U8(2).U16(2).U16(8).U16(10).Bytes();
  // Version 1 stores the number of aspects in four bytes, version 2 in two. Reading the wrong
  // width would shift the types behind it and miss the end of the stream.
  const std::string v1 = CTestBytes().U8(1).U32(2).U16(8).U16(10).Bytes();
  std::vector<uint32_t> ids;
  for (const std::string& record : {v2, v1, v2}) {
    CBaseMemoryStreamInput in(record.data(), static_cast<uint32_t>(record.size()), false);
    CTestEntity e(kGdCategoryObject, in, kGdModeMap, nullptr);
    EXPECT_TRUE(in.IsEof());
    EXPECT_TRUE(e.GetAspects().empty());
    ids.push_back(e.GetId());
  }
  // Each entity is gone before the next is loaded, yet the ids go on counting: a freed id is not
  // handed out again.
  EXPECT_EQ(ids, (std::vector<uint32_t>{1, 2, 3}));
  EXPECT_EQ(LoadError(CTestBytes().U8(3).U16(0).Bytes(), kGdModeMap),
            "CGdEntity::CGdEntity: mapfile: wrong file version! (Version: 3)\n");
  // Savegames refuse version 1, which maps still accept.
  EXPECT_EQ(LoadError(CTestBytes().U8(1).U32(5).Bytes(), kGdModeSavegame),
            "CGdEntity::CGdEntity: savegame: wrong file version! (Version: 1)\n");
}

TEST_F(GdEntityTest, SavedSpellListsKeepTheirOrderAndNameASpellTheDataLacks) {
  // Each spell entry holds the spell entity's id, its ordering value and the spell id. Only the
  // last spell id varies, so the good and the refused record are otherwise alike.
  auto record = [](uint32_t lastSpell) {
    return CTestBytes()
        .U8(2)
        .U32(77)
        .U16(0)  // abilities
        .U16(2)
        .U32(5).U32(9).U32(kSpellLifeStealer)
        .U32(6).U32(1).U32(lastSpell)
        .U8(1).U16(0)  // no pending triggers
        .U16(0)        // aspects
        .Bytes();
  };
  const std::string good = record(kSpellUnattackable);
  CBaseMemoryStreamInput in(good.data(), static_cast<uint32_t>(good.size()), false);
  CTestEntity e(kGdCategoryObject, in, kGdModeSavegame, nullptr);
  EXPECT_EQ(e.GetId(), 77u);
  // The entry with ordering value 9 stays in front of the one with 1: loading keeps the saved
  // order and does not sort again.
  EXPECT_EQ(e.GetSpellList(), (std::vector<SGdSpellEntry>{{5, 9, kSpellLifeStealer}, {6, 1, kSpellUnattackable}}));
  EXPECT_TRUE(in.IsEof());
  EXPECT_NE(LoadError(record(999), kGdModeSavegame).find("(SpellId: 999)"), std::string::npos);
}

TEST_F(GdEntityTest, SpellsAreOrderedByTheirOrderingValueNewestFirstAmongEquals) {
  CTestEntity* e = Thing();
  e->AddSpell(10, kSpellCharm);         // 5
  e->AddSpell(11, kSpellUnattackable);  // 1
  e->AddSpell(12, kSpellCharmLater);    // 5, newer than 10
  e->AddSpell(13, kSpellLifeStealer);   // 9: the end
  e->AddSpell(14, kSpellFrenzy);        // 3
  // A new spell goes in front of the first entry whose value is equal or higher. So 11 (1) passes
  // 10 (5), 12 (5) lands before 10, 13 (9) goes last, and 14 (3) fits between 11 and 12.
  EXPECT_EQ(Ids(*e), (std::vector<uint32_t>{11, 14, 12, 10, 13}));
  // Takes the id of the spell entity, not the spell id.
  e->RemoveSpell(12);
  EXPECT_EQ(Ids(*e), (std::vector<uint32_t>{11, 14, 10, 13}));
}

TEST_F(GdEntityTest, EndingSpellsByIdEndsExactlyThoseAndTakesOutTheirEntries) {
  CTestEntity* e = Thing();
  CTestSpell* a = Cast(*e, kSpellCharm);
  // Cast between the two charms and with the same ordering value, it ends up between them in the
  // list. Ending the charms has to step over it and still reach the second one.
  CTestSpell* other = Cast(*e, kSpellCharmLater);
  CTestSpell* b = Cast(*e, kSpellCharm);
  std::vector<uint32_t> found;
  EXPECT_TRUE(e->GetSpellsById(kSpellCharm, found));
  // Newest first, as in the spell list.
  EXPECT_EQ(found, (std::vector<uint32_t>{b->GetId(), a->GetId()}));
  EXPECT_TRUE(e->GetSpellsById(kSpellHeal, found)) << "the list held entries already";

  e->EndSpellsById(kSpellCharm);
  EXPECT_TRUE(a->IsEnded());
  EXPECT_TRUE(b->IsEnded());
  EXPECT_FALSE(other->IsEnded());
  EXPECT_EQ(Ids(*e), (std::vector<uint32_t>{other->GetId()}));
  EXPECT_TRUE(e->HasSpell(kSpellCharmLater));
  e->EndAllSpells();
  EXPECT_TRUE(other->IsEnded());
  EXPECT_TRUE(e->GetSpellList().empty());
}

TEST_F(GdEntityTest, DestructionEndsTheSpellsAndDropsEntriesEndingLeaves) {
  CTestEntity* e = Thing();
  CTestSpell* attached = Cast(*e, kSpellCharm);
  // Ended before, or entered by another route: ending it takes nothing out.
  CTestSpell* stale = sim.Spawn<CTestSpell>(kSpellHeal);
  // Ended while attached to nothing, and only then entered by hand, so ending it again cannot
  // remove the entry.
  stale->End();
  e->AddSpell(stale->GetId(), kSpellHeal);
  e->AddSpell(9999, kSpellFrenzy);  // an entity that is gone
  // The destructor cannot count on each ending to shorten the list, as two of the three entries
  // stay. That it returns at all is part of the test.
  delete e;
  EXPECT_TRUE(attached->IsEnded());
}

// Types 7, 71 and 135 share a bit of the set that answers most lookups:
// each is found while it is there and not once it is gone, whoever went first.
TEST_F(GdEntityTest, AbilitiesAreFoundByTypeWhileTheyAreThere) {
  CTestEntity* e = Thing();
  EXPECT_EQ(e->GetAbility(7), nullptr);
  // 7, 71 and 135 lie 64 apart, which is why they share a bit.
  auto* seven = new CEntityTestAbility(e, 7);
  auto* other = new CEntityTestAbility(e, 71);
  auto* second = new CEntityTestAbility(e, 7);
  EXPECT_EQ(e->GetAbility(7), seven);
  EXPECT_EQ(e->GetAbility(71), other);
  // The shared bit is set by the other two, so the lookup has to go on to the abilities themselves
  // and find no 135.
  EXPECT_EQ(e->GetAbility(135), nullptr);
  EXPECT_EQ(e->GetAbility(8), nullptr);
  // Deleting an ability takes it off its owner. The shared bit must stay set, because second and
  // other still need it.
  delete seven;
  EXPECT_EQ(e->GetAbility(7), second);
  e->RemoveAbility(7);
  EXPECT_EQ(e->GetAbility(7), nullptr);
  // With both abilities of type 7 gone, 71 alone keeps the bit; clearing it on removal would hide
  // this one.
  EXPECT_TRUE(e->HasAbility(71));
  delete other;
  EXPECT_FALSE(e->HasAbility(71));
  EXPECT_TRUE(e->GetAbilities().empty());
}

TEST_F(GdEntityTest, TheAttackTestFollowsTheAttackerAndItsTeam) {
  CTestFigure* victim = sim.Spawn<CTestFigure>(CGeoVector3{});
  // The aspect attaches itself to the figure it is given; without it the first two checks would
  // not hold.
  new CGdAspectAttackable(victim);
  auto figure = [&](uint8_t team) {
    CTestFigure* f = sim.Spawn<CTestFigure>(CGeoVector3{});
    f->SetTeam(team);
    return f;
  };
  CTestFigure* team1 = figure(1);
  CTestFigure* team2 = figure(2);
  CTestFigure* team3 = figure(3);
  CTestBuilding* building = sim.Spawn<CTestBuilding>(CGeoVector3{});
  EXPECT_TRUE(victim->IsAttackable());
  EXPECT_TRUE(victim->IsAttackable(team1));

  // This spell turns away team 1 and calls without an attacker, but lets the other teams and a
  // building through.
  CTestSpell* hideout = Cast(*victim, kSpellUnattackableByTeams);
  EXPECT_FALSE(victim->IsAttackable());
  EXPECT_FALSE(victim->IsAttackable(team1));
  EXPECT_TRUE(victim->IsAttackable(team2));
  EXPECT_TRUE(victim->IsAttackable(team3));
  EXPECT_TRUE(victim->IsAttackable(building));
  // Ended here so that the next refusal can only come from the spell cast after it.
  hideout->End();

  Cast(*victim, kSpellUnattackable);
  // Team 2 got past the previous spell, so this one must refuse regardless of team.
  EXPECT_FALSE(victim->IsAttackable(team2));
  victim->EndAllSpells();

  CGdAbilityFactory::Create(victim, 95);
  EXPECT_FALSE(victim->IsAttackable(team1));
  // The attack is allowed again at once, so the ability leaves no lasting mark on the victim.
  victim->RemoveAbility(95);
  EXPECT_TRUE(victim->IsAttackable(team1));

  // Dead and without the aspect: only attackers that are not figures may.
  victim->alive = false;
  victim->DeleteAspect(kGdAspectTypeAttackable);
  EXPECT_TRUE(victim->IsAttackable(building));
  EXPECT_FALSE(victim->IsAttackable(team2));
  EXPECT_FALSE(victim->IsAttackable());

  CTestEntity* thing = Thing();
  // 999 belongs to no entity and is dropped without an error; the thing and the building go
  // because of their category.
  EXPECT_EQ(CGdEntity::FilterIdsByCategory({thing->GetId(), 999, team1->GetId(), building->GetId()}, kGdCategoryFigure),
            (std::vector<uint32_t>{team1->GetId()}));
}

}  // namespace
