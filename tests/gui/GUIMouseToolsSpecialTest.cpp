// The special mouse tools over the game controls without a game widget: the
// build-house tool's site search and ghost, the way-point tools, the follow
// tool, the cast-spell tool and the switches between them; the spell and
// command-and-fight actions that send casts or start the cast-spell tool.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "base/BaseMemoryStream.h"
#include "gd/aspect/GdAspect.h"
#include "gd/aspect/GdAspectSpellMemory.h"
#include "gd/core/GdServices.h"
#include "gd/core/GtRandom.h"
#include "gd/entity/GdTerrain.h"
#include "gd/job/GdJobCast.h"
#include "gd/job/GdJobManager.h"
#include "gui/GUIActionCastSpell.h"
#include "gui/GUIActionCnF.h"
#include "gui/GUIActionMain.h"
#include "gui/GUIGameControls.h"
#include "gui/GUIMouseCursorManager.h"
#include "gui/GUIMouseToolBuildHouse.h"
#include "gui/GUIMouseToolCastSpell.h"
#include "gui/GUIMouseToolFollow.h"
#include "gui/GUIMouseToolSelection.h"
#include "gui/GUIMouseToolWaypoints.h"
#include "gui/GUIOrderChecks.h"
#include "gui/GUISelectionManager.h"
#include "gui/GUISelectionTestGame.h"
#include "gui/GUITestSounds.h"
#include "log/LogCmdSender.h"
#include "log/LogCommands.h"
#include "rpg/RPGFigureBase.h"
#include "support/GdTestCombat.h"
#include "support/GdTestEconomy.h"
#include "support/GdTestJobs.h"
#include "content/GdTestSpellArena.h"
#include "content/GdTestSpells.h"
#include "support/GuiTestVisualWorld.h"
#include "content/TestBytes.h"
#include "ui/UIEvent.h"

namespace {

// Checks a test sets: way points, following and casting pass or fail on demand.
class CSettableChecks : public IGUIOrderChecks {
 public:
  int CheckCmdGroupGoto(const Ids&, const std::vector<SGdPoint2>&) const override { return gotoOk; }
  int CheckCmdGroupAttack(const Ids&, const CGdTarget&) const override { return attackOk; }
  int CheckCmdGroupCollectResource(const Ids&, uint32_t) const override { return collectOk; }
  int CheckCmdGroupFollow(uint32_t, const Ids& members, uint32_t leader) const override {
    // The check refuses the only selected figure and hostile leaders.
    if (members.size() == 1 && members[0] == leader) return 0;
    return leader != refusedLeader ? 1 : 0;
  }
  int gotoOk = 1;
  int attackOk = 1;
  int collectOk = 1;
  uint32_t refusedLeader = 0;
};

class CGUISpecialToolsTest : public CGUISelectionTestGame {
 protected:
  void SetUp() override {
    CGUISelectionTestGame::SetUp();
    controls = std::make_unique<CGUIGameControls>(nullptr, s, false);
    controls->SetVisualWorld(&world);
    controls->SetOrderChecks(&checks);
    controls->ActivateSelectionTool();
    s->GetCmdSender()->SetSendObserver([this](uint32_t id, const CBaseMemoryStreamOutput& record) {
      sent.push_back({id, std::string(reinterpret_cast<const char*>(record.GetData()), record.GetSize())});
    });
  }
  void TearDown() override {
    s->GetCmdSender()->SetSendObserver(nullptr);
    controls.reset();
  }
  void Select(std::initializer_list<CGdEntity*> entities) {
    Manager().ClearSelection(kGUISlotActive);
    for (CGdEntity* e : entities) Manager().AddEntity(e, kGUISlotActive, 0, 1);
  }
  void HoverAt(float x, float z) {
    controls->SetCursorPosition(world.ScreenX(x), world.ScreenY(z));
    controls->UpdatePicking();
  }
  static CUIMouseEvent Event(int32_t kind, float x, float z, uint32_t mods = 0, int32_t wheel = 0) {
    return CUIMouseEvent(kind, {x * 10.0f, z * 10.0f}, {}, 0, mods, wheel);
  }
  // A frame with the cursor there, then the click.
  void Click(float x, float z, uint32_t mods = 0) {
    HoverAt(x, z);
    Frame();
    const CUIMouseEvent e = Event(kUIEventLeftUp, x, z, mods);
    controls->GetCurrentMouseTool()->OnClick(&e);
  }
  void RightClick(float x, float z) {
    HoverAt(x, z);
    const CUIMouseEvent e = Event(kUIEventRightUp, x, z);
    controls->GetCurrentMouseTool()->OnClick(&e);
  }
  void Frame() { controls->GetCurrentMouseTool()->Update(); }
  std::string Cursor() const { return controls->GetCursorManager().GetCursorName(); }
  // The first record sent with the id (group orders follow their members'
  // membership commands).
  std::string Record(uint32_t id) const {
    for (const auto& [i, bytes] : sent) {
      if (i == id) return bytes;
    }
    return {};
  }
  // The command group a group order names (after the player's u32).
  static uint16_t GroupOf(const std::string& record) {
    return record.size() < 6 ? 0 : uint16_t(uint8_t(record[4]) | uint8_t(record[5]) << 8);
  }
  size_t Count(uint32_t id) const {
    size_t n = 0;
    for (const auto& [i, bytes] : sent) n += i == id ? 1 : 0;
    return n;
  }
  CGUISelectionManager& Manager() { return controls->GetSelectionManager(); }

