// Camera takes, their file and the four kinds of track, and the cut-scene
// camera that plays them.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>

#include "base/BaseMemoryStream.h"
#include "content/TempFolder.h"
#include "vis/base/VisManager.h"
#include "vis/base/VisTime.h"
#include "vis/camera/VisCameraTake.h"
#include "vis/camera/VisTrackCameraController.h"

namespace {

// Entities by tag for the tracks: a transform and a position each.
class CTestTagWorld : public IVisCameraTagWorld {
 public:
  // Fails for a tag listed only in positionsOnly, which is how these tests stand for an entity
  // that has a place but no visual.
  bool GetTransform(const std::string& tag, CGeoTransform& out) const override {
    auto it = transforms.find(tag);
    if (it == transforms.end()) return false;
    out = it->second;
    return true;
  }
  // A transform takes precedence, so a tag in both maps reports the transform's translation.
  bool GetPosition(const std::string& tag, CGeoVector3& out) const override {
    auto it = transforms.find(tag);
    if (it != transforms.end()) {
      out = it->second.translation;
      return true;
    }
    auto only = positionsOnly.find(tag);
    if (only == positionsOnly.end()) return false;
    out = only->second;
    return true;
  }
  std::map<std::string, CGeoTransform> transforms;
  std::map<std::string, CGeoVector3> positionsOnly;  // entities without a visual
};

// Compares the distance between the points, so the tolerance covers all axes together. A NaN
// coordinate fails too, because no comparison with NaN is true.
void ExpectNearPoint(const CGeoVector3& a, const CGeoVector3& b, float tol = 1e-4f) {
  EXPECT_LT((a - b).Length(), tol) << a.x << " " << a.y << " " << a.z;
}

SVisCameraTakeKey Key(float x, float y, float z, float time, float fov = 0.8f) {
  SVisCameraTakeKey key;
  key.position = {x, y, z};
  key.time = time;
  key.fov = fov;
  return key;
}

class CVisCameraTakeTest : public testing::Test {
 protected:
  CVisCameraTakeTest() { clock = CVisTime::CreateInstance(0); }
  ~CVisCameraTakeTest() override { CVisTime::DestroyInstance(); }
  std::string Write(const std::string& name, const SVisCameraTakeFile& take) {
    tmp.WriteFile(name, VisWriteCameraTake(take));
    return tmp.Path() + "/" + name;
  }
  // The take's tracks look tags up in the fixture's world, so that world must outlive the take. A
  // test may change tags after loading and see the effect.
  std::unique_ptr<CVisCameraTake> Load(const std::string& name, const SVisCameraTakeFile& take) {
    return CVisCameraTake::Load(Write(name, take), &tags);
  }
  // The visual clock at `seconds` (step mode, far from its step limit).
  void At(float seconds) { clock->Update(seconds, 1000000, 0.0, 10.0f); }

  CTestTempFolder tmp{true};
  CTestTagWorld tags;
  CVisTime* clock = nullptr;
};

// A jump-cut eye over keys at 0, 2 and 5 s, looking along a fixed target.
SVisCameraTakeFile JumpCutTake() {
  SVisCameraTakeFile take;
  take.source.type = kVisTrackJumpCut;
  // The field of view changes only between the first two keys, so its glide can be told from the
  // jumps in x. The target's second key lies elsewhere to show that a fixed-position track ignores
  // it.
  take.source.keys = {Key(0, 10, 0, 0, 0.5f), Key(10, 10, 0, 2, 1.0f), Key(20, 10, 0, 5, 1.0f)};
  take.target.type = kVisTrackFixedPosition;
  take.target.keys = {Key(10, 0, 40, 0), Key(0, 0, 0, 5)};
  return take;
}

}  // namespace

