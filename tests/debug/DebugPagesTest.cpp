#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ai/AiBlackboard.h"
#include "ai/AiClan.h"
#include "ai/AiMain.h"
#include "ai/AiPersonality.h"
#include "gd/command/GdCommandsScript.h"
#include "base/Config.h"
#include "base/DbgProfiler.h"
#include "content/GdTestGameData.h"
#include "debug/DebugMythbinder2Main.h"
#include "dsp/DspView.h"
#include "dsp/dx9/DspBaseMainDX9.h"
#include "gd/GdMain.h"
#include "gd/aspect/GdAspectCollision.h"
#include "gd/aspect/GdAspectCombat.h"
#include "gd/core/GdServices.h"
#include "gd/world/GdPathGrid.h"
#include "path/PathPlugins.h"
#include "support/GdTestCombat.h"
#include "gd/entity/GdBuilding.h"
#include "gd/entity/GdEntityPositionList.h"
#include "gd/world/GdWorld.h"
#include "geo/GeoMesh.h"
#include "geo/TrnHeightField.h"
#include "platform/PlatformClock.h"
#include "platform/display/DspRecordDevice.h"
#include "res/ResBuildingBase.h"
#include "support/GdTestEconomy.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdObjectResource.h"
#include "content/GdTestBuildingModels.h"
#include "content/GdTestEntities.h"
#include "gd/entity/GdFigureAttackManager.h"
#include "res/GtAttack.h"
#include "script/ScriptMain.h"
#include "script/ScriptStateMachine.h"
#include "log/LogGameStart.h"
#include "support/DspTestBuildingContent.h"
#include "support/DspTestRecordDisplay.h"
#include "support/VisTestWorld.h"
#include "vis/base/VisManager.h"
#include "vis/main/VisMain.h"

namespace {

// The test game with its visual main, a display with a view looking down at
// (10, 0, 7), and the game's overlay; `Scripts` installs the game's script
// runtime in place of the test one.
template <void (*Scripts)(SGdPlugins&), bool Computer = false>
class CDebugPagesFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_display.CreateDevice(640, 480));
    m_vis = &m_world.CreateVisMain();
    m_view = m_display.Main().CreateView("main", nullptr, 0);
    ASSERT_NE(m_view, nullptr);
    CGeoTransform eye;
    eye.LookAt({10.0f, 25.0f, -8.0f}, {10.0f, 0.0f, 7.0f}, {0.0f, 1.0f, 0.0f});
    m_view->SetPerspectiveCamera(eye, 1.0f, -1.0f);
    m_overlay = std::make_unique<CDebugMythbinder2Main>(m_vis);
  }
  void TearDown() override {
    m_overlay.reset();
    m_view->Release();
  }
  CGdMain* Game() { return m_world.Game().GetSession().GetGdMain(); }

  // The overlay on a page and value for one frame: the texts drawn.
  std::vector<std::string> Show(int32_t page, int32_t value) {
    while (m_overlay->GetPosition() != page) m_overlay->NextPage();
    while (m_overlay->GetValue() != value) m_overlay->NextValue();
    bool reset = false;
    EXPECT_TRUE(m_display.Main().BeginFrame(reset));
    m_vis->PrepareFrame(nullptr);
    m_overlay->Render(m_view);
    m_display.Main().EndFrame();
    std::vector<std::string> out;
    for (const SDebugPrintedText& t : m_overlay->GetDrawnTexts()) out.push_back(t.text);
    return out;
  }
  static bool Has(const std::vector<std::string>& texts, const std::string& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
  }

  CTestRecordDisplay m_display;
  CTestVisWorld m_world{3, 32, true, false, Scripts, Computer};
  CVisMain* m_vis = nullptr;
  CDspView* m_view = nullptr;
  std::unique_ptr<CDebugMythbinder2Main> m_overlay;
};

class DebugPagesTest : public CDebugPagesFixture<nullptr> {};

