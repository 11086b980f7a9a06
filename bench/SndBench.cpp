#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioSoundFile.h"
#include "snd/SndChannel.h"
#include "snd/SndChannelManager.h"
#include "snd/SndMain.h"
#include "snd/SndMusicManager.h"
#include "snd/SndSampleCache.h"
#include "snd/SndSampleData.h"
#include "snd/SndSfxManager.h"
#include "snd/SndVolumeControl.h"
#include "support/SndTestCapture.h"

namespace {

constexpr uint32_t kTag = SndPackTag("uiui");

}  // namespace

// One frame's update with every channel busy: 44 2D and 16 3D loops fading,
// 4 music streams (fed on their own thread, as in the game).
static void BM_SndUpdate64BusyChannels(benchmark::State& state) {
  CTestSoundRig rig;
  CSndMain& sound = rig.Sound();
  CSndSfxManager& sfx = sound.GetSfxManager();
  const std::string loop3d = rig.Tone("loop3d.wav", 440, 2000);
  for (int i = 0; i < 44; ++i) {
    const std::string loop = rig.Tone("loop" + std::to_string(i) + ".wav", 300 + i, 500);
    sfx.StopSound(sfx.PlaySound2D(kTag, loop, 0), 600000);  // a long fade-out runs on every channel
  }
  for (int i = 0; i < 16; ++i) sfx.PlaySound3D(kTag, loop3d, float(i), 0, 5, 80, 4, 0, 1, 1, 0);
  for (const char* name : {"a.wav", "b.wav", "c.wav", "d.wav"}) {
    CSndSample sample(sound.GetSampleDataManager(), rig.Tone(name, 220, 4000, 2), kSndDataStream);
    sample.loopCount = 0;
    sample.categoryMask = 1u << kSndVolumeMusic;
    sound.PlaySample(sample, CSndChannelEffectFadeIn(60000));
  }
  for (auto _ : state) rig.Step(16, 0);
}
BENCHMARK(BM_SndUpdate64BusyChannels);

// The first play of a 2 s WAV: read, decode, into the device, onto a channel.
static void BM_SndFirstPlayOf2sWav(benchmark::State& state) {
  CTestSoundRig rig;
  CSndMain& sound = rig.Sound();
  const std::string file = rig.Tone("two.wav", 440, 2000, 2);
  for (auto _ : state) {
    benchmark::DoNotOptimize(sound.GetSfxManager().PlaySound2D(kTag, file, 1));
    state.PauseTiming();
    sound.GetChannelManager()->StopAll();
    sound.GetSampleCache().Clear();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_SndFirstPlayOf2sWav)->Unit(benchmark::kMicrosecond);

// Feeding one MP3 stream: a second of its sound decoded per iteration (the
// share of a core is the time per iteration over a second).
static void BM_SndFeedOneMp3StreamSecond(benchmark::State& state) {
  CTestSoundRig rig;
  const std::string file = rig.Tone("music.mp3", 440, 10000, 2);
  std::unique_ptr<plat::CAudioSoundFile> stream = plat::CAudioSoundFile::Open(SndOpenFileSource(file));
  std::vector<int16_t> block(22050 / 4 * 2);
  for (auto _ : state) {
    for (int i = 0; i < 4; ++i) {
      if (stream->Read(block.data(), 22050 / 4) == 0) stream->Seek(0);
    }
  }
}
BENCHMARK(BM_SndFeedOneMp3StreamSecond)->Unit(benchmark::kMillisecond);
