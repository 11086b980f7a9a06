// Dying, the death bookkeeping of heroes and the avatar, the walking records
// and the figure tool box.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/BaseMemoryStream.h"
#include "base/DbgLogger.h"
#include "gd/aspect/GdAspectFollower.h"
#include "gd/aspect/GdAspectHeroFigure.h"
#include "gd/aspect/GdAspectLoot.h"
#include "gd/command/GdCommands.h"
#include "gd/core/GtGameSettings.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdFigureToolBox.h"
#include "gd/job/GdJobChainDie.h"
#include "gd/job/GdJobChainGoto.h"
#include "gd/job/GdJobFactory.h"
#include "gd/job/GdJobManager.h"
#include "res/ResMain.h"
#include "res/ResUnitID.h"
#include "content/GdSimHarness.h"
#include "content/GdTestGameData.h"
#include "support/GdTestJobs.h"
#include "content/TempFolder.h"
#include "content/TestBytes.h"

namespace {

using namespace gdtest;

// INFO lines of every module reach the history while it lives.
class CInfoLog {
 public:
  // The logger is destroyed after the configuration has been written to the new working folder, so
  // that the next Instance call sets it up with the INFO rule. Clearing the history keeps older
  // lines from satisfying Has.
  CInfoLog() {
    tmp.WriteFile("logconfig.xml",
                  "<config><log><rules><rule module=\"*\" warnlevel=\"INFO\" output=\"CONSOLE\"/></rules></log></config>");
    CDbgLogger::Destroy();
    CDbgLogger::Instance()->ClearHistory();
  }
  // Ends the logger with this configuration so that later tests do not inherit it. The body runs
  // before the members are destroyed, so the folder still exists at that point.
  ~CInfoLog() { CDbgLogger::Destroy(); }
  bool Has(const std::string& text) const {
    CDbgLogger* log = CDbgLogger::Instance();
    for (size_t i = 0; i < log->GetHistoryCount(); ++i) {
      if (log->GetHistoryLine(i).find(text) != std::string::npos) return true;
    }
    return false;
  }

 private:
  // Has to be declared before the working folder below, which is initialized from its path.
  CTestTempFolder tmp{true};
  CTestWorkingFolder cwd{tmp.Path()};
};

class CGameOverListener : public CGdPlayerBaseListener {
 public:
  void OnGameOver(CGdPlayerBase*, const std::string& a, const std::string& b) override { texts = a + "/" + b; }
  void OnAvatarDied(CGdPlayerBase*, CGdFigure*) override { ++avatarDied; }
  void OnHeroDied(CGdPlayerBase*, CGdFigure*) override { ++heroDied; }
  std::string texts;
  int avatarDied = 0;
  int heroDied = 0;
};

class GdDyingTest : public ::testing::Test {
 protected:
  // The members are complete before this body runs, so the plugin scope can already be edited
  // here.
  GdDyingTest() { plugins.Edit(&GdTestRegisterJobKit); }
  CGdFigure* Make(uint32_t task = CGdFigure::kTaskUnit, uint32_t owner = 0, uint32_t unit = kUnitBeast) {
    // Figures stand on one spot in team 1. Owner 0 stands for no player; tests that need the
    // bookkeeping of a party pass the player's id.
    SGdFigureCreateInfo info;
    info.x = info.z = 10;
    info.team = 1;
    info.owner = owner;
    info.task = task;
    info.unit = &CResMain::Instance()->UnitGetNPC(unit);
    return CreateGdFigure(info);
  }
  // A hero of the player, entered in the party's slot.
  CGdFigure* MakeHero(CGdPlayerBase& player, uint16_t slot) {
    CGdFigure* hero = Make(CGdFigure::kTaskHero, player.GetId());
    // Any hero aspect the figure already has is removed first, so that the one carrying the slot
    // takes its place. The link runs both ways: the aspect knows the slot, and the player's slot
    // knows the figure's id.
    hero->DeleteAspect(kGdAspectTypeHeroFigure);
    new CGdAspectHeroFigure(hero, slot);
    player.SetHeroFigure(slot, hero->GetId());
    return hero;
  }
  uint32_t ChainType(CGdFigure* f) { return f->GetJobManager().GetCurrentJobChain()->GetType(); }
  uint32_t JobType(CGdFigure* f) {
    const CGdJob* job = f->GetJobManager().GetCurrentJobChain()->GetCurrentJob();
    // A chain may be without a current job, which is reported as 0.
    return job ? job->GetType() : 0;
  }
  bool Exists(uint32_t id) { return sim.Registry().GetEntity(id) != nullptr; }
  void RunTo(uint32_t step) {
    while (sim.Scheduler().GetCurrentStep() < step) sim.Step();
  }

