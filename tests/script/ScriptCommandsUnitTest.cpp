// The script commands and actions that make, change and remove figures of the
// game data's units: unit changes, gotos across sectors, kits, the
// strategy-unit kill, respawns, spawns to a player, heroes and atmospheres.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/BaseMemoryStream.h"
#include "base/DbgLogger.h"
#include "gd/aspect/GdAspectHealth.h"
#include "gd/aspect/GdAspectLoot.h"
#include "gd/aspect/GdAspectPlayerKit.h"
#include "gd/aspect/GdCombatHelpers.h"
#include "gd/core/GdServices.h"
#include "gd/command/GdCommandsScript.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdPlayerBase.h"
#include "gd/entity/GdRPGScript.h"
#include "gd/entity/GdTeamManager.h"
#include "gd/job/GdJobChainGoto.h"
#include "gd/job/GdJobManager.h"
#include "gd/world/GdEntityZone.h"
#include "res/ResUnitID.h"
#include "script/actions/ScriptActionPlacement.h"
#include "script/actions/ScriptActionSpawn.h"
#include "content/GdTestGameData.h"
#include "support/GdTestCombat.h"
#include "support/ScriptTestGame.h"

namespace {

// The two ids differ in kind as well as in unit: the warrior is a strategy unit, the beast a
// non-player unit. The kill test below relies on that difference, so the kinds must not be made
// alike.
const CResUnitID kWarrior(gdtest::kUnitWarrior, CResUnitID::kKindRTS);
const CResUnitID kBeast(gdtest::kUnitBeast, CResUnitID::kKindNPC);

// Places a figure through the script command itself, so kit, team and level take the same path as
// in a map script. The order of the arguments differs from the command's: here the tag follows the
// unit and the team comes last. Callers check the result for null.
CGdFigure* Spawn(const CResUnitID& unit, const std::string& tag, float x, float z, uint16_t level = 1,
                 const std::string& kit = "", const std::string& team = "") {
  return CGdCommandsScript::DoCmdScriptSpawnUnit(unit, team, {x, z}, tag, kit, level, {}, 0);
}

// Gives null both when no entity has the tag and when the entity is not a figure, so a null result
// alone does not tell the two apart.
CGdFigure* Tagged(CScriptTestGame& game, const std::string& tag) {
  return dynamic_cast<CGdFigure*>(game.Registry().GetEntityByScriptTag(tag));
}

// The player must have been made before, since the lookup is dereferenced unchecked. An entity of
// another type makes the reference cast throw std::bad_cast, which fails the test.
CGdPlayerBase& PlayerOf(CScriptTestGame& game, const std::string& tag) {
  return dynamic_cast<CGdPlayerBase&>(*game.Registry().GetEntityByScriptTag(tag));
}

// Counts lines, not occurrences: a line that holds the text twice counts once. The whole history
// is searched, so a test that expects an exact number has to start from a history without earlier
// matches.
size_t LoggedLines(const std::string& part) {
  size_t count = 0;
  for (size_t i = 0; i < CDbgLogger::Instance()->GetHistoryCount(); ++i) {
    if (CDbgLogger::Instance()->GetHistoryLine(i).find(part) != std::string::npos) ++count;
  }
  return count;
}

// Uses the checksum stream as a snapshot: two equal strings mean that nothing the entity puts into
// its checksum has changed. The size is passed along because the bytes may hold zeros, which would
// otherwise end the string early.
std::string StateBytes(CGdEntity& entity) {
  CBaseMemoryStreamOutput out;
  entity.ComputeChecksum(out);
  return std::string(reinterpret_cast<const char*>(out.GetData()), out.GetSize());
}

// Info lines reach the history while it lives (the default rules send them
// to the file only).
class CInfoLinesInHistory {
 public:
  // Keeps only a reference to the game, so the object has to be declared after the game and go
  // before it; its destructor still writes into the game's folder.
  explicit CInfoLinesInHistory(const CScriptTestGame& game) : m_game(game) {
    Rules(R"(<rule module="*" warnlevel="INFO" output="CONSOLE"/>)");
  }
  // The logger is shared by the whole process, so the rules are put back here; otherwise the info
  // lines would go on filling the history of later tests.
  ~CInfoLinesInHistory() {
    Rules(R"(<rule module="*" warnlevel="INFO" output="FILE DEBUGOUTPUT"/>)"
          R"(<rule module="*" warnlevel="WARN" output="CONSOLE"/>)");
  }

