// Effects that building and object visuals hang below themselves: timed ones
// end in the visual manager's sweep, endless ones stay, and every visual that
// kept one sees it gone, whichever of the sweep and the visual comes first.

#include <memory>
#include <string>

#include "base/BaseTimer.h"
#include "fx/FxCache.h"
#include "gd/aspect/GdAspect.h"
#include "gd/aspect/GdAspectHealth.h"
#include "gd/aspect/GdAspectPortal.h"
#include "gd/entity/GdObject.h"
#include "content/FxTestFiles.h"
#include "content/GdTestEntities.h"
#include "support/GdTestStoredEntity.h"
#include "vis/building/VisBuilding.h"
#include "vis/effect/VisFxNodeBase.h"
#include "vis/figure/VisFigureBase.h"
#include "vis/object/VisObject.h"
#include "VisBuildingTestKit.h"

namespace {

// The building content with its effects given a window: the hall's smoke,
// the fires, the night lights, the gate, the wisp and the loot last a
// second.
class VisAttachedEffectTest : public VisBuildingTestBase {
 protected:
  VisAttachedEffectTest() {
    CVisTime::Instance()->SetDayTime(0.5f);
    CBaseTimer::Instance()->SetFixedStep(0.25f);
    for (int i = 0; i < 4; ++i) CBaseTimer::Instance()->Update();
    const std::string second = CTestFxEffectFile(TestFxAttributes{{"length", "1"}}).Xml();
    for (const char* file : {gdtest::kVisHallEffect, gdtest::kVisNightLight, gdtest::kVisGate, gdtest::kVisWispEffect,
                             "base/gfx/effects/Effect_Building_Fire.xml", "base/gfx/effects/Effect_Loot_Unit.xml"})
      world.Folder().WriteFile(file, second);
  }
  ~VisAttachedEffectTest() override { CBaseTimer::Instance()->ClearFixedStep(); }

