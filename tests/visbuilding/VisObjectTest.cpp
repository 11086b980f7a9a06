// Object, portal, travel-stone, deposit and projectile visuals: models by
// view, animated parts, night effects, reveal keys, deposit stages, the
// turn of a projectile and what it shows.

#include <cmath>
#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "dsp/drw/DrwAnimatedMeshFileNode.h"
#include "dsp/drw/DrwMeshNode.h"
#include "gd/aspect/GdAspect.h"
#include "gd/aspect/GdAspectPortal.h"
#include "gd/entity/GdObject.h"
#include "gd/entity/GdObjectResource.h"
#include "gd/entity/GdPlayer.h"
#include "support/GdTestStoredEntity.h"
#include "gd/spell/GdProjectile.h"
#include "pln/PlnMain.h"
#include "pln/PlnNode.h"
#include "pln/PlnResource.h"
#include "res/ResMain.h"
#include "content/GdTestEntities.h"
#include "content/GdTestGameData.h"
#include "gd/aspect/GdAspectLever.h"
#include "gd/aspect/GdAspectNPCTag.h"
#include "dsp/DspDiffSpecMaterials.h"
#include "dsp/DspDrawParams.h"
#include "dsp/DspSceneContext.h"
#include "dsp/DspView.h"
#include "dsp/dx9/DspBaseMainDX9.h"
#include "gd/core/GdServices.h"
#include "gd/entity/GdEntityImpostor.h"
#include "gd/entity/GdIdAdministration.h"
#include "platform/display/DspRecordDevice.h"
#include "support/DspTestRecordDisplay.h"
#include "vis/base/VisManager.h"
#include "vis/building/VisBuilding.h"
#include "vis/building/VisBuildingUpgrade.h"
#include "vis/effect/VisFxNodeBase.h"
#include "vis/object/VisImpostor.h"
#include "vis/sound/VisSoundNode.h"
#include "vis/object/VisLever.h"
#include "vis/object/VisObject.h"
#include "vis/object/VisProjectile.h"
#include "vis/render/VisRenderState.h"
#include "vis/view/VisTerrain.h"
#include "trn/TrnMain.h"
#include "trn/TrnCoverageMap.h"
#include "VisBuildingTestKit.h"

namespace {

// A projectile of a kind, flying nowhere.
class CTestProjectile : public CGdProjectileBase {
 public:
  using CGdProjectileBase::CGdProjectileBase;
  CGdTarget GetTarget() const override { return {}; }
  int Trigger(uint32_t) override { return 1; }
};

class VisObjectTest : public VisBuildingTestBase {
 protected:
  template <class T = CGdObject, class... Args>
  T* Spawn(Args&&... args) {
    MakeCurrent();
    return GdTestSpawn<T>(std::forward<Args>(args)...);
  }
  // The file a mesh node was made of, by its resource.
  static const CDrwResource* Resource(const CDrwNode* node) {
    if (const auto* mesh = dynamic_cast<const CDrwMeshFileNode*>(node)) return mesh->GetResource();
    if (const auto* animated = dynamic_cast<const CDrwAnimatedMeshFileNode*>(node)) return animated->GetResource();
    return nullptr;
  }
  // The cache's mesh of a file (one use more, which the test never gives back).
  static const CDrwResource* Mesh(const std::string& file) {
    return CVisManager::Instance()->CreateMeshNode(file + ".drs");
  }
};

TEST(VisObjectRules, DepositStagesAndNightHours) {
  const struct {
    uint32_t amount;
    uint8_t stage;
  } cases[] = {{0, 0}, {49, 0}, {50, 1}, {149, 1}, {150, 2}, {299, 2}, {300, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.amount);
    EXPECT_EQ(SVisObjectRules::DepositStage(c.amount), c.stage);
  }
  EXPECT_TRUE(SVisObjectRules::IsNight(7.0f));
  EXPECT_FALSE(SVisObjectRules::IsNight(7.5f));
  EXPECT_FALSE(SVisObjectRules::IsNight(19.9f));
  EXPECT_TRUE(SVisObjectRules::IsNight(20.0f));
}

TEST(VisProjectileTurn, TheShortTurnThroughNorth) {
  // 6.1 to 0.2 passes 0: the previous yaw becomes 6.1 - 2 pi.
  const SVisYawStep turn = SVisYawStep::Between(6.1f, 0.2f);
  EXPECT_NEAR(turn.previous, -0.1831853f, 1e-5f);
  EXPECT_EQ(turn.target, 0.2f);
  EXPECT_NEAR(0.5f * turn.previous + 0.5f * turn.target, 0.0084f, 1e-4f);
  // A negative previous yaw is made positive first.
  const SVisYawStep back = SVisYawStep::Between(-0.5f, 5.5f);
  EXPECT_NEAR(back.previous, 5.7831855f, 1e-5f);
  EXPECT_EQ(back.target, 5.5f);
  // The other way round: the target moves below.
  const SVisYawStep down = SVisYawStep::Between(0.2f, 6.1f);
  EXPECT_EQ(down.previous, 0.2f);
  EXPECT_NEAR(down.target, -0.1831853f, 1e-5f);
}

TEST_F(VisObjectTest, AViewTakesTheViewModelAndTheLastAnimatedPartIsTheModel) {
  CGdObject* prop = Spawn(gdtest::kVisProp, CGeoVector3{10, 0, 10}, 0.0f);
  CVisObject without(world.Vis().GetScene(), prop, nullptr, false);
  CVisObject with(world.Vis().GetScene(), prop, nullptr, true);
  // Both have two animated parts (kinds 5 and 6): the last is the model,
  // the static part (kind 7) hangs below it.
  for (const CVisObject* v : {&without, &with}) {
    const auto* model = dynamic_cast<const CDrwAnimatedMeshFileNode*>(v->GetMainNode());
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->GetResource(), Mesh(gdtest::kVisHallFlag));
    ASSERT_EQ(model->GetChildren().GetCount(), 1u);
    EXPECT_EQ(Resource(model->GetChildren()[0]), Mesh(gdtest::kVisHallRoof));
    EXPECT_TRUE(v->IsAnimated());
  }
  // The first model of each sits below the visual: kind 1 without a view,
  // kind 41 with one.
  auto firstModel = [](const CVisObject& v) {
    return Resource(v.GetChildren()[0]);
  };
  EXPECT_EQ(firstModel(without), Mesh(gdtest::kVisPropModel));
  EXPECT_EQ(firstModel(with), Mesh(gdtest::kVisPropView));
}

