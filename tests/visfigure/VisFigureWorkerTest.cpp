// Workers (tools by the good they collect, the carried good, the carrying
// animations) and shadow creatures (who sees a hidden creature, the
// attackable effect).

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "dsp/DrwResource.h"
#include "dsp/drw/DrwMeshNode.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdPlayerBase.h"
#include "gd/job/GdJob.h"
#include "content/GdTestGameData.h"
#include "content/GdTestUnitModels.h"
#include "vis/main/VisMain.h"
#include "vis/base/VisManager.h"
#include "vis/figure/VisFigureWorker.h"
#include "vis/figure/VisShadowCreature.h"
#include "vis/scene/VisScene.h"
#include "visfigure/VisFigureTestKit.h"

namespace {

const CDrwResource* ToolOf(const CDrwNode* node) {
  auto* mesh = dynamic_cast<const CDrwMeshFileNode*>(node);
  return mesh ? mesh->GetResource() : nullptr;
}

class VisFigureWorkerTest : public ::testing::Test {
 protected:
  VisFigureWorkerTest() {
    // Runs after the kit member is built and before a test adds a worker, so the meshes exist when
    // a good is first shown. Backslashes in the names become slashes for the path written to disk.
    for (const char* good : {visfigure::kGoodStone, visfigure::kGoodIron, visfigure::kGoodVerdin}) {
      std::string path = good;
      for (char& c : path)
        if (c == '\\') c = '/';
      kit.world.Folder().WriteFile(path, vistest::UnitPartFile(0.1f));
    }
  }
  // The worker belongs to the human player, so a test that needs another fraction must set it on
  // that player before this call. Also fills `worker`, which the tests pass to the visual's
  // callbacks; a visual of another class gives null.
  CVisFigureWorker* AddWorker(float x) {
    // A body without weapon parts: the tools are its only weapon nodes.
    CGdFigure* figure =
        kit.AddFigure(gdtest::kUnitFlaggedWreck, x, 10.0f, CGdFigure::kTaskWorker, kit.Human()->GetId());
    worker = figure;
    return dynamic_cast<CVisFigureWorker*>(kit.Visual(figure));
  }
  // Despite its name CreateMeshNode gives a resource. The tests compare pointers, which relies on
  // one file giving one resource each time.
  const CDrwResource* Tool(const char* file) { return CVisManager::Instance()->CreateMeshNode(file); }
  // Nodes below the visual drawing a carried good's mesh.
  int Carried(const CVisFigureWorker& visual, const char* good) {
    const CDrwResource* resource = CVisManager::Instance()->CreateMeshNode(good);
    int count = 0;
    // Adds the comparison's result, 1 or 0, for each direct child; deeper nodes are not looked at.
    for (size_t i = 0; i < visual.GetChildren().GetCount(); ++i) count += ToolOf(visual.GetChildren()[i]) == resource;
    return count;
  }

