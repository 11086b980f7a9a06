// What the interface asks of figure twins through the visual world: clip
// files played looped or once, the end of a cut-scene speech, the local
// avatar's emotes, and the walk dust.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gd/GdMain.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdPlayerBase.h"
#include "log/LogGameStart.h"
#include "log/LogPlayers.h"
#include "log/LogTypeBase.h"
#include "res/ResMain.h"
#include "res/ResUnitNPC.h"
#include "content/GdTestUnitModels.h"
#include "support/VisTestUnit.h"
#include "support/VisTestWorld.h"
#include "vis/anim/VisAnimationSystem.h"
#include "vis/main/VisInterfaceServices.h"
#include "vis/main/VisMain.h"
#include "vis/base/VisManager.h"
#include "vis/figure/VisFigureBase.h"
#include "vis/scene/VisScene.h"

namespace {

// Sends requests through the interface services of a visual main built afresh for each test, and
// reads the result back from the figures' twins and from the scene. Figures are created in the
// game session and their twins are then looked up by entity reference, so no test builds a twin
// itself. What plays is checked by comparing clip pointers: the one in the twin's main animation
// track against the one the visual manager returns for a file name. Some requests are checked only
// after a frame, which moves the world's clock and then updates the visual main.
class VisFigureRequestsTest : public ::testing::Test {
 protected:
  VisFigureRequestsTest() {
    // The unit content and the changed animation set are written before CreateVisMain, so the
    // files are in place before anything in the visual main can ask for them.
    vistest::WriteUnitContent(world.Folder().Path());
    // The modelled unit's set with one emote.
    std::string set = vistest::UnitAnimationSetFile();
    // The emote goes in front of the last closing tag and so stays inside the set. The set text
    // must contain that tag: without it rfind returns npos and insert throws std::out_of_range.
    set.insert(set.rfind("</ams>"), "  <emote name=\"wave\">units/box_melee.ska</emote>\n");
    world.Folder().WriteFile(std::string(gdtest::kUnitAnimationSet) + ".ams", set);
    world.CreateVisMain();
    services = world.Vis().GetInterfaceServices();
  }
  // The destructor body runs before the members are destroyed, so the visual main goes while the
  // world is still whole.
  ~VisFigureRequestsTest() override { world.DestroyVisMain(); }

  // The session's game main is made current before the player is looked up and the figure created.
  // Only x varies, so figures made at 20 and 30 stand 10 apart on the line z = 10.
  CGdFigure* AddFigure(float x) {
    world.Game().GetSession().GetGdMain()->MakeCurrent();
    SGdFigureCreateInfo info;
    info.x = x;
    info.z = 10.0f;
    info.task = CGdFigure::kTaskUnit;
    info.team = Human()->GetTeam();
    info.unit = &CResMain::Instance()->UnitGetNPC(gdtest::kUnitModelled);
    return CreateGdFigure(info);
  }
  // Null means either that the entity has no twin or that its twin is not a figure; the tests
  // assert on it before they use the result.
  static CVisFigureBase* Visual(const CGdEntity* entity) {
    return dynamic_cast<CVisFigureBase*>(CVisManager::Instance()->GetVisual(entity->GetRef()));
  }
  static CGdPlayerBase* Human() { return LogGetPlayerByGlobalPlayer(100); }
  static const CSkAnimation* Clip(const std::string& file) { return CVisManager::Instance()->GetAnimation(file); }
  // Null when nothing is in the main track. The visual must have an animation system, as it is
  // used unchecked.
  static const CSkAnimation* Playing(const CVisFigureBase* visual) {
    const SSkAnimNode* in = visual->GetAnimationSystem()->GetMain()->GetInElement();
    return in ? in->clip : nullptr;
  }
  void Frame() {
    // The time moves first, so that the update already sees the new tenth of a second.
    world.Clock().time += 0.1f;
    world.Vis().Update();
  }

