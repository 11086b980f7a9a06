// A clan or chief that goes leaves no entry behind in the lists of the
// figures and buildings it listened to, even where restored links listed it
// twice.
#include <gtest/gtest.h>

#include "ai/AiClan.h"
#include "gd/GdMain.h"
#include "support/AiTestKit.h"
#include "support/GdTestEntities.h"

namespace {

TEST(AiClanListenerLinks, AGoneClanLeavesNoEntryInAnyList) {
  CAiTestGame game;
  const uint8_t team = game.AddTeam("tm_Own");
  CAiClan* clan = game.AddClan("gone", team);
  CTestBuilding* building = game.AddBuilding(0, team, 600, 10.0f, 10.0f);
  CTestFigure* figure = game.AddFigure(0, team, 2, 20.0f, 20.0f);
  auto* asBuildingListener = static_cast<CGdBuildingListener*>(clan);
  auto* asFigureListener = static_cast<CGdFigureListener*>(clan);
  for (int k = 0; k < 2; ++k) {
    building->AddListener(asBuildingListener, "Load");
    figure->AddListener(asFigureListener, "Load");
  }
  delete clan;
  EXPECT_FALSE(building->HasListener(asBuildingListener));
  EXPECT_FALSE(figure->HasListener(asFigureListener));
  // Telling the lists' listeners now reaches no freed clan.
  delete building;
  delete figure;
}

TEST(AiClanListenerLinks, AGoneChiefLeavesNoEntryInAnyList) {
  CAiTestGame game;
  const uint8_t team = game.AddTeam("tm_Own");
  CAiClan* clan = game.AddClan("chiefs", team);
  CTestBuilding* building = game.AddBuilding(0, team, 600, 10.0f, 10.0f);
  auto* chief = new CAiTestChief(clan->GetRef(), 1);
  auto* asListener = static_cast<CGdEntityListener*>(chief);
  building->AddListener(asListener, "Load");
  building->AddListener(asListener, "Load");
  delete chief;
  EXPECT_FALSE(building->GetListeners().Contains(asListener));
  delete building;
}

}  // namespace