 private:
  void Rules(const std::string& rules) const {
    m_game.Folder().WriteFile("logconfig.xml", "<config><log><rules>" + rules + "</rules></log></config>");
    CDbgLogger::Instance()->LoadRules();
    // Clearing comes after the new rules are loaded, so counting starts from an empty history. The
    // destructor passes here too, which means the lines have to be counted while the object lives.
    CDbgLogger::Instance()->ClearHistory();
  }
  const CScriptTestGame& m_game;
};

// False for a figure that is dead and also for one that has left the registry, so a caller need
// not know whether a kill removes the entity at once.
bool Alive(CScriptTestGame& game, uint32_t id) {
  const auto* figure = dynamic_cast<const CGdFigure*>(game.Registry().GetEntity(id));
  return figure && figure->IsAlive();
}

TEST(ScriptCommandsUnitTest, ChangeUnitKeepsHealthAsAFractionAndLevelZeroKeepsTheLevel) {
  struct SCase {
    uint16_t level;
    uint16_t expected;
  };
  // Level 0 asks for no new level, so the 3 given at the spawn stays; 7 replaces it. Data and game
  // are made anew for each case, so the tag is free again.
  for (const SCase& c : {SCase{0, 3}, SCase{7, 7}}) {
    SCOPED_TRACE(c.level);
    CTestGameData data;
    CScriptTestGame game;
    CGdFigure* old = Spawn(kWarrior, "gd_U", 10.0f, 10.0f, 3);
    ASSERT_NE(old, nullptr);
    old->SetOwnerId(77);
    old->GetAspectHealth()->SetCurrentPercent(50);
    // Copied before the change, because the figure behind the old pointer is replaced and must not
    // be read afterwards.
    const float oldMaximum = old->GetAspectHealth()->GetMaximum();

    CGdCommandsScript::DoCmdScriptFigureChangeUnit("gd_U", gdtest::kUnitTitan, c.level);
    // Looked up again by tag: the changed figure has to answer to the name the script knows.
    CGdFigure* changed = Tagged(game, "gd_U");
    ASSERT_NE(changed, nullptr);
    EXPECT_EQ(changed->GetUnitId(), gdtest::kUnitTitan);
    EXPECT_EQ(changed->GetUnitKind(), CResUnitID::kKindRTS);
    EXPECT_EQ(changed->GetLevel(), c.expected);
    EXPECT_EQ(changed->GetOwner(), 77u);
    const CGdAspectHealth& health = *changed->GetAspectHealth();
    // Guards the checks after it. With equal maxima, copying the plain health value would give 50
    // percent as well and the test could not tell a fraction from an amount.
    EXPECT_NE(health.GetMaximum(), oldMaximum);
    EXPECT_EQ(GetPercentRounded(health), 50);
    // The tolerance of half a point leaves room for health rounded to whole points.
    EXPECT_NEAR(health.GetCurrent(), health.GetMaximum() / 2.0f, 0.5f);
  }
}

// Sector 1 left of x = 10 (sector 0 left of x = 4: ground in no rect), 2 right.
uint32_t TwoSectors(const CGeoVector3& p) { return p.x < 4.0f ? 0u : p.x < 10.0f ? 1u : 2u; }

TEST(ScriptCommandsUnitTest, AGotoWhosePointsLieInAnotherSectorGivesNoOrder) {
  struct SCase {
    float x;           // where the figure stands
    bool sameSector;   // the way points lie in its sector
    size_t logged;     // the skipped points logged
  };
  // A figure in a sector finds no free spot across the border; one off the
  // rects finds spots anywhere, and the goto check logs and skips each.
  for (const SCase& c : {SCase{6.0f, false, 0}, SCase{2.0f, false, 2}, SCase{6.0f, true, 0}}) {
    SCOPED_TRACE(c.x);
    CTestGameData data;
    CScriptTestGame game(CTestPathGrid::Create);
    // Placed while the grid is one sector: a new figure never stands off the rects.
    CGdFigure* figure = Spawn(kWarrior, "gd_W", c.x, 8.0f);
    ASSERT_NE(figure, nullptr);
    // The expected results hang on the sector of this exact x: 6 lies in sector 1 and 2 in sector
    // 0. A spawn that shifted the figure would make the case test something else.
    ASSERT_EQ(figure->GetPosition().x, c.x);
    static_cast<CTestPathGrid*>(GetGdPathGrid())->sector = TwoSectors;
    // The first pair lies in sector 1 (x of 7 and 8), the second in sector 2 (x of 13 and 15). The
    // figure at x = 2 is in neither, so both its points are skipped and two lines are logged.
    const std::vector<SGdPoint2> points = c.sameSector ? std::vector<SGdPoint2>{{7.0f, 12.0f}, {8.0f, 14.0f}}
                                                       : std::vector<SGdPoint2>{{13.0f, 12.0f}, {15.0f, 14.0f}};
    // The flag serves as a marker: it is set by hand, and finding it cleared after the command
    // shows that an order was given.
    figure->SetFlags(figure->GetFlags() | CGdFigure::kFlagHoldPosition);
    CInfoLinesInHistory info(game);
    CGdCommandsScript::DoCmdScriptCommandGoto("gd_W", points, 1.0f, 0, 0, 0);
    // Only an order resets the figure's activity (a walk needs a path
    // system, which this game lacks).
    const bool ordered = (figure->GetFlags() & CGdFigure::kFlagHoldPosition) == 0;
    EXPECT_EQ(ordered, c.sameSector);
    EXPECT_EQ(LoggedLines("cannot walk to different sector"), c.logged);
  }
}

// A map script's goto looks for free ground around a blocked way point in
// rings one figure radius apart: the first ring lies the radius (plus the
// search's 0.3 m) from the point.
TEST(ScriptCommandsUnitTest, AScriptGotoSeeksFreeGroundInRingsOfTheFiguresRadius) {
  CTestGameData data;
  CScriptTestGame game(CTestPathGrid::Create);
  // Walks go straight to their way points.
  CTestPluginScope walks;
  walks.Edit(&GdTestRegisterStraightFollowers);
  CGdFigure* figure = Spawn(kWarrior, "gd_W", 6.0f, 8.0f);
  ASSERT_NE(figure, nullptr);
  // Read from the figure rather than written as a number, so the blocked disc and the expected
  // spot both follow the test data.
  const float radius = figure->GetCylinderRadius();
  ASSERT_GT(radius, 0.0f);
  ASSERT_LT(radius, 0.7f);  // one metre rings would land elsewhere
  // The ground within the radius + 0.2 m of the way point is blocked.
  static_cast<CTestPathGrid*>(GetGdPathGrid())->clearance = [radius](const CGeoVector3& p) -> uint8_t {
    // Squared distances are compared, which needs no root. The blocked disc ends at radius + 0.2
    // and the first ring lies at radius + 0.3, so the point itself is blocked while that ring is
    // free.
    const float dx = p.x - 12.0f;
    const float dz = p.z - 12.0f;
    return dx * dx + dz * dz < (radius + 0.2f) * (radius + 0.2f) ? 0 : 255;
  };
  // The transition has no condition and leads back to its own state, so the goto runs in the first
  // step.
  game.Run(R"(
local s = ScriptMain:CreateStateMachine("go", 0):AddState("s")
local g = CScriptActionCommandGoto("gd_W", "", CScriptActionCommandGoto.Normal, 0, 0)
g:AddGotoPoint(12, 12)
s:AddTransition("t", s):AddAction(g)
)");
  game.Step();
  const CGdJobChainGoto* walk = nullptr;
  // The loop ends at the first index without a chain. The first goto chain found is kept, and
  // chains of other types are passed over.
  for (size_t i = 0; const CGdJobChain* chain = figure->GetJobManager().GetChain(i); ++i) {
    if (!walk) walk = dynamic_cast<const CGdJobChainGoto*>(chain);
  }
  ASSERT_NE(walk, nullptr);
  const std::vector<SGdPoint2>& points = walk->GetWayPoints().GetWayPoints();
  ASSERT_FALSE(points.empty());
  // The last way point is the one that replaced the blocked one. It lies straight along x from
  // (12, 12), at the distance of the first ring. With a radius of 0.5, for example, it would be at
  // x = 12.8.
  EXPECT_NEAR(points.back().x, 12.0f + radius + 0.3f, 1e-4f);
  // The y of a way point is the z of the world.
  EXPECT_NEAR(points.back().y, 12.0f, 1e-4f);
}

TEST(ScriptCommandsUnitTest, AMissingPlayerKitIsLoggedAndTheAspectMadeAnyway) {
  CTestGameData data;
  CScriptTestGame game;
  // The history is emptied before the spawn, since exactly one line is expected from it.
  CDbgLogger::Instance()->ClearHistory();
  CGdFigure* figure = Spawn(kWarrior, "gd_K", 10.0f, 10.0f, 1, "pk_Missing");
  ASSERT_NE(figure, nullptr);
  const auto* kit = static_cast<const CGdAspectPlayerKit*>(figure->GetAspect(kGdAspectTypePlayerKit));
  ASSERT_NE(kit, nullptr);
  // The aspect keeps the name that was asked for, although no such kit exists.
  EXPECT_EQ(kit->GetName(), "pk_Missing");
  EXPECT_EQ(LoggedLines("PlayerKit not found! (Unit: 30, 2 / PlayerKit: pk_Missing)"), 1u);
}

TEST(ScriptCommandsUnitTest, KillAllRTSUnitsKillsOnlyThePlayersStrategyUnitsInRange) {
  CTestGameData data;
  CScriptTestGame game;
  game.Player("pl_A");
  game.Player("pl_B");
  const uint32_t a = PlayerOf(game, "pl_A").GetId();
  const uint32_t b = PlayerOf(game, "pl_B").GetId();
  struct SCase {
    const char* what;
    CResUnitID unit;
    uint32_t owner;
    float x;
    bool dies;
  };
  // The circle has its centre at (8, 8) and a range of 5. The figures at x = 8 and x = 10 are 0
  // and 2 away, the one at x = 15 is 7 away. Each surviving case breaks one requirement only:
  // kind, owner or distance.
  const SCase cases[] = {
      {"own strategy unit", kWarrior, a, 8.0f, true},
      {"another near it", kWarrior, a, 10.0f, true},
      {"own non-player unit", kBeast, a, 8.0f, false},
      {"another player's unit", kWarrior, b, 8.0f, false},
      {"nobody's unit", kWarrior, 0, 8.0f, false},
      {"own unit out of range", kWarrior, a, 15.0f, false},
  };
  std::vector<uint32_t> ids;
  for (const SCase& c : cases) {
    CGdFigure* figure = Spawn(c.unit, "", c.x, 8.0f);
    ASSERT_NE(figure, nullptr) << c.what;
    // The owner is set after the spawn, which takes none. Ids are kept instead of pointers,
    // because the kill may destroy the figures.
    figure->SetOwnerId(c.owner);
    ids.push_back(figure->GetId());
  }
  // An unknown target leaves the stored centre as it is.
  CScriptActionKillAllRTSUnits kill;
  // The parameters by index: the player's tag, the centre's two coordinates, the range, and the
  // tag of a target.
  kill.Set(0, std::string("pl_A")).SetFloat(1, 8.0f).SetFloat(2, 8.0f).SetFloat(3, 5.0f).Set(4, std::string("gd_None"));
  kill.Execute();
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(Alive(game, ids[i]), !cases[i].dies) << cases[i].what;
}

TEST(ScriptCommandsUnitTest, ARespawnTakesTheStoredUnitWhateverItsConstructorSaid) {
  CTestGameData data;
  CScriptTestGame game;
  game.Player("pl_A");
  game.Registry().GetTeamManager()->AddTeam("tm_Red", SGdTeam{7});
  CGdFigure* original = Spawn(kWarrior, "gd_Boss", 10.0f, 10.0f, 4, "pk_K", "tm_Red");
  ASSERT_NE(original, nullptr);
  auto* loot = new CGdAspectLoot(original);
  loot->AddLootEntries({SGdLootEntry{100, 3, 300, 0, 0}});
  // Has to come after the loot is attached and before the figure vanishes: the respawn can only
  // bring back what was stored here.
  game.Script().RecordUnitInformation("gd_Boss", *original);
  CGdCommandsScript::DoCmdScriptFigureVanish("gd_Boss");
  // Makes sure that the later lookup cannot find the original figure.
  ASSERT_EQ(Tagged(game, "gd_Boss"), nullptr);

  CScriptActionSpawnNPC respawn(CScriptActionSpawnNPC::kTypeRespawn);
  respawn.m_tag = "gd_boss";  // any letter case
  respawn.m_x = 20.0f;
  respawn.m_y = 20.0f;
  respawn.m_playerTag = "pl_A";
  // The offset, and the unit, kit and level in the next line, all differ from the stored ones. Any
  // of them leaking into the respawn would show: level 9 or 13 instead of 4, a beast instead of a
  // warrior.
  respawn.m_levelOffset = 9;
  respawn.m_info = SScriptUnitInformation(2, kBeast, "pk_Other", 9, 0.0f);
  respawn.Execute();

  CGdFigure* back = Tagged(game, "gd_boss");
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->GetUnitId(), gdtest::kUnitWarrior);
  EXPECT_EQ(back->GetUnitKind(), CResUnitID::kKindRTS);
  EXPECT_EQ(back->GetLevel(), 4);
  // The number 7 is what the name tm_Red was registered with, so the team came back with the
  // figure.
  EXPECT_EQ(back->GetTeam(), 7);
  const auto* kit = static_cast<const CGdAspectPlayerKit*>(back->GetAspect(kGdAspectTypePlayerKit));
  ASSERT_NE(kit, nullptr);
  EXPECT_EQ(kit->GetName(), "pk_K");
  const auto* backLoot = static_cast<const CGdAspectLoot*>(back->GetAspect(kGdAspectTypeLoot));
  ASSERT_NE(backLoot, nullptr);
  EXPECT_EQ(backLoot->GetLootTable(), (std::vector<SGdLootEntry>{SGdLootEntry{100, 3, 300, 0, 0}}));
}

