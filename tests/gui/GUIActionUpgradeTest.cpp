// A selected building's upgrade buttons on a running session: plans, the
// one-upgrade-at-a-time rule, the required upgrades looked for on the
// building itself, the gated upgrade 65, and owned unit upgrades; a
// worker's build buttons with their build time.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "base/BaseFormat.h"
#include "base/StringConversion.h"
#include "gd/aspect/GdAspect.h"
#include "gd/aspect/GdAspectBuildingUpgrade.h"
#include "gd/core/GdGameValues.h"
#include "gd/core/GdServices.h"
#include "gui/GUIActionBuildHouse.h"
#include "gui/GUIActionMain.h"
#include "gui/GUIActionUpgrade.h"
#include "gui/GUILocalization.h"
#include "gui/GUISelectionManager.h"
#include "gui/GUISelectionTestGame.h"
#include "gui/GUITestText.h"
#include "res/ResRequirements.h"
#include "rpg/RPGBuildingPlan.h"
#include "rpg/RPGData.h"
#include "rpg/RPGInventory.h"
#include "rpg/RPGUnitUpgrade.h"

namespace {

// Tests use this opening tag in two ways: with a text and the closing tag it finds one particular
// red line, and on its own it proves that a tooltip has no red at all.
const std::u16string kUpgradeTestRed = u"<span style=\"color:#ffa72525\">";

// Puts a finished headquarters of the human player on the running session. The tests build their
// buttons directly against main, which has no selection manager; those that need a selection make
// their own. A failed ASSERT in SetUp keeps the test body from running, so the bodies use hq,
// upgrades and rpg without null checks.
class GUIActionUpgradeTest : public CGUISelectionTestGame {
 protected:
  void SetUp() override {
    CGUISelectionTestGame::SetUp();
    main = std::make_unique<CGUIActionMain>(nullptr, s, nullptr);
    // Stocked before any button is updated, so that a shortage of stone is not what disables one.
    human->AddGood(CGdPlayerBase::kGoodStone, 1000);
    hq = CGdBuilding::Create(CGeoVector3{30, 0, 30}, 0.0f, gdtest::kHeadquarters, false, 1, human->GetId(), true,
                             human->GetTeam());
    ASSERT_NE(hq, nullptr);
    upgrades = dynamic_cast<CGdAspectBuildingUpgrade*>(hq->GetAspect(kGdAspectTypeBuildingUpgrade));
    ASSERT_NE(upgrades, nullptr);
    rpg = dynamic_cast<CRPGData*>(human->GetRPGData());
    ASSERT_NE(rpg, nullptr);
  }
  // A plan entry is a pair of building type and upgrade id, with 0 in the place that does not
  // apply: {0, id} plans an upgrade, {type, 0} a building. Plans are kept per fraction, so the
  // entry must go under the player's own.
  void PlanUpgrade(uint32_t id) {
    rpg->GetInventory().GetBuildingPlans().GetBuildingPlans(human->GetFraction()).push_back({0, id});
  }
  // Unit upgrades have their own list of bare ids; an entry among the building plans would not
  // unlock them.
  void PlanUnitUpgrade(uint32_t id) {
    rpg->GetInventory().GetUnitUpgrades().GetUnitUpgrades(human->GetFraction()).push_back(id);
  }
  std::u16string Red(const char* tag) const { return kUpgradeTestRed + GetLocalizedText(tag) + u"</span>"; }

  std::unique_ptr<CGUIActionMain> main;
  CGdBuilding* hq = nullptr;
  CGdAspectBuildingUpgrade* upgrades = nullptr;
  CRPGData* rpg = nullptr;
};

}  // namespace

