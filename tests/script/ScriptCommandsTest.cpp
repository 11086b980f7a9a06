// The game-data side of the mission scripts: the commands on players, their
// role-playing records, figures and the world.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/BaseChecksum32.h"
#include "gd/aspect/GdAspectAttackable.h"
#include "gd/aspect/GdAspectCombat.h"
#include "gd/aspect/GdAspectDialog.h"
#include "gd/aspect/GdAspectHate.h"
#include "gd/aspect/GdAspectHealth.h"
#include "gd/aspect/GdAspectLever.h"
#include "gd/aspect/GdAspectPortal.h"
#include "gd/aspect/GdAspectTravelStone.h"
#include "gd/command/GdCommandsScript.h"
#include "gd/entity/GdPlayerBase.h"
#include "gd/entity/GdScriptGroup.h"
#include "gd/entity/GdEntityImpostor.h"
#include "gd/entity/GdObject.h"
#include "gd/entity/GdObjectListener.h"
#include "gd/entity/GdTeamManager.h"
#include "gd/entity/GdBuilding.h"
#include "gd/core/GdServices.h"
#include "gd/world/GdGrass.h"
#include "gd/world/GdWorld.h"
#include "gd/world/GdWorldRegion.h"
#include "geo/TrnHeightField.h"
#include "res/ResMain.h"
#include "res/ResMeshCache.h"
#include "content/GdTestGameRecords.h"
#include "content/ResGameDataWriter.h"
#include "res/ResGenericItemID.h"
#include "res/ResItemSlot.h"
#include "content/GdTestGameData.h"
#include "support/ScriptTestGame.h"

namespace {

// Joins the two texts of each call into one entry, so a single comparison of the vector checks the
// number of calls, their order and their texts.
class CGameOverListener : public CGdPlayerBaseListener {
 public:
  void OnGameOver(CGdPlayerBase* /*player*/, const std::string& a, const std::string& b) override {
    calls.push_back(a + "|" + b);
  }
  std::vector<std::string> calls;
};

class CLeverListener : public CGdObjectListener {
 public:
  void OnLeverSwitched(CGdObject* /*object*/) override { ++switched; }
  int switched = 0;
};

// The tag must belong to an existing entity, as the pointer is followed without a check. An entity
// that is not a player makes the cast throw std::bad_cast.
CGdPlayerBase& PlayerEntity(CScriptTestGame& game, const std::string& tag) {
  return dynamic_cast<CGdPlayerBase&>(*game.Registry().GetEntityByScriptTag(tag));
}

// The first number is the receiving player's points, the second the other player's. In these cases
// a tie adds 100 to the player's own points (50 gives 150), a player far behind gets 40 percent of
// the gap (90 gives 36), one ahead gets 20 percent (90 gives 18), and one at half the other's
// points gets a quarter of the gap (500 gives 125).
TEST(ScriptCommandsTest, CatchUpCPByTheGapBetweenThePlayers) {
  struct SCase {
    uint32_t a, b, added;
  };
  const SCase cases[] = {{10, 100, 36},    {100, 10, 18},    {50, 50, 150},   {100, 1000, 360},
                         {500, 1000, 125}, {1000, 100, 180}, {250, 250, 350}, {0, 0, 100}};
  for (const SCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.a) + " vs " + std::to_string(c.b));
    EXPECT_EQ(CGdCommandsScript::ComputeCatchUpCP(c.a, c.b), c.added);
  }
  CScriptTestGame game;
  CRPGData& a = game.Player("pl_A");
  CGdCommandsScript::DoCmdScriptPlayerAddCP("pl_A", "nobody");
  // An unknown second player does not stop the command: the result is that of the 0 against 0
  // case, 100 points.
  EXPECT_EQ(a.GetCP(), 100u);
  CRPGData& b = game.Player("pl_B");
  b.AddCP(1000);
  CGdCommandsScript::DoCmdScriptPlayerAddCP("pl_A", "pl_B");
  // The player has 100 points against 1000 by now, the case that adds 360.
  EXPECT_EQ(a.GetCP(), 100u + 360u);
}

