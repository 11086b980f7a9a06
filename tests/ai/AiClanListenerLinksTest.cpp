// A clan, chief or group that goes leaves no entry behind in the lists of the
// figures and buildings it listened to, even where links restored from a
// savegame listed it twice.
#include <gtest/gtest.h>

#include <memory>
#include <type_traits>

#include "ai/AiActivity.h"
#include "ai/AiClan.h"
#include "ai/AiGroup.h"
#include "gd/GdMain.h"
#include "support/AiTestKit.h"
#include "content/GdTestEntities.h"

// A clan hears figures and buildings, two interfaces over one entity-listener
// and one positioned-listener part; converting to either must not be
// ambiguous, or the relinking after a load could not find the part.
static_assert(std::is_convertible_v<CAiClan*, CGdEntityListener*>);
static_assert(std::is_convertible_v<CAiClan*, CGdEntityPositionedListener*>);

namespace {

// A clan with a building and a figure whose lists name a listener twice.
struct SListenerLinksWorld {
  SListenerLinksWorld() {
    const uint8_t team = game.AddTeam("tm_Own");
    clan = game.AddClan("links", team);
    building = game.AddBuilding(0, team, 600, 10.0f, 10.0f);
    figure = game.AddFigure(0, team, 2, 20.0f, 20.0f);
  }
  void ListTwice(CGdEntityListener* entityListener, CGdBuildingListener* buildingListener,
                 CGdFigureListener* figureListener) {
    for (int k = 0; k < 2; ++k) {
      if (entityListener) building->AddListener(entityListener, "Load");
      if (buildingListener) building->AddListener(buildingListener, "Load");
      if (figureListener) figure->AddListener(figureListener, "Load");
    }
  }
  // Telling the lists' listeners now must reach nothing freed.
  void DeleteEntities() {
    delete building;
    delete figure;
  }
  CAiTestGame game;
  CAiClan* clan = nullptr;
  CTestBuilding* building = nullptr;
  CTestFigure* figure = nullptr;
};

TEST(AiClanListenerLinks, AGoneClanLeavesNoEntryInAnyList) {
  SListenerLinksWorld w;
  auto* asBuildingListener = static_cast<CGdBuildingListener*>(w.clan);
  auto* asFigureListener = static_cast<CGdFigureListener*>(w.clan);
  w.ListTwice(nullptr, asBuildingListener, asFigureListener);
  delete w.clan;
  EXPECT_FALSE(w.building->HasListener(asBuildingListener));
  EXPECT_FALSE(w.figure->HasListener(asFigureListener));
  w.DeleteEntities();
}

TEST(AiClanListenerLinks, AGoneChiefLeavesNoEntryInAnyList) {
  SListenerLinksWorld w;
  auto* chief = new CAiTestChief(w.clan->GetRef(), 1);
  auto* asListener = static_cast<CGdEntityListener*>(chief);
  w.ListTwice(asListener, nullptr, nullptr);
  delete chief;
  EXPECT_FALSE(w.building->GetListeners().Contains(asListener));
  w.DeleteEntities();
}

TEST(AiClanListenerLinks, AGoneGroupLeavesNoEntryInAnyList) {
  SListenerLinksWorld w;
  CAiGroup* group = AiCreateGroup(std::make_unique<CAiActivityNone>(w.clan->GetRef()), w.clan->GetRef(),
                                  CAiGroup::kTypeMilitary, 0);
  auto* asFigureListener = static_cast<CGdFigureListener*>(group);
  auto* asEntityListener = static_cast<CGdEntityListener*>(asFigureListener);
  w.ListTwice(asEntityListener, nullptr, asFigureListener);
  delete group;
  EXPECT_FALSE(w.building->GetListeners().Contains(asEntityListener));
  EXPECT_FALSE(w.figure->HasListener(asFigureListener));
  w.DeleteEntities();
}

}  // namespace
