// The spell commands: the refusal bits of a cast (spell memory, caster state,
// faction type and range, silence, mana unless the party casts for free),
// the hand-over of the cast chain, the safety of a spot, summoning heroes by
// path length, and resurrection at a building with its price and time limit.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "gd/aspect/GdAspect.h"
#include "gd/aspect/GdAspectCombat.h"
#include "gd/aspect/GdAspectMana.h"
#include "gd/core/GtGameSettings.h"
#include "gd/entity/GdBuilding.h"
#include "gd/entity/GdEntityPositionList.h"
#include "gd/entity/GdPlayer.h"
#include "gd/command/GdCommands.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdFigureToolBox.h"
#include "gd/job/GdJobChainCastSpell.h"
#include "gd/job/GdJobManager.h"
#include "gd/spell/GdSpellLaunch.h"
#include "content/GdSimHarness.h"
#include "content/GdTestGameData.h"
#include "content/GdTestSpells.h"
#include "support/GdTestEconomy.h"

namespace {

// Sets up flat ground and the team relations, then runs spell commands in pairs: a Check function
// that reports whether a command is allowed, and a Do function that carries it out. For casts the
// check returns a mask of refusal bits, where 0 means allowed; for summoning and resurrection 1
// means allowed. Tests place figures at chosen distances, change one condition at a time and
// compare the answer, stepping the simulation where a job chain or a timer has to advance.
class GdCommandsSpellTest : public ::testing::Test {
 protected:
  GdCommandsSpellTest() { GdTestSpellTeams(sim.Teams()); }
  CGdFigure* CmdFigure(uint32_t unit, float x, float z, uint8_t team) {
    CGdFigure* f = GdTestSpellFigure(unit, 0, {x, z}, team);
    // Figures start with combat switched off; a test that needs one to fight switches it on again,
    // as the archer in the spot test does.
    if (CGdAspectCombat* combat = f->GetAspectCombat()) combat->SwitchOn(false);
    return f;
  }
  uint16_t Check(CGdFigure* caster, uint32_t spell, const CGdTarget& target, uint32_t rangeTest) {
    // The list of required items is dropped here. Tests that look at it call CheckCmdCastSpell
    // directly.
    std::vector<CGdCommands::SItemFound> items;
    return CGdCommands::CheckCmdCastSpell(caster->GetId(), spell, target, rangeTest, items);
  }