  CTestGUIVisualWorld world;
  CSettableChecks checks;
  std::unique_ptr<CGUIGameControls> controls;
  std::vector<std::pair<uint32_t, std::string>> sent;
};

// ---- build-house tool ---------------------------------------------------------------------

class CGUIBuildHouseToolTest : public CGUISpecialToolsTest {
 protected:
  void SetUp() override {
    CGUISpecialToolsTest::SetUp();
    house = std::make_unique<CTestHouseModel>();  // a 4 m square
    worker = Own(CGdFigure::kTaskWorker, 60, 60);
    Select({worker});
    tool = &controls->GetBuildHouseTool();
  }
  CGeoVector3 Find(float x, float z, bool click) {
    return tool->FindSite(human->GetId(), CGeoVector3(x, 0.0f, z), 0.0f, gdtest::kModelledHouse, false, click);
  }
  void TearDown() override {
    CGUISpecialToolsTest::TearDown();
    house.reset();
  }
  CTestFigure* worker = nullptr;
  CGUIMouseToolBuildHouse* tool = nullptr;
  std::unique_ptr<CTestHouseModel> house;
};

TEST_F(CGUIBuildHouseToolTest, FreeGroundIsTheCursorWhileHoveringAndTheSnappedCellOnAClick) {
  // (The test map's start leaves the ground near (10, 20) taken: the same
  // fractions of a cell 20 m and 10 m further on.)
  const CGeoVector3 hover = Find(30.33f, 30.05f, false);
  EXPECT_FLOAT_EQ(hover.x, 30.33f);
  EXPECT_FLOAT_EQ(hover.z, 30.05f);
  const CGeoVector3 click = Find(30.33f, 30.05f, true);
  EXPECT_FLOAT_EQ(click.x, 30.1f);
  EXPECT_FLOAT_EQ(click.y, GdTerrainHeightAt(30.1f, 29.4f));
  EXPECT_FLOAT_EQ(click.z, 29.4f);
}

TEST_F(CGUIBuildHouseToolTest, GhostAndCursorFollowTheSearchAndThePermission) {
  controls->ToggleBuildHouseTool(gdtest::kModelledHouse);
  ASSERT_TRUE(controls->IsBuildHouseToolActive());
  EXPECT_EQ(world.ghost.file, std::string(gdtest::kModelledHouseModel) + ".drs");

  // Free ground: a green ghost under the cursor.
  HoverAt(30.33f, 30.05f);
  Frame();
  EXPECT_FLOAT_EQ(world.ghost.position.x, 30.33f);
  EXPECT_FLOAT_EQ(world.ghost.position.z, 30.05f);
  EXPECT_EQ(Cursor(), "BuildHouse_Possible_Cursor");
  EXPECT_EQ(std::vector<float>(world.ghost.colour, world.ghost.colour + 4), (std::vector<float>{0.5f, 0, 1, 0}));
  EXPECT_TRUE(world.ghost.visible);

  // No free cell within 7 rings (all off the map): red at the cursor, and a click sends nothing.
  HoverAt(-10.0f, 30.0f);
  Frame();
  EXPECT_EQ(Cursor(), "BuildHouse_BadPlace_Cursor");
  EXPECT_FLOAT_EQ(world.ghost.position.x, -10.0f);
  EXPECT_EQ(std::vector<float>(world.ghost.colour, world.ghost.colour + 4), (std::vector<float>{0.5f, 1, 0, 0}));
  EXPECT_TRUE(world.ghost.visible);
  EXPECT_FALSE(tool->GetLastSite().IsSet());
  Click(-10.0f, 30.0f);
  EXPECT_EQ(Count(kLogCmdGroupBuildHouse), 0u);
  EXPECT_TRUE(controls->IsBuildHouseToolActive());

  // Beyond the map's edge no ray meets ground: after a green spot the ghost
  // goes and the cursor says no, and a click sends nothing.
  HoverAt(30.33f, 30.05f);
  Frame();
  ASSERT_EQ(Cursor(), "BuildHouse_Possible_Cursor");
  world.groundMissing = true;
  Frame();
  EXPECT_EQ(Cursor(), "BuildHouse_BadPlace_Cursor");
  EXPECT_FALSE(world.ghost.visible);
  Click(30.33f, 30.05f);
  EXPECT_EQ(Count(kLogCmdGroupBuildHouse), 0u);
  world.groundMissing = false;

  // Not permitted: hidden, and the cursor says so.
  tool->SetPermitted(0);
  HoverAt(30.33f, 30.05f);
  Frame();
  EXPECT_EQ(Cursor(), "BuildHouse_Invalid_Cursor");
  EXPECT_FALSE(world.ghost.visible);

  // Ten Ctrl notches turn the building by pi; without Ctrl the wheel zooms.
  for (int i = 0; i < 10; ++i) {
    const CUIMouseEvent wheel = Event(kUIEventMouseWheel, 10, 20, kUIModLeftCtrl, 1);
    tool->OnMouseWheel(&wheel);
  }
  EXPECT_NEAR(tool->GetAngle(), 3.1415927f, 1e-5f);
  const CUIMouseEvent zoom = Event(kUIEventMouseWheel, 10, 20, 0, 1);
  tool->OnMouseWheel(&zoom);
  EXPECT_NEAR(tool->GetAngle(), 3.1415927f, 1e-5f);

  // The selection becomes a building: the tool goes at the next frame, with its ghost.
  Select({Building(true, 40, 40)});
  Frame();
  EXPECT_EQ(controls->GetCurrentMouseTool(), &controls->GetSelectionTool());
  EXPECT_TRUE(world.ghost.file.empty());
}

TEST_F(CGUIBuildHouseToolTest, AClickOnASiteSendsTheOrderOnceAndHandsBack) {
  CGUITestSounds sounds;
  CTestWorkingFolder cwd(tmp.Path());
  tmp.WriteFile(CGUIMouseToolBuildHouse::kPlaceSound, sounds.Tone());
  controls->ToggleBuildHouseTool(gdtest::kModelledHouse);
  Click(30.33f, 30.05f);
  ASSERT_EQ(Count(kLogCmdGroupBuildHouse), 1u);
  const std::string record = Record(kLogCmdGroupBuildHouse);
  const float y = GdTerrainHeightAt(30.1f, 29.4f);
  CTestBytes golden;
  golden.U32(100).U16(GroupOf(record));  // the global player, the workers' group
  golden.F32(30.1f).F32(y).F32(29.4f).F32(0.0f).U16(gdtest::kModelledHouse);
  EXPECT_EQ(record, golden.Bytes());
  EXPECT_EQ(sounds.Plays(CGUIMouseToolBuildHouse::kPlaceSound), 1);
  EXPECT_EQ(controls->GetCurrentMouseTool(), &controls->GetSelectionTool());
  EXPECT_TRUE(world.ghost.file.empty());
}

TEST_F(CGUIBuildHouseToolTest, UnexploredGroundUnderTheFogIsNeverASite) {
  world.fogDisplayed = true;
  // Every cell of the search lies in unexplored ground: no site.
  for (int x = 20; x < 41; ++x) {
    for (int z = 20; z < 41; ++z) world.UnexploreCell(float(x), float(z));
  }
  EXPECT_TRUE(CGUIMouseToolBuildHouse::IsNullPoint(Find(30.2f, 30.2f, true)));
  world.fogDisplayed = false;
  EXPECT_FALSE(CGUIMouseToolBuildHouse::IsNullPoint(Find(30.2f, 30.2f, true)));
}

TEST_F(CGUIBuildHouseToolTest, ARememberedSiteTakenSinceIsNotAnsweredAgain) {
  const CGeoVector3 first = Find(30.2f, 30.2f, true);
  ASSERT_FALSE(CGUIMouseToolBuildHouse::IsNullPoint(first));
  // Someone stands on it now: the search answers another site, never the
  // remembered one (the search's own test pins the 2.8 m rule).
  Enemy(first.x, first.z);
  const CGeoVector3 again = Find(30.2f, 30.2f, true);
  ASSERT_FALSE(CGUIMouseToolBuildHouse::IsNullPoint(again));
  EXPECT_FALSE(again.x == first.x && again.z == first.z);
}

// ---- way-point tools ------------------------------------------------------------------

TEST_F(CGUISpecialToolsTest, WayPointToolsCollectNinePointsAndSendTheTenthWithTheirMode) {
  const struct {
    const char* name;
    void (CGUIGameControls::*toggle)();
    uint8_t mode;
    uint32_t oneWay;
    const char* cursor;
  } cases[] = {
      {"crusade", &CGUIGameControls::ToggleCrusadeTool, 3, 1, "Waypoint_Crusade_Cursor"},
      {"scout", &CGUIGameControls::ToggleScoutTool, 4, 1, "Waypoint_Scout_Cursor"},
      {"patrol", &CGUIGameControls::TogglePatrolTool, 5, 0, "Waypoint_Patrol_Cursor"},
  };
  Select({Own(CGdFigure::kTaskUnit, 10, 10), Own(CGdFigure::kTaskUnit, 12, 10)});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sent.clear();
    (controls.get()->*c.toggle)();
    auto* tool = dynamic_cast<CGUIMouseToolWaypoints*>(controls->GetCurrentMouseTool());
    ASSERT_NE(tool, nullptr);
    HoverAt(30, 30);
    Frame();
    EXPECT_EQ(Cursor(), c.cursor);
    for (int i = 0; i < 10; ++i) RightClick(20.0f + float(i), 30.0f);
    EXPECT_EQ(tool->GetWaypoints().size(), 9u);  // the tenth right click adds none
    tool->OnBroadcast(nullptr);
    EXPECT_EQ(world.waypoints.size(), 9u);
    Click(40.0f, 30.0f);
    ASSERT_EQ(Count(kLogCmdGroupGoto), 1u);
    const std::string record = Record(kLogCmdGroupGoto);
    CTestBytes golden;
    golden.U32(human->GetId()).U16(GroupOf(record)).U16(10);
    for (int i = 0; i < 9; ++i) golden.F32(20.0f + float(i)).F32(30.0f);
    golden.F32(40.0f).F32(30.0f).U8(c.mode).U32(c.oneWay).U32(0);
    EXPECT_EQ(record, golden.Bytes());
    EXPECT_EQ(controls->GetCurrentMouseTool(), &controls->GetSelectionTool());
  }
}

