// Action-bar actions: the base contract, the tech-tree checks and the unit
// production actions on a small running simulation with the test game data.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/BaseMemoryStream.h"
#include "gd/aspect/GdAspect.h"
#include "gd/aspect/GdAspectUnitProductionRTS.h"
#include "gd/entity/GdBuilding.h"
#include "gd/entity/GdPlayerBase.h"
#include "gui/GUIActionAvatarHeroResurrect.h"
#include "gui/GUIActionBuildHouse.h"
#include "gui/GUIActionCnF.h"
#include "gui/GUIActionMain.h"
#include "gui/GUIActionProduceUnit.h"
#include "gui/GUIOrderChecks.h"
#include "gui/GUILocalization.h"
#include "gui/GUITestText.h"
#include "log/LogClock.h"
#include "log/LogCmdSender.h"
#include "log/LogCommands.h"
#include "log/LogTrigger.h"
#include "res/ResCost.h"
#include "res/ResRequirements.h"
#include "res/ResUnitID.h"
#include "res/ResUnitRTS.h"
#include "content/GdSimHarness.h"
#include "content/GdTestEntities.h"
#include "content/GdTestGameData.h"
#include "content/ResContentBuilder.h"
#include "content/TestBytes.h"

namespace {

// Tests the actions directly, without a bar or a selection, against a small simulation with one
// player and a headquarters. An action starts disabled; Update reads the game state, sets the
// enabled flag and writes the tooltip, and Execute then sends a command through the sender. The
// trigger behind the sender records the bytes, so tests compare commands without their being
// carried out. After a change of game state a test calls Update again before it reads the action.
// The clock stands still, so no result depends on time.
class CStillClock : public ILogClock {
 public:
  float GetTime() override { return 0.0f; }
  void Update() override {}
};

// Keeps every command record as it would go on the wire.
class CBytesTrigger : public CLogTriggerSinglePlayer {
 public:
  explicit CBytesTrigger(ILogClock* clock) : CLogTriggerSinglePlayer(10.0f, nullptr, clock) {}
  // Replaces the sending, so a command ends here and changes nothing in the simulation. Tests that
  // need a filled queue call Produce on the building instead.
  void SendCommand(uint32_t id, const CBaseMemoryStreamOutput& record) override {
    // The length is passed along because the records contain zero bytes, at which a plain C string
    // would end.
    sent.push_back({id, std::string(reinterpret_cast<const char*>(record.GetData()), record.GetSize())});
  }
  std::vector<std::pair<uint32_t, std::string>> sent;
};

// A tech-tree action that only runs the checks it is told to.
class CTestTechAction : public CGUIActionTechTree {
 public:
  // The kind is just a value the base class asks for. The overrides below return bracketed
  // markers, so a test can see where each text lands in the tooltip.
  CTestTechAction() : CGUIActionTechTree(nullptr, kGUIActionBuildHouse) { m_title = u"Test"; }
  int Execute() override { return 0; }
  int Update() override { return 1; }
  int IsEqual(const CGUIAction&) const override { return 0; }
  std::u16string GetTooltipHeader() const override { return u"[header]"; }
  std::u16string GetTooltipBody() const override { return u"[body]"; }
  std::u16string GetDescription() const override { return u"[description]"; }
};

// Builds a unit resource by writing it to bytes and reading it back through the normal loading
// constructor. The byte string must outlive the stream, which works on its pointer.
CResUnitRTS UnitWithSlots(uint32_t id, uint8_t slots) {
  resbuild::UnitRTS u;
  u.base.id = id;
  u.unitSlots = slots;
  const std::string bytes = resbuild::Bytes(u);
  CBaseMemoryStreamInput in(bytes.data(), static_cast<uint32_t>(bytes.size()), false);
  return CResUnitRTS(in);
}

class GUIActionTest : public ::testing::Test {
 protected:
  // The player comes first because the building is created with its id, and the aspect is fetched
  // after the check that the building exists.
  void SetUp() override {
    player = sim.Spawn<CTestPlayer>(1u);
    player->AddGood(CGdPlayerBase::kGoodStone, 1000);
    player->AddWarriorLimit(20);
    player->AddWorkerLimit(100);
    hq = CGdBuilding::Create(CGeoVector3{30, 0, 30}, 0.0f, gdtest::kHeadquarters, false, 1, player->GetId(), true, 1);
    ASSERT_NE(hq, nullptr);
    production = static_cast<CGdAspectUnitProductionRTS*>(hq->GetAspect(kGdAspectTypeUnitProductionRTS));
    sender.SetLocalPlayer(player);
    // Actions name the building by category and id, not by pointer, so they can find out that it
    // has gone.
    ref.Set(hq->GetCategory(), 0, hq->GetId());
  }