TEST_F(GUIActionUpgradeTest, ABuildingUpgradeNeedsItsPlanAndBlocksEveryOtherUpgradeWhileItRuns) {
  CGUIActionUpgradeBuilding free(main.get(), gdtest::kLimitUpgrade1, hq->GetRef());
  CGUIActionUpgradeBuilding paid(main.get(), gdtest::kLimitUpgrade2, hq->GetRef());
  CGUIActionUpgradeUnit unit(main.get(), gdtest::kUnitUpgradeA, hq->GetRef());
  // Equality goes by the upgrade and not by the building: the other button here has an empty
  // entity reference and still matches.
  EXPECT_TRUE(free.IsEqual(CGUIActionUpgradeBuilding(main.get(), gdtest::kLimitUpgrade1, SGdEntityRef{})));
  EXPECT_FALSE(free.IsEqual(paid));
  EXPECT_FALSE(free.IsEqual(unit));

  // Update returns 1 because the button stays in the list. The missing plan only disables it, adds
  // the red line and makes Execute return 0.
  ASSERT_EQ(paid.Update(), 1);
  EXPECT_EQ(paid.GetEnabled(), 0u);
  EXPECT_TRUE(Contains(paid.GetTooltipText(), Red("ABUpgUnavail")));
  EXPECT_EQ(paid.Execute(), 0);

  PlanUpgrade(gdtest::kLimitUpgrade1);
  PlanUpgrade(gdtest::kLimitUpgrade2);
  PlanUnitUpgrade(gdtest::kUnitUpgradeA);
  // All three are enabled together while nothing runs, so the block seen further down comes from
  // the running upgrade and not from a missing requirement.
  for (CGUIActionTechTree* a : std::initializer_list<CGUIActionTechTree*>{&free, &paid, &unit}) {
    ASSERT_EQ(a->Update(), 1);
    EXPECT_EQ(a->GetEnabled(), 1u);
    EXPECT_FALSE(Contains(a->GetTooltipText(), kUpgradeTestRed));
  }
  // The paid upgrade runs for 1000 ms: nothing else starts at the building.
  ASSERT_EQ(paid.Execute(), 1);
  // The session has to step before the effect of Execute is looked for at the building.
  session.Run(3);
  ASSERT_TRUE(upgrades->IsUpgradeRunning(gdtest::kLimitUpgrade2));
  for (CGUIActionTechTree* a : std::initializer_list<CGUIActionTechTree*>{&free, &paid, &unit}) {
    ASSERT_EQ(a->Update(), 1);
    EXPECT_EQ(a->GetEnabled(), 0u);
  }
  // Long enough for the 1000 ms to pass.
  session.Run(60);
  ASSERT_TRUE(upgrades->IsUpgradeFinished(gdtest::kLimitUpgrade2));
  EXPECT_EQ(paid.IsSelected(), 1);
  paid.Update();
  EXPECT_EQ(paid.GetEnabled(), 0u);  // done
  // The block ends with the upgrade that caused it: the other one can be started again, while the
  // finished one stays disabled for good reason of its own.
  free.Update();
  EXPECT_EQ(free.GetEnabled(), 1u);

  // A running unit upgrade blocks the building's upgrades alike.
  unit.Update();
  // The unit button was last updated while the paid upgrade blocked it, hence the Update before
  // this Execute.
  ASSERT_EQ(unit.Execute(), 1);
  session.Run(3);
  // True as soon as the upgrade has begun, not only once it is complete.
  ASSERT_TRUE(human->HasUnitUpgrade(gdtest::kUnitUpgradeA));
  free.Update();
  EXPECT_EQ(free.GetEnabled(), 0u);

  // A building that is gone, or an upgrade its record lacks, drops the button.
  EXPECT_EQ(CGUIActionUpgradeBuilding(main.get(), gdtest::kGuardianUpgrade, hq->GetRef()).Update(), 0);
  // Only the id is changed, to one that no entity here has, so the lookup of the building fails
  // and Update returns 0.
  SGdEntityRef gone = hq->GetRef();
  gone.id = 999999;
  EXPECT_EQ(CGUIActionUpgradeBuilding(main.get(), gdtest::kLimitUpgrade1, gone).Update(), 0);
  EXPECT_EQ(CGUIActionUpgradeUnit(main.get(), gdtest::kUnitUpgradeA, gone).Update(), 0);
}

