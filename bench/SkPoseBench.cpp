// A crowd's skeletal animation per frame: 500 poses of 25 bones, each a
// blend of two clips, evaluated to skinning matrices and written as bone
// palettes, at driver level 0 (plain) and level 1 (SSE). Times advance by a
// frame each iteration, so segments change as they would in play.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "base/BaseMemoryStream.h"
#include "base/SkDriverTable.h"
#include "dsp/sk/SkAnimation.h"
#include "dsp/sk/SkSkeleton.h"
#include "dsp/sk/SkSkeletonPose.h"
#include "content/DspTestSkeletons.h"

namespace {

constexpr uint32_t kBones = 25;
constexpr uint32_t kPoses = 500;

// Translation and rotation tracks for every bone, keyed at nine times.
STestSkClip Clip(float phase) {
  STestSkClip clip;
  for (uint32_t b = 0; b < kBones; ++b) {
    STestSkTrack t, r;
    t.hash = r.hash = TestSkHash("bone" + std::to_string(b));
    r.kind = 1;
    for (int k = 0; k <= 8; ++k) {
      const float time = static_cast<float>(k) / 8.0f;
      const float s = phase + 0.3f * static_cast<float>(b) + 6.0f * time;
      t.keys.push_back(STestSkKey{time, {0.2f * std::sin(s), 0.3f, 0.1f * std::cos(s), 0}, {0.1f, 0, -0.1f, 0}});
      r.keys.push_back(STestSkKey{time, TestSkQuaternion({0.6, 0.0, 0.8}, 0.4 * s), {0.02f, 0, 0.01f, 0}});
    }
    clip.tracks.push_back(t);
    clip.tracks.push_back(r);
  }
  return clip;
}

template <class T>
std::unique_ptr<T> Read(const std::string& bytes) {
  CBaseMemoryStreamInput in(bytes.data(), static_cast<uint32_t>(bytes.size()), false);
  if constexpr (std::is_same_v<T, CSkAnimation>) {
    auto clip = std::make_unique<CSkAnimation>();
    clip->Load(in, "bench");
    return clip;
  } else {
    return std::make_unique<T>(in);
  }
}

void BM_SkPoseCrowd(benchmark::State& state) {
  const uint32_t level = static_cast<uint32_t>(state.range(0));
  const auto skeleton = Read<CSkSkeleton>(TestWriteSkSkeleton(TestSkTreeSkeleton(kBones)));
  const auto walk = Read<CSkAnimation>(TestWriteSkClip(Clip(0.0f)));
  const auto run = Read<CSkAnimation>(TestWriteSkClip(Clip(1.0f)));
  struct SCrowdMember {
    SSkAnimNode left, right, blend;
    std::unique_ptr<CSkSkeletonPose> pose;
  };
  std::vector<SCrowdMember> crowd(kPoses);
  for (uint32_t i = 0; i < kPoses; ++i) {
    SCrowdMember& m = crowd[i];
    const float t = static_cast<float>(i) / kPoses;
    m.left = SSkAnimNode{kSkNodeSampler, walk.get(), nullptr, nullptr, nullptr, t};
    m.right = SSkAnimNode{kSkNodeSampler, run.get(), nullptr, nullptr, nullptr, t};
    m.blend = SSkAnimNode{kSkNodeBlend, nullptr, nullptr, &m.left, &m.right, 0.3f};
    m.pose = std::make_unique<CSkSkeletonPose>(skeleton.get());
    m.pose->SetAnimation(&m.blend);
  }
  const uint32_t previous = SkCurrentDriverLevel();
  SelectSkinningTable(level);
  for (auto _ : state) {
    for (SCrowdMember& m : crowd) {
      // One frame at 30 per second of a 1.2-second clip.
      m.left.parameter = m.right.parameter = m.left.parameter + 1.0f / 36.0f;
      m.pose->UpdateMatrices();
      m.pose->UpdatePalette();
    }
    benchmark::DoNotOptimize(crowd[0].pose->GetPalette());
  }
  SelectSkinningTable(previous);
  state.SetItemsProcessed(state.iterations() * kPoses);
}
BENCHMARK(BM_SkPoseCrowd)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