// Collect and attack orders ask the controls' checks, as every other order
// does: a refused check sends nothing.
TEST_F(CGUISpecialToolsTest, CollectAndAttackOrdersAskTheControlsChecks) {
  CTestFigure* worker = Own(CGdFigure::kTaskWorker, 10, 10);
  CTestFigure* soldier = Own(CGdFigure::kTaskUnit, 12, 10);
  CTestFigure* enemy = Enemy(22, 10);
  CGdObjectResource* deposit = Deposit(30, 10);
  world.Add(worker);
  world.Add(soldier);
  world.Add(enemy);
  world.Add(deposit, 2.0f);
  for (int ok : {0, 1}) {
    SCOPED_TRACE(ok);
    checks.collectOk = checks.attackOk = ok;
    sent.clear();
    Select({worker});
    HoverAt(30, 10);
    Frame();
    RightClick(30, 10);
    EXPECT_EQ(Count(kLogCmdGroupCollectResource), size_t(ok));
    Select({soldier});
    HoverAt(22, 10);
    Frame();
    EXPECT_EQ(Cursor() == "Attack_Possible_Cursor", ok == 1);
    RightClick(22, 10);
    Frame();  // an attack goes with the next frame
    EXPECT_EQ(Count(kLogCmdGroupAttack), size_t(ok));
  }
}

