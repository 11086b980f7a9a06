// The entity and player state conditions: records, texts and Lua
// constructors of every class, then the results the game gives them.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "gd/aspect/GdAspectBuildingUpgrade.h"
#include "gd/aspect/GdAspectHealth.h"
#include "gd/entity/GdScriptGroup.h"
#include "gd/job/GdJobChain.h"
#include "gd/job/GdJobManager.h"
#include "res/ResMain.h"
#include "rpg/RPGInventory.h"
#include "script/conditions/ScriptConditionEntityState.h"
#include "script/conditions/ScriptConditionPlayerState.h"
#include "support/GdTestAspectRecord.h"
#include "support/GdTestJobs.h"
#include "support/RPGTestGameData.h"
#include "content/ResGameDataWriter.h"
#include "support/ScriptConditionKit.h"
#include "support/ScriptRangeFixtures.h"

namespace {

// Each Lua constructor call is paired with one row of the table by index, so a condition added to
// the script needs its row at the same position. Both hold 28 entries. Classes with optional
// arguments or several constants appear twice, so that the short and the long form are both
// covered.
TEST(ScriptConditionStateTest, EveryClassSavesLoadsAndSavesTheSameBytes) {
  CScriptTestGame game;
  // The amounts start at 65 because several texts print a byte as a character: 65 shows as A, 66
  // as B, up to 70 as F. Mana + 65 prints B, so Mana adds 1 to the byte. PlayerBuildingExists
  // takes five arguments without an upgrade and six with one; in the longer form 11 is the upgrade
  // and 70 the amount.
  const CScriptTransition& t = ScriptConditionsOf(game, R"(
t:AddCondition(CScriptConditionScriptTagAlive("gd_A"))
t:AddCondition(CScriptConditionScriptTagAvatarAlive("pl_A"))
t:AddCondition(CScriptConditionFigureHasJob("gd_A", CScriptConditionFigureHasJob.Idle))
t:AddCondition(CScriptConditionFigureHasJob("gd_A", CScriptConditionFigureHasJob.CollectSilver))
t:AddCondition(CScriptConditionScriptTagHasHate("gd_A"))
t:AddCondition(CScriptConditionScriptTagIsFighting("gd_A"))
t:AddCondition(CScriptConditionHasManaHealth("gd_A", 65, CScriptConditionHasManaHealth.Mana + 65))
t:AddCondition(CScriptConditionFigureSpellActive("gd_A", CScriptConditionFigureSpellActive.FireDOT))
t:AddCondition(CScriptConditionLeverState("ob_L", 1))
t:AddCondition(CScriptConditionWorkerHaveJob(300, 1))
t:AddCondition(CScriptConditionTagExists("gd_A"))
t:AddCondition(CScriptConditionHeroHasAbility("gd_A", 500))
t:AddCondition(CScriptConditionFigureIsFlying("gd_A"))
t:AddCondition(CScriptConditionPlayerFigureCount("pl_A", 65))
t:AddCondition(CScriptConditionPlayerFigureCount("pl_A", 66, 0, 7))
t:AddCondition(CScriptConditionPlayerBuildingCount("pl_A", 67, 1))
t:AddCondition(CScriptConditionPlayerUnitExists("pl_A", 77, 68))
t:AddCondition(CScriptConditionQuestState("pl_A", "q_Tag", CScriptConditionQuestState.Known))
t:AddCondition(CScriptConditionPlayerHasMoney("pl_A", 4000000000))
t:AddCondition(CScriptConditionPlayerHasGood("pl_A", 4, 12))
t:AddCondition(CScriptConditionPlayerBuildingExists("pl_A", 2, 300, 69, 1))
t:AddCondition(CScriptConditionPlayerBuildingExists("pl_A", 2, 300, 11, 70, 0))
t:AddCondition(CScriptConditionVisualTimerActive())
t:AddCondition(CScriptConditionPlayerHasItem("pl_A", 3, 7, 65539, 1, 0))
t:AddCondition(CScriptConditionHeroHasItemEquipped("pl_A", "Bran", 12))
t:AddCondition(CScriptConditionAvatarIsFemale("pl_A", 1))
t:AddCondition(CScriptConditionIsSurianWithAvatar())
t:AddCondition(CScriptConditionIsGameUnblocked())
)");
  // The texts are compared character by character, brackets and quotes included. Types 11 and 63
  // have an empty name, so the text of 11 starts at its bracket and that of 63 is empty.
  const struct {
    uint32_t type;
    const char* text;
  } cases[] = {
      {10, "ScriptTagAlive(Tag = 'gd_A')"},
      {11, "(Tag = 'pl_A')"},
      {12, "FigureHasJob(Tag = 'gd_A', Job = 'Idle')"},
      {12, "FigureHasJob(Tag = 'gd_A', Job = 'unknown')"},
      {13, "FigureHasHate(Tag = 'gd_A')"},
      {14, "FigureIsFighting(Tag = 'gd_A')"},
      // The two bytes are shown as themselves.
      {15, "HasManaHealth(Tag = 'gd_A', Percent = A, Type = B)"},
      {26, "FigureSpellActive(Tag = 'gd_A', Spell = 36)"},
      {33, "LeverState(Tag = 'ob_L', m_bOn = 1"},
      {51, "WorkerHaveJob"},
      {59, "TagExists(Tag = 'gd_A')"},
      {64, "(Tag = 'gd_A, Ability = 500')"},
      {63, ""},
      {17, "PlayerFigureCount(Tag = 'pl_A', Amount = A, CountWorker = 1, CountAvatar = 1)"},
      {17, "PlayerFigureCount(Tag = 'pl_A', Amount = B, CountWorker = 0, CountAvatar = 7)"},
      {16, "PlayerBuildingCount(Tag = 'pl_A', Amount = C, OnlyCompleted = 1)"},
      {18, "PlayerUnitExists(Tag = 'pl_A', UnitID = 77, Amount = D)"},
      {20, "QuestState(Player = 'pl_A', Quest = 'q_Tag', State = c)"},
      {23, "PlayerHasMoney(Player = 'pl_A', Silver = 4000000000)"},
      {24, "PlayerHasGood(Player = 'pl_A', Good = 4, Amount = 12)"},
      {25, "PlayerBuildingExists(Player = 'pl_A', BuildingID = 300, Type = 2, Amount = E, OnlyCompleted = 1)"},
      {25, "PlayerBuildingExists(Player = 'pl_A', BuildingID = 300, Type = 2, Amount = F, OnlyCompleted = 0)"},
      {27, "VisualTimerActive()"},
      // The amount is a u16: 65539 keeps 3.
      {28, "PlayerHasItem(Player = 'pl_A', ItemID = 7, Type = 3, Amount = 3, SearchEquip = 1, SearchHero = 0)"},
      {61, "HeroHasItemEquipped(Player = 'pl_A', Hero = 'Bran', ItemID = 12)"},
      {49, "AvatarIsFemale"},
      {65, "IsSuranWithAvatar"},
      {66, "IsGameLoadUnblocked"},
  };
  // This has to be an assertion that ends the test, since the loop uses one index for both lists
  // and relies on their equal length.
  ASSERT_EQ(t.GetConditionCount(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    // The expected text names the failing row, because a bare index would be hard to match with
    // the script.
    SCOPED_TRACE(cases[i].text);
    const CScriptCondition& c = t.GetCondition(i);
    EXPECT_EQ(c.GetType(), cases[i].type);
    // None of these classes spaces out its evaluations; each one is evaluated on every update.
    EXPECT_FALSE(c.IsDelayed());
    EXPECT_EQ(ScriptConditionText(c), cases[i].text);
    ScriptConditionRoundTrip(c);
  }
  // The upgrade is the last field of the building record.
  const std::string exists = ScriptConditionRecord(t.GetCondition(21));
  // Condition 21 is the six-argument PlayerBuildingExists. Its text leaves the upgrade out, so the
  // record is searched for it: 11 is 0B 00 00 00 in little-endian order. The explicit length 4 is
  // needed because a string built from the literal alone would end at the first zero byte.
  EXPECT_EQ(exists.substr(exists.size() - 4), std::string("\x0B\0\0\0", 4));
}

// The records are written by hand because Save produces the current layout only. Version 0 ends
// after the amount, version 1 adds CountWorker, and a field that the record lacks is loaded as 1.
TEST(ScriptConditionStateTest, OlderFigureCountRecordsCountWorkersAndTheAvatar) {
  for (uint8_t version : {0, 1}) {
    SCOPED_TRACE(version);
    CBaseMemoryStreamOutput out;
    StreamWrite<uint32_t>(out, kScriptConditionPlayerFigureCount);
    // These four writes are the base record: its own version 1, Fulfilled 0, ModeType 1 and
    // Previous 0. The version of the derived class follows separately.
    StreamWrite<uint8_t>(out, 1);
    StreamWrite<uint32_t>(out, 0);
    StreamWrite<uint32_t>(out, 1);
    StreamWrite<uint32_t>(out, 0);
    StreamWrite<uint8_t>(out, version);
    StreamWriteString(out, "pl_A");
    StreamWrite<uint8_t>(out, 9);
    // The value is 0 so that it differs from the default 1; otherwise a reader that skipped the
    // field would pass too.
    if (version == 1) StreamWrite<uint32_t>(out, 0);
    const auto read = ScriptConditionRead(std::string(reinterpret_cast<const char*>(out.GetData()), out.GetSize()));
    // The pointer is dereferenced on the next line, so a null result has to end the test here.
    ASSERT_NE(read, nullptr);
    // The cast to a reference throws if the factory built another class from the type id.
    const auto& count = dynamic_cast<const CScriptConditionPlayerFigureCount&>(*read);
    EXPECT_EQ(count.GetAmount(), 9u);
    EXPECT_EQ(count.GetCountWorker(), version == 1 ? 0u : 1u);
    EXPECT_EQ(count.GetCountAvatar(), 1u);
    // A condition read from an old record must also survive being saved in the current layout and
    // read back.
    ScriptConditionRoundTrip(count);
  }
}

// A chain whose running job is of the type, until it is ended.
class CTestJobOfType : public CGdJobChain {
 public:
  // The chain type and the job type are passed separately, because a condition may look at the
  // running job and not at the chain around it.
  CTestJobOfType(CGdFigure* figure, uint16_t chainType, uint32_t jobType)
      : CGdJobChain(chainType, figure), m_jobType(jobType) {}
  // The base class starts first, then the job is set. The long duration of 100000 keeps the job
  // current while the conditions are evaluated.
  void Start(CGdJobManager* manager) override {
    CGdJobChain::Start(manager);
    SetCurrentJob(std::make_unique<CTestTimedJob>(this, m_jobType, 100000, true));
  }
  // The finished job is removed before the chain reports its own end, and the job's result becomes
  // the result of the chain.
  void OnJobEnded(uint32_t result) override {
    DeleteCurrentJob();
    Finish(result);
  }

 private:
  // Kept from construction to Start, where the job is created.
  uint32_t m_jobType;
};

// The job manager takes ownership of the chain, so callers keep no pointer to it.
void GiveJob(CGdFigure* figure, uint16_t chainType, uint32_t jobType) {
  figure->GetJobManager().PushJobChain(std::make_unique<CTestJobOfType>(figure, chainType, jobType));
}

// Members are added by script tag and not by pointer, so a group can name an entity that is
// deleted later. An entity needs its tag to be reachable through the group.
CGdScriptGroup* Group(CScriptTestGame& game, const std::string& tag, std::initializer_list<const char*> members) {
  game.Main();
  auto* group = GdTestSpawn<CGdScriptGroup>(tag);
  for (const char* member : members) group->AddTag(member);
  return group;
}

// A tag may name a group, and the condition then has to combine the results of the members. The
// cases cover a group with mixed results, a group whose members all pass, and a tag that names
// nothing.
TEST(ScriptConditionStateTest, TagConditionsOverGroups) {
  CScriptTestGame game;
  ScriptTestPlace(game, {"gd_Living"});
  // The false makes this figure a dead one, which gives the group one passing and one failing
  // member.
  ScriptTestPlace(game, {"gd_Dead", 2.0f, 2.0f, false});
  Group(game, "gr_Both", {"gd_Living", "gd_Dead"});
  // The mode is left at its default 1, where one passing member is enough: gd_Living passes, so
  // gd_Dead does not matter.
  CScriptConditionTagged alive(kScriptConditionScriptTagAlive, "gr_Both");
  EXPECT_EQ(ScriptConditionAfterUpdate(alive), 1u);
  alive.ModeTypeSet(0);  // every member must live
  EXPECT_EQ(ScriptConditionAfterUpdate(alive), 0u);

  // Two idle figures and a walker: not all idle; without the walker, yes.
  CTestFigure* idle1 = ScriptTestPlace(game, {"gd_I1"});
  CTestFigure* idle2 = ScriptTestPlace(game, {"gd_I2"});
  CTestFigure* walker = ScriptTestPlace(game, {"gd_W"});
  GiveJob(idle1, kGdJobChainIdle, kGdJobIdle);
  GiveJob(idle2, kGdJobChainIdle, kGdJobIdle);
  GiveJob(walker, kGdJobChainGoto, kGdJobGoto);
  // The walker stands between the idle figures on purpose. A loop that kept only the first or only
  // the last result would report idle here.
  Group(game, "gr_Three", {"gd_I1", "gd_W", "gd_I2"});
  Group(game, "gr_Two", {"gd_I1", "gd_I2"});
  // No mode is set on these three, yet Idle asks for every member: two of three give 0, two of two
  // give 1.
  CScriptConditionFigureHasJob three("gr_Three", CScriptConditionTagged::kIdle);
  CScriptConditionFigureHasJob two("gr_Two", CScriptConditionTagged::kIdle);
  // A tag without an entity gives 0; having no member that fails does not count as all being idle.
  CScriptConditionFigureHasJob nobody("gr_None", CScriptConditionTagged::kIdle);
  EXPECT_EQ(ScriptConditionAfterUpdate(three), 0u);
  EXPECT_EQ(ScriptConditionAfterUpdate(two), 1u);
  EXPECT_EQ(ScriptConditionAfterUpdate(nobody), 0u);

  // Workers: Count 0 always holds; one idle worker makes 1.
  CScriptConditionWorkerHaveJob none(0, 7);
  EXPECT_EQ(ScriptConditionAfterUpdate(none), 1u);
  // Two idle figures exist at this point but neither is a worker, so the count is 0 and the demand
  // of 1 fails.
  CScriptConditionWorkerHaveJob one(1, CScriptConditionTagged::kIdle);
  EXPECT_EQ(ScriptConditionAfterUpdate(one), 0u);
  // Only the task changes. The idle job was given earlier, so the next update counts this figure
  // as one idle worker.
  idle1->SetTask(CGdFigure::kTaskWorker);
  EXPECT_EQ(ScriptConditionAfterUpdate(one), 1u);

  // TagExists follows the registry, and reports BecameFulfilled each time.
  CScriptConditionTagged exists(kScriptConditionTagExists, "gd_W");
  EXPECT_EQ(ScriptConditionAfterUpdate(exists), 1u);
  EXPECT_TRUE(exists.BecameFulfilled());
  // The deletion comes last because the conditions on gr_Three needed the walker. Deleting the
  // figure also removes its tag from the registry, which is what the condition looks up.
  delete walker;
  EXPECT_EQ(ScriptConditionAfterUpdate(exists), 0u);
}

// The percentage is current / maximum * 100 + 0.5, cut to a whole number, and it passes when it is
// at least Percent.
TEST(ScriptConditionStateTest, HealthAndManaAreRoundedPercentages) {
  CScriptTestGame game;
  CTestFigure* figure = ScriptTestPlace(game, {"gd_F"});
  // The maximum is 200, so one point of health is half a percent and the rounding limit for 50 %
  // lies at 99.
  auto* health = new CGdAspectHealth(figure, 200.0f, 0.0f, 0.0f);
  CScriptConditionHasManaHealth half("gd_F", 50, CScriptConditionHasManaHealth::kHealth);
  health->SetCurrent(99.4f);  // 49.7 + 0.5 truncates to 50
  EXPECT_EQ(ScriptConditionAfterUpdate(half), 1u);
  health->SetCurrent(98.0f);  // 49 + 0.5 truncates to 49
  EXPECT_EQ(ScriptConditionAfterUpdate(half), 0u);
  // A maximum of 0 is 0 %, which only Percent 0 passes.
  health->SetBase(0.0f);
  health->SetCurrent(5.0f);
  EXPECT_EQ(ScriptConditionAfterUpdate(half), 0u);
  // The comparison includes equality: 0 % meets a demand of 0, while the same figure failed the
  // demand of 50 above.
  CScriptConditionHasManaHealth zero("gd_F", 0, CScriptConditionHasManaHealth::kHealth);
  EXPECT_EQ(ScriptConditionAfterUpdate(zero), 1u);

  // Mana on a building never holds.
  CTestBuilding* building = ScriptTestBuilding(game, "bd_B", 5.0f, 5.0f, 1, 1, 0);
  new CGdAspectHealth(building, 100.0f, 0.0f, 0.0f);
  // Percent 0 would accept any percentage, so a result of 0 comes from the kind of entity and not
  // from the number.
  CScriptConditionHasManaHealth mana("bd_B", 0, CScriptConditionHasManaHealth::kMana);
  EXPECT_EQ(ScriptConditionAfterUpdate(mana), 0u);
  // The counterpart to the mana case: the same building passes for health, which shows that it is
  // found and that its aspect is read.
  CScriptConditionHasManaHealth buildingHealth("bd_B", 0, CScriptConditionHasManaHealth::kHealth);
  EXPECT_EQ(ScriptConditionAfterUpdate(buildingHealth), 1u);

  // An object first ends the loop: the healthy building after it is not seen.
  game.Main();
  auto* object = GdTestSpawn<CTestPositioned>(kGdCategoryObject, CGeoBox(-1, 0, -1, 1, 1, 1), CGeoVector3(3, 0, 3));
  // The tag aspect gives the object its script tag, without which the group could not list it.
  new CGdAspectNPCTag(object, "ob_O");
  // The order of the members matters. bd_B alone passes this demand, as shown above, so the group
  // yields 0 only because the loop ends at ob_O.
  Group(game, "gr_ObjectFirst", {"ob_O", "bd_B"});
  CScriptConditionHasManaHealth objectFirst("gr_ObjectFirst", 0, CScriptConditionHasManaHealth::kHealth);
  EXPECT_EQ(ScriptConditionAfterUpdate(objectFirst), 0u);
}

// The count takes in living figures of the player, filtered by task, and is then compared with a
// one-byte amount.
TEST(ScriptConditionStateTest, FigureCountsByTaskAndStopAt255) {
  CScriptTestGame game;
  game.Player("pl_A");
  const uint32_t a = ScriptTestPlayerId(game, "pl_A");
  // These are the five living figures that the table below counts: two workers, one avatar, one
  // hero and one unit.
  const uint32_t tasks[] = {CGdFigure::kTaskWorker, CGdFigure::kTaskWorker, CGdFigure::kTaskAvatar,
                            CGdFigure::kTaskHero, CGdFigure::kTaskUnit};
  for (uint32_t task : tasks) ScriptTestPlace(game, {"", 1.0f, 1.0f, true, 0, 0, a, task});
  ScriptTestPlace(game, {"", 1.0f, 1.0f, false, 0, 0, a, CGdFigure::kTaskUnit});  // dead
  // Neither this figure nor the dead one before it may raise a count, whatever the flags say.
  ScriptTestPlace(game, {"", 1.0f, 1.0f, true, 0, 0, a + 100, CGdFigure::kTaskUnit});  // another owner
  // Without workers 5 - 2 = 3 remain. Without CountAvatar it is also 3, because the flag drops the
  // hero together with the avatar. With both flags 0 only the unit is left.
  const struct {
    uint32_t countWorker, countAvatar;
    uint8_t counted;
  } cases[] = {{1, 1, 5}, {0, 1, 3}, {1, 0, 3}, {0, 0, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.countWorker) + " " + std::to_string(c.countAvatar));
    // The pair of conditions pins the count down: the exact amount must pass and one more must
    // fail, so a count that is too low or too high shows up.
    CScriptConditionPlayerFigureCount enough("pl_A", c.counted, c.countWorker, c.countAvatar);
    CScriptConditionPlayerFigureCount more("pl_A", static_cast<uint8_t>(c.counted + 1), c.countWorker,
                                           c.countAvatar);
    EXPECT_EQ(ScriptConditionAfterUpdate(enough), 1u);
    EXPECT_EQ(ScriptConditionAfterUpdate(more), 0u);
  }
  // 300 figures no longer read as 44.
  for (int i = 0; i < 295; ++i) ScriptTestPlace(game, {"", 2.0f, 2.0f, true, 0, 0, a, CGdFigure::kTaskUnit});
  // With the five from before there are 300 figures. The amount is one byte, so 255 is the highest
  // demand possible, and the stopped count still meets it.
  CScriptConditionPlayerFigureCount many("pl_A", 255);
  EXPECT_EQ(ScriptConditionAfterUpdate(many), 1u);
  // A tag naming nobody: 0; an entity that is no player: unchanged.
  CScriptConditionPlayerFigureCount nobody("pl_None", 0);
  // Any count would satisfy an amount of 0, so this 0 comes from the missing player.
  EXPECT_EQ(ScriptConditionAfterUpdate(nobody), 0u);
  game.Figure("gd_F");
  CScriptConditionPlayerFigureCount figure("gd_F", 0);
  // The result is set to 1 beforehand; otherwise an update that leaves it alone could not be told
  // from one that writes 0.
  figure.SetFulfilled(1);
  EXPECT_EQ(ScriptConditionAfterUpdate(figure), 1u);
  // UnitExists holds for a tag naming nobody.
  CScriptConditionPlayerUnitExists unit("pl_None", 77, 5);
  // The opposite of PlayerFigureCount, which gives 0 for the same missing tag. The amount of 5
  // plays no part.
  EXPECT_EQ(ScriptConditionAfterUpdate(unit), 1u);
}

// While the machines step, the counting conditions share one count of the
// figures, and an action that changes the figures makes it count anew: the
// machines after it (in name order) see the figure gone in the same step.
TEST(ScriptConditionStateTest, FigureCountsOfOneStepFollowTheActionsRunInIt) {
  CScriptTestGame game;
  game.Player("pl_A");
  const uint32_t a = ScriptTestPlayerId(game, "pl_A");
  ScriptTestPlace(game, {"gd_One", 1.0f, 1.0f, true, 0, 0, a});
  ScriptTestPlace(game, {"gd_Two", 2.0f, 2.0f, true, 0, 0, a});
  // Each machine asks for two figures. Machine a sees both and adds 1 to before; b sees both and
  // removes gd_One; c then counts one figure, fails, and leaves after at 0. The names decide the
  // order, so renaming a machine can change the result.
  game.Run(R"(
ScriptMain:AddIntVariable("before", 0)
ScriptMain:AddIntVariable("after", 0)
local function on(name, amount, action)
  local s = ScriptMain:CreateStateMachine(name, 0):AddState("s")
  local t = s:AddTransition("t", s)
  t:AddCondition(CScriptConditionPlayerFigureCount("pl_A", amount))
  t:AddAction(action)
end
on("a", 2, CScriptActionValueModify("", "before", 1, CScriptActionValueModify.Add))
on("b", 2, CScriptActionFigureVanish("gd_One"))
on("c", 2, CScriptActionValueModify("", "after", 1, CScriptActionValueModify.Add))
)");
  // A single step is enough and needed: the point is what c sees in the very step in which b acts.
  game.Step();
  // A variable that is not found reads as -1, so it cannot be mistaken for the 0 expected of
  // after.
  const auto value = [&](const char* name) {
    const CRPGScriptVariable* v = game.Script().GetMapVariables().FindVariable(name);
    return v ? v->GetIntegerValue() : -1;
  };
  EXPECT_EQ(game.Registry().GetEntityByScriptTag("gd_One"), nullptr);
  EXPECT_EQ(value("before"), 1);
  EXPECT_EQ(value("after"), 0);
}

// Coins and items live in the role-playing data, goods in the player entity, and buildings are
// found by their owner, so each part fills a different store before it updates its conditions.
TEST(ScriptConditionStateTest, CoinsGoodsBuildingsAndItems) {
  CScriptTestGame game;
  CRPGData& rpg = game.Player("pl_A");
  const uint32_t a = ScriptTestPlayerId(game, "pl_A");
  rpg.AddCoins(50);
  // The player holds exactly 50, which checks that the limit itself passes.
  CScriptConditionPlayerHasMoney money("pl_A", 50);
  CScriptConditionPlayerHasMoney lost("pl_Gone", 1);
  EXPECT_EQ(ScriptConditionAfterUpdate(money), 1u);
  // Both starting values are tried because only the pair shows that the update leaves the field
  // untouched.
  lost.SetFulfilled(1);
  EXPECT_EQ(ScriptConditionAfterUpdate(lost), 1u);  // kept while the player is missing
  lost.SetFulfilled(0);
  EXPECT_EQ(ScriptConditionAfterUpdate(lost), 0u);

  // Goods are entered on the player entity, which has to be fetched by its tag; game.Player
  // returned only the role-playing data.
  auto& player = dynamic_cast<CGdPlayerBase&>(*game.Registry().GetEntityByScriptTag("pl_A"));
  player.AddGoodEntry(4, 12);
  CScriptConditionPlayerHasGood good("pl_A", 4, 12);
  // Good 5 was never entered, which counts as having none of it.
  CScriptConditionPlayerHasGood none("pl_A", 5, 1);
  EXPECT_EQ(ScriptConditionAfterUpdate(good), 1u);
  EXPECT_EQ(ScriptConditionAfterUpdate(none), 0u);

  // With an upgrade only status 1 counts.
  CTestBuilding* b1 = ScriptTestBuilding(game, "", 1.0f, 1.0f, 300, 1, a);
  CTestBuilding* b2 = ScriptTestBuilding(game, "", 9.0f, 9.0f, 300, 0, a);
  (void)b2;
  // The arguments after the tag are type, building id, upgrade, amount and OnlyCompleted. Both
  // buildings count for the first condition, 2 of 2. The second counts only b1, which was placed
  // as completed, so 1 of 2 fails.
  CScriptConditionPlayerBuildingExists any("pl_A", 0, 300, 0, 2, 0);
  CScriptConditionPlayerBuildingExists completed("pl_A", 0, 300, 0, 2, 1);
  EXPECT_EQ(ScriptConditionAfterUpdate(any), 1u);
  EXPECT_EQ(ScriptConditionAfterUpdate(completed), 0u);
  // Upgrade 11 running (status 2) and 12 finished (1), as a savegame holds them.
  CTestBuilding* spare = ScriptTestBuilding(game, "", 20.0f, 20.0f, 0, 1, 0);
  // Saving an aspect without upgrades supplies a valid start of the record, so only the list of
  // upgrades is written by hand. The spare building has another id and owner and does not affect
  // the counts for pl_A.
  std::string record = GdTestSaveAspect(*new CGdAspectBuildingUpgrade(spare, 0), kGdModeSavegame);
  // An empty list is saved as a two-byte count of 0 at the very end. This has to be confirmed
  // before those bytes are cut off and replaced.
  ASSERT_EQ(record.substr(record.size() - 2), std::string(2, '\0'));
  record.resize(record.size() - 2);
  CBaseMemoryStreamOutput entries;
  // The new list is the count 2 followed by two entries of five bytes, a four-byte id and a
  // one-byte status: 12 bytes in all.
  StreamWrite<uint16_t>(entries, 2);
  for (auto [id, status] : {std::pair<uint32_t, uint8_t>{11, 2}, {12, 1}}) {
    StreamWrite<uint32_t>(entries, id);
    StreamWrite<uint8_t>(entries, status);
  }
  record += std::string(reinterpret_cast<const char*>(entries.GetData()), entries.GetSize());
  // The record is loaded into b1, so from here on b1 is the building that carries upgrades 11 and
  // 12.
  ASSERT_NE(GdTestLoadAspect(b1, record, kGdModeSavegame).aspect, nullptr);
  CScriptConditionPlayerBuildingExists running("pl_A", 0, 300, 11, 1, 0);
  CScriptConditionPlayerBuildingExists finished("pl_A", 0, 300, 12, 1, 0);
  // Upgrade 13 is not in the list, which gives 0 just like an upgrade that is still running.
  CScriptConditionPlayerBuildingExists absent("pl_A", 0, 300, 13, 1, 0);
  EXPECT_EQ(ScriptConditionAfterUpdate(running), 0u);
  EXPECT_EQ(ScriptConditionAfterUpdate(finished), 1u);
  EXPECT_EQ(ScriptConditionAfterUpdate(absent), 0u);

  // Two in the inventory and one on the mouse make three.
  rpg.GetInventory().GetItems().SetSlot(0, CResItemSlot(3, 7, CResGenericItemID(), 2));
  // Both search flags are 0, so neither equipment nor heroes are searched; the inventory alone
  // gives 2 of 3.
  CScriptConditionPlayerHasItem three("pl_A", 3, 7, 3, 0, 0);
  EXPECT_EQ(ScriptConditionAfterUpdate(three), 0u);
  // The slot under the mouse counts without any flag and brings the sum to 2 + 1 = 3.
  rpg.GetInventory().GetMouseInventory().SetSlot(0, CResItemSlot(3, 7, CResGenericItemID(), 1));
  EXPECT_EQ(ScriptConditionAfterUpdate(three), 1u);
}

// Each flag is updated before and after the state behind it changes, so a condition that always
// holds would fail.
TEST(ScriptConditionStateTest, AvatarFlagsFollowTheirValue) {
  CScriptTestGame game;
  CRPGData& human = game.Player("pl_Human");
  CScriptConditionAvatarFlag female(kScriptConditionAvatarIsFemale, "pl_Human", 1);
  EXPECT_EQ(ScriptConditionAfterUpdate(female), 0u);
  // The constructor was given 1, but after the update the value reads 0, like the result.
  EXPECT_EQ(female.GetValue(), 0u);
  human.GetAvatar().SetFemale(1);
  EXPECT_EQ(ScriptConditionAfterUpdate(female), 1u);
  EXPECT_TRUE(female.BecameFulfilled());
  CScriptConditionAvatarFlag surian(kScriptConditionIsSurianWithAvatar, "", 0);
  EXPECT_EQ(ScriptConditionAfterUpdate(surian), 0u);
  human.SetSurianWithAvatar(1);
  EXPECT_EQ(ScriptConditionAfterUpdate(surian), 1u);
  EXPECT_TRUE(surian.BecameFulfilled());
  // Nothing has changed since the last update, yet the condition must again report that it became
  // fulfilled.
  EXPECT_EQ(ScriptConditionAfterUpdate(surian), 1u);
  EXPECT_TRUE(surian.BecameFulfilled());  // it never writes Previous

  CScriptConditionGameFlag timer(kScriptConditionVisualTimerActive);
  EXPECT_EQ(ScriptConditionAfterUpdate(timer), 0u);
  // The timer is started on the script itself; the condition notices it on its next update.
  game.Script().StartVisualTimer(30);
  EXPECT_EQ(ScriptConditionAfterUpdate(timer), 1u);
}

// Quest conditions name a quest by its tag, so these tests need game data of their own in which
// the quests have tags.
class ScriptConditionQuestTest : public ::testing::Test {
 protected:
  ScriptConditionQuestTest() {
    // The campaign of the role-playing tests, its quests tagged, and a third.
    resbuild::GameData data = rpgdata::BaseGameData();
    // Quest 22 exists in the data but gets no state in the test, which separates an unrecorded
    // quest from one recorded with state 0.
    data.quests.push_back(resbuild::Quest{});
    data.quests.back().id = 22;
    for (resbuild::Quest& quest : data.quests) quest.tag = "q_" + std::to_string(quest.id);
    game.Folder().WriteFile("base/data/GameData.cff", resbuild::GameDataFile(data));
    // The resources are a single shared instance. It is dropped and created again after the file
    // is written, so that it loads the new quests.
    CResMain::Destroy();
    CResMain::Instance();
  }
  // Drops the instance so that later tests do not see these quests. The body of the destructor
  // runs before game is destroyed.
  ~ScriptConditionQuestTest() override { CResMain::Destroy(); }

