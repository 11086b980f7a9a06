// The tutorial's questions about the game itself are answered by the script
// runtime from the game's entities and campaign records: without any
// tutorial listener and in networked sessions alike.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "gd/aspect/GdAspectFollower.h"
#include "gd/aspect/GdAspectRallyPoint.h"
#include "gd/entity/GdPlayerBase.h"
#include "gd/job/GdJobChain.h"
#include "gd/job/GdJobManager.h"
#include "res/ResMain.h"
#include "script/conditions/ScriptConditionTutorial.h"
#include "support/RPGTestGameData.h"
#include "support/ScriptTestGame.h"
#include "support/ScriptTutorialFake.h"

namespace {

// A chain of the spell-casting type that runs until it is ended.
class CCastingChain : public CGdJobChain {
 public:
  explicit CCastingChain(CGdFigure* figure) : CGdJobChain(kGdJobChainCastSpell, figure) {}
  void OnJobEnded(uint32_t result) override { Finish(result); }
};

class ScriptTutorialGameDataTest : public ::testing::Test {
 protected:
  ScriptTutorialGameDataTest() {
    rpgdata::WriteRPGTestGameData(game.Folder());
    CResMain::Destroy();
    CResMain::Instance();
    data = &game.Player("pl_Human");
    player = dynamic_cast<CGdPlayerBase*>(game.Registry().GetEntityByScriptTag("pl_Human"));
    avatar = game.Figure("av_Human");
    avatar->SetLevel(5);
    player->SetAvatarFigure(avatar->GetId());
    // The avatar: skill 100, the sword in slot 6, spell 44 in the last
    // memory slot and 45 past it, 3 points left.
    CRPGAvatar& a = data->GetAvatar();
    a.GetSkills().AddSkill(rpgdata::kSkillBasic);
    a.GetEquipment().SetSlot(6, CResItemSlot(CResItemSlot::kEquipment, rpgdata::kSword, CResGenericItemID(), 1));
    a.GetEquipment().SetSlot(9, CResItemSlot(CResItemSlot::kEquipment, rpgdata::kRing, CResGenericItemID(), 1));
    a.GetSpellMemory().SetSlot(7, 44);
    a.GetSpellMemory().SetSlot(8, 45);
    a.AddSkillPoints(3);
    // Figure 1: the hero at position 0, spell 9, 65535 points.
    data->AddHero(0, rpgdata::kHeroBran);
    CRPGHero* hero = data->FindHero(0);
    hero->SpendSkillPoints(hero->GetSkillPointsLeft());
    hero->AddSkillPoints(0xFFFF);
    hero->GetSpellMemory().SetSlot(0, 9);
  }
  ~ScriptTutorialGameDataTest() override { CResMain::Destroy(); }

  CScriptMain& Main() { return game.Script(); }