TEST_F(CVisCameraTakeTest, JumpCutShowsEachKeyUntilTheNextAndGlidesItsFieldOfView) {
  auto take = Load("jump.tak", JumpCutTake());
  ASSERT_NE(take, nullptr);
  CVisCameraTrack& eye = *take->GetSourceTrack();
  EXPECT_EQ(eye.GetType(), kVisTrackJumpCut);
  EXPECT_EQ(eye.GetDuration(), 5.0f);
  // Position jumps while the field of view is linear: at 1.9 s x is still 0, but the field is 0.5
  // + 0.5 * 1.9 / 2 = 0.975. Times past the last key hold that key, as 5.5 and 9 show.
  const struct {
    float time;
    float x;
    float fov;
  } cases[] = {{0.0f, 0, 0.5f}, {1.0f, 0, 0.75f}, {1.9f, 0, 0.975f}, {2.5f, 10, 1.0f},
               {4.9f, 10, 1.0f}, {5.5f, 20, 1.0f}, {9.0f, 20, 1.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.time);
    const SVisCameraKeyFrame frame = eye.GetFrame(c.time);
    EXPECT_EQ(frame.position.x, c.x);
    EXPECT_NEAR(frame.fov, c.fov, 1e-5f);
  }
  // The fixed-position target keeps its first key's place.
  CVisCameraTrack& target = *take->GetTargetTrack();
  ExpectNearPoint(target.GetPosition(0.0f), {10, 0, 40});
  ExpectNearPoint(target.GetPosition(4.0f), {10, 0, 40});
  // Before the first key the field of view is extrapolated, not clamped.
  CVisCameraTrackJumpCut early(&tags);
  early.AddKeyFrame({0, 0, 0}, 0.5f, 0.0f);
  early.AddKeyFrame({1, 0, 0}, 1.0f, 0.0f);
  // With keys at 1 s and 2 s, time 0 lies one whole interval before the first: 0.5 - 0.5 = 0.
  early.SetKeyTime(0, 1.0f);
  early.SetKeyTime(1, 2.0f);
  EXPECT_NEAR(early.GetFrame(0.0f).fov, 0.0f, 1e-6f);
}

TEST_F(CVisCameraTakeTest, RelativeTracksAndTheScriptTagTrackFollowTheirEntity) {
  CGeoTransform avatar;
  avatar.translation = {30, 4, 50};
  tags.transforms["pl_HumanAvatar"] = avatar;
  // Relative rotation 0: the key (0, -2, 5) points back from the camera to
  // the entity: 2 m above it, 5 m on its negative z side.
  CVisCameraTrackFixedPosition still(&tags);
  still.AddKeyFrame({0, -2, 5}, 0.8f, 0.0f);
  still.SetScriptTag("pl_HumanAvatar");
  // The key is subtracted from the entity's place: (30, 4, 50) - (0, -2, 5) = (30, 6, 45).
  ExpectNearPoint(still.GetPosition(0.0f), {30, 6, 45});
  // Relative rotation 1 turns the offset into the entity's axes.
  avatar.rotation.SetRow(0, {0, 0, -1});
  avatar.rotation.SetRow(2, {1, 0, 0});
  // The map holds a copy, so the turned transform must be stored again. The offset becomes -2 *
  // row 1 + 5 * row 2 = (5, -2, 0), and (30, 4, 50) less that is (25, 6, 50).
  tags.transforms["pl_HumanAvatar"] = avatar;
  still.SetRelativeRotation(1);
  ExpectNearPoint(still.GetPosition(0.0f), {25, 6, 50});

  CVisCameraTrackScriptTag follow(&tags);
  follow.SetScriptTag("pl_HumanAvatar");
  ExpectNearPoint(follow.GetPosition(3.0f), {30, 4, 50});
  EXPECT_EQ(follow.GetFrame(3.0f).fov, 0.8f);
  // An unknown tag on a track that has seen no transform for it yields the origin and is not an
  // error.
  follow.SetScriptTag("nobody");
  ExpectNearPoint(follow.GetPosition(3.0f), {0, 0, 0});

  // An entity never seen with a visual (a fallen avatar's marker) stands at
  // its position; once seen, losing the visual keeps the transform seen last.
  tags.positionsOnly["pl_HumanAvatar_DEAD"] = {40, 2, 50};
  CVisCameraTrackFixedPosition marker(&tags);
  marker.AddKeyFrame({0, -2, 5}, 0.8f, 0.0f);
  marker.SetScriptTag("pl_HumanAvatar_DEAD");
  // No transform exists for this tag, so the offset is applied along the world axes: (40, 2, 50) -
  // (0, -2, 5).
  ExpectNearPoint(marker.GetPosition(0.0f), {40, 4, 45});
  still.SetRelativeRotation(0);
  tags.transforms.erase("pl_HumanAvatar");
  // The origin is given on purpose: falling back to it would yield (0, 2, -5), so the result below
  // can only come from the remembered transform.
  tags.positionsOnly["pl_HumanAvatar"] = {0, 0, 0};
  ExpectNearPoint(still.GetPosition(0.0f), {30, 6, 45});
}

