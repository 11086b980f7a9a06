// The party's avatar and heroes: spawning them from the role-playing record,
// the death clock across a respawn, party follow; and the end-of-game check.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "gd/ability/GdAbilityBase.h"
#include "gd/aspect/GdAspectDialog.h"
#include "gd/aspect/GdAspectFollower.h"
#include "gd/aspect/GdAspectHealth.h"
#include "gd/aspect/GdAspectMana.h"
#include "gd/aspect/GdAspectNPCTag.h"
#include "gd/aspect/GdAspectSpellMemory.h"
#include "gd/core/GtGameSettings.h"
#include "gd/entity/GdBuilding.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdFigureToolBox.h"
#include "res/ResMain.h"
#include "res/ResUnitRTS.h"
#include "content/GdSimHarness.h"
#include "content/GdTestGameData.h"

namespace {

// Writes the calls of two listener interfaces into one list, so a test can compare the order of
// events across both. Registered on a player it hears "over" and "won"; registered on the registry
// it hears "defeated" and "expired". A test that registers it in only one of the two places
// expects only that half.
class CPartyEndLog : public CGdPlayerBaseListener, public CGdIdAdministrationListener {
 public:
  void OnGameOver(CGdPlayerBase* p, const std::string&, const std::string&) override {
    log.push_back("over " + std::to_string(p->GetId()));
  }
  void OnGameWon(CGdPlayerBase* p) override { log.push_back("won " + std::to_string(p->GetId())); }
  void OnPlayerGameOver(CGdPlayerBase* p) override { log.push_back("defeated " + std::to_string(p->GetId())); }
  void OnHeroDeathExpired(CGdPlayerBase* p) override { log.push_back("expired " + std::to_string(p->GetId())); }
  std::vector<std::string> log;
};

// Members are destroyed in reverse order of declaration, so the services scope goes before the
// settings that its services point to. Keep scope declared last.
class GdPlayerPartyTest : public ::testing::Test {
 protected:
  // The body runs once the simulation member exists. It copies the services in force at that point
  // and swaps in only the settings pointer, so the rest of the struct stays as it was.
  GdPlayerPartyTest() {
    SGdServices services = GdGetServices();
    services.settings = &settings;
    scope = std::make_unique<CGdServicesScope>(services);
    // Campaign rules are the default here; the coop and versus tests change the mode before they
    // create their parties.
    settings.SetGameMode(kGdGameModeSingle);
  }

  // A campaign party: the avatar, a hero at position 2, the player tagged "P1".
  CTestPlayer* Party(uint8_t team = 1, uint32_t type = 1) {
    CTestRPGRecord record;
    // Templates, spell memories and the female set are keyed by figure index: 0 is the avatar, and
    // the hero at position 2 is entry 3. heroTags is keyed by the position itself, hence the 2
    // there.
    record.templates = {{0, gdtest::kUnitAvatar}, {3, gdtest::kUnitHero}};
    record.spellMemories[0] = {{gdtest::kSpellCast, 500}, {gdtest::kSpellHeal + 100, 0}};
    record.spellMemories[3] = {{gdtest::kSpellShock, 70}};
    // The second skill is the unknown one, from which a hero must gain no ability.
    record.avatarSkills = {gdtest::kSkillRegeneration, 9999};
    record.heroTags[2] = "Ilwen";
    record.female = {0};
    auto* player = sim.Spawn<CTestPlayer>(type, &record, team);
    // Passing the player to the constructor attaches the aspect, so the pointer is not kept. Its
    // text becomes the prefix of the tags on the party's spawned figures.
    new CGdAspectNPCTag(player, "P1");
    return player;
  }
  // Gives null for an id the registry does not hold as well as for an entity that is no figure.
  // Tests rely on this to show that a replaced figure is gone.
  CGdFigure* Figure(uint32_t id) { return dynamic_cast<CGdFigure*>(sim.Registry().GetEntity(id)); }
  // Advances by single steps so that the periodic end-of-game check gets its turn on the way;
  // tests using it do not call CheckGameOver themselves. If the step is already reached, nothing
  // runs.
  void RunTo(uint32_t step) {
    while (sim.Scheduler().GetCurrentStep() < step) sim.Step();
  }
  // Measured on the ground plane: the point's y is compared with the position's z, and height is
  // left out.
  static float Distance(const CGdFigure& f, SGdPoint2 p) {
    return std::hypot(f.GetPosition().x - p.x, f.GetPosition().z - p.y);
  }

