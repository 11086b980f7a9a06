/*
 * Starts a session on a freshly written map before each test and finds the local player, one
 * hostile team and one neutral team by probing the team manager. The makers then spawn into that
 * running game; which side a figure or building belongs to comes down to the owner id and team
 * passed on creation. Own, Enemy and Building read human and hostile, so they work only once SetUp
 * has filled these in.
 */
#pragma once
// A running test session for the selection tests: the local human player,
// a hostile and a neutral team, and makers of figures, buildings, deposits
// and objects of either side.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "gd/GdMain.h"
#include "gd/aspect/GdAspect.h"
#include "gd/entity/GdBuilding.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdObject.h"
#include "gd/entity/GdObjectResource.h"
#include "gd/entity/GdPlayerBase.h"
#include "gd/entity/GdTeamManager.h"
#include "log/LogCmdSender.h"
#include "log/LogGameStart.h"
#include "log/LogPlayers.h"
#include "log/LogTypeBase.h"
#include "content/GdTestEntities.h"
#include "content/GdTestGameData.h"
#include "support/LogTestSession.h"
#include "content/TempFolder.h"

class CGUISelectionTestGame : public testing::Test {
 protected:
  void SetUp() override {
    CLogTeamSetupList teams;
    teams.Add(LogTestTeamSetup());
    const std::string map = tmp.Path() + "/m.map";
    LogTestWriteMap(map, 3, &teams);
    session.StartMap(map, LogTestGameSetup(1, false));
    s = &session.Game().GetSession();
    // The player lookup below and the makers name no game, so the session's game is made the
    // current one first.
    s->GetGdMain()->MakeCurrent();
    human = LogGetPlayerByGlobalPlayer(100);
    ASSERT_NE(human, nullptr);
    ASSERT_EQ(s->GetCmdSender()->GetLocalPlayer(), human);
    const CGdTeamManager& tm = *s->GetGdMain()->GetIdAdministration().GetTeamManager();
    const uint8_t own = human->GetTeam();
    for (uint32_t t = 1; t < 255; ++t) {
      const auto team = static_cast<uint8_t>(t);
      if (team == own) continue;
      // The first match is kept, with 0 meaning none found yet, and hostility must hold in both
      // directions.
      if (hostile == 0 && tm.IsHostile(own, team) && tm.IsHostile(team, own)) hostile = team;
      // Neutral means relation 0 as seen from the player's team. Unlike hostile it is not
      // asserted, so it may still be 0 afterwards.
      if (neutral == 0 && tm.GetRelation(own, team) == 0) neutral = team;
    }
    ASSERT_NE(hostile, 0);
  }

  CTestFigure* Figure(uint32_t owner, uint8_t team, uint32_t task, float x = 10.0f, float z = 10.0f) {
    auto* f = GdTestSpawn<CTestFigure>(CGeoVector3{x, 0.0f, z});
    f->SetOwnerId(owner);
    f->SetTeam(team);
    f->SetTask(task);
    return f;
  }
  CTestFigure* Own(uint32_t task = CGdFigure::kTaskUnit, float x = 10.0f, float z = 10.0f) {
    return Figure(human->GetId(), human->GetTeam(), task, x, z);
  }
  CTestFigure* Enemy(float x = 20.0f, float z = 20.0f) { return Figure(0, hostile, CGdFigure::kTaskUnit, x, z); }
  CGdBuilding* Building(bool mine, float x = 30.0f, float z = 30.0f) {
    return CGdBuilding::Create(CGeoVector3{x, 0.0f, z}, 0.0f, gdtest::kModelledHouse, false, 1,
                               mine ? human->GetId() : 0, true, mine ? human->GetTeam() : hostile);
  }
  CGdObjectResource* Deposit(float x = 40.0f, float z = 40.0f, uint32_t good = 1) {
    return GdTestSpawn<CGdObjectResource>(gdtest::kDepositType, CGeoVector3{x, 0.0f, z}, 0.0f, uint16_t{25},
                                          uint16_t{25}, good);
  }
  CGdObject* Object(uint32_t type = gdtest::kObjectType, float x = 45.0f, float z = 45.0f) {
    return GdTestSpawn<CGdObject>(type, CGeoVector3{x, 0.0f, z}, 0.0f);
  }

  CTestTempFolder tmp{true};
  // Declared after tmp, so it is destroyed first, while the folder with its map still exists.
  CTestLogSession session;
  CLogTypeBase* s = nullptr;
  CGdPlayerBase* human = nullptr;
  uint8_t hostile = 0;
  uint8_t neutral = 0;
};