// A fresh profiler on a clock of 1000 ticks a second that moves only by the
// samples taken through it; the usual profiler again afterwards.
class CManualProfilerClock : public plat::IPlatClock {
 public:
  CManualProfilerClock() {
    CDbgProfiler::Destroy();
    CDbgProfiler::SetClock(this);
  }
  ~CManualProfilerClock() override {
    CDbgProfiler::Destroy();
    CDbgProfiler::SetClock(nullptr);
  }
  int64_t GetCounter() override { return m_now; }
  int64_t GetFrequency() override { return 1000; }
  void Sample(const char* label, int64_t ticks) {
    CDbgProfiler::Instance()->BeginSample(label);
    m_now += ticks;
    CDbgProfiler::Instance()->EndSample();
  }

 private:
  int64_t m_now = 0;
};
class DebugScriptMainPageTest : public CDebugPagesFixture<&ScriptRegisterPlugins> {};
// With the game's path grid in place of none.
class DebugPathPageTest : public CDebugPagesFixture<&PathRegisterPlugins> {};
// With the game's computer players and a clan in the map's second slot.
void AiAndPathPlugins(SGdPlugins& plugins) {
  PathRegisterPlugins(plugins);
  AiRegisterPlugins(plugins);
}
class DebugAiPageTest : public CDebugPagesFixture<&AiAndPathPlugins, true> {};

TEST_F(DebugPagesTest, TheFourteenPagesTakeTheFirstIdsWithTheirHeaders) {
  EXPECT_EQ(m_overlay->GetPageCount(), 14u);
  EXPECT_EQ(m_overlay->AddDebugPage({}), 15u);
  const struct {
    int32_t page;
    const char* header;
  } cases[] = {{0, "Debug - Figure: ID"},
               {1, "Debug - Object: ID"},
               {2, "Debug - Building: ID"},
               {3, "Debug - Resource: Good"},
               {4, "Debug - World: Type"},
               {5, "Debug - Terrain:"},
               {7, "Debug - Combat: (Target Id, Category : Attacktype Weapontype/SpellID) OwnerID "},
               {8, "Debug - Path: Low Level Pathing"},
               {9, "Debug - Network: \n"},
               {13, "Ack DEBUG\n"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.header);
    EXPECT_TRUE(Has(Show(c.page, 0), c.header));
  }
}

TEST_F(DebugPagesTest, ValuesStepAndWrapByPage) {
  const struct {
    int32_t page;
    int32_t from;
    bool next;
    int32_t to;
  } cases[] = {{0, 21, true, 0}, {0, 0, false, 21}, {5, 0, true, 0},  {5, 0, false, 0},
               {13, 0, true, 1}, {13, 1, false, 0}, {7, 1, true, 0},  {3, 0, false, 9}};
  m_overlay->AddDebugPage({});
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "page " << c.page << " from " << c.from << (c.next ? " V" : " B"));
    while (m_overlay->GetPosition() != c.page) m_overlay->NextPage();
    while (m_overlay->GetValue() != c.from) m_overlay->NextValue();
    c.next ? m_overlay->NextValue() : m_overlay->PreviousValue();
    EXPECT_EQ(m_overlay->GetValue(), c.to);
    EXPECT_EQ(CConfig::Instance()->GetUInt("DebugMain", "OptionValueIndex", 99), uint32_t(c.to));
  }
  // A page registered by others: V and B always give 0.
  while (m_overlay->GetPosition() != 14) m_overlay->NextPage();
  m_overlay->PreviousValue();
  EXPECT_EQ(m_overlay->GetValue(), 0);
  m_overlay->NextValue();
  EXPECT_EQ(m_overlay->GetValue(), 0);
}

TEST_F(DebugPagesTest, AStoredValueBeyondTheWorldPagesRangeShowsType) {
  CConfig::Instance()->SetUInt("DebugMain", "OptionFunctionIndex", 4);
  CConfig::Instance()->SetUInt("DebugMain", "OptionValueIndex", 5);
  CDebugMythbinder2Main overlay(m_vis);
  bool reset = false;
  ASSERT_TRUE(m_display.Main().BeginFrame(reset));
  overlay.Render(m_view);
  m_display.Main().EndFrame();
  ASSERT_FALSE(overlay.GetDrawnTexts().empty());
  EXPECT_EQ(overlay.GetDrawnTexts().front().text, "Debug - World: Type");
  EXPECT_EQ(overlay.GetValue(), 0);
}