  CTestGameData data;
  CGdSimHarness sim;
  CStillClock clock;
  // Each member takes the address of the one before it: clock, trigger, sender, main. Members are
  // constructed in the order of declaration, so this order must stay.
  CBytesTrigger trigger{&clock};
  CLogCmdSender sender{&trigger, nullptr};
  CGUIActionMain main{&sender, nullptr};
  CTestPlayer* player = nullptr;
  CGdBuilding* hq = nullptr;
  CGdAspectUnitProductionRTS* production = nullptr;
  SGdEntityRef ref;
};

}  // namespace

TEST_F(GUIActionTest, ProductionIsEnabledAfterTheFirstUpdateAndQueuesThroughOneCommand) {
  CGUIActionProduceUnit warrior(&main, gdtest::kUnitWarrior, ref);
  EXPECT_EQ(warrior.GetEnabled(), 0u);
  // Before the first Update the action is disabled, and Execute refuses with 0 and sends nothing.
  EXPECT_EQ(warrior.Execute(), 0);
  EXPECT_TRUE(trigger.sent.empty());
  ASSERT_EQ(warrior.Update(), 1);
  EXPECT_EQ(warrior.GetEnabled(), 1u);
  // Without an avatar the unit level is 0: no armour, health or mana lines, zero damage.
  const std::u16string tooltip = warrior.GetTooltipText();
  EXPECT_FALSE(Contains(tooltip, GetLocalizedText("ABRTSUnitHealth")));
  EXPECT_FALSE(Contains(tooltip, GetLocalizedText("ABRTSUnitAC")));
  EXPECT_TRUE(Contains(tooltip, GetLocalizedText("ABRTSUnitMelee")));
  ASSERT_EQ(warrior.Execute(), 1);
  CGUIActionProduceResourceWorker worker(&main, gdtest::kUnitWorker, ref, 5);
  ASSERT_EQ(worker.Update(), 1);
  ASSERT_EQ(worker.Execute(), 1);
  ASSERT_EQ(trigger.sent.size(), 2u);
  // Building id, the unit {id, kind 2} and the good, little-endian.
  const uint32_t b = hq->GetId();
  const std::string building = {char(b & 0xFF), char((b >> 8) & 0xFF), char((b >> 16) & 0xFF), char(b >> 24)};
  EXPECT_EQ(trigger.sent[0].first, kLogCmdProduceUnit);
  // The nine bytes are the unit id in four (0x1e is 30), the kind in four and the good in one.
  // With the building id a record has 13 bytes. The explicit 9 keeps the string from ending at the
  // first zero.
  EXPECT_EQ(trigger.sent[0].second, building + std::string("\x1e\0\0\0\x02\0\0\0\0", 9));
  EXPECT_EQ(trigger.sent[1].second, building + std::string("\xbc\0\0\0\x02\0\0\0\x05", 9));
  EXPECT_FALSE(warrior.IsEqual(worker));
  EXPECT_TRUE(worker.IsEqual(CGUIActionProduceResourceWorker(&main, gdtest::kUnitWorker, ref, 5)));
  // Same building and unit but good 1 instead of 5: the good is part of an action's identity.
  EXPECT_FALSE(worker.IsEqual(CGUIActionProduceResourceWorker(&main, gdtest::kUnitWorker, ref, 1)));
}

TEST_F(GUIActionTest, ActionsLeaveWhenTheBuildingOrItsOfferGoes) {
  CGUIActionProduceUnit plain(&main, gdtest::kUnitPlain, ref);
  EXPECT_EQ(plain.Update(), 0);  // not offered by the headquarters
  CGUIActionProduceUnit warrior(&main, gdtest::kUnitWarrior, ref);
  sender.SetLocalPlayer(nullptr);
  // The same headquarters does offer the warrior, so it is the lack of a local player that makes
  // Update return 0.
  EXPECT_EQ(warrior.Update(), 0);
}