// A decal with no model lies where its object stands and is found in the
// scene's quadtree there.
TEST_F(VisObjectTest, ADecalWithoutAModelLiesAtItsObject) {
  CGdObject* prop = Spawn(gdtest::kVisDecalProp, CGeoVector3{40, 0, 30}, 0.0f);
  CVisObject visual(world.Vis().GetScene(), prop, world.Vis().GetTerrainView(), false);
  EXPECT_EQ(visual.GetMainNode(), nullptr);
  ASSERT_GE(visual.GetChildren().GetCount(), 1u);
  EXPECT_EQ(visual.GetLocalTransform().translation, prop->GetTransform().translation);
  EXPECT_EQ(visual.GetLocalTransform().translation.x, 40.0f);
  std::vector<CDrwNode*> found;
  world.Vis().GetScene()->CollectInBox(CGeoBox(CGeoVector3(30, -100, 20), CGeoVector3(50, 100, 40)), 1, found);
  EXPECT_NE(std::find(found.begin(), found.end(), &visual), found.end());
}

TEST_F(VisObjectTest, NightEffectsComeBeforeSevenAndAfterTwentyAndGoInDaylight) {
  CGdObject* prop = Spawn(gdtest::kVisProp, CGeoVector3{10, 0, 10}, 0.0f);
  auto* visual = Twin<CVisObject>(prop);
  ASSERT_NE(visual, nullptr);
  ASSERT_TRUE(visual->WantsNightEffects());
  double t = 1.0;
  const struct {
    float hour;
    bool lit;
  } hours[] = {{12.0f, false}, {6.9f, true}, {7.5f, false}, {20.1f, true}, {13.0f, false}};
  for (const auto& h : hours) {
    SCOPED_TRACE(h.hour);
    CVisTime::Instance()->SetDayTime(h.hour / 24.0f);
    Tick(t += 1.0, visual);
    EXPECT_EQ(visual->GetNightEffect() != nullptr, h.lit);
  }
}

TEST_F(VisObjectTest, EachPortalEnablingTakesANewRevealKey) {
  CGdObject* gate = Spawn(gdtest::kVisPortal, CGeoVector3{10, 0, 10}, 0.0f);
  auto* portal = Twin<CVisPortal>(gate);
  ASSERT_NE(portal, nullptr);
  auto* aspect = static_cast<CGdAspectPortal*>(gate->GetAspect(kGdAspectTypePortal));
  ASSERT_NE(aspect, nullptr);
  const uint32_t first = portal->GetRevealKey();
  EXPECT_GE(first, 1001u) << "clear of the keys scripts use";
  EXPECT_NE(portal->GetPortalEffect(), nullptr);
  aspect->Disable();
  EXPECT_EQ(portal->GetPortalEffect(), nullptr);
  aspect->Enable();
  EXPECT_EQ(portal->GetRevealKey(), first + 1);
  EXPECT_NE(portal->GetPortalEffect(), nullptr);
  // Travel stones draw from the same counter.
  CGdObject* stone = Spawn(gdtest::kVisTravelStone, CGeoVector3{20, 0, 10}, 0.0f);
  auto* stoneVisual = Twin<CVisTravelStone>(stone);
  ASSERT_NE(stoneVisual, nullptr);
  auto* local = dynamic_cast<CGdPlayer*>(Human());
  ASSERT_NE(local, nullptr);
  local->NotifyTravelStoneActivated(stone);
  EXPECT_TRUE(stoneVisual->IsShown());
  EXPECT_EQ(stoneVisual->GetRevealKey(), first + 2);
}