TEST_F(DebugPagesTest, TheFigurePageShowsPositionAndFollowerFallback) {
  // A flat ground at 2.5 m: a figure stands on the ground, so this holds it
  // at (10, 2.5, 7).
  CTrnHeightField& ground = Game()->GetWorld()->EditHeightField();
  for (uint32_t r = 0; r < ground.GetRows(); ++r)
    for (uint32_t c = 0; c < ground.GetColumns(); ++c) ground.Sample(c, r) = 2.5f;
  ground.UpdateMaxima();
  CGdFigure* figure = m_world.AddFigure(10.0f, 7.0f);
  ASSERT_NE(figure, nullptr);
  figure->SetWorldPosition({10.0f, 2.5f, 7.0f});
  figure->SetVisPosition({10.0f, 2.5f, 7.0f});
  ASSERT_NE(CVisManager::Instance()->GetVisual(figure->GetId()), nullptr);
  Show(0, 2);  // the twin takes its place in the frame
  const std::vector<std::string> position = Show(0, 2);
  // Two decimals of the simulation's and the twin's places.
  EXPECT_TRUE(Has(position, "GD(10.00/2.50/7.00)\nVIS(10.00/2.50/7.00)")) << testing::PrintToString(position);
  const std::vector<std::string> follower = Show(0, 10);
  EXPECT_TRUE(Has(follower, std::to_string(figure->GetId()) + "\n-")) << testing::PrintToString(follower);
  // Balance: the attacks with their ranges and damages between the aspects
  // and the level.
  CGtAttack attack;
  attack.Range[0] = 1.0f;
  attack.Range[1] = 2.5f;
  attack.Damage.push_back({3, 4.0f, 6.0f});
  figure->GetAttackManager().SetAttacks({attack});
  const std::vector<std::string> balance = Show(0, 16);
  const bool attacks = std::any_of(balance.begin(), balance.end(), [](const std::string& t) {
    return t.find("attack:1/2.5\ndamage:3 min:4 max:6\n") != std::string::npos &&
           t.find("level: ") != std::string::npos;
  });
  EXPECT_TRUE(attacks) << testing::PrintToString(balance);
  // Pathing Modes: the header alone.
  EXPECT_EQ(Show(0, 18), std::vector<std::string>({"Debug - Figure: Pathing Modes"}));
}

// The animation block reads the twin's flags, counters and walk distance;
// the balance block lists a worker kind's unit costs, not a hero's.
TEST_F(DebugPagesTest, TheFigurePageShowsTheTwinsAnimationStateAndAUnitsCosts) {
  CGdFigure* figure = m_world.AddFigure(10.0f, 7.0f);
  ASSERT_NE(figure, nullptr);
  figure->SetWorldPosition({10.0f, 2.5f, 7.0f});
  figure->SetVisPosition({10.0f, 2.5f, 7.0f});
  Show(0, 14);  // the twin takes its place in the frame
  const auto block = [this](int32_t value) {
    for (const std::string& t : Show(0, value))
      if (t.rfind("Debug - Figure: ", 0) != 0) return t;
    return std::string();
  };
  const std::string animation = block(14);
  for (const char* part : {"\nOnMove ", "\nGDpos(", ")\nVISpos(", ")\nVISlast(", ")\nVISnext(", ")\nGDangle ",
                           "\nanim(", ")\nnum JAS ", " num Exp ", "\nwalkDistance "})
    EXPECT_NE(animation.find(part), std::string::npos) << part << " in " << animation;
  EXPECT_TRUE(animation.rfind("OnJobChange *", 0) == 0 || animation.rfind("OnJobChange +", 0) == 0) << animation;
  EXPECT_EQ(animation.find("walkDistance ") + 13 + 4, animation.size()) << animation;  // two decimals

  figure->SetUnit(gdtest::kUnitWarrior, CGdFigure::kUnitKindRTS);
  EXPECT_NE(block(16).find("\n1 amount: 10\n"), std::string::npos) << block(16);
  figure->SetTask(CGdFigure::kTaskHero);
  EXPECT_EQ(block(16).find(" amount: "), std::string::npos) << block(16);
}

