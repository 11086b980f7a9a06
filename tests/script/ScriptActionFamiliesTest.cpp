// The team and game-flow, world and plan actions: records, checksums and
// texts of every class, the older versions they read, and what they change.

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "base/BaseChecksum32.h"
#include "base/BaseMemoryStream.h"
#include "base/BaseStream.h"
#include "gd/aspect/GdAspectLoot.h"
#include "gd/command/GdCommandsScript.h"
#include "gd/core/GdServices.h"
#include "gd/core/GtRandom.h"
#include "gd/entity/GdPlayerBase.h"
#include "gd/entity/GdTeamManager.h"
#include "script/ScriptFactory.h"
#include "script/ScriptStateMachine.h"
#include "script/actions/ScriptAction.h"
#include "script/actions/ScriptActionRecord.h"
#include "support/ScriptTestGame.h"
#include "support/ScriptTestRecords.h"
#include "support/TestTextOutput.h"

namespace {

// Runs actions of several families from short Lua scripts and checks both their stored form and
// their effect on the game. Records are saved, read back through the factory and saved again, with
// hand-written bytes for the older versions. The effect tests create the players, figures and
// teams first, then run a whole transition through ExecuteAll, which calls Execute in the order
// the actions were added and casts const away because the transition hands them out read-only.
// Loot actions can draw from the game's shared random generator, so draws are compared with each
// other or with a copy of its state.
void ExecuteAll(const CScriptTransition& t) {
  for (size_t i = 0; i < t.GetActionCount(); ++i) const_cast<CScriptAction&>(t.GetAction(i)).Execute();
}

TEST(ScriptActionFamiliesTest, EveryClassSavesLoadsAndSavesTheSameBytes) {
  CScriptTestGame game;
  const CScriptTransition& t = ScriptTestTransition(game, R"(
t:AddAction(CScriptActionFigureChangePlayer("gd_F", "pl_A"))
t:AddAction(CScriptActionFigureChangeTeam("gd_F", "tm_Red"))
t:AddAction(CScriptActionBuildingChangeTeam("bd_B", "tm_Red"))
t:AddAction(CScriptActionPlayerChangeTeam("pl_A", "tm_Red"))
t:AddAction(CScriptActionPlayerVanishRTSUnitsAndBuildingChangeTeam("pl_A", "tm_Red"))
t:AddAction(CScriptActionTeamSetCommonSight("tm_Red", 1))
t:AddAction(CScriptActionPlayerChangeFraction("pl_A", 8))
t:AddAction(CScriptActionPlayerHeroAdd("pl_A", 301))
t:AddAction(CScriptActionPlayerHeroRemove("pl_A", "verdin"))
t:AddAction(CScriptActionSetSurianWithAvatar(1))
t:AddAction(CScriptActionIncreaseLevel())
t:AddAction(CScriptActionDragonCall(1))
t:AddAction(CScriptActionPlatformTravelEnable(0))
t:AddAction(CScriptActionPlayerSwitchPlatform("pl_A", "map\\b.map", "start"))
t:AddAction(CScriptActionPlayerGameOver("pl_A"))
t:AddAction(CScriptActionEndGame())
t:AddAction(CScriptActionSwitchMap("a", "b", "c"))
t:AddAction(CScriptActionPortalEnable("ob_P"))
t:AddAction(CScriptActionPortalDisable("ob_P"))
t:AddAction(CScriptActionLeverEnable("ob_L", 1))
t:AddAction(CScriptActionLeverSwitchState("ob_L", 2))
t:AddAction(CScriptActionWeatherSet("rain", 1))
t:AddAction(CScriptActionAtmoZoneChangeType("az_Z", "fog", "dust"))
t:AddAction(CScriptActionPlayerAddBuilding("pl_A", 12))
t:AddAction(CScriptActionPlayerAddBuildingUpgrade("pl_A", 13))
t:AddAction(CScriptActionPlayerUnitUpgradeAdd("pl_A", 14))
t:AddAction(CScriptActionPlayerAddTravelStone("pl_A", "ts_S"))
t:AddAction(CScriptActionPlayerKitCreate("pk_K"))
t:AddAction(CScriptActionTransferPlayerkit("pl_A", "pk_K"))
t:AddAction(CScriptActionEntityLootAdd("gd_F", 50, 3, 0, 3, 0, 0))
t:AddAction(CScriptActionEntityLootRemove("gd_F", 2, 9, 0))
t:AddAction(CScriptActionActivateClan("npc"))
)");
  struct SCase {
    uint32_t type;
    std::string text;
  };
  // Row i describes the i-th AddAction call above, so a new action needs its row at the same
  // position. An empty text is an expected result too: 159, 161 and 158 print nothing, while 127
  // and 119 print a name without their arguments.
  const SCase cases[] = {
      {27, "FigureChangePlayer(Tag = 'gd_F', Player = 'pl_A')"},
      {53, "FigureChangeTeam(Tag = 'gd_F', Team = 'tm_Red')"},
      {133, "BuildingChangeTeam(Tag = 'bd_B', Team = 'tm_Red')"},
      {57, "PlayerChangeTeam(Player = 'pl_A, Team = 'tm_Red')"},
      {127, "PlayerVanishRTSUnitsAndBuildingChangeTeam"},
      {119, "TeamSetCommonSight"},
      {159, ""},
      {76, "PlayerHeroAdd(Player = 'pl_A', Template = 301)"},
      {91, "PlayerHeroRemove(Player = 'pl_A Hero = verdin')"},
      {161, ""},
      {158, ""},
      {154, ""},
      {104, "PlatformTravelEnable"},
      {129, "PlayerSwitchPlatform"},
      {74, "PlayerGameOver(Player = 'pl_A')"},
      {132, "EndGame"},
      {118, "SwitchMap"},
      {85, "PortalEnable(Tag = 'ob_P')"},
      {86, "PortalDisable(Tag = 'ob_P')"},
      {58, "LeverEnable(Tag = 'ob_L', Enable = 1)"},
      {59, "LeverSwitchState(Tag = 'ob_L', Enabled = 2)"},
      {73, "WeatherSet(File = 'rain', Keep = 1)"},
      {125, "AtmoZoneChangeTypenFOWCover"},
      {62, "PlayerAddBuilding(Player = 'pl_A', Building = 12)"},
      {63, "PlayerAddBuildingUpgrade(Player = 'pl_A', BuildingUpgrade = 13)"},
      {144, ""},
      {103, "AddTravelStone(Player = 'pl_A', Tag = 'ts_S')"},
      {137, "PlayerKitCreate(PlayerKit = 'pk_K')"},
      {19, "TransferPlayerKit(Player = 'pl_A', PlayerKit = 'pk_K')"},
      {126, "EntityLootAdd"},
      {139, "EntityLootRemove"},
      {18, "ActivateClan(Player = 'npc')"},
  };
  ASSERT_EQ(t.GetActionCount(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].type);
    const CScriptAction& action = t.GetAction(i);
    EXPECT_EQ(action.GetType(), cases[i].type);
    EXPECT_EQ(ScriptTestText(action), cases[i].text);
    const std::string bytes = ScriptTestRecord(action);
    const auto read = ScriptTestReadAction(bytes);
    ASSERT_NE(read, nullptr);
    // Comparing whole records covers the fields the text leaves out, such as the three names given
    // to SwitchMap (118).
    EXPECT_EQ(ScriptTestRecord(*read), bytes);
    CBaseChecksum32 a, b;
    action.WriteCrc(a);
    read->WriteCrc(b);
    EXPECT_EQ(a.GetValue(), b.GetValue());
  }
}