  CFigureVisKit kit;
  CGdFigure* worker = nullptr;
};

TEST_F(VisFigureWorkerTest, ToolsFollowTheCollectedGood) {
  CVisFigureWorker* visual = AddWorker(30.0f);
  ASSERT_NE(visual, nullptr);
  // Its first job gave it tool 1.
  ASSERT_EQ(visual->GetWeaponNodes().size(), 1u);
  EXPECT_EQ(ToolOf(visual->GetWeaponNodes()[0]), Tool("tools/axe.drs"));
  // Three different tools occur, and good 0 comes last so that the axe has to replace another
  // tool.
  const struct {
    uint32_t good;
    const char* tool;
  } cases[] = {{1, "tools/pick.drs"}, {3, "tools/pick.drs"}, {2, "tools/pick.drs"}, {5, "tools/sickle.drs"},
               {4, "tools/pick.drs"}, {0, "tools/axe.drs"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.good);
    visual->OnCollectStarted(worker, c.good);
    ASSERT_EQ(visual->GetWeaponNodes().size(), 1u);
    EXPECT_EQ(ToolOf(visual->GetWeaponNodes()[0]), Tool(c.tool));
  }
  // The last case left the axe in hand. Collecting good 5 first brings the sickle, so the axe seen
  // after the end can only come from OnCollectEnded.
  visual->OnCollectStarted(worker, 5);
  visual->OnCollectEnded(worker);
  ASSERT_EQ(visual->GetWeaponNodes().size(), 1u);
  EXPECT_EQ(ToolOf(visual->GetWeaponNodes()[0]), Tool("tools/axe.drs"));
  // A melee hit puts the tool away; only another job brings it back.
  EXPECT_EQ(visual->StartMeleeAnimation(), kVisStyleVariantRange);
  EXPECT_TRUE(visual->GetWeaponNodes().empty());
  // The hit's own job must leave the hands empty, or the tool would be back in the middle of the
  // blow; the idle job then returns it.
  visual->PlayJob(8, kGdJobHitTargetMelee);
  EXPECT_TRUE(visual->GetWeaponNodes().empty());
  visual->PlayJob(8, kGdJobIdle);
  EXPECT_EQ(visual->GetWeaponNodes().size(), 1u);
}

TEST_F(VisFigureWorkerTest, AFraction9WorkerNeverGetsTools) {
  CGdPlayerBase* human = kit.Human();
  const uint32_t fraction = human->GetFraction();
  // Set before the worker is added, because a worker has its first tool as soon as it is built.
  // The kit's table lists tools for fraction 9 too, so the empty hands are the visual's decision
  // and not a gap in the table.
  human->SetFraction(visfigure::kFractionWithoutTools);
  CVisFigureWorker* visual = AddWorker(30.0f);
  ASSERT_NE(visual, nullptr);
  EXPECT_TRUE(visual->GetWeaponNodes().empty());
  visual->OnCollectStarted(worker, 1);
  EXPECT_TRUE(visual->GetWeaponNodes().empty());
  human->SetFraction(fraction);
}

TEST_F(VisFigureWorkerTest, TheCarriedGoodIsShownOnceAndCarryingChangesTheAnimations) {
  CVisFigureWorker* visual = AddWorker(30.0f);
  ASSERT_NE(visual, nullptr);
  EXPECT_EQ(visual->StartMoveAnimation(), kVisStyleWalk);
  EXPECT_EQ(visual->GetAnimationJob(), 1u);
  worker->SetGood(5);
  ASSERT_NE(visual->GetCarriedGoodNode(), nullptr);
  EXPECT_EQ(Carried(*visual, visfigure::kGoodVerdin), 1);
  EXPECT_EQ(visual->StartMoveAnimation(), kVisStyleWalk);
  // The style stays the walk; only the job number tells the carrying walk, 14, from the plain one,
  // 1.
  EXPECT_EQ(visual->GetAnimationJob(), 14u);
  EXPECT_EQ(visual->StartIdleAnimation(), kVisStyleOnce);
  EXPECT_EQ(visual->GetAnimationJob(), 23u);
  worker->SetGood(0);
  EXPECT_EQ(visual->GetCarriedGoodNode(), nullptr);
  EXPECT_EQ(Carried(*visual, visfigure::kGoodVerdin), 0);
  // Straight from one good to another: one node, the new good's.
  worker->SetGood(1);
  // No 0 in between, so the change itself has to remove the stone of good 1 before the iron of
  // good 4 hangs there.
  worker->SetGood(4);
  EXPECT_EQ(Carried(*visual, visfigure::kGoodStone), 0);
  EXPECT_EQ(Carried(*visual, visfigure::kGoodIron), 1);
  // A good without a mesh shows nothing.
  worker->SetGood(2);
  EXPECT_EQ(visual->GetCarriedGoodNode(), nullptr);
  EXPECT_EQ(Carried(*visual, visfigure::kGoodIron), 0);
}

TEST(VisShadowCreatureTest, WhoSeesAHiddenCreature) {
  CFigureVisKit kit;
  const uint8_t team = kit.Human()->GetTeam();
  CGdFigure* theirs = kit.AddFigure(gdtest::kUnitModelled, 30.0f, 10.0f, CGdFigure::kTaskUnit, 0, kit.EnemyTeam());
  CGdFigure* ours =
      kit.AddFigure(gdtest::kUnitModelled, 34.0f, 10.0f, CGdFigure::kTaskUnit, kit.Human()->GetId(), team);
  CVisScene* scene = kit.world.Vis().GetScene();
  // Built directly with a starting state of 1, next to the visuals the kit already made for both
  // figures. Being declared after the kit, they are destroyed before it and its scene.
  auto other = std::make_unique<CVisShadowCreature>(scene, theirs, nullptr, 1);
  auto own = std::make_unique<CVisShadowCreature>(scene, ours, nullptr, 1);
  // One bit for each team, taken modulo 32: team 1 gives the value 2, and so would team 33.
  const uint32_t teamBit = 1u << (team % 32);
  other->OnShadowStateChanged(1, teamBit);
  EXPECT_FLOAT_EQ(other->GetTarget(), visfigure::kShadowDetected);
  // Every bit but the viewer's own: others detecting the creature does not help this player, so it
  // fades out.
  other->OnShadowStateChanged(1, ~teamBit);
  EXPECT_EQ(other->GetState(), CVisFadeNode::kStateFadingOut);
  EXPECT_EQ(other->GetTarget(), 0.0f);
  // No team has detected it, yet its own side keeps seeing it in full.
  own->OnShadowStateChanged(1, 0);
  EXPECT_EQ(own->GetTarget(), 1.0f);
  EXPECT_NE(own->GetState(), CVisFadeNode::kStateFadingOut);
  // Attackable: the effect shows (and the creature fades in); hiding takes
  // it away again.
  kit.TakeEffects();
  // State 0 with an empty mask: an attackable creature is shown without any team having detected
  // it.
  other->OnShadowStateChanged(0, 0);
  EXPECT_EQ(kit.TakeEffects(), (std::vector<std::string>{visfigure::kShadowAttackable}));
  ASSERT_NE(other->GetShadowEffect(), nullptr);
  EXPECT_EQ(other->GetShadowEffect()->GetParent(), other.get());
  EXPECT_EQ(other->GetTarget(), 1.0f);
  other->OnShadowStateChanged(1, 0);
  EXPECT_EQ(other->GetShadowEffect(), nullptr);
  // Faded out over 0.15 s, it is no longer drawn.
  for (int i = 0; i < 5; ++i) {
    // Five steps of 0.1 s make 0.5 s, well past the fade's end, so rounding in the clock cannot
    // matter.
    kit.Frame(0.1f);
    other->Update(nullptr);
  }
  EXPECT_EQ(other->GetFlags() & kDrwNodeEnabled, 0u);
  EXPECT_EQ(other->GetOpacity(), 0.0f);
}

}  // namespace
