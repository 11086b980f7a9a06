/*
 * Feeds the clip and skeleton loaders with records built in memory and checks what comes out. A
 * test fills a spec struct, lets TestWriteSkClip or TestWriteSkSkeleton turn it into bytes, and
 * reads them back through ClipFrom or SkeletonFrom, so damage can be done to the spec or to the
 * bytes. Two kinds of failure are kept apart: content that breaks a rule gives an empty object,
 * while data that runs short throws CBaseStreamException.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "base/BaseMemoryStream.h"
#include "base/BaseStream.h"
#include "dsp/sk/SkAnimation.h"
#include "dsp/sk/SkSkeleton.h"
#include "platform/MessageBox.h"
#include "content/DspTestSkeletons.h"
#include "content/TempFolder.h"

namespace {

// The stream goes away on return and `bytes` may be a temporary, so the returned clip has to own
// everything it read.
CSkAnimation ClipFrom(const std::string& bytes) {
  CBaseMemoryStreamInput in(bytes.data(), static_cast<uint32_t>(bytes.size()), false);
  CSkAnimation clip;
  clip.Load(in, "test.ska");
  return clip;
}

CSkSkeleton SkeletonFrom(const std::string& bytes) {
  CBaseMemoryStreamInput in(bytes.data(), static_cast<uint32_t>(bytes.size()), false);
  return CSkSkeleton(in);
}

// Each key's first value component repeats its time, so a test can tell from the value which key
// it has found.
STestSkTrack Track(uint32_t hash, std::vector<float> times) {
  STestSkTrack t;
  t.hash = hash;
  for (float time : times) t.keys.push_back(STestSkKey{time, {time, 0, 0, 0}, {}});
  return t;
}

// Failed assertions answered "go on", counted.
class CIgnoringBox final : public plat::IPlatMessageBox {
 public:
  // Registers itself for as long as it lives and leaves no box set afterwards, so it has to be
  // constructed before the first load whose message is to be caught.
  CIgnoringBox() { plat::SetMessageBox(this); }
  ~CIgnoringBox() override { plat::SetMessageBox(nullptr); }
  plat::EMessageBoxAnswer Show(const std::string& text, const std::string&, plat::EMessageBoxButtons,
                               plat::EMessageBoxIcon) override {
    texts.push_back(text);
    return plat::EMessageBoxAnswer::Ignore;
  }
  std::vector<std::string> texts;
};

}  // namespace

TEST(SkAnimation, EveryVersionReadsItsFieldsAndDefaultsTheRest) {
  // The values expected after loading, not the ones written; only `ids` serves as both.
  struct Case {
    uint32_t version;
    uint32_t addressMode;
    float length;
    uint32_t interpolation, frames;
    std::vector<uint32_t> ids;
    std::string name;
  };
  // The files differ only in version and ids, so a row that departs from the written values shows
  // a default. Length is read from version 2 on, the address mode from 3, interpolation and frame
  // count from 4, example ids from 5, and the name and extra records from 6.
  const Case cases[] = {
      {1, 1, 1.0f, 2, 0, {}, ""},          // written as mode 0, length 3, linear: not in the file
      {2, 1, 3.0f, 2, 0, {}, ""},
      {3, 0, 3.0f, 2, 0, {}, ""},          // clamps
      {4, 0, 3.0f, 1, 7, {}, ""},
      {5, 0, 3.0f, 1, 7, {5, 9}, ""},
      {6, 0, 3.0f, 1, 7, {}, "walk"},      // no ids: the extra records and name follow at once
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    STestSkClip spec;
    spec.version = c.version;
    spec.addressMode = 0;
    spec.length = 3.0f;
    spec.interpolation = 1;
    spec.frameCount = 7;
    spec.exampleIds = c.ids;
    spec.extra = {{1, 2}};
    spec.name = "walk";
    spec.tracks = {Track(11, {0.0f, 0.5f}), Track(CSkAnimation::kWeightTrackHash, {0.25f})};
    const CSkAnimation clip = ClipFrom(TestWriteSkClip(spec));
    ASSERT_EQ(clip.GetTrackCount(), 2u);
    // The keys of both tracks lie in one array: the first track takes 0 and 1, so the second
    // starts at 2, and the key there is the one at time 0.25.
    EXPECT_EQ(clip.GetTrack(1).firstKey, 2u);
    EXPECT_EQ(clip.GetKeys()[2].value[0], 0.25f);
    EXPECT_EQ(clip.GetAddressMode(), c.addressMode);
    EXPECT_EQ(clip.GetLength(), c.length);
    EXPECT_EQ(clip.GetInterpolation(), c.interpolation);
    EXPECT_EQ(clip.GetFrameCount(), c.frames);
    EXPECT_EQ(clip.GetExampleIds(), c.ids);
    EXPECT_EQ(clip.GetName(), c.name);
    EXPECT_EQ(clip.GetExtraRecords().size(), c.version == 6 ? 1u : 0u);
  }
}

TEST(SkAnimation, DamagedClipsAreEmptyAndTruncatedOnesThrow) {
  CIgnoringBox box;
  STestSkClip good;
  good.tracks = {Track(11, {0.0f, 0.5f, 1.0f})};
  STestSkClip magic = good;
  magic.magic = 0x12345678;
  STestSkClip version = good;
  version.version = 7;
  STestSkClip past = good;
  // Claims one key more than the three that are written.
  past.tracks[0].keyCount = 4;
  STestSkClip falling = good;
  // Key times become 0, 0.5 and 0.25; they must not fall within a track.
  falling.tracks[0].keys[2].time = 0.25f;
  for (const STestSkClip* spec : {&magic, &version, &past, &falling}) {
    EXPECT_TRUE(ClipFrom(TestWriteSkClip(*spec)).IsEmpty());
  }
  // All four load as empty, but just one raises a message, and its text carries the name given to
  // Load.
  ASSERT_EQ(box.texts.size(), 1u);
  EXPECT_NE(box.texts[0].find("Corrupted file data (File: test.ska)"), std::string::npos);
  EXPECT_FALSE(ClipFrom(TestWriteSkClip(good)).IsEmpty());

  // Counts beyond the bytes are refused before allocating; a cut body throws.
  std::string bytes = TestWriteSkClip(good);
  std::string huge = bytes;
  const uint32_t count = 0x10000000;
  std::memcpy(huge.data() + 8, &count, 4);
  EXPECT_THROW(ClipFrom(huge), CBaseStreamException);
  // `bytes` is still the undamaged clip here, because the count was changed in a copy.
  bytes.resize(bytes.size() - 3);
  EXPECT_THROW(ClipFrom(bytes), CBaseStreamException);

  // From a file by name.
  CTestTempFolder folder;
  // The clip is opened by a relative name, so the working folder has to be the temporary one.
  // Being declared after `folder`, this object is destroyed before it.
  CTestWorkingFolder cwd(folder.Path());
  folder.WriteFile("run.ska", TestWriteSkClip(good));
  EXPECT_EQ(CSkAnimation("run.ska").GetTrackCount(), 1u);
}

TEST(SkAnimation, FindKeyBracketsTheTime) {
  STestSkClip spec;
  spec.tracks = {Track(11, {0.0f, 0.5f, 1.0f}), Track(12, {})};
  const CSkAnimation clip = ClipFrom(TestWriteSkClip(spec));
  // The result is the last key at or before the time: 0.25 lies between keys 0 and 1 and gives 0,
  // exactly 0.5 already gives 1, and 1.5 stays at the last key. Before the first key it is -1,
  // which must not be used as an index.
  const std::pair<float, int32_t> cases[] = {{-0.1f, -1}, {0.0f, 0}, {0.25f, 0}, {0.5f, 1}, {1.0f, 2}, {1.5f, 2}};
  for (auto [time, key] : cases) EXPECT_EQ(clip.FindKey(time, 0), key) << time;
  EXPECT_EQ(clip.FindKey(0.5f, 1), -1);
}

TEST(SkSkeleton, RecordsOfEveryVersionKeepIndicesInColumnThreeAndTheRoot) {
  STestSkSkeleton spec = TestSkTreeSkeleton(5);
  spec.root = TestSkTransform({0, 0, 1}, 0.5, {1, 2, 3});
  for (uint32_t version : {1u, 2u, 3u}) {
    SCOPED_TRACE(version);
    spec.version = version;
    const CSkSkeleton skeleton = SkeletonFrom(TestWriteSkSkeleton(spec));
    ASSERT_EQ(skeleton.GetBoneCount(), 5u);
    for (uint32_t b = 0; b < 5; ++b) {
      EXPECT_EQ(skeleton.GetParent(b), spec.bones[b].parent);
      // Name records are stored in hash order, not bone order, so a bone reaches its record
      // through its own name index.
      const SSkNameRecord* name = skeleton.GetNameRecord(static_cast<uint32_t>(skeleton.GetNameIndex(b)));
      ASSERT_NE(name, nullptr);
      EXPECT_EQ(name->name, spec.bones[b].name);
      EXPECT_EQ(name->list, std::vector<uint32_t>{b * 7});
      EXPECT_EQ(skeleton.FindBone(spec.bones[b].name), static_cast<int32_t>(b));
      for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 3; ++c) EXPECT_EQ(skeleton.GetBone(b).m[r][c], static_cast<float>(spec.bones[b].inverseBind[r][c]));
      }
    }
    // All three files come from a spec with a root transform, yet versions 1 and 2 must load with
    // the identity: 0 in m[3][1] and 1 in m[0][0].
    const float expectedRoot = version == 3 ? static_cast<float>(spec.root[3][1]) : 0.0f;
    EXPECT_EQ(skeleton.GetRoot().m[3][1], expectedRoot);
    EXPECT_EQ(skeleton.GetRoot().m[0][0], version == 3 ? static_cast<float>(spec.root[0][0]) : 1.0f);
  }
}

TEST(SkSkeleton, NamesHashAndOnlyTheBonesRecordsAreSearched) {
  EXPECT_EQ(CSkSkeleton::HashName(""), 0u);
  // 0xFF is negative where char is signed, and 0 is a real byte of a one-byte string, so both have
  // to be hashed as data, not as a sign or a terminator.
  for (int b : {0, 1, 0x37, 0xFF}) {
    const std::string one(1, static_cast<char>(b));
    EXPECT_EQ(CSkSkeleton::HashName(one), TestSkHash(one)) << b;
  }
  EXPECT_EQ(CSkSkeleton::HashName("abc"), 0xCA6598D0u);

  STestSkSkeleton spec = TestSkTreeSkeleton(3);
  spec.extraNames = {"alias"};
  const CSkSkeleton skeleton = SkeletonFrom(TestWriteSkSkeleton(spec));
  // Three bones and one extra name make four records. "alias" has a record but no bone refers to
  // it; "bone3" has neither, as the bones run from bone0 to bone2.
  EXPECT_EQ(skeleton.GetNameRecordCount(), 4u);
  EXPECT_EQ(skeleton.FindBone("alias"), -1);
  EXPECT_EQ(skeleton.FindBone("bone3"), -1);
  EXPECT_EQ(skeleton.FindBoneByHash(TestSkHash("bone2")), 2);
}

TEST(SkSkeleton, RecordsThatWouldMisleadThePoseAreRefused) {
  STestSkSkeleton late = TestSkTreeSkeleton(4);
  // A parent must have a lower index than its bone; bone 1 pointing at 3 and, below, bone 2
  // pointing at itself both break that.
  late.bones[1].parent = 3;
  STestSkSkeleton self = TestSkTreeSkeleton(4);
  self.bones[2].parent = 2;
  STestSkSkeleton unsorted = TestSkTreeSkeleton(4);
  unsorted.sortNames = false;  // bone0..bone3 are not in hash order
  STestSkSkeleton version = TestSkTreeSkeleton(4);
  version.version = 4;
  for (const STestSkSkeleton* spec : {&late, &self, &unsorted, &version}) {
    const CSkSkeleton skeleton = SkeletonFrom(TestWriteSkSkeleton(*spec));
    // Refusal does not throw: the skeleton is left empty as a whole, with an identity root, so a
    // caller recognises it by its bone count.
    EXPECT_EQ(skeleton.GetBoneCount(), 0u);
    EXPECT_EQ(skeleton.GetNameRecordCount(), 0u);
    EXPECT_EQ(skeleton.GetRoot().m[0][0], 1.0f);
  }
  std::string cut = TestWriteSkSkeleton(TestSkTreeSkeleton(4));
  cut.resize(cut.size() - 10);
  EXPECT_THROW(SkeletonFrom(cut), CBaseStreamException);
}