TEST_F(GUIActionTest, WorkerCostsAndTitleFollowTheWorkforce) {
  // The base cost of 20 is scaled by 1, 1.5, 2 and 2.5 as the workforce grows. 55 and 60 workers
  // cost the same 50 but differ in colour, so the colour has a step that the price lacks.
  const struct {
    uint16_t workers;
    uint16_t cost;  // 20 Stone scaled
    uint32_t colour;
  } cases[] = {{19, 20, 0xFF00FF00}, {20, 30, 0xFFFFFFFF}, {45, 40, 0xFFFFFF00}, {55, 50, 0xFFFF7800}, {60, 50, 0xFFFF6400}};
  uint16_t had = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.workers);
    // The player's count is changed by a difference, not set: going from 20 to 45 workers adds 25.
    player->AddWorkerCount(static_cast<int16_t>(c.workers - had));
    had = c.workers;
    CGUIActionProduceUnit worker(&main, gdtest::kUnitWorker, ref);
    ASSERT_EQ(worker.Update(), 1);
    // Stops the case here if no cost was listed, since the next line reads the first one.
    ASSERT_EQ(worker.GetAll().costs.size(), 1u);
    EXPECT_EQ(worker.GetAll().costs[0].amount, c.cost);
    EXPECT_EQ(worker.GetTitleColour(), c.colour);
    // A worker takes no unit slot line.
    EXPECT_FALSE(Contains(worker.GetTooltipText(), GetLocalizedText("ABUnitSlots")));
  }
}

TEST_F(GUIActionTest, AFullQueueDisablesEveryProduction) {
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(production->Produce(CResUnitID(gdtest::kUnitWarrior, 2), 0));
  // More warrior room rules out a lack of slots as the reason when the buttons go dark further
  // down.
  player->AddWarriorLimit(20);
  CGUIActionProduceUnit warrior(&main, gdtest::kUnitWarrior, ref);
  CGUIActionProduceResourceWorker worker(&main, gdtest::kUnitWorker, ref, 1);
  warrior.Update();
  worker.Update();
  // Ten queued units still leave both buttons enabled; the eleventh, added below, disables them,
  // the worker's as well although the queue holds warriors.
  EXPECT_EQ(warrior.GetEnabled(), 1u);
  EXPECT_EQ(worker.GetEnabled(), 1u);
  ASSERT_TRUE(production->Produce(CResUnitID(gdtest::kUnitWarrior, 2), 0));
  warrior.Update();
  worker.Update();
  EXPECT_EQ(warrior.GetEnabled(), 0u);
  EXPECT_EQ(worker.GetEnabled(), 0u);
}