  CTestGameData data;
  CGdSimHarness sim{{.hills = 0.0f}};
};

// A party of team West whose figures the command tests own: a hero in
// position 1 of its record, and Verdin to pay with.
CGdPlayer* CmdSpellParty(CGdSimHarness& sim, uint32_t verdin) {
  CTestRPGRecord record;
  // Slot 0 of the record is the avatar, and slot 2 is the hero that the resurrection commands
  // address as position 1.
  record.stats[2] = SGdRPGFigureStats{};
  record.templates = {{0, gdtest::kUnitAvatar}, {2, gdtest::kUnitHero}};
  auto* party = sim.Spawn<CGdPlayer>(1u, 1u, gdtest::kFaction, kGdTestWest, uint8_t{1}, record);
  party->AddGood(CGdPlayerBase::kGoodVerdin, verdin);
  return party;
}

TEST_F(GdCommandsSpellTest, RefusalBits) {
  CGdFigure* plain = CmdFigure(gdtest::kUnitPlain, 10, 30, kGdTestWest);
  plain->DeleteAspect(kGdAspectTypeSpellMemory);
  GdKillFigureByDamage(*plain);
  // Refusals add up: 0x00C0 is 0x0040 and 0x0080 together, so the check goes on after the first
  // obstacle. An id without a figure, below, gives 0x0080 alone.
  EXPECT_EQ(Check(plain, gdtest::kSpellSimpleDamage, plain->GetTarget(), 0), 0x00C0);
  std::vector<CGdCommands::SItemFound> items;
  EXPECT_EQ(CGdCommands::CheckCmdCastSpell(999999, gdtest::kSpellSimpleDamage, CGdTarget(), 0, items), 0x0080);

  CGdFigure* caster = CmdFigure(gdtest::kUnitWarrior, 10, 34, kGdTestWest);
  CGdFigure* friendFar = CmdFigure(gdtest::kUnitWarrior, 40, 34, kGdTestWest);
  CGdFigure* enemy = CmdFigure(gdtest::kUnitWarrior, 14, 34, kGdTestEast);
  // A hostile spell on a friend: the faction bit alone, whatever the range.
  EXPECT_EQ(Check(caster, gdtest::kSpellSimpleDamage, friendFar->GetTarget(), 1), 0x0001);
  // The spell has no range: with the test every distance is out of it,
  // without it never.
  EXPECT_EQ(Check(caster, gdtest::kSpellSimpleDamage, enemy->GetTarget(), 1), 0x0010);
  EXPECT_EQ(Check(caster, gdtest::kSpellSimpleDamage, enemy->GetTarget(), 0), 0);
  // A bare point 10 m away gets the range bit just as a figure does.
  EXPECT_EQ(Check(caster, gdtest::kSpellSimpleDamage, CGdTarget::AtPoint({20, 34}), 1), 0x0010);
}

TEST_F(GdCommandsSpellTest, SilenceBlocksCastsUntilItEnds) {
  CGdFigure* caster = CmdFigure(gdtest::kUnitWarrior, 10, 34, kGdTestWest);
  CGdFigure* enemy = CmdFigure(gdtest::kUnitWarrior, 14, 34, kGdTestEast);
  ASSERT_NE(GdCreateSpellSilenceEffect(enemy->GetId(), kGdTestEast, 1.0f, caster->GetTarget(), 5), nullptr);
  EXPECT_EQ(Check(caster, gdtest::kSpellSimpleDamage, enemy->GetTarget(), 0), 0x0020);
  // The command makes its own check: ordered during the silence, it must not start a cast chain,
  // even though the caller ignored the refusal above.
  CGdCommands::DoCmdCastSpell(0, caster->GetId(), gdtest::kSpellSimpleDamage, enemy->GetTarget(), 0);
  sim.Step();
  EXPECT_NE(caster->GetJobManager().GetCurrentJobChain()->GetType(), kGdJobChainCastSpell);
  // With the step above this makes seven steps since the silence began, enough for it to have run
  // out. The same order then succeeds.
  for (int i = 0; i < 6; ++i) sim.Step();
  EXPECT_EQ(Check(caster, gdtest::kSpellSimpleDamage, enemy->GetTarget(), 0), 0);
  CGdCommands::DoCmdCastSpell(0, caster->GetId(), gdtest::kSpellSimpleDamage, enemy->GetTarget(), 0);
  sim.Step();
  EXPECT_EQ(caster->GetJobManager().GetCurrentJobChain()->GetType(), kGdJobChainCastSpell);
}

TEST_F(GdCommandsSpellTest, ASpellOnABuildingIsCastAtItsNearestRangedPlaceAndNeedsOne) {
  CTestHouseModel model;
  // The house's one ranged place lies 8 m north of it; the bare building has none.
  CGdBuilding* house = GdTestCreateHouse(30, 30, kGdTestEast);
  CGdBuilding* bare = CGdBuilding::Create(CGeoVector3{60, 0, 30}, 0.0f, gdtest::kNpcBuilding, true, 1, 0, true,
                                          kGdTestEast);
  ASSERT_EQ(house->GetPositionListRanged().GetCount(), 1u);
  ASSERT_EQ(bare->GetPositionListRanged().GetCount(), 0u);
  const CGeoVector3 place = house->GetPositionListRanged().GetPositions()[0].translation;
  CGdFigure* caster = CmdFigure(gdtest::kUnitWarrior, 30, 45, kGdTestWest);
  CGdCommands::DoCmdCastSpell(0, caster->GetId(), gdtest::kSpellSimpleDamage, house->GetTarget(), 0);
  const CGdJobChainCastSpell* chain = nullptr;
  // The chain starts with the building itself as target, at z = 30, and later swaps in the ranged
  // place. The loop waits up to 20 steps for that change and also stops if the chain disappears,
  // which the assertion after it catches. The target's y holds the world z coordinate.
  for (int i = 0; i < 20; ++i) {
    sim.Step();
    chain = dynamic_cast<const CGdJobChainCastSpell*>(caster->GetJobManager().GetCurrentJobChain());
    if (!chain || chain->GetCombatTarget().y != 30.0f) break;
  }
  ASSERT_NE(chain, nullptr);
  // Only the coordinates move to the ranged place; the reference still names the house, so the
  // spell keeps its real target.
  EXPECT_EQ(chain->GetCombatTarget().ref, house->GetRef());
  EXPECT_FLOAT_EQ(chain->GetCombatTarget().x, place.x);
  EXPECT_FLOAT_EQ(chain->GetCombatTarget().y, place.z);

  CGdFigure* other = CmdFigure(gdtest::kUnitWarrior, 60, 45, kGdTestWest);
  CGdCommands::DoCmdCastSpell(0, other->GetId(), gdtest::kSpellSimpleDamage, bare->GetTarget(), 0);
  sim.Step();
  // The figure may have no chain at all or one of another type, and both count as not casting.
  const CGdJobChain* none = other->GetJobManager().GetCurrentJobChain();
  EXPECT_TRUE(!none || none->GetType() != kGdJobChainCastSpell) << "no ranged place: nothing to cast from";
}

TEST_F(GdCommandsSpellTest, APartyThatCastsForFreeSkipsTheManaTest) {
  CGdPlayer* party = CmdSpellParty(sim, 0);
  // The party has to own the caster, since the free casting set below is a property of the party.
  // CmdFigure makes figures without an owner.
  CGdFigure* caster = GdTestSpellFigure(gdtest::kUnitWarrior, party->GetId(), {10, 34}, kGdTestWest);
  caster->GetAspectMana()->SetCurrent(0.0f);
  sim.Step();  // past the step its memory counts as cooled down to
  const CGdTarget point = CGdTarget::AtPoint({20, 34});
  // Mana is the only obstacle, so switching free casting on must turn exactly this bit into 0.
  EXPECT_EQ(Check(caster, gdtest::kSpellCast, point, 0), 0x0002);
  party->SetManaCheat(1);
  EXPECT_EQ(Check(caster, gdtest::kSpellCast, point, 0), 0);
}

TEST_F(GdCommandsSpellTest, AHeroLacksTheItemsItsRecordDoesNotEquip) {
  CTestRPGRecord record;
  record.stats[2] = SGdRPGFigureStats{};
  // Equipment entry 0 belongs to the avatar. It holds one of the two items the spell asks for.
  record.equipment[0] = {{3, gdtest::kItemHeld}};
  auto* party = sim.Spawn<CGdPlayer>(1u, 1u, gdtest::kFaction, kGdTestWest, uint8_t{1}, record);
  CGdFigure* avatar = GdTestSpellFigure(gdtest::kUnitWarrior, party->GetId(), {10, 34}, kGdTestWest);
  avatar->SetTask(CGdFigure::kTaskAvatar);
  sim.Step();
  std::vector<CGdCommands::SItemFound> items;
  const CGdTarget point = CGdTarget::AtPoint({20, 34});
  // The list reports every required item with the number found, including the one that is present,
  // so a caller can tell which is missing.
  EXPECT_EQ(CGdCommands::CheckCmdCastSpell(avatar->GetId(), gdtest::kSpellNeedsItems, point, 0, items), 0x0008);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].item, gdtest::kItemHeld);
  EXPECT_EQ(items[0].found, 1u);
  EXPECT_EQ(items[1].item, gdtest::kItemMissing);
  EXPECT_EQ(items[1].found, 0u);
  // A plain unit carries no campaign equipment to ask for.
  avatar->SetTask(CGdFigure::kTaskUnit);
  EXPECT_EQ(CGdCommands::CheckCmdCastSpell(avatar->GetId(), gdtest::kSpellNeedsItems, point, 0, items), 0);
  // The list still held two entries from the first call, so this also shows that the check empties
  // it before use.
  EXPECT_TRUE(items.empty());
}