TEST_F(GUIActionUpgradeTest, RequiredUpgradesOnTheBuildingItselfStopAtTheFirstOneDone) {
  // [A, B] = [11, 12].
  SResRequirements required;
  // The list named BuildingTypes carries upgrade ids here. The check walks it in order, notes each
  // id not done as missing and stops at the first one done; it is met only if nothing was noted.
  // With 12 done, 11 is noted and 12 ends the walk: not met, missing [11]. With 11 done the walk
  // ends at once: met, nothing missing.
  required.BuildingTypes = {gdtest::kLimitUpgrade1, gdtest::kLimitUpgrade2};
  const struct {
    std::vector<uint32_t> done;
    bool met;
    std::vector<uint16_t> missing;
  } cases[] = {
      {{}, false, {gdtest::kLimitUpgrade1, gdtest::kLimitUpgrade2}},
      {{gdtest::kLimitUpgrade2}, false, {gdtest::kLimitUpgrade1}},  // only A is red
      {{gdtest::kLimitUpgrade1}, true, {}},                         // B is never looked at
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.done.size() == 0 ? 0u : c.done[0]);
    // Each case gets a fresh building, since finished upgrades stay with the building and would
    // leak into the next case.
    CGdBuilding* b = CGdBuilding::Create(CGeoVector3{60, 0, 60}, 0.0f, gdtest::kHeadquarters, false, 1, human->GetId(),
                                         true, human->GetTeam());
    ASSERT_NE(b, nullptr);
    auto* aspect = dynamic_cast<CGdAspectBuildingUpgrade*>(b->GetAspect(kGdAspectTypeBuildingUpgrade));
    // Marks the upgrade as finished directly, with no plan, cost or running time.
    for (uint32_t id : c.done) aspect->AddFinishedUpgrade(id, b);
    CGUIActionUpgradeBuilding action(main.get(), gdtest::kLimitUpgrade1, b->GetRef());
    EXPECT_EQ(action.CheckUpgradesOnBuilding(*b, required), c.met);
    EXPECT_EQ(action.GetMissing().upgrades, c.missing);
    // The action is still alive here, but it was given an entity reference and not this pointer.
    delete b;
  }
  // Decides by building type alone whether the check applies. A headquarters is not such a type;
  // the cases above reach the check on one only because they call it directly.
  for (uint16_t type : {201, 203, 205, 211}) EXPECT_TRUE(CGUIActionUpgradeBuilding::ChecksUpgradesOnBuilding(type));
  EXPECT_FALSE(CGUIActionUpgradeBuilding::ChecksUpgradesOnBuilding(gdtest::kHeadquarters));
}

TEST_F(GUIActionUpgradeTest, UpgradeSixtyFiveIsRefusedWhileItsCountIsAboveZeroAndSaysWhy) {
  CGdBuilding* hall = CGdBuilding::Create(CGeoVector3{60, 0, 30}, 0.0f, gdtest::kGuardianHall, false, 1,
                                          human->GetId(), true, human->GetTeam());
  ASSERT_NE(hall, nullptr);
  PlanUpgrade(gdtest::kGatedUpgrade);
  CGUIActionUpgradeBuilding gated(main.get(), gdtest::kGatedUpgrade, hall->GetRef());
  SGdGameValues* values = GetGdGameValues();
  ASSERT_NE(values, nullptr);
  // Set explicitly, so the test does not depend on the value the session starts with.
  values->buildingUpgrade65Counter = 0;
  ASSERT_EQ(gated.Update(), 1);
  EXPECT_EQ(gated.GetEnabled(), 1u);
  EXPECT_FALSE(Contains(gated.GetTooltipText(), Red("ABOffenderBuild")));
  // The button reads the counter on Update, so the change shows only after the next one.
  values->buildingUpgrade65Counter = 1;
  gated.Update();
  EXPECT_EQ(gated.GetEnabled(), 0u);
  EXPECT_TRUE(Contains(gated.GetTooltipText(), Red("ABOffenderBuild")));
  auto* aspect = dynamic_cast<CGdAspectBuildingUpgrade*>(hall->GetAspect(kGdAspectTypeBuildingUpgrade));
  // The counter is still 1, yet the reason in the tooltip changes: once the hall has the upgrade,
  // the red line is a different one.
  aspect->AddFinishedUpgrade(gdtest::kGatedUpgrade, hall);
  gated.Update();
  EXPECT_TRUE(Contains(gated.GetTooltipText(), Red("ABOffenderSpawnTower")));
}