TEST(GUIProductionState, TitanAndLimitedUnitRules) {
  const uint32_t titan = 80;
  const uint32_t limited = 193;
  const struct {
    const char* name;
    uint32_t unit;
    // The ids already in the building's queue. A queued 95 blocks titan 80 while a queued 30 does
    // not, so the rule looks for any titan and not for the same unit.
    std::vector<uint32_t> queued;
    uint32_t titanActive;
    // For unit 193 the counter and the queued units of that id add up: 1 + 1 = 2 is allowed, 1 + 2
    // = 3 is refused, and so is a counter of 3 alone.
    uint16_t counter;
    bool allowed;
    // Follows the counter by itself. It stays false for 1 + 2 although the unit is refused, and it
    // is true beside a warrior that is allowed.
    bool grandMaster;
  } cases[] = {
      {"titan while active", titan, {}, 1, 0, false, false},
      {"titan queued", titan, {30, 95}, 0, 0, false, false},
      {"titan free", titan, {30}, 0, 0, true, false},
      {"193, counter 1, one queued", limited, {limited}, 0, 1, true, false},
      {"193, counter 1, two queued", limited, {limited, 30, limited}, 0, 1, false, false},
      {"193, counter 3", limited, {}, 0, 3, false, true},
      {"warrior beside a counter of 3", 30, {}, 1, 3, true, true},
      {"eleven queued", 30, std::vector<uint32_t>(11, 30), 0, 0, false, false},
      {"ten queued", 30, std::vector<uint32_t>(10, 30), 0, 0, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const SGUIProductionState state = GetProductionState(c.unit, c.queued, c.titanActive, c.counter);
    EXPECT_EQ(state.Allows(c.unit), c.allowed);
    EXPECT_EQ(state.grandMasterLimitReached, c.grandMaster);
  }
  EXPECT_TRUE(IsTitanUnit(194));
  EXPECT_FALSE(IsTitanUnit(193));
  EXPECT_TRUE(IsWorkerUnitID(CResUnitID(69, 2)));
}

TEST_F(GUIActionTest, TechTreeChecksListWhatIsMissing) {
  CTestTechAction action;
  // 3 × 1.5 needs 4; an unlisted good counts 0.
  player->AddGoodEntry(CGdPlayerBase::kGoodSilver, 4);
  EXPECT_TRUE(action.CheckCosts(*player, {{CGdPlayerBase::kGoodSilver, 3}}, 1.5f));
  EXPECT_FALSE(action.CheckCosts(*player, {{CGdPlayerBase::kGoodVerdin, 2}}, 1.0f));
  EXPECT_EQ(action.GetMissing().costs, (std::vector<SGUIRequirementCost>{{CGdPlayerBase::kGoodVerdin, 2}}));
  // The checks add to the action's lists and do not start them afresh: the silver of the first
  // call and the verdin of the second are both here.
  EXPECT_EQ(action.GetAll().costs.size(), 2u);

  SResRequirements requirements;
  requirements.UnitTypes = {gdtest::kStoneDropOff, gdtest::kStoneDropOff, gdtest::kHeadquarters};
  EXPECT_FALSE(action.CheckRequiredBuildings(*player, requirements));
  // The list of missing buildings keeps duplicates: a requirement named twice and not met appears
  // twice. The headquarters exists, so it is in the full list but not here.
  EXPECT_EQ(action.GetMissing().buildings, (std::vector<uint16_t>{gdtest::kStoneDropOff, gdtest::kStoneDropOff}));
  EXPECT_EQ(action.GetAll().buildings.size(), 3u);

  // 9 warriors, 1 queued, limit 10, a unit of 2 slots: 2 lacking, the line red.
  CTestPlayer* small = sim.Spawn<CTestPlayer>(1u);
  // A new player starts without the fixture's limit of 20, so the limit is exactly 10.
  small->AddWarriorLimit(10);
  small->AddWarriorCount(9);
  small->AddWarriorCountQueue(1);
  EXPECT_FALSE(action.CheckUnitSlots(*small, UnitWithSlots(30, 2)));
  EXPECT_EQ(action.GetMissing().slots, 2u);
  // The tooltip is put together from what the checks have collected, so it is built after them.
  action.BuildTooltipText();
  const std::u16string text = action.GetTooltipText();
  EXPECT_TRUE(Contains(text, u"color:#ffa72525\">" + GetLocalizedText("ABUnitSlots") + u": 2</span>"));
  EXPECT_TRUE(Contains(text, u"[header][body]"));
  EXPECT_TRUE(Contains(text, u"color:#ffb7b7b7\">[description]</span></body>"));
}

TEST_F(GUIActionTest, AnActionWithoutRequirementsShowsTitleTextsAndDescriptionOnly) {
  CTestTechAction action;
  action.BuildTooltipText();
  // Compares the whole text, so a stray line break or an empty requirement line would show. No
  // check has run, hence nothing stands between body and description.
  EXPECT_EQ(action.GetTooltipText(),
            u"<body bgcolor=\"#888888\"><span style=\"text-align:left;color:#ffe0a543\">Test</span><br>[header][body]"
            u"<span style=\"text-align:center;color:#ffb7b7b7\">[description]</span></body>");
}

TEST_F(GUIActionTest, TheTitanHeaderIsRedOnlyWhileATitanIsActive) {
  CGdBuilding* barracks =
      CGdBuilding::Create(CGeoVector3{50, 0, 30}, 0.0f, gdtest::kBarracks, false, 1, player->GetId(), true, 1);
  ASSERT_NE(barracks, nullptr);
  auto* queue = static_cast<CGdAspectUnitProductionRTS*>(barracks->GetAspect(kGdAspectTypeUnitProductionRTS));
  ASSERT_NE(queue, nullptr);
  SGdEntityRef at;
  at.Set(barracks->GetCategory(), 0, barracks->GetId());
  // The span is left open at the end, so the match needs the red colour right before the text but
  // not what follows it.
  const std::u16string built = u"<span style=\"color:#ffa72525\">" + GetLocalizedText("ABTitanBuilt");
  CGUIActionProduceUnit titan(&main, gdtest::kUnitTitan, at);
  ASSERT_EQ(titan.Update(), 1);
  EXPECT_EQ(titan.GetEnabled(), 1u);
  EXPECT_FALSE(Contains(titan.GetTooltipText(), built));

  player->SetTitanActive(1);
  // Update still returns 1: the action stays on the bar and is merely disabled.
  ASSERT_EQ(titan.Update(), 1);
  EXPECT_EQ(titan.GetEnabled(), 0u);
  EXPECT_TRUE(Contains(titan.GetTooltipText(), built));
  EXPECT_EQ(titan.IsSelected(), 1);
  // A titan in the queue refuses a second one, without the header.
  player->SetTitanActive(0);
  // The active flag was cleared first, so the queue alone is now the reason for the refusal. The
  // header and the selected state follow the flag and stay off.
  ASSERT_TRUE(queue->Produce(CResUnitID(gdtest::kUnitTitan, 2), 0));
  ASSERT_EQ(titan.Update(), 1);
  EXPECT_EQ(titan.GetEnabled(), 0u);
  EXPECT_FALSE(Contains(titan.GetTooltipText(), built));
  EXPECT_EQ(titan.IsSelected(), 0);
  // The warrior beside it is not held back.
  CGUIActionProduceUnit warrior(&main, gdtest::kUnitWarrior, at);
  ASSERT_EQ(warrior.Update(), 1);
  EXPECT_EQ(warrior.GetEnabled(), 1u);
}

// ---- houses, resurrections and command-and-fight orders ---------------------------------

TEST(GUIActionBuildHouseLabel, CountsFinishedAndUnfinishedBuildings) {
  // The label starts with a space. The unfinished part appears just when it is not zero, a
  // finished count of 0 is written out beside it, and two zeros give an empty label.
  const struct {
    uint32_t finished, unfinished;
    std::u16string label;
  } cases[] = {{2, 1, u" 2+1"}, {0, 2, u" 0+2"}, {3, 0, u" 3"}, {0, 0, u""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.finished << "+" << c.unfinished);
    EXPECT_EQ(CGUIActionBuildHouse::FormatCounts(c.finished, c.unfinished), c.label);
  }
}

// The game data's resurrection checks answer as a test says.
class CResurrectChecks : public IGUIOrderChecks {
 public:
  int CheckCmdResurrectAvatar(uint32_t) const override { return avatar; }
  int CheckCmdResurrectHero(uint32_t, uint16_t) const override { return hero; }
  int CheckCmdCastResurrect(uint32_t, uint32_t) const override { return cast; }
  // Looks at nothing but whether there are members, so a group with one member left would still
  // pass this check.
  int CheckCmdGroupAttack(const Ids& members, const CGdTarget&) const override { return members.empty() ? 0 : 1; }
  int avatar = 1;
  int hero = 1;
  int cast = 1;
};

TEST_F(GUIActionTest, ResurrectionButtonsFollowTheCheckAndShowThePriceGreenWhenItIsHeld) {
  CResurrectChecks checks;
  main.SetOrderChecks(&checks);
  const auto verdin = [&](uint32_t amount) {
    // Takes away what the player holds before adding, so the argument is the exact stock and not
    // an addition to it.
    player->TakeGood(CGdPlayerBase::kGoodVerdin, player->GetGoodAmount(CGdPlayerBase::kGoodVerdin), 0, 0);
    player->AddGood(CGdPlayerBase::kGoodVerdin, amount);
  };
  const std::u16string green = u"<span style=\"color:#ff5fa725\">";
  const std::u16string red = u"<span style=\"color:#ffa72525\">";
  // Index 0 stands for the avatar and 1 for the first hero.
  CGUIActionAvatarHeroResurrect avatar(&main, 0, ref);
  CGUIActionAvatarHeroResurrect hero(&main, 1, ref);
  EXPECT_EQ(avatar.HasIconTexture(), 0u);
  verdin(500);
  ASSERT_EQ(avatar.Update(), 1);
  EXPECT_EQ(avatar.GetEnabled(), 1u);
  EXPECT_TRUE(Contains(avatar.GetTooltipText(), green + u"500"));
  // One below the price turns it red. The colour comes from the stock and the enabled state from
  // the check's answer, so the test changes both.
  verdin(499);
  checks.avatar = 0;  // the game data's check asks for 500
  avatar.Update();
  EXPECT_EQ(avatar.GetEnabled(), 0u);
  EXPECT_TRUE(Contains(avatar.GetTooltipText(), red + u"500"));
  EXPECT_EQ(avatar.Execute(), 0);
  verdin(250);
  ASSERT_EQ(hero.Update(), 1);
  EXPECT_TRUE(Contains(hero.GetTooltipText(), green + u"250"));

  checks.avatar = 1;
  avatar.Update();
  trigger.sent.clear();
  // The stock is 250 by now, below the avatar's price, yet the command goes out: Execute goes by
  // the enabled state that the check gave.
  ASSERT_EQ(avatar.Execute(), 1);
  ASSERT_EQ(hero.Execute(), 1);
  // An index past the party sends nothing and says so.
  CGUIActionAvatarHeroResurrect stray(&main, 8, ref);
  stray.Update();
  EXPECT_EQ(stray.Execute(), 0);
  // The two earlier commands are still the only ones; index 8 added nothing.
  ASSERT_EQ(trigger.sent.size(), 2u);
  CTestBytes resurrectAvatar, resurrectHero;
  resurrectAvatar.U32(player->GetId()).U32(hq->GetId());
  // The record counts heroes from 0, one less than the button's index: button 1 sends hero 0.
  resurrectHero.U32(player->GetId()).U32(hq->GetId()).U16(0);
  EXPECT_EQ(trigger.sent[0], std::make_pair(uint32_t{kLogCmdResurrectAvatar}, resurrectAvatar.Bytes()));
  EXPECT_EQ(trigger.sent[1], std::make_pair(uint32_t{kLogCmdResurrectHero}, resurrectHero.Bytes()));

  // A building that is gone leaves the avatar's button disabled.
  checks.avatar = 1;
  SGdEntityRef gone = ref;
  // An id with no building behind it. The check answers 1, so the missing building is what
  // disables the button.
  gone.id = 999999;
  CGUIActionAvatarHeroResurrect orphan(&main, 0, gone);
  ASSERT_EQ(orphan.Update(), 1);
  EXPECT_EQ(orphan.GetEnabled(), 0u);
}

TEST_F(GUIActionTest, CommandAndFightOrdersSortByKindAndAGoneMemberDropsTheAttack) {
  CResurrectChecks checks;
  main.SetOrderChecks(&checks);
  CTestFigure* a = sim.Spawn<CTestFigure>(CGeoVector3{10, 0, 10});
  CTestFigure* b = sim.Spawn<CTestFigure>(CGeoVector3{12, 0, 10});
  CTestFigure* foe = sim.Spawn<CTestFigure>(CGeoVector3{20, 0, 10});
  CGUIActionCnFAvatarHeroResurrect resurrect(&main, a->GetRef(), b->GetRef());
  CGUIActionCnFAttack attack(&main, a->GetRef(), foe->GetRef());
  CGUIActionCnFSummonHeroes summon(&main, a->GetRef(), {b->GetRef()});
  // The order is resurrection, attack, summoning; the last line tests one pair the wrong way
  // round.
  EXPECT_TRUE(resurrect.IsLess(attack));
  EXPECT_TRUE(attack.IsLess(summon));
  EXPECT_FALSE(summon.IsLess(resurrect));
  EXPECT_EQ(resurrect.GetIconTexture(), "base/gfx/ui/icon/top_icon_resurrect_button_up.tga");

  CGUIActionCnFAttack group(&main, std::vector<SGdEntityRef>{a->GetRef(), b->GetRef()}, foe->GetRef());
  EXPECT_EQ(group.Update(), 1);
  // The action holds references, not pointers, so it can look for the figure after this and find
  // it gone.
  delete b;  // removed from the game
  EXPECT_EQ(group.Update(), 0);
  trigger.sent.clear();
  // One member is still there, but the order is refused as a whole and not sent for the rest of
  // the group.
  EXPECT_EQ(group.Execute(), 0);
  EXPECT_TRUE(trigger.sent.empty());
}