TEST(ScriptCommandsUnitTest, SpawnRTSToPlayerHandsItsKitOverEvenWithCountZero) {
  for (const uint32_t count : {0u, 2u}) {
    SCOPED_TRACE(count);
    CTestGameData data;
    CScriptTestGame game;
    game.Player("pl_A");
    CGdPlayerBase& player = PlayerOf(game, "pl_A");
    player.SetTeam(3);
    // A member of the kit placed before: only a kit made and handed over
    // brings it to the player.
    CGdFigure* member = Spawn(kBeast, "gd_Member", 20.0f, 20.0f, 1, CScriptActionSpawnRTSToPlayer::kDummyKit);
    ASSERT_NE(member, nullptr);
    // Noted after the member was placed and before the action runs, so that the ids handed out by
    // the action lie above it.
    const uint32_t highest = game.Registry().GetHighestId();
    CScriptActionSpawnRTSToPlayer spawn;
    spawn.m_x = 12.0f;
    spawn.m_y = 12.0f;
    spawn.m_playerTag = "pl_A";
    spawn.m_count = count;
    spawn.m_info = SScriptUnitInformation(0, kWarrior, CScriptActionSpawnRTSToPlayer::kDummyKit, 1, 0.0f);
    spawn.Execute();
    // The kit used for handing over must not stay behind under its tag.
    EXPECT_EQ(game.Registry().GetEntityByScriptTag(CScriptActionSpawnRTSToPlayer::kDummyKit), nullptr);
    uint32_t owned = 0;
    // Begins just below the noted id, so the member placed before is counted along with the new
    // figures: count 0 gives 1 and count 2 gives 3. Ids that hold no figure are passed over.
    for (uint32_t id = highest - 1; id <= game.Registry().GetHighestId(); ++id) {
      const auto* figure = dynamic_cast<const CGdFigure*>(game.Registry().GetEntity(id));
      if (!figure) continue;
      ++owned;
      EXPECT_EQ(figure->GetOwner(), player.GetId());
      EXPECT_EQ(figure->GetTeam(), 3);
      // The figures belong to the player directly and no longer carry the kit that brought them.
      EXPECT_FALSE(figure->HasAspect(kGdAspectTypePlayerKit));
    }
    EXPECT_EQ(owned, count + 1);
  }
}

