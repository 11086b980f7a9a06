/*
 * Runs the sound system against captured output and checks what would be heard: loudness by Rms,
 * pitch by Tone, and the handles, flags and positions the managers report. Except in the no-device
 * and volume tests, a CTestSoundRig provides the CSndMain. Its Step takes milliseconds of clock
 * first and milliseconds of rendered output second, so a fade can be advanced without rendering
 * anything. Requests go through the sfx or music manager, or through GetSample and PlaySample, and
 * end in a channel from a pool. Timed fades begin to count at the first update after they are
 * applied, hence the Step(0, 0) in front of them.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "base/DbgLogger.h"
#include "platform/audio/AudioSoundFile.h"
#include "snd/SndChannel.h"
#include "snd/SndChannelManager.h"
#include "snd/SndMain.h"
#include "snd/SndMusicManager.h"
#include "snd/SndSampleCache.h"
#include "snd/SndSampleData.h"
#include "snd/SndSfxManager.h"
#include "snd/SndVideoStream.h"
#include "snd/SndVolumeControl.h"
#include "support/SndTestCapture.h"
#include "content/TempFolder.h"

namespace {

// Tags are packed with the first character in the top byte: 'u' is 0x75 and 'i' is 0x69, so "uiui"
// becomes 0x75697569. A shorter tag leaves the low bytes zero, as "ab" shows. The checks run at
// compile time.
constexpr uint32_t kUi = SndPackTag("uiui");
static_assert(kUi == 0x75697569u);
static_assert(SndPackTag("weap") == 0x77656170u);
static_assert(SndPackTag("ab") == 0x61620000u);

// Counts updates in the object itself but deletions in an int of the test, because the deletion is
// checked when the object no longer exists.
class CCountingPlugin final : public CSndPlugin {
 public:
  explicit CCountingPlugin(int& deleted) : m_deleted(deleted) {}
  ~CCountingPlugin() override { ++m_deleted; }
  void Update() override { ++updates; }
  int updates = 0;

 private:
  // Must outlive the plugin, since the destructor writes through it.
  int& m_deleted;
};

}  // namespace

TEST(SndMain, PauseBitsAddUpAndALoopPlaysOnFromItsOffset) {
  CTestSoundRig rig;
  CSndMain& sound = rig.Sound();
  const uint32_t handle = sound.GetSfxManager().PlaySound2D(kUi, rig.Tone("loop.wav", 440, 1000), 0);
  ASSERT_NE(handle, 0u);
  rig.Step(10, 300);
  CSndChannel* channel = sound.GetSfxManager().GetChannel(handle);
  ASSERT_TRUE(channel);
  // The bits add up: 1 and 2 give 3, and Resume(1) leaves 2. One bit left is enough to keep
  // everything paused, so two independent callers can pause without ending each other's pause.
  sound.Pause(1);
  sound.Pause(2);
  sound.Resume(1);
  EXPECT_EQ(sound.GetPauseBits(), 2u);
  const uint32_t position = channel->GetPosition();
  EXPECT_NEAR(position, 300, 25);
  // Five seconds of clock pass while paused. The position must not follow the clock, and the 100
  // ms rendered here keep the tail of the sound out of the next, measured block.
  rig.Step(5000, 100);
  rig.Capture().Render(200);
  EXPECT_LT(rig.Capture().Rms(), 0.001);
  EXPECT_TRUE(channel->IsPlaying());
  EXPECT_EQ(channel->GetPosition(), position);
  sound.Resume(2);
  EXPECT_EQ(channel->GetPosition(), position);
  // 300 ms before the pause and 200 ms now make about 500, still inside the 1000 ms file, so the
  // comparison needs no wrap-around of the loop.
  rig.Step(10, 200);
  EXPECT_GT(rig.Capture().Tone(440), 0.2);
  EXPECT_NEAR(channel->GetPosition(), position + 200, 25);
}

// A video's sound has an output of its own: it starts once its lead is
// queued, at the player's volume alone, while the sound system is paused.
TEST(SndVideoStream, PlaysFromItsLeadAtThePlayersVolumeWhateverTheSoundSystemDoes) {
  CTestSoundRig rig;
  rig.Sound().Pause(1);
  // A master volume of 0.2 would show at once if it were applied: the 0.25 expected below would
  // come out as 0.05.
  rig.Sound().GetVolumeControl().SetMasterVolume(CSndVolumeEntry(0.2f));
  CSndVideoStream& video = rig.Sound().GetVideoStream();
  constexpr uint32_t kRate = CTestSoundCapture::kRate;
  const plat::SAudioPcm tone = MakeTestTone(660, 1000, kRate, 2, 0.5);
  auto write = [&](uint32_t fromMs, uint32_t ms, float volume) {
    // The offset is rounded to whole frames first and then doubled for the two channels, so a
    // write starts on a left sample. The length is passed in frames, not in samples.
    video.Write(tone.samples.data() + fromMs * kRate / 1000 * 2, ms * kRate / 1000, 2, kRate, volume);
  };
  CTestSoundCapture& out = rig.Capture();
  write(0, 60, 0.5f);  // below the lead
  out.Render(100);
  EXPECT_LT(out.Rms(), 0.001);
  // Now 600 ms are queued and the lead is reached. Rendering 400 of them leaves 200, so End(false)
  // has sound to throw away. The level is the tone's 0.5 times the player's 0.5.
  write(60, 540, 0.5f);
  out.Render(400);
  EXPECT_NEAR(out.Tone(660), 0.25, 0.03);
  video.End(false);  // closed early: silent at once (after the output's short fade)
  out.Render(10);
  out.Render(100);
  EXPECT_LT(out.Rms(), 0.001);

  // The last of a video, shorter than the lead, plays out at its end.
  write(0, 60, 1.0f);
  out.Render(50);
  EXPECT_LT(out.Rms(), 0.001);
  // End(true) releases the 60 ms that were held back below the lead. The 50 ms rendered next stay
  // within them, so the measured block holds no silence.
  video.End(true);
  out.Render(50);
  EXPECT_NEAR(out.Tone(660), 0.5, 0.05);
}

TEST(SndMain, PluginsAreUpdatedPerEntryAndTheRestAreFreedWithTheSystem) {
  int deleted = 0;
  // Made with new and not deleted here: the sound system frees what is still registered when it
  // goes down.
  auto* plugin = new CCountingPlugin(deleted);
  {
    // The rig lives in a block of its own so that its destructor has run before the deletions are
    // counted. The plugin must not be touched after the block.
    CTestSoundRig rig;
    rig.Sound().AddPlugin(plugin);
    // Added twice, it has two entries and one step updates it twice. RemovePlugin takes out one
    // entry and does not delete, so the next step brings the count from 2 to 3. The entry left
    // over leads to exactly one deletion.
    rig.Sound().AddPlugin(plugin);
    rig.Step(10, 0);
    EXPECT_EQ(plugin->updates, 2);
    rig.Sound().RemovePlugin(plugin);
    rig.Step(10, 0);
    EXPECT_EQ(plugin->updates, 3);
  }
  EXPECT_EQ(deleted, 1);
}

TEST(SndMain, WithoutADeviceEverythingAnswersSilently) {
  CTestTempFolder tmp;
  WriteTestTone(tmp / "click.wav", 440, 100);
  SSndStartupSettings settings;
  settings.device = ESndDevice::None;
  CSndMain sound(settings, SSndCrossFadeConfig());
  EXPECT_FALSE(sound.IsStarted());
  EXPECT_EQ(sound.GetState(), CSndMain::kStateNoDevice);
  EXPECT_EQ(sound.GetChannelManager(), nullptr);
  // Handle 0 means nothing was started. Without a device the channel manager is null, so the
  // callers must get by without channels.
  EXPECT_EQ(sound.GetSfxManager().PlaySound2D(kUi, tmp / "click.wav", 1), 0u);
  EXPECT_EQ(sound.GetSfxManager().PlaySound3D(kUi, tmp / "click.wav", 0, 0, 0, 80, 4, 1, 1, 1, 0), 0u);
  // The ambience handle is not compared with 0: what counts is that no channel stands behind it.
  const uint32_t ambience = sound.GetSfxManager().PlayAmbience(kUi, tmp / "click.wav", 0, 1);
  EXPECT_EQ(sound.GetSfxManager().GetChannel(ambience), nullptr);
  CSndPlaylist menu;
  menu.AddTrack(tmp / "click.wav");
  sound.GetMusicManager().PlayMenuMusic(menu, false);
  // The flag follows the request, not the sound, so game logic that asks for it behaves the same
  // on a machine without a device.
  EXPECT_TRUE(sound.GetMusicManager().IsMenuMusicPlaying());
  // Nothing is expected of these calls except that they return.
  sound.Pause(1);
  sound.Resume(1);
  sound.Update();
}

TEST(SndChannel, FadesVolumesAndRate) {
  CTestSoundRig rig;
  CSndMain& sound = rig.Sound();
  CTestTempFolder tmp;
  // Both tags get 1.5, so any difference between the two volumes below comes from the 2D and 3D
  // paths and not from the settings.
  tmp.WriteFile("config.xml", "<config><soundVolume uiui=\"1.5\" weap=\"1.5\"/></config>");
  sound.GetVolumeControl().Load(tmp / "config.xml", "soundVolume");
  const std::string tone = rig.Tone("tone.wav", 440, 1000);
  CSndSfxManager& sfx = sound.GetSfxManager();

  // A 2D volume above 1 is passed on; a 3D one is clamped.
  const uint32_t loud2d = sfx.PlaySound2D(kUi, tone, 0);
  const uint32_t loud3d = sfx.PlaySound3D(SndPackTag("weap"), rig.Tone("tone3d.wav", 440, 1000), 0, 0, 0, 80, 4, 0, 1, 1, 0);
  EXPECT_FLOAT_EQ(sfx.GetChannel(loud2d)->GetLastVolume(), 1.5f);
  EXPECT_FLOAT_EQ(sfx.GetChannel(loud3d)->GetLastVolume(), 1.0f);

  // A fade-out of 0 ms silences at once and the loop keeps its channel and handle.
  sfx.StopSound(loud2d, 0);
  sfx.StopSound(loud3d, 0);
  // The first step renders the output past the change, and the second gives the block that is
  // measured.
  rig.Step(10, 100);
  rig.Step(10, 200);
  EXPECT_LT(rig.Capture().Rms(), 0.001);
  for (uint32_t handle : {loud2d, loud3d}) {
    ASSERT_TRUE(sfx.GetChannel(handle));
    EXPECT_TRUE(sfx.GetChannel(handle)->IsPlaying());
    // The factor is 0 while the channel still plays. A timed fade-out differs: the one of 300 ms
    // at the end of this test stops its channel.
    EXPECT_EQ(sfx.GetChannel(handle)->GetEffect().GetFactor(), 0.0f);
  }

  // Rate 2.0 doubles the frequency.
  const uint32_t fast = sfx.PlaySound3D(SndPackTag("anim"), rig.Tone("fast.wav", 440, 1000), 0, 0, 0, 80, 10, 0, 1, 2.0f, 0);
  rig.Step(10, 100);
  rig.Step(10, 200);
  EXPECT_EQ(rig.Capture().StrongestOf({440, 660, 880}), 880);
  sfx.StopSound(fast, 0);

  // A fade-in opens from silence, and one of 0 ms plays at full level.
  CSndSample* sample = sound.GetSample(rig.Tone("fade.wav", 330, 1000), kSndData2d);
  // A loop count of 0 repeats without end, so the sample can't run out while the fades are
  // checked.
  sample->loopCount = 0;
  CSndChannelEffectState* fadeIn = sound.PlaySample(*sample, CSndChannelEffectFadeIn(1000));
  ASSERT_TRUE(fadeIn);
  EXPECT_EQ(fadeIn->GetFactor(), 0.0f);
  // The starting factor is already in the channel's volume before any update. Otherwise the first
  // rendered block would be heard at full level.
  EXPECT_EQ(fadeIn->GetChannel().GetLastVolume(), 0.0f);
  rig.Step(0, 0);  // the fade starts counting here
  // 500 of 1000 ms give a factor of 0.5. The next 600 ms overshoot to 1100, where the factor stops
  // at 1.0 and the effect turns idle.
  rig.Step(500, 0);
  EXPECT_FLOAT_EQ(fadeIn->GetFactor(), 0.5f);
  rig.Step(600, 0);
  EXPECT_FLOAT_EQ(fadeIn->GetFactor(), 1.0f);
  EXPECT_EQ(fadeIn->GetRunState(), CSndChannelEffectState::kIdle);
  fadeIn->Apply(CSndChannelEffectFadeIn(0));
  EXPECT_FLOAT_EQ(fadeIn->GetFactor(), 1.0f);
  // A fade-out that ends stops the channel.
  fadeIn->Apply(CSndChannelEffectFadeOut(300));
  rig.Step(0, 0);
  rig.Step(400, 0);
  EXPECT_FALSE(fadeIn->GetChannel().IsPlaying());
}

TEST(SndSampleCache, KindsAgeingEvictionAndRelease) {
  // The second argument is the cache limit in bytes. It is passed over below by big.wav, whose
  // 22050 frames of two bytes take 44100 bytes even in mono.
  CTestSoundRig rig(16, 30000);
  CSndMain& sound = rig.Sound();
  CSndSampleCache& cache = sound.GetSampleCache();
  // The first kind wins.
  const std::string both = rig.Tone("both.wav", 440, 100, 2);
  sound.GetSample(both, kSndData2d);
  // Asking for 3D does not reload the file: the data keeps the kind it was first loaded with. Its
  // 100 ms are 2205 frames of two channels and two bytes, 8820 bytes.
  EXPECT_EQ(sound.GetSample(both, kSndData3d)->GetData()->GetKind(), kSndData2d);
  EXPECT_EQ(sound.GetSample(both, kSndData3d)->GetData()->GetSize(), 2205u * 2 * 2);
  // Used once: gone after about three seconds.
  const std::string once = rig.Tone("once.wav", 440, 100);
  sound.GetSample(once, kSndData2d);
  // A new entry starts with a use count of 2, as big.wav shows below. Two one-second steps bring
  // it to 0, where it is still held; the third drops it. The count -1 stands for a file that is
  // not in the cache.
  rig.Step(1000, 0);
  rig.Step(1000, 0);
  EXPECT_EQ(cache.GetUseCount(once), 0);
  rig.Step(1000, 0);
  EXPECT_EQ(cache.GetUseCount(once), -1);
  // One file larger than the limit stays alone.
  cache.Clear();
  sound.GetSample(rig.Tone("small.wav", 440, 100), kSndData2d);
  const std::string big = rig.Tone("big.wav", 440, 1000);
  sound.GetSample(big, kSndData2d);
  EXPECT_EQ(cache.GetCount(), 1u);
  EXPECT_EQ(cache.GetUseCount(big), 2);
  // A second release does nothing.
  CSndSampleDataManager& data = sound.GetSampleDataManager();
  CSndSampleData* held = data.Acquire(big, kSndData2d);
  CSndSampleData* copy = held;
  // Release takes the pointer by reference and clears it, so the second call gets null and takes
  // no user away. The copy may still be read because the cache keeps one user of its own, the 1
  // expected here.
  data.Release(held);
  data.Release(held);
  EXPECT_EQ(held, nullptr);
  EXPECT_EQ(copy->GetUsers(), 1);
}

TEST(SndSampleCache, FilesThatAreNoSoundHoldNoBytesAndPlayNothing) {
  CTestSoundRig rig;
  CSndMain& sound = rig.Sound();
  const std::string good = rig.Tone("good.wav", 440, 200);
  CTestTempFolder tmp;
  std::string truncated;
  {
    std::ifstream in(good, std::ios::binary);
    truncated.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // The first 30 bytes still carry the RIFF and WAVE marks, which lie in the first 12. The file
  // therefore passes as WAV and fails in the decoder, unlike text.wav, which has no known mark.
  tmp.WriteFile("truncated.wav", truncated.substr(0, 30));
  tmp.WriteFile("empty.wav", "");
  tmp.WriteFile("text.wav", "this is no sound at all");
  tmp.WriteFile("song.mp3", "ID3 and then no sound");
  // Each unreadable file gets one line naming it and the reason; a missing
  // one none.
  const struct {
    const char* name;
    const char* reason;
  } cases[] = {
      {"truncated.wav", "the decoder refuses it ("},
      {"empty.wav", "it is empty"},
      {"text.wav", "it is neither WAV nor MP3"},
      {"missing.wav", nullptr},
  };
  CDbgLogger* log = CDbgLogger::Instance();
  // Counts the history lines that begin with the given text. Calling rfind with position 0 can
  // match at the very start alone, so it serves as a prefix test.
  const auto lines = [log](const std::string& start) {
    size_t n = 0;
    for (size_t i = 0; i < log->GetHistoryCount(); ++i) n += log->GetHistoryLine(i).rfind(start, 0) == 0 ? 1 : 0;
    return n;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared for each case, so the counts below are those of this file.
    log->ClearHistory();
    // Even a file that can't be loaded or isn't there yields a sample with data. Callers test
    // HasBytes instead of a null pointer.
    const CSndSampleData* data = sound.GetSample(tmp / c.name, kSndData2d)->GetData();
    EXPECT_FALSE(data->HasBytes());
    EXPECT_EQ(data->GetSize(), 0u);
    EXPECT_EQ(sound.GetSfxManager().PlaySound2D(kUi, tmp / c.name, 1), 0u);
    // Played again on purpose: after one GetSample and two plays there must still be a single line
    // in the log.
    EXPECT_EQ(sound.GetSfxManager().PlaySound2D(kUi, tmp / c.name, 1), 0u);
    const std::string line = "[WARN][SOUND]: Sound " + tmp / c.name + " plays silence: ";
    EXPECT_EQ(lines(line + (c.reason ? c.reason : "")), c.reason ? 1u : 0u);
    // Counting without the reason as well rules out a second line for the same file with another
    // reason.
    EXPECT_EQ(lines(line), c.reason ? 1u : 0u);
  }
  // Music streams from the file as it plays: the same line, once.
  log->ClearHistory();
  CSndPlaylist menu("menu");
  menu.AddTrack(tmp / "song.mp3");
  sound.GetMusicManager().PlayMenuMusic(menu, false);
  sound.GetMusicManager().PlayMenuMusic(menu, false);
  EXPECT_EQ(lines("[WARN][SOUND]: Sound " + tmp / "song.mp3" + " plays silence: the decoder refuses it ("), 1u);
}

TEST(SndSfxManager, HandlesFollowTheirChannels) {
  CTestSoundRig rig;
  CSndSfxManager& sfx = rig.Sound().GetSfxManager();
  const std::string click = rig.Tone("click.wav", 440, 500);
  const uint32_t first = sfx.PlaySound2D(kUi, click, 1);
  const uint32_t second = sfx.PlaySound2D(kUi, click, 1);
  // Both handles are valid and differ, yet they name the same channel, because the same file with
  // this play mode starts over where it already plays.
  EXPECT_NE(first, second);
  // Restarted on the first free channel: the one the first sound had.
  EXPECT_EQ(sfx.GetChannel(first), sfx.GetChannel(second));
  EXPECT_EQ(sfx.GetChannel(second), rig.Sound().GetChannelManager()->Get2d()[0].get());
  const std::string bed = rig.Tone("bed.wav", 220, 500);
  const uint32_t ambience = sfx.PlayAmbience(SndPackTag("atmo"), bed, 0, 1);
  const uint32_t again = sfx.PlayAmbience(SndPackTag("atmo"), bed, 0, 1);
  EXPECT_TRUE(sfx.GetChannel(ambience));
  // A repeated ambience still gets a new, higher handle, but no channel belongs to it. The first
  // one keeps playing.
  EXPECT_GT(again, ambience);
  EXPECT_EQ(sfx.GetChannel(again), nullptr);
  EXPECT_EQ(sfx.PlaySound2D(kUi, rig.Path("missing.wav"), 1), 0u);
  // Played through: forgotten by the next update.
  rig.Step(10, 700);
  rig.Step(10, 0);
  EXPECT_EQ(sfx.GetChannel(second), nullptr);
  EXPECT_TRUE(sfx.GetChannel(ambience));
}

TEST(SndVolumeControl, FadesMasksTagsAndMutes) {
  CSndVolumeControl volumes;
  volumes.SetVolume(kSndVolumeMusic, CSndVolumeEntry(1.0f));
  // The last argument is the change per second: from 1.0 to 0.0 at 0.5 takes 2000 ms, or 20
  // updates of 100.
  volumes.FadeCategory(kSndVolumeMusic, 0.0f, 0.5f);
  uint32_t elapsed = 0;
  // A rate above 0 means a fade is running, and -1 that there is none. The limit of 10000 keeps a
  // fade that doesn't end from hanging the test.
  while (volumes.GetMixVolume(kSndVolumeMusic).rate > 0.0f && elapsed < 10000) {
    volumes.Update(100);
    elapsed += 100;
  }
  EXPECT_EQ(elapsed, 2000u);
  EXPECT_EQ(volumes.GetMixVolume(kSndVolumeMusic).current, 0.0f);
  EXPECT_EQ(volumes.GetMixVolume(kSndVolumeMusic).rate, -1.0f);
  // A fade to the current value never ends and does nothing.
  volumes.FadeCategory(kSndVolumeSpeech, 1.0f, 2.0f);
  volumes.Update(1000);
  EXPECT_EQ(volumes.GetMixVolume(kSndVolumeSpeech).current, 1.0f);
  EXPECT_EQ(volumes.GetMixVolume(kSndVolumeSpeech).rate, 2.0f);

  volumes.SetMasterVolume(CSndVolumeEntry(0.5f));
  volumes.SetVolume(kSndVolumeFx2d, CSndVolumeEntry(0.8f));
  volumes.SetVolume(kSndVolumeMusic, CSndVolumeEntry(0.6f));
  volumes.FadeCategory(kSndVolumeMusic, 0.5f, 100.0f);
  volumes.Update(100);
  // An empty mask leaves the master volume alone. Bit 1 is the 2D effects and bit 4 the music; the
  // set volumes and running fade values of both are multiplied: 0.5 * 0.8 * 0.6 * 0.5 = 0.12.
  EXPECT_FLOAT_EQ(volumes.GetMaskVolume(0), 0.5f);
  EXPECT_FLOAT_EQ(volumes.GetMaskVolume((1u << 1) | (1u << 4)), 0.5f * 0.8f * 0.6f * 0.5f);
  // Muting effects leaves music; un-muting ends a running fade at 1.
  volumes.FadeCategory(kSndVolumeFx3d, 0.2f, 0.1f);
  volumes.MuteEffects(true);
  EXPECT_EQ(volumes.GetMaskVolume(1u << 1), 0.0f);
  EXPECT_FLOAT_EQ(volumes.GetMaskVolume(1u << 4), 0.5f * 0.6f * 0.5f);
  volumes.MuteEffects(false);
  EXPECT_EQ(volumes.GetMixVolume(kSndVolumeFx3d).current, 1.0f);
  EXPECT_EQ(volumes.GetMixVolume(kSndVolumeFx3d).rate, -1.0f);

  CTestTempFolder tmp;
  // Only the first soundVolume element counts: fxfx stands in a second one and stays at the
  // default of 1, and the 9 in another element is passed over. A longer name such as "weapons" is
  // cut to its first four characters.
  tmp.WriteFile("config.xml", "<config><other uiui=\"9\"/><soundVolume uiui=\"0.8\" weapons=\"0.25\" ab=\"2\"/>"
                              "<soundVolume fxfx=\"0.1\"/></config>");
  volumes.Load(tmp / "config.xml", "soundVolume");
  // Loading a file that isn't there leaves the volumes from the first load as they were.
  volumes.Load(tmp / "missing.xml", "soundVolume");
  EXPECT_FLOAT_EQ(volumes.GetTagVolume(kUi), 0.8f);
  EXPECT_FLOAT_EQ(volumes.GetTagVolume(SndPackTag("weap")), 0.25f);
  EXPECT_FLOAT_EQ(volumes.GetTagVolume(SndPackTag("ab")), 2.0f);
  EXPECT_FLOAT_EQ(volumes.GetTagVolume(SndPackTag("fxfx")), 1.0f);
}

TEST(SndChannelManager, PoolSizesFollowTheVoices) {
  const struct {
    int32_t voices, requested, stream, channels3d, channels2d;
  } cases[] = {{64, 16, 4, 16, 44}, {64, 30, 4, 28, 32}, {64, -1, 4, 28, 32}, {16, 16, 4, 4, 8}, {4, 8, 4, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.voices << " voices, " << c.requested << " requested");
    CSndChannelPoolSizes sizes;
    sizes.Compute(c.voices, c.requested);
    EXPECT_EQ(sizes.stream, c.stream);
    EXPECT_EQ(sizes.channels3d, c.channels3d);
    EXPECT_EQ(sizes.channels2d, c.channels2d);
  }
  CTestSoundRig rig(16);
  const CSndChannelManager& channels = *rig.Sound().GetChannelManager();
  EXPECT_EQ(channels.Get2d().size(), 44u);
  EXPECT_EQ(channels.Get3d().size(), 16u);
  EXPECT_EQ(channels.GetStreams().size(), 4u);
}

TEST(SndChannelManager, AFullPoolIsTakenByPriorityThenByLoudness) {
  CTestSoundRig rig(2);
  CSndMain& sound = rig.Sound();
  CSndSfxManager& sfx = sound.GetSfxManager();
  const std::string a = rig.Tone("a.wav", 440, 1000);
  const std::string b = rig.Tone("b.wav", 440, 1000);
  // Two busy 3D channels of priority 3 at volumes 1.0 and 0.5.
  ASSERT_NE(sfx.PlaySound3D(kUi, a, 0, 0, 0, 80, 4, 0, 1.0f, 1, 0), 0u);
  ASSERT_NE(sfx.PlaySound3D(kUi, a, 0, 0, 0, 80, 4, 0, 0.5f, 1, 0), 0u);
  const auto& pool = sound.GetChannelManager()->Get3d();
  // Plays the second file with the given priority, volume and mode, and returns the channel it
  // got, or null if it was turned away. Looping keeps the channels busy from one call to the next.
  auto play = [&](int32_t priority, float volume, int32_t mode) {
    CSndSample* sample = sound.GetSample(b, kSndData3d);
    sample->priority = priority;
    sample->volume = volume;
    sample->playMode = mode;
    sample->loopCount = 0;
    CSndChannelEffectState* effect = sound.PlaySample(*sample, CSndChannelEffectNone(1.0f));
    return effect ? &effect->GetChannel() : nullptr;
  };
  // These calls build on each other. The pool starts with volumes 1.0 and 0.5 at priority 3. The
  // 0.75 replaces the 0.5 in channel 1, and priority 4 then takes channel 0 although it is the
  // quieter request against the louder sound.
  EXPECT_EQ(play(2, 1.0f, kSndPlayAnother), nullptr);   // lower value: never takes
  EXPECT_EQ(play(3, 0.25f, kSndPlayAnother), nullptr);  // equal, all louder: dropped
  EXPECT_EQ(play(3, 0.75f, kSndPlayAnother), pool[1].get());  // the quieter one
  EXPECT_EQ(play(4, 0.1f, kSndPlayAnother), pool[0].get());   // higher: the first at once
  // The same file already plays: mode 2 starts nothing even with a free channel.
  pool[1]->Stop();
  EXPECT_EQ(play(4, 1.0f, kSndPlayOnce), nullptr);
  EXPECT_NE(sound.GetChannelManager()->FindFree3d(), nullptr);
  std::ostringstream header, out2d, out3d, outStream;
  // With 2 channels asked for in 3D and 4 streams, 64 - 2 - 4 = 58 are left for 2D. Channel 0
  // still plays the second file and channel 1 was stopped, so the 3D list opens with that path and
  // holds an empty entry.
  sound.GetChannelManager()->Report(header, out2d, out3d, outStream);
  EXPECT_EQ(header.str(), "Number Of 2d Channels: 58\nNumber Of 3d Channels: 2\nNumber Of Stream Channels: 4\n");
  EXPECT_EQ(out3d.str().substr(0, b.size()), b);
  EXPECT_NE(out3d.str().find("<empty>"), std::string::npos);
}

TEST(SndMusicManager, KindsYieldStopAndTimeTheOpening) {
  CTestSoundRig rig;
  CSndMusicManager& music = rig.Sound().GetMusicManager();
  CSndPlaylist menu("menu");
  menu.AddTrack(rig.Tone("menu.wav", 330, 3000));
  CSndPlaylist battle("battle");
  battle.AddTrack(rig.Tone("battle.wav", 220, 3000));
  music.PlayMenuMusic(menu, false);
  // Menu music holds its place against battle music: the call returns true, but battle music is
  // not playing. In the other direction the menu takes over at once, as checked further down.
  EXPECT_TRUE(music.PlayBattleMusic(battle));
  EXPECT_FALSE(music.IsBattleMusicPlaying());
  EXPECT_EQ(music.GetCurrentKind(), kSndMusicUiMenu);
  music.StopMenuMusic(0);
  EXPECT_TRUE(music.PlayBattleMusic(battle));
  EXPECT_TRUE(music.IsBattleMusicPlaying());
  EXPECT_EQ(music.GetCurrentKind(), kSndMusicBattle);
  music.PlayMenuMusic(menu, false);
  EXPECT_FALSE(music.IsBattleMusicPlaying());
  EXPECT_EQ(music.GetCurrentKind(), kSndMusicUiMenu);
  music.StopMenuMusic(0);

  // Opening music with no duration: the track's length less its skip-in
  // point and its fade-in.
  CTestTempFolder tmp;
  const std::string opening = rig.Tone("opening.wav", 440, 60000, 1, 0.1);
  tmp.WriteFile("skip.xml", "<root><trackSkipInPoints><track fn=\"" + opening +
                                "\"><value>10000</value><value>0</value></track>"
                                "<track fn=\"other.mp3\"/></trackSkipInPoints></root>");
  music.LoadTrackSkipInPoints(tmp / "skip.xml");
  ASSERT_TRUE(music.GetSkipInPoints(opening));
  // The value 0 is left out of the list. A track without any values has no list at all, so the
  // result is null and not an empty vector.
  EXPECT_EQ(*music.GetSkipInPoints(opening), std::vector<int32_t>{10000});
  EXPECT_EQ(music.GetSkipInPoints("other.mp3"), nullptr);
  CSndPlaylist openingList("opening");
  openingList.AddTrack(opening);
  // 60000 ms of track less the skip-in at 10000 leave 50000, the time reported as remaining. The
  // timer is shorter by the 2000 ms of fade-in, 48000.
  EXPECT_EQ(music.PlayOpeningMusic(openingList, 0), 48000u);
  EXPECT_EQ(music.GetOpeningTimer(), 48000u);
  EXPECT_NEAR(music.GetOpeningMusicRemaining(), 50000, 30);
  // The steps render nothing: the timer runs on the clock, and 47000 + 1000 reach it exactly.
  rig.Step(47000, 0);
  EXPECT_TRUE(music.IsOpeningMusicPlaying());
  rig.Step(1000, 0);
  EXPECT_FALSE(music.IsOpeningMusicPlaying());
  EXPECT_EQ(music.GetCurrentKind(), kSndMusicNone);

  // A missing track sets the flags all the same; the same atmosphere twice starts nothing.
  CSndPlaylist missing("gone");
  missing.AddTrack(rig.Path("gone.mp3"));
  music.PlayAtmosphereMusic(missing);
  EXPECT_TRUE(music.IsAtmosphereMusicPlaying());
  EXPECT_EQ(music.GetCurrentKind(), kSndMusicAtmosphere);
}

TEST(SndMusicManager, HeardBattleToMenuCrossFadesAndCategoriesMuteApart) {
  CTestSoundRig rig;
  CSndMain& sound = rig.Sound();
  CSndMusicManager& music = sound.GetMusicManager();
  CSndPlaylist battle("battle");
  battle.AddTrack(rig.Tone("battle.wav", 220, 4000, 2, 0.3));
  CSndPlaylist menu("menu");
  menu.AddTrack(rig.Tone("menu.wav", 330, 4000, 2, 0.3));
  music.PlayBattleMusic(battle);
  rig.Step(0, 0);
  // 2100 ms take the music past its fade-in of 2000. The level measured then is the reference for
  // the ratios below, which spares the test any absolute figures.
  rig.Step(2100, 100);
  rig.Capture().Render(100);
  const double full = rig.Capture().Tone(220);
  EXPECT_GT(full, 0.1);
  EXPECT_LT(rig.Capture().Tone(330), 0.01 * full);
  music.PlayMenuMusic(menu, false);
  rig.Step(0, 0);
  // The cross-fade is linear over 2000 ms, so a step of 500 moves both sides by a quarter. After
  // 1500 ms the battle tone is at 0.25 and the menu tone at 0.75 of the full level; the 600 ms
  // after the loop finish it.
  for (int step = 1; step <= 3; ++step) {
    SCOPED_TRACE(step * 500);
    rig.Step(500, 100);
    rig.Capture().Render(100);
    EXPECT_NEAR(rig.Capture().Tone(220) / full, 1.0 - 0.25 * step, 0.05);
    EXPECT_NEAR(rig.Capture().Tone(330) / full, 0.25 * step, 0.05);
  }
  rig.Step(600, 100);
  EXPECT_FALSE(music.IsBattleMusicPlaying());

  // A click on top of the menu music: music volume 0 silences the music
  // alone, muting effects the click alone.
  sound.GetSfxManager().PlaySound2D(kUi, rig.Tone("click.wav", 660, 2000, 1, 0.3), 0);
  CSndVolumeControl& volumes = sound.GetVolumeControl();
  volumes.SetVolume(kSndVolumeMusic, CSndVolumeEntry(0.0f));
  rig.Step(10, 100);
  rig.Capture().Render(100);
  EXPECT_LT(rig.Capture().Tone(330), 0.002);
  EXPECT_GT(rig.Capture().Tone(660), 0.1);
  volumes.SetVolume(kSndVolumeMusic, CSndVolumeEntry(1.0f));
  volumes.MuteEffects(true);
  rig.Step(10, 100);
  rig.Capture().Render(100);
  EXPECT_GT(rig.Capture().Tone(330), 0.1);
  EXPECT_LT(rig.Capture().Tone(660), 0.002);
}