  CTestGameData data;
  CGdSimHarness sim{CGdSimHarness::SOptions{.sizeX = 128, .sizeY = 128, .hills = 0.0f}};
  CGtGameSettings settings;
  std::unique_ptr<CGdServicesScope> scope;
};

TEST_F(GdPlayerPartyTest, TheAvatarIsPlacedOnAFreeSpotNearThePointOrNearTheCornerForNone) {
  // Nothing is free within 40 m of (60, 60) nor within 12 m of (30, 30).
  sim.PathGrid().clearance = [](const CGeoVector3& p) -> uint8_t {
    // The radius of 12 around (30, 30) is larger than the 10 m searched around a requested point,
    // so a request there finds no candidate at all.
    return std::hypot(p.x - 30.0f, p.z - 30.0f) < 12.0f || std::hypot(p.x - 60.0f, p.z - 60.0f) < 40.0f ? 0 : 255;
  };
  CTestPlayer* party = Party();
  // A point of (0, 0) counts as none given, so the bounds below are measured from (60, 60)
  // instead.
  CGdFigure* avatar = party->SpawnAvatar({0.0f, 0.0f}, 0, 1);
  ASSERT_NE(avatar, nullptr);
  const float d = Distance(*avatar, {60.0f, 60.0f});
  EXPECT_GE(d, 40.0f);
  EXPECT_LE(d, 200.0f);
  EXPECT_EQ(party->GetAvatarFigure(), avatar->GetId());

  // Within 10 m of a blocked point there is nothing: the old avatar stays.
  EXPECT_EQ(party->SpawnAvatar({30.0f, 30.0f}, 0, 1), nullptr);
  // A spawn that finds no spot must leave the party alone: the recorded id stays and the figure is
  // still registered. Removing the old avatar before the search succeeds would fail here.
  EXPECT_EQ(party->GetAvatarFigure(), avatar->GetId());
  EXPECT_NE(Figure(avatar->GetId()), nullptr);

  // Elsewhere the old one is replaced.
  const uint32_t old = avatar->GetId();
  // The old id was read first because the previous pointer must not be used once this call has
  // replaced the figure.
  CGdFigure* again = party->SpawnAvatar({10.0f, 100.0f}, 0, 1);
  ASSERT_NE(again, nullptr);
  // (10, 100) is about 64 m from (60, 60) and 73 m from (30, 30), so the whole 10 m around it is
  // clear of both blocked discs.
  EXPECT_LE(Distance(*again, {10.0f, 100.0f}), 10.0f);
  EXPECT_EQ(Figure(old), nullptr);
  EXPECT_EQ(party->GetAvatarFigure(), again->GetId());
}

TEST_F(GdPlayerPartyTest, SpawnedFiguresCarryTheRecordsTagsSpellsSkillsAndSex) {
  CTestPlayer* party = Party();
  CGdFigure* avatar = party->SpawnAvatar({20.0f, 20.0f}, 0, 1);
  // The hero comes second on purpose: with the avatar already on the requested point, it has to be
  // moved aside.
  CGdFigure* hero = party->SpawnHero({20.0f, 20.0f}, 2, 0, 1);
  ASSERT_NE(avatar, nullptr);
  ASSERT_NE(hero, nullptr);
  EXPECT_EQ(party->GetHeroFigure(2), hero->GetId());
  EXPECT_EQ(avatar->GetTask(), CGdFigure::kTaskAvatar);
  EXPECT_EQ(hero->GetTask(), CGdFigure::kTaskHero);
  EXPECT_TRUE(avatar->GetFlags() & CGdFigure::kFlagFemale);
  EXPECT_FALSE(hero->GetFlags() & CGdFigure::kFlagFemale);
  EXPECT_GT(Distance(*hero, {20.0f, 20.0f}), 0.0f);  // the avatar stands on the point

  // The "-" tells a figure without a tag aspect from one whose tag is empty.
  const auto tag = [](const CGdFigure* f) {
    const auto* a = static_cast<const CGdAspectNPCTag*>(f->GetAspect(kGdAspectTypeNPCTag));
    return a ? a->GetTag() : std::string("-");
  };
  // A tag is the player's own tag followed by "Avatar" or by the record's hero tag: "P1" and
  // "Ilwen" give "P1Ilwen".
  EXPECT_EQ(tag(avatar), "P1Avatar");
  EXPECT_EQ(tag(hero), "P1Ilwen");

  const auto* memory = static_cast<const CGdAspectSpellMemory*>(avatar->GetAspect(kGdAspectTypeSpellMemory));
  ASSERT_NE(memory, nullptr);
  EXPECT_TRUE(memory->HasSpell(gdtest::kSpellCast));
  EXPECT_TRUE(memory->HasSpell(gdtest::kSpellHeal + 100));
  const auto* heroMemory = static_cast<const CGdAspectSpellMemory*>(hero->GetAspect(kGdAspectTypeSpellMemory));
  ASSERT_NE(heroMemory, nullptr);
  EXPECT_TRUE(heroMemory->HasSpell(gdtest::kSpellShock));
  // Each figure gets only its own entry of the spell memories, so the avatar's spell must not
  // reach the hero.
  EXPECT_FALSE(heroMemory->HasSpell(gdtest::kSpellCast));

  // The hero holds the abilities of the avatar's known skill; the unknown one adds none.
  const auto types = [](const CGdFigure* f) {
    // Types are kept in list order, so the comparison below also fixes the order in which
    // abilities were added.
    std::vector<uint32_t> out;
    for (const CGdAbilityBase* a : f->GetAbilities()) out.push_back(a->GetType());
    return out;
  };
  // The hero's list is expected to be the avatar's with 240 and 270 after it, not mixed in.
  std::vector<uint32_t> expected = types(avatar);
  expected.insert(expected.end(), {240, 270});
  EXPECT_EQ(types(hero), expected);

  // An untagged player gives no tag.
  CTestRPGRecord bare;
  // Built by hand because Party() always attaches the "P1" tag.
  bare.templates = {{0, gdtest::kUnitAvatar}};
  auto* untagged = sim.Spawn<CTestPlayer>(1u, &bare, uint8_t{2});
  EXPECT_EQ(tag(untagged->SpawnAvatar({50.0f, 50.0f}, 0, 1)), "-");
}

TEST_F(GdPlayerPartyTest, AHeroIsNotSpawnedTwiceNorWithoutItsRecord) {
  CTestPlayer* party = Party();
  CGdFigure* hero = party->SpawnHero({20.0f, 20.0f}, 2, 0, 1);
  ASSERT_NE(hero, nullptr);
  // Taken by value, so the later comparison covers the whole entry and not just the figure id.
  const CGdPlayerBase::SPartyFigure before = party->GetHero(2);
  // Position 2 still has a living figure, so the request is refused. A dead hero, by contrast, is
  // replaced, as the tests below show.
  EXPECT_EQ(party->SpawnHero({40.0f, 40.0f}, 2, 0, 1), nullptr);
  EXPECT_EQ(party->GetHero(2), before);
  EXPECT_EQ(Figure(hero->GetId()), hero);
  // The record has templates for figures 0 and 3 only, so none of these positions has anything to
  // spawn.
  for (uint16_t position : {0, 6, 7}) EXPECT_EQ(party->SpawnHero({40.0f, 40.0f}, position, 0, 1), nullptr);
}

TEST_F(GdPlayerPartyTest, ARespawnedFigureComesBackWeakAndKeepsPartOfItsEarlierDeathClock) {
  CTestPlayer* party = Party();
  sim.StepTo(100);
  CGdFigure* avatar = party->SpawnAvatar({20.0f, 20.0f}, 0, 1);
  CGdFigure* hero = party->SpawnHero({20.0f, 20.0f}, 2, 0, 1);
  for (CGdFigure* f : {avatar, hero}) {
    // A first spawn starts with full health and mana, unlike the respawn further down.
    EXPECT_FLOAT_EQ(f->GetAspectHealth()->GetCurrent(), f->GetAspectHealth()->GetMaximum());
    EXPECT_FLOAT_EQ(f->GetAspectMana()->GetCurrent(), f->GetAspectMana()->GetMaximum());
  }
  sim.StepTo(1000);
  CGdFigureToolBox::KillFigure(*avatar, 0);
  CGdFigureToolBox::KillFigure(*hero, 0);
  // The kill writes the current step into the party's entry at once; no step has to run in
  // between.
  EXPECT_EQ(party->GetAvatar().deathStep, 1000u);
  EXPECT_EQ(party->GetHero(2).deathStep, 1000u);

  sim.StepTo(1600);
  // Both pointers are assigned anew because a respawn replaces the dead figures.
  avatar = party->SpawnAvatar({20.0f, 20.0f}, 0, 1);
  hero = party->SpawnHero({20.0f, 20.0f}, 2, 0, 1);
  for (CGdFigure* f : {avatar, hero}) {
    ASSERT_NE(f, nullptr);
    // A respawn gives a tenth of the maximum health and no mana.
    EXPECT_FLOAT_EQ(f->GetAspectHealth()->GetCurrent(), f->GetAspectHealth()->GetMaximum() * 0.1f);
    EXPECT_FLOAT_EQ(f->GetAspectMana()->GetCurrent(), 0.0f);
  }
  // The entry keeps the step of the death, 1000, and that of the respawn, 1600. The next death
  // needs both to work out how long the figure was dead and how long it has lived since.
  EXPECT_EQ(party->GetAvatar(), (CGdPlayerBase::SPartyFigure{avatar->GetId(), 0, 1000, 1600}));

  // 600 steps dead, 100 alive: the clock restarts 500 steps back.
  sim.StepTo(1700);
  CGdFigureToolBox::KillFigure(*avatar, 0);
  CGdFigureToolBox::KillFigure(*hero, 0);
  // Dead for 1600 - 1000 = 600, alive for 1700 - 1600 = 100, so 500 steps carry over and 1700 -
  // 500 = 1200. The new death step thus lies before the respawn itself.
  EXPECT_EQ(party->GetAvatar().deathStep, 1200u);
  EXPECT_EQ(party->GetHero(2).deathStep, 1200u);
}

TEST_F(GdPlayerPartyTest, TheReplacedHerosDialogCarriesOver) {
  CTestPlayer* party = Party();
  CGdFigure* hero = party->SpawnHero({20.0f, 20.0f}, 2, 0, 1);
  new CGdAspectDialog(hero, 2);
  // The hero must be dead first, as a spawn for a position with a living hero is refused.
  CGdFigureToolBox::KillFigure(*hero, 0);
  // Read while the dead figure is still registered; the spawn below takes it away.
  const uint32_t old = hero->GetId();
  CGdFigure* again = party->SpawnHero({20.0f, 20.0f}, 2, 0, 1);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(Figure(old), nullptr);
  const auto* dialog = static_cast<const CGdAspectDialog*>(again->GetAspect(kGdAspectTypeDialog));
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->IsEnabled());
}

