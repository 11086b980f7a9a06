// The guardian hall: its removal gives the owner a guardian once, unpaid,
// only while none lives and the hall's upgrade is done, and never when the
// building merely goes away with the map.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gd/aspect/GdAspectBuildingUpgrade.h"
#include "gd/entity/GdBuilding.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministrationListener.h"
#include "gd/entity/GdPlayerBase.h"
#include "res/ResMain.h"
#include "content/GdSimHarness.h"
#include "content/GdTestGameData.h"

namespace {

// Every new figure and the placing notices it hears.
class CNewFigures : public CGdIdAdministrationListener, public CGdFigureListener {
 public:
  // The cast filters out buildings and players, which the registry also announces. Listening
  // starts at creation so that the placing notice that follows is not missed.
  void OnEntityCreate(CGdEntity* entity) override {
    if (auto* figure = dynamic_cast<CGdFigure*>(entity)) {
      figures.push_back(figure);
      figure->AddListener(static_cast<CGdFigureListener*>(this), "test");
    }
  }
  void OnFigurePlaced(CGdFigure* figure, uint32_t a, uint32_t b) override {
    placed.push_back({figure->GetUnitId(), a, b});
  }
  std::vector<CGdFigure*> figures;
  std::vector<std::vector<uint32_t>> placed;
};

class GdBuildingGuardianTest : public ::testing::Test {
 protected:
  GdBuildingGuardianTest() { sim.Registry().AddListener(&news, "test"); }
  // The listener has to leave the registry here, because news is destroyed before sim and the
  // registry would otherwise keep a pointer to a dead object.
  ~GdBuildingGuardianTest() override {
    for (CGdFigure* f : news.figures)
      if (sim.Registry().GetEntity(f->GetId()) == f) f->RemoveListener(static_cast<CGdFigureListener*>(&news));
    sim.Registry().RemoveListener(&news);
  }
  // The hall stands complete at (30, 30). A null owner becomes owner id 0, and the hall's upgrade
  // is entered as already finished, without any research time.
  CGdBuilding* Hall(CGdPlayerBase* owner, bool upgraded) {
    CGdBuilding* hall = CGdBuilding::Create(CGeoVector3{30, 0, 30}, 0.0f, gdtest::kGuardianHall, false, 1,
                                            owner ? owner->GetId() : 0, true, 1);
    auto* upgrades = static_cast<CGdAspectBuildingUpgrade*>(hall->GetAspect(kGdAspectTypeBuildingUpgrade));
    if (upgraded && upgrades) upgrades->AddFinishedUpgrade(gdtest::kGuardianUpgrade, hall);
    return hall;
  }

