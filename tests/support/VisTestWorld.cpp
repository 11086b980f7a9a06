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

CTestVisWorld::CTestVisWorld(uint32_t seed) {
  CLogTeamSetupList teams;
  teams.Add(LogTestTeamSetup());
  const std::string map = m_tmp.Path() + "/vis.map";
  LogTestWriteMap(map, seed, &teams);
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

namespace {

CTestVisTerrainMain* g_lastTerrainMain = nullptr;

std::unique_ptr<IVisTerrainMain> MakeTestTerrainMain(CGdWorld*, CVisScene*) {
  return std::make_unique<CTestVisTerrainMain>();
}

std::string Rect(const char* what, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  return std::string(what) + " " + std::to_string(x0) + " " + std::to_string(y0) + " " + std::to_string(x1) + " " +
         std::to_string(y1);
}

}  // namespace

CTestVisTerrainMain::CTestVisTerrainMain() { g_lastTerrainMain = this; }
CTestVisTerrainMain::~CTestVisTerrainMain() {
  if (g_lastTerrainMain == this) g_lastTerrainMain = nullptr;
}
CTestVisTerrainMain* CTestVisTerrainMain::Last() { return g_lastTerrainMain; }
void CTestVisTerrainMain::LoadTexture(uint32_t slot, const std::string& path) {
  textures.at(slot) = path;
  calls.push_back("texture " + std::to_string(slot));
}
void CTestVisTerrainMain::RebuildRegion(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  calls.push_back(Rect("rebuild", x0, y0, x1, y1));
}
void CTestVisTerrainMain::RefreshRegion(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  calls.push_back(Rect("refresh", x0, y0, x1, y1));
}

CTestVisTerrainScope::CTestVisTerrainScope() { VisSetTerrainMainFactory(MakeTestTerrainMain); }
CTestVisTerrainScope::~CTestVisTerrainScope() { VisSetTerrainMainFactory(nullptr); }
