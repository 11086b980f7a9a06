// Building visuals and their parts: part fades by mode, the fade clock of a
// part, fires by health, collapse, effects of the main model, upgrades,
// delivery digits and ground decals.

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "dsp/drw/DrwNodeLink.h"
#include "gd/aspect/GdAspect.h"
#include "gd/aspect/GdAspectBuildingUpgrade.h"
#include "gd/aspect/GdAspectHealth.h"
#include "gd/core/GdServices.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "content/GdTestGameData.h"
#include "gd/core/GdTriggerManager.h"
#include "content/FxTestFiles.h"
#include "snd/SndMain.h"
#include "snd/SndMusicManager.h"
#include "support/SndTestSfxRecorder.h"
#include "vis/base/VisSettings.h"
#include "vis/building/VisBuilding.h"
#include "vis/node/VisStaticDecal.h"
#include "vis/view/VisTerrain.h"
#include "vis/building/VisBuildingUpgrade.h"
#include "vis/node/VisOverlaySet.h"
#include "vis/overlay/VisHealthBar.h"
#include "vis/sound/VisSound.h"
#include "vis/sound/VisSoundNode.h"
#include "vis/effect/VisFxNodeBase.h"
#include "VisBuildingTestKit.h"

namespace {

class VisBuildingTest : public VisBuildingTestBase {
 protected:
  VisBuildingTest() { CVisTime::Instance()->SetDayTime(0.5f); }
  CVisBuilding* Hall(bool complete = true, uint32_t owner = 0) {
    building = Build(gdtest::kVisHall, complete, owner ? owner : Human()->GetId());
    visual = Twin<CVisBuilding>(building);
    return visual;
  }
  CVisBuildingUpgradeBase* Part(int32_t id) const {
    for (CVisBuildingUpgradeBase* p : visual->GetParts())
      if (p->GetPartId() == id) return p;
    return nullptr;
  }
  float PartY(int32_t id) const { return Part(id)->GetDrawNode().GetLocalTransform().translation.y; }

  CGdBuilding* building = nullptr;
  CVisBuilding* visual = nullptr;
};

TEST(VisBuildingRules, FiresFollowTheDamagedShareOfTheFlameLocators) {
  const struct {
    uint32_t health, fires;
  } cases[] = {{100, 0}, {99, 0}, {97, 1}, {50, 4}, {0, 8}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.health);
    EXPECT_EQ(SVisBuildingRules::FireCount(8, c.health), c.fires);
  }
  // Size and power never fall below a quarter.
  EXPECT_EQ(SVisBuildingRules::FireSize(99), 0.25f);
  EXPECT_FLOAT_EQ(SVisBuildingRules::FireSize(40), 0.6f);
  // A collapse over n steps takes n / 10 whole seconds; under 10 at once.
  EXPECT_EQ(SVisBuildingRules::CollapseSeconds(20), 2u);
  EXPECT_EQ(SVisBuildingRules::CollapseSeconds(9), 0u);
  EXPECT_TRUE(SVisBuildingRules::IsNight(4.0f));
  EXPECT_FALSE(SVisBuildingRules::IsNight(4.5f));
  EXPECT_TRUE(SVisBuildingRules::IsNight(20.0f));
}