TEST(ScriptCommandsTest, GoodsAndCoinsNeverGoBelowZero) {
  CScriptTestGame game;
  game.Player("pl_A");
  CRPGData& b = game.Player("pl_B");
  CGdPlayerBase& pa = PlayerEntity(game, "pl_A");
  CGdPlayerBase& pb = PlayerEntity(game, "pl_B");
  // The commands know the team by its tag, the players by the number 7; this entry connects the
  // two.
  game.Registry().GetTeamManager()->AddTeam("tm_Red", SGdTeam{7});
  pa.SetTeam(7);
  pb.SetTeam(7);
  // The entries have to exist before the transfers, because a transfer changes an existing entry
  // and does not create one.
  pa.AddGoodEntry(1, 300);
  pb.AddGoodEntry(1, 150);

  CGdCommandsScript::DoCmdScriptPlayerTransferGood("pl_A", 1, -200);
  EXPECT_EQ(pa.GetGoodAmount(1), 100u);
  // The amount is taken from every member in full and not shared out: 100 - 120 stops at 0, 150 -
  // 120 leaves 30.
  CGdCommandsScript::DoCmdScriptTeamTransferGood("tm_Red", 1, -120);
  EXPECT_EQ(pa.GetGoodAmount(1), 0u);
  EXPECT_EQ(pb.GetGoodAmount(1), 30u);
  CGdCommandsScript::DoCmdScriptPlayerTransferGood("pl_B", 1, -500);
  EXPECT_EQ(pb.GetGoodAmount(1), 0u);
  // A good the player keeps no entry of stays without one.
  CGdCommandsScript::DoCmdScriptPlayerTransferGood("pl_B", 2, 30);
  EXPECT_EQ(pb.GetGoodAmount(2), 0u);
  EXPECT_EQ(pb.GetGoods().count(2), 0u);

  b.AddCoins(300);
  // 500 from 300 leaves 0 and no debt, so the 40 coins added next are all there.
  CGdCommandsScript::DoCmdScriptPlayerSubMoney("pl_B", 500);
  EXPECT_EQ(b.GetCoins(), 0u);
  CGdCommandsScript::DoCmdScriptPlayerAddMoney("pl_B", 40);
  EXPECT_EQ(b.GetCoins(), 40u);
}

// The player command counts once per player, while the team command reaches the same player again,
// with empty texts.
TEST(ScriptCommandsTest, PlayerGameOverOnceTeamGameOverAlways) {
  CScriptTestGame game;
  game.Player("pl_A");
  CGdPlayerBase& pa = PlayerEntity(game, "pl_A");
  game.Registry().GetTeamManager()->AddTeam("tm_Red", SGdTeam{7});
  pa.SetTeam(7);
  CGameOverListener listener;
  pa.AddListener(&listener, "test");
  CGdCommandsScript::DoCmdScriptPlayerGameOver("pl_A", "focus", "text");
  CGdCommandsScript::DoCmdScriptPlayerGameOver("pl_A", "again", "again");
  CGdCommandsScript::DoCmdScriptTeamGameOver("tm_Red");
  CGdCommandsScript::DoCmdScriptTeamGameOver("tm_Unknown");
  // The second player call and the unknown team leave no entry; the lone "|" comes from the team
  // command.
  EXPECT_EQ(listener.calls, (std::vector<std::string>{"focus|text", "|"}));
  EXPECT_EQ(pa.GetGameOver(), 1u);
  // The listener is destroyed before the game, so the player must let go of it first.
  pa.RemoveListener(&listener);
}

TEST(ScriptCommandsTest, TakeItemEmptiesStacksInTheirOrder) {
  CScriptTestGame game;
  CRPGData& rpg = game.Player("pl_A");
  CRPGInventoryBase& items = rpg.GetInventory().GetItems();
  // Two stacks of the same item, 3 and 4 pieces, and a stack of 9 of another item with the same
  // type.
  items.SetSlot(0, CResItemSlot(3, 7, CResGenericItemID(), 3));
  items.SetSlot(1, CResItemSlot(3, 7, CResGenericItemID(), 4));
  items.SetSlot(2, CResItemSlot(3, 8, CResGenericItemID(), 9));

  EXPECT_EQ(CGdCommandsScript::PlayerHasItem("pl_A", 3, 7, 7, 0, 0), 1u);
  EXPECT_EQ(CGdCommandsScript::PlayerHasItem("pl_A", 3, 7, 8, 1, 1), 0u);
  // Of the 5 pieces, slot 0 gives 3 and disappears, slot 1 gives 2 and keeps 2. Slot 2 holds item
  // 8 and is not touched.
  CGdCommandsScript::DoCmdScriptPlayerTakeItem("pl_A", 3, 7, 5);
  EXPECT_FALSE(items.GetAllSlots().count(0));
  EXPECT_EQ(items.GetSlot(1).Count, 2u);
  EXPECT_EQ(items.GetSlot(2).Count, 9u);
  // More than there is takes everything there is.
  CGdCommandsScript::DoCmdScriptPlayerTakeItem("pl_A", 3, 7, 50);
  EXPECT_FALSE(items.GetAllSlots().count(1));
  // The item is given as a range of ids: item 8 in slot 2 lies within 8 to 9.
  EXPECT_EQ(CGdCommandsScript::PlayerHasItem("pl_A", 3, 8, 9, 0, 0), 1u);
}