TEST_F(GdCommandsSpellTest, ASpotIsUnsafeWithAnEnemyNearOrFightingThePartyNearby) {
  CGdPlayer* party = CmdSpellParty(sim, 0);
  const SGdPoint2 spot{30, 30};
  EXPECT_EQ(CGdCommands::IsSpotSafeFromEnemies(spot, party->GetId()), 1u);
  // An id that belongs to no party gives a safe spot and not a refusal.
  EXPECT_EQ(CGdCommands::IsSpotSafeFromEnemies(spot, 999999), 1u);
  // The recording grid's walks are twice the straight distance.
  CGdFigure* walker = CmdFigure(gdtest::kUnitWarrior, 38, 30, kGdTestEast);
  // 8 m straight is a walk of 16 m, which is far enough. At 34 the walk is 2 x 4 = 8 m and the
  // spot becomes unsafe.
  EXPECT_EQ(CGdCommands::IsSpotSafeFromEnemies(spot, party->GetId()), 1u);
  walker->SetPosition({34, 0, 30});
  EXPECT_EQ(CGdCommands::IsSpotSafeFromEnemies(spot, party->GetId()), 0u);
  // Moves the walker 15 m off, so that the next answer depends on its base point alone. That point
  // lies 8 m from the spot.
  walker->SetPosition({45, 0, 30});
  // Guarding a point by the spot.
  walker->SetBasePoint(38, 30);
  EXPECT_EQ(CGdCommands::IsSpotSafeFromEnemies(spot, party->GetId()), 0u);
  walker->SetBasePoint(0, 0);
  EXPECT_EQ(CGdCommands::IsSpotSafeFromEnemies(spot, party->GetId()), 1u);
  // Fighting one of the party's figures by the spot, from 25 m.
  CGdFigure* guard = GdTestSpellFigure(gdtest::kUnitWarrior, party->GetId(), {32, 30}, kGdTestWest);
  CGdFigure* archer = CmdFigure(gdtest::kUnitWarrior, 30, 55, kGdTestEast);
  // CmdFigure switched combat off, and the archer needs it to hold a target.
  archer->GetAspectCombat()->SwitchOn(true);
  archer->GetAspectCombat()->SetUserTarget(guard->GetTarget(), 1);
  ASSERT_EQ(archer->GetAspectCombat()->GetTargetRef().id, guard->GetId());
  EXPECT_EQ(CGdCommands::IsSpotSafeFromEnemies(spot, party->GetId()), 0u);
  // Now 32 m from the spot, still with the guard as its target: a fight counts only while the
  // attacker is within reach, between 25 and 32 m here.
  archer->SetPosition({30, 0, 62});
  EXPECT_EQ(CGdCommands::IsSpotSafeFromEnemies(spot, party->GetId()), 1u);
  // A dead enemy and a friend at the spot count for nothing.
  GdKillFigureByDamage(*CmdFigure(gdtest::kUnitWarrior, 31, 30, kGdTestEast));
  CmdFigure(gdtest::kUnitWarrior, 31, 31, kGdTestWest);
  EXPECT_EQ(CGdCommands::IsSpotSafeFromEnemies(spot, party->GetId()), 1u);
}