TEST_F(VisBuildingTest, TheHallIsBuiltFromItsRecordAndTheMissingFilesAreLeftOut) {
  ASSERT_NE(Hall(), nullptr);
  // Main model first, then roof and mill; the parts whose mesh or clip
  // cannot be had (4, 5) and the flagged one (6) are not there.
  std::vector<int32_t> ids;
  for (CVisBuildingUpgradeBase* p : visual->GetParts()) ids.push_back(p->GetPartId());
  EXPECT_EQ(ids, (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(visual->GetNodeKind(), 3u);
  EXPECT_EQ(visual->GetOverlayOffset(), CGeoVector3(0, 5, 0));
  EXPECT_EQ(visual->GetConstructionModelFile(), gdtest::kVisHallSite);
  EXPECT_EQ(visual->GetConstructionModel(), nullptr) << "complete";
  // Only the first 8 of the 12 flame locators, none burning at full health.
  EXPECT_EQ(visual->GetFlameCount(), 8u);
  EXPECT_TRUE(visual->GetFires().empty());
  EXPECT_EQ(visual->GetFreeFlames().size(), 8u);
  // The kind-1 effect makes two instances: on the main model and on the
  // visual (beside the torch of the kind-51 entry).
  EXPECT_EQ(Effects(Part(1)->GetDrawNode()), 1);
  EXPECT_EQ(Effects(*visual), 2);
  // Two flags at the kind-9 locators, playing their clip.
  ASSERT_EQ(visual->GetAnimatedParts().size(), 2u);
  Tick(1.0, visual);
  EXPECT_FLOAT_EQ(visual->GetAnimatedParts()[0]->element.parameter, 0.5f);
  // Parts of step 0 to 0 stand at once.
  EXPECT_TRUE(Part(2)->IsDone());
  EXPECT_EQ(PartY(2), 0.0f);

  // ".XML" is not an effect and no kind-1 mesh means no main model.
  CGdBuilding* other = Build(gdtest::kVisHallNoMain, true, Human()->GetId(), 40.0f, 40.0f);
  auto* bare = Twin<CVisBuilding>(other);
  ASSERT_NE(bare, nullptr);
  ASSERT_EQ(bare->GetParts().size(), 1u);
  EXPECT_EQ(bare->GetParts()[0]->GetPartId(), 2);
  EXPECT_EQ(Effects(*bare), 0);
}

TEST_F(VisBuildingTest, APartFadeStartsAtTheTruncatedStepAndShowsByItsMode) {
  Hall();
  Tick(123.47);
  Part(2)->StartFade(1.0f, kVisPartRise);
  EXPECT_EQ(Part(2)->GetStartStep(), 1234u);
  EXPECT_EQ(Part(2)->GetEndStep(), 1244u);

  for (uint16_t mode : {0, 1, 3}) {
    SCOPED_TRACE(mode);
    Hall();
    // Times a float holds exactly: steps 1280 + 20 x mode onwards.
    const double t = 128.0 + 2.0 * mode;
    const uint32_t start = 1280u + 20u * mode;
    Tick(t, visual);
    CVisBuildingUpgradeBase* roof = Part(2);
    roof->FadeOut();
    roof->StartFadeSteps(start, start + 10, mode);
    Tick(t + 0.75, visual);
    ASSERT_FLOAT_EQ(roof->GetPublishedValue(), 0.25f);
    const CDrwNode& node = roof->GetDrawNode();
    // Mode 0 sinks a 4 m part by 3 m at 0.25; mode 1 only fades; mode 3
    // shows nothing.
    EXPECT_FLOAT_EQ(node.GetLocalTransform().translation.y, mode == 0 ? -3.0f : 0.0f);
    EXPECT_FLOAT_EQ(node.GetOpacity(), mode == 1 ? 0.25f : 1.0f);
    // Every mode goes when its fade-out ends.
    Tick(t + 1.0, visual);
    EXPECT_EQ(Part(2), nullptr);
  }
}

TEST_F(VisBuildingTest, AnAnimatedPartPlaysOnlyOnceItsFadeIsDone) {
  Hall();
  // Done on its first update, playing from the next.
  Tick(0.5, visual);
  Tick(1.0, visual);
  auto* mill = dynamic_cast<CVisAnimatedBuildingUpgrade*>(Part(3));
  ASSERT_NE(mill, nullptr);
  // Its phase counts from visual time 0 (the clip lasts 2 s).
  EXPECT_FLOAT_EQ(mill->GetElement().parameter, 0.5f);
  mill->FadeIn();
  mill->StartFadeSteps(10, 50, kVisPartRise);
  Tick(2.0, visual);
  Tick(4.0, visual);
  EXPECT_FLOAT_EQ(mill->GetElement().parameter, 0.5f) << "stands while it rises";
  Tick(5.0, visual);
  Tick(6.0, visual);
  EXPECT_FLOAT_EQ(mill->GetElement().parameter, 3.0f) << "not reduced to one run";
}

TEST_F(VisBuildingTest, FiresFollowTheHealthAndTheFirstFireGoesLast) {
  Hall();
  CGdAspectHealth* health = building->GetAspectHealth();
  health->SetCurrent(50.0f);
  visual->UpdateFires(*building);
  ASSERT_EQ(visual->GetFires().size(), 4u);
  EXPECT_EQ(visual->GetFreeFlames().size(), 4u);
  CFxNodeMaster* first = visual->GetFires()[0].effect.Get();
  ASSERT_NE(first, nullptr);
  EXPECT_FLOAT_EQ(first->GetOwnContext().size, 0.5f);
  for (float percent : {80.0f, 97.0f}) {
    health->SetCurrent(percent);
    building->NotifyRepaired();
    ASSERT_FALSE(visual->GetFires().empty());
    EXPECT_EQ(visual->GetFires()[0].effect.Get(), first);
  }
  ASSERT_EQ(visual->GetFires().size(), 1u);
  EXPECT_EQ(first->GetOwnContext().size, 0.25f) << "at least a quarter at 3 % damage";
  EXPECT_EQ(visual->GetFires().size() + visual->GetFreeFlames().size(), 8u);
  // Without a health aspect the building counts as burnt down: all burn.
  building->DeleteAspect(kGdAspectTypeHealth);
  visual->UpdateFires(*building);
  EXPECT_EQ(visual->GetFires().size(), 8u);
  EXPECT_TRUE(visual->GetFreeFlames().empty());
}

TEST_F(VisBuildingTest, TheHealthBarFollowsTheHealthAndGoesWithTheCollapse) {
  Hall();
  visual->ShowHealthBar(1);
  ASSERT_NE(visual->GetOverlaySet(), nullptr);
  auto* bar = dynamic_cast<CVisHealthBar*>(visual->GetOverlaySet()->healthBar);
  ASSERT_NE(bar, nullptr);
  EXPECT_FLOAT_EQ(bar->GetHealth(), 1.0f);
  building->GetAspectHealth()->SetCurrent(25.0f);
  Tick(1.0, visual);
  EXPECT_FLOAT_EQ(bar->GetHealth(), 0.25f);
  building->Kill(false);
  EXPECT_EQ(visual->GetOverlaySet()->healthBar, nullptr);
  visual->ShowHealthBar(1);
  EXPECT_EQ(visual->GetOverlaySet()->healthBar, nullptr) << "a dying building has none";
}

TEST_F(VisBuildingTest, ACollapseSinksTheBuildingOverATenthOfItsSteps) {
  Hall();
  Tick(10.0, visual);
  const float y = visual->GetLocalTransform().translation.y;
  const float top = building->GetBoundingBoxTop();
  building->Kill(false);
  ASSERT_TRUE(visual->IsCollapsing());
  EXPECT_EQ(visual->GetCollapseDuration(), 2.0f);
  Tick(11.0, visual);
  EXPECT_FLOAT_EQ(visual->GetCollapseValue(), 0.5f);
  EXPECT_FLOAT_EQ(visual->GetLocalTransform().translation.y, y - top * 0.5f);
  Tick(12.5, visual);
  EXPECT_FLOAT_EQ(visual->GetCollapseValue(), 1.0f);
  // Under 10 steps: sunk at once.
  Hall();
  visual->OnBuildingDying(building, 9);
  EXPECT_EQ(visual->GetCollapseValue(), 1.0f);
}

TEST_F(VisBuildingTest, ASiteRisesWhileTheConstructionModelStaysOnTheGround) {
  Hall(false);
  ASSERT_FALSE(visual->IsCompleted());
  ASSERT_NE(visual->GetConstructionModel(), nullptr);
  Tick(1.0, visual);
  const float lowered = building->GetWorldPosition().y - visual->GetLocalTransform().translation.y;
  EXPECT_FLOAT_EQ(visual->GetConstructionModel()->GetLocalTransform().translation.y, lowered);
  building->FinishConstruction({});
  EXPECT_TRUE(visual->IsCompleted());
  EXPECT_EQ(visual->GetLocalTransform().translation.y, building->GetWorldPosition().y);
  EXPECT_EQ(visual->GetConstructionModel()->GetState(), CVisFadeNode::kStateFadingOut);
  // It sinks over a second of the frame timer, ten steps of the clock.
  EXPECT_EQ(visual->GetConstructionModel()->GetEndStep(), visual->GetConstructionModel()->GetStartStep() + 10);
}

TEST_F(VisBuildingTest, AnUpgradeHidesTheAnimatedPartsAndFadesPartsBetweenItsSteps) {
  for (bool cancel : {true, false}) {
    SCOPED_TRACE(cancel ? "cancelled" : "finished");
    Hall();
    auto* upgrades = static_cast<CGdAspectBuildingUpgrade*>(building->GetAspect(kGdAspectTypeBuildingUpgrade));
    ASSERT_NE(upgrades, nullptr);
    // The visual clock at the game's step (it never runs back: the fades
    // are timed in the first round only).
    const uint32_t now = GetGdTriggerManager()->GetCurrentStep();
    if (cancel) Tick(now / 10.0, visual);
    ASSERT_TRUE(upgrades->DoCmdBuildingUpgrade(gdtest::kVisHallUpgrade));
    const uint32_t start = upgrades->GetStartStep(), end = upgrades->GetEndStep();
    ASSERT_EQ(end, start + 10);
    EXPECT_NE(visual->GetConstructionModel(), nullptr);
    for (const auto& flag : visual->GetAnimatedParts()) EXPECT_FALSE(flag->node->GetFlags() & kDrwNodeEnabled);
    // The roof fades out by opacity, the tower rises, both between the
    // research's steps.
    EXPECT_EQ(Part(2)->GetState(), CVisFadeNode::kStateFadingOut);
    EXPECT_EQ(Part(2)->GetMode(), kVisPartOpacity);
    ASSERT_NE(Part(10), nullptr);
    EXPECT_EQ(Part(10)->GetStartStep(), start);
    EXPECT_EQ(Part(10)->GetEndStep(), end);
    if (cancel) {
      Tick((start + 5) / 10.0, visual);
      EXPECT_NEAR(PartY(10), -2.0f, 1e-3f);
      upgrades->CancelUpgrade();
      EXPECT_EQ(Part(2)->GetState(), CVisFadeNode::kStateFading);
      EXPECT_EQ(Part(10)->GetState(), CVisFadeNode::kStateFadingOut);
    } else {
      upgrades->Trigger(CGdAspectBuildingUpgrade::kTriggerFinish);
    }
    for (const auto& flag : visual->GetAnimatedParts()) EXPECT_TRUE(flag->node->GetFlags() & kDrwNodeEnabled);
    EXPECT_EQ(visual->GetConstructionModel()->GetState(), CVisFadeNode::kStateFadingOut);
    building->Kill(true);
  }
  // An upgrade of no time shows its part at once.
  Hall();
  auto* upgrades = static_cast<CGdAspectBuildingUpgrade*>(building->GetAspect(kGdAspectTypeBuildingUpgrade));
  ASSERT_TRUE(upgrades->DoCmdBuildingUpgrade(gdtest::kVisHallUpgradeAtOnce));
  ASSERT_NE(Part(11), nullptr);
  Tick(20.0, visual);
  EXPECT_TRUE(Part(11)->IsDone());
  EXPECT_EQ(PartY(11), 0.0f);
}

TEST_F(VisBuildingTest, DeliveriesShowDigitsOnlyAtTheLocalPlayersBuildingsWhenSwitchedOn) {
  const uint32_t saved = VisEditSettings()->overlay.buildingDeliverDigits;
  Hall();
  building->NotifyGoodsDelivered(1, 5, building->GetWorldPosition());
  EXPECT_EQ(visual->GetDeliveryDigitCount(), 0u) << "switched off by default";
  VisEditSettings()->overlay.buildingDeliverDigits = 1;
  building->NotifyGoodsDelivered(1, 5, building->GetWorldPosition());
  EXPECT_EQ(visual->GetDeliveryDigitCount(), 1u);
  CGdBuilding* foreign = CGdBuilding::Create(CGeoVector3{40, 0, 40}, 0.0f, gdtest::kVisHall, false, 1, 0, true, 1);
  foreign->NotifyGoodsDelivered(1, 5, foreign->GetWorldPosition());
  EXPECT_EQ(Twin<CVisBuilding>(foreign)->GetDeliveryDigitCount(), 0u);
  VisEditSettings()->overlay.buildingDeliverDigits = saved;
}

// A collapse is heard where the building stands; a finished upgrade of the
// local player's building as an interface sound.
TEST_F(VisBuildingTest, ACollapseAndAnOwnFinishedUpgradeAreHeard) {
  CVisSound* sound = GetVisSound();
  ASSERT_NE(sound, nullptr);
  CTestSfxRecorder sfx;
  sound->SetSfx(&sfx);
  Hall();
  auto* upgrades = static_cast<CGdAspectBuildingUpgrade*>(building->GetAspect(kGdAspectTypeBuildingUpgrade));
  ASSERT_TRUE(upgrades->DoCmdBuildingUpgrade(gdtest::kVisHallUpgradeAtOnce));
  ASSERT_EQ(sfx.lines.size(), 1u);
  EXPECT_EQ(sfx.lines[0], "2d uiui base/sound/07_ui/ui_upgrade_ready.wav 1");
  sfx.lines.clear();
  const CGeoVector3 at = visual->GetWorldTransform().translation;
  visual->OnBuildingDying(building, 20);
  char where[96];
  std::snprintf(where, sizeof where, " at %g %g %g 80 4 1 1 1 2", double(at.x), double(at.y), double(at.z));
  ASSERT_EQ(sfx.lines.size(), 1u);
  EXPECT_EQ(sfx.lines[0], std::string("3d fxfx base\\sound\\07_ui\\ui_building_destroyed_01.wav") + where);
  sound->SetSfx(nullptr);
}

// The building's effects carry the sounds their files name: a sound system
// without output, so that they make their sound nodes in the scene.
class VisBuildingSoundTest : public VisBuildingTest {
 protected:
  VisBuildingSoundTest() {
    // Each effect its own sound, so that the nodes tell whose they are.
    const std::pair<const char*, const char*> effects[] = {
        {gdtest::kVisHallEffect, "smoke"},
        {gdtest::kVisTorch, "torch"},
        {"base/gfx/effects/Effect_Building_Fire.xml", "fire"},
        {"base/gfx/effects/Effect_Building_Dust.xml", "dust"}};
    for (const auto& [file, name] : effects) {
      const std::string set = std::string("fx/") + name + ".xml";
      world.Folder().WriteFile(set, TestWriteFxSoundSet({{100, std::string(name) + ".wav"}}));
      CTestFxEffectFile effect;
      effect.Static("SoundFilename", set);
      world.Folder().WriteFile(file, effect.Xml());
    }
    SSndStartupSettings settings;
    settings.device = ESndDevice::None;
    sound = std::make_unique<CSndMain>(settings, SSndCrossFadeConfig());
    SVisSoundContext context;
    context.sound = sound.get();
    context.game = world.Vis().GetGdMain();
    context.scene = world.Vis().GetScene();
    CreateVisSound(context);
  }
  ~VisBuildingSoundTest() override {
    // The scene's sound nodes go before the sound system.
    world.DestroyVisMain();
    DestroyVisSound();
  }
  // How many sound nodes of the scene play the file.
  size_t Playing(const std::string& file) {
    CVisScene& scene = *world.Vis().GetScene();
    const float* b = scene.GetSettings().bounds;
    std::vector<CDrwNode*> nodes;
    scene.CollectInBox(CGeoBox(b[0], b[1], b[2], b[3], b[4], b[5]), 1u << CVisSoundNode::kIndexList, nodes);
    return static_cast<size_t>(std::count_if(nodes.begin(), nodes.end(), [&](CDrwNode* node) {
      auto* sound = dynamic_cast<CVisSoundNode*>(node);
      return sound && sound->GetFile() == file && sound->GetTag() == kVisEffectSoundCategory;
    }));
  }

  std::unique_ptr<CSndMain> sound;
};

// A hall entering the game sounds its model's and its locators' effects, a
// site its dust; the first fire that damage lights crackles, the others
// burn silently.
TEST_F(VisBuildingSoundTest, BuildingEffectsAndTheFirstFireAreHeard) {
  Hall();
  EXPECT_EQ(Playing("smoke.wav"), 2u) << "on the main model and on the visual";
  EXPECT_GE(Playing("torch.wav"), 1u);
  EXPECT_EQ(Playing("dust.wav"), 0u) << "complete";
  EXPECT_EQ(Playing("fire.wav"), 0u);

  SGdDamageList hit = SGdDamageList::Single(kGdDamageWeapon, 50.0f);
  building->TakeDamage(0, kGdAttackKindMelee, hit);
  ASSERT_EQ(visual->GetFires().size(), 4u);
  EXPECT_EQ(Playing("fire.wav"), 1u);
  // The crackle hangs below the first fire and goes with it.
  CFxNodeMaster* first = visual->GetFires()[0].effect.Get();
  ASSERT_NE(first, nullptr);
  bool below = false;
  for (uint32_t i = 0; i < first->GetChildren().GetCount(); ++i)
    below = below || dynamic_cast<CVisSoundNode*>(first->GetChildren()[i]) != nullptr;
  EXPECT_TRUE(below);

  Build(gdtest::kVisHall, false, Human()->GetId(), 40.0f, 40.0f);
  EXPECT_EQ(Playing("dust.wav"), 1u) << "the site's dust";
}

TEST_F(VisBuildingTest, TheGroundDecalIsAStaticTerrainDecalOfTheDecalMesh) {
  ASSERT_NE(world.Vis().GetTerrainView(), nullptr);
  ASSERT_NE(world.Vis().GetTerrainView()->GetTerrainMain(), nullptr);
  Hall();
  auto* decal = dynamic_cast<CVisStaticDecal*>(visual->GetDecal());
  ASSERT_NE(decal, nullptr);
  EXPECT_EQ(decal->GetParent(), visual);
  EXPECT_GT(decal->GetMesh().indexCount, 0u) << "the cells under the decal's parallelogram";
  const CGeoVector3 at = visual->GetWorldTransform().translation;
  const CGeoBox& box = decal->GetCachedBox();
  EXPECT_LE(box.min.x, at.x);
  EXPECT_GE(box.max.x, at.x);
  building->Kill(true);  // the decal goes with the visual and gives its mesh back
}

// Decal nodes that count how many live.
class CCountedDecal : public CDrwNode {
 public:
  explicit CCountedDecal(CDrwNode& owner) : CDrwNode(owner.GetContext(), new CDrwNodeLinkDefault(&owner)) { ++live; }
  ~CCountedDecal() override { --live; }
  static inline int live = 0;
};

TEST_F(VisBuildingTest, ANewDecalKeepsOnlyTheLastOneAsideForACancel) {
  CVisManager::Instance()->GetHooks().decalMaker = [](CDrwNode& owner, CDrwResource*) { return new CCountedDecal(owner); };
  Hall();
  ASSERT_NE(visual->GetDecal(), nullptr) << "new buildings show their decal";
  EXPECT_EQ(CCountedDecal::live, 1);
  for (int i = 0; i < 3; ++i) visual->CreateDecal(gdtest::kVisDecal);
  EXPECT_EQ(CCountedDecal::live, 2) << "the decal and the one kept aside";
  EXPECT_EQ(visual->GetPreviousDecal()->GetParent(), nullptr);
  building->Kill(true);
  EXPECT_EQ(CCountedDecal::live, 0);
  CVisManager::Instance()->GetHooks().decalMaker = nullptr;
}

}  // namespace

namespace {

TEST_F(VisBuildingTest, AGuardianHallBesideAVisualMainGivesOneGuardianFromTheSimulationAlone) {
  // The twin of the hall hears of its end but makes no figure: the one
  // guardian comes from the building's removal, as on a peer without one.
  CGdPlayerBase* owner = Human();
  owner->AddGood(CGdPlayerBase::kGoodStone, 100);
  building = Build(gdtest::kGuardianHall, true, owner->GetId());
  ASSERT_NE(Twin<CVisBuilding>(building), nullptr);
  auto* upgrades = static_cast<CGdAspectBuildingUpgrade*>(building->GetAspect(kGdAspectTypeBuildingUpgrade));
  ASSERT_NE(upgrades, nullptr);
  upgrades->AddFinishedUpgrade(gdtest::kGuardianUpgrade, building);
  const auto guardians = [] {
    int n = 0;
    for (const auto& [id, entity] : GetGdIdAdministration()->GetIdMap()) {
      const auto* figure = dynamic_cast<const CGdFigure*>(entity);
      if (figure && figure->GetUnitId() == gdtest::kUnitGuardian && figure->IsAlive()) ++n;
    }
    return n;
  };
  ASSERT_EQ(guardians(), 0);
  const uint32_t stone = owner->GetGoodAmount(CGdPlayerBase::kGoodStone);
  building->Kill(true);
  EXPECT_EQ(guardians(), 1);
  EXPECT_EQ(owner->GetGoodAmount(CGdPlayerBase::kGoodStone), stone) << "unpaid";
}

}  // namespace