TEST(ScriptCommandsTest, PlayersOnlyCommandsIgnoreOtherEntities) {
  CScriptTestGame game;
  CRPGData& rpg = game.Player("pl_A");
  game.Figure("gd_Figure");
  // Read before the commands, so that the check below compares with the level the player started
  // with.
  const uint16_t level = rpg.GetAvatarLevel();
  CGdCommandsScript::DoCmdScriptGiveAvatarXP("gd_Figure", 100000);
  CGdCommandsScript::DoCmdScriptPlayerAddMoney("gd_Figure", 5);
  CGdCommandsScript::DoCmdScriptPlayerAddMoney("unknown", 5);
  EXPECT_EQ(rpg.GetAvatarLevel(), level);
  EXPECT_EQ(rpg.GetCoins(), 0u);
  // The player was given no avatar figure in this test, and that counts as dead. So does a tag
  // that belongs to no player.
  EXPECT_TRUE(CGdCommandsScript::IsAvatarDead("pl_A"));
  EXPECT_TRUE(CGdCommandsScript::IsAvatarDead("gd_Figure"));
  EXPECT_EQ(CGdCommandsScript::DoCmdScriptHealthCompare("pl_A"), 1u);
}

TEST(ScriptCommandsTest, VanishRemovesTheFiguresOfAGroupAndLeavesTheRest) {
  CScriptTestGame game;
  game.Player("pl_A");
  CTestFigure* figure = game.Figure("gd_Figure");
  // The id is kept because the figure is gone after the command and its pointer must not be used
  // any more.
  const uint32_t id = figure->GetId();
  auto* group = GdTestSpawn<CGdScriptGroup>("grp_All");
  // The group mixes a figure with a player. The command goes through both tags and removes the
  // figure, while the player entity stays.
  group->AddTag("gd_Figure");
  group->AddTag("pl_A");
  CGdCommandsScript::DoCmdScriptFigureVanish("grp_All");
  EXPECT_EQ(game.Registry().GetEntity(id), nullptr);
  EXPECT_NE(game.Registry().GetEntityByScriptTag("pl_A"), nullptr);
}

TEST(ScriptCommandsTest, DialogEnableMakesAnImportantDialogWhereThereIsNone) {
  CScriptTestGame game;
  CTestFigure* figure = game.Figure("gd_Talker");
  // The figure has no dialog yet. Even a call that switches off creates one, of type 2, and leaves
  // it disabled.
  CGdCommandsScript::DoCmdScriptDialogEnable("gd_Talker", 0);
  const auto* dialog = static_cast<const CGdAspectDialog*>(figure->GetAspect(kGdAspectTypeDialog));
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->GetType(), 2u);
  EXPECT_EQ(dialog->IsEnabled(), 0u);
  CGdCommandsScript::DoCmdScriptSetDialog("gd_Talker", 5);
  // Read through the pointer fetched before: the command changes the existing dialog and does not
  // put a new one in its place.
  EXPECT_EQ(dialog->GetType(), 5u);
  CGdCommandsScript::DoCmdScriptDialogEnable("gd_Talker", 1);
  EXPECT_EQ(dialog->IsEnabled(), 1u);
}