TEST_F(GdPlayerPartyTest, PartyFollowAddsAndRemovesOnlyTheAutoFollowerOfTheAvatar) {
  CTestPlayer* party = Party();
  CGdFigure* avatar = party->SpawnAvatar({20.0f, 20.0f}, 0, 1);
  CGdFigure* hero = party->SpawnHero({20.0f, 20.0f}, 2, 0, 1);
  // Looks the aspect up anew on each call, since party follow may create or delete it between
  // checks.
  const auto follower = [&] {
    return static_cast<const CGdAspectFollower*>(hero->GetAspect(kGdAspectTypeFollower));
  };
  // A follower the player set up is kept when party follow comes on.
  const auto* own = new CGdAspectFollower(hero, avatar->GetId(), avatar->GetId(), 2, 0);
  party->SetPartyFollow(1);
  // The pointer is compared because the chased id could not tell the two apart: an automatic
  // follower would chase the avatar as well.
  EXPECT_EQ(follower(), own);
  party->SetPartyFollow(0);
  EXPECT_EQ(follower(), own);

  // With the player's own follower gone, switching party follow on has room to add an automatic
  // one.
  hero->DeleteAspect(kGdAspectTypeFollower);
  party->SetPartyFollow(1);
  ASSERT_NE(follower(), nullptr);
  EXPECT_EQ(follower()->GetChased(), avatar->GetId());
  EXPECT_TRUE(follower()->GetAutoFollower());
  party->SetPartyFollow(0);
  EXPECT_EQ(follower(), nullptr);
}