TEST_F(CGUISpecialToolsTest, AWayPointClickWithoutASpotSendsWhatWasCollected) {
  Select({Own(CGdFigure::kTaskUnit, 10, 10)});
  controls->ToggleCrusadeTool();
  // A right click that ends a camera drag adds nothing.
  GUICameraDrag().cameraMoved = 1;
  RightClick(25, 30);
  GUICameraDrag().cameraMoved = 0;
  // Off the map no spot is free: the order goes without a new point.
  RightClick(20, 30);
  Click(-50, 30);
  ASSERT_EQ(Count(kLogCmdGroupGoto), 1u);
  EXPECT_EQ(Record(kLogCmdGroupGoto).substr(6, 2), std::string("\x01\x00", 2));  // one point
  // Nothing collected, nowhere to go: nothing sent, the tool is left anyway.
  sent.clear();
  controls->ToggleScoutTool();
  Click(-50, 30);
  EXPECT_TRUE(sent.empty());
  EXPECT_EQ(controls->GetCurrentMouseTool(), &controls->GetSelectionTool());
}

// ---- follow tool -----------------------------------------------------------------------

TEST_F(CGUISpecialToolsTest, FollowTakesTheFigureUnderTheCursorAndSendsOnlyWhatTheCheckAccepts) {
  CTestFigure* mine = Own(CGdFigure::kTaskUnit, 10, 10);
  CTestFigure* leader = Own(CGdFigure::kTaskUnit, 30, 30);
  CTestFigure* enemy = Enemy(40, 30);
  world.Add(Building(true, 30, 30), 3.0f);  // a building nearer the eye than the figure
  world.Add(leader);
  world.Add(enemy);
  world.Add(mine);
  Select({mine});
  controls->ToggleFollowTool();
  ASSERT_EQ(controls->GetCurrentMouseTool(), &controls->GetFollowTool());
  HoverAt(30, 30);
  Frame();
  EXPECT_EQ(controls->GetFollowTool().GetHoveredFigure(), leader->GetId());
  EXPECT_EQ(Cursor(), "Follow_Possible_Cursor");

  // An enemy (the check refuses), Shift held, or the only selected figure: nothing, the tool stays.
  checks.refusedLeader = enemy->GetId();
  HoverAt(40, 30);
  Frame();
  EXPECT_EQ(Cursor(), "Follow_Impossible_Cursor");
  Click(40, 30);
  Click(30, 30, kUIModLeftShift);
  Click(10, 10);
  EXPECT_EQ(Count(kLogCmdGroupFollow), 0u);
  EXPECT_EQ(controls->GetCurrentMouseTool(), &controls->GetFollowTool());

  Click(30, 30);
  ASSERT_EQ(Count(kLogCmdGroupFollow), 1u);
  const std::string record = Record(kLogCmdGroupFollow);
  CTestBytes golden;
  golden.U32(human->GetId()).U16(GroupOf(record)).U32(leader->GetId());
  EXPECT_EQ(record, golden.Bytes());
  EXPECT_EQ(controls->GetCurrentMouseTool(), &controls->GetSelectionTool());
}

// ---- cast-spell tool ------------------------------------------------------------------

