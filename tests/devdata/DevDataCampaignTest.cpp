// The dev campaign played headless on the skirmish's content: its map, its
// records and the authored scripts, from the start through the conversation,
// the hunt and the campaign's end, and the avatar's death.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "DevDataAvatars.h"
#include "DevDataCampaign.h"
#include "ReplayCheck.h"
#include "Skirmish.h"
#include "base/CnkFileInput.h"
#include "content/TempFolder.h"
#include "gd/GdMain.h"
#include "gd/aspect/GdAspectHealth.h"
#include "gd/command/GdCommands.h"
#include "gd/command/GdCommandsScript.h"
#include "gd/entity/GdEntityPositioned.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdTarget.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdPlayer.h"
#include "gd/job/GdJob.h"
#include "gd/job/GdJobChain.h"
#include "gd/job/GdJobManager.h"
#include "log/LogCmdSender.h"
#include "log/LogGameStart.h"
#include "log/LogGenTeamStartup.h"
#include "log/LogPlayers.h"
#include "log/LogTeamSetup.h"
#include "log/LogTrigger.h"
#include "log/LogTypeBase.h"
#include "pg/PGMenuCampaignAddon2.h"
#include "res/ResMain.h"
#include "res/ResQuest.h"
#include "rpg/RPGData.h"
#include "script/ScriptMain.h"
#include "script/ScriptMainListener.h"