TEST_F(GdCommandsSpellTest, AHeroIsSummonedFromFarByPathOnlyWhereItIsSafe) {
  CGdPlayer* party = CmdSpellParty(sim, 0);
  CGdFigure* avatar = GdTestSpellFigure(gdtest::kUnitWarrior, party->GetId(), {10, 30}, kGdTestWest);
  avatar->SetTask(CGdFigure::kTaskAvatar);
  CGdFigure* hero = GdTestSpellFigure(gdtest::kUnitWarrior, party->GetId(), {34, 30}, kGdTestWest);
  hero->SetTask(CGdFigure::kTaskHero);
  float path = 30.0f;
  // Captures path by reference, so the assignments below change what the grid reports without
  // setting the function again.
  sim.PathGrid().pathLength = [&path](float, float, float, float) { return path; };
  EXPECT_EQ(CGdCommands::CheckCmdSummonHeroes(avatar->GetId(), hero->GetId(), 0), 1);
  path = 20.0f;
  // The hero has not moved from 24 m away; only the walk shrank from 30 m to 20 m, so the path
  // decides at this distance.
  EXPECT_EQ(CGdCommands::CheckCmdSummonHeroes(avatar->GetId(), hero->GetId(), 0), 0);
  hero->SetPosition({40, 0, 30});
  // At 30 m in a straight line the hero may be summoned although the grid still reports a walk of
  // 20 m.
  EXPECT_EQ(CGdCommands::CheckCmdSummonHeroes(avatar->GetId(), hero->GetId(), 0), 1);
  CmdFigure(gdtest::kUnitBird, 44, 30, kGdTestEast);
  // The enemy is 4 m from the hero, and its presence overrides a distance that was accepted just
  // before.
  EXPECT_EQ(CGdCommands::CheckCmdSummonHeroes(avatar->GetId(), hero->GetId(), 0), 0);
}

class GdCommandsResurrectTest : public GdCommandsSpellTest {
 protected:
  GdCommandsResurrectTest() {
    // Copies the services the base fixture has already installed and replaces the settings alone,
    // so the simulation stays reachable while tests change the game mode.
    SGdServices services = GdGetServices();
    services.settings = &settings;
    scope = std::make_unique<CGdServicesScope>(services);
  }
  // Gives null for an id that is unknown or belongs to something other than a figure.
  CGdFigure* FigureOf(uint32_t id) { return dynamic_cast<CGdFigure*>(sim.Registry().GetEntity(id)); }
  // A finished building of a resurrecting type for the party.
  CGdBuilding* Altar(CGdPlayer* party, uint16_t type = 122) {
    CGdBuilding* b = CGdBuilding::Create({20, 0, 20}, 0.0f, gdtest::kHeadquarters, false, 1, party->GetId(), true,
                                         party->GetTeam());
    // Changes the type after creation, so the building keeps the headquarters' data while the
    // resurrection checks see the type passed in.
    b->SetType(type, true);
    return b;
  }