TEST_F(CVisCameraTakeTest, TheFileReaderKeepsTagsRollsAndAcceleration) {
  SVisCameraTakeFile file;
  file.source.type = kVisTrackInterpolated;
  file.source.acceleration = 1;
  file.source.hasTag = true;
  file.source.scriptTag = "pl_HumanAvatar";
  file.source.keys = {Key(0, 0, 0, 0), Key(10, 0, 0, 2), Key(20, 0, 0, 4)};
  // Only the middle key gets a roll, so the checks below cover both a key with one and a key
  // without. The file holds degrees and the track radians: 90 becomes pi / 2.
  file.source.keys[1].hasRoll = true;
  file.source.keys[1].rollDegrees = 90.0f;
  file.target.type = kVisTrackScriptTag;  // no "ScriptTag": the source's
  auto take = Load("tagged.tak", file);
  ASSERT_NE(take, nullptr);
  EXPECT_EQ(take->GetTargetTrack()->GetScriptTag(), "pl_HumanAvatar");
  // The cast is valid because the file's source type is interpolated.
  auto& eye = static_cast<CVisCameraTrackInterpolated&>(*take->GetSourceTrack());
  EXPECT_TRUE(eye.IsAccelerated());
  const std::vector<SVisCameraKeyFrame> keys = eye.GetKeyFrames();
  ASSERT_EQ(keys.size(), 3u);
  EXPECT_EQ(keys[0].roll, 0.0f);  // no "UpVector"
  EXPECT_NEAR(keys[1].roll, 1.5707963f, 1e-5f);
  EXPECT_EQ(keys[2].time, 4.0f);
  EXPECT_EQ(eye.GetDuration(), 4.0f);
  // From rest: s = a t^2 / 2 until the second key, which it reaches on time.
  eye.SetScriptTag("");
  // With s1 = 10 reached at 2 s, a = 2 * 10 / 2^2 = 5, so x is 2.5 at 1 s and 10 at 2 s. The other
  // 10 units fill the remaining 2 s, about half of them done at 3 s.
  const float s1 = keys[1].position.x;
  EXPECT_NEAR(eye.GetAcceleration(), 2.0f * s1 / 4.0f, 1e-4f);
  EXPECT_NEAR(eye.GetPosition(1.0f).x, eye.GetAcceleration() * 0.5f, 1e-2f);
  EXPECT_NEAR(eye.GetPosition(2.0f).x, 10.0f, 1e-2f);
  EXPECT_NEAR(eye.GetPosition(3.0f).x, 15.0f, 0.5f);
  ExpectNearPoint(eye.GetPosition(4.0f), {20, 0, 0}, 1e-3f);
}

TEST_F(CVisCameraTakeTest, AnAccelerationWithoutASecondKeyTimeIsNone) {
  CVisCameraTrackInterpolated track(&tags);
  track.SetAccelerated(1);
  track.AddKeyFrame({0, 0, 0}, 0.8f, 0.0f);
  track.AddKeyFrame({10, 0, 0}, 0.8f, 0.0f);
  // The acceleration divides by the square of the second key's time. At time 0 it must come out as
  // 0, or infinities and NaN would reach the camera's position.
  track.SetKeyTime(1, 0.0f);
  EXPECT_EQ(track.GetAcceleration(), 0.0f);
  EXPECT_TRUE(std::isfinite(track.GetPosition(0.0f).x));
}