TEST(ScriptActionFamiliesTest, OlderVersionsReadWhatTheyHoldAndUnknownOnesEndTheLoad) {
  // Two Lua arguments: Duration 300 in a version-1 record.
  CScriptTestGame game;
  const CScriptTransition& t = ScriptTestTransition(game,
                                       "t:AddAction(CScriptActionWeatherSet('rain', 1))\n"
                                       "t:AddAction(CScriptActionPlayerGameOver('pl_A'))\n");
  const auto& weather = dynamic_cast<const CScriptActionRecord&>(t.GetAction(0));
  EXPECT_EQ(weather.GetClassVersion(), 1);
  // Fields are numbered by position, strings and numbers alike: 0 is 'rain', 1 is the 1 from the
  // script and 2 the duration the script left out.
  EXPECT_EQ(weather.U(2), 300u);
  const auto& over = dynamic_cast<const CScriptActionRecord&>(t.GetAction(1));
  EXPECT_EQ(over.GetClassVersion(), 2);
  // 26 bytes in all: the last two fours are the lengths of two further strings, both empty because
  // the script gives only the player.
  EXPECT_EQ(ScriptTestRecord(over).size(), 4u + 5u + 1u + (4u + 4u) + 4u + 4u);

  // A version-0 weather record ends after its second field, so the reader supplies the duration
  // itself, with the same 300 that the Lua constructor uses.
  const auto oldWeather = ScriptTestReadAction(ScriptTestHandAction(73, 0, [](CBaseStreamOutput& out) {
    StreamWriteString(out, "snow");
    StreamWrite<uint32_t>(out, 0);
  }));
  EXPECT_EQ(dynamic_cast<const CScriptActionRecord&>(*oldWeather).U(2), 300u);
  const auto oldOver = ScriptTestReadAction(ScriptTestHandAction(74, 1, [](CBaseStreamOutput& out) {
    StreamWriteString(out, "pl_A");
    StreamWriteString(out, "focus");
  }));
  EXPECT_EQ(dynamic_cast<const CScriptActionRecord&>(*oldOver).S(1), "focus");
  EXPECT_EQ(dynamic_cast<const CScriptActionRecord&>(*oldOver).S(2), "");
  // The fraction is read whatever its version byte says.
  const auto fraction = ScriptTestReadAction(ScriptTestHandAction(159, 7, [](CBaseStreamOutput& out) {
    StreamWriteString(out, "pl_A");
    StreamWrite<uint32_t>(out, 8);
  }));
  EXPECT_EQ(dynamic_cast<const CScriptActionRecord&>(*fraction).U(1), 8u);

  // Saved again, an older record takes the current version with the fields it
  // writes: the copy reads back to the same bytes.
  for (const CScriptAction* action : {oldWeather.get(), oldOver.get(), fraction.get()}) {
    SCOPED_TRACE(action->GetType());
    const std::string resaved = ScriptTestRecord(*action);
    EXPECT_EQ(ScriptTestRecord(*ScriptTestReadAction(resaved)), resaved);
  }
  // Byte 9 is the class version, after the type id (bytes 0 to 3) and the base block (4 to 8).
  // Weather came in as 0 and goes out as 1, since its duration is now stored too.
  EXPECT_EQ(static_cast<uint8_t>(ScriptTestRecord(*oldWeather)[9]), 1u);
  // The fraction writes back the version byte it was read with, unlike the weather record above.
  EXPECT_EQ(static_cast<uint8_t>(ScriptTestRecord(*fraction)[9]), 7u);

  // A record has no length field, so a version with an unknown layout can't be skipped over. The
  // load ends with an exception instead of an action with guessed fields.
  for (uint32_t type : {73u, 74u, 85u, 57u}) {
    SCOPED_TRACE(type);
    const std::string bytes = ScriptTestHandAction(type, 9, [](CBaseStreamOutput&) {});
    CBaseMemoryStreamInput in(bytes.data(), static_cast<uint32_t>(bytes.size()), false);
    EXPECT_THROW(CreateScriptActionFromStream(in), std::runtime_error);
  }
}

