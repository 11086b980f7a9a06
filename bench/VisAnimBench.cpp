// The animation half of a frame of 500 walking figures: per figure the
// orientation slerp and position blend of interpolation, then its animation
// system's update (its blend tree) and its 25-bone body pose. A
// tenth of the crowd switches between walk and run every second, so
// cross-fades and ring reuse run as in play. Clips and the animation set go
// through the visual manager's caches.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "base/BaseMemoryStream.h"
#include "base/BaseTimer.h"
#include "base/GeoQuaternion.h"
#include "dsp/sk/SkSkeleton.h"
#include "content/DspTestSkeletons.h"
#include "content/TempFolder.h"
#include "support/VisTestAnimationSets.h"
#include "vis/anim/VisAnimationSystem.h"
#include "vis/base/VisManager.h"
#include "vis/base/VisTime.h"

namespace {

// Measures what it costs to animate a crowd, with no scene or drawing. Synthetic clips are written
// to a temporary folder, an animation set names them, and every crowd member gets its own
// animation system and pose over one shared skeleton. All of that happens before the loop, so only
// the per-frame work is timed. The manager and clock singletons must exist before the members are
// built and outlive them.
constexpr uint32_t kBones = 25;
constexpr uint32_t kFigures = 500;

// Translation and rotation tracks for every bone, keyed at nine times.
std::string ClipBytes(float phase, float length) {
  STestSkClip clip;
  clip.length = length;
  for (uint32_t b = 0; b < kBones; ++b) {
    STestSkTrack t, r;
    // Both tracks carry the same hash, so the translation and the rotation address one bone.
    t.hash = r.hash = TestSkHash("bone" + std::to_string(b));
    r.kind = 1;
    for (int k = 0; k <= 8; ++k) {
      // Nine keys make eight equal steps, with the last exactly at the clip's end: a length of 0.8
      // gives a key every 0.1.
      const float time = length * static_cast<float>(k) / 8.0f;
      // Each bone runs 0.3 rad ahead of the one before, so no two tracks of a clip hold the same
      // keys.
      const float s = phase + 0.3f * static_cast<float>(b) + 6.0f * time;
      t.keys.push_back(STestSkKey{time, {0.2f * std::sin(s), 0.3f, 0.1f * std::cos(s), 0}, {0.1f, 0, -0.1f, 0}});
      // The axis is of unit length (0.36 + 0.64 = 1).
      r.keys.push_back(STestSkKey{time, TestSkQuaternion({0.6, 0.0, 0.8}, 0.4 * s), {0.02f, 0, 0.01f, 0}});
    }
    clip.tracks.push_back(t);
    clip.tracks.push_back(r);
  }
  return TestWriteSkClip(clip);
}

// Gives constant answers and holds no state, so one object can serve the whole crowd.
class CBenchFigure : public IVisAnimatedFigure {
 public:
  uint32_t GetLastJobType() const override { return 2; }
  bool IsAnimationFogHidden() const override { return false; }
};

void BM_VisAnimationFrame500(benchmark::State& state) {
  CTestTempFolder tmp;
  // Declared after the folder, so it is destroyed first. The set and clips are named without a
  // path.
  CTestWorkingFolder cwd(tmp.Path());
  tmp.WriteFile("walk.ska", ClipBytes(0.0f, 1.0f));
  tmp.WriteFile("walk2.ska", ClipBytes(0.5f, 1.0f));
  tmp.WriteFile("run.ska", ClipBytes(1.0f, 0.8f));
  tmp.WriteFile("idle.ska", ClipBytes(2.0f, 2.0f));
  tmp.WriteFile("unit.ams", CTestAmsWriter()
                                .Animation({}, {{"idle.ska", ""}})
                                .Animation({{"job", "1"}, {"distance", "2"}}, {{"walk.ska", "60"}, {"walk2.ska", "40"}})
                                .Animation({{"job", "2"}, {"distance", "5"}}, {{"run.ska", ""}})
                                .Build());
  CVisManager* manager = CVisManager::CreateInstance();
  CVisTime* clock = CVisTime::CreateInstance(0);
  const std::string skeletonBytes = TestWriteSkSkeleton(TestSkTreeSkeleton(kBones));
  CBaseMemoryStreamInput in(skeletonBytes.data(), static_cast<uint32_t>(skeletonBytes.size()), false);
  const CSkSkeleton skeleton(in);

  CBenchFigure figure;
  // The end points stay fixed after setup; shown and position are rewritten every frame.
  struct SMember {
    std::unique_ptr<CVisAnimationSystem> animation;
    CGeoQuaternion previous, current, shown;
    CGeoVector3 from, to, position;
    float distance = 0.0f;
    bool running = false;
  };
  std::vector<SMember> crowd(kFigures);
  for (uint32_t i = 0; i < kFigures; ++i) {
    SMember& m = crowd[i];
    // Keeps a pointer to the shared figure, which is declared before the crowd and so outlives it.
    m.animation = std::make_unique<CVisAnimationSystem>(&figure, 0.0f, CVisAnimationSystem::kFigurePoolSize,
                                                        SVisRoomContext{CVisManager::Instance(), nullptr});
    m.animation->SetAnimationSet("unit.ams");
    m.animation->CreateBodyPose(&skeleton);
    m.animation->PlayWalkJob(6, 0, 1, 0.0f);
    const float a = 0.01f * static_cast<float>(i);
    m.previous = {std::cos(a), 0.0f, std::sin(a), 0.0f};
    m.current = {std::cos(a + 0.05f), 0.0f, std::sin(a + 0.05f), 0.0f};
    // Rows of 25, spaced 4 apart: figure 137 stands at x = 48, z = 20.
    m.from = {static_cast<float>(i % 25) * 4.0f, 0.0f, static_cast<float>(i / 25) * 4.0f};
    m.to = m.from + CGeoVector3(0.2f, 0.0f, 0.0f);
    // Figure i starts i walking steps ahead, so the crowd is not in lockstep.
    m.distance = 0.07f * static_cast<float>(i);
  }
  double now = 0.0;
  uint32_t frame = 0;
  for (auto _ : state) {
    now += 1.0 / 30.0;
    ++frame;
    clock->Update(now, 1u << 30, 0.0, 10.0f);
    // Cycles through 1/3, 2/3 and 0, never reaching 1.
    const float f = static_cast<float>(frame % 3) / 3.0f;
    for (uint32_t i = 0; i < kFigures; ++i) {
      SMember& m = crowd[i];
      QuaternionSlerp(m.shown, m.previous, m.current, f);
      m.position = m.from + (m.to - m.from) * f;
      // Distance grows on its own, 2.1 a second walking and 4.5 running, while the position only
      // moves within its 0.2 segment.
      m.distance += m.running ? 0.15f : 0.07f;
      // A tenth of the crowd changes gait once a second.
      if (frame % 30 == i % 30 && i % 10 == 0) {
        // The 50 switching figures fall into three batches ten frames apart (17, 17 and 16), so no
        // single frame takes every cross-fade start.
        m.running = !m.running;
        if (m.running)
          m.animation->SwitchToRun(10.0f, m.distance, 6, 0);
        else
          m.animation->SwitchToWalk(0.0f, m.distance, 6, 0);
      }
      m.animation->Update(m.position, m.distance, 0);
    }
    benchmark::DoNotOptimize(crowd[0].animation->GetBodyPose()->GetPalette());
    benchmark::DoNotOptimize(crowd[0].shown);
  }
  // Items are figures, so the reported rate is figures animated per second.
  state.SetItemsProcessed(state.iterations() * kFigures);
  // Must come before the singletons go: left to scope exit, the animation systems would be
  // destroyed after the manager they were given.
  crowd.clear();
  CVisTime::DestroyInstance();
  CVisManager::DestroyInstance();
  CBaseTimer::Destroy();
  (void)manager;
}
BENCHMARK(BM_VisAnimationFrame500)->Unit(benchmark::kMillisecond);

}  // namespace