namespace {

namespace fs = std::filesystem;

struct SEndListener : CScriptMainListener {
  int ends = 0;
  void OnEndGame() override { ++ends; }
};

class DevDataCampaign : public ::testing::Test {
 protected:
  DevDataCampaign() { Make(); }
  // A new game of the campaign's content in the fixture's folder.
  void Make() {
    game.reset();
    SSkirmishOptions options;
    options.folder = tmp.Path();
    options.cells = 32;
    options.creatures = 0;
    options.aiOff = true;
    options.tally = false;
    options.gameMode = 1;
    options.addRecords = [](resbuild::GameData& data) {
      DevAddAvatarContent(data);
      DevAddCampaignRecords(data);
    };
    game = std::make_unique<CSkirmish>(options);
    DevWriteCampaignMap(game->Folder() + "/" + kDevCampaignMap);
    // The authored scripts and the base library they build on.
    const fs::path data = MB2_DATA_DIR;
    fs::copy(data / "addon2/map/Campaign/P500_Dream", fs::path(game->Folder()) / "addon2/map/Campaign/P500_Dream",
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    fs::copy_file(data / "base/script/GDS/GdsBase.lua", fs::path(game->Folder()) / "base/script/GDS/GdsBase.lua",
                  fs::copy_options::overwrite_existing);
  }

  // The campaign as the campaign menu starts it, run `steps` steps; `replay`
  // records it. The menu seeds the game from the timer, so that each game
  // differs; the tests pin the seed to play the same game every run.
  void Start(const std::string& replay = "", uint32_t steps = 2) {
    const std::string map = CPGMenuCampaignAddon2::kStartMap;
    SGameSetup setup = CLogGenTeamStartupCampaign(map, kDevSkirmishTemplate).GetGameSetup();
    setup.Seed = 0x5EED;
    game->Adopt(CLogGameStart::StartMap(map, setup, replay, &game->Clock()));
    Script().AddListener(&ends, "test");
    game->Run(steps);
  }
  CGdMain& Main() { return game->Main(); }
  CScriptMain& Script() { return dynamic_cast<CScriptMain&>(Main().GetScriptMain()); }
  CGdPlayer& Human() {
    auto* player = dynamic_cast<CGdPlayer*>(Main().GetIdAdministration().GetEntityByScriptTag("pl_Human"));
    EXPECT_NE(player, nullptr);
    return *player;
  }
  CGdFigure& Avatar() {
    return *static_cast<CGdFigure*>(Main().GetIdAdministration().GetEntity(Human().GetAvatarFigure()));
  }
  CGdFigure& Mentor() {
    return *static_cast<CGdFigure*>(Main().GetIdAdministration().GetEntityByScriptTag(kDevQuestGiverTag));
  }
  static uint32_t JobOf(const CGdFigure& figure) {
    const CGdJobChain* chain = figure.GetJobManager().GetCurrentJobChain();
    return chain && chain->GetCurrentJob() ? chain->GetCurrentJob()->GetType() : 0;
  }
  // The player's order to talk to the mentor, given at the next step; runs
  // until the avatar stands talking (at most `steps` steps).
  void TalkToMentor(uint32_t steps = 120) {
    const uint32_t mentor = Mentor().GetId();
    game->At(game->GetStep() + 1, [mentor](CLogCmdSender& c) { c.SendCmdTalkTo(mentor); });
    for (uint32_t n = 0; n < steps && JobOf(Avatar()) != kGdJobTalk; ++n) game->Step(false);
  }
  CGdFigure* Wolf(size_t n) {
    return dynamic_cast<CGdFigure*>(Main().GetIdAdministration().GetEntityByScriptTag(kDevWolfTags[n]));
  }
  size_t WolvesLeft() {
    size_t left = 0;
    for (size_t n = 0; n < std::size(kDevWolfTags); ++n) left += Wolf(n) ? 1 : 0;
    return left;
  }
  // The player's attack order on each wolf still standing, in turn, each
  // followed until the wolf or the avatar falls; god mode first if asked.
  void AttackThePack(bool godMode) {
    if (godMode) game->At(game->GetStep() + 1, [](CLogCmdSender& c) { c.SendConsoleCmdGodMode(1); });
    const uint32_t avatar = Avatar().GetId();
    for (size_t n = 0; n < std::size(kDevWolfTags) && Human().GetGameOver() == 0; ++n) {
      const CGdFigure* wolf = Wolf(n);
      if (!wolf) continue;
      CGdTarget target;
      target.InitEntity(wolf->GetCategory(), wolf->GetId(), wolf->GetPosition().x, wolf->GetPosition().z);
      game->At(game->GetStep() + 1, [avatar, target](CLogCmdSender& c) {
        c.SendCmdGroupAddEntities(1, {avatar});
        c.SendCmdGroupAttack(1, target, 0);
      });
      for (int i = 0; i < 300 && Wolf(n) && Human().GetGameOver() == 0; ++i) game->Step(false);
    }
    game->Run(2);
  }
  // The player's attack order on the wolf standing at that step (none when it has fallen).
  void AttackAt(uint32_t step, size_t n) {
    const uint32_t avatar = Avatar().GetId();
    game->At(step, [this, avatar, n](CLogCmdSender& c) {
      const CGdFigure* wolf = Wolf(n);
      if (!wolf) return;
      CGdTarget target;
      target.InitEntity(wolf->GetCategory(), wolf->GetId(), wolf->GetPosition().x, wolf->GetPosition().z);
      c.SendCmdGroupAddEntities(1, {avatar});
      c.SendCmdGroupAttack(1, target, 0);
    });
  }
  // The world map's travel to the player's stone `n` (0 the camp's, 1 the
  // ruins'), given at the next step; true once the avatar stands beside it.
  bool TravelTo(size_t n) {
    const STravelStoneEntry stone = *std::next(Party().GetTravelStones().begin(), static_cast<std::ptrdiff_t>(n));
    game->At(game->GetStep() + 1, [stone](CLogCmdSender& c) { c.SendCmdWorldMapTravel(stone.Text1, stone.Text2); });
    game->Run(3);
    const auto* at = dynamic_cast<const CGdEntityPositioned*>(
        Main().GetIdAdministration().GetEntityByScriptTag(kDevTravelStoneTags[n]));
    const CGeoVector3 a = Avatar().GetPosition();
    return at && std::hypot(a.x - at->GetPosition().x, a.z - at->GetPosition().z) <= 10.0f;
  }
  CRPGData& Party() { return *LogGetRPGData(Human()); }
  uint32_t HuntState() { return Party().GetQuests().GetState(kDevHuntQuest); }
  uint16_t Kills() {
    const auto& entries = Party().GetQuests().GetEntries();
    const auto found = entries.find(kDevHuntQuest);
    if (found == entries.end() || found->second.KillCounters.empty()) return 0;
    return found->second.KillCounters.begin()->second.Count;
  }

  CTestTempFolder tmp{true};
  std::unique_ptr<CSkirmish> game;
  SEndListener ends;
};

TEST_F(DevDataCampaign, TheMapHoldsThePlaceThePeopleAndTheStones) {
  CCnkFileInput container(game->Folder() + "/" + kDevCampaignMap);
  const CLogTeamSetupList list = CLogTeamSetupList::Load(container);
  ASSERT_EQ(list.GetCount(), 1u);
  std::vector<std::string> humans;
  for (const SLogTeam& team : list.GetTeam(0).GetTeams()) {
    for (const SLogTeamSlot& slot : team.Slots) {
      if (slot.Type == 1) humans.push_back(slot.Name + " " + slot.Kit);
    }
  }
  EXPECT_EQ(humans, std::vector<std::string>{"pl_Human pk_kit1"});
  const SResQuest& hunt = CResMain::Instance()->QuestGet(kDevHuntQuestTag);
  EXPECT_EQ(hunt.ID, kDevHuntQuest);
  EXPECT_EQ(hunt.GetRewardUnits().size(), 1u);

  Start();
  CGdIdAdministration& ids = Main().GetIdAdministration();
  for (const char* tag : {kDevQuestGiverTag, kDevWolfTags[0], kDevWolfTags[1], kDevWolfTags[2], kDevTravelStoneTags[0],
                          kDevTravelStoneTags[1]}) {
    EXPECT_NE(ids.GetEntityByScriptTag(tag), nullptr) << tag;
  }
  // The avatar stands at the start point; the start script claimed both stones.
  ASSERT_NE(Human().GetAvatarFigure(), 0u);
  std::vector<std::string> stones;
  for (const STravelStoneEntry& stone : Party().GetTravelStones()) stones.push_back(stone.Text2 + " " + stone.Text3);
  EXPECT_EQ(stones, (std::vector<std::string>{"DreamCamp WMStoneDreamCamp", "DreamRuins WMStoneDreamRuins"}));
}

TEST_F(DevDataCampaign, TheHuntGivenInTheConversationCountsThreeWolvesAndEndsTheCampaign) {
  Start();
  // A wolf slain before the hunt is given counts once it is.
  CGdCommandsScript::DoCmdScriptFigureKill(kDevWolfTags[0]);
  game->Run(3);
  EXPECT_EQ(HuntState(), 0u);

  Human().NotifyDialogStarted("pl_Human", kDevQuestGiverTag);
  game->Run(2);
  Human().NotifyDialogAnswer("TxtP500Yes", 1);
  game->Run(2);
  EXPECT_EQ(HuntState(), 1u);
  Human().NotifyDialogStopped("pl_Human", kDevQuestGiverTag);
  game->Run(2);
  EXPECT_EQ(Kills(), 1u);

  CGdCommandsScript::DoCmdScriptFigureKill(kDevWolfTags[1]);
  game->Run(3);
  EXPECT_EQ(Kills(), 2u);
  EXPECT_EQ(HuntState(), 1u);
  CGdCommandsScript::DoCmdScriptFigureKill(kDevWolfTags[2]);
  game->Run(3);
  EXPECT_EQ(Kills(), 3u);
  EXPECT_EQ(HuntState(), 2u);
  // The campaign ends once the solved notice has had its six seconds.
  game->Run(50);
  EXPECT_EQ(ends.ends, 0);
  game->Run(20);
  EXPECT_EQ(ends.ends, 1);
  EXPECT_EQ(Human().GetGameOver(), 0u);
}

// The player's talk order walks the avatar to the mentor and opens the
// conversation; the answer and the end come as the player's orders too.
TEST_F(DevDataCampaign, ThePlayersTalkOrderOpensTheMentorsConversation) {
  Start();
  ASSERT_EQ(game->Game().GetSession().GetCmdSender()->GetLocalPlayer(), &Human());
  ASSERT_EQ(CGdCommands::CheckCmdTalkTo(Human().GetId(), Mentor().GetId()), 1);
  TalkToMentor();
  ASSERT_EQ(JobOf(Avatar()), kGdJobTalk);
  game->Run(3);
  game->At(game->GetStep() + 1, [](CLogCmdSender& c) { c.SendCmdDialogAnswer("TxtP500Yes", 1); });
  game->Run(3);
  EXPECT_EQ(HuntState(), 1u);
  game->At(game->GetStep() + 1, [](CLogCmdSender& c) { c.SendCmdDialogEnd(); });
  game->Run(3);
  EXPECT_NE(JobOf(Avatar()), kGdJobTalk);
}

TEST_F(DevDataCampaign, TheAvatarsDeathIsTheGameOver) {
  Start();
  EXPECT_EQ(Human().GetGameOver(), 0u);
  CGdCommandsScript::DoCmdScriptAvatarKill("pl_Human", "pl_Human");
  game->Run(5);
  EXPECT_EQ(Human().GetGameOver(), 1u);
  EXPECT_EQ(ends.ends, 0);
}

// A campaign game recorded as a replay re-runs without an interface with
// the live sums: the start script's claims and tutorial texts, the player's
// talk order and the conversation it opens, and the roaming wolves.
TEST_F(DevDataCampaign, AGameOfTheCampaignReplaysWithItsSums) {
  Start("campaign.zrv", 0);
  const uint32_t mentor = Mentor().GetId();
  game->At(3, [mentor](CLogCmdSender& c) { c.SendCmdTalkTo(mentor); });
  game->At(120, [](CLogCmdSender& c) { c.SendCmdDialogAnswer("TxtP500Yes", 1); });
  std::vector<SReplaySums> played;
  for (int i = 0; i < 150; ++i) {
    game->Step(false);
    played.push_back(ReplayComputeSums(Main()));
  }
  EXPECT_EQ(Party().GetTravelStones().size(), 2u);
  EXPECT_EQ(HuntState(), 1u);
  const std::string folder = tmp.Path();
  game.reset();  // the replay ends with its game

  CSkirmishContent content(folder, true, [](resbuild::GameData& data) {
    DevAddAvatarContent(data);
    DevAddCampaignRecords(data);
  });
  SReplayCheckOptions options;
  options.replayPath = "campaign.zrv";
  options.workFolder = folder;
  CReplayRunner replay(options);
  const SReplayDifference d = ReplayCompare(played, replay.Run());
  EXPECT_FALSE(d.found) << d.Describe();
  // Saved and loaded again every 40 steps, the game goes on as it did in
  // every category; the generator's words alone part, since a load reseeds
  // them with 0.
  options.serializationEvery = 40;
  const auto categories = [](std::vector<SReplaySums> sums) {
    for (SReplaySums& s : sums) s.random = 0, s.full = 0;
    return sums;
  };
  try {
    CReplayRunner serialized(options);
    const std::vector<SReplaySums> loaded = serialized.Run();
    const SReplayDifference s = ReplayCompare(categories(played), categories(loaded));
    EXPECT_FALSE(s.found) << s.Describe();
    ASSERT_GT(loaded.size(), 41u);
    EXPECT_NE(loaded[40].random, played[40].random);
  } catch (const CReplaySerializationError& e) {
    ADD_FAILURE() << e.what();
  }
}

}  // namespace

// The pack beside the camp: under the console's god-mode cheat the avatar
// keeps one point of health and slays all three by the player's orders.
TEST_F(DevDataCampaign, TheAvatarSlaysThePackUnderGodMode) {
  Start();
  AttackThePack(true);
  EXPECT_EQ(Human().GetGameOver(), 0u);
  EXPECT_EQ(WolvesLeft(), 0u);
}

// The avatar alone against the pack, the player's orders given at fixed
// steps: two games of it, in one process or in separate ones, run with the
// same sums and leave the wolves with the same health at every step.
TEST_F(DevDataCampaign, ThePackFightRunsTheSameEveryTime) {
  struct SRun {
    std::vector<SReplaySums> sums;
    std::vector<std::vector<float>> health;
  };
  const auto play = [this] {
    Start("", 0);
    for (uint32_t n = 0; n < std::size(kDevWolfTags); ++n) AttackAt(3 + 60 * n, n);
    SRun run;
    for (int i = 0; i < 260; ++i) {
      game->Step(false);
      run.sums.push_back(ReplayComputeSums(Main()));
      std::vector<float>& health = run.health.emplace_back();
      for (size_t n = 0; n < std::size(kDevWolfTags); ++n) {
        health.push_back(Wolf(n) ? Wolf(n)->GetAspectHealth()->GetCurrent() : -1.0f);
      }
    }
    return run;
  };
  const SRun first = play();
  Make();
  const SRun second = play();
  const SReplayDifference d = ReplayCompare(first.sums, second.sums);
  EXPECT_FALSE(d.found) << d.Describe();
  EXPECT_EQ(first.health, second.health);
  // One line to compare runs of separate processes by.
  std::printf("pack fight: full sum %08x, wolves' health", first.sums.back().full);
  for (float h : first.health.back()) std::printf(" %g", h);
  std::printf("\n");
}

// The avatar alone falls to the pack whenever the player's attack order
// comes: the wolves roam, so the order's step decides where they stand and
// which of them join in, and none of that may save the avatar (frames added
// to the acceptance run move its order). Until then the pack leaves it alone,
// where it starts or brought beside the camp by the world map's stones.
TEST_F(DevDataCampaign, TheAvatarAloneFallsToThePackWhateverStepItAttacksAt) {
  struct SCase {
    uint32_t step;
    bool travel;
  };
  bool first = true;
  for (const SCase c : {SCase{3, false}, SCase{150, false}, SCase{300, false}, SCase{600, false}, SCase{300, true}}) {
    SCOPED_TRACE("the order at step " + std::to_string(c.step) + (c.travel ? ", after the travel" : ""));
    if (!first) Make();
    first = false;
    Start("", 0);
    if (c.travel) {
      game->Run(c.step - 10);
      EXPECT_TRUE(TravelTo(1));
      EXPECT_TRUE(TravelTo(0));
    }
    if (game->GetStep() + 1 < c.step) game->Run(c.step - 1 - game->GetStep());
    const CGdAspectHealth* health = Avatar().GetAspectHealth();
    ASSERT_EQ(Human().GetGameOver(), 0u);
    EXPECT_EQ(health->GetCurrent(), health->GetMaximum());
    AttackAt(c.step, 0);
    for (int i = 0; i < 400 && Human().GetGameOver() == 0; ++i) game->Step(false);
    EXPECT_EQ(Human().GetGameOver(), 1u);
    EXPECT_GT(WolvesLeft(), 0u);
  }
}

// The hunt won by play: asked again after the hunt is given, the mentor
// offers to call the wolves to the avatar one at a time and to tend it
// between. Declined, nothing comes; taken, the avatar slays each as it comes
// where it stands, the hunt is solved and the campaign ends. The wolves roam
// meanwhile: whenever the help is asked for, only the called wolf fights,
// and the mentor strikes none of them.
TEST_F(DevDataCampaign, TheMentorsHelpWinsTheHuntOneWolfAtATime) {
  struct SCase {
    uint32_t wait;
    bool toThePack;  // once it has called, the avatar walks towards the pack
  };
  bool first = true;
  for (const SCase c : {SCase{0, false}, SCase{170, true}, SCase{340, false}}) {
    SCOPED_TRACE("asked " + std::to_string(c.wait) + " steps after the hunt is given" +
                 (c.toThePack ? ", then beside the pack" : ""));
    if (!first) Make();
    ends.ends = 0;
    Start();
    // The player's talk order and answer, then the end of the conversation.
    const auto converse = [this](const char* answer, uint32_t choice) {
      TalkToMentor();
      ASSERT_EQ(JobOf(Avatar()), kGdJobTalk);
      game->Run(3);
      game->At(game->GetStep() + 1, [answer, choice](CLogCmdSender& c) { c.SendCmdDialogAnswer(answer, choice); });
      game->Run(3);
      game->At(game->GetStep() + 1, [](CLogCmdSender& c) { c.SendCmdDialogEnd(); });
      game->Run(3);
    };
    converse("TxtP500Yes", 1);
    ASSERT_EQ(HuntState(), 1u);
    if (first) {
      converse("TxtP500Alone", 2);
      game->Run(100);
      EXPECT_EQ(WolvesLeft(), 3u);
    }
    first = false;
    game->Run(c.wait);
    converse("TxtP500Call", 1);
    const CGdAspectHealth* health = Avatar().GetAspectHealth();
    ASSERT_EQ(health->GetCurrent(), health->GetMaximum());
    if (c.toThePack) {
      const uint32_t avatar = Avatar().GetId();
      game->At(game->GetStep() + 1, [avatar](CLogCmdSender& s) {
        s.SendCmdGroupAddEntities(1, {avatar});
        s.SendCmdGroupGoto(1, {{38.0f, 48.0f}}, 1, 1, 0);
      });
    }
    size_t mostFighting = 0;
    uint32_t mentorBlows = 0;
    for (int i = 0; i < 900 && WolvesLeft() > 0 && Human().GetGameOver() == 0; ++i) {
      game->Step(false);
      size_t fighting = 0;
      for (size_t n = 0; n < std::size(kDevWolfTags); ++n) {
        const uint32_t job = Wolf(n) ? JobOf(*Wolf(n)) : 0;
        fighting += job == kGdJobHitTargetMelee || job == kGdJobHitTargetMeleeSpecial ? 1 : 0;
      }
      mostFighting = std::max(mostFighting, fighting);
      const uint32_t job = JobOf(Mentor());
      mentorBlows += job == kGdJobHitTargetMelee || job == kGdJobHitTargetMeleeSpecial ? 1 : 0;
    }
    EXPECT_EQ(Human().GetGameOver(), 0u);
    EXPECT_EQ(WolvesLeft(), 0u);
    EXPECT_EQ(mostFighting, 1u);
    EXPECT_EQ(mentorBlows, 0u);
    game->Run(5);
    EXPECT_EQ(HuntState(), 2u);
    game->Run(70);
    EXPECT_EQ(ends.ends, 1);
  }
}