TEST(ScriptCommandsTest, CombatAndPortalsSwitchOffAndOnInANestedWay) {
  // Declared before the game and therefore destroyed after it, so the object types stay available
  // as long as the game has objects.
  CTestGameData data;
  CScriptTestGame game;
  CTestFigure* figure = game.Figure("gd_Fighter");
  auto* combat = new CGdAspectCombat(figure);
  CGdCommandsScript::DoCmdScriptCombatSwitch(figure->GetId(), 0);
  CGdCommandsScript::DoCmdScriptCombatSwitch(figure->GetId(), 0);
  CGdCommandsScript::DoCmdScriptCombatSwitch(figure->GetId(), 1);
  // Two switch-offs and one switch-on leave 1, so combat is still off; the next switch-on brings
  // it to 0.
  EXPECT_EQ(combat->GetSwitchOffCount(), 1);
  CGdCommandsScript::DoCmdScriptCombatSwitch(figure->GetId(), 1);
  EXPECT_EQ(combat->GetSwitchOffCount(), 0);
  // An unmatched switch-on never takes the count below zero.
  CGdCommandsScript::DoCmdScriptCombatSwitch(figure->GetId(), 1);
  EXPECT_EQ(combat->GetSwitchOffCount(), 0);

  auto* object = GdTestSpawn<CGdObject>(gdtest::kPortalType, CGeoVector3(5.0f, 0.0f, 5.0f), 0.0f);
  // The aspect attaches itself to the object it is given, so the pointer need not be kept. From
  // here on the commands find the object by this tag.
  new CGdAspectNPCTag(object, "ob_Portal");
  const auto* portal = static_cast<const CGdAspectPortal*>(object->GetAspect(kGdAspectTypePortal));
  ASSERT_NE(portal, nullptr);
  CGdCommandsScript::DoCmdScriptPortalDisable("ob_Portal");
  CGdCommandsScript::DoCmdScriptPortalDisable("ob_Portal");
  CGdCommandsScript::DoCmdScriptPortalEnable("ob_Portal");
  // Portals nest like combat: after two disables, one enable is not enough, and the second one
  // opens the portal.
  EXPECT_FALSE(portal->IsEnabled());
  CGdCommandsScript::DoCmdScriptPortalEnable("ob_Portal");
  EXPECT_TRUE(portal->IsEnabled());
  // A figure under the tag is no portal: nothing happens.
  CGdCommandsScript::DoCmdScriptPortalDisable("gd_Fighter");
  EXPECT_EQ(combat->GetSwitchOffCount(), 0);
}

TEST(ScriptCommandsTest, ALeverToItsOwnStateNotifiesNobodyAndImpostorsChangeTheFirstMatch) {
  CTestGameData data;
  CScriptTestGame game;
  game.Main();
  auto* object = GdTestSpawn<CGdObject>(gdtest::kObjectType, CGeoVector3(5.0f, 0.0f, 5.0f), 0.0f);
  new CGdAspectNPCTag(object, "ob_Lever");
  const auto* lever = new CGdAspectLever(object, CGdAspectLever::kTypeSwitch);
  CLeverListener heard;
  object->AddListener(&heard, "test");
  // Asks for the state the lever already has, which must not reach the listener. The next call
  // asks for another state and is heard once.
  CGdCommandsScript::DoCmdScriptLeverSwitchState("ob_Lever", lever->GetSwitchState());
  EXPECT_EQ(heard.switched, 0);
  CGdCommandsScript::DoCmdScriptLeverSwitchState("ob_Lever", lever->GetSwitchState() + 1);
  EXPECT_EQ(heard.switched, 1);
  object->RemoveListener(&heard);

  SGdImpostorDesc desc;
  desc.Name = "far_hills";
  auto* first = GdTestSpawn<CGdEntityImpostor>(desc);
  auto* second = GdTestSpawn<CGdEntityImpostor>(desc);
  // Both impostors carry the same tag on purpose. The command changes the first one found and
  // leaves the second visible.
  new CGdAspectNPCTag(first, "im_Hills");
  new CGdAspectNPCTag(second, "im_Hills");
  CGdCommandsScript::DoCmdScriptImpostorModify("im_Hills", 0);
  EXPECT_EQ(first->GetVisible(), 0u);
  EXPECT_EQ(second->GetVisible(), 1u);
}