TEST(ScriptCommandsUnitTest, HeroRemoveFindsTheHeroByItsNameInAnyLetterCase) {
  CTestGameData data;
  CScriptTestGame game;
  CRPGData& rpg = game.Player("pl_A");
  CGdCommandsScript::DoCmdScriptPlayerHeroAdd("pl_A", gdtest::kUnitHero);
  const uint16_t position = rpg.GetHeroPositionByTag("Hero");
  ASSERT_NE(position, IGdRPGScript::kNoHero);
  // The name has nothing in common with the tag, so the two removals below can show which of them
  // the command compares.
  rpg.GetHero(position).SetName(u"Verdin");
  // An ordinary test figure stands in as the hero's body. Only its id is kept, because the second
  // removal destroys it.
  const uint32_t figure = game.Figure("")->GetId();
  PlayerOf(game, "pl_A").SetHeroFigure(position, figure);

  // The hero's script tag is no name.
  CGdCommandsScript::DoCmdScriptPlayerHeroRemove("pl_A", "hero");
  EXPECT_EQ(rpg.GetHeroPositionByTag("Hero"), position);
  ASSERT_NE(game.Registry().GetEntity(figure), nullptr);

  CGdCommandsScript::DoCmdScriptPlayerHeroRemove("pl_A", "vERDIN");
  // A removal has three effects, checked in turn: the hero leaves the player's data, its figure
  // slot goes back to 0, and the figure leaves the registry.
  EXPECT_EQ(rpg.GetHeroPositionByTag("Hero"), IGdRPGScript::kNoHero);
  EXPECT_EQ(PlayerOf(game, "pl_A").GetHeroFigure(position), 0u);
  EXPECT_EQ(game.Registry().GetEntity(figure), nullptr);
}

TEST(ScriptCommandsUnitTest, TheAtmosphereActionChangesZonesOnly) {
  CScriptTestGame game;
  game.Main();
  auto* zone = GdTestSpawn<CGdEntityAtmoZone>(CGeoVector3{5, 0, 5}, CGeoBox{-1, 0, -1, 1, 1, 1}, "forest");
  // Gives the zone a script tag, by which the command finds it.
  new CGdAspectNPCTag(zone, "az_Zone");
  CTestFigure* figure = game.Figure("gd_F");
  // Taken before the command is aimed at the figure, to show that a tag naming something other
  // than a zone changes neither the figure nor the zone.
  const std::string figureState = StateBytes(*figure);

  CGdCommandsScript::DoCmdScriptAtmoZoneChangeType("gd_F", "cave", "swamp");
  EXPECT_EQ(zone->GetAtmoType(), "forest");
  EXPECT_EQ(StateBytes(*figure), figureState);

  CGdCommandsScript::DoCmdScriptAtmoZoneChangeType("az_Zone", "cave", "swamp");
  EXPECT_EQ(zone->GetAtmoType(), "cave");
  EXPECT_EQ(zone->GetAtmoTypeAlternative(), "swamp");
}

}  // namespace