// --- end of game ---------------------------------------------------------------------

TEST_F(GdPlayerPartyTest, ACampaignPartyLosesOnceItsAvatarOrAHeroIsDeadForMoreThan1800Steps) {
  // Each pass uses a fresh party and kills just one of its two figures, so one death must be
  // enough while the other figure lives.
  for (bool heroDies : {false, true}) {
    SCOPED_TRACE(heroDies);
    CTestPlayer* party = Party();
    CPartyEndLog log;
    party->AddListener(&log, "test");
    sim.Registry().AddListener(&log, "test");
    party->SpawnAvatar({20.0f, 20.0f}, 0, 1);
    party->SpawnHero({20.0f, 20.0f}, 2, 0, 1);
    // Read from the scheduler because the second pass starts where the first one stopped, not at
    // step 0.
    const uint32_t start = sim.Scheduler().GetCurrentStep();
    const uint32_t dead = start + 10;
    sim.StepTo(dead);
    CGdFigure* victim = Figure(heroDies ? party->GetHeroFigure(2) : party->GetAvatarFigure());
    CGdFigureToolBox::KillFigure(*victim, 0);
    // The check runs every 20 steps from the player's creation.
    party->CheckGameOver();
    // The limit is exclusive: at exactly 1800 steps dead the party still stands, and at 1801 it
    // has lost.
    sim.StepTo(dead + 1800);
    party->CheckGameOver();
    EXPECT_TRUE(log.log.empty());
    sim.StepTo(dead + 1801);
    party->CheckGameOver();
    // The second call shows that a finished party is not reported again.
    party->CheckGameOver();
    const std::string id = std::to_string(party->GetId());
    // The player's own listeners hear of the loss before the registry's listeners do.
    EXPECT_EQ(log.log, (std::vector<std::string>{"over " + id, "expired " + id, "defeated " + id}));
    EXPECT_EQ(party->GetGameOver(), 1u);
    // The log dies with this pass while the registry lives on, so it has to be taken off here.
    sim.Registry().RemoveListener(&log);
    party->RemoveListener(&log);
  }
}