TEST_F(GUIActionUpgradeTest, AnOwnedUnitUpgradeIsRedAndDisabledAndSelectedOnceDone) {
  CGUIActionUpgradeUnit unit(main.get(), gdtest::kUnitUpgradeA, hq->GetRef());
  ASSERT_EQ(unit.Update(), 1);
  EXPECT_EQ(unit.GetEnabled(), 0u);
  EXPECT_TRUE(Contains(unit.GetTooltipText(), Red("ABUnitUpgradeLocked")));
  PlanUnitUpgrade(gdtest::kUnitUpgradeA);
  // Gives the player the upgrade in its running state, without the button: owned and running are
  // both 1, and it is not yet selected.
  human->AddUnitUpgrade(gdtest::kUnitUpgradeA);
  unit.Update();
  EXPECT_EQ(unit.GetOwned(), 1u);
  EXPECT_EQ(unit.GetRunning(), 1u);
  EXPECT_EQ(unit.GetEnabled(), 0u);
  EXPECT_EQ(unit.IsSelected(), 0);
  EXPECT_TRUE(Contains(unit.GetTooltipText(), Red("ABUnitUpgradeUpgrading")));
  // Completing clears running but the button stays disabled; only now does it count as selected,
  // and Execute still refuses.
  human->CompleteUnitUpgrade(gdtest::kUnitUpgradeA);
  unit.Update();
  EXPECT_EQ(unit.GetRunning(), 0u);
  EXPECT_EQ(unit.GetEnabled(), 0u);
  EXPECT_EQ(unit.IsSelected(), 1);
  EXPECT_TRUE(Contains(unit.GetTooltipText(), Red("ABUnitUpgradeDone")));
  EXPECT_EQ(unit.Execute(), 0);
}

TEST_F(GUIActionUpgradeTest, TheHeadquartersListsItsUpgradesAsRealActions) {
  CGUISelectionManager selection(s, false);
  CGUIActionMain withSelection(nullptr, s, &selection);
  // The listener must be added before the entity, or it would miss the notification that fills its
  // list.
  selection.AddListener(&withSelection, "test");
  selection.AddEntityAndNotify(hq, kGUISlotActive);
  std::vector<uint32_t> keys;
  for (const SGUIActionEntry& e : withSelection.GetActiveSelection().GetEntries()) {
    // The selection may offer other kinds of actions too; the cast keeps the building upgrades, in
    // list order.
    if (const auto* upgrade = dynamic_cast<const CGUIActionUpgradeBuilding*>(e.Action)) {
      keys.push_back(upgrade->GetUpgradeID());
    }
  }
  EXPECT_EQ(keys, (std::vector<uint32_t>{gdtest::kLimitUpgrade1, gdtest::kLimitUpgrade2}));
  withSelection.RefreshLists();
  keys.clear();
  for (const SGUIActionEntry& e : withSelection.GetActiveSelection().GetEntries()) {
    if (const auto* upgrade = dynamic_cast<const CGUIActionUpgradeBuilding*>(e.Action)) {
      keys.push_back(upgrade->GetUpgradeID());
    }
  }
  EXPECT_EQ(keys.size(), 2u);  // a refresh keeps them
  // The selection is declared first and so destroyed last; without this it would keep a pointer to
  // a listener already gone.
  selection.RemoveListener(&withSelection);
}

TEST_F(GUIActionUpgradeTest, AWorkersBuildButtonTellsTheBuildTimeInWholeSeconds) {
  for (uint32_t type : {uint32_t{gdtest::kGuardianHall}, uint32_t{gdtest::kModelledHouse}}) {
    // The building form of a plan entry, with 0 as the upgrade.
    rpg->GetInventory().GetBuildingPlans().GetBuildingPlans(human->GetFraction()).push_back({type, 0});
  }
  CGUISelectionManager selection(s, false);
  CGUIActionMain withSelection(nullptr, s, &selection);
  selection.AddListener(&withSelection, "test");
  selection.AddEntityAndNotify(Own(CGdFigure::kTaskWorker), kGUISlotActive);
  withSelection.RefreshLists();
  std::map<uint16_t, std::u16string> tooltips;
  for (const SGUIActionEntry& e : withSelection.GetActiveSelection().GetEntries()) {
    if (const auto* build = dynamic_cast<const CGUIActionBuildHouse*>(e.Action)) {
      tooltips[build->GetBuildingType()] = build->GetTooltipText();
    }
  }
  selection.RemoveListener(&withSelection);
  // The expected line for the guardian hall: 12 whole seconds, in white.
  const std::u16string line = u"<span style=\"color:#ffffffff\">" +
                              FormatPositional(GetLocalizedText("BuildTTBtnBuildTime"), {12u}) + u"</span><br>";
  // Checked first because operator[] adds an empty text for an absent type, and an empty text
  // would pass the negative check below.
  ASSERT_EQ(tooltips.size(), 2u);
  EXPECT_TRUE(Contains(tooltips[gdtest::kGuardianHall], line)) << WideToUtf8(tooltips[gdtest::kGuardianHall]);
  // 40 ms of work is under a second: no line.
  EXPECT_FALSE(Contains(tooltips[gdtest::kModelledHouse], GetLocalizedText("BuildTTBtnBuildTime")));
}
