// The world sound layer before the sound plug-ins: made and deleted with the
// visual main, the listener at the camera, the hearing range, and the play
// requests recorded in order.

#include "vis/core/VisSound.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/BaseMemoryStream.h"
#include "base/Config.h"
#include "support/VisTestWorld.h"
#include "vis/camera/VisIsoCameraController.h"
#include "vis/core/VisMain.h"

TEST(VisSound, TheVisualMainOwnsTheLayerAndResumesItsMusicAfterCutScenesAndLoading) {
  CTestVisWorld world;
  EXPECT_EQ(GetVisSound(), nullptr);
  CVisMain& vis = world.CreateVisMain();
  CVisSound* sound = GetVisSound();
  ASSERT_NE(sound, nullptr);
  EXPECT_EQ(sound->GetSoundMain(), nullptr);
  EXPECT_TRUE(sound->IsOpeningMusicDone());
  vis.OnCutSceneEnd();
  CBaseMemoryStreamOutput out;
  vis.SaveState(out, 2);
  CBaseMemoryStreamInput in(out.GetData(), out.GetSize(), false);
  vis.LoadState(in);
  EXPECT_EQ(sound->GetCalls(), (std::vector<std::string>{"resume music", "resume music"}));
  // Without a running sound system the listener stays where it was.
  CVisIsoCameraController camera(nullptr, "game_widget_isocamera", CGeoVector3(20, 0, 20));
  camera.Update();
  vis.PrepareFrame(&camera);
  EXPECT_EQ(sound->GetListenerPoint().x, 0.0f);
  world.DestroyVisMain();
  EXPECT_EQ(GetVisSound(), nullptr);
  CConfig::Destroy();
}

TEST(VisSound, TheHearingRangeIsStrictlyEightyMetresFromTheListener) {
  CVisSound& sound = *CreateVisSound(nullptr, nullptr, nullptr, nullptr);
  CVisIsoCameraController camera(nullptr, "game_widget_isocamera", CGeoVector3(50, 0, 50));
  camera.Update();
  sound.UpdateListener(camera);
  const CGeoVector3 eye = camera.GetPosition();
  EXPECT_EQ(sound.GetListenerPoint().x, eye.x);
  EXPECT_TRUE(sound.IsInHearingRange(eye.x + 79.99f, eye.y, eye.z));
  EXPECT_FALSE(sound.IsInHearingRange(eye.x, eye.y, eye.z + 80.0f));
  EXPECT_TRUE(sound.IsInHearingRange(eye.x + 48.0f, eye.y - 63.9f, eye.z));

  sound.PlayWeaponSound(CGeoVector3(10, 0, 5), 9, 0);
  sound.CreateEffectSound("fxfx", "spark");
  sound.PlayOrderAcknowledgement({7, 8}, CGeoVector3(1, 2, 3), 1);
  EXPECT_EQ(sound.GetCalls(), (std::vector<std::string>{"weapon 9 0 at 10 0 5", "effect fxfx spark",
                                                        "acknowledge 1 at 1 2 3 for 7 8"}));
  DestroyVisSound();
  CConfig::Destroy();
}