TEST_F(VisObjectTest, ATravelStoneActivatedByAnotherPlayerShowsNothing) {
  CGdObject* stone = Spawn(gdtest::kVisTravelStone, CGeoVector3{20, 0, 10}, 0.0f);
  auto* visual = Twin<CVisTravelStone>(stone);
  ASSERT_NE(visual, nullptr);
  const int effects = Effects(*visual);
  CGdPlayer* other = Spawn<CGdPlayer>(7u, 1u, 1u, uint8_t{2}, uint8_t{2}, CTestRPGRecord());
  other->NotifyTravelStoneActivated(stone);
  EXPECT_FALSE(visual->IsShown());
  EXPECT_EQ(Effects(*visual), effects);
  // Nor does the local player's activation of another stone.
  CGdObject* second = Spawn(gdtest::kVisTravelStone, CGeoVector3{30, 0, 10}, 0.0f);
  dynamic_cast<CGdPlayer*>(Human())->NotifyTravelStoneActivated(second);
  EXPECT_FALSE(visual->IsShown());
  EXPECT_TRUE(Twin<CVisTravelStone>(second)->IsShown());
}

TEST_F(VisObjectTest, ADepositShowsTheModelOfItsStageAndFallsBackToItsMainModel) {
  auto* deposit = Spawn<CGdObjectResource>(gdtest::kVisDeposit, CGeoVector3{10, 0, 10}, 0.0f, uint16_t{400},
                                           uint16_t{400}, uint32_t{1});
  auto* visual = Twin<CVisObjectResource>(deposit);
  ASSERT_NE(visual, nullptr);
  EXPECT_EQ(visual->GetStage(), 3u);
  EXPECT_EQ(visual->GetModelFile(), std::string(gdtest::kVisRockStage) + "3");
  double t = 1.0;
  for (uint16_t amount : {299, 150, 50, 49}) {
    SCOPED_TRACE(amount);
    deposit->SetAmount(amount);
    Tick(t += 1.0, visual);
    EXPECT_EQ(visual->GetStage(), SVisObjectRules::DepositStage(amount));
    EXPECT_EQ(visual->GetModelFile(), gdtest::kVisRockStage + std::to_string(visual->GetStage()));
    EXPECT_EQ(Resource(visual->GetMainNode()), Mesh(visual->GetModelFile()));
  }
  // Stage 2 of this one has no model of its own: the kind-1 model.
  auto* other = Spawn<CGdObjectResource>(gdtest::kVisDepositFallback, CGeoVector3{20, 0, 10}, 0.0f, uint16_t{200},
                                         uint16_t{400}, uint32_t{1});
  auto* fallback = Twin<CVisObjectResource>(other);
  ASSERT_NE(fallback, nullptr);
  EXPECT_EQ(fallback->GetStage(), 2u);
  EXPECT_EQ(fallback->GetModelFile(), gdtest::kVisRock);
}

TEST_F(VisObjectTest, ATreeRecordShowsOnlyItsTreeAndItsVisualsShareTheTreeFile) {
  auto* plants = dynamic_cast<CPlnMainST*>(world.Vis().GetRenderState()->GetVegetation());
  ASSERT_NE(plants, nullptr);
  const std::string file = std::string(gdtest::kVisTree) + ".spt";
  CGdObject* oak = Spawn(gdtest::kVisTreeObject, CGeoVector3{10, 0, 10}, 0.0f);
  auto* object = Twin<CVisObject>(oak);
  ASSERT_NE(object, nullptr);
  auto* deposit = Spawn<CGdObjectResource>(gdtest::kVisTreeDeposit, CGeoVector3{20, 0, 10}, 0.0f, uint16_t{400},
                                           uint16_t{400}, uint32_t{1});
  auto* wood = Twin<CVisObjectResource>(deposit);
  ASSERT_NE(wood, nullptr);
  for (const CVisNodeBase* v : {static_cast<const CVisNodeBase*>(object), static_cast<const CVisNodeBase*>(wood)}) {
    const auto* tree = dynamic_cast<const CPlnNode*>(v->GetMainNode());
    ASSERT_NE(tree, nullptr);
    // The kind-1 model beside the tree is not built: the tree is the only child.
    ASSERT_EQ(v->GetChildren().GetCount(), 1u);
    EXPECT_EQ(v->GetChildren()[0], tree);
    ASSERT_NE(tree->GetResource(), nullptr);
    EXPECT_TRUE(static_cast<const CPlnResourceST*>(tree->GetResource())->IsUsable()) << "found in any letter case";
    // Drawn with the background's large models, so that figures behind it
    // show their flat shades.
    EXPECT_EQ(tree->GetRenderClassMask(), 4u);
  }
  EXPECT_EQ(plants->GetReferenceCount(file), 2);
  EXPECT_EQ(wood->GetNodeKind(), kVisNodeKindFades);
  // A tree deposit keeps its tree whatever the amount.
  deposit->SetAmount(20);
  Tick(1.0, wood);
  EXPECT_NE(dynamic_cast<const CPlnNode*>(wood->GetMainNode()), nullptr);
  EXPECT_EQ(wood->GetModelFile(), "");
  // The tree's instance stands where the deposit does.
  ASSERT_NE(static_cast<const CPlnNode*>(wood->GetMainNode())->GetInstance(), nullptr);
  object->OnObjectDestroyed(oak);
  EXPECT_EQ(plants->GetReferenceCount(file), 1);
}