// Exactly one of the two avatars dies in each case. The pairs 50/50 and 49/50 sit on both sides of
// the border: a single percent less is enough to make the first player's avatar the victim.
TEST(ScriptCommandsTest, AvatarKillTakesTheLowerHealthAndOnATieTheSecond) {
  struct SCase {
    uint8_t a, b;
    bool aDies;
  };
  const SCase cases[] = {{50, 50, false}, {40, 60, true}, {60, 40, false}, {49, 50, true}};
  for (const SCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.a) + " vs " + std::to_string(c.b));
    // Every case gets a game of its own, because the command kills a figure and the tags are used
    // again.
    CScriptTestGame game;
    uint32_t ids[2] = {};
    const uint8_t percents[2] = {c.a, c.b};
    const char* tags[2] = {"pl_A", "pl_B"};
    for (int i = 0; i < 2; ++i) {
      game.Player(tags[i]);
      // The avatar has no tag; the command reaches it through the id that the player stores below.
      CTestFigure* avatar = game.Figure("");
      (new CGdAspectHealth(avatar, 100.0f, 0.0f, 0.0f))->SetCurrentPercent(percents[i]);
      new CGdAspectAttackable(avatar);
      PlayerEntity(game, tags[i]).SetAvatarFigure(avatar->GetId());
      ids[i] = avatar->GetId();
    }
    CGdCommandsScript::DoCmdScriptAvatarKill("pl_A", "pl_B");
    // Looks the figure up by id each time, as the killed one may have left the registry. A missing
    // figure counts as dead.
    const auto alive = [&](uint32_t id) {
      const auto* figure = dynamic_cast<const CGdFigure*>(game.Registry().GetEntity(id));
      return figure && figure->IsAlive();
    };
    EXPECT_EQ(alive(ids[0]), !c.aDies);
    EXPECT_EQ(alive(ids[1]), c.aDies);
  }
}

TEST(ScriptCommandsTest, ChangeObjectToItsOwnTypeOnlyTurnsItAndEveryStoneOfAGroupIsClaimed) {
  CTestGameData data;
  CScriptTestGame game;
  game.Player("pl_A");
  auto* object = GdTestSpawn<CGdObject>(gdtest::kObjectType, CGeoVector3(5.0f, 0.0f, 5.0f), 0.0f);
  new CGdAspectNPCTag(object, "ob_O");
  const uint32_t id = object->GetId();
  // The type is the one the object already has, so the object and its id stay. The angle 1.5 is
  // taken over, but the new place (20, 20) is not: x remains 5.
  CGdCommandsScript::DoCmdScriptChangeObject("ob_O", gdtest::kObjectType, SGdPoint2{20.0f, 20.0f}, 1.5f);
  ASSERT_EQ(game.Registry().GetEntityByScriptTag("ob_O"), object);
  EXPECT_EQ(object->GetId(), id);
  EXPECT_FLOAT_EQ(object->GetYaw(), 1.5f);
  EXPECT_EQ(object->GetPosition().x, 5.0f);

  auto* group = GdTestSpawn<CGdScriptGroup>("grp_Stones");
  const CGdAspectTravelStone* stones[2] = {};
  for (int i = 0; i < 2; ++i) {
    const std::string tag = "ts_" + std::to_string(i);
    auto* stone = GdTestSpawn<CGdObject>(gdtest::kTravelStoneType, CGeoVector3(30.0f + 10.0f * i, 0.0f, 30.0f), 0.0f);
    new CGdAspectNPCTag(stone, tag);
    // The group lists tags, not objects, so every stone needs a tag of its own.
    group->AddTag(tag);
    stones[i] = static_cast<const CGdAspectTravelStone*>(stone->GetAspect(kGdAspectTypeTravelStone));
    ASSERT_NE(stones[i], nullptr);
  }
  CGdCommandsScript::DoCmdScriptPlayerAddTravelStone("pl_A", "grp_Stones");
  // Unlike the impostor command, which stops at the first match, this one claims all stones of the
  // group.
  EXPECT_NE(stones[0]->IsClaimed(), 0u);
  EXPECT_NE(stones[1]->IsClaimed(), 0u);
}