// On a device that only counts: the house's collision mesh is one more draw
// of all its triangles, and a locator three coloured axes with its counters.
TEST_F(DebugPagesTest, TheBuildingPageDrawsTheCollisionMeshAndTheLocators) {
  CTestHouseModel model;
  CGdBuilding* house = GdTestCreateHouse(10.0f, 7.0f, 1);
  ASSERT_NE(house, nullptr);
  const auto* collision = dynamic_cast<const CGdAspectCollisionMesh*>(house->GetAspect(kGdAspectTypeCollision));
  ASSERT_TRUE(collision && collision->GetMesh());
  const uint32_t triangles = collision->GetMesh()->GetTriangleCount();
  ASSERT_GT(triangles, 0u);
  m_display.Recorder().SetCountOnly(true);
  const auto draws = [this](int32_t value) {
    const uint64_t before = m_display.Device()->CountCalls(EDspRecordOp::DrawIndexedPrimitive);
    Show(2, value);
    return m_display.Device()->CountCalls(EDspRecordOp::DrawIndexedPrimitive) - before;
  };
  const uint64_t headerAlone = draws(11);
  EXPECT_EQ(m_overlay->GetDrawnTriangles(), 0u);
  EXPECT_EQ(draws(13), headerAlone + 1);
  EXPECT_EQ(m_overlay->GetDrawnTriangles(), triangles);
  EXPECT_EQ(draws(11), headerAlone);  // the mesh is emptied after each frame

  // One more place at the house's own point.
  house->GetPositionList().InitFromLocators({CResBuildingBase::kIdentity});
  const uint32_t places = house->GetPositionList().GetCount();
  ASSERT_GT(places, 0u);
  const std::vector<std::string> locator = Show(2, 12);
  EXPECT_EQ(size_t(std::count(locator.begin(), locator.end(), "0/0")), size_t(places)) << testing::PrintToString(locator);
  EXPECT_EQ(m_overlay->GetDrawnBoxEdges(), 36u * places);
  EXPECT_EQ(draws(12), headerAlone + 3);  // one line draw per axis colour
}

TEST_F(DebugPagesTest, WithoutSamplesTheProfilerPageShowsItsHeaderAndTwoDrawsInAStepCountOneEach) {
  CDbgProfiler::Instance()->Reset();
  for (int32_t value = 0; value < 3; ++value) {
    static const char* const kNames[3] = {"Summary", "Combat", "Ai"};
    EXPECT_EQ(Show(12, value), std::vector<std::string>({std::string("Debug - Profiler:") + kNames[value] + "\n"}));
  }
  Show(12, 0);
  EXPECT_EQ(m_overlay->GetFrameRing().values[m_overlay->GetFrameRing().index], 1.0f);
  EXPECT_EQ(m_overlay->GetStepRing().sum, 4.0f);  // four draws, one step each
}

// The computer player's and the path code's labels reach the Summary and
// Ai sub-pages; an Ai section that took no time is left out.
TEST_F(DebugPagesTest, TheProfilerPageListsTheSampledPathAndComputerPlayerSections) {
  CManualProfilerClock clock;
  const auto sample = [&clock](const char* label, int64_t ticks) { clock.Sample(label, ticks); };
  const auto page = [this, &sample](int32_t value) {
    sample(kDbgProfCalcPathLength, 4);
    sample(kDbgProfAiClanTrigger, 2);
    sample(kDbgProfAiGroupTrigger, 0);
    const std::vector<std::string> texts = Show(12, value);
    return texts.empty() ? std::string() : texts.back();
  };
  const std::string summary = page(0);
  EXPECT_NE(summary.find("\nCalcPathLength: "), std::string::npos) << summary;
  const std::string ai = page(2);
  EXPECT_EQ(ai.rfind("Debug - Profiler:Ai\nCAiClan::Trigger : ", 0), 0u) << ai;
  EXPECT_EQ(ai.find("CAiGroup::Trigger"), std::string::npos) << ai;
}

