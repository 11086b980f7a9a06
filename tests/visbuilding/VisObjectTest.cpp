// Object, portal, travel-stone, deposit and projectile visuals: models by
// view, animated parts, night effects, reveal keys, deposit stages, the
// turn of a projectile and what it shows.

#include <cmath>
#include <string>

#include "dsp/drw/DrwAnimatedMeshFileNode.h"
#include "dsp/drw/DrwMeshNode.h"
#include "gd/aspect/GdAspect.h"
#include "gd/aspect/GdAspectPortal.h"
#include "gd/entity/GdObject.h"
#include "gd/entity/GdObjectResource.h"
#include "gd/entity/GdPlayer.h"
#include "gd/spell/GdProjectile.h"
#include "pln/PlnMain.h"
#include "pln/PlnNode.h"
#include "pln/PlnResource.h"
#include "res/ResMain.h"
#include "content/GdTestEntities.h"
#include "content/GdTestGameData.h"
#include "vis/object/VisObject.h"
#include "vis/object/VisProjectile.h"
#include "vis/render/VisRenderState.h"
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
