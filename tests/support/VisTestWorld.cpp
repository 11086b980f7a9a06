#include "support/VisTestWorld.h"

#include "content/DspPostEffectFiles.h"
#include "gd/GdMain.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/core/GtGameSettings.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdPlayerBase.h"
#include "log/LogGameSetup.h"
#include "log/LogGameStart.h"
#include "log/LogPlayers.h"
#include "log/LogTypeBase.h"
#include "support/GdTestCombat.h"
#include "vis/main/VisMain.h"
#include "vis/base/VisManager.h"
#include "vis/base/VisTime.h"

CTestQuietGroundTextures::CTestQuietGroundTextures() : m_next(&plat::GetMessageBox()) { plat::SetMessageBox(this); }

CTestQuietGroundTextures::~CTestQuietGroundTextures() { plat::SetMessageBox(m_next); }

plat::EMessageBoxAnswer CTestQuietGroundTextures::Show(const std::string& text, const std::string& caption,
                                                       plat::EMessageBoxButtons buttons, plat::EMessageBoxIcon icon) {
  if (caption == "Texture not found" && buttons == plat::EMessageBoxButtons::Ok) return plat::EMessageBoxAnswer::Ok;
  return m_next->Show(text, caption, buttons, icon);
}

CTestVisWorld::CTestVisWorld(uint32_t seed, uint16_t side, bool quiet, bool coop, void (*scripts)(SGdPlugins&),
                             bool computer, const std::function<void(const CTestTempFolder&)>& stage)
    : m_session(scripts) {
  if (stage) stage(m_tmp);
  // The game folder of the world: a device reset reads its post effects here.
  TestStagePostEffects(m_tmp.Path());
  // The computer players refuse to start without their ranking script.
  if (computer) m_tmp.WriteFile("base/data/AI/Ranking.lua", "function Rank(x) return x end\n");
  CLogTeamSetupList teams;
  teams.Add(LogTestTeamSetup());
  // Relative to the working folder (the temporary one), so that the map
  // name in the world's checksum is the same in every test world.
  const std::string map = "vis.map";
  const std::function<void(CGdMain&)> nothing = [](CGdMain&) {};
  std::function<void(CGdMain&)> populate = quiet ? nothing : std::function<void(CGdMain&)>{};
  if (computer) {
    populate = [](CGdMain& game) {
      // The test game's own computer player is a stand-in whose record
      // only the test content reads: a game with the real computer players
      // gets its clan from the setup.
      CGdIdAdministration& registry = game.GetIdAdministration();
      while (CGdEntity* standIn = CGdEntityIterator(registry, kGdCategoryAiClan).Next()) {
        std::vector<CGdEntity*> owned;
        CGdEntityIterator buildings(registry, kGdCategoryBuilding);
        while (CGdEntity* b = buildings.Next())
          if (b->GetOwner() == standIn->GetId()) owned.push_back(b);
        for (CGdEntity* b : owned) delete b;
        delete standIn;
      }
    };
  }
  LogTestWriteMap(map, seed, &teams, true, side, populate);
  SGameSetup setup = LogTestGameSetup(coop ? kGdGameModeCoop : kGdGameModeSingle, computer);
  if (coop) setup.Players.emplace_back("Human2", 101, 2, 4, 1, 1, 1, CRPGData());
  m_session.StartMap(map, setup);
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

CVisMain& CTestVisWorld::CreateVisMain(std::function<void()> progress, CSndMain* sound) {
  m_vis = std::make_unique<CVisMain>(&Game(), sound, nullptr, nullptr, std::move(progress));
  return *m_vis;
}

void CTestVisWorld::DestroyVisMain() { m_vis.reset(); }

CGdFigure* CTestVisWorld::AddFigure(float x, float z) {
  Game().GetSession().GetGdMain()->MakeCurrent();
  const CGdPlayerBase* human = LogGetPlayerByGlobalPlayer(100);
  return GdTestCreateFighter(human ? human->GetTeam() : 1, x, z, gdtest::kUnitWolf, 0, false);
}