TEST_F(DebugPagesTest, WithoutComputerPlayersTheAiPageShowsItsLegendAlone) {
  const std::vector<std::string> legend = Show(6, 0);
  ASSERT_EQ(legend.size(), 1u);
  EXPECT_EQ(legend[0].rfind("Debug - Ai: Activity : Clan Group Activity\nParameter : \n", 0), 0u);
  EXPECT_EQ(Show(6, 3), std::vector<std::string>({"Debug - Ai: Friends "}));
  EXPECT_EQ(Show(6, 4), std::vector<std::string>({"Debug - Ai: Enemies"}));
}

TEST_F(DebugPagesTest, PathValuesZeroToThreeShowTheHeaderAloneAndTheSchedulerItsRevolutions) {
  EXPECT_EQ(Show(8, 3), std::vector<std::string>({"Debug - Path: Path ProblemCounter"}));
  const std::vector<std::string> scheduler = Show(8, 6);
  ASSERT_EQ(scheduler.size(), 1u);
  EXPECT_EQ(scheduler[0].rfind("Debug - Path: Path Scheduler\nRevolutions: ", 0), 0u);
}

// V walks down and B up past the dialog machines (and their cameras), each
// at most once round: with a map machine alone among them both stay on it;
// with dialog machines alone the value is kept.
TEST_F(DebugScriptMainPageTest, ValuesPassOverDialogMachinesOnceRound) {
  Game();
  CScriptMain* script = ScriptGetMain();
  ASSERT_NE(script, nullptr);
  for (const char* name : {"Map", "Npc_Dialog", "Npc_Dialog_Camera"}) script->CreateStateMachine(name, 0);
  const std::vector<std::string> page = Show(CDebugMythbinder2Main::kPageScriptMain, 0);
  ASSERT_FALSE(page.empty());
  EXPECT_EQ(page.back().rfind("Debug - Script Main:\nMap - SM: 1 of 3 - States: 0", 0), 0u) << page.back();
  m_overlay->NextValue();
  EXPECT_EQ(m_overlay->GetValue(), 0);
  m_overlay->PreviousValue();
  EXPECT_EQ(m_overlay->GetValue(), 0);

  // The map machine gone (its id stays a gap): dialog machines alone.
  script->DeleteStateMachine("Map");
  for (const bool next : {true, false}) {
    SCOPED_TRACE(next ? "V" : "B");
    m_overlay->ShowScript("Npc_Dialog");
    ASSERT_EQ(m_overlay->GetValue(), 1);
    next ? m_overlay->NextValue() : m_overlay->PreviousValue();
    EXPECT_EQ(m_overlay->GetValue(), 1);
  }
}

// The Resource page's amounts: the current one, and what is left beyond a
// load for each worker.
TEST_F(DebugPagesTest, TheResourcePageShowsADepositsAmountAndWhatItsWorkersLeave) {
  DspTestWriteBuildingContent(m_world.Folder());
  Game()->MakeCurrent();
  auto* deposit = GdTestSpawn<CGdObjectResource>(gdtest::kVisDeposit, CGeoVector3{10.0f, 0.0f, 7.0f}, 0.0f,
                                                 uint16_t{35}, uint16_t{400}, uint32_t{1});
  ASSERT_NE(deposit, nullptr);
  deposit->AddWorker(901);
  deposit->AddWorker(902);
  ASSERT_NE(CVisManager::Instance()->GetVisual(deposit->GetId()), nullptr);
  Show(CDebugMythbinder2Main::kPageResource, 3);  // the twin takes its place in the frame
  const std::vector<std::string> current = Show(CDebugMythbinder2Main::kPageResource, 3);
  EXPECT_TRUE(Has(current, "35")) << testing::PrintToString(current);
  const std::vector<std::string> free = Show(CDebugMythbinder2Main::kPageResource, 4);
  EXPECT_TRUE(Has(free, "15")) << testing::PrintToString(free);
  EXPECT_TRUE(Has(Show(CDebugMythbinder2Main::kPageResource, 6), "<901\n902\n>"));
}

}  // namespace