// The same loss from the game's own steps: the check that runs every 20
// steps finds the avatar dead too long within 20 steps after 1800, once.
TEST_F(GdPlayerPartyTest, TheStepsEndACampaignWhoseAvatarStaysDead) {
  CTestPlayer* party = Party();
  CPartyEndLog log;
  sim.Registry().AddListener(&log, "test");
  party->SpawnAvatar({20.0f, 20.0f}, 0, 1);
  // The offset of 5 puts the death between two checks. Counted from the creation, the check at
  // 1800 sees the avatar dead for 1795 steps and passes it; the one at 1820 sees 1815 and ends the
  // game.
  const uint32_t dead = sim.Scheduler().GetCurrentStep() + 5;
  RunTo(dead);
  CGdFigureToolBox::KillFigure(*Figure(party->GetAvatarFigure()), 0);
  RunTo(dead + 1800);
  EXPECT_TRUE(log.log.empty());
  RunTo(dead + 1800 + 20);
  const std::string id = std::to_string(party->GetId());
  // There is no "over" entry because the log is registered on the registry only.
  EXPECT_EQ(log.log, (std::vector<std::string>{"expired " + id, "defeated " + id}));
  RunTo(dead + 1800 + 100);
  // The later checks must add nothing.
  EXPECT_EQ(log.log.size(), 2u);
  sim.Registry().RemoveListener(&log);
}

TEST_F(GdPlayerPartyTest, CoopHumansAreNeverDefeatedButComputerPlayersAre) {
  settings.SetGameMode(kGdGameModeCoop);
  CTestPlayer* human = Party(1);
  CTestPlayer* computer = Party(2, CGdPlayerBase::kTypeComputer);
  CPartyEndLog log;
  sim.Registry().AddListener(&log, "test");
  // Neither party has spawned a figure, so both have nothing left to stand on; only the player
  // type decides the outcome.
  human->CheckGameOver();
  computer->CheckGameOver();
  EXPECT_EQ(human->GetGameOver(), 0u);
  EXPECT_EQ(computer->GetGameOver(), 1u);
  EXPECT_EQ(log.log, (std::vector<std::string>{"defeated " + std::to_string(computer->GetId())}));
  sim.Registry().RemoveListener(&log);
}