// The render class each visual gives its draw nodes, as the visual world
// builds them for the game's entities: building parts and large object
// models join the background's large models (4), loot is drawn highlighted
// (2), everything else keeps the default (1). The loot chest stands in the
// world before the visual world is made, as in a loaded game.
TEST_F(VisObjectTest, EachVisualDrawsItsNodesInTheRenderClassOfItsKind) {
  CGdObject* chest = Spawn(gdtest::kVisLargeProp, CGeoVector3{30, 0, 30}, 0.0f);
  new CTestStoredAspect(chest, kGdAspectTypeLoot, 0);
  world.DestroyVisMain();
  world.CreateVisMain();
  MakeCurrent();
  CGdBuilding* hall = Build(gdtest::kVisHall, true, Human()->GetId());
  CGdBuilding* site = Build(gdtest::kVisHall, false, Human()->GetId(), 40.0f, 40.0f);
  const auto* large = Twin<CVisObject>(Spawn(gdtest::kVisLargeProp, CGeoVector3{10, 0, 10}, 0.0f));
  const auto* flagged = Twin<CVisObject>(Spawn(gdtest::kVisLargeFlaggedSmallProp, CGeoVector3{12, 0, 10}, 0.0f));
  const auto* prop = Twin<CVisObject>(Spawn(gdtest::kVisProp, CGeoVector3{14, 0, 10}, 0.0f));
  auto* rock = Spawn<CGdObjectResource>(gdtest::kVisDeposit, CGeoVector3{16, 0, 10}, 0.0f, uint16_t{400},
                                        uint16_t{400}, uint32_t{1});
  auto* deposit = Twin<CVisObjectResource>(rock);
  const auto* loot = Twin<CVisObject>(chest);
  const auto* hallVisual = Twin<CVisBuilding>(hall);
  const auto* siteVisual = Twin<CVisBuilding>(site);
  for (const CDrwNode* v : {static_cast<const CDrwNode*>(large), static_cast<const CDrwNode*>(flagged),
                            static_cast<const CDrwNode*>(prop), static_cast<const CDrwNode*>(deposit),
                            static_cast<const CDrwNode*>(loot), static_cast<const CDrwNode*>(hallVisual),
                            static_cast<const CDrwNode*>(siteVisual)})
    ASSERT_NE(v, nullptr);
  ASSERT_FALSE(hallVisual->GetParts().empty());
  ASSERT_NE(siteVisual->GetConstructionModel(), nullptr);
  ASSERT_EQ(large->GetMainNode()->GetChildren().GetCount(), 1u);
  ASSERT_EQ(prop->GetMainNode()->GetChildren().GetCount(), 1u);

  struct SRow {
    std::string what;
    const CDrwNode* node;
    uint32_t renderClass;
  };
  std::vector<SRow> rows = {
      {"large model (flag and volume 9)", large->GetMainNode(), 4},
      {"part below the large model", large->GetMainNode()->GetChildren()[0], 4},
      {"flagged model of volume 8", flagged->GetMainNode(), 1},
      {"prop model without the flag", prop->GetMainNode(), 1},
      {"part below the small model", prop->GetMainNode()->GetChildren()[0], 1},
      // An animated extra part gives the visual itself the large class.
      {"prop visual with animated parts", prop, 4},
      {"first deposit model", deposit->GetMainNode(), 4},
      {"loot model", loot->GetMainNode(), 2},
      {"construction model", siteVisual->GetConstructionModel(), 4},
  };
  for (const CVisBuildingUpgradeBase* part : hallVisual->GetParts())
    rows.push_back({"building part", dynamic_cast<const CDrwNode*>(part), 4});
  for (uint32_t i = 0; i < loot->GetChildren().GetCount(); ++i)
    rows.push_back({"loot visual child " + std::to_string(i), loot->GetChildren()[i], 2});
  for (const SRow& row : rows) {
    SCOPED_TRACE(row.what);
    ASSERT_NE(row.node, nullptr);
    EXPECT_EQ(row.node->GetRenderClassMask(), row.renderClass);
  }
  // The loot's highlight colour goes with its class.
  CDspMaterialDynamicData* highlight = CVisManager::Instance()->GetObjectColorData(0);
  ASSERT_NE(highlight, nullptr);
  const auto* lootModel = dynamic_cast<const CDrwMeshFileNode*>(loot->GetMainNode());
  ASSERT_NE(lootModel, nullptr);
  EXPECT_EQ(lootModel->GetMaterialData(), highlight);
  EXPECT_EQ(dynamic_cast<const CDrwMeshFileNode*>(large->GetMainNode())->GetMaterialData(), nullptr);
  // A later stage's model keeps the default class.
  rock->SetAmount(20);
  Tick(1.0, deposit);
  ASSERT_EQ(deposit->GetStage(), 0u);
  EXPECT_EQ(deposit->GetMainNode()->GetRenderClassMask(), 1u);
}