  // Frames of the frame timer over `seconds`, then the visual main's frame
  // work (the timed sweep).
  void Frames(float seconds) {
    for (float t = 0.0f; t < seconds; t += 0.25f) CBaseTimer::Instance()->Update();
    world.Vis().PrepareFrame(nullptr);
  }
  static CVisManager& Manager() { return *CVisManager::Instance(); }
  // Effect instances anywhere below a node; with `timed`, those with a
  // window only.
  static int EffectsBelow(const CDrwNode& node, bool timed = false) {
    int n = 0;
    for (uint32_t i = 0; i < node.GetChildren().GetCount(); ++i) {
      const CDrwNode* child = node.GetChildren()[i];
      const auto* effect = dynamic_cast<const CVisFxNodeBase*>(child);
      if (effect && (!timed || !effect->IsEndless())) ++n;
      n += EffectsBelow(*child, timed);
    }
    return n;
  }
  CGdObject* Spawn(uint32_t type, const CGeoVector3& at, float angle) {
    MakeCurrent();
    return GdTestSpawn<CGdObject>(type, at, angle);
  }
  CVisBuilding* Hall() {
    CGdBuilding* building = Build(gdtest::kVisHall, true, Human()->GetId());
    return Twin<CVisBuilding>(building);
  }
};

TEST_F(VisAttachedEffectTest, TimedBuildingEffectsEndInTheSweepWhileEndlessOnesStay) {
  CVisBuilding* visual = Hall();
  CGdBuilding* building = visual->GetBuilding();
  // Fires are made endless though their file has a window.
  building->GetAspectHealth()->SetCurrent(50.0f);
  visual->UpdateFires(*building);
  ASSERT_EQ(visual->GetFires().size(), 4u);
  // The hall's smoke is timed; its fires and torches are not.
  const int smoke = EffectsBelow(*visual, true);
  const int endless = EffectsBelow(*visual) - smoke;
  ASSERT_GT(smoke, 0);
  ASSERT_GE(endless, 4);
  building->Kill(false);
  CVisFxNodeBase* dust = visual->GetCollapseDust();
  ASSERT_NE(dust, nullptr);
  EXPECT_TRUE(Manager().IsTimedFxNode(dust)) << "the collapse's window is set after the dust was made";
  EXPECT_EQ(EffectsBelow(*visual, true), smoke + 1);

  // Past the smoke's second, within the dust's two.
  Frames(1.5f);
  EXPECT_EQ(EffectsBelow(*visual), endless + 1);
  EXPECT_EQ(visual->GetCollapseDust(), dust);
  Frames(1.0f);
  EXPECT_EQ(visual->GetCollapseDust(), nullptr);
  EXPECT_EQ(EffectsBelow(*visual), endless);
  for (const SVisBuildingFire& fire : visual->GetFires()) EXPECT_NE(fire.effect.Get(), nullptr);
  // The collapse goes on with its dust gone.
  Tick(1.0, visual);
  Tick(3.0, visual);
  EXPECT_FLOAT_EQ(visual->GetCollapseValue(), 1.0f);
  Frames(60.0f);
  EXPECT_EQ(EffectsBelow(*visual), endless);
}

TEST_F(VisAttachedEffectTest, TheCollapseDustGoesOnceWhetherTheSweepOrTheBuildingComesFirst) {
  for (const bool sweepFirst : {false, true}) {
    SCOPED_TRACE(sweepFirst ? "sweep first" : "building first");
    CVisBuilding* visual = Hall();
    CGdBuilding* building = visual->GetBuilding();
    building->Kill(false);
    // A second holder besides the building's own.
    CVisFxHandle held = visual->GetCollapseDust();
    CVisFxNodeBase* dust = held.Get();
    ASSERT_NE(dust, nullptr);
    if (sweepFirst) {
      Frames(2.5f);
      EXPECT_FALSE(held);
      EXPECT_EQ(visual->GetCollapseDust(), nullptr);
    }
    // The building goes: its visual deletes itself with what hangs below.
    visual->OnBuildingDestroyed(building);
    EXPECT_FALSE(held);
    EXPECT_FALSE(Manager().IsTimedFxNode(dust));
    Frames(2.5f);
  }
}

TEST_F(VisAttachedEffectTest, ATimedNightLightOnAnObjectEndsAndIsLitAgainOnlyTheNextNight) {
  CGdObject* prop = Spawn(gdtest::kVisProp, CGeoVector3{10, 0, 10}, 0.0f);
  auto* visual = Twin<CVisObject>(prop);
  ASSERT_NE(visual, nullptr);
  double t = 1.0;
  const auto at = [&](float hour) {
    CVisTime::Instance()->SetDayTime(hour / 24.0f);
    Tick(t += 1.0, visual);
  };
  at(21.0f);
  ASSERT_NE(visual->GetNightEffect(), nullptr);
  Frames(1.5f);
  EXPECT_EQ(visual->GetNightEffect(), nullptr);
  at(22.0f);
  EXPECT_EQ(visual->GetNightEffect(), nullptr) << "one light a night";
  at(12.0f);
  at(23.0f);
  EXPECT_NE(visual->GetNightEffect(), nullptr);
}

TEST_F(VisAttachedEffectTest, AnEffectThatIsAnObjectsModelOutlivesItsWindowAndGoesOnceWithTheObject) {
  CGdObject* wisp = Spawn(gdtest::kVisWisp, CGeoVector3{10, 0, 10}, 0.0f);
  auto* visual = Twin<CVisObject>(wisp);
  ASSERT_NE(visual, nullptr);
  auto* model = dynamic_cast<CVisFxNodeBase*>(visual->GetMainNode());
  ASSERT_NE(model, nullptr);
  EXPECT_FALSE(model->IsEndless());
  // The visual deletes its model itself: the sweep leaves it.
  Frames(1.5f);
  EXPECT_EQ(visual->GetMainNode(), model);
  EXPECT_EQ(EffectsBelow(*visual), 1);
  CVisManager::Instance()->DeleteVisual(wisp->GetRef());
  Frames(1.5f);
}

TEST_F(VisAttachedEffectTest, APortalsTimedEffectEndsAndTheNextEnablingShowsAnother) {
  CGdObject* gate = Spawn(gdtest::kVisPortal, CGeoVector3{10, 0, 10}, 0.0f);
  auto* portal = Twin<CVisPortal>(gate);
  ASSERT_NE(portal, nullptr);
  auto* aspect = static_cast<CGdAspectPortal*>(gate->GetAspect(kGdAspectTypePortal));
  ASSERT_NE(portal->GetPortalEffect(), nullptr);
  Frames(1.5f);
  EXPECT_EQ(portal->GetPortalEffect(), nullptr);
  aspect->Disable();
  aspect->Enable();
  CVisFxNodeBase* again = portal->GetPortalEffect();
  ASSERT_NE(again, nullptr);
  // Disabled before its window ends: deleted once, then out of the sweep.
  aspect->Disable();
  EXPECT_EQ(portal->GetPortalEffect(), nullptr);
  EXPECT_FALSE(Manager().IsTimedFxNode(again));
  Frames(1.5f);
}

TEST_F(VisAttachedEffectTest, ALootEffectGoesWithTheLootOrItsWindowAndAllLootSpellingsShareOnePrototype) {
  CGdObject* chest = Spawn(gdtest::kVisProp, CGeoVector3{10, 0, 10}, 0.0f);
  new CTestStoredAspect(chest, kGdAspectTypeLoot, 0);
  for (const bool sweepFirst : {false, true}) {
    SCOPED_TRACE(sweepFirst ? "window first" : "loot first");
    // A twin of the chest with its loot, outside the registry.
    auto visual = std::make_unique<CVisObject>(world.Vis().GetScene(), chest, nullptr, false);
    CVisFxNodeBase* loot = visual->GetLootEffect();
    ASSERT_NE(loot, nullptr);
    EXPECT_TRUE(Manager().IsTimedFxNode(loot));
    if (sweepFirst) {
      Frames(1.5f);
      EXPECT_EQ(visual->GetLootEffect(), nullptr);
    }
    visual->OnLootRemoved(chest);
    EXPECT_EQ(visual->GetLootEffect(), nullptr);
    EXPECT_FALSE(Manager().IsTimedFxNode(loot));
    Frames(1.5f);
  }
  // The object's loot, the visual main's loot event and a looted figure's
  // effect name one file one way: one parse.
  const size_t prototypes = CFxCache::Instance()->GetCount();
  world.Vis().OnLootChanged(chest);
  SVisFigureEffect figureLoot;
  figureLoot.file = visfigure::kLootEffect;
  figureLoot.source = Twin<CVisObject>(chest);
  ASSERT_NE(VisStartFigureEffect(figureLoot.source->GetContext(), figureLoot), nullptr);
  EXPECT_EQ(CFxCache::Instance()->GetCount(), prototypes);
}

}  // namespace