TEST_F(CVisCameraTakeTest, MalformedTakesAreRefused) {
  SVisCameraTakeFile badType = JumpCutTake();
  // 4 is the first number past the known track types; CreateTrack refuses it as well at the end of
  // this test.
  badType.target.type = 4;
  const std::string jump = VisWriteCameraTake(JumpCutTake());
  const std::string many = [] {
    SVisCameraTakeFile take = JumpCutTake();
    // Together with the take's own three this makes 259 keys, more than the 255 an 8-bit key count
    // can hold.
    for (int k = 0; k < 256; ++k) take.source.keys.push_back(Key(float(k), 0, 0, float(k)));
    return VisWriteCameraTake(take);
  }();
  // Each text carries one defect, so a case that loads points at the check that is lacking.
  // Cutting a valid file in half leaves its elements unclosed.
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"type", VisWriteCameraTake(badType)},
      {"no target", "<Takes><Take><SourceTrack Type=\"0\"/></Take></Takes>"},
      {"no type", "<Takes><Take><SourceTrack/><TargetTrack Type=\"0\"/></Take></Takes>"},
      {"not xml", jump.substr(0, jump.size() / 2)},
      {"nan", "<Takes><Take><SourceTrack Type=\"2\"><K><Position x=\"nan\"/></K></SourceTrack>"
              "<TargetTrack Type=\"0\"/></Take></Takes>"},
      {"resolution", "<Takes><Take><SourceTrack Type=\"1\" Resolution=\"100000000\"/>"
                     "<TargetTrack Type=\"0\"/></Take></Takes>"},
      {"256 keys", many},
  };
  // All cases reuse one file name, so each pass overwrites the text of the one before.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tmp.WriteFile("bad.tak", c.text);
    EXPECT_EQ(CVisCameraTake::Load(tmp.Path() + "/bad.tak", &tags), nullptr);
  }
  EXPECT_EQ(CVisCameraTake::Load(tmp.Path() + "/missing.tak", &tags), nullptr);
  EXPECT_EQ(CVisCameraTake::CreateTrack(4, &tags), nullptr);
}

TEST_F(CVisCameraTakeTest, ANewTrackTakesOverTheOldOnesTagAndKeys) {
  auto take = Load("jump.tak", JumpCutTake());
  ASSERT_NE(take, nullptr);
  take->GetSourceTrack()->SetScriptTag("");
  take->SetSourceTrack(CVisCameraTake::CreateTrack(kVisTrackJumpCut, &tags));
  const std::vector<SVisCameraKeyFrame> keys = take->GetSourceTrack()->GetKeyFrames();
  ASSERT_EQ(keys.size(), 3u);
  EXPECT_EQ(keys[2].time, 5.0f);
  EXPECT_EQ(keys[1].position.x, 10.0f);
  // The record: version, state, 8-bit key count, position and time per key.
  CBaseMemoryStreamOutput out;
  take->GetSourceTrack()->Save(out);
  // Position and time are four 4-byte floats, 16 bytes a key, so three keys take 48 and the whole
  // record 66. Any field added to the record changes this sum.
  EXPECT_EQ(out.GetSize(), 1u + 4u + 0u + 12u + 1u + 3u * 16u);
}

// ---- the track camera --------------------------------------------------------------------