  // Declared before scope, so it is destroyed after it and the installed services never point at
  // settings that are gone.
  CGtGameSettings settings;
  std::unique_ptr<CGdServicesScope> scope;
};

TEST_F(GdCommandsResurrectTest, TheAvatarWaitsAtMost1800StepsInSinglePlayerGames) {
  CGdPlayer* party = CmdSpellParty(sim, 600);
  CGdBuilding* altar = Altar(party);
  sim.StepTo(100);
  party->SetAvatarDeathStep(100);
  sim.StepTo(1900);
  // 1900 - 100 = 1800 steps since the death, the last step allowed; one step later the wait is
  // over.
  EXPECT_EQ(CGdCommands::CheckCmdResurrectAvatar(altar->GetId()), 1);
  sim.StepTo(1901);
  EXPECT_EQ(CGdCommands::CheckCmdResurrectAvatar(altar->GetId()), 0);
  // Still at step 1901, where single player refused. The loop ends in versus mode, which is why
  // the commands below can raise the avatar this late.
  for (uint32_t mode : {kGdGameModeCoop, kGdGameModeVersus}) {
    settings.SetGameMode(mode);
    EXPECT_EQ(CGdCommands::CheckCmdResurrectAvatar(altar->GetId()), 1) << mode;
  }
  // Only the owner's command raises it; the price is taken once.
  CGdCommands::DoCmdResurrectAvatar(party->GetId() + 1, altar->GetId());
  EXPECT_EQ(party->GetAvatarFigure(), 0u);
  CGdCommands::DoCmdResurrectAvatar(party->GetId(), altar->GetId());
  ASSERT_NE(party->GetAvatarFigure(), 0u);
  // The avatar costs 500: 600 - 500 = 100. The command from the wrong player took nothing.
  EXPECT_EQ(party->GetGoodAmount(CGdPlayerBase::kGoodVerdin), 100u);
  // Raised at the building (the type has no spawn offset here).
  const CGeoVector3& at = FigureOf(party->GetAvatarFigure())->GetWorldPosition();
  EXPECT_FLOAT_EQ(at.x, 20.0f);
  EXPECT_FLOAT_EQ(at.z, 20.0f);
  // Alive again: no second one.
  EXPECT_EQ(CGdCommands::CheckCmdResurrectAvatar(altar->GetId()), 0);
}

TEST_F(GdCommandsResurrectTest, RefusedWithoutPriceFinishedResurrectingBuildingOrEmptyHeroSlot) {
  // One Verdin short of the 250 a hero costs, and well below the avatar's 500.
  CGdPlayer* poor = CmdSpellParty(sim, 249);
  EXPECT_EQ(CGdCommands::CheckCmdResurrectAvatar(Altar(poor)->GetId()), 0);
  EXPECT_EQ(CGdCommands::CheckCmdResurrectHero(Altar(poor)->GetId(), 1), 0);

  CGdPlayer* party = CmdSpellParty(sim, 500);
  CGdBuilding* altar = Altar(party);
  // The party can pay and the building is finished; only its type is wrong.
  EXPECT_EQ(CGdCommands::CheckCmdResurrectAvatar(Altar(party, gdtest::kHeadquarters)->GetId()), 0);
  // Clears the completion flag to make the building count as unfinished. It is set again below
  // because the hero checks use the same altar.
  altar->SetBuildingFlags(0);
  EXPECT_EQ(CGdCommands::CheckCmdResurrectAvatar(altar->GetId()), 0);
  altar->SetBuildingFlags(CGdBuilding::kFlagComplete);
  // Heroes: only a place the record holds, while it has no figure.
  EXPECT_EQ(CGdCommands::CheckCmdResurrectHero(altar->GetId(), 0), 0);
  EXPECT_EQ(CGdCommands::CheckCmdResurrectHero(altar->GetId(), 9), 0);
  EXPECT_EQ(CGdCommands::CheckCmdResurrectHero(altar->GetId(), 1), 1);
  CGdCommands::DoCmdResurrectHero(party->GetId(), altar->GetId(), 1);
  EXPECT_NE(party->GetHeroFigure(1), 0u);
  EXPECT_EQ(party->GetGoodAmount(CGdPlayerBase::kGoodVerdin), 250u);
  // The remaining 250 would pay for another hero, so the refusal comes from the figure that now
  // fills the position.
  EXPECT_EQ(CGdCommands::CheckCmdResurrectHero(altar->GetId(), 1), 0);
}

}  // namespace