// The Combat page marks a fighter whose combat is switched off.
TEST_F(DebugPagesTest, TheCombatPageMarksAFighterWhoseCombatIsOff) {
  CGdFigure* figure = m_world.AddFigure(10.0f, 7.0f);
  ASSERT_NE(figure, nullptr);
  figure->SetWorldPosition({10.0f, 2.5f, 7.0f});
  figure->SetVisPosition({10.0f, 2.5f, 7.0f});
  CGdAspectCombat* combat = figure->GetAspectCombat();
  ASSERT_NE(combat, nullptr);
  Show(CDebugMythbinder2Main::kPageCombat, 0);  // the twin takes its place in the frame
  EXPECT_FALSE(Has(Show(CDebugMythbinder2Main::kPageCombat, 0), "COMBAT OFF"));
  combat->SwitchOn(false);
  const std::vector<std::string> off = Show(CDebugMythbinder2Main::kPageCombat, 0);
  EXPECT_TRUE(Has(off, "COMBAT OFF")) << testing::PrintToString(off);
}

// The Combat page's choice and state texts for a fighter whose aspect holds
// each kind of best choice and each state.
TEST_F(DebugPagesTest, TheCombatPageShowsAFightersChoiceAndState) {
  CGdFigure* figure = m_world.AddFigure(10.0f, 7.0f);
  CGdFigure* enemy = m_world.AddFigure(11.0f, 7.0f);
  ASSERT_NE(figure, nullptr);
  ASSERT_NE(enemy, nullptr);
  for (CGdFigure* f : {figure, enemy}) {
    const CGeoVector3 at{f->GetWorldPosition().x, 2.5f, f->GetWorldPosition().z};
    f->SetWorldPosition(at);
    f->SetVisPosition(at);
  }
  CGdAspectCombat* combat = figure->GetAspectCombat();
  ASSERT_NE(combat, nullptr);
  Show(CDebugMythbinder2Main::kPageCombat, 0);  // the twins take their places in the frame
  const std::string id = std::to_string(figure->GetId()), target = std::to_string(enemy->GetId());
  CGtAttack sword;
  sword.WeaponType = 2;
  sword.Range[1] = 1.5f;
  sword.Damage.push_back({1, 4.0f, 6.0f});
  CGtAttack inverted = sword;
  inverted.Range[0] = 2.0f;  // a range that is no range: not an attack
  const struct {
    bool aimed;
    CGtAttack attack;
    uint32_t spell;
    std::string shows;
  } choices[] = {
      {false, sword, 7, "(0 , 0 ) " + id},  // no target: neither part
      {true, sword, 7, "(" + target + " , 1 : A 2 ) " + id},
      {true, inverted, 7, "(" + target + " , 1 : S 7 ) " + id},
      {true, CGtAttack(), 0, "(" + target + " , 1 ) " + id},
  };
  for (const auto& c : choices) {
    SCOPED_TRACE(c.shows);
    SGdCombatRecord best;
    if (c.aimed) best.Target.InitEntity(kGdCategoryFigure, enemy->GetId(), 11.0f, 7.0f);
    best.Attack = c.attack;
    best.Spell = c.spell;
    combat->SetBestCombat(best);
    const std::vector<std::string> texts = Show(CDebugMythbinder2Main::kPageCombat, 0);
    EXPECT_TRUE(Has(texts, c.shows)) << testing::PrintToString(texts);
  }
  const struct {
    uint32_t state;
    const char* shows;  // null: nothing printed for the fighter
  } states[] = {{1, "Idl"}, {2, "WId"}, {4, "Agg"}, {8, "Wai"}, {16, nullptr}};
  for (const auto& c : states) {
    SCOPED_TRACE(c.state);
    combat->SetState(c.state);
    enemy->GetAspectCombat()->SetState(16);  // prints nothing itself
    const std::vector<std::string> texts = Show(CDebugMythbinder2Main::kPageCombat, 1);
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.front(), "Debug - Combat: State");
    for (const char* name : {"Idl", "WId", "Agg", "Wai"}) {
      EXPECT_EQ(Has(texts, name), c.shows && std::string(name) == c.shows) << name;
    }
  }
}