// An object whose record marks the ground's coverage stands its collision
// shape on the coverage map, as high as its visual (2.2 m: 8 whole quarter
// metres, with the mark 128), and opens the ground again when it goes. Its
// visual reads the fog of war where its model's file puts the pivot:
// (1, 0.5, -1.1) less the centre of the model's box (0, 1.1, 0).
TEST_F(VisObjectTest, ACoveringObjectMarksTheGroundUnderItUntilItGoesAndReadsTheFogAtItsPivot) {
  CTrnMain* ground = world.Vis().GetTerrainView()->GetTerrainMain();
  ASSERT_NE(ground, nullptr);
  const CTrnCoverageMap& coverage = ground->GetCoverageMap();
  auto marked = [&](uint8_t value) {
    uint32_t n = 0;
    for (uint32_t y = 0; y < coverage.GetHeight(); ++y)
      for (uint32_t x = 0; x < coverage.GetWidth(); ++x) n += coverage.GetOccluder(x, y) == value ? 1 : 0;
    return n;
  };
  const uint32_t cells = coverage.GetWidth() * coverage.GetHeight();
  ASSERT_EQ(marked(0), cells);
  CGdObject* cover = Spawn(gdtest::kVisCoverProp, CGeoVector3{14, 0, 14}, 0.0f);
  ASSERT_TRUE(cover->HasAspect(kGdAspectTypeCollision));
  const auto* visual = Twin<CVisObject>(cover);
  ASSERT_NE(visual, nullptr);
  // The 4 m square over cells of 1.4 m, the cell under the object among them.
  const uint32_t under = marked(128 | 8);
  EXPECT_GE(under, 4u);
  EXPECT_LE(under, 9u);
  EXPECT_EQ(marked(0), cells - under);
  EXPECT_EQ(coverage.GetOccluder(10, 10), 128 | 8);
  const CGeoVector3 probe = visual->GetProbeOffset();
  EXPECT_FLOAT_EQ(probe.x, 1.0f);
  EXPECT_FLOAT_EQ(probe.y, -0.6f);
  EXPECT_FLOAT_EQ(probe.z, -1.1f);
  const SGdEntityRef ref = cover->GetRef();
  delete cover;  // as a script's removal does
  EXPECT_EQ(CVisManager::Instance()->GetVisual(ref), nullptr);
  EXPECT_EQ(marked(128), under);
  EXPECT_EQ(marked(0), cells - under);
}

TEST_F(VisObjectTest, AProjectileShowsTheSpellsTheShootersOrTheTrailOfItsKind) {
  MakeCurrent();
  CGdBuilding* tower = Build(gdtest::kVisTower, true, Human()->GetId());
  const struct {
    uint32_t kind;
    uint32_t source;
    std::string shown;
  } cases[] = {
      {kGdProjectileArrow, 0, CVisProjectile::kArrowTrail},
      {2, 0, CVisProjectile::kBoltTrail},
      {kGdProjectileArrow, tower->GetId(), gdtest::kVisArrow},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    CTestProjectile projectile(c.kind, c.source, 1, CGdTarget(), 10.0f);
    EXPECT_EQ(CVisProjectile::ChooseShown(projectile), c.shown);
  }
  // A model file is loaded with ".drs"; the trail is an effect below it.
  CTestProjectile* arrow = Spawn<CTestProjectile>(uint32_t{kGdProjectileArrow}, tower->GetId(), uint8_t{1},
                                                      CGdTarget(), 10.0f);
  auto* visual = Twin<CVisProjectile>(arrow);
  ASSERT_NE(visual, nullptr);
  EXPECT_EQ(Resource(visual->GetMainNode()), Mesh(gdtest::kVisArrow));
  CTestProjectile* trail = Spawn<CTestProjectile>(uint32_t{kGdProjectileArrow}, 0u, uint8_t{1}, CGdTarget(), 10.0f);
  auto* trailVisual = Twin<CVisProjectile>(trail);
  ASSERT_NE(trailVisual, nullptr);
  EXPECT_EQ(trailVisual->GetMainNode(), nullptr);
  EXPECT_EQ(Effects(*trailVisual), 1);
}

}  // namespace

