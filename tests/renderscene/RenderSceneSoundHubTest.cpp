// Sound never changes game data: on the in-process hub the host draws with
// the world sound layer over a started sound system (loopback), hears fights,
// answers orders and walks through music and atmosphere zones, the client has
// no sound at all, and both run 1,000 steps with the same checksum at every
// step.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "RenderScene.h"
#include "gd/GdMain.h"
#include "gd/entity/GdFigure.h"
#include "gd/world/GdEntityZone.h"
#include "log/LogCmdSender.h"
#include "log/LogGameStart.h"
#include "log/LogTypeBase.h"
#include "snd/SndChannelManager.h"
#include "snd/SndMain.h"
#include "support/GdTestCombat.h"
#include "content/GdTestEntities.h"
#include "support/LogTestHubLockstep.h"
#include "support/SndTestCapture.h"
#include "vis/sound/VisSound.h"
#include "vis/sound/VisSoundLocationPlugin.h"

TEST(RenderSceneHub, AHostWithSoundAndAClientWithoutStayInSyncFor1000Steps) {
  CTestSoundRig rig;
  // Weapon hits, an atmosphere bed and a zone's music the host can play.
  const std::string hit = rig.Tone("hit.wav", 880, 200);
  const std::string bed = rig.Tone("bed.wav", 220, 2000, 2);
  const std::string loop = rig.Tone("loop.mp3", 500, 3000);
  {
    std::ofstream(rig.Path("weapons.xml")) << "<weaponSoundSet><kWeaponMaterialTypeSpearSmallSword action=\"hit\"><f>"
                                           << hit << "</f></kWeaponMaterialTypeSpearSmallSword></weaponSoundSet>";
    std::ofstream(rig.Path("atmo.xml")) << "<atmo stereo=\"" << bed << "\"/>";
  }
  CTestHubLockstep net;
  CTestLockstep& lockstep = net.lockstep;
  std::vector<uint32_t> fighters;
  for (size_t i = 0; i < 2; ++i) {
    net.MakeCurrent(i);
    for (int n = 0; n < 8; ++n) {
      CGdFigure* own = GdTestCreateFighter(1, 40.0f + static_cast<float>(n), 40.0f);
      GdTestCreateFighter(2, 40.0f + static_cast<float>(n), 44.0f);
      if (i == 0) fighters.push_back(own->GetId());
    }
    GdTestSpawn<CGdEntityMusicZone>(CGeoVector3{42, 0, 42}, SGdZoneSphere{15.0f}, loop, loop);
    GdTestSpawn<CGdEntityAtmoZone>(CGeoVector3{42, 0, 42}, SGdZoneSphere{30.0f}, rig.Path("atmo.xml"));
  }
  lockstep.SetCommands([](size_t peer, uint32_t frame, CLogCmdSender& sender) {
    if (peer == 1 && frame % 25 == 0) sender.SendConsoleCmdGiveGood(1);
  });
  const CTestLockstep::Update update = net.Update();

  CRenderSceneDisplay display(ERenderSceneDevice::CountOnly, 640, 480);
  CRenderSceneClocks clocks;
  CRenderSceneVisualServices services;
  net.MakeCurrent(0);
  CRenderSceneWorld world(*lockstep.Peer(0).game, CGeoVector3(42.0f, 0.0f, 42.0f), &rig.Sound());
  CVisSound* sound = GetVisSound();
  ASSERT_NE(sound, nullptr);
  ASSERT_EQ(rig.Sound().GetPlugins().size(), 4u);
  sound->LoadWeaponSoundSets(rig.Path("weapons.xml"));
  uint32_t frames = 0;
  while ((lockstep.GetStep(0) < 1000 || lockstep.GetStep(1) < 1000) && frames < 4000) {
    lockstep.Frame(update);
    net.MakeCurrent(0);
    // The avatar point wanders in and out of the zones; orders are answered.
    sound->SetAvatarPoint(CGeoVector3(42.0f + static_cast<float>(frames % 60), 0.0f, 42.0f));
    if (frames % 40 == 0) sound->PlayOrderAcknowledgement(fighters, CGeoVector3(60, 0, 60), frames % 80 == 0 ? 1 : 0);
    sound->PlayWeaponSound(CGeoVector3(41, 0, 42), 15, 0);
    world.Frame(display);
    ++frames;
    ASSERT_FALSE(lockstep.IsDesynced(0) || lockstep.IsDesynced(1)) << "frame " << frames;
  }
  EXPECT_GE(lockstep.GetStep(0), 1000u);
  EXPECT_GE(lockstep.GetStep(1), 1000u);
  EXPECT_TRUE(lockstep.Differences().empty());
  EXPECT_GE(lockstep.Peer(1).sums.size(), 1000u);
  EXPECT_EQ(rig.Sound().GetState(), CSndMain::kStateRunning);
  // The host was heard: the bed and the hits play on.
  rig.Capture().Render(200);
  EXPECT_GT(rig.Capture().Rms(), 0.001);
}