  CScriptTestGame game;
  CRPGData* data = nullptr;
  CGdPlayerBase* player = nullptr;
  CTestFigure* avatar = nullptr;
};

TEST_F(ScriptTutorialGameDataTest, AvatarAndPartyQuestionsReadTheCampaignRecord) {
  const struct {
    const char* what;
    std::function<int(CScriptMain&)> ask;
    int answer;
  } cases[] = {
      {"level 5 of 5", [](CScriptMain& m) { return m.TutorialAvatarHasMinLevel("pl_Human", 5); }, 1},
      {"level 6 of 5", [](CScriptMain& m) { return m.TutorialAvatarHasMinLevel("pl_Human", 6); }, 0},
      {"level of nobody", [](CScriptMain& m) { return m.TutorialAvatarHasMinLevel("pl_Nobody", 0); }, 0},
      // A tag of a figure is no player.
      {"level of a figure", [](CScriptMain& m) { return m.TutorialAvatarHasMinLevel("av_Human", 0); }, 0},
      {"skill 100", [](CScriptMain& m) { return m.TutorialAvatarHasSkill("pl_Human", 100); }, 1},
      {"skill 101", [](CScriptMain& m) { return m.TutorialAvatarHasSkill("pl_Human", 101); }, 0},
      {"sword worn", [](CScriptMain& m) { return m.TutorialAvatarHasItemEquipped("pl_Human", rpgdata::kSword); }, 1},
      // Only slots 0 to 8 count.
      {"ring in slot 9", [](CScriptMain& m) { return m.TutorialAvatarHasItemEquipped("pl_Human", rpgdata::kRing); },
       0},
      {"avatar memory slot 7", [](CScriptMain& m) { return m.TutorialIsSpellMemorized("pl_Human", 0, 44); }, 1},
      {"avatar memory slot 8", [](CScriptMain& m) { return m.TutorialIsSpellMemorized("pl_Human", 0, 45); }, 0},
      {"hero memory", [](CScriptMain& m) { return m.TutorialIsSpellMemorized("pl_Human", 1, 9); }, 1},
      {"hero memory, avatar's spell", [](CScriptMain& m) { return m.TutorialIsSpellMemorized("pl_Human", 1, 44); },
       0},
      {"missing hero memory", [](CScriptMain& m) { return m.TutorialIsSpellMemorized("pl_Human", 2, 9); }, 0},
      {"avatar 3 of 3 points", [](CScriptMain& m) { return m.TutorialHasSkillPointsLeft("pl_Human", 0, 3); }, 1},
      {"avatar 4 of 3 points", [](CScriptMain& m) { return m.TutorialHasSkillPointsLeft("pl_Human", 0, 4); }, 0},
      // Points are 16 bits, the amount 32, compared unsigned.
      {"hero 65535 points", [](CScriptMain& m) { return m.TutorialHasSkillPointsLeft("pl_Human", 1, 0xFFFF); }, 1},
      {"hero 65536 points", [](CScriptMain& m) { return m.TutorialHasSkillPointsLeft("pl_Human", 1, 0x10000); }, 0},
      {"hero 2^32-1 points",
       [](CScriptMain& m) { return m.TutorialHasSkillPointsLeft("pl_Human", 1, 0xFFFFFFFFu); }, 0},
      // Amount 0 holds even for a missing hero or a figure past the heroes.
      {"missing hero, amount 0", [](CScriptMain& m) { return m.TutorialHasSkillPointsLeft("pl_Human", 2, 0); }, 1},
      {"figure 8, amount 0", [](CScriptMain& m) { return m.TutorialHasSkillPointsLeft("pl_Human", 8, 0); }, 1},
      {"figure 8, amount 1", [](CScriptMain& m) { return m.TutorialHasSkillPointsLeft("pl_Human", 8, 1); }, 0},
      {"nobody, amount 1", [](CScriptMain& m) { return m.TutorialHasSkillPointsLeft("pl_Nobody", 0, 1); }, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.ask(Main()), c.answer);
  }
}

TEST_F(ScriptTutorialGameDataTest, CastingAndFollowingReadTheFigures) {
  EXPECT_EQ(Main().TutorialAvatarIsCastingSpell("pl_Human", 1), 0);
  avatar->GetJobManager().PushJobChain(std::make_unique<CCastingChain>(avatar));
  // Any spell counts.
  for (uint32_t spell : {0u, 1u, 1000u}) EXPECT_EQ(Main().TutorialAvatarIsCastingSpell("pl_Human", spell), 1);
  // No avatar figure: nothing casts.
  player->SetAvatarFigure(0);
  EXPECT_EQ(Main().TutorialAvatarIsCastingSpell("pl_Human", 1), 0);
  EXPECT_EQ(Main().TutorialAvatarHasMinLevel("pl_Human", 0), 0);

  CTestFigure* master = game.Figure("gd_T");
  game.Figure("gd_Other");
  new CGdAspectFollower(game.Figure("gd_F"), master->GetId(), master->GetId(), 0, 0);
  EXPECT_EQ(Main().TutorialIsFigureFollowing("gd_F", "gd_T"), 1);
  EXPECT_EQ(Main().TutorialIsFigureFollowing("gd_F", "gd_Other"), 0);
  EXPECT_EQ(Main().TutorialIsFigureFollowing("gd_T", "gd_F"), 0);
  EXPECT_EQ(Main().TutorialIsFigureFollowing("gd_F", "gd_Gone"), 0);
}

TEST_F(ScriptTutorialGameDataTest, RallyPointsCountTheAskedHeightInFullAndOnlyThePlayersBuildingsOfTheType) {
  const auto building = [&](uint16_t type, uint32_t owner, float x, float z) {
    Main();
    auto* b = GdTestSpawn<CTestBuilding>(CGeoVector3(x, 0.0f, z), type);
    b->SetOwner(owner);
    (new CGdAspectRallyPoint(b))->SetRallyPoint(x, z);
  };
  building(67, player->GetId(), 1.0f, 2.0f);
  // At the asked point, but of another owner or another type.
  building(67, player->GetId() + 1000, 30.0f, 30.0f);
  building(68, player->GetId(), 30.0f, 30.0f);
  const struct {
    CGeoVector3 at;
    float range;
    uint16_t type;
    int answer;
  } cases[] = {
      {{1.0f, 20.0f, 2.0f}, 20.0f, 67, 1},    // right above, by exactly the range
      {{1.0f, 20.5f, 2.0f}, 20.0f, 67, 0},    // by more
      {{19.0f, 10.0f, 2.0f}, 20.0f, 67, 0},   // 18 away on the ground, 10 up
      {{19.0f, 0.0f, 2.0f}, 20.0f, 67, 1},    // 18 away on the ground
      {{30.0f, 0.0f, 30.0f}, 1.0f, 67, 0},   // another player's
      {{30.0f, 0.0f, 30.0f}, 1.0f, 68, 1},   // the player's of type 68
      {{30.0f, 0.0f, 30.0f}, 1.0f, 69, 0},   // no building of the type
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.at.x) + " " + std::to_string(c.at.y) + " type " + std::to_string(c.type));
    EXPECT_EQ(Main().TutorialIsRallyPointInRange("pl_Human", c.type, c.at, c.range), c.answer);
  }
  EXPECT_EQ(Main().TutorialIsRallyPointInRange("pl_Nobody", 67, CGeoVector3(1.0f, 0.0f, 2.0f), 1.0f), 0);
}

// The conditions ask the game whether or not an interface listens, and in
// networked sessions too; the listener is never asked.
TEST_F(ScriptTutorialGameDataTest, ConditionsAnswerWithoutListenerAndInNetworkedSessions) {
  CTestTutorialListener fake;
  CScriptConditionTutorial level(kScriptConditionTutorialAvatarHasMinLevel);
  level.Set(0, std::string("pl_Human")).Set(1, 5u);
  CScriptConditionTutorial points(kScriptConditionTutorialGetSkillPointsLeft);
  points.Set(0, 1u).Set(1, std::string("pl_Human")).Set(2, 0xFFFFu);
  for (bool listener : {false, true}) {
    for (bool networked : {false, true}) {
      SCOPED_TRACE(std::string(listener ? "listener" : "no listener") + (networked ? ", networked" : ""));
      Main().SetTutorialListener(listener ? &fake : nullptr);
      Main().SetNetworked(networked);
      level.Update();
      points.Update();
      EXPECT_EQ(level.IsFulfilled(), 1u);
      EXPECT_EQ(points.IsFulfilled(), 1u);
    }
  }
  EXPECT_TRUE(fake.calls.empty());
  Main().SetTutorialListener(nullptr);
  Main().SetNetworked(false);
}

}  // namespace