namespace {

class VisLeverTest : public VisObjectTest {
 protected:
  CVisLever* Lever(uint32_t type, const char* tag = nullptr) {
    MakeCurrent();
    object = GdTestSpawn<CGdObject>(type, CGeoVector3{12, 0, 12}, 0.0f);
    if (!tag) return Twin<CVisLever>(object);
    // The tag came after the twin was made: a visual of its own sees it.
    new CGdAspectNPCTag(object, tag);
    const CGdAspectLever* lever = Aspect();
    own = std::make_unique<CVisLever>(world.Vis().GetScene(), object, lever->GetSwitchState(),
                                      lever->GetLeverType() == CGdAspectLever::kTypeGate, nullptr);
    return own.get();
  }
  CGdAspectLever* Aspect() const { return static_cast<CGdAspectLever*>(object->GetAspect(kGdAspectTypeLever)); }
  CGdObject* object = nullptr;
  std::unique_ptr<CVisLever> own;
};

}  // namespace

TEST_F(VisLeverTest, ATwoSecondClipRunsBetweenTheEndsOverItsDuration) {
  Tick(0.0);
  CVisLever* lever = Lever(gdtest::kVisLever);
  ASSERT_NE(lever, nullptr);
  ASSERT_TRUE(lever->IsAnimated());
  EXPECT_EQ(lever->GetPosition(), 1.0f) << "state 0 rests at the clip's end";
  // 0 -> 1 runs backwards: 0.5 after one second, then 0.0.
  Aspect()->SetSwitchState(1);
  EXPECT_TRUE(lever->IsRunning());
  const struct {
    double at;
    float position;
    bool running;
  } steps[] = {{1.0, 0.5f, true}, {2.5, 0.0f, false}};
  for (const auto& s : steps) {
    SCOPED_TRACE(s.at);
    Tick(s.at, lever);
    EXPECT_FLOAT_EQ(lever->GetPosition(), s.position);
    EXPECT_EQ(lever->IsRunning(), s.running);
  }
  // 1 -> 0 runs forwards: 0.5 at one second, 1.0 from two seconds on.
  Aspect()->SetSwitchState(0);
  for (const auto& s : {std::pair{3.5, 0.5f}, std::pair{4.5, 1.0f}, std::pair{6.0, 1.0f}}) {
    SCOPED_TRACE(s.first);
    Tick(s.first, lever);
    EXPECT_FLOAT_EQ(lever->GetPosition(), s.second);
  }
  EXPECT_FALSE(lever->IsLarge()) << "volume 1";
  EXPECT_TRUE(lever->IsMarked()) << "enabled switch: marker and highlight";
  Aspect()->Disable();
  EXPECT_FALSE(lever->IsMarked());
  EXPECT_EQ(lever->GetMainNode()->GetRenderClassMask(), CVisLever::kBiasPlain);
}

TEST_F(VisLeverTest, BarriersTagsAndTheLargeVolume) {
  const struct {
    uint32_t type;
    const char* tag;
    bool barrier, suppressed, marked, large;
  } cases[] = {
      {gdtest::kVisGateLever, nullptr, true, false, false, true},   // type 2: never marked; volume 9
      {gdtest::kVisLever, "xTafelHack_1", false, true, false, false},
      {gdtest::kVisLever, "TafelHack", false, false, true, false},  // no underscore
      {gdtest::kVisTallLever, nullptr, false, false, true, false},  // volume exactly 8
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    CVisLever* lever = Lever(c.type, c.tag);
    ASSERT_NE(lever, nullptr);
    EXPECT_EQ(lever->IsBarrier(), c.barrier);
    EXPECT_EQ(lever->IsHighlightSuppressed(), c.suppressed);
    EXPECT_EQ(lever->IsMarked(), c.marked);
    EXPECT_EQ(lever->IsLarge(), c.large);
    EXPECT_EQ(lever->GetChildren().GetCount() >= 1u, true);
    if (c.large) {
      EXPECT_EQ(lever->GetMainNode()->GetRenderClassMask(), CVisLever::kBiasLarge);
      // A gate still takes the plain bias when disabled.
      Aspect()->Disable();
      EXPECT_EQ(lever->GetMainNode()->GetRenderClassMask(), CVisLever::kBiasPlain);
    }
  }
}

// An enabled lever wears the highlight colour of colour record 0 on its
// model; the disable event takes it off, the enable event puts it back.
TEST_F(VisLeverTest, TheEnableEventsPutTheHighlightColourOnTheModelAndTakeItOff) {
  CDspMaterialDynamicData* highlight = CVisManager::Instance()->GetObjectColorData(0);
  ASSERT_NE(highlight, nullptr);
  CVisLever* lever = Lever(gdtest::kVisLever);
  ASSERT_NE(lever, nullptr);
  ASSERT_TRUE(lever->IsMarked());
  const auto tint = [&]() -> CDspMaterialDynamicData* {
    CDrwNode* model = lever->GetMainNode();
    if (auto* animated = dynamic_cast<CDrwAnimatedMeshFileNodeBase*>(model)) return animated->GetMaterialData();
    if (auto* mesh = dynamic_cast<CDrwMeshFileNode*>(model)) return mesh->GetMaterialData();
    ADD_FAILURE() << "no mesh model";
    return nullptr;
  };
  EXPECT_EQ(tint(), highlight);
  EXPECT_EQ(lever->GetMainNode()->GetRenderClassMask(), CVisLever::kBiasHighlight);
  Aspect()->Disable();
  EXPECT_EQ(tint(), nullptr);
  EXPECT_EQ(lever->GetMainNode()->GetRenderClassMask(), CVisLever::kBiasPlain);
  Aspect()->Enable();
  EXPECT_EQ(tint(), highlight);
}

