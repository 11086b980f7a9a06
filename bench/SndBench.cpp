#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "base/Config.h"
#include "dsp/drw/DrwNode.h"
#include "gd/GdMain.h"
#include "gd/world/GdEntityZone.h"
#include "log/LogGameStart.h"
#include "log/LogTypeBase.h"
#include "platform/audio/AudioSoundFile.h"
#include "snd/SndChannel.h"
#include "snd/SndChannelManager.h"
#include "snd/SndMain.h"
#include "snd/SndMusicManager.h"
#include "snd/SndSampleCache.h"
#include "snd/SndSampleData.h"
#include "snd/SndSfxManager.h"
#include "snd/SndVolumeControl.h"
#include "content/GdTestEntities.h"
#include "support/SndTestCapture.h"
#include "support/VisTestWorld.h"
#include "vis/main/VisMain.h"
#include "vis/scene/VisScene.h"
#include "vis/sound/VisSound.h"
#include "vis/sound/VisSoundAtmospherePlugin.h"
#include "vis/sound/VisSoundNode.h"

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

// One frame of the world sound layer in a game: the avatar point and the
// listener, then its four plug-ins (location, world, atmosphere, effect) over
// 50 atmosphere zones, 20 music zones and 200 endless sound nodes around the
// listener. The sound system's own update is the benchmark above.
static void BM_VisSoundFrame50Atmo20Music200Nodes(benchmark::State& state) {
  CTestSoundRig rig;  // outlives the visual world
  const std::string tone = rig.Tone("node.wav", 700, 500);
  {
    CTestVisWorld world(3, 128, true);
    world.CreateVisMain();
    CGdMain& game = *world.Game().GetSession().GetGdMain();
    game.MakeCurrent();
    // One atmosphere set with a one-shot, as the map's zones name.
    world.Folder().WriteFile("atmo.xml", "<atmosphere volume=\"1\"><variant weight=\"10\" falloffMin=\"5\" "
                                         "falloffMax=\"40\">" + tone + "</variant></atmosphere>");
    for (int i = 0; i < 50; ++i) {
      auto* zone = GdTestSpawn<CGdEntityAtmoZone>(CGeoVector3{float(i % 10) * 10.0f, 0, float(i / 10) * 20.0f},
                                                  SGdZoneSphere{25.0f}, "atmo.xml");
      zone->SetAtmoTypes("atmo.xml", "atmo.xml");
    }
    // Real tracks: a missing one would be asked for again every frame.
    WriteTestTone(world.Folder() / "open.mp3", 500, 3000);
    WriteTestTone(world.Folder() / "loop.mp3", 600, 3000);
    for (int i = 0; i < 20; ++i)
      GdTestSpawn<CGdEntityMusicZone>(CGeoVector3{float(i % 5) * 20.0f, 0, float(i / 5) * 25.0f},
                                      SGdZoneSphere{20.0f}, "open.mp3", "loop.mp3");
    SVisSoundContext context;
    context.sound = &rig.Sound();
    context.game = &game;
    context.scene = world.Vis().GetScene();
    CVisSound* layer = CreateVisSound(context);
    layer->AddPluginsToSoundSystem();
    // 20 places of 10 nodes each, 5 m apart across the listener's ground.
    std::vector<std::unique_ptr<CDrwNode>> places;
    std::vector<CVisSoundNode*> nodes;
    for (int i = 0; i < 20; ++i) {
      places.push_back(std::make_unique<CDrwNode>(context.scene, nullptr));
      CGeoTransform at;
      at.translation = CGeoVector3(float(i % 5) * 20.0f, 0, float(i / 5) * 25.0f);
      places.back()->SetLocalTransform(at);
      for (int k = 0; k < 10; ++k)
        nodes.push_back(new CVisSoundSphere(context.scene, &rig.Sound(), places.back().get(), tone,
                                            SndPackTag("fxfx"), 30.0f, 2.0f, 0));
      places.back()->SetLocalTransform(at);
    }
    const float rows[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    layer->SetAvatarPoint(CGeoVector3(40, 0, 40));
    for (auto _ : state) {
      layer->UpdateAvatarPoint();
      layer->UpdateListener(CGeoVector3(40, 40, 20), CGeoVector3(40, 0, 40), rows);
      for (CSndPlugin* plugin : rig.Sound().GetPlugins()) plugin->Update();
    }
    // What a frame met: the nodes playing (the rest out of range or without
    // a channel) and the atmosphere zones around the focus.
    state.counters["playing"] = static_cast<double>(
        std::count_if(nodes.begin(), nodes.end(), [](const CVisSoundNode* n) { return n->IsPlaying(); }));
    state.SetLabel(layer->GetAtmospherePlugin()->GetStatusText());
    places.clear();
    world.DestroyVisMain();
  }
  CConfig::Destroy();
}
BENCHMARK(BM_VisSoundFrame50Atmo20Music200Nodes)->Unit(benchmark::kMicrosecond);