TEST(GUIMouseToolCastSpell, TargetTestAndMarkKindsByRelation) {
  const struct {
    uint32_t kind;
    int8_t relation;
    bool target;
  } cases[] = {{1, -1, true}, {1, 0, false}, {1, 1, false}, {2, -1, false}, {2, 0, false},
               {2, 1, true},  {3, -1, false}, {3, 0, true},  {3, 1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " relation " << int(c.relation));
    EXPECT_EQ(CGUIMouseToolCastSpell::CanTarget(c.kind, c.relation), c.target);
  }
  EXPECT_EQ(CGUIMouseToolCastSpell::GetTargetMarkKind(-1), 6u);
  EXPECT_EQ(CGUIMouseToolCastSpell::GetTargetMarkKind(0), 10u);
  EXPECT_EQ(CGUIMouseToolCastSpell::GetTargetMarkKind(1), 1u);
}

class CGUICastSpellToolTest : public CGUISpecialToolsTest {
 protected:
  void SetUp() override {
    CGUISpecialToolsTest::SetUp();
    caster = Own(CGdFigure::kTaskHero, 10, 10);
    enemy = Enemy(30, 30);
    world.Add(caster);
    world.Add(enemy);
    Select({caster});
    controls->ToggleCastSpellTool(caster->GetRef(), gdtest::kSpellAtFiguresOrGround);
  }
  CGUIMouseToolCastSpell& Tool() { return controls->GetCastSpellTool(); }
  CTestFigure* caster = nullptr;
  CTestFigure* enemy = nullptr;
};

TEST_F(CGUICastSpellToolTest, AnEnemyIsMarkedAndClickedAndAnInvalidFigureGivesTheGround) {
  ASSERT_TRUE(controls->IsCastSpellToolActive());
  HoverAt(30, 30);
  Frame();
  EXPECT_EQ(Tool().GetHoveredTarget(), enemy->GetId());
  EXPECT_EQ(Cursor(), "CastSpell_Enabled_Enemy_Cursor");
  EXPECT_EQ(world.MarkOf(enemy), 6u);

  // Ctrl held: nothing, the tool stays.
  Click(30, 30, kUIModLeftCtrl);
  EXPECT_TRUE(sent.empty());
  ASSERT_TRUE(controls->IsCastSpellToolActive());

  // An own figure is no valid target of a hostile spell: the click casts at the ground under it.
  CTestFigure* friendFigure = Own(CGdFigure::kTaskUnit, 20, 20);
  world.Add(friendFigure);
  HoverAt(20, 20);
  Frame();
  EXPECT_EQ(world.MarkOf(enemy), 0u);  // the old target's mark goes
  Click(20, 20);
  ASSERT_EQ(sent.size(), 1u);
  CTestBytes golden;
  golden.U32(caster->GetId()).U32(gdtest::kSpellAtFiguresOrGround).U32(kGdCategoryWorld).U32(0).U32(0);
  golden.F32(20.0f).F32(20.0f).U32(0);
  EXPECT_EQ(sent[0], std::make_pair(uint32_t{kLogCmdCastSpell}, golden.Bytes()));
  EXPECT_EQ(controls->GetCurrentMouseTool(), &controls->GetSelectionTool());
}

TEST_F(CGUICastSpellToolTest, TheSelectionKeepsItsRingsAndAnInvisibleEnemyStaysClickable) {
  Manager().AddEntity(enemy, kGUISlotInactive, 0, 1);
  const size_t before = world.log.size();
  HoverAt(30, 30);
  Frame();
  EXPECT_EQ(Tool().GetHoveredTarget(), enemy->GetId());
  EXPECT_EQ(world.log.size(), before);  // in slot 1: never marked

  GdTestSpawn<CTestSpell>(CGUIMouseToolCastSpell::kInvisibilitySpell)->AttachToTarget(*enemy);
  Frame();
  EXPECT_EQ(Cursor(), "CastSpell_Disabled_Cursor");
  Click(30, 30);
  EXPECT_EQ(Count(kLogCmdCastSpell), 1u);
}

TEST_F(CGUICastSpellToolTest, OnceLeftTheToolMarksSendsAndSwitchesNothing) {
  controls->ActivateSelectionTool();  // e.g. the build tool took over without leaving it
  Tool().Leave();
  HoverAt(30, 30);
  Tool().Update();
  const CUIMouseEvent click = Event(kUIEventLeftUp, 30, 30);
  Tool().OnClick(&click);
  Tool().OnSpellMemoryChanged(0, gdtest::kSpellAtFiguresOrGround, 0);
  EXPECT_EQ(world.MarkOf(enemy), 0u);
  EXPECT_TRUE(sent.empty());
  EXPECT_EQ(controls->GetCurrentMouseTool(), &controls->GetSelectionTool());
}

// ---- purity ------------------------------------------------------------------------------