  // The game data is set up before the harness and, as members are destroyed in reverse, outlives
  // it.
  CTestGameData data;
  CGdSimHarness sim;
  CTestPluginScope plugins;
};

TEST(GdDeathStep, TheGraceOfTheLastResurrectionCounts) {
  // The arguments are the step of this death, the step of the last resurrection and the step of
  // the death before it. Dying 100 steps after the return gives 1000, the step of the return;
  // dying 400 steps after it counts with its own step, 1400.
  EXPECT_EQ(CGdFigureToolBox::ComputeDeathStep(1100, 1000, 800), 1000u);
  EXPECT_EQ(CGdFigureToolBox::ComputeDeathStep(1400, 1000, 800), 1400u);
  EXPECT_EQ(CGdFigureToolBox::ComputeDeathStep(2000, 2000, 200), 2000u);  // d = 1800: out of the grace
}

TEST_F(GdDyingTest, AFigureDiesLiesAndRots) {
  CGdFigure* f = Make();
  // The id is kept because the figure is deleted during the run and its pointer must not be used
  // afterwards.
  const uint32_t id = f->GetId();
  RunTo(100);
  GdKillFigureByDamage(*f);
  EXPECT_FALSE(f->IsAlive());
  EXPECT_FALSE(f->HasAspect(kGdAspectTypeHealth));
  ASSERT_EQ(ChainType(f), kGdJobChainDie);
  const auto* die = f->GetJobManager().GetCurrentJobChain()->GetCurrentJob();
  EXPECT_EQ(die->GetStartStep(), 100u);
  EXPECT_EQ(die->GetEndStep(), 120u);  // 2000 ms
  // A step lasts 100 ms, so 2000 ms of dying are 20 steps, from 100 to 120. Testing 119 and 120
  // pins the change of jobs to one step.
  RunTo(119);
  EXPECT_EQ(JobType(f), kGdJobDie);
  RunTo(120);
  EXPECT_EQ(JobType(f), kGdJobCorpseRot);
  EXPECT_TRUE(f->IsCorpse());
  // 60000 ms of corpse less the 20 steps of dying.
  RunTo(699);
  EXPECT_TRUE(Exists(id));
  // 60000 ms are 600 steps. Less the 20 of dying, 580 remain, and 120 + 580 = 700 is the step at
  // which the corpse goes.
  RunTo(700);
  EXPECT_FALSE(Exists(id));
}

TEST_F(GdDyingTest, SummonedPetsLeaveNoCorpseAndLootedCorpsesStay) {
  CGdFigure* pet = Make(CGdFigure::kTaskPet);
  pet->SetFlags(pet->GetFlags() | CGdFigure::kFlagSummoned);
  new CGdAspectPet(pet, 3, 0);
  const uint32_t petId = pet->GetId();
  GdKillFigureByDamage(*pet);
  // The pet aspect goes with the kill itself, not with the later removal of the figure.
  EXPECT_FALSE(pet->HasAspect(kGdAspectTypePet));
  RunTo(9);
  EXPECT_TRUE(Exists(petId));
  RunTo(10);
  EXPECT_FALSE(Exists(petId));
  // Either reason alone has to keep the corpse: loot on the figure, or the flag against rotting.
  for (bool loot : {true, false}) {
    CGdFigure* f = Make();
    if (loot) {
      new CGdAspectLoot(f);
    } else {
      f->SetFlags(f->GetFlags() | CGdFigure::kFlagNoCorpseRot);
    }
    const uint32_t id = f->GetId();
    GdKillFigureByDamage(*f);
    // 1000 steps are more than the 600 that an ordinary corpse lasts.
    RunTo(sim.Scheduler().GetCurrentStep() + 1000);
    EXPECT_EQ(JobType(f), kGdJobCorpseRot);
    EXPECT_TRUE(Exists(id));
    // With no trigger left for the job, the corpse is not merely waiting for a later step: nothing
    // is scheduled that would remove it.
    EXPECT_TRUE(sim.Scheduler().GetObjectTriggers(f->GetJobManager().GetCurrentJobChain()->GetCurrentJob()).empty());
  }
}

TEST_F(GdDyingTest, HeroesAndTheAvatarKeepTheirDeathSteps) {
  auto* player = sim.Spawn<CTestPlayer>(1u, nullptr, uint8_t{1});
  CGameOverListener heard;
  player->AddListener(&heard, "test");
  CGdFigure* hero = MakeHero(*player, 2);
  player->SetHeroResurrectStep(2, 1000);
  player->SetHeroDeathStepPrevious(2, 800);
  // Jumps to step 1100 without simulating. Together with the steps set above these are the numbers
  // 1100, 1000 and 800 of the first grace case, so the slot records 1000 and not 1100.
  sim.Scheduler().SetCurrentStep(1100);
  CGdFigureToolBox::KillFigure(*hero, 1);
  EXPECT_EQ(player->GetHero(2).figure, 0u);
  EXPECT_EQ(player->GetHero(2).deathStep, 1000u);
  EXPECT_EQ(heard.heroDied, 1);
  // The avatar of a campaign ends the game; any other is only reported.
  CGdFigure* avatar = Make(CGdFigure::kTaskAvatar, player->GetId());
  player->SetAvatarFigure(avatar->GetId());
  CGdFigureToolBox::KillFigure(*avatar, 1);
  EXPECT_EQ(heard.avatarDied, 1);
  EXPECT_EQ(player->GetGameOver(), 0u);
  // This flag makes the difference: without it the death of the avatar was reported but the game
  // went on, with it the game is over.
  player->Record().hasAvatar = true;
  CGdFigure* campaign = Make(CGdFigure::kTaskAvatar, player->GetId());
  CGdFigureToolBox::KillFigure(*campaign, 1);
  EXPECT_EQ(heard.texts, "Avatar and Surian/Dead");
  EXPECT_EQ(player->GetGameOver(), 1u);
  EXPECT_EQ(player->GetAvatarFigure(), 0u);
  // A hero whose player is gone only dies.
  CGdFigure* orphan = Make(CGdFigure::kTaskHero, 4242);
  CGdFigureToolBox::KillFigure(*orphan, 1);
  EXPECT_FALSE(orphan->IsAlive());
  // The listener is a local object while the player lives on in the fixture, so it has to be
  // removed before the test returns.
  player->RemoveListener(&heard);
}

// A party that quits loses its figures as dead ones: its hero and avatar
// are reported dead and their slots keep the death step, before they go.
TEST_F(GdDyingTest, AQuittingPlayersHeroAndAvatarDieBeforeTheyGo) {
  auto* player = sim.Spawn<CTestPlayer>(1u, nullptr, uint8_t{1});
  CGameOverListener heard;
  player->AddListener(&heard, "test");
  CGdFigure* hero = MakeHero(*player, 1);
  CGdFigure* avatar = Make(CGdFigure::kTaskAvatar, player->GetId());
  player->SetAvatarFigure(avatar->GetId());
  // Copied before the command, since the figures themselves are deleted by it.
  const uint32_t ids[] = {hero->GetId(), avatar->GetId()};
  // A step other than 0 makes the recorded death step distinguishable from an empty slot.
  RunTo(30);
  CGdCommands::DoCmdPlayerQuit(player->GetId());
  EXPECT_EQ(heard.heroDied, 1);
  EXPECT_EQ(heard.avatarDied, 1);
  // The command removes the figures but leaves the player object, so its slots can still be read
  // here.
  EXPECT_EQ(player->GetHero(1).figure, 0u);
  EXPECT_EQ(player->GetHero(1).deathStep, 30u);
  EXPECT_EQ(player->GetAvatarFigure(), 0u);
  for (uint32_t id : ids) EXPECT_FALSE(Exists(id));
  player->RemoveListener(&heard);
}

TEST_F(GdDyingTest, TheUpgradeCountFallsAtTheFirstDeathOnly) {
  CGdFigure* f = Make();
  // Only this unit touches the counter under test, so the figure is turned into it after creation.
  f->SetUnit(CGdFigureToolBox::kKillCountUnit, CGdFigure::kUnitKindRTS);
  CGdFigureToolBox::KillFigure(*f, 2);
  // Killing the corpse again must not count: one death takes 3 off, a second would lead to -6.
  CGdFigureToolBox::KillFigure(*f, 2);
  EXPECT_EQ(sim.Values().buildingUpgrade65Counter, -3);
}

TEST_F(GdDyingTest, ADieChainEndedFromOutsideKeepsItsFigure) {
  CGdFigure* f = Make();
  GdKillFigureByDamage(*f);
  // Aborting the chain must not run its usual ending, the removal of the figure. The figure stays
  // dead and falls back to the idle chain.
  f->GetJobManager().AbortJobChains();
  EXPECT_EQ(ChainType(f), kGdJobChainIdle);
  EXPECT_FALSE(f->IsAlive());
}

TEST_F(GdDyingTest, WalkAndDieRecordsRoundTripAndRefuseOtherVersions) {
  CGdFigure* f = Make();
  // Chains are compared by their saved bytes: a chain that is loaded and saved again has to give
  // the same record.
  auto bytesOf = [](CGdJobChain& chain) {
    CBaseMemoryStreamOutput out;
    chain.Save(out, kGdModeSavegame, nullptr);
    return std::string(reinterpret_cast<const char*>(out.GetData()), out.GetSize());
  };
  auto load = [&](const std::string& bytes) {
    CBaseMemoryStreamInput in(bytes.data(), static_cast<uint32_t>(bytes.size()), false);
    return std::unique_ptr<CGdJobChain>(CreateJobChainFromStream(f, in, kGdModeSavegame, nullptr));
  };
  // The chain is built for the figure but not handed to its job manager, so it can live on the
  // stack and is not run.
  CGdJobChainGoto walk(f, std::vector<SGdPoint2>{{3, 4}, {5, 6}}, {1, 2}, kGdGotoPatrol, 1, 0, 1);
  EXPECT_EQ(walk.GetRunMode(), 0u);  // patrols walk
  const std::string saved = bytesOf(walk);
  EXPECT_EQ(bytesOf(*load(saved)), saved);
  // Version 3 carries one more u32 before Swap.
  std::string v3 = saved;
  // Version, way points (version, count, two points, index, patrol,
  // backward), entity, range, mode, run mode, straight, swap.
  const size_t version = saved.size() - (1 + (1 + 2 + 16 + 1 + 4 + 4) + 4 + 8 + 1 + 4 + 4 + 4);
  v3[version] = 3;
  // The four extra bytes go in front of the last four, which are Swap. The load has to skip them,
  // so saving the chain again gives the current record without them.
  v3.insert(v3.size() - 4, "\x09\x09\x09\x09", 4);
  EXPECT_EQ(bytesOf(*load(v3)), saved);
  std::string v5 = saved;
  v5[version] = 5;
  try {
    load(v5);
    ADD_FAILURE();
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "CGdJobChainGoto::CGdJobChainGoto: savefile: wrong version!");
  }
  CGdJobChainDie die(f);
  const std::string dieBytes = bytesOf(die);
  EXPECT_EQ(bytesOf(*load(dieBytes)), dieBytes);
  std::string badDie = dieBytes;
  // Alters the byte in front of the last four; the load has to throw instead of building a chain
  // from it.
  badDie[badDie.size() - 5] = 2;
  EXPECT_THROW(load(badDie), std::runtime_error);
}