TEST(ScriptActionFamiliesTest, TeamsFractionsHeroesAndGameOver) {
  CScriptTestGame game;
  // Has to come before the lookup by tag below, whose result is dereferenced at once.
  CRPGData& rpg = game.Player("pl_A");
  CGdPlayerBase& player = dynamic_cast<CGdPlayerBase&>(*game.Registry().GetEntityByScriptTag("pl_A"));
  CTestFigure* figure = game.Figure("gd_F");
  // Team 3 differs from the 7 behind tm_Red, so the checks can tell a figure left alone from one
  // that was changed.
  figure->SetTeam(3);
  // Scripts name a team by its tag; what the figure receives is the number stored under it, 7.
  game.Registry().GetTeamManager()->AddTeam("tm_Red", SGdTeam{7});
  const CScriptTransition& t = ScriptTestTransition(game, R"(
t:AddAction(CScriptActionFigureChangeTeam("gd_F", "tm_Unknown"))
t:AddAction(CScriptActionPlayerChangeFraction("pl_A", 4))
t:AddAction(CScriptActionPlayerGameOver("pl_A", "focus", "text"))
t:AddAction(CScriptActionPlayerGameOver("pl_A", "again", "again"))
t:AddAction(CScriptActionPlayerAddBuilding("pl_A", 12))
)");
  ExecuteAll(t);
  EXPECT_EQ(figure->GetTeam(), 3);
  // Fraction 4 is turned down and the player keeps 0, whereas the 8 in the second script is taken.
  // The actions after a refused one still run, as the game over below shows.
  EXPECT_EQ(player.GetFraction(), 0u);
  // Still 1 after two game-over actions: the value doesn't count them.
  EXPECT_EQ(player.GetGameOver(), 1u);
  (void)rpg;

  const CScriptTransition& t2 = ScriptTestTransition(game, R"(
t:AddAction(CScriptActionFigureChangeTeam("gd_F", "tm_Red"))
t:AddAction(CScriptActionPlayerChangeFraction("pl_A", 8))
)");
  ExecuteAll(t2);
  EXPECT_EQ(figure->GetTeam(), 7);
  EXPECT_EQ(player.GetFraction(), 8u);
}