TEST_F(CGUIBuildHouseToolTest, HoveringTheBuildAndCastToolsChangesNothingInTheGame) {
  controls->SetOrderChecks(nullptr);  // the game data's own checks
  CTestFigure* caster = Own(CGdFigure::kTaskHero, 12, 12);
  CTestFigure* enemy = Enemy(20, 20);
  world.Add(enemy);
  world.Add(caster);
  Enemy(30.0f, 30.0f);  // a blocked spot for the search
  const uint32_t checksum = session.Checksum();
  const CGtRandom& random = *GetGdRandom();
  const uint16_t words[3] = {random.GetWord1(), random.GetWord2(), random.GetWord3()};
  controls->ToggleBuildHouseTool(gdtest::kModelledHouse);
  for (int frame = 0; frame < 50; ++frame) {
    HoverAt(20.0f + float(frame % 20), 30.0f);
    Frame();
  }
  Select({caster});
  controls->ToggleCastSpellTool(caster->GetRef(), gdtest::kSpellAtFiguresOrGround);
  for (int frame = 0; frame < 50; ++frame) {
    HoverAt(frame % 2 ? 20.0f : 25.0f, 20.0f);
    Frame();
  }
  EXPECT_EQ(session.Checksum(), checksum);
  EXPECT_EQ(random.GetWord1(), words[0]);
  EXPECT_EQ(random.GetWord2(), words[1]);
  EXPECT_EQ(random.GetWord3(), words[2]);
}

// ---- switching --------------------------------------------------------------------------

TEST_F(CGUISpecialToolsTest, TheSameSpellTwiceLeavesTheToolAndAReplayOnlyTogglesTheScoutTool) {
  CTestFigure* caster = Own(CGdFigure::kTaskHero, 10, 10);
  Select({caster});
  controls->ToggleCastSpellTool(caster->GetRef(), gdtest::kSpellAtFiguresOrGround);
  EXPECT_TRUE(controls->IsCastSpellToolActive());
  controls->ToggleCastSpellTool(caster->GetRef(), gdtest::kSpellAtEnemyFigures);
  EXPECT_EQ(controls->GetCastSpellId(), gdtest::kSpellAtEnemyFigures);
  controls->ToggleCastSpellTool(caster->GetRef(), gdtest::kSpellAtEnemyFigures);
  EXPECT_EQ(controls->GetCurrentMouseTool(), &controls->GetSelectionTool());

  // The build tool does not leave the crusade tool first.
  controls->ToggleCrusadeTool();
  controls->ToggleBuildHouseTool(gdtest::kModelledHouse);
  EXPECT_TRUE(controls->IsBuildHouseToolActive());

  CGUIGameControls replay(nullptr, s, true);
  replay.ActivateSelectionTool();
  Manager().AddEntity(caster, kGUISlotActive, 0, 1);
  replay.GetSelectionManager().AddEntity(caster, kGUISlotActive, 0, 1);
  replay.ToggleCrusadeTool();
  replay.TogglePatrolTool();
  replay.ToggleFollowTool();
  replay.ToggleBuildHouseTool(gdtest::kModelledHouse);
  replay.ToggleCastSpellTool(caster->GetRef(), gdtest::kSpellAtEnemyFigures);
  EXPECT_EQ(replay.GetCurrentMouseTool(), &replay.GetSelectionTool());
  replay.ToggleScoutTool();
  EXPECT_EQ(replay.GetCurrentMouseTool(), &replay.GetScoutTool());
}

TEST_F(CGUISpecialToolsTest, TheTeleportShowsItsEffectOnTheCasterUntilTheSelectionToolIsBack) {
  CTestFigure* caster = Own(CGdFigure::kTaskAvatar, 10, 10);
  Select({caster});
  controls->ToggleCastSpellTool(caster->GetRef(), gdtest::kSpellAtEnemyFigures);
  EXPECT_TRUE(world.toolEffect.file.empty());
  controls->ToggleCastSpellTool(caster->GetRef(), gdtest::kSpellTeleport);
  EXPECT_EQ(world.toolEffect.file, CGUIGameControls::kTeleportEffect);
  EXPECT_EQ(world.toolEffect.figure, caster->GetRef());
  // Straight on to the build tool keeps it; back to the selection tool drops it.
  controls->ToggleBuildHouseTool(gdtest::kModelledHouse);
  EXPECT_EQ(world.toolEffect.file, CGUIGameControls::kTeleportEffect);
  controls->ToggleBuildHouseTool(gdtest::kModelledHouse);
  EXPECT_EQ(controls->GetCurrentMouseTool(), &controls->GetSelectionTool());
  EXPECT_TRUE(world.toolEffect.file.empty());
  // Choosing it a second time leaves the tool and drops it too.
  controls->ToggleCastSpellTool(caster->GetRef(), gdtest::kSpellTeleport);
  EXPECT_FALSE(world.toolEffect.file.empty());
  controls->ToggleCastSpellTool(caster->GetRef(), gdtest::kSpellTeleport);
  EXPECT_TRUE(world.toolEffect.file.empty());
}


// ---- spell actions --------------------------------------------------------------------------

// Casting passes or fails as the test says.
class CSpellActionChecks : public CSettableChecks {
 public:
  uint16_t CheckCmdCastSpell(uint32_t, uint32_t, const CGdTarget&) const override { return castError; }
  uint16_t castError = 0;
};

