// A map started through the session with the game's own script runtime: the
// variables the map script's conditions and actions name exist as 0 once the
// map is loaded (the map's and the tagged player's), so a condition on a
// counter nothing has written yet holds; and the script's hero removal,
// spawn and resurrection find the hero of the player's party by its name.

#include <gtest/gtest.h>

#include <string>

#include "base/FsFileSystem.h"
#include "gd/GdMain.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdPlayerBase.h"
#include "log/LogGameStart.h"
#include "log/LogTypeBase.h"
#include "rpg/RPGData.h"
#include "script/ScriptMain.h"
#include "support/LogTestSession.h"
#include "support/ScriptMapWriter.h"
#include "support/ScriptTestGame.h"
#include "content/TempFolder.h"

namespace {

constexpr const char* kStartMapFile = "maps/start/start.map";

constexpr const char* kCountingScript = R"(
local m = ScriptMain:CreateStateMachine("start", 0)
local wait = m:AddState("wait")
local counted = wait:AddTransition("counted", m:AddState("counted"))
counted:AddCondition(CScriptConditionValue("", "counter", 1, CScriptConditionValue.Less))
counted:AddCondition(CScriptConditionValue("pl_Human", "visits", 1, CScriptConditionValue.Less))
counted:AddAction(CScriptActionValueModify("", "counter", 5, CScriptActionValueModify.Add))
counted:AddAction(CScriptActionPlayerHeroRemove("pl_Human", "verdin"))
)";

// Ilwen's corpse marker is placed first: the resurrection raises her there.
constexpr const char* kHeroScript = R"(
local m = ScriptMain:CreateStateMachine("heroes", 0)
local call = m:AddState("call"):AddTransition("call", m:AddState("called"))
call:AddAction(CScriptActionSpawnHero("pl_Human", "VERDIN", 10, 10, 0))
call:AddAction(CScriptActionPlaceObject(42, 20, 20, 0, "pl_HumanIlwen_DEAD"))
call:AddAction(CScriptActionResurrect("pl_Human", "Ilwen"))
)";

class ScriptMapStartSessionTest : public ::testing::Test {
 protected:
  explicit ScriptMapStartSessionTest(const char* script = kCountingScript)
      : cwd(folder.Path()), session(&ScriptRegisterPlugins) {
    CFsFileSystem::Instance()->GetUserFolder("Mythbinder2");
    CScriptMapWriter map(folder.Path(), kStartMapFile);
    map.CopyBaseLibrary(kTestBaseLibrary);
    map.WriteMapScript(script);
    CLogTeamSetupList teams;
    teams.Add(LogTestTeamSetup());
    LogTestWriteMap(kStartMapFile, 3, &teams, true, 32, {}, false);
  }

  CGdMain& Main() { return *session.Game().GetSession().GetGdMain(); }
  CScriptMain& Script() { return static_cast<CScriptMain&>(Main().GetScriptMain()); }
  CGdPlayerBase& Player() {
    return *dynamic_cast<CGdPlayerBase*>(Main().GetIdAdministration().GetEntityByScriptTag("pl_Human"));
  }
  CRPGData& Party() { return *dynamic_cast<CRPGData*>(Player().GetRPGData()); }
  int32_t Counter() {
    const CRPGScriptVariable* counter = Script().GetMapVariables().FindVariable("counter");
    return counter ? counter->GetIntegerValue() : -1;  // -1: missing
  }

  CTestTempFolder folder{true};
  CTestWorkingFolder cwd;
  CTestLogSession session;
};

TEST_F(ScriptMapStartSessionTest, DeclaredVariablesExistAtTheStartAndTheHeroIsRemovedByItsName) {
  // The campaign brings a hero whose name is not its script tag.
  SGameSetup setup = LogTestGameSetup();
  CRPGData& brought = setup.Players.front().RPGData;
  brought.AddHero(CRPGData::kNoPosition, gdtest::kUnitHero);
  const uint16_t position = brought.GetHeroPositionByTag("Hero");
  ASSERT_NE(position, CRPGData::kNoPosition);
  brought.GetHero(position).SetName(u"Verdin");
  session.StartMap(kStartMapFile, setup);

  Main().MakeCurrent();
  EXPECT_EQ(Counter(), 0);
  const CRPGScriptVariable* visits = Party().GetScriptData().FindVariable("visits");
  ASSERT_NE(visits, nullptr);
  EXPECT_EQ(visits->GetIntegerValue(), 0);
  EXPECT_TRUE(Script().GetDeclaredVariables().empty());
  ASSERT_EQ(Party().GetHeroPositionByTag("Hero"), position);

  // The conditions hold in the first steps: the counter is counted once.
  session.Run(10);
  EXPECT_EQ(Counter(), 5);
  EXPECT_FALSE(Party().HasHero(position));
}

class ScriptMapHeroSessionTest : public ScriptMapStartSessionTest {
 protected:
  ScriptMapHeroSessionTest() : ScriptMapStartSessionTest(kHeroScript) {}
};

TEST_F(ScriptMapHeroSessionTest, HeroSpawnAndResurrectionFindTheHeroByItsName) {
  // Two heroes of one template: both carry the script tag "Hero", neither
  // is named so.
  SGameSetup setup = LogTestGameSetup();
  CRPGData& brought = setup.Players.front().RPGData;
  const uint16_t positions[2] = {0, 1};
  const char16_t* names[2] = {u"Verdin", u"Ilwen"};
  for (int i = 0; i < 2; ++i) {
    brought.AddHero(positions[i], gdtest::kUnitHero);
    ASSERT_TRUE(brought.HasHero(positions[i]));
    brought.GetHero(positions[i]).SetName(names[i]);
  }
  session.StartMap(kStartMapFile, setup);
  Main().MakeCurrent();
  for (const uint16_t position : positions) ASSERT_EQ(Player().GetHeroFigure(position), 0u);

  session.Run(5);
  // Verdin stands near the spawn point, Ilwen near her corpse marker.
  const SGdPoint2 places[2] = {{10.0f, 10.0f}, {20.0f, 20.0f}};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const auto* hero = dynamic_cast<const CGdFigure*>(
        Main().GetIdAdministration().GetEntity(Player().GetHeroFigure(positions[i])));
    EXPECT_NE(hero, nullptr);
    if (!hero) continue;
    EXPECT_NEAR(hero->GetWorldPosition().x, places[i].x, 5.0f);
    EXPECT_NEAR(hero->GetWorldPosition().z, places[i].y, 5.0f);
  }
}

}  // namespace