TEST_F(VisLeverTest, ALeverMovedByAPositionEventMovesInTheQuadtree) {
  CVisLever* lever = Lever(gdtest::kVisLever);
  ASSERT_NE(lever, nullptr);
  IDrwRenderScene* scene = world.Vis().GetScene();
  const auto found = [&](float x, float z) {
    std::vector<CDrwNode*> nodes;
    scene->CollectInBox(CGeoBox(x - 0.25f, -10, z - 0.25f, x + 0.25f, 10, z + 0.25f), 1u, nodes);
    return std::find(nodes.begin(), nodes.end(), lever) != nodes.end();
  };
  EXPECT_TRUE(found(12, 12));
  MakeCurrent();
  object->SetPosition(CGeoVector3{40, 0, 44});
  lever->OnVisPositionChanged(object, CGeoVector3{12, 0, 12});
  EXPECT_NEAR(lever->GetWorldTransform().translation.x, 40.0f, 1e-4f);
  EXPECT_TRUE(found(40, 44)) << "picks and culling find it where it stands";
  EXPECT_FALSE(found(12, 12));
}

TEST(VisImpostorLayers, LayersRunEvenlyFromBackToFrontWithRisingAlpha) {
  const struct {
    uint32_t layers;
    std::vector<int16_t> z;
    std::vector<uint8_t> alpha;
  } cases[] = {{5, {-32767, -16384, 0, 16383, 32767}, {51, 102, 153, 204, 255}}, {1, {0}, {255}}};
  std::vector<CVisImpostor::SImpostorVertex> vertices;
  std::vector<uint16_t> indices;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.layers);
    CVisImpostor::BuildLayers(c.layers, vertices, indices);
    ASSERT_EQ(vertices.size(), 4u * c.layers);
    ASSERT_EQ(indices.size(), 6u * c.layers);
    for (uint32_t i = 0; i < c.layers; ++i) {
      for (uint32_t k = 0; k < 4; ++k) {
        EXPECT_EQ(vertices[4 * i + k].z, c.z[i]);
        EXPECT_EQ(vertices[4 * i + k].alpha, c.alpha[i]);
        EXPECT_EQ(vertices[4 * i + k].w, 1);
      }
    }
  }
  // The last layer's quad: corners, texture coordinates and two triangles.
  const auto& v = vertices;
  EXPECT_EQ((std::array<int16_t, 4>{v[1].x, v[1].y, v[1].u, v[1].v}), (std::array<int16_t, 4>{32767, -32767, 32767, 32767}));
  EXPECT_EQ((std::array<int16_t, 4>{v[2].x, v[2].y, v[2].u, v[2].v}), (std::array<int16_t, 4>{-32767, 32767, 0, 0}));
  EXPECT_EQ(indices, (std::vector<uint16_t>{0, 2, 1, 1, 2, 3}));
}

TEST(VisImpostor, DrawsItsLayerMeshUnlessHiddenOrOutOfChoice) {
  CTestRecordDisplay display;
  ASSERT_TRUE(display.CreateDevice(640, 480));
  bool reset = false;
  display.Main().BeginFrame(reset);
  CDspView* view = display.Main().CreateView("main", nullptr, 0);
  view->BeginScene(kDspPassColor);
  SVisSceneContext scene;
  SDspDrawParams params;
  params.opacity = 1.0f;
  params.scene = &scene;

  // Entities outside a game, each with its impostor; a destroyed entity
  // hands its impostor to the owner, as the visual main takes it out.
  std::vector<std::unique_ptr<CVisImpostor>> owned;
  const auto impostor = [&](uint32_t choice) {
    SGdImpostorDesc desc;
    desc.Name = "rocks";
    desc.Transform.translation = CGeoVector3(5, 0, 5);
    desc.Radius = 4.0f;
    desc.DrawKind = choice;
    auto* entity = new CGdEntityImpostor(desc);
    owned.push_back(std::make_unique<CVisImpostor>(entity));
    owned.back()->SetOnDestroyed([&owned](CVisImpostor* gone) {
      std::erase_if(owned, [gone](const std::unique_ptr<CVisImpostor>& p) { return p.get() == gone; });
    });
    return std::pair{entity, owned.back().get()};
  };
  auto [elevenEntity, eleven] = impostor(2);
  EXPECT_EQ(CVisImpostor::GetLivingCount(), 1u);
  ASSERT_TRUE(eleven->Render(view, params));
  EXPECT_EQ(display.Device()->GetDraws().back().primitiveCount, 22u) << "11 layers, two triangles each";
  const size_t draws = display.Device()->GetDraws().size();

  auto [brokenEntity, broken] = impostor(7);
  EXPECT_FALSE(broken->Render(view, params)) << "a choice outside 0-2 draws nothing";
  EXPECT_FALSE(broken->Render(view, params));
  EXPECT_EQ(display.Device()->GetDraws().size(), draws);
  EXPECT_EQ(display.CountLogLines("layer choice 7"), 1u) << "logged once";

  // The last impostor gone empties the shared meshes; a new one fills them.
  delete elevenEntity;
  delete brokenEntity;
  EXPECT_TRUE(owned.empty());
  EXPECT_EQ(CVisImpostor::GetLivingCount(), 0u);
  EXPECT_EQ(CVisImpostor::GetLayerMesh(0), nullptr);
  auto [oneEntity, one] = impostor(0);
  ASSERT_NE(CVisImpostor::GetLayerMesh(0), nullptr);
  EXPECT_EQ(CVisImpostor::GetLayerMesh(0)->indexCount, 6u);
  ASSERT_TRUE(one->Render(view, params));
  EXPECT_EQ(display.Device()->GetDraws().back().primitiveCount, 2u);
  owned.clear();
  delete oneEntity;
  view->EndScene();
  display.Main().EndFrame();
}