  // Destruction runs in reverse order: news first, then the simulation, and last the game data it
  // was built on.
  CTestGameData data;
  CGdSimHarness sim;
  CNewFigures news;
};

TEST_F(GdBuildingGuardianTest, RemovalGivesTheOwnersGuardianOnlyWhenEveryConditionHolds) {
  const struct {
    const char* name;
    bool upgraded;
    // The stock must cover the unit's costs although nothing is paid. For the upgraded guardian 50
    // is enough and 49 is not, and at 49 the hall does not fall back to the plain guardian, for
    // which 30 was enough.
    uint32_t stone;
    bool unitUpgrade;
    bool guardianAlive;
    uint32_t expectUnit;  // 0: none
  } cases[] = {
      {"plain guardian", true, 30, false, false, gdtest::kUnitGuardian},
      {"owner's upgraded guardian", true, 50, true, false, gdtest::kUnitGuardianUpgraded},
      {"hall upgrade not done", false, 100, false, false, 0},
      {"stock short of the upgraded unit's costs", true, 49, true, false, 0},
      {"a guardian lives", true, 100, false, true, 0},
  };
  // Both ways of killing must give the same result: Kill(true) removes the hall within the call,
  // Kill(false) only after kDyingSteps.
  for (bool now : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (now ? ", killed now" : ", killed then removed"));
      // A new owner for each case keeps stone and unit upgrades from carrying over.
      auto* owner = sim.Spawn<CTestPlayer>(1u);
      owner->AddGood(CGdPlayerBase::kGoodStone, c.stone);
      if (c.unitUpgrade) {
        owner->AddUnitUpgrade(gdtest::kGuardianUnitUpgrade);
        owner->CompleteUnitUpgrade(gdtest::kGuardianUnitUpgrade);
      }
      CGdFigure* living = nullptr;
      if (c.guardianAlive) {
        SGdFigureCreateInfo info;
        info.x = 10.0f;
        info.z = 10.0f;
        info.unit = &CResMain::Instance()->UnitGetRTS(gdtest::kUnitGuardian);
        info.task = CGdFigure::kTaskUnit;
        living = CreateGdFigure(info);
        ASSERT_NE(living, nullptr);
      }
      CGdBuilding* hall = Hall(owner, c.upgraded);
      // Taken now because the hall object no longer exists when its removal is checked.
      const uint32_t hallId = hall->GetId();
      // The living guardian of the last case was announced as well, so the lists are emptied just
      // before the kill; what they hold afterwards comes from the hall.
      news.figures.clear();
      news.placed.clear();
      const uint32_t killed = sim.Scheduler().GetCurrentStep();
      hall->Kill(now);
      if (!now) {
        // One step short of the removal the hall is still dying, which shows that the guardian
        // belongs to the removal and not to the kill.
        sim.StepTo(killed + CGdBuilding::kDyingSteps - 1);
        EXPECT_TRUE(news.figures.empty()) << "nothing while it is dying";
        sim.StepTo(killed + CGdBuilding::kDyingSteps);
      }
      ASSERT_EQ(sim.Registry().GetEntity(hallId), nullptr);
      if (c.expectUnit == 0) {
        EXPECT_TRUE(news.figures.empty());
      } else {
        // Exactly one figure: the removal must not hand out a second guardian.
        ASSERT_EQ(news.figures.size(), 1u);
        CGdFigure* guardian = news.figures[0];
        EXPECT_EQ(guardian->GetUnitId(), c.expectUnit);
        EXPECT_EQ(guardian->GetUnitKind(), 2u);
        EXPECT_EQ(guardian->GetOwner(), owner->GetId());
        EXPECT_EQ(guardian->GetTask(), CGdFigure::kTaskUnit);
        // On free ground within the search's 20 m of the hall.
        const CGeoVector3& at = guardian->GetPosition();
        // Compares squared distances and allows one metre beyond the search radius.
        EXPECT_LE((at.x - 30.0f) * (at.x - 30.0f) + (at.z - 30.0f) * (at.z - 30.0f), 21.0f * 21.0f);
        EXPECT_EQ(news.placed, (std::vector<std::vector<uint32_t>>{{c.expectUnit, 1, 1}})) << "the spawn effect";
        EXPECT_EQ(owner->GetGoodAmount(CGdPlayerBase::kGoodStone), c.stone) << "unpaid";
        // The test deletes the guardian itself, so that the next case again starts with none
        // alive.
        guardian->RemoveListener(static_cast<CGdFigureListener*>(&news));
        delete guardian;
      }
      // Null unless the case placed a living guardian, and deleting null does nothing. Left
      // standing, it would block the guardian in later cases.
      delete living;
      news.figures.clear();
    }
  }
}

TEST_F(GdBuildingGuardianTest, AHallThatIsSimplyDeletedGivesNothing) {
  // Map teardown and loads delete buildings without a removal.
  auto* owner = sim.Spawn<CTestPlayer>(1u);
  owner->AddGood(CGdPlayerBase::kGoodStone, 100);
  // The upgrade is done and 100 stone are in stock, so the only thing lacking is a removal through
  // Kill.
  delete Hall(owner, true);
  EXPECT_TRUE(news.figures.empty());
  // Without an owner nobody gets one either.
  Hall(nullptr, true)->Kill(true);
  EXPECT_TRUE(news.figures.empty());
}

}  // namespace