TEST_F(GdDyingTest, FollowersFallInByClassAndSpeed) {
  CGdFigure* leader = Make();
  // The leader's own id is in the list, and the call has to pass over it so that the leader does
  // not follow itself.
  std::vector<uint32_t> ids{leader->GetId()};
  std::vector<CGdFigure*> walkers;
  for (int i = 0; i < 12; ++i) {
    CGdFigure* w = Make();
    // Speeds rise from 1 to 12, so the first three in the list are the slowest walkers.
    w->SetWalkSpeedRun(static_cast<float>(i + 1));
    walkers.push_back(w);
    ids.push_back(w->GetId());
  }
  for (int i = 0; i < 2; ++i) {
    CGdFigure* bird = Make(CGdFigure::kTaskUnit, 0, kUnitBird);
    ids.push_back(bird->GetId());
    // The birds join the same list at indexes 12 and 13, after the walkers, and fall under the
    // closer distance in the check below.
    walkers.push_back(bird);
  }
  CGdFigureToolBox::FollowFigure(ids, leader->GetId());
  EXPECT_FALSE(leader->HasAspect(kGdAspectTypeFollower));
  for (size_t i = 0; i < walkers.size(); ++i) {
    SCOPED_TRACE(i);
    const auto* follower = static_cast<const CGdAspectFollower*>(walkers[i]->GetAspect(kGdAspectTypeFollower));
    // Ends the test before the pointer is used if a figure got no aspect.
    ASSERT_NE(follower, nullptr);
    EXPECT_EQ(follower->GetMaster(), leader->GetId());
    // The three slowest walkers keep the wider distance; fliers close.
    EXPECT_EQ(follower->GetSearchDistance(), i < 3 ? 8.0f : 5.0f);
  }
  // The leader dies: its followers lose their aspects.
  CGdFigureToolBox::KillFigure(*leader, 1);
  for (CGdFigure* w : walkers) EXPECT_FALSE(w->HasAspect(kGdAspectTypeFollower));
}