TEST(ScriptActionFamiliesTest, EntityLootAddRollsEachCountAndDrawsOneItemFromTheGame) {
  CScriptTestGame game;
  CTestFigure* figure = game.Figure("gd_F");
  // Item 0 of kind 3: one id drawn from the game's generator for all three.
  const CScriptTransition& t = ScriptTestTransition(game, "t:AddAction(CScriptActionEntityLootAdd('gd_F', 100, 3, 0, 3, 0, 0))\n");
  ExecuteAll(t);
  // Fetched only after the run, because the loot action is what gives the figure this aspect. A
  // null pointer passes through the static_cast and is caught by the assert.
  const auto* loot = static_cast<const CGdAspectLoot*>(figure->GetAspect(kGdAspectTypeLoot));
  ASSERT_NE(loot, nullptr);
  ASSERT_EQ(loot->GetLootTable().size(), 3u);
  // The id is random within a range, so the other entries are compared with the first one and not
  // with a fixed number.
  const uint32_t drawn = loot->GetLootTable()[0].ItemId;
  EXPECT_GE(drawn, 300u);
  EXPECT_LE(drawn, 1128u);
  for (uint16_t slot = 0; slot < 3; ++slot) {
    EXPECT_EQ(loot->GetLootTable()[slot].ItemId, drawn);
    ASSERT_TRUE(loot->HasLootSlot(slot));
    EXPECT_EQ(loot->GetLootSlot(slot).ItemID, drawn);
  }

  // A count from a script runs at most the one cap of every looping action,
  // and a tag that names nothing does nothing at once: no rolls, no draws.
  CTestFigure* many = game.Figure("gd_Many");
  ExecuteAll(ScriptTestTransition(
      game, "t:AddAction(CScriptActionEntityLootAdd('gd_Many', 100, 3, 7, 4294967295, 0, 0))\n", "many"));
  const auto* capped = static_cast<const CGdAspectLoot*>(many->GetAspect(kGdAspectTypeLoot));
  ASSERT_NE(capped, nullptr);
  // The script asks for 4294967295, the largest u32. With 100 as the second argument each round
  // leaves an entry, so the table size shows how many rounds ran.
  EXPECT_EQ(capped->GetLootTable().size(), size_t{kScriptActionMaxRepeat});
  // Copied by value before the script runs: a draw by the action would move the shared generator
  // ahead of this copy, and the two numbers compared below would come from different states.
  const CGtRandom before = *GetGdRandom();
  ExecuteAll(ScriptTestTransition(
      game, "t:AddAction(CScriptActionEntityLootAdd('gd_Missing', 50, 3, 0, 4294967295, 0, 0))\n", "missing"));
  CGtRandom expected = before;
  EXPECT_EQ(GetGdRandom()->Next(0xFFFF), expected.Next(0xFFFF));

  // Nothing to drop: the aspect made for it goes again.
  CTestFigure* bare = game.Figure("gd_Bare");
  // Calls the command directly, without an action in front of it, to hand it an empty list of
  // items.
  CGdCommandsScript::DoCmdScriptEntityLootAdd("gd_Bare", {});
  EXPECT_EQ(bare->GetAspect(kGdAspectTypeLoot), nullptr);
}

// Removing one item's slots from a container numbers the rest from 0 again,
// as the loot dialog lists them.
TEST(ScriptActionFamiliesTest, EntityLootRemoveLeavesNoHolesInTheSlots) {
  CScriptTestGame game;
  CTestFigure* figure = game.Figure("gd_L");
  // One transition runs all four in order: 300, 301 and 300 go in, then the last action takes out
  // id 300 of kind 3.
  ExecuteAll(ScriptTestTransition(game,
                                  "t:AddAction(CScriptActionEntityLootAdd('gd_L', 100, 3, 300, 1, 0, 0))\n"
                                  "t:AddAction(CScriptActionEntityLootAdd('gd_L', 100, 3, 301, 1, 0, 0))\n"
                                  "t:AddAction(CScriptActionEntityLootAdd('gd_L', 100, 3, 300, 1, 0, 0))\n"
                                  "t:AddAction(CScriptActionEntityLootRemove('gd_L', 3, 300, 0))\n"));
  const auto* loot = static_cast<const CGdAspectLoot*>(figure->GetAspect(kGdAspectTypeLoot));
  ASSERT_NE(loot, nullptr);
  // Both 300 entries are gone and 301, which was added between them, has moved down to slot 0.
  // Without the renumbering it would still sit in slot 1 and the check for slot 0 would fail.
  ASSERT_EQ(loot->GetSlots().size(), 1u);
  ASSERT_TRUE(loot->HasLootSlot(0));
  EXPECT_EQ(loot->GetLootSlot(0).ItemID, 301u);
}

}  // namespace