  CTestVisWorld world;
  // Borrowed from the visual main, so it is not to be used after DestroyVisMain.
  CVisInterfaceServices* services = nullptr;
};

TEST_F(VisFigureRequestsTest, AClipFileIsPlayedLoopedOrOnceOnlyWhileTheFigureIdles) {
  CGdFigure* figure = AddFigure(20.0f);
  CVisFigureBase* visual = Visual(figure);
  ASSERT_NE(visual, nullptr);
  ASSERT_NE(visual->GetAnimationSystem(), nullptr);
  CVisAnimationSystem& animation = *visual->GetAnimationSystem();

  // Requests name the clip without its extension, while Clip needs the full file name:
  // "units/box_melee" here is "units/box_melee.ska" there.
  services->PlayFigureAnimation(figure->GetRef(), "units/box_melee", false);
  EXPECT_EQ(Playing(visual), Clip("units/box_melee.ska"));
  EXPECT_TRUE(animation.IsEmotePending()) << "once: it returns to idle at its end";

  services->PlayFigureAnimation(figure->GetRef(), "units/box_run", true);
  EXPECT_EQ(Playing(visual), Clip("units/box_run.ska"));
  // The looped request also replaces the one-shot that was still pending, so no return to idle is
  // left over from it.
  EXPECT_FALSE(animation.IsEmotePending());

  // A walking figure and an unknown file keep what plays; a figure without a
  // twin is skipped.
  for (const char* file : {"units/box_missing", ""}) {
    services->PlayFigureAnimation(figure->GetRef(), file, true);
    EXPECT_EQ(Playing(visual), Clip("units/box_run.ska")) << file;
  }
  visual->StartMoveAnimation();
  // Read after the walk has started, so the check below holds for whichever clip the walk picked.
  const CSkAnimation* walking = Playing(visual);
  services->PlayFigureAnimation(figure->GetRef(), "units/box_melee", false);
  EXPECT_EQ(Playing(visual), walking);
  // No figure made here has the id 4242; the call passes by returning.
  services->PlayFigureAnimation({kGdCategoryFigure, 0, 4242}, "units/box_melee", false);
}

TEST_F(VisFigureRequestsTest, TheAnimationFlagEndsTheSpeechAtTheNextFrame) {
  CGdFigure* figure = AddFigure(20.0f);
  CVisFigureBase* visual = Visual(figure);
  ASSERT_NE(visual, nullptr);
  // At 100 seconds the speech far outlasts the two frames of a tenth each, so only the flag can
  // account for its end.
  visual->StartSpeech("speech/none.ska", 100.0f, false);
  Frame();
  ASSERT_TRUE(visual->GetAnimationSystem()->IsSpeaking());
  services->SetFigureAnimationFlag(figure->GetRef());
  Frame();
  EXPECT_FALSE(visual->GetAnimationSystem()->IsSpeaking());
}

// A conversation's or cut-scene's line: the clip path + ".ska" is the
// speech; the talk gesture leaves a walking figure's walk alone.
TEST_F(VisFigureRequestsTest, ATalkSpeaksItsClipForItsSecondsAndTheGestureWaitsForAnIdleFigure) {
  CGdFigure* figure = AddFigure(20.0f);
  CVisFigureBase* visual = Visual(figure);
  ASSERT_NE(visual, nullptr);
  services->PlayTalkAnimation(figure->GetRef(), "units/box_melee", 3.0f, false);
  CVisAnimationSystem& animation = *visual->GetAnimationSystem();
  EXPECT_TRUE(animation.IsSpeaking());
  EXPECT_NE(animation.GetSpeechClip(), nullptr);
  Frame();
  // Two frames make 0.2 of the 3 seconds, so again it is the flag that ends the speech.
  services->SetFigureAnimationFlag(figure->GetRef());
  Frame();
  EXPECT_FALSE(animation.IsSpeaking());

  visual->StartMoveAnimation();
  const CSkAnimation* walking = Playing(visual);
  services->PlayTalkAnimation(figure->GetRef(), "units/box_melee", 3.0f, true);
  // Speech and body motion are checked apart: the line is spoken although the main track keeps the
  // walk.
  EXPECT_TRUE(animation.IsSpeaking());
  EXPECT_EQ(Playing(visual), walking);
  services->PlayTalkAnimation({kGdCategoryFigure, 0, 4242}, "units/box_melee", 3.0f, true);
}

TEST_F(VisFigureRequestsTest, AnEmotePlaysOnTheLocalAvatarOnlyAndNotWhileItIsBusy) {
  CGdFigure* avatar = AddFigure(20.0f);
  CGdFigure* other = AddFigure(30.0f);
  ASSERT_NE(Visual(avatar), nullptr);
  // No avatar yet: nothing.
  services->PlayAvatarEmote("wave");
  // Both figures already have twins, so the missing avatar is what stops the emote.
  EXPECT_FALSE(Visual(other)->GetAnimationSystem()->IsEmotePending());

  Human()->SetAvatarFigure(avatar->GetId());
  services->PlayAvatarEmote("bow");  // not in the set
  EXPECT_FALSE(Visual(avatar)->GetAnimationSystem()->IsEmotePending());
  services->PlayAvatarEmote("wave");
  EXPECT_TRUE(Visual(avatar)->GetAnimationSystem()->IsEmotePending());
  // The constructor bound "wave" to this clip.
  EXPECT_EQ(Playing(Visual(avatar)), Clip("units/box_melee.ska"));
  EXPECT_FALSE(Visual(other)->GetAnimationSystem()->IsEmotePending());

  // A new figure is needed because the first avatar still has its emote pending; this one starts
  // with none, so a pending emote could only come from the call below.
  CGdFigure* busy = AddFigure(40.0f);
  Human()->SetAvatarFigure(busy->GetId());
  Visual(busy)->StartMoveAnimation();
  services->PlayAvatarEmote("wave");
  EXPECT_FALSE(Visual(busy)->GetAnimationSystem()->IsEmotePending());
}

TEST_F(VisFigureRequestsTest, WalkDustStandsInTheSceneAsAnEffectOfFiveMetresAroundItsPoint) {
  services->SpawnWalkDust(CGeoVector3(10.0f, 2.0f, 12.0f));
  services->ShowGotoEffect(CGeoVector3(40.0f, 0.0f, 40.0f));
  EXPECT_EQ(services->GetPointEffectCount(), 2u);
  std::vector<CDrwNode*> near;
  // The query spans 5 to 15 in x and z. The dust at (10, 12) lies in it; the goto effect's box
  // around (40, 40) begins at 35, so just one node is found.
  world.Vis().GetScene()->CollectInBox(CGeoBox(5, -5, 5, 15, 5, 15), 1u, near);
  ASSERT_EQ(near.size(), 1u);
  const CGeoBox& box = near[0]->GetBounds().box[kDrwBoundsDrawn];
  // The box is centred on the point in height too: 2 - 5 = -3 and 2 + 5 = 7.
  EXPECT_EQ(box.min, CGeoVector3(5.0f, -3.0f, 7.0f));
  EXPECT_EQ(box.max, CGeoVector3(15.0f, 7.0f, 17.0f));
}

}  // namespace