TEST_F(GdDyingTest, APetWithoutRoomIsLogged) {
  // Has to exist before the first AddPet call, since it replaces the logger that records the
  // messages.
  CInfoLog log;
  EXPECT_EQ(CGdFigureToolBox::AddPet(nullptr, CResUnitID(kUnitBeast, 1), 3), nullptr);
  EXPECT_TRUE(log.Has("CGdFigureToolBox::AddPet: pOwner == NULL!"));
  CGdFigure* owner = Make();
  CGdFigure* pet = CGdFigureToolBox::AddPet(owner, CResUnitID(kUnitBeast, 1), 3);
  ASSERT_NE(pet, nullptr);
  EXPECT_EQ(pet->GetTask(), CGdFigure::kTaskPet);
  EXPECT_EQ(static_cast<CGdAspectPet*>(pet->GetAspect(kGdAspectTypePet))->GetMasterId(), owner->GetId());
  // No unit can be placed for this id, and the failure is reported as a lack of room. As with the
  // missing owner the result is null, so callers have to check it.
  EXPECT_EQ(CGdFigureToolBox::AddPet(owner, CResUnitID(999999, 1), 3), nullptr);
  // The bracket in front ties the match to the start of the message, right after the line's
  // prefix.
  EXPECT_TRUE(log.Has("] CGdFigureToolBox::AddPet: cant find spot for pet!"));
}

}  // namespace
