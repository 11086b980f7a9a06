#include "support/VisTestWorld.h"

#include "gd/GdMain.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdPlayerBase.h"
#include "log/LogGameStart.h"
#include "log/LogPlayers.h"
#include "log/LogTypeBase.h"
#include "support/GdTestCombat.h"
#include "vis/core/VisMain.h"
#include "vis/core/VisManager.h"
#include "vis/core/VisTime.h"

CTestVisWorld::CTestVisWorld(uint32_t seed, uint16_t side) {
  CLogTeamSetupList teams;
  teams.Add(LogTestTeamSetup());
  const std::string map = m_tmp.Path() + "/vis.map";
  LogTestWriteMap(map, seed, &teams, true, side);
  m_session.StartMap(map, LogTestGameSetup(1, false));
  Game().GetSession().GetGdMain()->MakeCurrent();
  // As the pre-game makes them: the manager, and the clock flipped to step
  // mode by the game widget.
  CVisManager::CreateInstance();
  CVisTime::CreateInstance(0);
}

CTestVisWorld::~CTestVisWorld() {
  // The visual main goes before the game.
  m_vis.reset();
  CVisTime::DestroyInstance();
  CVisManager::DestroyInstance();
}

CVisMain& CTestVisWorld::CreateVisMain(std::function<void()> progress) {
  m_vis = std::make_unique<CVisMain>(&Game(), nullptr, nullptr, nullptr, std::move(progress));
  return *m_vis;
}

void CTestVisWorld::DestroyVisMain() { m_vis.reset(); }

CGdFigure* CTestVisWorld::AddFigure(float x, float z) {
  Game().GetSession().GetGdMain()->MakeCurrent();
  const CGdPlayerBase* human = LogGetPlayerByGlobalPlayer(100);
  return GdTestCreateFighter(human ? human->GetTeam() : 1, x, z, gdtest::kUnitWolf, 0, false);
}