TEST_F(DebugPathPageTest, TheSchedulerValueShowsTheStepsPathBudgetAndItsUse) {
  const std::vector<std::string> scheduler = Show(8, 6);
  ASSERT_EQ(scheduler.size(), 1u);
  uint32_t nominal = 0, used = 0;
  GdGetServices().pathGrid->GetSchedulerLoad(nominal, used);
  EXPECT_EQ(nominal, 10000u);
  const std::string load = "\nLoad: " + std::to_string(used) + "/10000";
  EXPECT_NE(scheduler[0].find(load), std::string::npos) << scheduler[0];
}

// Accessibility and Sector print the number of every grid cell on screen
// (0.7 m apart) at the cell's ground point; the header comes last.
TEST_F(DebugPathPageTest, AccessibilityAndSectorPrintEachVisibleCellsNumberAtItsPlace) {
  Game()->MakeCurrent();
  const IGdPathGrid* grid = GdGetServices().pathGrid;
  ASSERT_NE(grid, nullptr);
  for (int32_t value : {4, 5}) {
    SCOPED_TRACE(value);
    Show(8, value);
    const std::vector<SDebugPrintedText>& texts = m_overlay->GetDrawnTexts();
    ASSERT_GT(texts.size(), 100u);
    EXPECT_EQ(texts.back().text, value == 4 ? "Debug - Path: Accessibility" : "Debug - Path: Sector");
    // Cells around the view's centre (10, 7) and the text printed at each.
    for (uint32_t c = 12; c <= 16; ++c) {
      for (uint32_t r = 8; r <= 12; ++r) {
        float x = 0.0f, y = 0.0f;
        ASSERT_TRUE(m_overlay->GroundToScreen(m_view, CGeoVector3(0.7f * float(c), 0.1f, 0.7f * float(r)), x, y));
        const auto at = std::find_if(texts.begin(), texts.end(),
                                     [&](const SDebugPrintedText& t) { return t.x == x && t.y == y; });
        ASSERT_NE(at, texts.end()) << c << ", " << r;
        const uint32_t sector = grid->GetSectorAtCell(SGdPoint2{float(c), float(r)});
        const std::string expected = value == 4 ? std::to_string(grid->GetClearanceOfCell(c, r))
                                     : sector   ? std::to_string(sector)
                                                : "B";
        EXPECT_EQ(at->text, expected) << c << ", " << r;
      }
    }
  }
}

// The Combat sub-page's four lines and the Summary's per-step and per-frame
// timings from the profiler's samples (a clock of 1000 ticks a second).
TEST_F(DebugPagesTest, TheProfilerPageTimesTheCombatSectionPerStepAndPerCall) {
  CManualProfilerClock clock;
  const auto sample = [&clock](const char* label, int64_t ticks) { clock.Sample(label, ticks); };
  sample(kDbgProfCombat, 3);
  sample(kDbgProfCombat, 5);
  std::vector<std::string> texts = Show(12, 1);
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts.back(),
            "Debug - Profiler:Combat\nAverage Time/Step: 8 ms\nTime: 8 ms\n#Calls: 2\nTime/Call: 4 ms\n");
  // A draw without calls: the mean over the draws, and no time per call.
  texts = Show(12, 1);
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts.back(), "Debug - Profiler:Combat\nAverage Time/Step: 4 ms\nTime: 0 ms\n#Calls: 0\nTime/Call: 0 ms\n");
  sample(kDbgProfCombat, 6);
  texts = Show(12, 0);
  ASSERT_FALSE(texts.empty());
  EXPECT_NE(texts.back().find("\nCombat: 4.66667 ms\n"), std::string::npos) << texts.back();
}