// The spell and command-and-fight actions of a warrior with mana and a
// spell memory; what they send is listed by command id.
class CGUISpellActionTest : public CGUISpecialToolsTest {
 protected:
  void SetUp() override {
    CGUISpecialToolsTest::SetUp();
    controls->SetOrderChecks(&castChecks);
    main = std::make_unique<CGUIActionMain>(s->GetCmdSender(), nullptr);
    main->SetControls(controls.get());
    main->SetOrderChecks(&castChecks);
    caster = GdTestSpellFigure(gdtest::kUnitWarrior, human->GetId(), {10, 10}, human->GetTeam());
    ASSERT_NE(caster, nullptr);
    ASSERT_NE(caster->GetAspect(kGdAspectTypeMana), nullptr);
    if (!caster->GetAspect(kGdAspectTypeSpellMemory)) new CGdAspectSpellMemory(caster, nullptr);
    memory = dynamic_cast<CGdAspectSpellMemory*>(caster->GetAspect(kGdAspectTypeSpellMemory));
    // Memorised and never cooled down (the second untargeted spell is the sweep test's).
    for (uint32_t spell : {gdtest::kSpellOneInstance, gdtest::kSpellShared1, gdtest::kSpellCastPower,
                           gdtest::kSpellUntargeted[0], gdtest::kSpellUntargeted[2], gdtest::kSpellAtGround,
                           gdtest::kSpellAtEnemyFigures}) {
      memory->AddSpell(spell, 1.0f, 0);
    }
    enemy = Enemy(14, 10);
  }
  void TearDown() override {
    main.reset();
    CGUISpecialToolsTest::TearDown();
  }
  void Cast(uint32_t spell) {
    caster->GetJobManager().PushJobChain(std::make_unique<CTestCastChain>(caster, kGdJobCast, spell));
  }
  std::vector<uint32_t> SentIds() const {
    std::vector<uint32_t> ids;
    for (const auto& [id, bytes] : sent) ids.push_back(id);
    return ids;
  }

  CSpellActionChecks castChecks;
  std::unique_ptr<CGUIActionMain> main;
  CRPGAvatar figure;
  CGdFigure* caster = nullptr;
  CGdAspectSpellMemory* memory = nullptr;
  CTestFigure* enemy = nullptr;
};

}  // namespace

TEST_F(CGUISpellActionTest, CommandAndFightActionsSortByKindWithSpellsByQuickSlotAndFireBreathLast) {
  const SGdEntityRef a = caster->GetRef();
  const SGdEntityRef t = enemy->GetRef();
  std::vector<std::unique_ptr<CGUIAction>> actions;
  actions.push_back(std::make_unique<CGUIActionCnFSummonHeroes>(main.get(), a, std::vector<SGdEntityRef>{t}));
  actions.push_back(std::make_unique<CGUIActionCnFFireBreath>(main.get(), &figure, a, t, 8, gdtest::kSpellFireBreathThree));
  actions.push_back(std::make_unique<CGUIActionCnFCastSpell>(main.get(), &figure, a, t, 7, gdtest::kSpellUntargeted[1]));
  actions.push_back(std::make_unique<CGUIActionCnFAttack>(main.get(), a, t));
  actions.push_back(std::make_unique<CGUIActionCnFAvatarHeroResurrect>(main.get(), a, t));
  actions.push_back(std::make_unique<CGUIActionCnFCastSpell>(main.get(), &figure, a, t, 0, gdtest::kSpellUntargeted[0]));
  std::stable_sort(actions.begin(), actions.end(), [](const auto& l, const auto& r) { return l->IsLess(*r); });
  std::vector<std::pair<uint32_t, uint32_t>> order;  // kind, spell
  for (const auto& action : actions) {
    const auto* spell = dynamic_cast<const CGUIActionCnFCastSpell*>(action.get());
    order.push_back({action->GetKind(), spell ? spell->GetSpellID() : 0u});
  }
  const std::vector<std::pair<uint32_t, uint32_t>> expected = {
      {kGUIActionCnFCastSpell, gdtest::kSpellUntargeted[0]},   {kGUIActionCnFCastSpell, gdtest::kSpellUntargeted[1]},
      {kGUIActionCnFAvatarHeroResurrect, 0},                   {kGUIActionCnFAttack, 0},
      {kGUIActionCnFSummonHeroes, 0},                          {kGUIActionCnFFireBreath, gdtest::kSpellFireBreathThree}};
  EXPECT_EQ(order, expected);
}

TEST_F(CGUISpellActionTest, SummonAndResurrectLookRunningWhileTheirSpellIsCast) {
  const SGdEntityRef a = caster->GetRef();
  CGUIActionCnFSummonHeroes summon(main.get(), a, std::vector<SGdEntityRef>{enemy->GetRef()});
  CGUIActionCnFAvatarHeroResurrect resurrect(main.get(), a, enemy->GetRef());
  EXPECT_EQ(summon.IsRunning(), 0);
  EXPECT_EQ(resurrect.IsRunning(), 0);
  const struct {
    uint32_t spell;
    int summon, resurrect;
  } cases[] = {{CGUIActionCnFSummonHeroes::kSummonSpell, 1, 0},
               {CGUIActionCnFAvatarHeroResurrect::kResurrectSpell, 0, 1},
               {gdtest::kSpellAtEnemyFigures, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.spell);
    Cast(c.spell);
    EXPECT_EQ(summon.IsRunning(), c.summon);
    EXPECT_EQ(resurrect.IsRunning(), c.resurrect);
  }
  // A gone actor never runs.
  CGUIActionCnFSummonHeroes orphan(main.get(), SGdEntityRef{kGdCategoryFigure, 0, 999999}, {});
  EXPECT_EQ(orphan.IsRunning(), 0);
}