TEST_F(GdPlayerPartyTest, AVersusPartyStandsWhileItHasABuildingAnAvatarAHeroOrATitan) {
  settings.SetGameMode(kGdGameModeVersus);
  enum Keep { kNothing, kBuilding, kUnfinished, kAvatar, kHero, kTitan, kDeadTitan };
  for (Keep keep : {kNothing, kBuilding, kUnfinished, kAvatar, kHero, kTitan, kDeadTitan}) {
    SCOPED_TRACE(keep);
    CTestPlayer* party = Party(1);
    Party(2);  // another team still stands: nobody wins
    switch (keep) {
      case kBuilding:
      case kUnfinished: {
        // The last but one argument decides whether the building is finished, and an unfinished
        // one does not keep the party standing.
        CGdBuilding* b = CGdBuilding::Create({40, 0, 40}, 0.0f, gdtest::kHeadquarters, false, 1, party->GetId(),
                                             keep == kBuilding, party->GetTeam());
        ASSERT_NE(b, nullptr);
        break;
      }
      case kAvatar:
        party->SpawnAvatar({20.0f, 20.0f}, 0, 1);
        break;
      case kHero:
        party->SpawnHero({20.0f, 20.0f}, 2, 0, 1);
        break;
      case kTitan:
      case kDeadTitan: {
        SGdFigureCreateInfo info;
        info.x = info.z = 30.0f;
        // The owner id is what ties the titan to the party; it is otherwise created as an ordinary
        // unit, not through a party spawn.
        info.owner = party->GetId();
        info.unit = &CResMain::Instance()->UnitGetRTS(gdtest::kUnitTitan);
        info.task = CGdFigure::kTaskUnit;
        CGdFigure* titan = CreateGdFigure(info);
        if (keep == kDeadTitan) CGdFigureToolBox::KillFigure(*titan, 0);
        break;
      }
      default:
        break;
    }
    // Called directly, with no step run, so it judges exactly the state set up above.
    party->CheckGameOver();
    const bool stands = keep != kNothing && keep != kUnfinished && keep != kDeadTitan;
    EXPECT_EQ(party->GetGameOver(), stands ? 0u : 1u);
    // The team 2 parties own nothing either, but no step runs and nobody calls their check, so
    // they still count as standing.
    EXPECT_EQ(party->GetGameWon(), 0u);
  }
}

TEST_F(GdPlayerPartyTest, TheLastTeamInAVersusGameWinsOnceAndItsCheckStops) {
  settings.SetGameMode(kGdGameModeVersus);
  CTestPlayer* a = Party(1);
  CTestPlayer* mate = Party(1);
  CTestPlayer* b = Party(2);
  a->SpawnAvatar({20.0f, 20.0f}, 0, 1);
  // A teammate who is already out must not keep the rest of the team from winning.
  mate->SetGameOver(1);  // left the game
  b->SpawnAvatar({80.0f, 80.0f}, 0, 1);
  CPartyEndLog log;
  a->AddListener(&log, "test");
  RunTo(20);
  // The first check has passed with both teams alive, so there is no winner yet.
  EXPECT_TRUE(log.log.empty());
  CGdFigureToolBox::KillFigure(*Figure(b->GetAvatarFigure()), 0);
  // Two check periods leave time for b to be marked defeated and for a to notice it afterwards,
  // whichever of them is checked first.
  RunTo(60);
  EXPECT_EQ(b->GetGameOver(), 1u);
  // The log hangs on a's list only, so b's defeat does not show up; a single "won" means that the
  // win is reported once.
  EXPECT_EQ(log.log, (std::vector<std::string>{"won " + std::to_string(a->GetId())}));
  EXPECT_EQ(a->GetGameWon(), 1u);
  // No trigger left for the player means that the periodic check has been cancelled, not just that
  // it stays silent.
  EXPECT_TRUE(sim.Scheduler().GetObjectTriggers(a).empty());
  a->RemoveListener(&log);
}

TEST_F(GdPlayerPartyTest, APlayerEndedByAScriptStopsCheckingAndIsNotDefeatedAgain) {
  settings.SetGameMode(kGdGameModeVersus);
  CTestPlayer* party = Party(1);
  CPartyEndLog log;
  party->AddListener(&log, "test");
  sim.Registry().AddListener(&log, "test");
  // The party owns nothing, so a check still running would defeat it under versus rules. The
  // script's ending has to come first and stop that.
  party->SetGameOverWithTexts("script", "end");
  RunTo(60);
  // The log is on both lists, so a missing "defeated" shows that the registry was told of no
  // defeat.
  EXPECT_EQ(log.log, (std::vector<std::string>{"over " + std::to_string(party->GetId())}));
  EXPECT_TRUE(sim.Scheduler().GetObjectTriggers(party).empty());
  sim.Registry().RemoveListener(&log);
  party->RemoveListener(&log);
}

}  // namespace
