#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "snd/SndMain.h"
#include "snd/SndMusicManager.h"
#include "snd/SndVolumeControl.h"
#include "support/TempFolder.h"

TEST(SndMain, PauseReasonsAddUpAndTheOutputResumesWhenNoneIsLeft) {
  CSndMain sound;
  sound.Startup(SSndStartupParams{}, CSndCrossFadeTable(""));
  sound.Pause(2);
  sound.Pause(4);
  sound.Resume(2);
  EXPECT_TRUE(sound.IsPaused());
  sound.Resume(4);
  EXPECT_FALSE(sound.IsPaused());
  EXPECT_EQ(sound.PlaySound2D("click.wav", 1), 0u);
  sound.Shutdown();
  sound.Shutdown();  // once only
  EXPECT_EQ(sound.GetJournal(), (std::vector<std::string>{"Startup", "Pause 2", "Pause 4", "Resume 2", "Resume 4",
                                                          "PlaySound2D click.wav", "Shutdown"}));
}

TEST(SndMain, StartupKeepsTheParametersAndEveryFadeIsTheDefault) {
  CSndMain sound;
  SSndStartupParams params;
  EXPECT_EQ(params.sampleCacheBudget, 2000000u);
  EXPECT_EQ(params.redistFolder, "miles");
  EXPECT_EQ(params.outputRate, 22050u);
  params.channelCount = 16;
  sound.Startup(params, CSndCrossFadeTable(""));
  EXPECT_EQ(sound.GetStartupParams().channelCount, 16u);
  for (uint32_t fade : sound.GetFadeDurations()) EXPECT_EQ(fade, 2000u);
}

TEST(SndMusicManager, MenuMusicIgnoresASecondRequestUntilItIsStopped) {
  CSndMain sound;
  CSndMusicManager& music = sound.GetMusicManager();
  CSndPlaylist theme;
  theme.AddTrack("./base/sound/00_music/theme.mp3", 0);
  CSndPlaylist credits;
  credits.AddTrack("./base/sound/00_music/credits.mp3", 0);
  music.StopMenuMusic(3000);  // nothing plays: no effect
  music.PlayMenuMusic(theme);
  music.PlayMenuMusic(credits);
  EXPECT_EQ(music.GetMenuMusicTrack(), "./base/sound/00_music/theme.mp3");
  music.StopMenuMusic(3000);
  music.PlayMenuMusic(credits);
  EXPECT_EQ(sound.GetJournal(),
            (std::vector<std::string>{"PlayMenuMusic ./base/sound/00_music/theme.mp3", "StopMenuMusic 3000",
                                      "PlayMenuMusic ./base/sound/00_music/credits.mp3"}));
}

TEST(SndMusicManager, SkipInPointsAndTagVolumesAreReadAndBadEntriesSkipped) {
  CTestTempFolder tmp;
  tmp.WriteFile("skip.xml",
                "<trackSkipInPoints><!-- c --><track fn=\"Base/Sound/A.mp3\" value=\"12.5\"/>"
                "<track fn=\"b.mp3\"/><other fn=\"c.mp3\" value=\"3\"/></trackSkipInPoints>");
  tmp.WriteFile("config.xml",
                "<config><soundVolume tag=\"WALK\" volume=\"0.25\"/><soundVolume tag=\"TOOLONG\" volume=\"0.5\"/>"
                "<soundVolume tag=\"HITS\"/></config>");
  CSndMain sound;
  sound.GetMusicManager().LoadTrackSkipInPoints(tmp / "skip.xml");
  sound.GetMusicManager().LoadTrackSkipInPoints(tmp / "missing.xml");
  EXPECT_EQ(sound.GetMusicManager().GetSkipInPointCount(), 1u);
  EXPECT_FLOAT_EQ(sound.GetMusicManager().GetSkipInPoint("base/sound/a.MP3"), 12.5f);
  CSndVolumeControl& volumes = sound.GetVolumeControl();
  volumes.Load(tmp / "config.xml", "soundVolume");
  EXPECT_EQ(volumes.GetTagVolumes().size(), 1u);
  EXPECT_FLOAT_EQ(volumes.GetTagVolume("WALK"), 0.25f);
  EXPECT_FLOAT_EQ(volumes.GetTagVolume("HITS"), 1.0f);
  volumes.SetVolume(4, CSndVolumeEntry(0.3f));
  volumes.SetVolume(9, CSndVolumeEntry(0.7f));  // no such category
  EXPECT_FLOAT_EQ(volumes.GetVolume(4).target, 0.3f);
  EXPECT_FLOAT_EQ(volumes.GetVolume(9).target, 1.0f);
}