TEST(ScriptCommandsTest, PlayerChangeTeamMovesDeadFiguresTooAndEmptiesHateLists) {
  CScriptTestGame game;
  game.Player("pl_A");
  CGdPlayerBase& player = PlayerEntity(game, "pl_A");
  player.SetTeam(2);
  game.Registry().GetTeamManager()->AddTeam("tm_Red", SGdTeam{7});
  CTestFigure* alive = game.Figure("gd_Alive");
  CTestFigure* dead = game.Figure("gd_Dead");
  CTestFigure* stranger = game.Figure("gd_Stranger", 9.0f, 9.0f);
  // The owner id is what makes these two figures the player's. The stranger gets no owner and must
  // keep its team.
  for (CTestFigure* own : {alive, dead}) {
    own->SetOwnerId(player.GetId());
    own->SetTeam(2);
  }
  dead->alive = false;
  stranger->SetTeam(4);
  auto* ownHate = new CGdAspectHate(alive);
  auto* strangerHate = new CGdAspectHate(stranger);
  // Hate is set up in both directions, because the change of team must clear the lists of the
  // player's own figures and also those of others that hate them.
  ownHate->AddHate(stranger->GetRef(), 10.0f);
  strangerHate->AddHate(alive->GetRef(), 10.0f);

  // With an unknown team the command does nothing at all: the player's team and the hate lists
  // stay as they are.
  CGdCommandsScript::DoCmdScriptPlayerChangeTeam("pl_A", "tm_Unknown");
  EXPECT_EQ(player.GetTeam(), 2);
  EXPECT_TRUE(ownHate->HasHate());

  CGdCommandsScript::DoCmdScriptPlayerChangeTeam("pl_A", "tm_Red");
  EXPECT_EQ(player.GetTeam(), 7);
  EXPECT_EQ(alive->GetTeam(), 7);
  // The dead figure follows to the new team as well, so the command must not pass over figures
  // that are not alive.
  EXPECT_EQ(dead->GetTeam(), 7);
  EXPECT_EQ(stranger->GetTeam(), 4);
  EXPECT_FALSE(ownHate->HasHate());
  EXPECT_FALSE(strangerHate->HasHate());
}

// Roaming switched on a player's tag stops the player's avatar where it is
// (both its walk speeds); tagged figures get or lose their roaming.
TEST(ScriptCommandsTest, RoamingOnAPlayerStopsItsAvatar) {
  CScriptTestGame game;
  game.Player("pl_R");
  auto* player = dynamic_cast<CGdPlayerBase*>(game.Registry().GetEntityByScriptTag("pl_R"));
  ASSERT_NE(player, nullptr);
  CTestFigure* avatar = game.Figure("");
  avatar->SetWalkSpeedCurrent(2.0f, false);
  avatar->SetWalkSpeedCurrent(2.0f, false);
  // This link has to exist before the command below, which is given the player's tag and finds the
  // avatar through it.
  player->SetAvatarFigure(avatar->GetId());
  CGdCommandsScript::DoCmdScriptFigureRoamingEnable("pl_R", 0);
  EXPECT_EQ(avatar->GetWalkSpeedCurrent(), 0.0f);
  CTestFigure* walker = game.Figure("gd_W");
  // A figure's own tag takes the other path: roaming is an aspect that the command adds with 1 and
  // removes with 0.
  CGdCommandsScript::DoCmdScriptFigureRoamingEnable("gd_W", 1);
  EXPECT_TRUE(walker->HasAspect(kGdAspectTypeRoam));
  CGdCommandsScript::DoCmdScriptFigureRoamingEnable("gd_W", 0);
  EXPECT_FALSE(walker->HasAspect(kGdAspectTypeRoam));
}

// The test game data with a headquarters of the house model's shape (a 4 m
// square), written into the game's folder while it lives.
class CModelledHeadquartersData {
 public:
  // The stock files are written first, so that the changed records and the model written after
  // them are what remains in the folder.
  explicit CModelledHeadquartersData(const CTestTempFolder& folder) {
    for (const auto& [path, content] : gdtest::GameDataFiles()) folder.WriteFile(path, content);
    resbuild::GameData records = gdtest::GameDataRecords();
    for (resbuild::BuildingRTS& b : records.buildingsRTS) {
      // Just the headquarters gets the model; the other buildings keep their records.
      if (b.base.buildingType != gdtest::kHeadquarters) continue;
      resbuild::Model model;
      model.kind = 1;
      model.fileName = "models/headquarters";
      b.base.models = {model};
    }
    folder.WriteFile(resbuild::DataFile("base", "GameData.cff"), resbuild::GameDataFile(records));
    folder.WriteFile("models/headquarters.drs", GdTestBuildingModel(2, 3, 8));
    // Both hold data loaded earlier and would go on serving it. They are dropped after the files
    // are written, and Instance() then builds the game data again.
    CResMeshCache::Destroy();
    CResMain::Destroy();
    CResMain::Instance();
  }
  // Drops the loaded data once more, so that a later test does not meet this headquarters model.
  ~CModelledHeadquartersData() {
    CResMeshCache::Destroy();
    CResMain::Destroy();
  }
};