  // As a member it is constructed before the constructor's body runs, which writes into its
  // folder.
  CScriptTestGame game;
};

TEST_F(ScriptConditionQuestTest, KnownHoldsForAnyStateButZeroAndNoneOnlyForARecordedZero) {
  CRPGData& rpg = game.Player("pl_A");
  // Quest 20 is recorded with state 0 and quest 21 with state 2.
  rpg.SetQuestState(20, 0, 0);
  rpg.SetQuestState(21, 2, 0);
  using Q = CScriptConditionQuestState;
  // Q_21 with a capital letter still finds q_21, so tags are matched without regard to case.
  // InProgress fails for quest 21 because a state other than Known must match the recorded one. A
  // tag without a quest gives 0 even for None.
  const struct {
    const char* quest;
    uint8_t state;
    uint32_t holds;
  } cases[] = {
      {"q_20", Q::kKnown, 0}, {"q_21", Q::kKnown, 1}, {"q_22", Q::kKnown, 0},
      {"q_20", Q::kNone, 1},  {"q_22", Q::kNone, 0},  {"Q_21", Q::kStateSolved, 1},
      {"q_21", Q::kInProgress, 0}, {"q_NoSuchQuest", Q::kNone, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.quest) + " " + std::to_string(c.state));
    Q condition("pl_A", c.quest, c.state);
    EXPECT_EQ(ScriptConditionAfterUpdate(condition), c.holds);
  }
  // Quest 21 is Known for pl_A, so the 0 here comes from the missing player.
  Q missing("pl_None", "q_21", Q::kKnown);
  EXPECT_EQ(ScriptConditionAfterUpdate(missing), 0u);
}

}  // namespace
