/*
 * Checks CSkSkeletonPose mainly by posing the same skeleton and clips twice and comparing the
 * matrices. SPoseFixture keeps each clip both as a spec and as the loaded animation, STrees turns
 * a list of reference nodes into the pose's linked nodes, and MaxDifference measures the gap
 * between the pose and TestSkReferencePose. Other checks use values worked out by hand, such as a
 * blend's share or an average of frames. The pose reads its nodes through pointers at each
 * UpdateMatrices, so a bound tree must stay alive and in place until the last update that uses it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "base/BaseMemoryStream.h"
#include "base/SkDriverTable.h"
#include "dsp/sk/SkAnimation.h"
#include "dsp/sk/SkSkeleton.h"
#include "dsp/sk/SkSkeletonPose.h"
#include "content/DspTestSkeletons.h"

namespace {

// A skeleton and clips read from their records, and trees over them built
// twice: for the pose and for the reference.
struct SPoseFixture {
  STestSkSkeleton spec;
  std::unique_ptr<CSkSkeleton> skeleton;
  // Held by pointer so that a clip's address survives later calls to Add; the trees and the lookup
  // in STrees::Build rely on those addresses.
  std::vector<std::unique_ptr<STestSkClip>> specs;
  std::vector<std::unique_ptr<CSkAnimation>> clips;

  explicit SPoseFixture(uint32_t bones) : spec(TestSkTreeSkeleton(bones)) {
    const std::string bytes = TestWriteSkSkeleton(spec);
    CBaseMemoryStreamInput in(bytes.data(), static_cast<uint32_t>(bytes.size()), false);
    // The bytes and the stream end with this constructor, so the skeleton has to take all it needs
    // while it is built.
    skeleton = std::make_unique<CSkSkeleton>(in);
  }
  // Index of the clip in both lists.
  size_t Add(const STestSkClip& clip) {
    // Both lists grow together, which is what makes one index valid for the spec and its loaded
    // clip.
    specs.push_back(std::make_unique<STestSkClip>(clip));
    const std::string bytes = TestWriteSkClip(clip);
    CBaseMemoryStreamInput in(bytes.data(), static_cast<uint32_t>(bytes.size()), false);
    clips.push_back(std::make_unique<CSkAnimation>());
    clips.back()->Load(in, "clip");
    return clips.size() - 1;
  }
};

// Tracks for bones [first, last]: translation and rotation keyed at 0, 0.5
// and 1, values varying with the bone and `phase`.
STestSkClip Moves(float phase, uint32_t first, uint32_t last, uint32_t interpolation = 2, uint32_t addressMode = 1) {
  STestSkClip clip;
  clip.interpolation = interpolation;
  clip.addressMode = addressMode;
  // `last` is included. Each bone adds its translation track and then its rotation track, so with
  // `first` at 0, bone 0's translation is track 0 and owns keys 0 to 2 of the loaded clip; tests
  // below index them directly.
  for (uint32_t b = first; b <= last; ++b) {
    STestSkTrack t, r;
    // Both tracks carry the bone's hash; `kind` tells the rotation from the translation.
    t.hash = r.hash = TestSkHash("bone" + std::to_string(b));
    r.kind = 1;
    for (float time : {0.0f, 0.5f, 1.0f}) {
      // For phase 1, bone 2 and time 0.5 this is 1 + 0.6 + 1 = 2.6; bone, time and phase each
      // shift the values.
      const float s = phase + 0.3f * static_cast<float>(b) + 2.0f * time;
      t.keys.push_back(STestSkKey{time, {0.2f * std::sin(s), 0.3f + 0.1f * std::cos(s), 0.1f * s, 0}, {0.1f, -0.2f, 0.05f, 0}});
      r.keys.push_back(STestSkKey{time, TestSkQuaternion({0.6, 0.0, 0.8}, 0.4 * s), {0.02f, 0.01f, -0.03f, 0.01f}});
    }
    clip.tracks.push_back(t);
    clip.tracks.push_back(r);
  }
  return clip;
}

// Equal keys at 0 and 1 keep the weight constant between them, so it does not matter at which
// phase the clip is sampled.
STestSkTrack WeightTrack(float weight) {
  STestSkTrack w;
  w.hash = CSkAnimation::kWeightTrackHash;
  w.keys = {STestSkKey{0.0f, {weight, 0, 0, 0}, {}}, STestSkKey{1.0f, {weight, 0, 0, 0}, {}}};
  return w;
}

double MaxDifference(const CSkSkeletonPose& pose, const STestSkPose& reference) {
  double worst = 0;
  for (uint32_t b = 0; b < pose.GetBoneCount(); ++b) {
    for (int i = 0; i < 4; ++i) {
      for (int j = 0; j < 3; ++j) {
        // World matrices sit one place later than skinning matrices: bone 0 is at index 1 in the
        // first and at 0 in the second. The fourth column is not compared.
        worst = std::max(worst, std::fabs(pose.GetBoneWorld()[b + 1].m[i][j] - reference.world[b + 1][i][j]));
        worst = std::max(worst, std::fabs(pose.GetSkinning()[b].m[i][j] - reference.skinning[b][i][j]));
      }
    }
  }
  return worst;
}

// A node of the pose's tree mirroring a reference node.
struct STrees {
  std::vector<STestSkNode> reference;
  std::vector<SSkAnimNode> nodes;
  SSkAnimNode* Build(const SPoseFixture& f) {
    // Sizing the vector first fixes the addresses that the child pointers take; growing `nodes`
    // afterwards would leave them dangling. Node 0 is the root, and an empty reference gives null,
    // meaning no tree.
    nodes.resize(reference.size());
    for (size_t i = 0; i < reference.size(); ++i) {
      const STestSkNode& r = reference[i];
      SSkAnimNode& n = nodes[i];
      // Kinds are copied as they are, so the reference has to number them as the pose does.
      n.kind = r.kind;
      n.parameter = static_cast<float>(r.parameter);
      n.left = r.left >= 0 ? &nodes[static_cast<size_t>(r.left)] : nullptr;
      n.right = r.right >= 0 ? &nodes[static_cast<size_t>(r.right)] : nullptr;
      // Clips are matched by the address of their spec, so a reference node must name specs held
      // by this fixture; for one from elsewhere no clip would be set.
      for (size_t c = 0; c < f.specs.size(); ++c) {
        if (r.clip == f.specs[c].get()) n.clip = f.clips[c].get();
        if (r.second == f.specs[c].get()) n.secondClip = f.clips[c].get();
      }
    }
    return nodes.empty() ? nullptr : &nodes[0];
  }
};

// The pose of a tree next to the reference's, at level 0.
double Compare(SPoseFixture& f, STrees& trees) {
  CSkSkeletonPose pose(f.skeleton.get());
  pose.SetAnimation(trees.Build(f));
  pose.UpdateMatrices();
  // The reference takes its root as an index, and -1 means no tree.
  return MaxDifference(pose, TestSkReferencePose(f.spec, trees.reference, trees.reference.empty() ? -1 : 0));
}

}  // namespace

TEST(SkSkeletonPose, BindingNullEmptiesATreeNodeButKeepsItsClipAndPhase) {
  SSkAnimNode node;
  const auto* clip = reinterpret_cast<const CSkAnimation*>(&node);  // never read
  node.Bind(clip);
  node.parameter = 0.4f;
  node.Bind(nullptr);
  EXPECT_EQ(node.kind, kSkNodeEmpty);
  EXPECT_EQ(node.clip, clip);
  EXPECT_EQ(node.parameter, 0.4f);
  // The phase of 0.4 outlives unbinding but not a new bind, even of the same clip.
  node.Bind(clip);
  EXPECT_EQ(node.kind, kSkNodeSampler);
  EXPECT_EQ(node.parameter, 0.0f);
}

TEST(SkSkeletonPose, SamplersChoicesAndBlendsFollowTheReference) {
  SPoseFixture f(6);
  const STestSkClip* a = f.specs[f.Add(Moves(0.0f, 0, 5))].get();
  const STestSkClip* b = f.specs[f.Add(Moves(1.0f, 0, 5))].get();
  // Moves exactly like `b`, so the weight track is the only difference between the two blends at a
  // quarter.
  STestSkClip halfWeight = Moves(1.0f, 0, 5);
  halfWeight.tracks.push_back(WeightTrack(0.5f));
  const STestSkClip* half = f.specs[f.Add(halfWeight)].get();
  const STestSkClip* middle = f.specs[f.Add(Moves(2.0f, 3, 5))].get();
  STestSkClip strangers = Moves(0.0f, 0, 1);
  for (STestSkTrack& t : strangers.tracks) t.hash ^= 1;  // no bone of the skeleton
  const STestSkClip* none = f.specs[f.Add(strangers)].get();
  const STestSkClip* linear = f.specs[f.Add(Moves(0.5f, 0, 5, 1))].get();
  const STestSkClip* clamped = f.specs[f.Add(Moves(0.5f, 0, 5, 1, 0))].get();
  struct Case {
    const char* name;
    std::vector<STestSkNode> tree;
  };
  // Node fields are kind, clip, second clip, left, right and parameter; children are positions in
  // the same list. In "choice: left wins", node 0 picks between nodes 1 and 2, and node 1 passes
  // on to node 3, so the pose is that of clip `a` at 0.1 and not of `b`.
  const Case cases[] = {
      {"no tree", {}},
      {"sampler at a key", {{1, a, nullptr, -1, -1, 0.5}}},
      {"sampler between keys", {{1, a, nullptr, -1, -1, 0.3}}},
      {"linear", {{1, linear, nullptr, -1, -1, 0.7}}},
      {"wrap at 1.25", {{1, linear, nullptr, -1, -1, 1.25}}},
      {"clamp at 1.25", {{1, clamped, nullptr, -1, -1, 1.25}}},
      {"blend a quarter", {{3, nullptr, nullptr, 1, 2, 0.25}, {1, a, nullptr, -1, -1, 0.3}, {1, b, nullptr, -1, -1, 0.3}}},
      {"blend by a weight of 0.5", {{3, nullptr, nullptr, 1, 2, 0.25}, {1, a, nullptr, -1, -1, 0.3}, {1, half, nullptr, -1, -1, 0.3}}},
      {"blend over bones 3-5", {{3, nullptr, nullptr, 1, 2, 0.75}, {1, a, nullptr, -1, -1, 0.3}, {1, middle, nullptr, -1, -1, 0.3}}},
      {"choice of an unbound left", {{0, nullptr, nullptr, 1, 2, 0}, {1, none, nullptr, -1, -1, 0.3}, {1, b, nullptr, -1, -1, 0.6}}},
      {"choice: left wins", {{5, nullptr, nullptr, 1, 2, 0}, {2, nullptr, nullptr, 3, -1, 0}, {1, b, nullptr, -1, -1, 0.6}, {1, a, nullptr, -1, -1, 0.1}}},
      {"nothing produced", {{3, nullptr, nullptr, 1, 2, 0.5}, {1, none, nullptr, -1, -1, 0.3}, {7, nullptr, nullptr, -1, -1, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    STrees trees{c.tree, {}};
    EXPECT_LT(Compare(f, trees), 1e-5);
  }
}

TEST(SkSkeletonPose, PosesHitTheKeysAndBlendsMoveTheirShare) {
  SPoseFixture f(6);
  CSkSkeletonPose pose(f.skeleton.get());
  // No tree: identity skinning, the bind pose.
  for (uint32_t b = 0; b < 6; ++b) {
    for (int i = 0; i < 4; ++i) {
      for (int j = 0; j < 4; ++j) EXPECT_EQ(pose.GetSkinning()[b].m[i][j], i == j ? 1.0f : 0.0f);
    }
  }
  const CSkAnimation* a = f.clips[f.Add(Moves(0.0f, 0, 5))].get();
  const CSkAnimation* b = f.clips[f.Add(Moves(1.0f, 0, 5))].get();
  const CSkAnimation* middle = f.clips[f.Add(Moves(2.0f, 3, 5))].get();
  // A cubic sampler lands exactly on the keys at both ends of a segment.
  SSkAnimNode leaf{kSkNodeSampler, a, nullptr, nullptr, nullptr, 0.0f};
  // Bound once; later changes of `leaf.parameter` take effect because the pose reads the node
  // again at each update.
  pose.SetAnimation(&leaf);
  // The clip wraps, so its last key is approached from just below 1, where a small tolerance
  // replaces the exact match asked for at 0 and 0.5.
  for (float t : {0.0f, 0.5f, 0.999999f}) {
    leaf.parameter = t;
    pose.UpdateMatrices();
    const float* key = a->GetKeys()[t < 0.25f ? 0 : t < 0.75f ? 1 : 2].value;  // bone 0's translation track
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(pose.GetBoneWorld()[1].m[3][j], key[j], t > 0.9f ? 2e-6f : 0.0f) << t;
  }
  // Wrap at 1.25 is 0.25; clamp at 1.25 is 1.0.
  const CSkAnimation* clamped = f.clips[f.Add(Moves(0.0f, 0, 5, 2, 0))].get();
  // A changed clip is bound again with SetAnimation, unlike a changed phase. The floats are copied
  // out because the next update overwrites the pose's matrices.
  auto skinning = [&](const CSkAnimation* clip, float t) {
    leaf.clip = clip;
    leaf.parameter = t;
    pose.SetAnimation(&leaf);
    pose.UpdateMatrices();
    return std::vector<float>(&pose.GetSkinning()[0].m[0][0], &pose.GetSkinning()[6].m[0][0]);
  };
  EXPECT_EQ(skinning(a, 1.25f), skinning(a, 0.25f));
  EXPECT_EQ(skinning(clamped, 1.25f), skinning(clamped, 1.0f));
  // Without this, the two equalities before it would also hold for a pose that ignores the phase.
  EXPECT_NE(skinning(clamped, 1.0f), skinning(clamped, 0.25f));
  // Blend 0.25: the root bone's translation moves a quarter of the way (an
  // eighth with the right clip's weight 0.5); only bones 3-5 follow a right
  // side that covers them.
  auto translation = [&](const CSkAnimation* clip, uint32_t bone) {
    // The pose still points at this local node after the lambda returns, so another SetAnimation
    // has to come before the next UpdateMatrices, as it does in the code that follows.
    SSkAnimNode single{kSkNodeSampler, clip, nullptr, nullptr, nullptr, 0.3f};
    pose.SetAnimation(&single);
    pose.UpdateMatrices();
    std::vector<float> out(3);
    for (int j = 0; j < 3; ++j) out[static_cast<size_t>(j)] = pose.GetBoneWorld()[bone + 1].m[3][j];
    return out;
  };
  const std::vector<float> ta = translation(a, 0), tb = translation(b, 0);
  SSkAnimNode left{kSkNodeSampler, a, nullptr, nullptr, nullptr, 0.3f};
  SSkAnimNode right{kSkNodeSampler, b, nullptr, nullptr, nullptr, 0.3f};
  SSkAnimNode blend{kSkNodeBlend, nullptr, nullptr, &left, &right, 0.25f};
  pose.SetAnimation(&blend);
  pose.UpdateMatrices();
  for (int j = 0; j < 3; ++j) EXPECT_NEAR(pose.GetBoneWorld()[1].m[3][j], 0.75f * ta[j] + 0.25f * tb[j], 1e-6f);
  right.clip = middle;
  pose.SetAnimation(&blend);
  pose.UpdateMatrices();
  // A copy, since the same pose is about to be updated with the left side alone.
  std::vector<SSkBoneMatrix> mixed(pose.GetSkinning(), pose.GetSkinning() + 6);
  pose.SetAnimation(&left);
  pose.UpdateMatrices();
  for (uint32_t bone = 0; bone < 6; ++bone) {
    // Compared bit for bit: bones the right side does not cover must keep the left side's result
    // untouched. Parents come before their children, so bones 0-2 cannot inherit movement from
    // 3-5.
    const bool same = std::memcmp(&mixed[bone], &pose.GetSkinning()[bone], sizeof(SSkBoneMatrix)) == 0;
    EXPECT_EQ(same, bone < 3) << bone;
  }
}

TEST(SkSkeletonPose, PoseBlendsAverageTheirExamplesByTheAnimatedWeights) {
  SPoseFixture f(4);
  // Two example frames (ids 7 and 9) of a clip; the weight clip's one track
  // names them in its hash's two low bytes and gives both weight 2.
  STestSkClip examples = Moves(0.0f, 0, 3, 1, 0);
  // Two frames fall on the clip's ends, keys 0 and 2. Clamping keeps phase 1 on the last key
  // instead of wrapping it to the first.
  examples.frameCount = 2;
  examples.exampleIds = {7, 9};
  STestSkClip weights;
  STestSkTrack w;
  // Read from the lowest byte: id 7 takes its weight from value component 0 and id 9 from
  // component 1.
  w.hash = 0x00000907;
  w.keys = {STestSkKey{0.0f, {2, 2, 0, 0}, {}}, STestSkKey{1.0f, {2, 2, 0, 0}, {}}};
  weights.tracks = {w};
  const STestSkClip* ex = f.specs[f.Add(examples)].get();
  const STestSkClip* we = f.specs[f.Add(weights)].get();
  STrees trees{{{4, ex, we, -1, -1, 0.4}}, {}};
  EXPECT_LT(Compare(f, trees), 1e-5);

  // The average of the first and last frames, taken by hand for bone 0's translation.
  CSkSkeletonPose pose(f.skeleton.get());
  pose.SetAnimation(trees.Build(f));
  pose.UpdateMatrices();
  const auto& keys = examples.tracks[0].keys;
  for (int j = 0; j < 3; ++j) {
    // Weights of 2 and 2 are divided by their sum of 4, so each frame counts half; weights need
    // not add up to 1.
    EXPECT_NEAR(pose.GetBoneWorld()[1].m[3][j], (keys[0].value[j] + keys[2].value[j]) / 2, 1e-6f);
  }
}

TEST(SkSkeletonPose, ATwentyFiveBoneTreeMatchesTheReferenceAtEveryLevel) {
  SPoseFixture f(25);
  const STestSkClip* a = f.specs[f.Add(Moves(0.0f, 0, 24))].get();
  STestSkClip weighted = Moves(1.5f, 0, 24, 1);
  // In the inner blend this clip's share of 0.3 drops to 0.3 * 0.8 = 0.24.
  weighted.tracks.push_back(WeightTrack(0.8f));
  const STestSkClip* b = f.specs[f.Add(weighted)].get();
  STestSkClip examples = Moves(3.0f, 10, 24, 2, 1);
  examples.frameCount = 4;
  examples.exampleIds = {1, 2, 3};  // the fourth frame has id 0
  STestSkClip weights;
  STestSkTrack w;
  // Lowest byte first, the ids are 1, 2, 3 and 0, one for each of the four frames.
  w.hash = 0x00030201;
  // At phase 0.6 the linear weights are 0.4, 0.8, 1.3 and 1.1, with a sum of 3.6; the third is
  // 0.25 + 0.6 * 1.75.
  w.keys = {STestSkKey{0.0f, {1, 0.5f, 0.25f, 2}, {}}, STestSkKey{1.0f, {0, 1, 2, 0.5f}, {}}};
  weights.interpolation = 1;
  weights.tracks = {w};
  const STestSkClip* ex = f.specs[f.Add(examples)].get();
  const STestSkClip* we = f.specs[f.Add(weights)].get();
  // Node 0 blends node 1, itself a blend of `a` and `b`, with the pose blend in node 4. The
  // examples cover bones 10 to 24, so bones 0 to 9 come from node 1 alone.
  STrees trees{{{3, nullptr, nullptr, 1, 4, 0.4},
                {3, nullptr, nullptr, 2, 3, 0.3},
                {1, a, nullptr, -1, -1, 0.35},
                {1, b, nullptr, -1, -1, 0.8},
                {4, ex, we, -1, -1, 0.6}},
               {}};
  const STestSkPose reference = TestSkReferencePose(f.spec, trees.reference, 0);
  CSkSkeletonPose pose(f.skeleton.get());
  pose.SetAnimation(trees.Build(f));
  // Keeps one level's results while the same pose is updated again at the next.
  struct SLevel {
    std::vector<SSkBoneMatrix> skinning;
    std::vector<SSkPaletteEntry> palette;
  };
  SLevel levels[2];
  for (uint32_t level : {0u, 1u}) {
    SCOPED_TRACE(level);
    const SSkDriverTable& table = *SkDriverRecord(level);
    // The level's routines, in the order UpdateMatrices and UpdatePalette use them.
    const uint32_t previous = SkCurrentDriverLevel();
    SelectSkinningTable(level);
    ASSERT_EQ(SkCurrentDriverTable().composePose, table.composePose);
    pose.UpdateMatrices();
    // The palette is filled from the skinning matrices, so it has to follow their update.
    pose.UpdatePalette();
    SelectSkinningTable(previous);
    EXPECT_LT(MaxDifference(pose, reference), 1e-5);
    levels[level].skinning.assign(pose.GetSkinning(), pose.GetSkinning() + 25);
    levels[level].palette.assign(pose.GetPalette(), pose.GetPalette() + 25);
  }
  for (uint32_t bone = 0; bone < 25; ++bone) {
    for (int j = 0; j < 3; ++j) {
      for (int i = 0; i < 4; ++i) {
        // The levels may round differently and get a tolerance, while the palette only rearranges
        // values and must match exactly: m[3][0] is column[0][3].
        EXPECT_NEAR(levels[1].skinning[bone].m[i][j], levels[0].skinning[bone].m[i][j], 1e-6f);
        // The palette holds the columns of the skinning matrix.
        EXPECT_EQ(levels[1].palette[bone].column[j][i], levels[1].skinning[bone].m[i][j]);
        EXPECT_EQ(levels[0].palette[bone].column[j][i], levels[0].skinning[bone].m[i][j]);
      }
    }
  }
}

TEST(SkSkeletonPose, DegenerateClipsAndTreesKeepThePoseFinite) {
  SPoseFixture f(3);
  // Two keys at one time: the segment holds its first key instead of dividing by 0.
  STestSkClip flat = Moves(0.0f, 0, 2, 2, 0);
  // The keys then stand at 0, 0 and 1.
  for (STestSkTrack& t : flat.tracks) t.keys[1].time = t.keys[0].time;
  // The first key past 0 in clamp mode: playing on from before it reaches the
  // next segment at that key.
  STestSkClip late = Moves(0.0f, 0, 2, 1, 0);
  // The keys then stand at 0.25, 0.5 and 1, so phases 0, 0.1 and 0.2 below lie before the first.
  for (STestSkTrack& t : late.tracks) t.keys[0].time = 0.25f;
  const STestSkClip* flatSpec = f.specs[f.Add(flat)].get();
  const STestSkClip* lateSpec = f.specs[f.Add(late)].get();
  CSkSkeletonPose pose(f.skeleton.get());
  for (const STestSkClip* spec : {flatSpec, lateSpec}) {
    STrees trees{{{1, spec, nullptr, -1, -1, 0.0}}, {}};
    pose.SetAnimation(trees.Build(f));
    // Runs forward and then steps back from 0.6 to 0.2 on the same binding, so nothing kept from
    // the previous update may stop the pose from finding an earlier place.
    for (double t : {0.0, 0.1, 0.3, 0.6, 0.2, 1.0}) {
      SCOPED_TRACE(t);
      // Both trees must get the phase together, or the comparison would be between two different
      // moments.
      trees.nodes[0].parameter = static_cast<float>(t);
      trees.reference[0].parameter = t;
      pose.UpdateMatrices();
      // Needed beside the comparison: std::max keeps `worst` when the new difference is NaN, so
      // MaxDifference alone would not report one.
      EXPECT_TRUE(std::isfinite(pose.GetSkinning()[2].m[3][0]));
      EXPECT_LT(MaxDifference(pose, TestSkReferencePose(f.spec, trees.reference, 0)), 1e-5);
    }
  }
  // Nine samplers under nested blends need nine buffers: the bind pose shows.
  const CSkAnimation* a = f.clips[0].get();
  // Nodes 0 to 8 are samplers and 9 to 16 blends. Blend i takes sampler i - 9 on its left and the
  // next blend on its right; blend 16 takes sampler 8. Each left result waits while the right side
  // is worked out, so all nine are needed at once.
  std::vector<SSkAnimNode> nodes(17);
  for (size_t i = 0; i < 9; ++i) nodes[i] = SSkAnimNode{kSkNodeSampler, a, nullptr, nullptr, nullptr, 0.5f};
  for (size_t i = 9; i < 17; ++i) {
    nodes[i] = SSkAnimNode{kSkNodeBlend, nullptr, nullptr, &nodes[i - 9], i == 16 ? &nodes[8] : &nodes[i + 1], 0.5f};
  }
  pose.SetAnimation(&nodes[9]);
  pose.UpdateMatrices();
  // A tree that needs too many buffers leaves no partial result: the x translation is 0, as with
  // no tree.
  for (uint32_t b = 0; b < 3; ++b) EXPECT_EQ(pose.GetSkinning()[b].m[3][0], 0.0f);
  // Eight fit.
  nodes[15].right = &nodes[7];
  // With sampler 7 on its right, blend 15 no longer reaches blend 16, which leaves samplers 0 to 7
  // under blends 9 to 15.
  pose.SetAnimation(&nodes[9]);
  pose.UpdateMatrices();
  EXPECT_NE(pose.GetSkinning()[0].m[3][0], 0.0f);
}