// A headquarters that a map script spawns stands on levelled ground without
// grass under it, as one read from the map does.
TEST(ScriptCommandsTest, AHeadquartersSpawnedByAMapScriptLevelsItsGroundAndClearsItsGrass) {
  // The game comes first here, because the data is written into its folder.
  CScriptTestGame game;
  const CModelledHeadquartersData data(game.Folder());
  CGdWorld& world = *game.Registry().GetWorld();
  {
    // Rough ground, grass everywhere.
    CGdWorldRegion region = world.MakeRegion();
    const CTrnHeightField& field = world.GetHeightField();
    for (uint32_t r = 0; r < field.GetRows(); ++r) {
      for (uint32_t c = 0; c < field.GetColumns(); ++c) {
        // Gives heights from 0 to 4 in which direct neighbours always differ, by column and by
        // row: vertex (13, 13) gets 130 % 5 = 0, (14, 13) gets 137 % 5 = 2 and (13, 14) gets 133 %
        // 5 = 3.
        region.SetHeight(static_cast<float>(c), static_cast<float>(r), static_cast<float>((c * 7 + r * 3) % 5));
      }
    }
    // The heights are collected in the region first and reach the world with this call.
    world.ApplyRegion(region);
    CGdBitGrid& stencil = world.GetGrass().GetStencil();
    for (uint32_t y = 0; y < field.GetRows(); ++y) {
      for (uint32_t x = 0; x < field.GetColumns(); ++x) stencil.Set(x, y, true);
    }
  }
  // The 4 m square at (20, 20) covers the vertices 13 to 15 each way.
  const auto heights = [&] {
    std::vector<float> all;
    for (uint32_t r = 13; r <= 15; ++r) {
      for (uint32_t c = 13; c <= 15; ++c) all.push_back(world.GetHeightField().GetSample(c, r));
    }
    return all;
  };
  // Makes sure that the ground is uneven at the start; on flat ground the check for levelling
  // would pass without any levelling.
  ASSERT_NE(heights(), std::vector<float>(9, heights()[0]));
  // A reference to the world's own grid and not a copy, so the checks at the end see what the
  // building changed.
  const CGdBitGrid& grass = world.GetGrass().GetStencil();
  ASSERT_TRUE(grass.Get(14, 14));
  game.Run(R"(
local s = ScriptMain:CreateStateMachine("hq", 0):AddState("s")
s:AddTransition("t", s):AddAction(CScriptActionSpawnHQ(0, 20, 20, "tm_Red", "pk_Home", "", 1))
)");
  // Run only sets up the machine; the building is expected after this step, in which the
  // transition and its action are carried out.
  game.Step();
  CGdEntityIterator it(game.Registry(), kGdCategoryBuilding);
  const CGdEntity* headquarters = it.Next();
  ASSERT_NE(headquarters, nullptr);
  EXPECT_EQ(static_cast<const CGdBuilding*>(headquarters)->GetTypeId(), gdtest::kHeadquarters);
  // Levelled means that all nine vertices have the height of the first, whatever that height is.
  EXPECT_EQ(heights(), std::vector<float>(9, heights()[0])) << "levelled";
  EXPECT_FALSE(grass.Get(14, 14));
  EXPECT_TRUE(grass.Get(3, 3)) << "only under the building";
}