TEST_F(CGUISpellActionTest, RuleBitsBlockARepeatOrACastBesideAPendingSummon) {
  const struct {
    uint32_t spell;
    bool running, pendingBlock, repeatBlock;
  } cases[] = {
      {gdtest::kSpellOneInstance, false, false, false},  // rule 0x02
      {gdtest::kSpellOneInstance, true, false, true},
      {gdtest::kSpellShared1, false, false, false},      // rule 0x04
      {gdtest::kSpellShared1, true, true, false},
      {gdtest::kSpellCastPower, true, false, false},     // neither
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.spell << (c.running ? " running" : ""));
    const SGUISpellCast cast = GUIReadSpellCast(c.spell, &figure, caster->GetRef(), c.running, 0.0f);
    ASSERT_NE(cast.caster, nullptr);
    EXPECT_EQ(cast.pendingBlock, c.pendingBlock);
    EXPECT_EQ(cast.repeatBlock, c.repeatBlock);
  }
  // The action under the block: disabled, and a press sends nothing.
  CGUIActionCastSpell once(main.get(), &figure, caster->GetRef(), gdtest::kSpellOneInstance);
  Cast(gdtest::kSpellOneInstance);
  EXPECT_EQ(once.IsRunning(), 1);
  once.Update();
  EXPECT_EQ(once.GetEnabled(), 0u);
  EXPECT_EQ(once.Execute(), 0);
  EXPECT_TRUE(sent.empty());
}

TEST_F(CGUISpellActionTest, TheSweepLastsUntilTheFirstRefreshPastTheReadyStep) {
  const uint32_t spell = gdtest::kSpellUntargeted[1];
  const uint32_t ready = 50;
  memory->AddSpell(spell, 1.0f, ready);
  CGUIActionCastSpell action(main.get(), &figure, caster->GetRef(), spell);
  const struct {
    uint32_t visualStep;
    int castable;
  } frames[] = {{10, 0}, {ready, 0}, {ready + 1, 1}};
  for (const auto& f : frames) {
    SCOPED_TRACE(f.visualStep);
    world.stepTime = static_cast<float>(f.visualStep);  // the visual clock, in steps
    EXPECT_EQ(action.Update(), f.castable);
    EXPECT_EQ(action.GetEnabled(), static_cast<uint32_t>(f.castable));
    EXPECT_EQ(action.GetProgress(), static_cast<float>(ready));
    EXPECT_EQ(action.GetProgressMax(), static_cast<float>(memory->GetSpell(spell).CooldownStart));
  }
}

TEST_F(CGUISpellActionTest, ASelfSpellIsSentAtOnceAndAGroundSpellStartsTheCastTool) {
  // 0x80: 4007 at once, the cast tool untouched.
  CGUIActionCastSpell self(main.get(), &figure, caster->GetRef(), gdtest::kSpellUntargeted[0]);
  ASSERT_EQ(self.Update(), 1);
  ASSERT_EQ(self.Execute(), 1);
  EXPECT_EQ(SentIds(), std::vector<uint32_t>{kLogCmdCastSpell});
  EXPECT_FALSE(controls->IsCastSpellToolActive());
  // Refused by the game's check: nothing.
  castChecks.castError = 1;
  EXPECT_EQ(self.Execute(), 0);
  castChecks.castError = 0;

  // The selected figure's ground spell, and a command-and-fight spell at the
  // ground only (0x08): the cast tool with that spell, nothing sent.
  sent.clear();
  CGUIActionCastSpell ground(main.get(), &figure, caster->GetRef(), gdtest::kSpellAtGround);
  ASSERT_EQ(ground.Update(), 1);
  EXPECT_EQ(ground.Execute(), 0);
  EXPECT_TRUE(controls->IsCastSpellToolActive());
  EXPECT_EQ(controls->GetCastSpellId(), gdtest::kSpellAtGround);
  EXPECT_EQ(ground.IsSelected(), 1);
  controls->ActivateSelectionTool();
  CGUIActionCnFCastSpell cnfGround(main.get(), &figure, caster->GetRef(), enemy->GetRef(), 0, gdtest::kSpellAtGround);
  ASSERT_EQ(cnfGround.Update(), 1);
  EXPECT_EQ(cnfGround.Execute(), 0);
  EXPECT_TRUE(controls->IsCastSpellToolActive());
  EXPECT_TRUE(sent.empty());
  // At figures (0x01): cast on the target at once, leaving the tool.
  CGUIActionCnFCastSpell atEnemy(main.get(), &figure, caster->GetRef(), enemy->GetRef(), 1,
                                 gdtest::kSpellAtEnemyFigures);
  ASSERT_EQ(atEnemy.Update(), 1);
  EXPECT_EQ(atEnemy.Execute(), 1);
  EXPECT_EQ(SentIds(), std::vector<uint32_t>{kLogCmdCastSpell});
  EXPECT_FALSE(controls->IsCastSpellToolActive());
}