// Value 0 with a real clan: beside its headquarters the block of its
// settings, parameters, warriors, activation and military kind; the area
// points of an activated clan only.
TEST_F(DebugAiPageTest, AClansBlockStandsBesideEachHeadquartersAndAnActivatedClansAreaPointsShow) {
  Game()->MakeCurrent();
  const CGdEntity* tagged = Game()->GetIdAdministration().GetEntityByScriptTag("pl_AI");
  auto* clan = dynamic_cast<CAiClan*>(const_cast<CGdEntity*>(tagged));
  ASSERT_NE(clan, nullptr);
  // Its headquarters at (12, 8), as the clan's builders place it.
  CGdBuilding* hq = CGdBuilding::PlaceBuilding(clan->GetId(), CGeoVector3{12.0f, 0.0f, 8.0f}, 0.0f,
                                               gdtest::kHeadquarters, false, clan->GetTeam(), true, false);
  ASSERT_NE(hq, nullptr);
  hq->FinishConstruction({});
  const std::set<uint32_t>* hqs = clan->FindBuildingsOfType(gdtest::kHeadquarters);
  ASSERT_TRUE(hqs && hqs->size() == 1u);
  const std::string id = std::to_string(clan->GetId());

  std::vector<std::string> page = Show(6, 0);
  const auto block = [&]() -> std::string {
    for (const std::string& t : page)
      if (t.rfind("Name : ", 0) == 0) return t;
    return "";
  };
  // The profile's defaults.
  EXPECT_EQ(block(), "Name : " + clan->GetProfileName() + " " + id +
                         " : St 5, Si 5, Le 0\nParam : 1, 5, 100, 50, 5, 0, 30, 2, 30, 0, 0, \n"
                         " W : 0 / W Queue : 0 / W Limit : " + std::to_string(clan->GetWarriorLimitEffective()) +
                         "\nnot activated  \n")
      << testing::PrintToString(page);

  // As a map script sets them: parameter i to 10 + i, the standard military.
  for (uint32_t i = 0; i < CAiPersonality::kParameterCount; ++i)
    CGdCommandsScript::DoCmdScriptAiSetClanParameter("pl_AI", i, i == CAiPersonality::kAIType ? 0 : 10 + i);
  CGdCommandsScript::DoCmdScriptActivateClan("pl_AI");
  ASSERT_EQ(clan->GetActivationState(), 2u);
  ASSERT_NE(clan->GetMilitary(), nullptr);
  clan->GetBlackboard()->AddAttackThere(SAiPoint{9.0f, 6.0f});
  page = Show(6, 0);
  EXPECT_EQ(block(), "Name : " + clan->GetProfileName() + " " + id +
                         " : St 11, Si 14, Le 0\nParam : 10, 11, 12, 13, 14, 0, 16, 17, 18, 19, 20, \n"
                         " W : 0 / W Queue : 0 / W Limit : " + std::to_string(clan->GetWarriorLimitEffective()) +
                         "\nactivated  Fast\n")
      << testing::PrintToString(page);
  // Placed 1 m towards -x of the headquarters, the area point at its own
  // ground point.
  const auto at = [&](const std::string& text, float x, float z) {
    float sx = 0.0f, sy = 0.0f;
    if (!m_overlay->GroundToScreen(m_view, CGeoVector3(x, 0.0f, z), sx, sy)) return false;
    for (const SDebugPrintedText& t : m_overlay->GetDrawnTexts())
      if (t.text.rfind(text, 0) == 0 && std::abs(t.x - sx) < 0.5f && std::abs(t.y - sy) < 0.5f) return true;
    return false;
  };
  EXPECT_TRUE(at("Name : ", 11.0f, 8.0f));
  EXPECT_TRUE(at(id + " xxxx\n", 9.0f, 6.0f)) << testing::PrintToString(page);

  CGdCommandsScript::DoCmdScriptAiDeActivateClan("pl_AI");
  page = Show(6, 0);
  EXPECT_NE(block().find("\ndeactivated  "), std::string::npos) << block();
  EXPECT_FALSE(Has(page, id + " xxxx\n"));
}