// An object that a map script places moves the walking figures that no
// longer fit on the ground it blocks, whether the script tags it or not.
TEST(ScriptCommandsTest, AnObjectPlacedByAMapScriptFreesTheFiguresStuckInItTagOrNot) {
  // The empty string stands for an object that the script leaves without a tag.
  for (const char* tag : {"ob_Rock", ""}) {
    SCOPED_TRACE(tag);
    CTestGameData data;
    CScriptTestGame game(CTestPathGrid::Create);
    // The figure stands 0.2 m from where the object will be placed, well inside the blocked
    // circle.
    CTestFigure* stuck = game.Figure("gd_Stuck", 10.2f, 10.0f);
    // A figure of radius class 0 would fit even on ground with clearance 0 and would never count
    // as stuck.
    ASSERT_GT(stuck->GetRadiusClass(), 0);
    auto* grid = static_cast<CTestPathGrid*>(GetGdPathGrid());
    // The ground within 1.5 m of the object's place is blocked.
    grid->clearance = [](const CGeoVector3& p) -> uint8_t {
      // Compares squares to do without a root: 2.25 is 1.5 m squared. The figure's start gives 0.2
      // * 0.2 = 0.04 and so clearance 0; outside the circle it is 255, enough for any radius
      // class.
      const float dx = p.x - 10.0f;
      const float dz = p.z - 10.0f;
      return dx * dx + dz * dz < 2.25f ? 0 : 255;
    };
    game.Run(std::string(R"(
local s = ScriptMain:CreateStateMachine("place", 0):AddState("s")
s:AddTransition("t", s):AddAction(CScriptActionPlaceObject()") +
             std::to_string(gdtest::kObjectType) + ", 10, 10, 0, \"" + tag + "\"))\n");
    game.Step();
    // The figure must now stand where its radius fits, wherever the command chose to put it.
    EXPECT_GE(grid->GetClearance(stuck->GetPosition()), stuck->GetRadiusClass());
    const float dx = stuck->GetPosition().x - 10.0f;
    const float dz = stuck->GetPosition().z - 10.0f;
    // 9 is 3 m squared, twice the blocked radius measured from the object.
    EXPECT_LT(dx * dx + dz * dz, 9.0f) << "moved no farther than it must";
  }
}

// Objects that scripts place or change in a running game are the game's own
// objects: a savegame brings each back under its tag with its type, place and
// roles (lever, portal, travel stone).
TEST(ScriptCommandsTest, ObjectsPlacedOrChangedInARunningGameComeBackFromASavegame) {
  CTestGameData data;
  CScriptTestGame game;
  const uint32_t types[] = {gdtest::kObjectType, gdtest::kGateType, gdtest::kSwitchType, gdtest::kPortalType,
                            gdtest::kTravelStoneType};
  std::vector<std::string> tags;
  for (uint32_t type : types) {
    tags.push_back("ob_" + std::to_string(type));
    // The tag is added to the list before this call, so the size starts at 1 and the objects stand
    // at x = 4, 8, 12, 16 and 20.
    CGdCommandsScript::DoCmdScriptPlaceObject(type, SGdPoint2{4.0f * static_cast<float>(tags.size()), 6.0f}, 0.5f,
                                              tags.back());
  }
  // Turns the first object into a portal. Its tag still carries the number of the old type, so the
  // tag no longer tells what the object is.
  CGdCommandsScript::DoCmdScriptChangeObject("ob_" + std::to_string(gdtest::kObjectType), gdtest::kPortalType,
                                             SGdPoint2{25.0f, 25.0f}, 1.0f);
  // Type and checksum together stand for an object, so the states before and after the load can be
  // compared as plain values.
  struct SSeen {
    uint32_t type;
    uint32_t crc;
    bool operator==(const SSeen&) const = default;
  };
  // Finds the objects by tag on each call and keeps no pointers, since loading a savegame replaces
  // the entities.
  const auto seen = [&] {
    std::vector<SSeen> all;
    for (const std::string& tag : tags) {
      auto* object = dynamic_cast<CGdObject*>(game.Registry().GetEntityByScriptTag(tag));
      if (!object) {
        ADD_FAILURE() << tag << " is not an object";
        continue;
      }
      CBaseChecksum32 crc;
      object->ComputeChecksum(crc);
      all.push_back({object->GetType(), crc.GetValue()});
    }
    return all;
  };
  const std::vector<SSeen> before = seen();
  // Guards the access to the first entry and makes sure that no object was missing before the
  // save; otherwise two equally short lists could match.
  ASSERT_EQ(before.size(), 5u);
  EXPECT_EQ(before[0].type, gdtest::kPortalType);

  const std::string save = game.Folder() / "placed.sav";
  game.Save(save);
  game.Load(save);
  EXPECT_EQ(seen(), before);
  const auto* portal = game.Registry().GetEntityByScriptTag(tags[0]);
  ASSERT_NE(portal, nullptr);
  // Index 0 is the object changed into a portal, 2 the switch and 4 the travel stone, in the order
  // of the types above. Their roles must be back as aspects, not just their type numbers.
  EXPECT_TRUE(portal->HasAspect(kGdAspectTypePortal));
  EXPECT_TRUE(game.Registry().GetEntityByScriptTag(tags[2])->HasAspect(kGdAspectTypeLever));
  EXPECT_TRUE(game.Registry().GetEntityByScriptTag(tags[4])->HasAspect(kGdAspectTypeTravelStone));
}

}  // namespace