TEST_F(CVisCameraTakeTest, TheTrackCameraPlaysTakesOnceAndHoldsTheLastFrame) {
  CVisManager* manager = CVisManager::CreateInstance();
  CVisTrackCameraController camera(nullptr, "game_widget_trackcamera", {150, 30, 150});
  camera.SetClock(clock);
  camera.SetServices(manager);
  camera.SetTagWorld(&tags);
  // The clock stays at 1 s until the frame loop below, so that is also when the real play begins.
  At(1.0f);
  // Begun without takes: nothing.
  camera.PlayAllOnce();
  camera.Update();
  EXPECT_EQ(camera.GetPosition(), CGeoVector3(150, 30, 150));

  SVisCameraTakeFile second = JumpCutTake();
  // x from 100 up marks the second take, so the position alone tells which take is showing.
  second.source.keys = {Key(100, 10, 0, 0), Key(110, 10, 0, 3)};
  second.source.type = kVisTrackJumpCut;
  ASSERT_NE(camera.AddTake(Write("a.tak", JumpCutTake()), "pl_HumanAvatar", ""), nullptr);
  // The source tag "pl_HumanAvatar": the other party is the subject.
  EXPECT_TRUE(manager->GetSettings().focus.onNpc);
  EXPECT_FALSE(manager->GetSettings().focus.onAvatar);
  ASSERT_NE(camera.AddTake(Write("b.tak", second), "", ""), nullptr);
  EXPECT_FALSE(manager->GetSettings().focus.onNpc);
  EXPECT_TRUE(manager->GetSettings().focus.onAvatar);
  // A take that fails to load returns null and is not added, so the count stays at 2.
  EXPECT_EQ(camera.AddTake(tmp.Path() + "/none.tak", "", ""), nullptr);
  ASSERT_EQ(camera.GetTakeCount(), 2u);
  // The relative eye of the first take: nobody carries the tag here.
  tags.transforms["pl_HumanAvatar"] = CGeoTransform();

  camera.PlayAllOnce();
  // Begun at 1 s, the first take lasts until 6 s: 5.9 is still inside it and 6.2 is past it. Even
  // counted from the frame at 6.2, the second take's 3 s are over by 9.3.
  const float frames[] = {1.5f, 3.1f, 5.9f, 6.2f, 7.0f, 9.3f, 12.0f};
  for (float t : frames) {
    At(t);
    camera.Update();
  }
  // The first take ran 5 s, the second followed for 3 s and its end holds.
  EXPECT_FALSE(camera.IsPlaying());
  EXPECT_EQ(camera.GetCurrentTakeName(), tmp.Path() + "/b.tak");
  EXPECT_EQ(camera.GetPosition().x, 110.0f);
  At(20.0f);
  camera.Update();
  EXPECT_EQ(camera.GetPosition().x, 110.0f);
  camera.Clear();
  EXPECT_EQ(camera.GetTakeCount(), 0u);
  CVisManager::DestroyInstance();
}

TEST_F(CVisCameraTakeTest, TheRollTiltsTheHorizonAndTheRecordKeepsThePlay) {
  SVisCameraTakeFile file;
  file.source.type = kVisTrackFixedPosition;
  file.source.keys = {Key(0, 0, 0, 0), Key(0, 0, 0, 4)};
  file.source.keys[0].hasRoll = file.source.keys[1].hasRoll = true;
  // 0.3 radians written in degrees. Both keys share it, so the roll stays the same between them
  // and the up vector is (sin 0.3, cos 0.3, 0), about (0.2955, 0.9553, 0).
  file.source.keys[0].rollDegrees = file.source.keys[1].rollDegrees = 0.3f * 57.29578f;
  file.target.type = kVisTrackFixedPosition;
  file.target.keys = {Key(0, 0, 10, 0)};
  CVisTrackCameraController camera(nullptr, "game_widget_trackcamera", {150, 30, 150});
  camera.SetClock(clock);
  camera.SetTagWorld(&tags);
  ASSERT_NE(camera.AddTake(Write("roll.tak", file), "", ""), nullptr);
  // The play is timed from the clock's value when it starts, so this comes before PlayAllLooped();
  // the next step to 1 s then gives an elapsed time of exactly 1.
  At(0.0f);
  camera.PlayAllLooped();
  At(1.0f);
  camera.Update();
  const CGeoVector3 up = camera.GetTransform().rotation.Row(1);
  ExpectNearPoint(up, {0.2955f, 0.9553f, 0.0f}, 1e-3f);
  EXPECT_EQ(camera.GetTakeDuration(), 4.0f);

  CBaseMemoryStreamOutput out;
  camera.Save(out);
  CBaseMemoryStreamInput in(out.GetData(), out.GetSize(), false);
  CVisTrackCameraController loaded(nullptr, in);
  EXPECT_TRUE(loaded.IsPlaying());
  EXPECT_EQ(loaded.GetElapsed(), 1.0f);
  EXPECT_EQ(loaded.GetTakeDuration(), 4.0f);
  // The record keeps the play state, elapsed time and duration but not the takes. A loaded camera
  // can therefore be playing with nothing to show, and Update() has to cope with that.
  EXPECT_EQ(loaded.GetTakeCount(), 0u);
  loaded.Update();  // no takes: nothing
}