// An impostor on a second display, after the first display and its
// impostors are gone, draws layer meshes of its own, with their layout
// (another layout took the first display's declaration handles).
TEST(VisImpostor, DrawsOnASecondDisplayAfterTheFirstIsGone) {
  std::vector<SDspVertexElement9> firstLayout;
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    CTestRecordDisplay display;
    ASSERT_TRUE(display.CreateDevice(640, 480));
    bool reset = false;
    display.Main().BeginFrame(reset);
    if (round == 1) {
      const uint32_t format = 0x20801;
      int32_t other = -1;
      ASSERT_TRUE(display.Main().GetVertexDeclaration(&format, &format, 1, other));
    }
    CDspView* view = display.Main().CreateView("main", nullptr, 0);
    view->BeginScene(kDspPassColor);
    SVisSceneContext scene;
    SDspDrawParams params;
    params.opacity = 1.0f;
    params.scene = &scene;
    SGdImpostorDesc desc;
    desc.Name = "rocks";
    desc.Radius = 4.0f;
    desc.DrawKind = 0;
    auto* entity = new CGdEntityImpostor(desc);
    auto visual = std::make_unique<CVisImpostor>(entity);
    visual->SetOnDestroyed([&visual](CVisImpostor*) { visual.reset(); });
    ASSERT_TRUE(visual->Render(view, params));
    const SDspRecordDraw& draw = display.Device()->GetDraws().back();
    EXPECT_EQ(draw.primitiveCount, 2u);
    ASSERT_FALSE(draw.state.declaration.empty());
    if (round == 0) firstLayout = draw.state.declaration;
    EXPECT_TRUE(draw.state.declaration == firstLayout) << "the layer meshes' own layout";
    delete entity;
    EXPECT_EQ(CVisImpostor::GetLivingCount(), 0u);
    view->EndScene();
    display.Main().EndFrame();
  }
}

TEST_F(VisObjectTest, ASoundSphereHearsWithinItsRadiusOnTheGroundAndMovesInTheSoundList) {
  IDrwRenderScene* scene = world.Vis().GetScene();
  CVisSoundSphere sphere(scene, nullptr, nullptr, "switch.wav", kVisEffectSoundCategory, 10.0f, 20.0f, 1);
  sphere.SetPosition(CGeoVector3(20, 1, 20));
  EXPECT_EQ(sphere.GetRadius(), 10.0f);
  EXPECT_TRUE(sphere.IsInRange(CGeoVector3(20, 500, 20))) << "straight above the centre";
  EXPECT_TRUE(sphere.IsInRange(CGeoVector3(29.9f, 0, 20)));
  EXPECT_FALSE(sphere.IsInRange(CGeoVector3(30, 1, 20))) << "exactly one radius away";
  const auto listed = [&](uint32_t mask, float x, float z) {
    std::vector<CDrwNode*> nodes;
    scene->CollectInBox(CGeoBox(x - 1, -10, z - 1, x + 1, 10, z + 1), mask, nodes);
    return std::find(nodes.begin(), nodes.end(), &sphere) != nodes.end();
  };
  EXPECT_TRUE(listed(1u << CVisSoundNode::kIndexList, 20, 20));
  sphere.SetPosition(CGeoVector3(50, 0, 40));
  EXPECT_EQ(sphere.GetWorldTransform().rotation, CGeoMatrix33());
  EXPECT_TRUE(listed(1u << CVisSoundNode::kIndexList, 50, 40));
  EXPECT_FALSE(listed(1u << CVisSoundNode::kIndexList, 20, 20));
  EXPECT_FALSE(listed(1u, 50, 40)) << "list 0 never holds it";
}
